// Hero against terrain through the physics world: landing, two touching pieces, walking off an
// edge, head bumps, walls, and the buffered tap and the edge grace of the jump judgement.
#include <gtest/gtest.h>

#include "actors/StageRulesFixture.h"

namespace {

using engine::Rect;
using engine::Vec2;
using morvek::GameCollision;
using morvek::GamePlayer;
using actortest::DT;

class TerrainContactTest : public actortest::StageRulesFixture {
protected:
    void SetUp() override {
        StageRulesFixture::SetUp();
        makeStage();
    }
    // Steps until the hero leaves `status`, at most `limit` frames; returns the frames taken.
    int stepWhile(GamePlayer::Status status, int limit) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (hero->getStatus() != status) return i;
        }
        return -1;
    }
    // The hero falling from 100 points above a ground piece whose top is at y = 100.
    void fallOntoGround(bool star) {
        stage->setJumpLag(1.f);
        stage->setJumpLagDown(1.f);
        addPiece(Rect(0, 50, 300, 50));
        addHero(Vec2(100, 100 + HERO_H * 0.5f + 100.f));
        stage->setIsGetStar(star);
        hero->scheduleUpdate();
        hero->setStatus(GamePlayer::Fall);
        stage->scheduleUpdate();  // jump lag and jump lag down run with the stage's step
    }
};

TEST_F(TerrainContactTest, LandsStandsAndWalksOffTheEdge) {
    GameCollision* ground = addPiece(Rect(0, 50, 200, 50));
    addHero(Vec2(100, 100 + HERO_H * 0.5f + 30.f));
    hero->scheduleUpdate();
    hero->setStatus(GamePlayer::Fall);
    ASSERT_GT(stepWhile(GamePlayer::Fall, 120), 0);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
    EXPECT_EQ(hero->getCollisionBottomCount(), 1);
    EXPECT_EQ(ground->getTypeCollision(), GameCollision::CollisionBottom);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 100.f + HERO_H * 0.5f - 1.f);
    frames(30);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);  // stays on it: no separation

    hero->setPositionX(200.f + HERO_W);  // past the right end
    frames(1);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Fall);
    EXPECT_EQ(hero->getCollisionBottomCount(), 0);
    EXPECT_EQ(ground->getTypeCollision(), GameCollision::CollisionNone);
    EXPECT_FLOAT_EQ(stage->getJumpLagDown(), 0.f);
}

TEST_F(TerrainContactTest, TwoTouchingPiecesKeepTheHeroRunningUntilItLeavesBoth) {
    GameCollision* left = addPiece(Rect(0, 50, 100, 50));
    GameCollision* right = addPiece(Rect(100, 50, 100, 50));
    addHero(Vec2(100, 100 + HERO_H * 0.5f + 10.f));  // straddles the seam
    hero->scheduleUpdate();
    hero->setStatus(GamePlayer::Fall);
    ASSERT_GT(stepWhile(GamePlayer::Fall, 120), 0);
    EXPECT_EQ(hero->getCollisionBottomCount(), 2);
    EXPECT_EQ(left->getTypeCollision(), GameCollision::CollisionBottom);
    EXPECT_EQ(right->getTypeCollision(), GameCollision::CollisionBottom);

    hero->setPositionX(150.f);
    frames(1);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
    EXPECT_EQ(hero->getCollisionBottomCount(), 1);
    EXPECT_EQ(left->getTypeCollision(), GameCollision::CollisionNone);
    hero->setPositionX(200.f + HERO_W);
    frames(1);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Fall);
    EXPECT_EQ(hero->getCollisionBottomCount(), 0);
}

TEST_F(TerrainContactTest, HeadBumpTurnsTheJumpIntoAFallAndKeepsTheSide) {
    GameCollision* ceiling = addPiece(Rect(0, 200, 300, 20));
    addHero(Vec2(100, 200 - HERO_H * 0.5f - 30.f));
    hero->scheduleUpdate();
    stage->setJumpLagDown(1.f);
    hero->setStatus(GamePlayer::Jump);
    ASSERT_GT(stepWhile(GamePlayer::Jump, 60), 0);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Fall);
    // Velocity 0 at the bump; the hero's own step of that frame may already have pulled it down.
    EXPECT_LE(hero->getJumpAccel(), 0.f);
    EXPECT_GE(hero->getJumpAccel(), -DT * 3.f * 150.f);
    EXPECT_EQ(ceiling->getTypeCollision(), GameCollision::CollisionTop);
    EXPECT_FLOAT_EQ(stage->getJumpLagDown(), 0.f);
    frames(30);  // fallen away: the side stays
    EXPECT_LT(hero->getPositionY(), 150.f);
    EXPECT_EQ(ceiling->getTypeCollision(), GameCollision::CollisionTop);
}

