// Soak: many stage runs in a row in one process, each ended by the result screen's retry button,
// as a player retrying all evening would. The engine is set up as the headless program sets it
// up (assets, save folder, seed, view, headless renderer, dummy audio, the desktop host, the
// game's launch hook) and stepped at 1/60 s without drawing; touches go in through the
// director as design points. Once the caches have filled (run WARM_RUNS), the number of live
// engine objects and the resident memory are taken at the same moment of each result screen;
// after the last run they must be where they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "bridge/DesktopHost.h"
#include "bridge/HostServices.h"
#include "desktop/GameHooks.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Menu.h"
#include "game/GameScene.h"
#include "screens/ClearLayer.h"

namespace {

namespace fs = std::filesystem;

constexpr float STEP = 1.f / 60.f;
constexpr int WINDOW_WIDTH = 540;  // the desktop program's default window, in pixels
constexpr int WINDOW_HEIGHT = 960;
constexpr int STAGE = 1;
constexpr uint64_t SEED = 1;
constexpr int RUNS = 200;
constexpr int WARM_RUNS = 20;
// Frames a screen is up before it is tapped: past the result screen's fade-in and the game
// scene's fade and stage load.
constexpr int SETTLE_FRAMES = 60;
// A run, its fall and its result delay take about 18 s of game time; a run that has not reached
// its result screen after this many frames is stuck.
constexpr int MAX_FRAMES_PER_RUN = 60 * 60;
// Allowed drift of the live-object count between the warm run and the last. Measured at the
// same moment of the same deterministic screen, the count repeats exactly; the margin only
// keeps the check from depending on a particle or action count that varies by a frame.
constexpr long LIVE_OBJECT_SLACK = 16;
// Allowed growth of the resident memory over the runs after the warm one. The allocator's
// fragmentation and SQLite's page cache move it by a few hundred KiB; one stage layer left
// behind per run would be well over this after 180 runs.
constexpr long RSS_SLACK_KIB = 4 * 1024;

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

morvek::ClearLayer* resultLayer(engine::Scene* scene) {
    return scene ? scene->getChildByTag<morvek::ClearLayer*>(1) : nullptr;
}

// The retry button's centre in design points: the middle item of the result screen's row.
bool retryPoint(morvek::ClearLayer* layer, engine::Vec2& point) {
    auto* menu = layer->getChildByTag<engine::Menu*>(morvek::ClearLayer::TAG_BUTTON_MENU);
    if (!menu || menu->getChildren().size() < 2) return false;
    const engine::Node* retry = menu->getChildren()[1];
    const engine::Rect box = retry->getBoundingBox();
    point = menu->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
    return true;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(MORVEK_BUILD_ASSET_DIR "/images")) GTEST_SKIP() << "needs the generated assets";
        std::string tmpl = (fs::temp_directory_path() / "morvek-soak-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto& files = engine::FileUtils::instance();
        files.setResourceRoots({MORVEK_BUILD_ASSET_DIR, MORVEK_SOURCE_DIR "/assets"});
        files.setWritablePath(dir_.string() + "/");
        ASSERT_TRUE(engine::KeyValueStore::instance().openAt((dir_ / "morvek.sqlite").string()));
        engine::setRandomSeed(SEED);
        host_.setHeadless(true);
        morvek::setHostServices(&host_);
        engine::Director::resetInstance();
        auto* director = engine::Director::getInstance();
        auto* view = new engine::View("soak", engine::Size(WINDOW_WIDTH, WINDOW_HEIGHT));
        director->setView(view);
        renderer_ = engine::SdlRenderer::createHeadless(WINDOW_WIDTH, WINDOW_HEIGHT, view);
        ASSERT_NE(renderer_, nullptr);
        director->setRenderer(renderer_.get());
        desktop::Options options;
        options.headless = true;
        options.stage = STAGE;
        desktop::makeGameHooks(options).launch();
    }

    void TearDown() override {
        engine::Director::resetInstance();
        morvek::setHostServices(nullptr);
        engine::AudioEngine::instance().shutdown();
        renderer_.reset();
        engine::KeyValueStore::instance().close();
        engine::FileUtils::instance().setSearchPaths({});
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    static void step() { engine::Director::getInstance()->mainLoop(STEP, false); }
    static void tap(const engine::Vec2& p) {
        auto* director = engine::Director::getInstance();
        director->injectTouchBegan(0, p);
        step();
        director->injectTouchEnded(0, p);
        step();
    }

    // Plays one run from the game scene's tap-to-start screen to a settled result screen.
    // False when the run never got there.
    bool playToResult() {
        auto* director = engine::Director::getInstance();
        const engine::Size win = director->getWinSize();
        int settled = 0;
        for (int frame = 0; frame < MAX_FRAMES_PER_RUN; ++frame) {
            engine::Scene* scene = director->getRunningScene();
            if (resultLayer(scene)) {
                if (++settled >= SETTLE_FRAMES) return true;
            } else if (auto* game = dynamic_cast<morvek::GameScene*>(scene)) {
                // Tapped once it has settled, and again now and then if the tap came too early.
                if (!game->getIsGameStart() && ++settled % SETTLE_FRAMES == 0) {
                    tap(engine::Vec2(win.width * 0.5f, win.height * 0.5f));
                    continue;
                }
            }
            step();
        }
        return false;
    }

    fs::path dir_;
    morvek::DesktopHost host_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

TEST_F(Soak, RetryingRunAfterRunKeepsLiveObjectsAndMemoryFlat) {
    auto* director = engine::Director::getInstance();
    std::size_t warmLive = 0;
    long warmRss = 0;
    int64_t firstScore = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int run = 1; run <= RUNS; ++run) {
        ASSERT_TRUE(playToResult()) << "run " << run << " did not reach its result screen";
        // The desktop host records every platform call; the harness's own record is not the game's.
        host_.clearCalls();
        const std::size_t live = engine::Ref::liveCount();
        const long rss = residentKiB();
        if (run == WARM_RUNS) {
            warmLive = live;
            warmRss = rss;
        }
        // Every retry plays the same idle run: nothing of one run carries into the next.
        const int64_t score = resultLayer(director->getRunningScene())->getScorePoint();
        if (run == 1) firstScore = score;
        EXPECT_EQ(score, firstScore) << "run " << run;
        if (run % 20 == 0) std::cout << "run " << run << " (frame " << director->getTotalFrames() << "): " << live << " live objects, " << rss << " KiB resident\n";
        if (run == RUNS) {
            EXPECT_LE(std::labs(long(live) - long(warmLive)), LIVE_OBJECT_SLACK)
                << "live objects at run " << WARM_RUNS << ": " << warmLive << ", at run " << RUNS << ": " << live;
            EXPECT_LT(rss - warmRss, RSS_SLACK_KIB)
                << "resident KiB at run " << WARM_RUNS << ": " << warmRss << ", at run " << RUNS << ": " << rss;
            break;
        }
        engine::Vec2 retry;
        ASSERT_TRUE(retryPoint(resultLayer(director->getRunningScene()), retry)) << "run " << run;
        tap(retry);
        // The tap must have left the result screen (a retry starts the stage without the opening).
        for (int frame = 0; frame < SETTLE_FRAMES && resultLayer(director->getRunningScene()); ++frame) step();
        ASSERT_EQ(resultLayer(director->getRunningScene()), nullptr) << "run " << run << ": retry at (" << retry.x
                                                                     << ", " << retry.y << ") did nothing";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << RUNS << " runs in " << seconds << " s\n";
}

}  // namespace
