// A fresh engine for each game-flow test: a view of the given frame size, the generated assets
// as the resource root, a scratch writable folder and save file, audio in null mode, a recording
// host, and the start-up configuration (design resolution, search paths, preloads). The director
// is stepped at a fixed 1/60 s and touches are injected in design points.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "bridge/DesktopHost.h"
#include "bridge/HostServices.h"
#include "common/GameViewHelper.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameScene.h"
#include "sound/SoundManager.h"

namespace flowtest {

namespace fs = std::filesystem;

constexpr float STEP = 1.f / 60.f;
// No map files exist for this stage, so its game scene has no stage layer: nothing but the test
// sends "score_update" or "gameEnd".
constexpr int STAGE_WITHOUT_MAPS = 9;

class FlowTest : public ::testing::Test {
protected:
    explicit FlowTest(engine::Size frame = engine::Size(640, 960)) : frame_(frame) {}

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-flow-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        engine::Director::resetInstance();
        director()->setView(new engine::View("test", frame_));
        auto& files = engine::FileUtils::instance();
        // The fixture maps first, so a stage of the real game never stands in for them.
        files.setResourceRoots({MORVEK_SOURCE_DIR "/tests/game/fixtures", MORVEK_BUILD_ASSET_DIR});
        files.setWritablePath(dir_.string() + "/");
        ASSERT_TRUE(engine::KeyValueStore::instance().openAt((dir_ / "save.sqlite").string()));
        engine::AudioEngine::instance().setNullMode(true);
        morvek::SoundManager::resetInstance();
        morvek::GameViewHelper::resetBGScaleRate();
        morvek::setHostServices(&host_);
        if (configure_) morvek::AppDelegate::configureEngine();
        host_.clearCalls();
    }

    void TearDown() override {
        engine::Director::resetInstance();
        morvek::setHostServices(nullptr);
        engine::AudioEngine::instance().shutdown();
        morvek::SoundManager::resetInstance();
        engine::KeyValueStore::instance().close();
        engine::FileUtils::instance().setSearchPaths({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(STEP, false);
    }
    static void tap(const engine::Vec2& p) {
        director()->injectTouchBegan(0, p);
        step();
        director()->injectTouchEnded(0, p);
        step();
    }
    static engine::Vec2 centre() {
        const engine::Size win = director()->getWinSize();
        return {win.width * 0.5f, win.height * 0.5f};
    }

    // A running game scene (entered at once), its tap-to-start screen up.
    morvek::GameScene* runGame(int stage = STAGE_WITHOUT_MAPS) {
        morvek::GameScene* scene = morvek::GameScene::sceneWithGameMode(morvek::Normal, stage);
        EXPECT_NE(scene, nullptr);
        director()->runWithScene(scene);
        step();
        return scene;
    }
    // The same, with the run started by a tap and the 0.1 s start delay over.
    morvek::GameScene* runStartedGame(int stage = STAGE_WITHOUT_MAPS) {
        morvek::GameScene* scene = runGame(stage);
        tap(centre());
        step(6);
        return scene;
    }

    std::vector<std::string> hostCallNames() const {
        std::vector<std::string> names;
        for (const morvek::HostCall& c : host_.calls()) names.push_back(morvek::describeHostCall(c));
        return names;
    }

    engine::Size frame_;
    bool configure_ = true;
    fs::path dir_;
    morvek::DesktopHost host_;
};

}  // namespace flowtest
