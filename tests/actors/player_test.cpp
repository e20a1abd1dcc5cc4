/*
 * Drives the hero through its status changes and checks what each one does to its velocity, its
 * running actions and its answer to taps. The fixture puts a hero of scale 2 into a scene. The
 * motion tests call update themselves with a chosen time step, so each position and velocity can
 * be worked out by hand. The tests of the run cycle and of taps go through whole frames or the
 * director's event dispatcher instead. The order of setStatus calls matters throughout, because
 * asking for the status the hero already has is ignored.
 */
#include <gtest/gtest.h>

#include "ActorFixture.h"
#include "actors/GamePlayer.h"
#include "engine/action/ActionInterval.h"
#include "engine/event/EventDispatcher.h"

namespace {

using actortest::DT;
using morvek::GamePlayer;

class PlayerTest : public actortest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        addHeroFrames();
        player = GamePlayer::create();
        ASSERT_NE(player, nullptr);
        // A scale other than 1 shows up in the expected velocities: a plain jump starts at 150 × 2
        // = 300 here.
        player->setScale(2.f);
        scene->addChild(player);
    }
    GamePlayer* player = nullptr;
};

TEST_F(PlayerTest, StartsStandingWithTheHiddenOverlay) {
    EXPECT_EQ(player->getStatus(), GamePlayer::Stay);
    EXPECT_FLOAT_EQ(player->getRunSpeed(), 1.f);
    engine::Sprite* overlay = player->getPlayerW();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(overlay->getOpacity(), 127);
    player->setStarAnimationVisible(true);
    EXPECT_TRUE(overlay->isVisible());
}

// The hero from SetUp already exists, so removing the frame affects only the second create call.
TEST_F(PlayerTest, MissingStayFrameFailsTheFactory) {
    engine::SpriteFrameCache::instance().removeSpriteFrameByName("main_player_stay.png");
    EXPECT_EQ(GamePlayer::create(), nullptr);
}

TEST_F(PlayerTest, PadJumpIsStoredAsJumpAndEveryPadRestartsIt) {
    player->setStatus(GamePlayer::SpJump);
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);
    // The pad jump is 1.5 times the plain one: 150 × 1.5 × scale 2 = 450.
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 150.f * 1.5f * 2.f);
    EXPECT_FLOAT_EQ(player->getJumpTopAirWalkRestTIme(), GamePlayer::SP_JUMP_HOVER);

    // One step pulls the velocity below 450, so the checks that follow can tell a restarted jump
    // (450 again) from an ignored call.
    player->update(DT);
    ASSERT_LT(player->getJumpAccel(), 450.f);
    player->setStatus(GamePlayer::Jump);  // already Jump: ignored
    EXPECT_LT(player->getJumpAccel(), 450.f);
    player->setStatus(GamePlayer::SpJump);  // the guard compares with SpJump: a new pad jump
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 450.f);
}

TEST_F(PlayerTest, StatusChangesResetTheVelocity) {
    struct Case {
        GamePlayer::Status from, to, expected;
        float accel;
    };
    // Jump and Die start at 150 × 2 = 300 and Kick at half of that, while Fall and Run clear the
    // velocity. The last row casts the bare number 3 to a status: the hero stays in Run.
    const Case cases[] = {
        {GamePlayer::Stay, GamePlayer::Jump, GamePlayer::Jump, 300.f},
        {GamePlayer::Jump, GamePlayer::Fall, GamePlayer::Fall, 0.f},
        {GamePlayer::Jump, GamePlayer::Run, GamePlayer::Run, 0.f},
        {GamePlayer::Run, GamePlayer::Kick, GamePlayer::Kick, 150.f},
        {GamePlayer::Stay, GamePlayer::Die, GamePlayer::Die, 300.f},
        {GamePlayer::Run, static_cast<GamePlayer::Status>(3), GamePlayer::Run, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.from) * 1000 + int(c.to));
        // Going back to Stay first makes the next call a real change. Without it the second case,
        // which starts from Jump, would find the hero still in Jump from the first.
        player->setStatus(GamePlayer::Stay);
        player->setStatus(c.from);
        player->setStatus(c.to);
        EXPECT_EQ(player->getStatus(), c.expected);
        EXPECT_FLOAT_EQ(player->getJumpAccel(), c.accel);
    }
}

TEST_F(PlayerTest, LandingFromAJumpShowsTheLandingPoseBeforeTheRun) {
    player->setStatus(GamePlayer::Jump);
    player->setStatus(GamePlayer::Run);
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), nullptr);
    // The landing pose still holds after 4 frames and has given way to the run cycle after 10.
    frames(4);
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), nullptr);
    frames(6);
    EXPECT_NE(player->getPlayerAction(GamePlayer::Run), nullptr);

    player->setStatus(GamePlayer::Fall);  // from Run: the run cycle goes on
    player->setStatus(GamePlayer::Run);   // from Fall: the cycle restarts at once
    EXPECT_NE(player->getPlayerAction(GamePlayer::Run), nullptr);
}

