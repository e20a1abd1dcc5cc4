/*
 * Feeds touches through the director into an input layer and checks what the layer reports to its
 * delegate. The fixture builds a game scene and puts a recording delegate on its layer; down, move
 * and up then inject one finger's touches, and each notification becomes a string in a shared log.
 * Comparing that log whole checks order as well as content. The last two tests leave out the game
 * scene or the recorder to check that taps and events stay absent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "input/InputLayer.h"
#include "input/TouchDelegate.h"
#include "tests/game/FlowFixture.h"

namespace {

using engine::Vec2;
using flowtest::FlowTest;
using morvek::InputLayer;

// The casts drop any fraction, so 61.9 would print as 61; the tests use whole coordinates to keep
// the text exact.
std::string point(const char* name, const Vec2& p) {
    return std::string(name) + "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
}

// Writes every notification into one log, in order.
class RecordingDelegate : public morvek::TouchDelegate {
public:
    void setTouchStatus(int s) override { log.push_back("set " + std::to_string(s)); }
    void changeTouchStatus(int s) override { log.push_back("change " + std::to_string(s)); }
    void changeTouchMoved(const Vec2& d) override { log.push_back(point("moved by", d)); }
    void touchBegan(const Vec2& p) override { log.push_back(point("began", p)); }
    void touchMoved(const Vec2& p) override { log.push_back(point("moved", p)); }
    void touchEnded(const Vec2& p) override { log.push_back(point("ended", p)); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class InputLayerTest : public FlowTest {
protected:
    // A game scene whose input layer reports to `delegate`; the run started when `started`.
    InputLayer* input(bool started) {
        // The delegate is set only after the run helper has returned, so touches made while
        // starting the run are not in the log.
        scene_ = started ? runStartedGame() : runGame();
        InputLayer* layer = scene_->getInputLayer();
        EXPECT_NE(layer, nullptr);
        layer->setTouchDelegate(&delegate);
        return layer;
    }
    // All three helpers pass the same touch id, 0, so a down, its moves and its up belong to one
    // finger.
    static void down(float x, float y) { director()->injectTouchBegan(0, Vec2(x, y)); }
    static void move(float x, float y) { director()->injectTouchMoved(0, Vec2(x, y)); }
    static void up(float x, float y) { director()->injectTouchEnded(0, Vec2(x, y)); }

    RecordingDelegate delegate;
    morvek::GameScene* scene_ = nullptr;
};

TEST_F(InputLayerTest, TheFirstFingerUpStartsTheRunAndIsNotRelayed) {
    InputLayer* layer = input(false);
    down(100, 100);
    move(120, 100);
    EXPECT_FALSE(scene_->getIsGameStart());
    up(120, 100);
    EXPECT_TRUE(layer->getIsTapStarted());
    EXPECT_TRUE(scene_->getIsGameStart());
    EXPECT_TRUE(layer->isInGame());
    // The message is evaluated only when the check fails, which means the log has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(delegate.log.empty()) << delegate.log.front();

    down(50, 60);
    EXPECT_EQ(delegate.log, (Log{"began(50,60)", "set 2", "change 2"}));
}

TEST_F(InputLayerTest, StatusChangesOnlyWhenTheFingerCrossesTheMiddle) {
    input(true);
    // The window is 320 points wide: x = 160 is still the left half.
    down(160, 200);
    move(100, 200);
    move(161, 200);
    move(300, 200);
    up(300, 200);
    // Each move sends "set", but "change" comes only when the half differs from the one before.
    // The first move has no earlier move to measure from and reports (0,0); the next gives 161 -
    // 100 = 61, then 300 - 161 = 139.
    EXPECT_EQ(delegate.log,
              (Log{"began(160,200)", "set 2", "change 2", "moved(100,200)", "set 2", "moved by(0,0)",
                   "moved(161,200)", "set 4", "change 4", "moved by(61,0)", "moved(300,200)", "set 4",
                   "moved by(139,0)", "ended(300,200)", "set 1", "change 1"}));
    EXPECT_EQ(scene_->getInputLayer()->getTouchStatusValue(), InputLayer::None);
}

TEST_F(InputLayerTest, ASecondTouchIsMeasuredFromTheLastMoveOfTheFirst) {
    input(true);
    down(10, 10);
    move(40, 50);
    up(40, 50);
    delegate.log.clear();
    down(200, 100);
    move(210, 90);
    // Neither the lift nor the new touch resets the stored position: from (40,50) to (210,90) is
    // (170,40), not the (10,-10) measured from the new touch's start.
    EXPECT_EQ(delegate.log,
              (Log{"began(200,100)", "set 4", "change 4", "moved(210,90)", "set 4", "moved by(170,40)"}));
}

TEST_F(InputLayerTest, WithoutADelegateTheStatusIsStillKept) {
    InputLayer* layer = input(true);
    layer->setTouchDelegate(nullptr);
    down(250, 10);
    EXPECT_EQ(layer->getTouchStatusValue(), InputLayer::RightHalf);
    move(20, 10);
    EXPECT_EQ(layer->getTouchStatusValue(), InputLayer::LeftHalf);
    // The last move position was kept too: the next reported displacement starts from it.
    layer->setTouchDelegate(&delegate);
    move(30, 10);
    // The displacement is a move's last notification, so back() finds it: 30 - 20 = 10.
    EXPECT_EQ(delegate.log.back(), "moved by(10,0)");
}

TEST_F(InputLayerTest, TouchesAfterTheRunAreClaimedButSilent) {
    InputLayer* layer = input(true);
    morvek::GameScene* scene = scene_;
    // The extra reference keeps the scene, and the layer read below, alive whatever ending the run
    // does with it. The checks in between are EXPECT, not ASSERT, so a failure still reaches the
    // release.
    scene->retain();
    scene->gameEnd(true);
    down(100, 100);
    up(100, 100);
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_FALSE(layer->isInGame());
    scene->release();
}

TEST_F(InputLayerTest, OutsideAGameSceneTapsDoNothing) {
    InputLayer* layer = InputLayer::create();
    engine::Scene* scene = engine::Scene::create();
    engine::Node* parent = engine::Node::create();
    parent->addChild(layer);
    scene->addChild(parent);
    director()->runWithScene(scene);
    layer->setTouchDelegate(&delegate);
    down(10, 10);
    up(10, 10);
    EXPECT_FALSE(layer->getIsTapStarted());
    EXPECT_TRUE(delegate.log.empty());
}

// The game layer turns the relayed touches into custom events for the stage; without a stage
// layer (the stage failed to build) nothing is sent.
TEST_F(InputLayerTest, GameLayerSendsNoTouchEventsWithoutAStage) {
    // The recorder is not installed here, since it would replace the delegate that the scene's
    // layer already has.
    morvek::GameScene* scene = runStartedGame();
    ASSERT_EQ(scene->getGameLayer()->getStageLayer(), nullptr);
    int events = 0;
    for (const char* name : {"touchBegan", "touchMoved", "touchEnded"})
        director()->getEventDispatcher()->addCustomEventListener(name,
                                                                 [&](engine::EventCustom*) { ++events; });
    down(10, 10);
    move(20, 10);
    up(20, 10);
    EXPECT_EQ(events, 0);
}

}  // namespace
