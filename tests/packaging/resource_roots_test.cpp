// Where the program looks for its assets when --assets is not given: beside an installed program,
// in its own build tree, and nowhere else (never the working folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/Runner.h"

namespace fs = std::filesystem;
using Roots = std::vector<std::string>;

namespace {

class ResourceRoots : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("morvek_roots_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Makes prefix/bin/morvek and, when asked, prefix/share/morvek/; returns the program's path.
    std::string makePrefix(const std::string& prefix, bool withData) {
        fs::create_directories(root_ / prefix / "bin");
        if (withData) fs::create_directories(root_ / prefix / "share/morvek/images");
        const fs::path exe = root_ / prefix / "bin/morvek";
        std::ofstream(exe) << "";
        return exe.string();
    }

    fs::path root_;
};

TEST_F(ResourceRoots, InstalledProgramReadsOnlyItsSharedFolder) {
    for (const char* prefix : {"usr", "opt/games", "usr/local"}) {
        const std::string exe = makePrefix(prefix, true);
        EXPECT_EQ(desktop::Runner::defaultResourceRoots(exe), Roots{(root_ / prefix / "share/morvek").string()}) << prefix;
    }
}

TEST_F(ResourceRoots, ProgramInItsBuildTreeReadsGeneratedThenSourceAssets) {
    const Roots want{MORVEK_BUILD_DIR "/assets", MORVEK_SOURCE_DIR "/assets"};
    EXPECT_EQ(desktop::Runner::defaultResourceRoots(MORVEK_BUILD_DIR "/morvek"), want);
    // The same folder spelt another way is still the build tree.
    EXPECT_EQ(desktop::Runner::defaultResourceRoots(MORVEK_BUILD_DIR "/./tests/../morvek"), want);
}

TEST_F(ResourceRoots, AnywhereElseThereIsNoDefault) {
    // A prefix without share/morvek, a bare copy of the program, an unknown path, no path at all.
    // The working folder is not a fallback, even when it holds assets.
    const std::string lone = makePrefix("lone", false);
    const fs::path cwd = fs::current_path();
    fs::create_directories(root_ / "lone/bin/assets/images");
    fs::current_path(root_ / "lone/bin");
    EXPECT_TRUE(desktop::Runner::defaultResourceRoots(lone).empty());
    fs::current_path(cwd);
    EXPECT_TRUE(desktop::Runner::defaultResourceRoots((root_ / "nowhere/morvek").string()).empty());
    EXPECT_TRUE(desktop::Runner::defaultResourceRoots("").empty());
}

TEST_F(ResourceRoots, SharedFolderMustBeAFolder) {
    fs::create_directories(root_ / "odd/bin");
    fs::create_directories(root_ / "odd/share");
    std::ofstream(root_ / "odd/share/morvek") << "not a folder";
    EXPECT_TRUE(desktop::Runner::defaultResourceRoots((root_ / "odd/bin/morvek").string()).empty());
}

}  // namespace