TEST_F(TerrainContactTest, WallStopsTheHeroUntilItIsGone) {
    addPiece(Rect(0, 50, 400, 50));
    GameCollision* wall = addPiece(Rect(200, 100, 40, 100));
    addHero(Vec2(150, 100 + HERO_H * 0.5f - 1.f));
    frames(2);
    ASSERT_EQ(hero->getCollisionBottomCount(), 1);
    stage->setPlayerSpeed(60.f);
    stage->scheduleUpdate();
    frames(60);
    EXPECT_TRUE(hero->getIsCollisionWall());
    EXPECT_EQ(hero->getCollisionFrontCount(), 1);
    EXPECT_EQ(wall->getTypeCollision(), GameCollision::CollisionFront);
    EXPECT_FLOAT_EQ(hero->getPositionX(), 200.f - HERO_W * 0.5f + 1.f);

    wall->removeFromParent();
    frames(1);
    EXPECT_FALSE(hero->getIsCollisionWall());
    EXPECT_EQ(hero->getCollisionFrontCount(), 0);
    const float x = hero->getPositionX();
    frames(10);
    EXPECT_GT(hero->getPositionX(), x);
}

TEST_F(TerrainContactTest, TapShortlyBeforeLandingJumpsOnLanding) {
    fallOntoGround(true);
    const int landing = stepWhile(GamePlayer::Fall, 120);
    ASSERT_GT(landing, 20);

    struct Case {
        int framesBefore;  // 12 frames = 0.2 s, 18 = 0.3 s
        GamePlayer::Status after;
    };
    for (const Case c : {Case{12, GamePlayer::Jump}, Case{18, GamePlayer::Run}}) {
        SCOPED_TRACE(c.framesBefore);
        stage->removeAllChildren();
        fallOntoGround(true);
        stepWhile(GamePlayer::Fall, landing - c.framesBefore);
        tap();  // while falling: noted for the landing
        EXPECT_EQ(hero->getStatus(), GamePlayer::Fall);
        ASSERT_EQ(stepWhile(GamePlayer::Fall, c.framesBefore + 2), c.framesBefore);
        EXPECT_EQ(hero->getStatus(), c.after);
        EXPECT_EQ(hero->getCollisionBottomCount(), 1);
    }
}

TEST_F(TerrainContactTest, WithoutTheStarATapNeverJumps) {
    fallOntoGround(false);
    frames(10);
    tap();
    ASSERT_GT(stepWhile(GamePlayer::Fall, 120), 0);
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
    tap();
    EXPECT_EQ(hero->getStatus(), GamePlayer::Run);
}

TEST_F(TerrainContactTest, TapJustAfterWalkingOffAnEdgeStillJumps) {
    struct Case {
        int framesAfter;  // 2 frames ≈ 0.033 s, 4 ≈ 0.067 s
        GamePlayer::Status after;
    };
    for (const Case c : {Case{2, GamePlayer::Jump}, Case{4, GamePlayer::Fall}}) {
        SCOPED_TRACE(c.framesAfter);
        stage->removeAllChildren();
        stage->setJumpLag(1.f);  // no tap left over from the previous case
        addPiece(Rect(0, 50, 100, 50));
        addHero(Vec2(80, 100 + HERO_H * 0.5f - 1.f));
        stage->setIsGetStar(true);
        hero->scheduleUpdate();
        stage->scheduleUpdate();
        frames(2);
        hero->setStatus(GamePlayer::Run);
        hero->setPositionX(100.f + HERO_W);
        frames(1);  // separation: Fall, jump lag down 0
        ASSERT_EQ(hero->getStatus(), GamePlayer::Fall);
        frames(c.framesAfter - 1);
        tap();
        EXPECT_EQ(hero->getStatus(), c.after);
        if (c.after == GamePlayer::Jump) {
            hero->setStatus(GamePlayer::Fall);
            tap();  // the grace is spent
            EXPECT_EQ(hero->getStatus(), GamePlayer::Fall);
        }
    }
}

}  // namespace
