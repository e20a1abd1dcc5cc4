/*
 * Drives a real GameScene through start, scoring, pause and the end of a run, and checks labels,
 * stored scores and the calls recorded by the host. Most tests use a stage without maps, so the
 * tests themselves dispatch "score_update" and "gameEnd" in place of a stage; the last one loads a
 * fixture stage and lets the hero fall. Time moves only through step, at 1/60 s a frame, so delays
 * are checked by counting frames. Where a scene is used after the director may have replaced it,
 * the test retains it first and releases it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/ImageIO.h"
#include "engine/scene/Director.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "input/InputLayer.h"
#include "screens/MeterSprite.h"
#include "sound/SoundManager.h"
#include "storage/PrivateUserDefault.h"
#include "tests/game/FlowFixture.h"

namespace {

using flowtest::FlowTest;
namespace fs = std::filesystem;
using morvek::GameScene;

// Hands over the address of a local int, so listeners must read it before the dispatch returns.
// The "gameEnd" event below carries an engine::Value instead, and its listeners cast to that type.
void sendScore(int value) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("score_update", &value);
}

void sendGameEnd(bool cleared) {
    engine::Value value(cleared);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("gameEnd", &value);
}

// Matches only at the start of a call: "rankingReportScore" counts every report, the form with
// arguments one particular report.
int countHostCalls(const std::vector<std::string>& calls, const std::string& prefix) {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

using GameSceneTest = FlowTest;

TEST_F(GameSceneTest, ScoreOnlyRisesAndShowsTheWholePercentage) {
    GameScene* scene = runStartedGame();
    ASSERT_NE(scene->getScoreLabel(), nullptr);
    ASSERT_NE(scene->getScoreMeter(), nullptr);
    EXPECT_EQ(scene->getScoreLabel()->getString(), "  0%");
    struct Case {
        int sent;
        int64_t score;
        const char* label;
        float gauge;
    };
    // Rows build on each other in one scene. The score counts hundredths of a percent: 4250 / 100
    // shows as 42, and 9999 as 99, not a rounded 100. A lower value such as 4100 after 4250 leaves
    // score, label and gauge alone.
    const Case cases[] = {
        {-250, 0, "  0%", 0.f},                                     // behind the start
        {199, 199, "  1%", 1.f},                                    // whole percent, truncated
        {4250, 4250, " 42%", 42.f},    {4100, 4250, " 42%", 42.f},  // the hero moved back: nothing changes
        {4250, 4250, " 42%", 42.f},    {9999, 9999, " 99%", 99.f},
        {10000, 10000, "100%", 100.f}, {0, 10000, "100%", 100.f},
    };
    for (const Case& c : cases) {
        sendScore(c.sent);
        EXPECT_EQ(scene->getScore(), c.score) << "after " << c.sent;
        EXPECT_EQ(scene->getScoreLabel()->getString(), c.label) << "after " << c.sent;
        EXPECT_FLOAT_EQ(scene->getScoreMeter()->getPercentage(), c.gauge) << "after " << c.sent;
    }
}

TEST_F(GameSceneTest, HudLayoutAndTapToStartScreen) {
    GameScene* scene = runGame();
    const engine::Size win = director()->getWinSize();
    morvek::MeterSprite* meter = scene->getScoreMeter();
    ASSERT_NE(meter, nullptr);
    const engine::Rect hud = meter->getBoundingBox();
    EXPECT_FLOAT_EQ(hud.getMaxX(), win.width - 10.f);
    EXPECT_FLOAT_EQ(hud.getMaxY(), win.height - 5.f);
    EXPECT_FLOAT_EQ(scene->getScoreLabel()->getPositionY(), hud.getMinY() + hud.size.height / 3.f);
    ASSERT_NE(scene->getPauseMenu(), nullptr);
    EXPECT_FLOAT_EQ(scene->getPauseMenu()->getPositionX(), 30.f);
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    for (int tag : {GameScene::TAG_DIM, GameScene::TAG_HELP, GameScene::TAG_TAP_TO_START})
        EXPECT_NE(scene->getChildByTag(tag), nullptr) << "tag " << tag;
    // The blinking sprite stands on the help picture.
    EXPECT_FLOAT_EQ(scene->getChildByTag(GameScene::TAG_TAP_TO_START)->getBoundingBox().getMinY(),
                    scene->getChildByTag(GameScene::TAG_HELP)->getBoundingBox().getMaxY());
    // SetUp clears the calls made during configuration, so only the scene's own report is left.
    EXPECT_EQ(hostCallNames(), std::vector<std::string>{"onSceneEnter(0)"});
    EXPECT_TRUE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());

    tap(centre());
    for (int tag : {GameScene::TAG_DIM, GameScene::TAG_HELP, GameScene::TAG_TAP_TO_START})
        EXPECT_EQ(scene->getChildByTag(tag), nullptr) << "tag " << tag;
    EXPECT_TRUE(scene->getIsGameStart());
}

TEST_F(GameSceneTest, PauseButtonWorksFromATenthOfASecondIntoTheRunUntilItsEnd) {
    GameScene* scene = runGame();
    int starts = 0;
    director()->getEventDispatcher()->addCustomEventListener("gameStart",
                                                             [&](engine::EventCustom*) { ++starts; });
    // Injected without tap(), whose two steps would use up frames counted below. Five frames are
    // 0.083 s, still short of the 0.1 s delay.
    director()->injectTouchBegan(0, centre());
    director()->injectTouchEnded(0, centre());  // the run starts here
    step(5);
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    EXPECT_EQ(starts, 0);
    step(2);  // an action's clock starts with the frame after it was run: 1 + 6 frames
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    EXPECT_EQ(starts, 1);
    sendGameEnd(false);
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
}

TEST_F(GameSceneTest, GameEndCountsOnceThroughBothListenersAndStoresTheResult) {
    GameScene* scene = runStartedGame();
    sendScore(9876);
    sendGameEnd(false);  // heard by the game layer and by the scene
    // Arrives while the first result is still waiting, and must not start another.
    sendGameEnd(true);
    EXPECT_TRUE(scene->getIsGameOver());
    EXPECT_TRUE(fs::exists(dir_ / "screenshot.png"));
    // 119 frames are 1.98 s, just short of the wait; two more pass it.
    step(119);
    EXPECT_EQ(countHostCalls(hostCallNames(), "rankingReportScore"), 0) << "the result comes 2 s later";
    step(2);
    // The score of 9876 is reported as whole percent, 98, with stage 9, but stored in full. The
    // two counts together show that no other report was made.
    EXPECT_EQ(countHostCalls(hostCallNames(), "rankingReportScore(98, 9)"), 1);
    EXPECT_EQ(countHostCalls(hostCallNames(), "rankingReportScore"), 1);
    EXPECT_EQ(GameScene::getBestPoint(morvek::Normal, flowtest::STAGE_WITHOUT_MAPS, 1), 9876);
    EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());
    step(60);
    // The scene was not retained and may be gone, so its pointer is compared but no longer
    // followed.
    EXPECT_NE(director()->getRunningScene(), scene);
    EXPECT_EQ(countHostCalls(hostCallNames(), "rankingReportScore"), 1);
}

TEST_F(GameSceneTest, GameEndWithoutAValueOrAfterLeavingForTheTitleChangesNothing) {
    GameScene* scene = runStartedGame();
    director()->getEventDispatcher()->dispatchCustomEvent("gameEnd", nullptr);
    EXPECT_FALSE(scene->getIsGameOver());

    // Keeps the scene alive past the change, so the address compared below cannot have been reused
    // by the next scene.
    scene->retain();
    scene->titleTouched();
    sendGameEnd(true);
    // 150 frames are 2.5 s, longer than the 2 s after which a result would be reported.
    step(150);
    EXPECT_EQ(countHostCalls(hostCallNames(), "rankingReportScore"), 0);
    EXPECT_FALSE(fs::exists(dir_ / "screenshot.png"));
    EXPECT_NE(director()->getRunningScene(), scene);
    scene->release();
}

TEST_F(GameSceneTest, ScreenCaptureIsTheWindowInWholePixels) {
    runStartedGame();
    sendGameEnd(true);
    // Opened straight after the event with no step between, so the picture has to be complete when
    // the dispatch returns.
    std::ifstream in(dir_ / "screenshot.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::DecodedImage image;
    std::string error;
    ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), image, error)) << error;
    const engine::Size pixels = director()->getWinSizeInPixels();
    EXPECT_EQ(image.width, int(pixels.width));
    EXPECT_EQ(image.height, int(pixels.height));
}

TEST_F(GameSceneTest, TopThreeInsertion) {
    struct Case {
        int64_t score;
        int rank;
        int64_t after[3];
    };
    // The rank is 1 to 3, or 0 when nothing is inserted. 850 goes in at 2 and pushes 500 out; a
    // new 500 ties with the last entry, would stand below it, and is dropped.
    const Case cases[] = {
        {800, 3, {900, 800, 800}},  // equal goes below the stored one
        {850, 2, {900, 850, 800}}, {901, 1, {901, 900, 800}},
        {400, 0, {900, 800, 500}}, {500, 0, {900, 800, 500}},
    };
    for (const Case& c : cases) {
        const int64_t stored[3] = {900, 800, 500};
        // Each case starts from the full table again, with ranks counted from 1. The 7 in the
        // Premium table is a marker that must survive the insertion.
        for (int r = 0; r < 3; ++r) GameScene::setBestPoint(morvek::Normal, 2, r + 1, stored[r]);
        GameScene::setBestPoint(morvek::Premium, 2, 1, 7);
        EXPECT_EQ(GameScene::insertBestScore(morvek::Normal, 2, c.score), c.rank) << c.score;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(GameScene::getBestPoint(morvek::Normal, 2, r + 1), c.after[r])
                << c.score << " rank " << r + 1;
        EXPECT_EQ(GameScene::getBestPoint(morvek::Premium, 2, 1), 7) << "the other table is left alone";
        EXPECT_EQ(GameScene::getBestPoint(morvek::Normal, 3, 1), 0) << "and so are other stages";
    }
}

TEST_F(GameSceneTest, StoredScoresKeepTheirLow32Bits) {
    struct Case {
        int64_t written;
        int64_t read;
    };
    // Scores come back as signed 32-bit numbers: 2^32 + 5 loses its upper half and reads 5, while
    // 0x80000000 has the sign bit set and reads -2147483648.
    const Case cases[] = {
        {10000, 10000}, {(int64_t(1) << 32) + 5, 5}, {0x80000000LL, -2147483648LL}, {-1, -1}};
    for (morvek::GameMode mode : {morvek::Normal, morvek::Premium}) {
        for (const Case& c : cases) {
            GameScene::setBestPoint(mode, 1, 2, c.written);
            EXPECT_EQ(GameScene::getBestPoint(mode, 1, 2), c.read)
                << "mode " << mode << " wrote " << c.written;
        }
    }
    EXPECT_EQ(morvek::PrivateUserDefault::getPremiumStageBestScore(1, 2), -1);
    // Any other mode reads 0 and writes nothing.
    const auto other = static_cast<morvek::GameMode>(2);
    GameScene::setBestPoint(other, 1, 2, 55);
    EXPECT_EQ(GameScene::getBestPoint(other, 1, 2), 0);
    // Still the -1 from the loop's last row, so the write of 55 did not land in the Normal table.
    EXPECT_EQ(GameScene::getBestPoint(morvek::Normal, 1, 2), -1);
}

TEST_F(GameSceneTest, PauseScreenIsAddedOnceAndContinueResumes) {
    GameScene* scene = runStartedGame();
    scene->pauseGame(false);
    // The second call adds no further pause screen, yet it still reports to the host, hence the
    // two onSceneEnter(4) calls expected below.
    scene->pauseGame(false);
    const auto& children = scene->getChildren();
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](engine::Node* n) { return n->getTag() == GameScene::TAG_PAUSE_LAYER; }),
              1);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_FALSE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(countHostCalls(hostCallNames(), "onSceneEnter(4)"), 2);

    scene->restartTouched();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    EXPECT_TRUE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_TRUE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(GameSceneTest, MoreAppsAndPlayChoicesReportToTheHost) {
    GameScene* scene = runStartedGame();
    // Without this, the onSceneEnter(0) from entering the scene would head the list, which is
    // compared in full and in order.
    host_.clearCalls();
    scene->moreAppsTouched();
    scene->playTouched();
    EXPECT_EQ(hostCallNames(),
              (std::vector<std::string>{"launchWebView(\"morvek_appinfo\")",
                                        "reportFlurryWithEvent(\"P_MORVEK_APPS\")", "onSceneEnter(0)"}));
}

// Counts the calls of the per-frame step: the engine's own call every frame, plus the run's
// 1/60 s timer from the start of the run.
class CountingScene : public GameScene {
public:
    // Builds the scene itself, because sceneWithGameMode would return a plain GameScene whose
    // update is not counted.
    static CountingScene* create() {
        return engine::makeRef<CountingScene>([](CountingScene* s) {
            return s->initWithGameMode(morvek::Normal, flowtest::STAGE_WITHOUT_MAPS);
        });
    }
    void update(float dt) override {
        ++calls;
        GameScene::update(dt);
    }
    int calls = 0;
};

// Before the tap 10 frames give 10 calls, during the run 20 from both sources. After the result
// only the timer is left, so 10 again.
TEST_F(GameSceneTest, TheStepRunsTwiceAFrameDuringTheRunAndOnceAfterTheResult) {
    CountingScene* scene = CountingScene::create();
    director()->runWithScene(scene);
    step(10);
    EXPECT_EQ(scene->calls, 10);
    director()->injectTouchBegan(0, centre());
    director()->injectTouchEnded(0, centre());
    scene->calls = 0;
    step(10);
    EXPECT_EQ(scene->calls, 20);
    // The counter is read after the result has come, when the director may have let go of the
    // scene.
    scene->retain();
    sendGameEnd(true);
    step(120);  // the result: the engine's call stops, the timer's calls do nothing
    scene->calls = 0;
    step(10);
    EXPECT_EQ(scene->calls, 10);
    scene->release();
}

TEST_F(GameSceneTest, GoalBannerFadesAndRemovesItself) {
    GameScene* scene = runStartedGame();
    scene->createGoalLogo();
    engine::Node* logo = scene->getChildByTag(GameScene::TAG_GOAL_LOGO);
    ASSERT_NE(logo, nullptr);
    EXPECT_FLOAT_EQ(logo->getPositionY(), director()->getVisibleSize().height * 0.7f);
    // After 16 frames, 0.27 s, the banner is still opaque. After 77 frames, 1.28 s, it has removed
    // itself, so it is looked up by tag and not through the old pointer.
    step(16);
    EXPECT_EQ(logo->getOpacity(), 255);
    step(61);
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_GOAL_LOGO), nullptr);
}

}  // namespace

namespace {

// Stage 1 of the fixture maps: no ground, so the hero falls out of the world soon after the start.
constexpr int FIXTURE_STAGE = 1;

TEST_F(GameSceneTest, WithAStageTouchesBecomeEventsAndAFallEndsTheRunOnce) {
    morvek::PrivateUserDefault::setOpeningFlg(false);  // a retry: the hero runs at once
    GameScene* scene = runGame(FIXTURE_STAGE);
    ASSERT_NE(scene->getGameLayer()->getStageLayer(), nullptr) << "fixture maps not found";
    std::vector<engine::Vec2> began;
    director()->getEventDispatcher()->addCustomEventListener("touchBegan", [&](engine::EventCustom* e) {
        began.push_back(*static_cast<engine::Vec2*>(e->getUserData()));
    });
    step(40);  // the stage loads 0.5 s into the tap-to-start screen
    tap(centre());
    EXPECT_TRUE(began.empty()) << "the starting tap is not relayed";
    // The run is on now, so this touch is relayed with its design point unchanged; its end adds no
    // second entry.
    director()->injectTouchBegan(0, engine::Vec2(12, 34));
    director()->injectTouchEnded(0, engine::Vec2(12, 34));
    EXPECT_EQ(began, (std::vector<engine::Vec2>{engine::Vec2(12, 34)}));

    scene->retain();
    // Bounded at 600 frames, 10 s, so a hero that never falls fails the test instead of hanging
    // it.
    for (int frame = 0; frame < 600 && !scene->getIsGameOver(); ++frame) step();
    EXPECT_TRUE(scene->getIsGameOver()) << "the hero never fell out of the world";
    // 200 frames, 3.3 s, cover both the 2 s wait for the result and the change of scene.
    step(200);
    EXPECT_EQ(countHostCalls(hostCallNames(), "rankingReportScore"), 1);
    EXPECT_GT(scene->getScore(), 0) << "the hero ran into the course before it fell";
    EXPECT_LT(scene->getScore(), GameScene::MAX_SCORE);
    EXPECT_EQ(GameScene::getBestPoint(morvek::Normal, FIXTURE_STAGE, 1), scene->getScore());
    EXPECT_NE(director()->getRunningScene(), scene);
    scene->release();
}

}  // namespace
