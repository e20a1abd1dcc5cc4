#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;
using enginetest::HookLog;
using RecNode = enginetest::Recorder<Node>;

std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* child : parent->getChildren()) out.push_back(child->getName());
    return out;
}

// Removing a child finds it whether the children are in drawing order or were left unsorted by
// a z change: each child in turn, after each kind of change.
struct ListState {
    const char* name;
    std::function<void(std::vector<Node*>&)> change;
    std::vector<std::string> order;  // drawing order after the change
};

void PrintTo(const ListState& c, std::ostream* os) {
    *os << c.name;
}

class RemovalFromChildren : public DirectorTest, public ::testing::WithParamInterface<ListState> {};

TEST_P(RemovalFromChildren, TakesOutThatChildAndKeepsTheOthersInOrder) {
    const ListState& state = GetParam();
    for (std::size_t victim = 0; victim < state.order.size(); ++victim) {
        RefPtr<Node> parent(Node::create());
        // z 0, 0, 1, 2, 2 added as c0..c4, so drawing order c0..c4 to start with.
        std::vector<Node*> kids;
        for (int z : {0, 0, 1, 2, 2}) {
            Node* child = Node::create();
            child->setName("c" + std::to_string(kids.size()));
            parent->addChild(child, z);
            kids.push_back(child);
        }
        state.change(kids);
        std::vector<std::string> expected = state.order;
        const std::string gone = expected[victim];
        expected.erase(expected.begin() + long(victim));
        Node* child = parent->getChildByName(gone);
        RefPtr<Node> keep(child);
        parent->removeChild(child);
        SCOPED_TRACE(gone);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(names(parent.get()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, RemovalFromChildren,
    ::testing::Values(ListState{"in_drawing_order", [](std::vector<Node*>&) {}, {"c0", "c1", "c2", "c3", "c4"}},
                      // Left unsorted: the next look at getChildren() sorts, the removal must not rely on it.
                      ListState{"another_child_reordered", [](std::vector<Node*>& k) { k[0]->setLocalZOrder(1); },
                                {"c1", "c2", "c0", "c3", "c4"}},
                      ListState{"reordered_to_the_front", [](std::vector<Node*>& k) { k[4]->setLocalZOrder(-1); },
                                {"c4", "c0", "c1", "c2", "c3"}},
                      ListState{"reordered_then_sorted",
                                [](std::vector<Node*>& k) {
                                    k[1]->setLocalZOrder(2);
                                    (void)k[1]->getParent()->getChildren();
                                },
                                {"c0", "c2", "c3", "c4", "c1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A running subtree enters and leaves top-down, each hook pass over the whole subtree before the
// next one starts; nodes with and without children alike.
TEST_F(DirectorTest, SubtreeHooksRunPassByPassTopDown) {
    HookLog& log = hooks;
    Scene* scene = runEmptyScene();
    Node* parent = RecNode::create("p", &log);
    Node* inner = RecNode::create("i", &log);
    parent->addChild(inner);
    inner->addChild(RecNode::create("leaf", &log));
    parent->addChild(RecNode::create("s", &log));
    scene->addChild(parent);
    EXPECT_EQ(log, (HookLog{"p.enter", "i.enter", "leaf.enter", "s.enter", "p.didFinish", "i.didFinish",
                            "leaf.didFinish", "s.didFinish"}));
    log.clear();
    scene->removeChild(parent);
    EXPECT_EQ(log, (HookLog{"p.exitStart", "i.exitStart", "leaf.exitStart", "s.exitStart", "p.exit", "i.exit",
                            "leaf.exit", "s.exit", "p.cleanup", "i.cleanup", "leaf.cleanup", "s.cleanup"}));
}

// Dropping every callback of a node keeps its pause: a paused running node schedules with an
// unpaused flag, and what it schedules after the drop must still wait for resume().
TEST_F(DirectorTest, PausedNodeStaysPausedWhenItsCallbacksAreDropped) {
    Scene* scene = runEmptyScene();
    Node* node = Node::create();
    scene->addChild(node);
    int old = 0, fresh = 0;
    node->schedule([&](float) { ++old; }, "old");
    node->pause();
    node->unscheduleAllCallbacks();
    node->schedule([&](float) { ++fresh; }, "fresh");
    step(2);
    EXPECT_EQ(fresh, 0);
    node->resume();
    step(2);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(fresh, 2);
}

}  // namespace
