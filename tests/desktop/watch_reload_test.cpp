// --watch: a headless run over a copy of a stage's maps reloads the stage when a map changes,
// keeps the running stage when the changed map no longer reads, and reloads once it is mended.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/GameHooks.h"
#include "desktop/Options.h"
#include "desktop/Runner.h"
#include "desktop/StageWatcher.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {

namespace fs = std::filesystem;

constexpr int STAGE = 1;
// The number in this text is STAGE; change the two together.
const std::string RELOAD_LINE = "watch: map changed, reloading stage 1";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rewrites the file and moves its time on, so even a coarse file clock sees the change.
void rewrite(const fs::path& path, const std::string& text) {
    // The old time is read before the write, which would replace it. The temporary stream closes
    // at the end of its statement, so no later flush can undo the time set last. Repeated rewrites
    // of one file move its time on from T to T + 2 s, then on again.
    const auto before = fs::last_write_time(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::last_write_time(path, before + std::chrono::seconds(2));
}

TEST(WatchOptions, WatchNeedsAStage) {
    std::string error;
    EXPECT_FALSE(desktop::parseOptions({"--watch"}, error));
    // The error must name the option that is missing.
    EXPECT_NE(error.find("--stage"), std::string::npos) << error;
    auto o = desktop::parseOptions({"--stage", "2", "--watch"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->watch);
}

class WatchReload : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-watch-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "root" / "stage");
        for (int i = 0; i < desktop::StageWatcher::MAP_COUNT; ++i) {
            const std::string name = desktop::StageWatcher::mapFileName(STAGE, i);
            const fs::path source = fs::path(MORVEK_SOURCE_DIR) / "assets" / "stage" / name;
            // A stage need not have a file for each index, so absent ones are skipped. The two
            // maps the test edits, 0 and 3, are required below.
            if (fs::exists(source)) fs::copy_file(source, dir_ / "root" / "stage" / name);
        }
        ASSERT_TRUE(fs::exists(map(0)));
        ASSERT_TRUE(fs::exists(map(3)));
        engine::setLogSink([this](engine::LogLevel, const std::string&, const std::string& line) {
            // The lock is shared with count(), so a line may be logged from another thread while
            // the lines are counted.
            std::lock_guard<std::mutex> lock(logMutex_);
            log_.push_back(line);
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture does.
        engine::setLogSink({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path map(int index) const {
        return dir_ / "root" / "stage" / desktop::StageWatcher::mapFileName(STAGE, index);
    }
    int count(const std::string& fragment) {
        std::lock_guard<std::mutex> lock(logMutex_);
        int n = 0;
        // Adds 1 for a line that holds the fragment, however often it occurs there.
        for (const std::string& line : log_) n += line.find(fragment) != std::string::npos;
        return n;
    }

    fs::path dir_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

TEST_F(WatchReload, AChangedMapReloadsTheStageAndABrokenOneKeepsIt) {
    const std::string original0 = readFile(map(0));
    const std::string original3 = readFile(map(3));
    enum class Scene { Unchanged, Replaced, Recorded };
    struct Step {
        uint64_t frame;  // the files are looked at every 60 frames: 60, 120, 180, ...
        std::function<void()> action;
        int reloadLines;  // "reloading" lines logged by then
        Scene scene;      // against the scene seen at the previous step
    };
    // Each edit lies between two looks and its effect is checked 5 frames after the next one: map
    // 3 changes at 90, is noticed at 120 and is checked at 125. The XML comment added to it
    // changes the file but not the map. The step at 185 expects a reload line but the same scene,
    // as the line is logged before the half map fails to read.
    const Step steps[] = {
        {10, nullptr, 0, Scene::Recorded},
        {70, nullptr, 0, Scene::Unchanged},  // a look at frame 60 with nothing changed
        {90, [&] { rewrite(map(3), original3 + "\n<!-- moved a platform -->\n"); }, 0, Scene::Unchanged},
        {125, nullptr, 1, Scene::Replaced},
        {150, [&] { rewrite(map(0), original0.substr(0, original0.size() / 2)); }, 1, Scene::Unchanged},
        {185, nullptr, 2, Scene::Unchanged},  // the half map does not read: the stage runs on
        {210, [&] { rewrite(map(0), original0); }, 2, Scene::Unchanged},
        {245, nullptr, 3, Scene::Replaced},
        {305, nullptr, 3, Scene::Unchanged},
    };
    desktop::Options options;
    options.headless = true;
    options.stage = STAGE;
    options.watch = true;
    // 5.5 s is 330 frames, enough to pass the last step at 305. With a shorter limit the later
    // steps would be left out without an error.
    options.maxSeconds = 5.5;
    // The source assets are not in this list, so the run sees the copied maps that the test edits.
    options.assetDir = (dir_ / "root").string() + ":" + MORVEK_BUILD_ASSET_DIR;
    options.saveDir = (dir_ / "save").string();
    options.reportFile = (dir_ / "report.json").string();
    desktop::Runner runner(options, desktop::makeGameHooks(options));
    // Only compared with the running scene, never dereferenced, since the scene it points to may
    // be gone after a reload.
    engine::Scene* seen = nullptr;
    runner.setFrameHook([&](uint64_t frame) {
        for (const Step& step : steps) {
            if (step.frame != frame) continue;
            engine::Scene* now = engine::Director::getInstance()->getRunningScene();
            // The checks come before the step's action, so an edit is judged at the next step and
            // not at its own.
            EXPECT_EQ(count(RELOAD_LINE), step.reloadLines) << "frame " << frame;
            if (step.scene == Scene::Unchanged) {
                EXPECT_EQ(now, seen) << "frame " << frame;
            } else if (step.scene == Scene::Replaced) {
                EXPECT_NE(now, seen) << "frame " << frame;
            }
            seen = now;
            if (step.action) step.action();
        }
    });
    ASSERT_EQ(runner.run(), 0);
    // One line for each of the three edits, the broken one included.
    EXPECT_EQ(count(RELOAD_LINE), 3);
    // The half map is looked at once, at frame 180; by the look at 240 it is whole again.
    EXPECT_EQ(count("watch: map1_0.tmx does not read"), 1);
    const auto report = nlohmann::json::parse(readFile(dir_ / "report.json"));
    EXPECT_EQ(report["scenes"], nlohmann::json::parse("[0, 0, 0]")) << "the game scene, then two reloads";
    // Ending at the time limit shows that the run outlived the unreadable map.
    EXPECT_EQ(report["exit"], "max-seconds");
}

}  // namespace
