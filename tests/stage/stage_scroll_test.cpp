// The per-frame step: spawn horizon and removal margin on several screens, the frame-time
// clamp, the best-score marker, the score at the goal and the jump judgement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "StageFixture.h"
#include "engine/event/Event.h"
#include "engine/scene/Director.h"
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

// Probes at the float steps around the removal line, for layer transforms that take the
// one-compare path (unrotated, scaled or not) and for those that do not (rotated, flipped). The
// decision must be the full rule's: the larger view x of the box's two right corners at or left
// of the line.
TEST_F(StageScroll, RemovalLineIsExactToTheFloatWhateverTheLayerTransform) {
    const struct {
        const char* name;
        float scaleX, scaleY, rotation;
    } layers[] = {{"plain", 1.f, 1.f, 0.f},    {"scaled", 0.8888889f, 0.8888889f, 0.f},
                  {"stretched", 1.3f, 0.7f, 0.f}, {"rotated", 1.f, 1.f, 30.f},
                  {"flipped", -1.f, 1.f, 0.f}};
    constexpr int STEPS = 8;  // floats either side of the line
    auto* director = engine::Director::getInstance();
    const float removeAt = director->getVisibleOrigin().x - 0.25f * director->getVisibleSize().width;
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.name);
        setUpScreen(engine::Size(640, 960), "full");
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        stage->setPlayerSpeed(0.f);
        stage->setPosition(-1000.f, 0.f);
        stage->setScaleX(layer.scaleX);
        stage->setScaleY(layer.scaleY);
        stage->setRotation(layer.rotation);
        // A point of the line in layer space, then probes whose right edges step float by float.
        const engine::Vec2 line = stage->convertToNodeSpace(engine::Vec2(removeAt, 0.f));
        std::vector<engine::Node*> probes;
        float right = line.x;
        for (int i = 0; i < STEPS; ++i) right = std::nextafter(right, -INFINITY);
        for (int i = 0; i <= 2 * STEPS; ++i, right = std::nextafter(right, INFINITY)) {
            engine::Node* n = engine::Node::create();
            n->setContentSize(engine::Size(0.f, 0.f));  // one corner: the rotated layer too
            n->setAnchorPoint(engine::Vec2(0.f, 0.f));
            n->setPosition(right, line.y);
            n->setName("probe");
            stage->addChild(n);
            probes.push_back(n);
        }
        std::vector<bool> expectKept;
        for (engine::Node* n : probes) {
            const engine::Rect box = n->getBoundingBox();
            const float inView = std::max(stage->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMinY())).x,
                                          stage->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY())).x);
            expectKept.push_back(!(inView <= removeAt));
        }
        // Both decisions occur, or the probes missed the line.
        EXPECT_NE(std::count(expectKept.begin(), expectKept.end(), true), 0);
        EXPECT_NE(std::count(expectKept.begin(), expectKept.end(), false), 0);
        stage->updateForStageScroll(DT);
        for (std::size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(probes[i]->getParent() == stage, bool(expectKept[i])) << "probe " << i;
    }
}

// A child just in front of the line is kept, then goes on the first frame after it, the layer
// or an ancestor of the layer moves it across: what the step knows of the layer's place must
// follow every node between the layer and the view. (The layer stays where it was built, so the
// hero stays in front and the step goes on.)
TEST_F(StageScroll, ChildCrossingTheLineGoesOnTheFrameAfterTheMove) {
    const char* moved[] = {"child", "layer", "layer's parent"};
    auto* director = engine::Director::getInstance();
    const float removeAt = director->getVisibleOrigin().x - 0.25f * director->getVisibleSize().width;
    for (const char* what : moved) {
        SCOPED_TRACE(what);
        setUpScreen(engine::Size(640, 960), "full");
        engine::Node* holder = engine::Node::create();
        scene->addChild(holder);
        StageLayer* stage = StageLayer::create(1);
        ASSERT_NE(stage, nullptr);
        holder->addChild(stage);
        stage->setPlayerSpeed(0.f);
        // Right edge one unit in front of the line.
        const engine::Vec2 line = stage->convertToNodeSpace(engine::Vec2(removeAt, 0.f));
        engine::Node* n = engine::Node::create();
        n->setContentSize(engine::Size(10, 10));
        n->setAnchorPoint(engine::Vec2(0, 0));
        n->setPosition(line.x + 1.f - 10.f, 0.f);
        stage->addChild(n);
        stage->updateForStageScroll(DT);
        ASSERT_EQ(n->getParent(), stage);
        stage->updateForStageScroll(DT);
        ASSERT_EQ(n->getParent(), stage) << "kept while nothing moves";
        engine::Node* mover = what == moved[0] ? n : what == moved[1] ? static_cast<engine::Node*>(stage) : holder;
        mover->setPositionX(mover->getPositionX() - 2.f);
        ASSERT_NE(stage->getPlayer(), nullptr);
        stage->updateForStageScroll(DT);
        EXPECT_EQ(n->getParent(), nullptr);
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
