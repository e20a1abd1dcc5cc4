// Shared set-up of the screen tests: the real generated assets, the game's engine configuration
// for a chosen device frame (design 320 points wide, content scale 2), a fresh save file and
// writable folder, silent audio, a fixed calendar clock and the desktop host's call record.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "bridge/DesktopHost.h"
#include "common/GameViewHelper.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/MenuItem.h"
#include "screens/ClearLayer.h"
#include "screens/WallClock.h"
#include "sound/SoundManager.h"

namespace screens_test {

namespace fs = std::filesystem;

constexpr float FRAME_DT = 1.f / 60.f;
// A calendar time well after the release date (2020-01-01).
constexpr int64_t NOW = 1577836800;

// Tall phone (exactly 2:3) and squarer tablet frames, in device pixels.
inline const engine::Size PHONE_FRAME(640, 960);
inline const engine::Size TABLET_FRAME(768, 1024);

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override { setUpFrame(PHONE_FRAME); }

    // Starts afresh with the game's configuration for a frame of that size.
    void setUpFrame(const engine::Size& frame) {
        tearDownEngine();
        if (dir_.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "morvek-screens-XXXXXX").string();
            ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
            dir_ = tmpl;
            ASSERT_TRUE(engine::KeyValueStore::instance().openAt((dir_ / "save.sqlite").string()));
        }
        engine::FileUtils& files = engine::FileUtils::instance();
        files.setResourceRoots({MORVEK_BUILD_ASSET_DIR});
        files.setWritablePath((dir_ / "writable").string() + "/");
        engine::AudioEngine::instance().setNullMode(true);
        morvek::SoundManager::resetInstance();
        morvek::GameViewHelper::resetBGScaleRate();
        director()->setView(new engine::View("screens test", frame));
        morvek::AppDelegate::configureEngine();
        morvek::setWallClock([this] { return now_; });
        host().clearCalls();
    }

    void TearDown() override {
        tearDownEngine();
        morvek::setWallClock({});
        morvek::ClearLayer::setTargetPlatformSetting(morvek::ClearLayer::PLATFORM_LINUX);
        morvek::SoundManager::resetInstance();
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void tearDownEngine() {
        engine::Director::resetInstance();
        engine::SpriteFrameCache::instance().removeAll();
        engine::TextureCache::instance().removeAllTextures();
        morvek::GameViewHelper::resetBGScaleRate();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static morvek::DesktopHost& host() { return morvek::defaultDesktopHost(); }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(FRAME_DT, false);
    }
    static void stepSeconds(float seconds) { step(static_cast<int>(seconds / FRAME_DT + 0.5f)); }

    // Runs a scene (or a plain scene holding `layer`) and lets one frame pass.
    engine::Scene* run(engine::Scene* scene) {
        director()->runWithScene(scene);
        step();
        return scene;
    }
    engine::Scene* runWithLayer(engine::Node* layer) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        return run(scene);
    }

    // The integer arguments of every call of that name, in order.
    static std::vector<int64_t> intArgs(const std::string& name) {
        std::vector<int64_t> out;
        for (const morvek::HostCall& call : host().calls())
            if (call.name == name && !call.args.empty() && std::holds_alternative<int64_t>(call.args[0]))
                out.push_back(std::get<int64_t>(call.args[0]));
        return out;
    }
    static std::vector<std::string> textArgs(const std::string& name, std::size_t index = 0) {
        std::vector<std::string> out;
        for (const morvek::HostCall& call : host().calls())
            if (call.name == name && call.args.size() > index && std::holds_alternative<std::string>(call.args[index]))
                out.push_back(std::get<std::string>(call.args[index]));
        return out;
    }
    static std::size_t countCalls(const std::string& name) {
        std::size_t n = 0;
        for (const morvek::HostCall& call : host().calls()) n += call.name == name;
        return n;
    }
    static std::vector<std::string> events() { return textArgs("reportFlurryWithEvent"); }

    // A touch begun and ended on a world point.
    static void tap(const engine::Vec2& p) {
        director()->injectTouchBegan(0, p);
        director()->injectTouchEnded(0, p);
    }
    static engine::Vec2 worldCentre(const engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    }

    fs::path dir_;
    int64_t now_ = NOW;
};

}  // namespace screens_test
