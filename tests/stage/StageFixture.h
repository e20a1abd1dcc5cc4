// A running physics scene with a fixed-step director, the stage fixture maps on the "stage"
// search path, small frames under the names the stage asks for, and a store of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/storage/KeyValueStore.h"
#include "actors/GamePlayer.h"
#include "stage/StageLayer.h"

namespace morvek::test {

constexpr float DT = 1.f / 60.f;
constexpr float CONTENT_SCALE = 2.f;

// Frames in points (textures hold CONTENT_SCALE pixels per point).
struct FixtureFrame {
    const char* name;
    int width, height;
};
// Built on first use and then shared by reference. Names with a folder, such as
// "level3/main_cloud.png", are plain cache keys here, as no picture file is read.
inline const std::vector<FixtureFrame>& fixtureFrames() {
    static const std::vector<FixtureFrame> frames = {
        {"main_player_stay.png", 16, 16}, {"main_frame_pause.png", 8, 8},   {"main_jump_1.png", 16, 8},
        {"main_boss_1.png", 24, 24},      {"main_boss_2.png", 24, 24},      {"main_flag.png", 16, 32},
        {"main_princess.png", 16, 24},    {"main_princess_w.png", 16, 24},  {"main_check_point.png", 2, 40},
        {"main_best_1.png", 16, 8},       {"main_best_2.png", 16, 16},      {"main_enemy_1_1.png", 16, 16},
        {"main_enemy_1_2.png", 16, 16},   {"level1/main_back_sky.png", 100, 10},
        {"level3/main_back_sky.png", 100, 10}, {"level3/main_back_1to2.png", 40, 10},
        {"level3/main_back_1_1.png", 60, 10},  {"level3/main_back_3_1.png", 60, 10},
        {"level3/main_cloud.png", 30, 10},
    };
    return frames;
}

inline void registerFixtureFrames() {
    auto& cache = engine::SpriteFrameCache::instance();
    for (const FixtureFrame& f : fixtureFrames()) {
        // A 16 by 8 point frame becomes a 32 by 16 pixel texture of 32 * 16 * 4 = 2048 bytes, all
        // 255, which is opaque white.
        const int w = int(f.width * CONTENT_SCALE), h = int(f.height * CONTENT_SCALE);
        engine::Texture2D* texture =
            engine::Texture2D::createWithPixels(std::vector<uint8_t>(std::size_t(w * h * 4), 255), w, h);
        cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(texture), f.name);
    }
}

// Fixture stages: "full" (stage 1, eleven maps), "gap" (stage 1 without map 5), "thread"
// (stage 3, narrow maps whose objects lie far right).
inline std::string fixtureRoot(const std::string& name) { return std::string(MORVEK_TEST_DIR) + "/fixtures/" + name; }

// Tests build a stage with addStage and move time on with step. The director and scene pointers
// are set by setUpScreen and are no longer valid once the director has been reset.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override { setUpScreen(engine::Size(640, 960), "full"); }

    // Can be called again within a test to change the screen or the root: the director is reset
    // first, so stages and nodes from before must not be used afterwards.
    void setUpScreen(const engine::Size& frame, const std::string& root) {
        engine::Director::resetInstance();
        director = engine::Director::getInstance();
        auto* view = new engine::View("stage", frame);
        // With the default 640 pixel frame this gives 640 / 320 = 2 pixels per point, the same as
        // CONTENT_SCALE.
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
        director->setView(view);
        director->setContentScaleFactor(CONTENT_SCALE);
        useRoot(root);
        engine::SpriteFrameCache::instance().removeAll();
        registerFixtureFrames();
        // A fixed seed gives each run the same random choices.
        engine::setRandomSeed(1);

        // The folder is made once per test, so a second setUpScreen opens the same store file and
        // finds the values saved before.
        if (storeDir_.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-stage-XXXXXX").string();
            ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
            storeDir_ = tmpl;
        }
        ASSERT_TRUE(engine::KeyValueStore::instance().openAt(storeDir_ + "/save.sqlite"));

        scene = engine::Scene::createWithPhysics();
        director->runWithScene(scene);
    }

    static void useRoot(const std::string& root) {
        engine::FileUtils::instance().setResourceRoots({fixtureRoot(root)});
        engine::FileUtils::instance().setSearchPaths({"particle", "images", "data", "fonts", "sounds", "stage"});
        // Without this, paths already looked up under the previous root could still be used.
        engine::FileUtils::instance().purgeCachedEntries();
    }

    void TearDown() override {
        // The director, and the scene with it, goes before the frames and the store it may use;
        // the store is closed before its folder is deleted.
        engine::Director::resetInstance();
        engine::SpriteFrameCache::instance().removeAll();
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        if (!storeDir_.empty()) std::filesystem::remove_all(storeDir_, ec);
    }

    // A stage layer built and attached to the running scene (entered, transition finished).
    StageLayer* addStage(int stageNumber) {
        // A refused stage comes back as null, which is passed on so that a test can check for it.
        StageLayer* stage = StageLayer::create(stageNumber);
        if (stage) scene->addChild(stage);
        return stage;
    }

    // Each step is 1/60 s, so 60 steps make one second of game time.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director->mainLoop(DT, false);
    }

    // Looks at direct children only, not at deeper descendants.
    int countChildren(engine::Node* parent, const std::string& name) const {
        int n = 0;
        for (engine::Node* c : parent->getChildren()) n += c->getName() == name ? 1 : 0;
        return n;
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    std::string storeDir_;
};

// The stage fixture on a copy of the "full" root whose map 0 also holds an "enemy" group of the
// given <object> lines (useMapZeroEnemies); the copy goes with the test.
class StageFixtureWithEnemies : public StageFixture {
protected:
    void TearDown() override {
        // The stage is torn down first, so its files are deleted only when nothing runs on them
        // any more.
        StageFixture::TearDown();
        removeCopy();
    }

    // Call it after SetUp, which points the root at the shared fixture, and before addStage, which
    // reads map 0. A second call starts again from a clean copy, so object groups do not pile up.
    void useMapZeroEnemies(const std::string& objects) {
        removeCopy();
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-enemies-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the string holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        copy_ = tmpl;
        std::filesystem::copy(fixtureRoot("full"), copy_, std::filesystem::copy_options::recursive);
        const std::filesystem::path map0 = copy_ / "stage" / "map1_0.tmx";
        std::ifstream in(map0);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The last "</map>" (6 characters) is replaced by the new group followed by the same
        // closing tag, which keeps the group inside the map element. A file without that tag would
        // make replace throw.
        text.replace(text.rfind("</map>"), 6, " <objectgroup name=\"enemy\">\n" + objects + " </objectgroup>\n</map>");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the engine reads the map.
        std::ofstream(map0) << text;
        engine::FileUtils::instance().setResourceRoots({copy_.string()});
        engine::FileUtils::instance().purgeCachedEntries();
    }

private:
    void removeCopy() {
        std::error_code ec;
        if (!copy_.empty()) std::filesystem::remove_all(copy_, ec);
        // An empty path marks that there is no copy, so calling this before the first copy or
        // twice in a row does nothing.
        copy_.clear();
    }
    std::filesystem::path copy_;
};

}  // namespace morvek::test
