/*
 * Runs a game stage inside the benchmark process and times its frames. runStage picks a script
 * through scriptFor, brings the engine up with setUpEngine, feeds the script's touches to the
 * director frame by frame, and reduces the frame times with summarise before tearDownEngine. The
 * engine pieces are process-wide singletons, and engineState owns the host and renderer they point
 * to, so one run can be up at a time and setting up first tears down what was there. The path
 * helpers choose between the shipped and the dense maps.
 */
#include "bench/support/GameBench.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>

#include "app/AppDelegate.h"
#include "bridge/DesktopHost.h"
#include "bridge/HostServices.h"
#include "desktop/Script.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/FrameClock.h"
#include "engine/scene/View.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "stage/StageLayer.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Frames advance by this fixed step and not by measured time, so a script command meant for a
// given frame meets the same simulated moment in each run.
constexpr float STEP = engine::FrameClock::FIXED_STEP;
constexpr int TOUCH_ID = 0;
// The fallback run: the start tap, then a tap at every interval until the end time.
constexpr double FALLBACK_FIRST_TAP = 0.5;
// Taps fall at 0.5, 1.2, 1.9 and so on. The last of the 214 comes at 149.6, just before the quit
// at 150.
constexpr double FALLBACK_TAP_INTERVAL = 0.7;
constexpr double FALLBACK_SECONDS = 150.0;
// The measured run stops this long after it ends (the result screen comes up).
constexpr uint64_t FRAMES_AFTER_END = 120;
constexpr uint64_t SEED = 1;

// Holds what the engine refers to by plain pointer: the host services and, when drawing, the
// renderer. Both must outlive the director's use of them.
struct Engine {
    morvek::DesktopHost host;
    std::unique_ptr<engine::SdlRenderer> renderer;
};
// Null means that no engine is up; tearDownEngine relies on this to be callable at any time.
Engine* engineState = nullptr;

}  // namespace

std::vector<std::string> gameRoots() { return {MORVEK_BENCH_ASSET_DIR, MORVEK_BENCH_SOURCE_ASSET_DIR}; }

std::vector<std::string> denseRoots() {
    return {MORVEK_BENCH_DENSE_DIR, MORVEK_BENCH_ASSET_DIR, MORVEK_BENCH_SOURCE_ASSET_DIR};
}

std::vector<std::string> roots(bool dense) { return dense ? denseRoots() : gameRoots(); }

// Builds the path directly, without the resource lookup, so the caller gets exactly the set it
// asked for, even where both have a map of the same name.
std::string mapPath(int stage, int map, bool dense) {
    const std::string name = "stage/map" + std::to_string(stage) + "_" + std::to_string(map) + ".tmx";
    return std::string(dense ? MORVEK_BENCH_DENSE_DIR : MORVEK_BENCH_SOURCE_ASSET_DIR) + "/" + name;
}

std::string programPath() { return MORVEK_BENCH_PROGRAM; }

std::string workDir() {
    const fs::path dir = fs::temp_directory_path() / "morvek_bench_work";
    fs::create_directories(dir);
    return dir.string();
}

std::string scriptFor(int stage, bool& isReplay) {
    // The stage is scaled to the screen's height, so the replays hold for one frame size.
    const fs::path replay = fs::path(MORVEK_BENCH_SOURCE_ASSET_DIR) / "replays" /
                            (std::to_string(FRAME_WIDTH) + "x" + std::to_string(FRAME_HEIGHT)) /
                            ("stage" + std::to_string(stage) + ".script");
    // A recorded replay wins. Without one a tap script is written again on each call, replacing
    // the earlier file for that stage.
    if (fs::exists(replay)) {
        isReplay = true;
        return replay.string();
    }
    isReplay = false;
    const fs::path file = fs::path(workDir()) / ("taps" + std::to_string(stage) + ".script");
    std::ofstream out(file);
    out << "# taps at fixed intervals (no replay of this stage yet)\n";
    for (double t = FALLBACK_FIRST_TAP; t < FALLBACK_SECONDS; t += FALLBACK_TAP_INTERVAL)
        out << "at " << t << " tap 160 240\n";
    out << "at " << FALLBACK_SECONDS << " quit\n";
    // The stream closes as the function returns, so the script is fully written when the caller
    // opens it.
    return file.string();
}

void setUpEngine(const std::vector<std::string>& resourceRoots, const std::string& saveDir, bool draw) {
    tearDownEngine();
    engineState = new Engine;
    engine::FileUtils::instance().setResourceRoots(resourceRoots);
    engine::FileUtils::instance().setWritablePath(saveDir);
    // The store keeps its file open across runs: the next use must open the new folder's file
    // (else a run reads the last run's save, its opening already seen, and the replay desyncs).
    engine::KeyValueStore::instance().close();
    // Seeded before a scene exists, so random draws made while the stage is built repeat from run
    // to run as well.
    engine::setRandomSeed(SEED);
    // Must be set before SDL opens its audio. The dummy driver needs no sound device, so the
    // benchmark also works on a machine without one.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engineState->host.setHeadless(true);
    morvek::setHostServices(&engineState->host);
    auto* director = engine::Director::getInstance();
    auto* view = new engine::View("bench", engine::Size(float(FRAME_WIDTH), float(FRAME_HEIGHT)));
    director->setView(view);
    if (draw) {
        // The engine state keeps ownership and the director gets a bare pointer. Without drawing,
        // the renderer stays null and none is attached.
        engineState->renderer = engine::SdlRenderer::createHeadless(FRAME_WIDTH, FRAME_HEIGHT, view);
        director->setRenderer(engineState->renderer.get());
    }
    // Comes last, when the roots, host, view and optional renderer are already in place.
    morvek::AppDelegate::configureEngine();
}

