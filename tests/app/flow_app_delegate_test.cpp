/*
 * Checks how the application sets up the engine for a given window, starts on the title screen,
 * and stops and resumes with the background and foreground calls. The launch tests leave the
 * configuring to the code under test, while the life cycle tests begin with a game scene that is
 * already running. The delegate objects in the latter never launch anything: they reach the scene
 * through the shared director. Whether a pause screen was opened on the way out decides what
 * coming back does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/core/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "game/GameScene.h"
#include "screens/PauseLayer.h"
#include "screens/TitleLayer.h"
#include "sound/SoundManager.h"
#include "tests/game/FlowFixture.h"

namespace {

using flowtest::FlowTest;
using morvek::AppDelegate;
using morvek::GameScene;

class LaunchTest : public FlowTest {
protected:
    // Set in the constructor so that it is in place before SetUp runs.
    LaunchTest() { configure_ = false; }
};

TEST_F(LaunchTest, DesignSizeFollowsTheFrameShapeAndTheContentScaleIsAlwaysTwo) {
    struct Case {
        engine::Size frame;
        engine::Size design;  // the requested design size
        engine::Size window;  // fixed width: the visible height follows the frame
    };
    // Frames taller than wide ask for 320x480, the others for 480x320. The width is kept and the
    // height follows the frame: 540x960 gives 320 × 960 / 540 = 568.89, and 2340x1080 gives 480 ×
    // 1080 / 2340 = 221.54.
    const Case cases[] = {
        {{640, 960}, {320, 480}, {320, 480}},           {{540, 960}, {320, 480}, {320, 568.888916f}},
        {{1536, 2048}, {320, 480}, {320, 426.666656f}}, {{960, 640}, {480, 320}, {480, 320}},
        {{500, 500}, {480, 320}, {480, 480}},  // square counts as sideways
        {{2340, 1080}, {480, 320}, {480, 221.538467f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.frame.width)) + "x" + std::to_string(int(c.frame.height)));
        EXPECT_EQ(AppDelegate::designSizeForFrame(c.frame), c.design);
        // A new director for each case, so no resolution is left from the one before. The view
        // must be set after the reset, on the instance that configureEngine will use.
        engine::Director::resetInstance();
        director()->setView(new engine::View("test", c.frame));
        // Forgets the size reported in the previous case, so that the single call expected below
        // is this one's.
        host_.clearCalls();
        AppDelegate::configureEngine();
        EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 2.f);
        const engine::Size win = director()->getWinSize();
        EXPECT_FLOAT_EQ(win.width, c.window.width);
        EXPECT_FLOAT_EQ(win.height, c.window.height);
        EXPECT_EQ(director()->getView()->getResolutionPolicy(), engine::ResolutionPolicy::FixedWidth);
        // The host is told the visible size, not the requested one: for 540x960 it gets 320 by
        // 568.89, not 320 by 480.
        ASSERT_EQ(host_.calls().size(), 1u);
        EXPECT_EQ(host_.calls()[0].name, "setWindowSize");
        EXPECT_EQ(host_.calls()[0].args,
                  (std::vector<morvek::HostArg>{double(win.width), double(win.height)}));
    }
}

TEST_F(LaunchTest, ConfiguresTheEngineSearchPathsAndSheets) {
    engine::Director::resetInstance();  // no view yet: the launch makes one
    AppDelegate::configureEngine();
    ASSERT_NE(director()->getView(), nullptr);
    EXPECT_EQ(director()->getView()->getTitle(), "Morvek Game");
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.f / 60.f);
    EXPECT_EQ(engine::FileUtils::instance().getSearchPaths(),
              (std::vector<std::string>{"particle", "images", "data", "fonts", "sounds", "stage"}));
    for (const char* sheet : AppDelegate::SPRITE_SHEETS)
        EXPECT_TRUE(engine::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(sheet)) << sheet;
}

TEST_F(LaunchTest, LaunchRunsTheTitle) {
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    // The title is the running scene as soon as the launch returns; no frame is run in between.
    EXPECT_NE(dynamic_cast<morvek::TitleLayer*>(director()->getRunningScene()), nullptr);
}

// Background and foreground, by the state of the game scene.
using LifeCycleTest = FlowTest;

// The scene runs but the player has not started, so no pause screen is added. With none there, the
// return to the foreground itself resumes the director, the animation and the music.
TEST_F(LifeCycleTest, BackgroundDuringTapToStartOpensNoPauseScreenAndForegroundResumesAtOnce) {
    GameScene* scene = runGame();
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_FALSE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(LifeCycleTest, BackgroundDuringARunPausesItAndForegroundKeepsItPaused) {
    GameScene* scene = runStartedGame();
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_NE(dynamic_cast<morvek::PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER)), nullptr);
    // Opening the pause screen is also the last thing reported to the host, as scene code 4.
    EXPECT_EQ(hostCallNames().back(), "onSceneEnter(4)");
    app.applicationWillEnterForeground();
    // Paused and animating are separate states: after the return frames are produced again, but
    // the game behind the pause screen stands still and the music stays off.
    EXPECT_TRUE(director()->isPaused());
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_FALSE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
    EXPECT_NE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    // Going away again while the pause screen shows adds no second one.
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    // Counts the children by tag, since a lookup by tag would find one and not reveal a duplicate.
    int pauseScreens = 0;
    for (engine::Node* child : scene->getChildren())
        pauseScreens += child->getTag() == GameScene::TAG_PAUSE_LAYER;
    EXPECT_EQ(pauseScreens, 1);
}

TEST_F(LifeCycleTest, BackgroundAfterTheRunEndedResumesOnForeground) {
    GameScene* scene = runStartedGame();
    // Once the run has ended the game counts as not pausable: the background call adds no pause
    // screen, so the foreground call resumes at once, as it does before the start.
    scene->gameEnd(false);
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    app.applicationWillEnterForeground();
    EXPECT_FALSE(director()->isPaused());
}

}  // namespace
