// Building a stage: chaining the maps, the queues and their order, and the loading thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "actors/GameObject.h"
#include "engine/core/Ref.h"

namespace morvek::test {
namespace {

std::string textOf(const engine::PropertyMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}
float floatOf(const engine::PropertyMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? 0.f : it->second.asFloat();
}

// The queues as comparable text, one line per record.
std::vector<std::string> describeQueues(const StageLayer& stage) {
    std::vector<std::string> out;
    auto object = [](const engine::PropertyMap& m) {
        return textOf(m, "type") + " x=" + textOf(m, "x") + " y=" + textOf(m, "y") + " k=" + textOf(m, "indexTiled") +
               " at " + std::to_string(floatOf(m, "tiledMapPositionX"));
    };
    for (const auto& m : stage.enemyQueueSnapshot()) out.push_back("enemy " + object(m));
    for (const auto& m : stage.triggerQueueSnapshot()) out.push_back("trigger " + object(m));
    for (const auto& c : stage.collisionQueueSnapshot())
        out.push_back("collision " + std::to_string(c.mapIndex) + " " + std::to_string(c.rect.origin.x) + "," +
                      std::to_string(c.rect.origin.y) + " " + std::to_string(c.rect.size.width));
    for (const auto& r : stage.imageBackQueueSnapshot())
        out.push_back("picture " + std::string(r.fileName) + " z=" + std::to_string(r.z) + " " +
                      std::to_string(r.position.x) + "," + std::to_string(r.position.y) + " " +
                      std::string(r.nodeName) + " flip=" + std::to_string(r.flippedX) +
                      " props=" + std::to_string(r.properties ? r.properties->map.size() : 0));
    return out;
}

using StageLoading = StageFixture;

TEST_F(StageLoading, MapsChainWithOneUnitOverlapAndMapZeroIsShown) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_FLOAT_EQ(stage->getStageScale(), 1.f);
    // 384 + ten maps of 320, each overlapping the previous by one unit.
    EXPECT_FLOAT_EQ(stage->getStageRect().size.width, 383.f + 10.f * 319.f);
    EXPECT_EQ(stage->getStartPos(), engine::Vec2(383.f, 0.f));
    EXPECT_EQ(stage->pendingMapCount(), 10u);
    EXPECT_NE(stage->getChildByName("map1_0.tmx"), nullptr);
    EXPECT_EQ(stage->getChildByName("map1_1.tmx"), nullptr);
    ASSERT_NE(stage->getPlayer(), nullptr);
    ASSERT_NE(stage->getCamera(), nullptr);
    EXPECT_NE(stage->getActionByTag(StageLayer::FOLLOW_ACTION_TAG), nullptr);
}

TEST_F(StageLoading, MissingMapShortensTheStageAndShiftsLaterMaps) {
    struct Case {
        const char* root;
        std::size_t pending;
        float stageWidth;
        float map6CollisionX;  // map 6's rectangle at local x 60
    };
    const Case cases[] = {
        {"full", 10, 383.f + 10.f * 319.f, 383.f + 5.f * 319.f + 60.f},
        {"gap", 9, 383.f + 9.f * 319.f, 383.f + 4.f * 319.f + 60.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        useRoot(c.root);
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->pendingMapCount(), c.pending);
        EXPECT_FLOAT_EQ(stage->getStageRect().size.width, c.stageWidth);
        stage->initStageLoadSync();
        bool found = false;
        for (const structCollision& r : stage->collisionQueueSnapshot()) {
            if (r.rect.size.width == 32.f && r.rect.origin.x == c.map6CollisionX) found = true;
        }
        EXPECT_TRUE(found) << "no rectangle of map 6 at " << c.map6CollisionX;
        stage->removeFromParent();
    }
}

TEST_F(StageLoading, MapZeroAndMapOneShareIndexZeroAndSortByLocalX) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    stage->initStageLoadSync();
    std::vector<std::string> order;
    for (const auto& m : stage->triggerQueueSnapshot())
        order.push_back(textOf(m, "type") + "@" + textOf(m, "x") + " k" + textOf(m, "indexTiled") + " map" +
                        std::to_string(int(floatOf(m, "tiledMapPositionX"))));
    // Map 0 sits at x 0, map 1 at 383; map 10 (k 9) comes last.
    const std::vector<std::string> expected = {"star@100 k0 map383", "star@500 k0 map0", "star@550 k0 map383",
                                               "star@600 k0 map0", "goal@200 k9 map3254",
                                               "princess@260 k9 map3254"};
    EXPECT_EQ(order, expected);
    // Collisions by stage x, pictures by x.
    float last = -1e9f;
    for (const structCollision& r : stage->collisionQueueSnapshot()) {
        EXPECT_LE(last, r.rect.origin.x);
        last = r.rect.origin.x;
    }
}

