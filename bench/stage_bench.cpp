// A stage layer over eleven generated maps (a few hundred objects): building it, then 60
// simulated seconds of its per-frame step inside a physics scene. Reports the construction time
// and the per-frame cost (mean and 99th percentile) of the whole frame (stage step, physics,
// actions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/storage/KeyValueStore.h"
#include "actors/GamePlayer.h"
#include "stage/StageLayer.h"

namespace {

// The same number goes into the generated file names (map1_0.tmx and on) and into
// StageLayer::create, so both must keep using this constant.
constexpr int STAGE = 1;
// 3600 steps of 1/60 s make the 60 simulated seconds. The step passed in is DT however long a
// frame really takes, so a slow machine still simulates the same span.
constexpr int FRAMES = 60 * 60;
constexpr float DT = 1.f / 60.f;

// Writes one object element as text. Without properties the element closes itself; with them it
// wraps the lines made by property(). Nothing is escaped, so the arguments must not hold quotes,
// ampersands or angle brackets.
std::string object(int id, const std::string& type, int x, int y, int w, int h, const std::string& props = "") {
    std::string s = "  <object id=\"" + std::to_string(id) + "\" type=\"" + type + "\" x=\"" + std::to_string(x) +
                    "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\"";
    if (props.empty()) return s + "/>\n";
    return s + ">\n   <properties>\n" + props + "   </properties>\n  </object>\n";
}

std::string property(const std::string& name, const std::string& value) {
    return "    <property name=\"" + name + "\" value=\"" + value + "\"/>\n";
}

// Map 0 is one screen wide; the others four. Tiled coordinates (y down, 480 high).
std::string generatedMap(int index) {
    // Ten tiles of 32 give 320, the design width set in the benchmark; forty give 1280. Enemies
    // and platforms are spread by width, so a narrow map holds as many of them as a wide one, only
    // closer together.
    const int tiles = index == 0 ? 10 : 40;
    const int width = tiles * 32;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                    "renderorder=\"right-down\" width=\"" +
                    std::to_string(tiles) + "\" height=\"15\" tilewidth=\"32\" tileheight=\"32\">\n";
    // One counter runs through the groups, so ids stay unique within a map; the next map starts
    // again at 1.
    int id = 1;
    s += " <objectgroup name=\"trigger\">\n";
    if (index == 0) s += object(id++, "player", 40, 384, 32, 32);
    if (index == 10) {
        s += object(id++, "goal", 600, 384, 32, 32);
        s += object(id++, "princess", 900, 392, 16, 24);
    }
    // The top at 440 plus the height of 8 ends at 448, where the floor below begins, so these
    // objects stand on it. In a 1280 wide map they start at x 100, 420, 740 and 1060.
    for (int i = 0; i < 4; ++i) s += object(id++, "jump", 100 + i * width / 4, 440, 32, 8);
    s += " </objectgroup>\n <objectgroup name=\"enemy\">\n";
    for (int i = 0; i < 10; ++i)
        s += object(id++, "main_enemy_1", 60 + i * width / 10, 400 - (i % 3) * 40, 16, 16,
                    property("action_type", "1") + property("action_duration", "2") +
                        property("action_position_x", "-40"));
    s += " </objectgroup>\n <objectgroup name=\"collision\">\n";
    // The floor covers the full width and ends at 448 + 32 = 480, the bottom of the map, so there
    // is no gap in it.
    s += object(id++, "", 0, 448, width, 32);
    // Platforms alternate between y 360 and 300. In a 1280 wide map they start 160 apart and are
    // 64 wide, which leaves 96 between neighbours.
    for (int i = 0; i < 8; ++i) s += object(id++, "", 80 + i * width / 8, 360 - (i % 2) * 60, 64, 16);
    s += " </objectgroup>\n <objectgroup name=\"background\">\n";
    // The type of a background object carries an image name; registerFrames lists the same names
    // under a level1/ prefix, so the two places are kept in step.
    s += object(id++, "main_back_sky.png", 0, 0, 100, 10);
    s += " </objectgroup>\n <objectgroup name=\"background2\">\n";
    s += object(id++, "main_back_1_1.png", 0, 300, 60, 10, property("custom_loop", "true"));
    s += " </objectgroup>\n <objectgroup name=\"background3\">\n";
    for (int i = 0; i < 3; ++i) s += object(id++, "main_cloud.png", 50 + i * width / 3, 100, 30, 10);
    return s + " </objectgroup>\n</map>\n";
}

// The static is initialised on the first call only, so the maps are written once per process and
// later calls just return the folder. Each stream is a temporary that closes at the end of its
// statement, so the files are complete before the path is handed out.
const std::string& stageRoot() {
    static const std::string root = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvek_bench_stage";
        std::filesystem::create_directories(dir / "stage");
        for (int i = 0; i < morvek::StageLayer::TILEDMAP_COUNT; ++i)
            std::ofstream(dir / "stage" / ("map" + std::to_string(STAGE) + "_" + std::to_string(i) + ".tmx"))
                << generatedMap(i);
        return dir.string();
    }();
    return root;
}

