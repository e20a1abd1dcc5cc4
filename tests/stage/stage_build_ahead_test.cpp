// Building ahead: a node made before its queue entry comes due is the node the entry gives when
// due, attached at the same moment and in the same order, even when the loading re-sorts the
// queues after some nodes were made.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "actors/GameEnemy.h"

namespace morvek::test {
namespace {

using StageBuildAhead = StageFixture;

// Moves the stage one walk on (SCROLL view units, less than the look-ahead range) and, with
// `ahead`, lets it make a few nodes ahead first, as frames between two walks would.
void scrollOneWalk(StageLayer* stage, bool ahead) {
    constexpr int MADE_BETWEEN_WALKS = 3;
    constexpr float SCROLL = 100.f;
    stage->setPositionX(stage->getPositionX() - SCROLL);
    if (ahead)
        for (int i = 0; i < MADE_BETWEEN_WALKS; ++i) stage->buildAhead();
}

// The stage's children after each build walk, as name, position and z, scrolling a screen
// width at a time; with `ahead`, nodes are made ahead before the load and between the walks.
std::vector<std::string> childrenWhileScrolling(StageLayer* stage, bool ahead) {
    std::vector<std::string> seen;
    constexpr int MADE_BEFORE_THE_LOAD = 40;
    constexpr int WALKS = 40;
    if (ahead)
        for (int i = 0; i < MADE_BEFORE_THE_LOAD; ++i) stage->buildAhead();
    stage->initStageLoadSync();
    for (int walk = 0; walk < WALKS; ++walk) {
        scrollOneWalk(stage, ahead);
        stage->createEnemy();
        stage->createTrigger();
        stage->createCollisioin();
        stage->createImageBack();
        std::ostringstream line;
        for (engine::Node* c : stage->getChildren())
            line << c->getName() << "@" << c->getPositionX() << "," << c->getPositionY() << "z"
                 << c->getLocalZOrder() << " ";
        seen.push_back(line.str());
    }
    return seen;
}

TEST_F(StageBuildAhead, NodesMadeAheadAreAttachedAsTheyWouldBeOnTime) {
    setUpScreen(engine::Size(640, 960), "thread");
    StageLayer* onTime = addStage(3);
    ASSERT_NE(onTime, nullptr);
    const std::vector<std::string> expected = childrenWhileScrolling(onTime, false);
    onTime->removeFromParent();
    StageLayer* ahead = addStage(3);
    ASSERT_NE(ahead, nullptr);
    const std::vector<std::string> got = childrenWhileScrolling(ahead, true);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "after walk " << i;
    EXPECT_GT(countChildren(ahead, "enemy") + countChildren(ahead, "collision"), 10)
        << "the walks should have built objects of the later maps";
}

// The enemies after each walk and a few frames of play: position, rotation, flip and running
// actions. With `ahead`, their nodes and actions are made ahead between the walks.
std::vector<std::string> enemiesWhilePlaying(StageLayer* stage, bool ahead, const std::function<void()>& play) {
    std::vector<std::string> seen;
    constexpr int WALKS = 30;
    stage->stopAllActions();  // the camera's follow would put the layer back at every frame
    stage->initStageLoadSync();
    for (int walk = 0; walk < WALKS; ++walk) {
        scrollOneWalk(stage, ahead);
        stage->createEnemy();
        play();
        std::ostringstream line;
        line << std::hexfloat;
        for (engine::Node* c : stage->getChildren()) {
            if (c->getName() != "enemy") continue;
            auto* e = static_cast<GameEnemy*>(c);
            line << e->getPositionX() << "," << e->getPositionY() << "r" << e->getRotation() << "f"
                 << e->isFlippedX() << "a" << e->getNumberOfRunningActions() << " ";
        }
        seen.push_back(line.str());
    }
    return seen;
}

TEST_F(StageBuildAhead, EnemiesWhoseActionsWereMadeAheadPlayAsTheyWouldOnTime) {
    setUpScreen(engine::Size(640, 960), "thread");
    constexpr int FRAMES_PER_WALK = 7;
    auto play = [this] { step(FRAMES_PER_WALK); };
    StageLayer* onTime = addStage(3);
    ASSERT_NE(onTime, nullptr);
    const std::vector<std::string> expected = enemiesWhilePlaying(onTime, false, play);
    onTime->removeFromParent();
    StageLayer* ahead = addStage(3);
    ASSERT_NE(ahead, nullptr);
    const std::vector<std::string> got = enemiesWhilePlaying(ahead, true, play);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "after walk " << i;
    EXPECT_GT(countChildren(ahead, "enemy"), 5) << "the walks should have attached enemies";
}

}  // namespace
}  // namespace morvek::test