TEST_F(StageLoading, ObjectsInViewAreBuiltAtConstruction) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    // The hero: trigger origin (40, 64 + 32) + half its 16 × 16 size.
    ASSERT_NE(stage->getPlayer(), nullptr);
    EXPECT_EQ(stage->getPlayer()->getPosition(), engine::Vec2(48.f, 104.f));
    EXPECT_FLOAT_EQ(stage->getCameraDistance(), 160.f - 48.f);
    EXPECT_NE(stage->getChildByName("goal"), nullptr);
    // The goal node stands on map 10: trigger origin (200, 96) + map x 3254 + half of 16 × 32.
    EXPECT_EQ(stage->getGoalPos(), engine::Vec2(3462.f, 112.f));
}

// Runs the loading thread while the main thread starts the run and attaches maps, then compares
// the queues with a load that has no thread. Built to run under the thread sanitizer as well.
TEST_F(StageLoading, ThreadedLoadMatchesLoadWithoutThread) {
    setUpScreen(engine::Size(640, 960), "thread");
    StageLayer* reference = addStage(3);
    ASSERT_NE(reference, nullptr);
    reference->initStageLoadSync();
    const std::vector<std::string> expected = describeQueues(*reference);
    const std::string expectedPicture = reference->getImageBackFileName();
    reference->removeFromParent();
    ASSERT_GT(expected.size(), 60u);

    StageLayer* stage = addStage(3);
    ASSERT_NE(stage, nullptr);
    engine::RefPtr<StageLayer> held(stage);
    const std::size_t pendingBefore = stage->pendingMapCount();
    stage->initStageLoad();
    // The run starts at once: the hero moves and the narrow maps come into reach, one a frame.
    stage->setPlayerSpeed(100.f);
    stage->scheduleUpdate();
    step(30);
    ASSERT_TRUE(stage->waitForStageLoad(30.0));
    step(1);  // the thread's results reach the main thread
    EXPECT_LT(stage->pendingMapCount(), pendingBefore - 3) << "maps were attached while loading";
    EXPECT_EQ(describeQueues(*stage), expected);
    EXPECT_EQ(stage->getImageBackFileName(), expectedPicture);
}

// A layer whose thread cannot start reads the maps on the main thread.
class NoThreadStage : public StageLayer {
public:
    static NoThreadStage* create(int stageNumber) {
        return engine::makeRef<NoThreadStage>([&](NoThreadStage* s) { return s->initWithStageNumber(stageNumber); });
    }

protected:
    bool startLoadingThread(std::function<void()>) override { return false; }
};

TEST_F(StageLoading, FailedThreadStartLoadsOnTheMainThread) {
    setUpScreen(engine::Size(640, 960), "thread");
    StageLayer* reference = addStage(3);
    ASSERT_NE(reference, nullptr);
    reference->initStageLoadSync();
    const std::vector<std::string> expected = describeQueues(*reference);
    reference->removeFromParent();

    NoThreadStage* stage = NoThreadStage::create(3);
    ASSERT_NE(stage, nullptr);
    scene->addChild(stage);
    stage->initStageLoad();
    EXPECT_TRUE(stage->waitForStageLoad(0.0));
    EXPECT_EQ(describeQueues(*stage), expected);
}

TEST_F(StageLoading, MissingMapZeroGivesNoStage) {
    EXPECT_EQ(StageLayer::create(7), nullptr);
}

}  // namespace
}  // namespace morvek::test
