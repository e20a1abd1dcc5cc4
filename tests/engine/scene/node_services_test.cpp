// A node's callbacks and actions wait exactly while it is out of the running scene or paused,
// whatever the node went through before it first scheduled or ran anything: the node leaves a
// pause state unwritten until something needs it, and these histories are the ones where a
// missing or stale state would show.
#include <gtest/gtest.h>

#include <functional>

#include "engine/action/ActionInterval.h"
#include "engine/scene/Scheduler.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

using NodeServicesTest = DirectorTest;

TEST_F(NodeServicesTest, CallbacksAndActionsWaitExactlyWhileOutOfTheSceneOrPaused) {
    struct Case {
        const char* name;
        // What happens to the node before it schedules a callback and runs an action.
        std::function<void(Scene*, Node*)> before;
        bool callbackRuns;
        bool actionRuns;
        // Then this, after which both run.
        std::function<void(Scene*, Node*)> then;
    };
    const auto add = [](Scene* s, Node* n) { s->addChild(n); };
    const Case cases[] = {
        {"never in the scene", [](Scene*, Node*) {}, false, false, add},
        {"in the scene", add, true, true, [](Scene*, Node*) {}},
        {"left without clean-up",
         [](Scene* s, Node* n) {
             s->addChild(n);
             n->removeFromParentAndCleanup(false);
         },
         false, false, add},
        {"left with clean-up",
         [](Scene* s, Node* n) {
             s->addChild(n);
             n->removeFromParentAndCleanup(true);
         },
         false, false, add},
        {"left and came back",
         [](Scene* s, Node* n) {
             s->addChild(n);
             n->removeFromParentAndCleanup(false);
             s->addChild(n);
         },
         true, true, [](Scene*, Node*) {}},
        {"paused in the scene",
         [](Scene* s, Node* n) {
             s->addChild(n);
             n->pause();
         },
         false, false, [](Scene*, Node* n) { n->resume(); }},
        {"paused, left and came back",
         [](Scene* s, Node* n) {
             s->addChild(n);
             n->pause();
             n->removeFromParentAndCleanup(false);
             s->addChild(n);
         },
         true, true, [](Scene*, Node*) {}},
        // A node resumed on purpose out of the scene keeps that state for its callbacks (it wins
        // over the paused flag they are scheduled with); actions still wait for the scene.
        {"resumed out of the scene", [](Scene*, Node* n) { n->resume(); }, true, false, add},
    };
    Scene* scene = runEmptyScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node(Node::create());
        c.before(scene, node.get());
        int calls = 0;
        node->schedule([&](float) { ++calls; }, "count");
        node->runAction(MoveBy::create(1.f, Vec2(60, 0)));
        step(3);
        EXPECT_EQ(calls > 0, c.callbackRuns);
        EXPECT_EQ(node->getPositionX() > 0.f, c.actionRuns);
        const int callsBefore = calls;
        const float xBefore = node->getPositionX();
        c.then(scene, node.get());
        step(3);
        EXPECT_GT(calls, callsBefore);
        EXPECT_GT(node->getPositionX(), xBefore);
        node->removeFromParent();
    }
}

// A callback scheduled in the scene stops when its node leaves without clean-up, starts again
// when it comes back, and is gone once the node dies out of the scene.
TEST_F(NodeServicesTest, CallbacksOfALeavingNodeStopAndDieWithIt) {
    Scene* scene = runEmptyScene();
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "count");
    step(2);
    ASSERT_EQ(calls, 2);
    RefPtr<Node> held(node);
    node->removeFromParentAndCleanup(false);
    step(2);
    EXPECT_EQ(calls, 2);
    scene->addChild(node);
    step(2);
    EXPECT_EQ(calls, 4);
    node->removeFromParentAndCleanup(false);
    held = nullptr;  // the last reference: the node dies holding its callback
    step(2);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(director()->getScheduler()->isTargetPaused(node), false) << "its pause state was left behind";
}

}  // namespace
