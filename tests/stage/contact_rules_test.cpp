// The pair rules other than terrain: star, enemies (either body order), pads, goal, the ending
// of each clear type and the opening's catch with its timeline.
#include <gtest/gtest.h>

#include "actors/StageRulesFixture.h"
#include "engine/core/Value.h"

namespace {

using engine::Rect;
using engine::Vec2;
using morvek::GamePlayer;

// Each test places bodies by hand, steps whole frames so that the physics world reports the
// contacts, and then reads what the rules left on the hero, the stage and the other node.
// Everything a rule does at contact must therefore show after the first frame, while timed parts
// are bracketed by frame counts at 60 frames a second.
class ContactRulesTest : public actortest::StageRulesFixture {
protected:
    void SetUp() override {
        StageRulesFixture::SetUp();
        makeStage();
        // The event carries its result as an engine::Value pointer. Only the bool is copied out,
        // so nothing of the event is kept after the callback.
        director->getEventDispatcher()->addCustomEventListener("gameEnd", [this](engine::EventCustom* e) {
            ends.push_back(static_cast<engine::Value*>(e->getUserData())->asBool());
        });
    }
    // One entry for each gameEnd received, in order, true for a cleared run. Its size therefore
    // shows both that the end came and that it came once.
    std::vector<bool> ends;
};

TEST_F(ContactRulesTest, StarGivesTheStarPowerInEitherBodyOrder) {
    // The order of creation is what swaps the two bodies in the pair, so both passes must give the
    // same result.
    for (bool heroFirst : {true, false}) {
        SCOPED_TRACE(heroFirst);
        // One stage serves both passes. Without clearing the children and the flag, the second
        // pass could succeed on what the first left behind.
        stage->removeAllChildren();
        stage->setIsGetStar(false);
        engine::Sprite* star = nullptr;
        if (!heroFirst) star = addSprite("star", "main_star_1.png", Vec2(95, 95), 0x02, 0x7D, 0x7D, true);
        addHero(Vec2(100, 100));
        if (heroFirst) star = addSprite("star", "main_star_1.png", Vec2(95, 95), 0x02, 0x7D, 0x7D, true);
        // Being taken removes the star from its parent. The extra reference keeps it alive so that
        // its null parent can still be read below.
        star->retain();
        frames(1);
        EXPECT_TRUE(stage->getIsGetStar());
        EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), stage->getFullSpeed());
        EXPECT_FLOAT_EQ(hero->getRunSpeed(), 1.f);
        EXPECT_TRUE(hero->getPlayerW()->isVisible());
        EXPECT_EQ(star->getParent(), nullptr);
        EXPECT_TRUE(played("SE_Star.mp3"));
        star->release();
    }
}

TEST_F(ContactRulesTest, EnemiesAreKnockedAwayInEitherOrderEvenWithoutTheStar) {
    for (bool heroFirst : {true, false}) {
        SCOPED_TRACE(heroFirst);
        stage->removeAllChildren();
        morvek::GameEnemy* enemy = nullptr;
        if (!heroFirst) enemy = addEnemy(Vec2(100, 90));
        addHero(Vec2(100, 100));
        if (heroFirst) enemy = addEnemy(Vec2(100, 90));
        enemy->retain();
        frames(1);
        // The knock takes the body away on the contact frame, so the enemy can't hit anything more
        // while it flies off.
        EXPECT_EQ(enemy->getPhysicsBody(), nullptr);
        EXPECT_FLOAT_EQ(enemy->getRotation(), 180.f);
        EXPECT_EQ(hero->getStatus(), GamePlayer::Stay);  // the hero is not hurt
        // Jump 0.5 s, then a fall of (90 + 20) / 100 × 0.25 s, then removal.
        frames(30 + 17 + 2);
        EXPECT_EQ(enemy->getParent(), nullptr);
        // The jump comes back to the starting height of 90 and the fall covers 110 points, ending
        // at -20. That fall lasts 0.275 s, or 16.5 frames, hence the 17 above.
        EXPECT_NEAR(enemy->getPositionY(), -20.f, 0.01f);
        enemy->release();
    }
}

TEST_F(ContactRulesTest, WrongClassesOnlyPlayTheSound) {
    // An enemy body on a plain sprite is not knocked away, but the hit sounds.
    engine::Sprite* fake = addSprite("enemy", "block.png", Vec2(95, 95), 0x04, 0x0F, 0x0F, false);
    addHero(Vec2(100, 100));
    frames(2);
    // A kept body and a rotation of 0 are the opposite of what a real enemy shows after one frame:
    // no body and 180 degrees.
    EXPECT_NE(fake->getPhysicsBody(), nullptr);
    EXPECT_FLOAT_EQ(fake->getRotation(), 0.f);
    EXPECT_TRUE(played("SE_Hit.mp3"));
}

TEST_F(ContactRulesTest, PadLaunchesAPadJump) {
    engine::Sprite* pad = addSprite("jump", "main_jump_1.png", Vec2(90, 60), 0x10, 0x09, 0x01, false);
    addHero(Vec2(100, 100));
    frames(1);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Jump);
    // 150 × 1.5 = 225, compared exactly because nothing has pulled the launch speed down yet on
    // the contact frame.
    EXPECT_FLOAT_EQ(hero->getJumpAccel(), 150.f * 1.5f);
    // The hero is set to stand with its feet one point below y = 90, the same one-point overlap
    // used for standing on terrain.
    EXPECT_FLOAT_EQ(hero->getPositionY(), 90.f + HERO_H * 0.5f - 1.f);
    frames(2);
    EXPECT_EQ(pad->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName("main_jump_2.png"));
}