void registerFrames() {
    const struct {
        const char* name;
        int w, h;
    } frames[] = {{"main_player_stay.png", 16, 16}, {"main_frame_pause.png", 8, 8}, {"main_jump_1.png", 16, 8},
                  {"main_boss_1.png", 24, 24},      {"main_boss_2.png", 24, 24},    {"main_flag.png", 16, 32},
                  {"main_princess.png", 16, 24},    {"main_princess_w.png", 16, 24}, {"main_enemy_1_1.png", 16, 16},
                  {"main_enemy_1_2.png", 16, 16},   {"level1/main_back_sky.png", 100, 10},
                  {"level1/main_back_1_1.png", 60, 10}, {"level1/main_cloud.png", 30, 10}};
    for (const auto& f : frames) {
        // The texture is twice the listed size both ways, to go with the content scale factor of
        // 2. At four bytes a pixel that is w * h * 16 bytes: a 16 by 16 frame gets 32 * 32 * 4 =
        // 4096.
        auto* texture = engine::Texture2D::createWithPixels(std::vector<uint8_t>(std::size_t(f.w * f.h * 16), 255),
                                                            f.w * 2, f.h * 2);
        engine::SpriteFrameCache::instance().addSpriteFrame(engine::SpriteFrame::createWithTexture(texture), f.name);
    }
}

void BM_StageSixtySeconds(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    engine::FileUtils::instance().setResourceRoots({stageRoot()});
    engine::FileUtils::instance().setSearchPaths({"stage"});
    engine::KeyValueStore::instance().openAt(stageRoot() + "/save.sqlite");
    // Declared outside the loop because the counters are filled in after it; they hold the figures
    // of the last iteration.
    double constructMs = 0.0, meanUs = 0.0, p99Us = 0.0, children = 0.0, heroX = 0.0;
    for (auto _ : state) {
        engine::Director::resetInstance();
        auto* director = engine::Director::getInstance();
        auto* view = new engine::View("bench", engine::Size(640, 960));
        // The 640 wide view over a design width of 320 gives a scale of 2, equal to the content
        // scale factor below.
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
        director->setView(view);
        director->setContentScaleFactor(2.f);
        engine::SpriteFrameCache::instance().removeAll();
        registerFrames();
        auto* scene = engine::Scene::createWithPhysics();
        director->runWithScene(scene);

        // Only create() lies between the two clock readings. Adding the stage to the scene and
        // initStageLoadSync() come later and before the first frame, so they count in neither
        // figure.
        const auto t0 = Clock::now();
        morvek::StageLayer* stage = morvek::StageLayer::create(STAGE);
        constructMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!stage) {
            state.SkipWithError("the generated stage could not be built");
            return;
        }
        scene->addChild(stage);
        stage->initStageLoadSync();
        stage->setPlayerSpeed(100.f);
        stage->scheduleUpdate();

        std::vector<double> frameUs;
        frameUs.reserve(FRAMES);
        for (int i = 0; i < FRAMES; ++i) {
            const auto f0 = Clock::now();
            // The second argument turns drawing off, so a frame's time is simulation work alone.
            director->mainLoop(DT, false);
            frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - f0).count());
        }
        meanUs = std::accumulate(frameUs.begin(), frameUs.end(), 0.0) / double(frameUs.size());
        std::sort(frameUs.begin(), frameUs.end());
        // Needs the sorted order. With 3600 frames the index is 3599 * 0.99 = 3563.01, cut to
        // 3563, which leaves 36 samples above it.
        p99Us = frameUs[std::size_t(double(frameUs.size() - 1) * 0.99)];
        children = double(stage->getChildrenCount());
        // The stage may have no player by now, and the counter then stays 0. Stage and player are
        // read before the director is reset, since the reset ends the scene that holds them.
        if (stage->getPlayer()) heroX = stage->getPlayer()->getPositionX();
        engine::Director::resetInstance();
    }
    state.counters["construct_ms"] = constructMs;
    state.counters["frame_mean_us"] = meanUs;
    state.counters["frame_p99_us"] = p99Us;
    state.counters["children_at_end"] = children;
    state.counters["hero_x_at_end"] = heroX;
}
// One iteration is already a run of 3600 frames, so the library is kept from repeating it to reach
// its own minimum time.
BENCHMARK(BM_StageSixtySeconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
