// The per-frame step: spawn horizon and removal margin on several screens, the frame-time
// clamp, the best-score marker, the score at the goal and the jump judgement.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StageFixture.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "storage/PrivateUserDefault.h"

namespace morvek::test {
namespace {

struct Screen {
    engine::Size frame;
    float stageScale;      // visible height ÷ 480 (map 0's height)
    int probesBuilt;       // of the map-0 rectangles at x 380, 390, 395, 405, 415
};
// 2:3, 3:4 and 9:16 frames on a 320-wide design.
const Screen SCREENS[] = {
    {{640, 960}, 1.f, 3},                    // horizon 400.4
    {{768, 1024}, 1024.f / 2.4f / 480.f, 4},  // horizon 363.9: x 405 × 0.889 = 360 is in
    {{540, 960}, 960.f / 1.6875f / 480.f, 1}, // horizon 458.7: x 390 × 1.185 = 462 is out
};

using StageScroll = StageFixture;

TEST_F(StageScroll, SpawnHorizonFollowsTheStageScaleAndTheVisibleWidth) {
    for (const Screen& s : SCREENS) {
        SCOPED_TRACE(testing::Message() << s.frame.width << "x" << s.frame.height);
        setUpScreen(s.frame, "full");
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        EXPECT_NEAR(stage->getStageScale(), s.stageScale, 1e-5f);
        EXPECT_EQ(countChildren(stage, "collision"), s.probesBuilt);
    }
}

TEST_F(StageScroll, ChildrenFarBehindTheViewAreRemoved) {
    for (const Screen& s : SCREENS) {
        SCOPED_TRACE(testing::Message() << s.frame.width << "x" << s.frame.height);
        setUpScreen(s.frame, "full");
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        // As if scrolled: the layer 1000 units left. The margin is a quarter of the visible
        // width (320) whatever the height: right edges at view x -80 or less go.
        stage->setPosition(-1000.f, 0.f);
        const struct {
            const char* name;
            float rightInView;
            bool kept;
        } probes[] = {{"at_margin", -80.f, false}, {"inside", -79.f, true}, {"SpriteBatchNode", -500.f, true}};
        for (const auto& p : probes) {
            engine::Node* n = engine::Node::create();
            n->setContentSize(engine::Size(10, 10));
            n->setAnchorPoint(engine::Vec2(0, 0));
            n->setPosition(p.rightInView + 1000.f - 10.f, 0.f);
            n->setName(p.name);
            stage->addChild(n);
        }
        stage->setPlayerSpeed(0.f);
        stage->updateForStageScroll(DT);
        for (const auto& p : probes) EXPECT_EQ(stage->getChildByName(p.name) != nullptr, p.kept) << p.name;
    }
}

TEST_F(StageScroll, FrameTimeIsClampedBeforeTheHeroMoves) {
    const struct {
        float dt, applied;
    } frames[] = {{0.1f, 0.02f}, {0.001f, 0.016666668f}, {0.018f, 0.018f}};
    for (const Screen& s : SCREENS) {
        SCOPED_TRACE(testing::Message() << s.frame.width << "x" << s.frame.height);
        setUpScreen(s.frame, "full");
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        GamePlayer* hero = stage->getPlayer();
        ASSERT_NE(hero, nullptr);
        stage->setPlayerSpeed(100.f);
        for (const auto& f : frames) {
            const float x0 = hero->getPositionX();
            const float lag0 = stage->getJumpLag();
            stage->update(f.dt);
            EXPECT_NEAR(hero->getPositionX() - x0, f.applied * 100.f * s.stageScale, 1e-3f) << f.dt;
            EXPECT_NEAR(stage->getDsPre(), -f.applied * 100.f * s.stageScale, 1e-3f);
            // The jump timers count the real frame time.
            EXPECT_NEAR(stage->getJumpLag() - lag0, f.dt, 1e-6f);
        }
    }
}

TEST_F(StageScroll, HeroAgainstAWallKeepsItsPlaceAndTheCamera) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    GamePlayer* hero = stage->getPlayer();
    ASSERT_NE(hero, nullptr);
    stage->setPlayerSpeed(100.f);
    hero->setIsCollisionWall(true);
    const float x0 = hero->getPositionX(), camera0 = stage->getCamera()->getPositionX();
    stage->update(DT);
    EXPECT_EQ(hero->getPositionX(), x0);
    EXPECT_EQ(stage->getCamera()->getPositionX(), camera0);
}

TEST_F(StageScroll, BestScoreMarkerOnlyForARunShortOfTheGoal) {
    const struct {
        long long best;
        bool marker;
    } cases[] = {{5000, true}, {0, false}, {10000, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        setUpScreen(engine::Size(640, 960), "full");
        PrivateUserDefault::setNormalStageBestScore(1, 1, c.best);
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        engine::Node* line = stage->getChildByName("bestScoreLine");
        ASSERT_EQ(line != nullptr, c.marker);
        if (!line) continue;
        int markerParts = 0;
        for (engine::Node* child : stage->getChildren()) markerParts += child->getLocalZOrder() == StageLayer::Z_BEST_SCORE;
        EXPECT_EQ(markerParts, 3);
        if (c.best == 5000) {
            // Halfway between the start (383) and the goal (3462).
            EXPECT_FLOAT_EQ(line->getPositionX(), 383.f + 0.5f * (3462.f - 383.f));
        }
    }
}

TEST_F(StageScroll, GoalFrameSendsTenThousandThenNothing) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    GamePlayer* hero = stage->getPlayer();
    ASSERT_NE(hero, nullptr);
    std::vector<int> scores;
    director->getEventDispatcher()->addCustomEventListener("score_update", [&](engine::EventCustom* e) {
        scores.push_back(*static_cast<const int*>(e->getUserData()));
    });
    stage->setPlayerSpeed(100.f);
    const float stepX = 100.f * DT;
    const float mid = 0.5f * (stage->getStartPos().x + stage->getGoalPos().x);
    hero->setPositionX(mid - stepX);
    stage->update(DT);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_NEAR(scores[0], 5000, 1);

    hero->setPositionX(stage->getGoalPos().x - 1.f);
    stage->update(DT);
    stage->update(DT);
    stage->update(DT);
    EXPECT_EQ(scores, (std::vector<int>{scores[0], 10000}));
    EXPECT_TRUE(stage->getFlagGoal());
}

TEST_F(StageScroll, JumpJudgeJumpsWithTheStarOrRemembersTheTap) {
    const struct {
        bool star;
        GamePlayer::Status status;
        float lagDown;
        bool jumps;
    } cases[] = {
        {true, GamePlayer::Run, 1.f, true},
        {true, GamePlayer::Fall, 0.04f, true},   // left the ground less than 0.05 s ago
        {true, GamePlayer::Fall, 0.06f, false},
        {false, GamePlayer::Run, 0.f, false},
    };
    for (const auto& c : cases) {
        setUpScreen(engine::Size(640, 960), "full");
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        GamePlayer* hero = stage->getPlayer();
        ASSERT_NE(hero, nullptr);
        hero->setStatus(c.status);
        stage->setIsGetStar(c.star);
        stage->setJumpLagDown(c.lagDown);
        stage->setJumpLag(1.f);
        director->getEventDispatcher()->dispatchCustomEvent("jumpJudge");
        EXPECT_EQ(hero->getStatus() == GamePlayer::Jump, c.jumps) << c.star << " " << c.lagDown;
        // A tap that could not jump is remembered for a landing soon after.
        EXPECT_EQ(stage->getJumpLag() == 0.f, !c.jumps);
    }
}

}  // namespace
}  // namespace morvek::test
