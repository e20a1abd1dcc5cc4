// The clean-up behind the view once children have been still long enough to be filed by their
// right edges: a filed child that moves behind the line goes on the next frame, children going
// in one frame go in child order whatever moved them, and the kept name still keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "engine/scene/Director.h"
#include "stage/RightEdgeIndex.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace morvek::test {
namespace {

class StageCleanup : public StageFixture {
protected:
    enginetest::HookLog log;  // outlives TearDown, which still runs exit hooks
};
using Probe = enginetest::Recorder<engine::Node>;

TEST_F(StageCleanup, FiledChildrenMovedBehindGoNextFrameInChildOrder) {
    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    stage->setPlayerSpeed(0.f);
    auto* director = engine::Director::getInstance();
    const float removeAt = director->getVisibleOrigin().x - 0.25f * director->getVisibleSize().width;
    const engine::Vec2 line = stage->convertToNodeSpace(engine::Vec2(removeAt, 0.f));

    // Right edges 50 units in front of the line; added in this order at these z.
    const struct {
        const char* name;
        int z;
    } probes[] = {{"late", StageLayer::Z_ENEMY}, {"first", StageLayer::Z_MAP}, {"kept", StageLayer::Z_MAP},
                  {"second", StageLayer::Z_ENEMY}, {"SpriteBatchNode", StageLayer::Z_ENEMY}};
    std::vector<engine::Node*> nodes;
    for (const auto& p : probes) {
        Probe* n = Probe::create(p.name, &log);
        n->setName(p.name);
        n->setContentSize(engine::Size(10, 10));
        n->setAnchorPoint(engine::Vec2(0, 0));
        n->setPosition(line.x + 50.f - 10.f, 0.f);
        stage->addChild(n, p.z);
        nodes.push_back(n);
    }
    // "late" is moved to the back of its z: it now comes after "second".
    nodes[0]->setLocalZOrder(StageLayer::Z_MAP);
    nodes[0]->setLocalZOrder(StageLayer::Z_ENEMY);
    for (uint32_t i = 0; i <= RightEdgeIndex::REST_QUERIES + 1; ++i) stage->updateForStageScroll(DT);
    for (engine::Node* n : nodes) {
        ASSERT_EQ(n->getParent(), stage);
        ASSERT_TRUE(n->isGeometryReportArmed()) << n->getName() << " was not filed";
    }

    // Behind the line by different setters, later children first; "kept" stays in front.
    log.clear();
    nodes[4]->setPositionX(line.x - 100.f);
    nodes[3]->setScaleX(-1.f);  // flipped over its left edge, then moved
    nodes[3]->setPositionX(line.x - 5.f);
    nodes[1]->setContentSize(engine::Size(0.f, 10.f));
    nodes[1]->setPositionX(line.x - 1.f);
    nodes[0]->setPositionX(line.x - 30.f);
    stage->updateForStageScroll(DT);
    std::vector<std::string> exits;
    for (const std::string& entry : log)
        if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".exit") == 0) exits.push_back(entry);
    EXPECT_EQ(exits, (std::vector<std::string>{"first.exit", "second.exit", "late.exit"}));
    EXPECT_EQ(nodes[2]->getParent(), stage);
    EXPECT_EQ(nodes[4]->getParent(), stage) << "the kept name stays whatever its place";
}

}  // namespace
}  // namespace morvek::test
