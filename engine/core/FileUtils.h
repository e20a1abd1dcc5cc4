// Asset search paths and the writable folder.
//
// Asset names ("map1_0.tmx", "fonts/x.fnt") are resolved by trying each search path in order
// below each resource root; the first existing file wins. Absolute paths are used as they are.
// Names are never allowed to climb out of a root ("..") .
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    // Folders that hold the asset tree (the generated assets, the stage maps, ...), tried in order.
    void setResourceRoots(std::vector<std::string> roots);
    const std::vector<std::string>& getResourceRoots() const { return roots_; }

    // Sub-folders tried below each root, in order; the root itself is tried last.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of an existing regular file, or empty text when none is found. Relative names are
    // tried as root/searchPath/name for each search path in order, each root in order, then as
    // root/name. With no roots set, the current directory is the one root. A relative name with a
    // ".." component is refused with a warning. Found paths are cached until the roots or search
    // paths change (or purgeCachedEntries()); misses are not cached.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

    // Whole file read through the search paths, byte for byte; nullopt when missing (silently:
    // the caller names the file and the place) or unreadable (one warning line).
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Writable folder, ending in '/'. Created on first use. Default: $XDG_DATA_HOME/morvek/
    // (or ~/.local/share/morvek/).
    // A folder that cannot be created gives one warning and is still returned.
    std::string getWritablePath() const;
    // Replaces the writable folder (tests, --save-dir); created, with parents, on next use.
    void setWritablePath(const std::string& path);

    // Forget resolved names, e.g. after files were added or removed below a root.
    void purgeCachedEntries();
    // Changes whenever a name may resolve differently than before (new roots or search paths,
    // purgeCachedEntries()), so a caller may keep what it resolved while this stays the same.
    uint64_t getResolutionGeneration() const { return generation_.load(std::memory_order_acquire); }

    // Folder part of a full path, with the trailing '/'.
    static std::string directoryOf(const std::string& path);

private:
    std::vector<std::string> roots_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
    mutable bool writableReady_ = false;
    mutable std::mutex mutex_;  // guards the cache and the writable folder
    mutable std::unordered_map<std::string, std::string> cache_;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace engine
