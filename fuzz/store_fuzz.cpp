// The save store opened on a file holding the input's bytes: whatever the file holds, opening
// it must give a usable store (the file set aside when damaged), and reads and a write must work.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/storage/KeyValueStore.h"
#include "fuzz/FuzzInput.h"

namespace {

// One folder per process, emptied after every input: a damaged file is renamed beside the store
// and would otherwise pile up. It is removed at exit by a handler registered after the path is
// made, so the handler runs while the path still exists.
void removeWorkFolder();

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path p = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                                  ("morvek-store-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    static const bool removedAtExit = std::atexit(removeWorkFolder) == 0;
    (void)removedAtExit;
    return folder;
}

void removeWorkFolder() {
    std::error_code ec;
    std::filesystem::remove_all(workFolder(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = workFolder() / "save.sqlite";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    store.openAt(file.string());
    (void)store.getIntegerForKey("best_1_1", 0);
    (void)store.getStringForKey("name");
    (void)store.getBoolForKey("sound", true);
    if (!store.setIntegerForKey("best_1_1", 1234) || store.getIntegerForKey("best_1_1") != 1234) {
        std::fprintf(stderr, "store: a value just set does not read back\n");
        std::abort();
    }
    store.close();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(workFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
