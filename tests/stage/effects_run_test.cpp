// Run start with and without the opening, the star's lead and hops, and gameEnd.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/StageRulesFixture.h"
#include "engine/core/Value.h"

namespace {

using engine::Rect;
using engine::Vec2;
using morvek::GamePlayer;

// The tests start a run by sending gameStart to a fresh stage, then read the hero's state and
// speeds and follow the star by its x position over whole seconds.
class RunEffectsTest : public actortest::StageRulesFixture {
protected:
    // The order matters: the frame before gameStart lets the physics find the ground, and that
    // contact decides between Run and Fall. Off the ground, the hero hangs at y = 300 with nothing
    // beneath it.
    void start(bool opening, bool onGround) {
        engine::Node* parent = engine::Node::create();  // stands in for the game layer
        scene->addChild(parent);
        stage = actortest::RulesStage::create(opening);
        parent->addChild(stage);
        gameLayer = parent;
        if (onGround) addPiece(Rect(0, 50, 5000, 50));
        addHero(Vec2(100, onGround ? 100 + HERO_H * 0.5f - 1.f : 300.f));
        frames(1);
        director->getEventDispatcher()->dispatchCustomEvent("gameStart");
    }
    // Replaced by each start(). A test that starts again removes the old layer first, so that a
    // single stage answers the next gameStart.
    engine::Node* gameLayer = nullptr;
};

TEST_F(RunEffectsTest, WithoutTheOpeningTheHeroRunsOrFallsAndTheStarHopsFiveTimes) {
    for (bool onGround : {true, false}) {
        SCOPED_TRACE(onGround);
        start(false, onGround);
        EXPECT_EQ(hero->getStatus(), onGround ? GamePlayer::Run : GamePlayer::Fall);
        EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 100.f);
        EXPECT_FLOAT_EQ(hero->getRunSpeed(), 0.5f);
        engine::Node* star = stage->getChildByName("star");
        ASSERT_NE(star, nullptr);
        // The lead is 3 steps of 200 points, which puts the star at 100 + 600 = 700.
        EXPECT_FLOAT_EQ(star->getPositionX(), 100.f + 3.f * 200.f);
        gameLayer->removeFromParent();
    }
}

TEST_F(RunEffectsTest, TheStarStopsAfterItsFifthHop) {
    start(false, true);
    stage->unscheduleUpdate();  // keep the hero where it is, so the star is not taken
    // The star ends near x = 200, so a hero at -1000 is well out of its way.
    hero->setPositionX(-1000.f);
    engine::Node* star = stage->getChildByName("star");
    ASSERT_NE(star, nullptr);
    const float x0 = star->getPositionX();
    // Five hops of 100 points take one second each; two spare frames let the last one finish. The
    // 90 frames after that would show a sixth hop.
    frames(5 * 60 + 2);
    EXPECT_NEAR(star->getPositionX(), x0 - 500.f, 0.01f);
    frames(90);
    EXPECT_NEAR(star->getPositionX(), x0 - 500.f, 0.01f);
}

TEST_F(RunEffectsTest, WithTheOpeningTheHeroWalksSlowlyAndNoStarYet) {
    start(true, true);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
    // Both speeds are 0.4 of the normal run: 40 against 100, and 0.2 against 0.5.
    EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 40.f);
    EXPECT_FLOAT_EQ(hero->getRunSpeed(), 0.2f);
    EXPECT_EQ(stage->getChildByName("star"), nullptr);
}

TEST_F(RunEffectsTest, StarAtThePrincessLeadsByTheGap) {
    start(false, true);
    stage->unscheduleUpdate();
    // The run start has already made a star. Left in place, it could be the one found by name
    // below instead of the new one.
    if (engine::Node* s = stage->getChildByName("star")) s->removeFromParent();
    stage->setPlayerSpeed(100.f);
    // Gap from the hero's right edge to the princess's left edge: 5.3 × 100.
    const float left = hero->getBoundingBox().getMaxX() + 530.f;
    engine::Sprite* princess = addSprite("princess", "block.png", Vec2(left, 100), 0x40, 0x0B, 0x01, false);
    stage->createStar(true);
    engine::Node* star = stage->getChildByName("star");
    ASSERT_NE(star, nullptr);
    // A gap of 5.3 times the speed gives a lead of 1000, which is 5 steps of 200.
    EXPECT_FLOAT_EQ(star->getPositionX(), princess->getPositionX() + 1000.f);
    // Read before the removal, after which the stage no longer keeps the princess alive.
    const float princessX = princess->getPositionX();
    princess->removeFromParent();  // so the star is not taken on the way
    // Twelve hops of 100 points carry the star 1200 to the left, so it stops 200 left of where the
    // princess stood.
    frames(12 * 60 + 2);
    EXPECT_NEAR(star->getPositionX(), princessX + 1000.f - 1200.f, 0.01f);

    // No princess: from the hero, lead 3 and 8 hops.
    star->removeFromParent();
    stage->createStar(true);
    star = stage->getChildByName("star");
    ASSERT_NE(star, nullptr);
    EXPECT_FLOAT_EQ(star->getPositionX(), hero->getPositionX() + 600.f);
}

TEST_F(RunEffectsTest, GameEndTellsHowTheRunEndedAndShakesOnlyWhenLost) {
    std::vector<bool> ends;
    // Registered once, outside the loop, since a listener added in each pass would record the
    // second end twice.
    director->getEventDispatcher()->addCustomEventListener("gameEnd", [&](engine::EventCustom* e) {
        ends.push_back(static_cast<engine::Value*>(e->getUserData())->asBool());
    });
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared);
        ends.clear();
        start(false, true);
        stage->gameEnd(cleared);
        // No frame is stepped between the call and this check, so the event must go out within
        // gameEnd itself.
        EXPECT_EQ(ends, std::vector<bool>{cleared});
        // The shake is a single action on the stage's parent, so the stage's own position takes no
        // part in it.
        EXPECT_EQ(gameLayer->getNumberOfRunningActions(), cleared ? 0u : 1u);
        const Vec2 heroAt = hero->getPosition();
        frames(30);
        EXPECT_EQ(gameLayer->getPosition(), Vec2());  // put back after the shake
        EXPECT_EQ(hero->getPosition().x, heroAt.x);   // the stage no longer moves it
        gameLayer->removeFromParent();
    }
}

}  // namespace