TEST_F(ContactRulesTest, GoalEndsTheStarPowerAndEachClearTypeEndsItsOwnWay) {
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        stage->removeAllChildren();
        // Removing the children leaves actions running on the stage itself, so an earlier type's
        // ending could otherwise run on into this pass.
        stage->stopAllActions();
        ends.clear();
        stage->setTypeClear(type);
        stage->setIsGetStar(true);
        // At x = 200 the princess is out of the hero's reach, so the first frame meets the goal
        // alone and the two contacts can be checked apart.
        engine::Sprite* princess = addSprite("princess", "block.png", Vec2(200, 80), 0x40, 0x0B, 0x01, false);
        princess->retain();
        addSprite("goal", "block.png", Vec2(95, 80), 0x80, 0x01, 0x01, false);
        addHero(Vec2(100, 100));
        hero->setStarAnimationVisible(true);
        frames(1);
        EXPECT_FALSE(stage->getIsGetStar());
        EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 100.f);
        EXPECT_FLOAT_EQ(hero->getRunSpeed(), 0.5f);
        // Type 2 alone keeps the star look after the goal, although the star power itself is off
        // for every type.
        EXPECT_EQ(hero->getPlayerW()->isVisible(), type == 2);
        EXPECT_EQ(stage->getChildByName("star") != nullptr, type == 3);
        if (engine::Node* star = stage->getChildByName("star")) star->removeFromParent();

        hero->setPositionX(200.f);  // into the princess
        frames(1);
        EXPECT_EQ(hero->getStatus(), GamePlayer::Stay);
        EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 0.f);
        // The hero is pulled back from x = 200 until its right edge lies one point inside the
        // princess's left edge.
        EXPECT_FLOAT_EQ(hero->getPositionX(), 200.f - HERO_W * 0.5f + 1.f);
        frames(60);
        // One second after the touch, type 3 has lost the hero (hidden or without a parent), type
        // 2 has lost the princess, and type 1 still has both.
        EXPECT_EQ(hero->isVisible() && hero->getParent(), type != 3);
        EXPECT_EQ(princess->getParent() != nullptr, type != 2);
        EXPECT_TRUE(ends.empty());
        // This comes to 212 frames, 272 since the touch. The end must fall after the first second
        // and no later than about 4.53 s.
        frames(4.5f * 60 - 60 + 2);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0]);
        princess->release();
    }
}

TEST_F(ContactRulesTest, OpeningCatchStopsTheHeroAndStartsTheRunFourSecondsLater) {
    // Starting from false proves that the true read after the catch was set by the catch.
    stage->setIsOpening(false);
    addPiece(Rect(0, 50, 400, 50));
    addHero(Vec2(60, 100 + HERO_H * 0.5f - 1.f));
    hero->scheduleUpdate();
    // The hero's feet start one point inside the ground, so this frame makes the ground contact
    // before Run is set.
    frames(1);
    hero->setStatus(GamePlayer::Run);
    engine::Sprite* boss = addSprite("boss_op", "main_boss_op_1.png", Vec2(260, 100), 0x20, 0x4F, 0x4F, true);
    engine::Sprite* princess = addSprite("princess_op", "block.png", Vec2(300, 100), 0x40, 0x29, 0x28, false);
    princess->retain();
    boss->setPositionX(285.f);  // onto the princess
    frames(1);
    EXPECT_EQ(princess->getParent(), nullptr);
    EXPECT_EQ(boss->getPhysicsBody(), nullptr);
    EXPECT_TRUE(stage->getIsOpening());
    EXPECT_EQ(hero->getStatus(), GamePlayer::Stay);
    EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 0.f);
    EXPECT_TRUE(played("SE_Boss.mp3"));

    // Times count from the catch, whose own frame is included: 1 + 205 = 206 frames, or 3.43 s.
    // The checks below fall at 216, 236 and 242 frames, so the turn lies between 3.43 s and 3.6 s
    // and the run starts between 3.93 s and 4.03 s.
    frames(3 * 60 + 25);  // 3.43 s: not yet turned
    EXPECT_FALSE(boss->isFlippedX());
    frames(10);  // 3.6 s
    EXPECT_TRUE(boss->isFlippedX());
    frames(20);  // 3.93 s
    EXPECT_EQ(stage->getChildByName("star"), nullptr);
    frames(6);  // 4.03 s: the run proper
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
    EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 100.f);
    EXPECT_FLOAT_EQ(hero->getRunSpeed(), 0.5f);
    EXPECT_NE(stage->getChildByName("star"), nullptr);

    // A second catch after the opening only swaps the boss's frames.
    engine::Sprite* other = addSprite("princess_op", "block.png", Vec2(500, 100), 0x40, 0x29, 0x28, false);
    // Two fixed bodies never meet: the walking (dynamic) boss kind does.
    addSprite("boss", "block.png", Vec2(505, 100), 0x20, 0x4F, 0x4F, true);
    other->retain();
    frames(1);
    EXPECT_EQ(other->getParent(), nullptr);
    // Had the timeline started again, these would read Stay and 0, as they did right after the
    // first catch.
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
    EXPECT_FLOAT_EQ(stage->getPlayerSpeed(), 100.f);
    other->release();
    princess->release();
}

}  // namespace