TEST_F(PlayerTest, RunSpeedDrivesTheRunCycleAndNeverDropsToZero) {
    // Coming from Fall skips the landing pose, so the run action can be fetched below without
    // running a frame.
    player->setStatus(GamePlayer::Fall);
    player->setStatus(GamePlayer::Run);
    player->setRunSpeed(0.5f);
    auto* run = dynamic_cast<engine::Speed*>(player->getPlayerAction(GamePlayer::Run));
    ASSERT_NE(run, nullptr);
    EXPECT_FLOAT_EQ(run->getSpeed(), 0.5f);
    // Zero and negative speeds both fall back to 1. The pointer fetched earlier shows the change
    // too, so the running action is adjusted in place.
    for (float bad : {0.f, -2.f}) {
        player->setRunSpeed(bad);
        EXPECT_FLOAT_EQ(player->getRunSpeed(), 1.f);
        EXPECT_FLOAT_EQ(run->getSpeed(), 1.f);
    }
}

TEST_F(PlayerTest, VerticalStepIsClampedAndTheFallSpeedCapped) {
    player->setStatus(GamePlayer::Jump);  // 150 × scale 2
    struct Case {
        float dt, stepped;
    };
    for (const Case c : {Case{0.1f, GamePlayer::MAX_STEP}, Case{0.001f, GamePlayer::MIN_STEP}}) {
        // Fall in between makes the next Jump a fresh start at 300; a repeated Jump would be
        // ignored and keep the slowed velocity.
        player->setStatus(GamePlayer::Fall);
        player->setStatus(GamePlayer::Jump);
        const float y0 = player->getPositionY();
        player->update(c.dt);
        // The hero moves by the velocity it had before the step, and only then does the velocity
        // drop.
        EXPECT_FLOAT_EQ(player->getPositionY() - y0, c.stepped * 3.f * 300.f);
        EXPECT_FLOAT_EQ(player->getPositionPre().y, y0);
        EXPECT_FLOAT_EQ(player->getJumpAccel(), 300.f - c.stepped * 3.f * 300.f);
    }
    // Each step takes 3 × 300 / 60 = 15 off the velocity, so 300 steps are far more than it needs
    // to reach the cap.
    for (int i = 0; i < 300; ++i) player->update(DT);
    EXPECT_FLOAT_EQ(player->getJumpAccel(), GamePlayer::MIN_JUMP_ACCEL);
}

// 75 points per scale for the continuous motion; stepping at 1/60 s adds half a step: 78.75.
TEST_F(PlayerTest, AJumpRisesSeventyFivePointsPerScale) {
    player->setStatus(GamePlayer::Jump);
    const float y0 = player->getPositionY();
    float top = y0;
    // The velocity falls from 300 by 15 a step and reaches zero after 20 steps, so 40 steps go
    // well past the top.
    for (int i = 0; i < 40; ++i) {
        player->update(DT);
        top = std::max(top, player->getPositionY());
    }
    EXPECT_NEAR(top - y0, 78.75f * 2.f, 0.01f);
}

TEST_F(PlayerTest, PadJumpHoversAtItsTop) {
    player->setStatus(GamePlayer::SpJump);
    int still = 0;  // frames in which the velocity did not change
    float previous = player->getJumpAccel();
    for (int i = 0; i < 60; ++i) {
        player->update(DT);
        // The second condition leaves out frames at the capped fall speed, where the velocity does
        // not change either.
        if (player->getJumpAccel() == previous && previous > GamePlayer::MIN_JUMP_ACCEL) ++still;
        previous = player->getJumpAccel();
    }
    // 0.075 × 60 is 4.5 frames, and the hover ends only within the fifth.
    EXPECT_EQ(still, 5);  // 0.075 s at 1/60 s
}

TEST_F(PlayerTest, TapsAskForAJumpJudgementOnlyWhenMovingAndWithData) {
    int judged = 0;
    director->getEventDispatcher()->addCustomEventListener("jumpJudge", [&](engine::EventCustom*) { ++judged; });
    player->setPlayerEventDipatcher();
    frames(1);
    engine::Vec2 point(10, 10);
    // The dispatch calls its listeners at once, so the count can be checked straight after a tap.
    // The event carries the address of the point.
    auto tap = [&](void* data) { director->getEventDispatcher()->dispatchCustomEvent("touchBegan", data); };

    tap(&point);  // Stay
    EXPECT_EQ(judged, 0);
    for (GamePlayer::Status s : {GamePlayer::Run, GamePlayer::Fall, GamePlayer::Jump}) {
        player->setStatus(s);
        tap(&point);
    }
    EXPECT_EQ(judged, 3);
    tap(nullptr);
    EXPECT_EQ(judged, 3);
}

}  // namespace
