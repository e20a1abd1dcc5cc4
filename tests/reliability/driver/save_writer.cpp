// The child process of the save crash test: opens the save store in the given folder as the game
// does (the writable folder + the store's default file) and writes the records and flags of
// SaveSequence.h through the game's setters, from write FIRST on. After each setter has returned
// it writes the write's number and a newline to stdout with one write(2), so every line the
// parent reads is a write that had returned before the kill. With COUNT it stops after that many
// writes; without, it writes until it is killed.
//
//   save_writer SAVE_DIR FIRST [COUNT]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/FileUtils.h"
#include "tests/reliability/SaveSequence.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SAVE_DIR FIRST [COUNT]\n", argv[0]);
        return 2;
    }
    engine::FileUtils::instance().setWritablePath(std::string(argv[1]) + "/");
    const long long first = std::atoll(argv[2]);
    const long long count = argc == 4 ? std::atoll(argv[3]) : -1;
    if (first < 1) {
        std::fprintf(stderr, "save_writer: FIRST must be at least 1\n");
        return 2;
    }
    for (long long n = first; count < 0 || n < first + count; ++n) {
        savetest::write(n);
        char line[32];
        const int length = std::snprintf(line, sizeof line, "%lld\n", n);
        // A line shorter than PIPE_BUF reaches the pipe whole or not at all.
        if (::write(STDOUT_FILENO, line, std::size_t(length)) != length) return 1;
    }
    return 0;
}
