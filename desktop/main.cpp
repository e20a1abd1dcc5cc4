// Placeholder entry point until the desktop program lands.
#include <cstdio>

int main() {
    std::puts("morvek: the desktop program is being built");
    return 0;
}
