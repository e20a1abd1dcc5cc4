// Asset search paths and the writable folder.
//
// Asset names ("map1_0.tmx", "fonts/x.fnt") are resolved by trying each search path in order
// below each resource root; the first existing file wins. Absolute paths are used as they are.
// Names are never allowed to climb out of a root ("..") .
#pragma once

#include <optional>
#include <string>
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

    // Full path of an existing file, or empty text when none is found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

    // Whole file read through the search paths; nullopt when missing or unreadable.
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Writable folder, ending in '/'. Created on first use. Default: $XDG_DATA_HOME/morvek/
    // (or ~/.local/share/morvek/).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Folder part of a full path, with the trailing '/'.
    static std::string directoryOf(const std::string& path);

private:
    std::vector<std::string> roots_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

}  // namespace engine