// Takes things down in reverse: the host is detached and the director reset while the renderer
// still exists, then the renderer goes, and the host is freed with the state. Freeing either
// earlier would leave a dangling pointer behind.
void tearDownEngine() {
    if (!engineState) return;
    morvek::setHostServices(nullptr);
    engine::Director::resetInstance();
    engineState->renderer.reset();
    delete engineState;
    engineState = nullptr;
}

// Works on its own copy, so sorting does not disturb the caller's frame order. No frames give all
// zeros, which also avoids dividing by zero.
FrameStats summarise(std::vector<double> frameUs) {
    FrameStats s;
    s.frames = frameUs.size();
    if (frameUs.empty()) return s;
    s.meanUs = std::accumulate(frameUs.begin(), frameUs.end(), 0.0) / double(frameUs.size());
    std::sort(frameUs.begin(), frameUs.end());
    // The index is rounded down: 100 frames give 99 * 0.99 = 98.01, so entry 98, the second
    // slowest.
    s.p99Us = frameUs[std::size_t(double(frameUs.size() - 1) * 0.99)];
    s.maxUs = frameUs.back();
    // Takes the worst frame back out of the sum. Times 1, 2 and 9 have mean 4, and (12 - 9) / 2 =
    // 1.5. A single frame would divide by zero, so the field stays 0.
    if (frameUs.size() > 1)
        s.meanButWorstUs = (s.meanUs * double(frameUs.size()) - s.maxUs) / double(frameUs.size() - 1);
    return s;
}

namespace {

// Waits, when the running game scene's stage has a loading thread out, until the thread has
// handed its results over (at most the stage's own limit); the microseconds waited.
double awaitStageLoad(engine::Director* director) {
    // Another kind of scene, or a game scene whose layers are not there, ends in a null stage and
    // counts as no wait.
    auto* game = dynamic_cast<morvek::GameScene*>(director->getRunningScene());
    morvek::GameLayer* layer = game ? game->getGameLayer() : nullptr;
    morvek::StageLayer* stage = layer ? layer->getStageLayer() : nullptr;
    if (!stage) return 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    stage->waitForStageLoad(morvek::StageLayer::LOAD_WAIT_LIMIT);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

FrameStats runStage(int stage, bool dense, bool draw) {
    using Clock = std::chrono::steady_clock;
    bool isReplay = false;
    std::ifstream in(scriptFor(stage, isReplay));
    std::stringstream text;
    text << in.rdbuf();
    desktop::ScriptError error;
    auto script = desktop::parseScript(text.str(), error);
    // An unreadable script gives zeroed statistics. The engine is not up yet, so there is nothing
    // to tear down.
    if (!script) return {};

    const std::string saveDir = workDir() + "/save_run" + std::to_string(stage) + (dense ? "_dense" : "");
    fs::remove_all(saveDir);
    // A fresh save: the replays were recorded on a first start, opening included.
    setUpEngine(roots(dense), saveDir, draw);
    auto* director = engine::Director::getInstance();
    director->runWithScene(morvek::GameScene::sceneWithGameMode(morvek::Normal, stage));
    std::vector<double> frameUs;
    double loadWaitUs = 0.0;
    // A tap is one command but two events: the touch begins in its own frame, and the end is
    // stored here for the next one.
    std::map<uint64_t, engine::Vec2> releases;
    uint64_t endFrame = UINT64_MAX;
    bool quit = false;
    for (uint64_t frame = 0; !quit && frame < endFrame; ++frame) {
        // Pending releases go first. The same touch id serves for the whole script, so a tap in
        // this frame must not begin before the previous one has ended.
        if (auto r = releases.find(frame); r != releases.end()) {
            director->injectTouchEnded(TOUCH_ID, r->second);
            releases.erase(r);
        }
        for (const desktop::ScriptCommand& c : script->commands) {
            if (c.frame != frame) continue;
            const engine::Vec2 p(c.x, c.y);
            if (c.kind == desktop::ScriptCommand::Kind::Tap) {
                director->injectTouchBegan(TOUCH_ID, p);
                releases[frame + 1] = p;
            } else if (c.kind == desktop::ScriptCommand::Kind::Down) {
                director->injectTouchBegan(TOUCH_ID, p);
            } else if (c.kind == desktop::ScriptCommand::Kind::Up) {
                director->injectTouchEnded(TOUCH_ID, p);
            } else if (c.kind == desktop::ScriptCommand::Kind::Move) {
                director->injectTouchMoved(TOUCH_ID, p);
            } else if (c.kind == desktop::ScriptCommand::Kind::Quit) {
                quit = true;
            }
        }
        // The frame that carries the quit is not run or timed, though its other commands have been
        // injected.
        if (quit) break;
        // Stays ahead of the clock reading below, or the wait would count as frame time.
        loadWaitUs += awaitStageLoad(director);
        const auto t0 = Clock::now();
        director->mainLoop(STEP, draw);
        frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // The end is fixed once; setting it again each frame would keep pushing it away. If the
        // game is over at frame 1000, endFrame becomes 1120 and frame 1119 is the last one run.
        // Leaving the game scene counts as the end too.
        if (endFrame == UINT64_MAX) {
            auto* game = dynamic_cast<morvek::GameScene*>(director->getRunningScene());
            if (!game || game->getIsGameOver()) endFrame = frame + FRAMES_AFTER_END;
        }
    }
    FrameStats stats = summarise(std::move(frameUs));
    stats.loadWaitUs = loadWaitUs;
    stats.score = morvek::GameScene::getLastScore();
    tearDownEngine();
    return stats;
}

}  // namespace bench
