/*
 * Turns asset names into paths by probing the disk, reads whole files, and sets up the writable
 * folder on demand. Reads go through fullPathForFilename(), which remembers its hits; changing the
 * roots or search paths empties that memory and raises the generation, so callers holding resolved
 * paths can tell they are stale. The writable folder is separate state: setWritablePath() only
 * records it and getWritablePath() creates it. One non-recursive mutex covers both, so a method
 * holding it must not call another that locks.
 */
#include "engine/core/FileUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* APP_FOLDER = "morvek";

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

std::string join(const std::string& folder, const std::string& name) {
    // An empty folder adds no slash; otherwise "x.fnt" would become "/x.fnt", an absolute path.
    if (folder.empty()) return name;
    return withTrailingSlash(folder) + name;
}

bool isAbsolute(const std::string& name) {
    return !name.empty() && name.front() == '/';
}

// True when any '/'- or '\\'-separated component is exactly "..".
bool climbsOut(const std::string& name) {
    size_t start = 0;
    // Takes one component per pass. "a/../b" yields "a", then "..", and returns true, while "a..b"
    // is a single four-character component and passes. The last component ends at size(), which
    // moves start past it and ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing or inaccessible path simply counts as
    // no file.
    return fs::is_regular_file(path, ec);
}

std::string homeFolder() {
    // A HOME that is set but empty is skipped in favour of the password database, then the current
    // directory.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

// $XDG_DATA_HOME/morvek/ when XDG_DATA_HOME is an absolute path (relative values are invalid
// by the XDG rules and ignored), else ~/.local/share/morvek/.
std::string defaultWritablePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return withTrailingSlash(join(xdg, APP_FOLDER));
    }
    return withTrailingSlash(join(homeFolder(), std::string(".local/share/") + APP_FOLDER));
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setResourceRoots(std::vector<std::string> roots) {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_ = std::move(roots);
    cache_.clear();
    // Raised under the same lock as the change; the release order pairs with the acquire load in
    // getResolutionGeneration().
    generation_.fetch_add(1, std::memory_order_release);
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(paths);
    cache_.clear();
    generation_.fetch_add(1, std::memory_order_release);
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
    generation_.fetch_add(1, std::memory_order_release);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    // Absolute names bypass the ".." check, the lock and the cache, so the disk is asked on every
    // call.
    if (isAbsolute(name)) return isRegularFile(name) ? name : std::string();
    if (climbsOut(name)) {
        ENGINE_WARN("FileUtils: refusing \"%s\": asset names may not contain \"..\"", name.c_str());
        return {};
    }

    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;

    // An empty root makes join() return the name unchanged, which the system resolves against the
    // current directory.
    static const std::vector<std::string> CURRENT_DIR{""};
    const std::vector<std::string>& roots = roots_.empty() ? CURRENT_DIR : roots_;
    // Runs with the mutex held. The cache gets a copy and the caller the string itself.
    auto found = [&](std::string path) {
        cache_.emplace(name, path);
        return path;
    };
    // Search paths are the outer loop, so their order outranks the roots'. With roots A and B and
    // search path "hd", the order is A/hd/x, B/hd/x, A/x, B/x: a file in B/hd hides one directly
    // in A.
    for (const std::string& sub : searchPaths_) {
        for (const std::string& root : roots) {
            std::string path = join(join(root, sub), name);
            if (isRegularFile(path)) return found(std::move(path));
        }
    }
    for (const std::string& root : roots) {
        std::string path = join(root, name);
        if (isRegularFile(path)) return found(std::move(path));
    }
    return {};
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ENGINE_WARN("FileUtils: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        ENGINE_WARN("FileUtils: read error in %s", path.c_str());
        return std::nullopt;
    }
    return data;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Also true after setWritablePath(""), since an empty path gets no slash; that brings back the
    // default folder.
    if (writablePath_.empty()) {
        writablePath_ = defaultWritablePath();
        writableReady_ = false;
    }
    if (!writableReady_) {
        std::error_code ec;
        fs::create_directories(writablePath_, ec);
        // An existing folder is no error for create_directories(), so only a real failure or a
        // non-folder warns.
        if (ec || !fs::is_directory(writablePath_, ec)) {
            ENGINE_WARN("FileUtils: cannot create the writable folder %s: %s", writablePath_.c_str(),
                        ec ? ec.message().c_str() : "not a directory");
        }
        // One attempt per path: a folder that cannot be made now will not appear by retrying
        // every frame, and the warning above has said so once.
        writableReady_ = true;
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(path);
    // Lets the next getWritablePath() try again, even if the previous folder failed.
    writableReady_ = false;
}

std::string FileUtils::directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // "maps/a.tmx" gives "maps/", ready to have a name appended; a bare "a.tmx" gives empty text.
    return path.substr(0, slash + 1);
}

}  // namespace engine
