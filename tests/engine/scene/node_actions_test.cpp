/*
 * Checks that a node's actions advance only while it is in the running scene and not paused, and
 * that removal with cleanup ends them for good. The tests start actions, advance frames with
 * step() and read the node's position, counters or destroyed flag.
 */
#include <gtest/gtest.h>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

using NodeActionsTest = DirectorTest;

TEST_F(NodeActionsTest, ActionsWaitWhileTheNodeIsOutOfTheSceneOrPaused) {
    Scene* scene = runEmptyScene();
    Node* node = Node::create();
    node->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    step(10);
    EXPECT_EQ(node->getPositionX(), 0.f) << "not running yet";
    scene->addChild(node);
    step(10);
    const float movedX = node->getPositionX();
    EXPECT_GT(movedX, 0.f);
    node->pause();
    // Started while paused: waits like the others.
    node->runAction(MoveBy::create(1.f, Vec2(0, 60)));
    step(10);
    // Exact equality holds because a paused action does not write the position at all.
    EXPECT_EQ(node->getPositionX(), movedX);
    EXPECT_EQ(node->getPositionY(), 0.f);
    node->resume();
    step(10);
    EXPECT_GT(node->getPositionX(), movedX);
    EXPECT_GT(node->getPositionY(), 0.f);
}

TEST_F(NodeActionsTest, NodeMayRemoveItselfFromItsOwnActionCallback) {
    Scene* scene = runEmptyScene();
    bool destroyed = false;
    Node* node = enginetest::Recorder<Node>::create("n", nullptr, &destroyed);
    scene->addChild(node);
    // The move takes 0.1 s, about six frames, so the callback falls well within the ten steps
    // below.
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(5, 0)), CallFunc::create([node] {
                                         node->removeFromParent();
                                         node->setVisible(false);  // alive until the action returns
                                     })));
    // Drops the pool's reference, leaving the scene as the node's owner, so the removal inside the
    // callback is what leads to its destruction.
    AutoreleasePool::instance().clear();
    step(10);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeActionsTest, RemovalWithCleanupStopsActionsAndCallbacksOfTheSubtree) {
    Scene* scene = runEmptyScene();
    // Held here because the parent is taken out and added again; the child needs no reference of
    // its own, since the parent owns it.
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent.get());
    child->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, "tick");
    step(3);
    parent->removeFromParent();
    const float stoppedX = child->getPositionX();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    // Back in the scene, merely paused work would resume and bring ticks to 5. It stays at 3, so
    // the cleanup dropped the callback.
    scene->addChild(parent.get());
    step(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(child->getPositionX(), stoppedX);
}

}  // namespace
