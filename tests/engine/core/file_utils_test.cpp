/*
 * Checks how engine::FileUtils turns asset names into paths, reads files and picks the writable
 * folder, against real files on disk. A fixture creates a unique scratch folder, and the tests
 * write small files there, point the resource roots and search paths at it, then compare the paths
 * or bytes that come back. FileUtils is a process-wide singleton, so its settings and the log sink
 * outlive a test; teardown puts them back before deleting the folder. Warnings are collected
 * through the sink, which lets a test check that a refused name was reported.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

// A scratch tree under the system temp folder; the singleton's roots and paths are restored.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable string, and
        // dir_ is taken from it only after the call.
        std::string tmpl = (fs::temp_directory_path() / "morvek-fileutils-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        savedRoots_ = fu().getResourceRoots();
        savedPaths_ = fu().getSearchPaths();
        // The sink captures this, so it must not outlive the fixture; TearDown removes it before
        // anything else.
        engine::setLogSink([this](engine::LogLevel level, const std::string&, const std::string& line) {
            if (level >= engine::LogLevel::Warn) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink({});
        fu().setResourceRoots(savedRoots_);
        fu().setSearchPaths(savedPaths_);
        // The writable path is not saved in SetUp; an empty one selects the default folder again.
        fu().setWritablePath("");
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static FileUtils& fu() { return FileUtils::instance(); }
    std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
    void write(const std::string& rel, const std::string& bytes) const {
        // An ofstream does not create folders, so the parents must exist before it opens the file.
        fs::create_directories(fs::path(path(rel)).parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the bytes can
        // be read back at once. Binary mode keeps line ends as given.
        std::ofstream(path(rel), std::ios::binary) << bytes;
    }

    fs::path dir_;
    std::vector<std::string> savedRoots_, savedPaths_;
    std::vector<std::string> warnings_;
};

// Pins the nesting of the look-up: for each search path the roots are tried in order, and a root's
// own files come last. For "x" the candidates A/s1/x (absent) and B/s1/x (present) come before
// A/s2/x, so B wins although A is the first root.
TEST_F(FileUtilsTest, SearchPathsOuterRootsInnerRootItselfLast) {
    write("A/s2/x", "");
    write("B/s1/x", "");
    write("A/y", "");
    write("B/s1/y", "");
    write("A/z", "");
    write("B/z", "");
    write("B/s2/deep/w.txt", "");
    write("A/s1/dir/.keep", "");  // "dir" below s1 is a folder, never a match
    write("B/dir", "");
    // One root and one search path end in a slash and the others do not; both spellings have to
    // join correctly.
    fu().setResourceRoots({path("A"), path("B") + "/"});
    fu().setSearchPaths({"s1", "s2/"});
    struct Case {
        const char* name;
        const char* expected;  // relative to the scratch folder; "" = not found
    };
    const Case cases[] = {
        {"x", "B/s1/x"},  // the first search path beats the first root
        {"y", "B/s1/y"},  // any search path beats a root's own file
        {"z", "A/z"},     // roots in order
        {"deep/w.txt", "B/s2/deep/w.txt"},
        {"dir", "B/dir"},
        {"missing", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // path("") would give the scratch folder itself, so "not found" has to stay an empty
        // string.
        const std::string want = *c.expected ? path(c.expected) : "";
        // Both sides are normalised, so a doubled slash from joining does not count as a
        // difference.
        EXPECT_EQ(fs::path(fu().fullPathForFilename(c.name)).lexically_normal(),
                  fs::path(want).lexically_normal())
            << c.name;
    }
}

// Names with a ".." component are refused by their form, not by where they lead: "x/../b" would
// stay inside the root and is refused all the same. Backslashes count as separators here too.
TEST_F(FileUtilsTest, ParentComponentsAreRefusedWithAWarning) {
    write("root/a/b", "");
    write("root/..b", "");
    write("secret", "");
    fu().setResourceRoots({path("root/a")});
    fu().setSearchPaths({});
    for (const char* name : {"../secret", "../../secret", "x/../b", "..", "x\\..\\b"}) {
        warnings_.clear();
        EXPECT_EQ(fu().fullPathForFilename(name), "") << name;
        // The assertion is fatal because the next line reads element 0.
        ASSERT_EQ(warnings_.size(), 1u) << name;
        EXPECT_NE(warnings_[0].find(name), std::string::npos) << warnings_[0];
    }
    // A name merely starting with dots is an ordinary name.
    fu().setResourceRoots({path("root")});
    warnings_.clear();
    EXPECT_EQ(fu().fullPathForFilename("..b"), path("root") + "/..b");
    EXPECT_TRUE(warnings_.empty());
}

// The only root does not exist, so a hit can come only from the absolute name itself. It is
// returned unchanged if the file exists, and a missing one gives an empty string, as for relative
// names.
TEST_F(FileUtilsTest, AbsoluteNamesBypassRoots) {
    write("abs.txt", "1");
    fu().setResourceRoots({path("nowhere")});
    EXPECT_EQ(fu().fullPathForFilename(path("abs.txt")), path("abs.txt"));
    EXPECT_EQ(fu().fullPathForFilename(path("none.txt")), "");
}

// The same name has different bytes in three places, so a stale cached path shows up as the wrong
// content: "a" from root A, "b" after the switch to B, "bs" once search path s is set.
TEST_F(FileUtilsTest, ChangingRootsOrPathsDropsCachedResults) {
    write("A/f", "a");
    write("B/f", "b");
    write("B/s/f", "bs");
    fu().setSearchPaths({});
    fu().setResourceRoots({path("A")});
    EXPECT_EQ(fu().getStringFromFile("f"), "a");
    fu().setResourceRoots({path("B")});
    EXPECT_EQ(fu().getStringFromFile("f"), "b");
    fu().setSearchPaths({"s"});
    EXPECT_EQ(fu().getStringFromFile("f"), "bs");
}

// Found names are remembered, missing ones are not: an asset written after a failed look-up is
// found by the next one, and a removed one is forgotten once the cache is purged.
TEST_F(FileUtilsTest, OnlyFoundNamesAreRemembered) {
    fu().setSearchPaths({"s"});
    fu().setResourceRoots({dir_.string()});
    EXPECT_EQ(fu().fullPathForFilename("late.txt"), "");
    write("late.txt", "root");
    EXPECT_EQ(fu().fullPathForFilename("late.txt"), path("late.txt"));
    write("s/late.txt", "sub");  // a better match appearing later waits for a purge
    EXPECT_EQ(fu().fullPathForFilename("late.txt"), path("late.txt"));
    fu().purgeCachedEntries();
    EXPECT_EQ(fu().getStringFromFile("late.txt"), "sub");
    fs::remove(path("s/late.txt"));
    fs::remove(path("late.txt"));
    // Without this purge the remembered path of s/late.txt could still be reported although the
    // file is gone.
    fu().purgeCachedEntries();
    EXPECT_FALSE(fu().isFileExist("late.txt"));
}

TEST_F(FileUtilsTest, ReadsAreByteExact) {
    // The explicit length 12 is needed because the text starts and ends with a NUL; the const
    // char* constructor would stop at the first one and give an empty string.
    const std::string bytes("\0\x01\xff\r\n\x1a tail\0", 12);
    write("bin.dat", bytes);
    write("empty.dat", "");
    fu().setResourceRoots({dir_.string()});
    EXPECT_EQ(fu().getStringFromFile("bin.dat"), bytes);
    EXPECT_EQ(fu().getStringFromFile("empty.dat"), std::string());
    // An absent file gives nullopt, which keeps it apart from an existing file with no bytes.
    EXPECT_EQ(fu().getStringFromFile("absent.dat"), std::nullopt);
}

TEST_F(FileUtilsTest, WritableFolderIsCreatedWithParents) {
    fu().setWritablePath(path("save/deep/er"));
    EXPECT_FALSE(fs::exists(path("save")));  // nothing happens until first use
    // Asking for the path is what creates the folders, and the result gains a trailing slash so
    // that file names can be appended directly.
    EXPECT_EQ(fu().getWritablePath(), path("save/deep/er") + "/");
    EXPECT_TRUE(fs::is_directory(path("save/deep/er")));
}

TEST_F(FileUtilsTest, DefaultWritableFolderFollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because a later setenv may invalidate the pointers getenv returned.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", path("xdg").c_str(), 1);
    fu().setWritablePath("");
    EXPECT_EQ(fu().getWritablePath(), path("xdg") + "/morvek/");
    EXPECT_TRUE(fs::is_directory(path("xdg/morvek")));

    // An empty or relative XDG_DATA_HOME is treated as unset, so the folder falls back to
    // .local/share under HOME.
    for (const char* xdg : {"", "relative/ignored"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        setenv("HOME", path("home").c_str(), 1);
        fu().setWritablePath("");
        EXPECT_EQ(fu().getWritablePath(), path("home") + "/.local/share/morvek/") << "XDG_DATA_HOME=" << xdg;
        EXPECT_TRUE(fs::is_directory(path("home/.local/share/morvek")));
    }

    // A variable that was unset is unset again rather than left empty, so later tests see the
    // environment they started with.
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

// directoryOf works on the text alone and needs no scratch folder. It keeps everything up to and
// including the last slash, so "maps/m.tmx" gives "maps/", and a name without a slash gives an
// empty string.
TEST(FileUtilsDirectoryOf, KeepsTrailingSlash) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/a/b/c.tmx", "/a/b/"}, {"maps/m.tmx", "maps/"}, {"m.tmx", ""}, {"/m.tmx", "/"}, {"a/b/", "a/b/"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileUtils::directoryOf(c.in), c.out) << c.in;
}

}  // namespace
