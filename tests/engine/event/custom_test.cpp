/*
 * Checks custom events sent through the director's EventDispatcher: who hears an event, in what
 * order, and what happens when listeners or nodes change during or between dispatches. Listeners
 * append a name to a shared log, and the tests compare that log with the expected sequence. Some
 * listeners are tied to a node and follow the scene's drawing order; those made by logger() are
 * not tied to a node and come after them. The fixture runs an empty scene first, because a node's
 * listeners are heard only while the node is running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

class CustomEventTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        scene = runEmptyScene();
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }
    // The name is captured by value because the callback runs long after this call has returned.
    // The listener is returned so that a test can disable or remove it.
    EventListenerCustom* logger(const std::string& event, const std::string& name) {
        return dispatcher()->addCustomEventListener(event,
                                                    [this, name](EventCustom*) { log.push_back(name); });
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

TEST_F(CustomEventTest, DeliversUserDataSynchronouslyToListenersOfThatName) {
    int received = 0;
    dispatcher()->addCustomEventListener(
        "score_update", [&](EventCustom* e) { received = *static_cast<int*>(e->getUserData()); });
    logger("gameEnd", "other");
    int score = 4200;
    // The event carries only a raw pointer to score. That works because the listeners run before
    // this call returns, while score is still alive.
    dispatcher()->dispatchCustomEvent("score_update", &score);
    EXPECT_EQ(received, 4200);  // already delivered when dispatch returns
    EXPECT_TRUE(log.empty());
}

// Nodes drawn on top hear the event first, so z 5 comes before z 1. The listeners are registered
// in the reverse of the expected order, which shows that registration order does not decide it.
TEST_F(CustomEventTest, SceneGraphListenersByDrawingOrderThenFixedOnes) {
    logger("e", "fixed");
    Node* low = Node::create();
    Node* high = Node::create();
    scene->addChild(high, 5);
    scene->addChild(low, 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [this](EventCustom*) { log.push_back("low"); }), low);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [this](EventCustom*) { log.push_back("high"); }), high);
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(log, (std::vector<std::string>{"high", "low", "fixed"}));
}

TEST_F(CustomEventTest, ListenerAddedDuringDispatchHearsOnlyTheNextOne) {
    bool added = false;
    dispatcher()->addCustomEventListener("e", [&](EventCustom*) {
        log.push_back("first");
        // Without the flag, the second dispatch would register yet another "late" listener.
        if (!added) {
            added = true;
            logger("e", "late");
        }
    });
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(CustomEventTest, RemovedDuringDispatchIsNotCalledAndSelfRemovalIsSafe) {
    // Declared ahead of the closure, which captures them by reference; victim gets its value only
    // after the closure has been registered.
    EventListenerCustom* victim = nullptr;
    EventListenerCustom* self = nullptr;
    self = dispatcher()->addCustomEventListener("e", [&](EventCustom*) {
        log.push_back("self");
        dispatcher()->removeEventListener(victim);
        dispatcher()->removeEventListener(self);
        log.push_back("self after removal");  // the closure is still alive here
    });
    victim = logger("e", "victim");
    // If the pool still held references, removal during the dispatch could not destroy the
    // listeners, and the test would not exercise a closure whose owner lets go of it while it
    // runs.
    AutoreleasePool::instance().clear();  // the dispatcher is now the only owner of both
    dispatcher()->dispatchCustomEvent("e");
    // The second dispatch adds nothing to the log, so both listeners are gone for good and were
    // not just skipped once.
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(log, (std::vector<std::string>{"self", "self after removal"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(CustomEventTest, NodeDestroyedDuringDispatchHearsNothingMore) {
    bool destroyed = false;
    Node* node = enginetest::Recorder<Node>::create("n", nullptr, &destroyed);
    scene->addChild(node);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e",
                                    [&, node](EventCustom*) {
                                        log.push_back("first");
                                        // After the pool is cleared the scene holds the node's
                                        // last reference, so this destroys it in the middle of the
                                        // dispatch. The second listener on that node must then
                                        // stay silent, while the fixed one is still called.
                                        node->removeFromParent();
                                    }),
        node);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [this](EventCustom*) { log.push_back("second on same node"); }),
        node);
    logger("e", "fixed");
    AutoreleasePool::instance().clear();
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "fixed"}));
}

TEST_F(CustomEventTest, PausedOrDisabledListenersAreSkipped) {
    Node* outside = Node::create();  // never added: its listeners wait for it to run
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("e", [this](EventCustom*) { log.push_back("not running"); }), outside);
    // A disabled listener stays registered but is passed over.
    logger("e", "disabled")->setEnabled(false);
    logger("e", "enabled");
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(log, std::vector<std::string>{"enabled"});
    log.clear();
    // Joining the running scene is enough to wake the node's listener, with no new registration.
    // It logs its label "not running" and comes before the fixed "enabled" one.
    scene->addChild(outside);
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(log, (std::vector<std::string>{"not running", "enabled"}));
}


// The delivery order is kept between dispatches; each change below must show in the next one.
// Tree: scene > A(z 1) > {a(z 0), a2(z 1)}, scene > B(z 2) > b; first order b, a2, a.
TEST_F(CustomEventTest, OrderFollowsChangesMadeBetweenDispatches) {
    struct Tree {
        Node *A, *B, *a, *a2, *b;
    };
    struct Case {
        const char* change;
        // Gets the tree, the dispatcher and the fixture's log by reference; a listener added here
        // may keep the log reference because the log outlives the round.
        std::function<void(Tree&, EventDispatcher*, std::vector<std::string>&)> apply;
        std::vector<std::string> expected;
    };
    // The start order follows from the z values: B (2) lies above A (1), and inside A, a2 (1) lies
    // above a (0). Raising A to 3 puts its whole subtree in front, giving a2, a, b. A child is
    // drawn over its parent, so b comes before B.
    const std::vector<Case> cases = {
        {"nothing", [](Tree&, EventDispatcher*, auto&) {}, {"b", "a2", "a"}},
        {"a listener's node rises", [](Tree& t, EventDispatcher*, auto&) { t.a->setLocalZOrder(2); }, {"b", "a", "a2"}},
        {"an ancestor rises", [](Tree& t, EventDispatcher*, auto&) { t.A->setLocalZOrder(3); }, {"a2", "a", "b"}},
        {"same z again keeps the order", [](Tree& t, EventDispatcher*, auto&) { t.B->setLocalZOrder(2); },
         {"b", "a2", "a"}},
        {"a node moves under another parent",
         [](Tree& t, EventDispatcher*, auto&) {
             // Holds b while it has no parent, so that detaching it cannot destroy it before A
             // takes it. Its listener has to survive the move, since b is still expected, now last
             // with z -1.
             RefPtr<Node> keep(t.b);
             t.B->removeChild(t.b, false);
             t.A->addChild(t.b, -1);
         },
         {"a2", "a", "b"}},
        {"a listener is added",
         [](Tree& t, EventDispatcher* d, std::vector<std::string>& log) {
             d->addEventListenerWithSceneGraphPriority(
                 EventListenerCustom::create("e", [&log](EventCustom*) { log.push_back("B"); }), t.B);
         },
         {"b", "B", "a2", "a"}},
        {"a listener's node leaves",
         [](Tree& t, EventDispatcher* d, auto&) { d->removeEventListenersForTarget(t.a2); },
         {"b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Drops the previous round's nodes; their listeners must not be heard again, or the first
        // comparison below would fail.
        scene->removeAllChildren();
        Tree t{Node::create(), Node::create(), Node::create(), Node::create(), Node::create()};
        scene->addChild(t.A, 1);
        scene->addChild(t.B, 2);
        t.A->addChild(t.a, 0);
        t.A->addChild(t.a2, 1);
        t.B->addChild(t.b, 0);
        for (auto [node, name] : {std::pair{t.a, "a"}, std::pair{t.a2, "a2"}, std::pair{t.b, "b"}}) {
            // Before C++20 a lambda cannot capture a structured binding, so the name is copied
            // into an ordinary variable.
            const std::string label = name;
            dispatcher()->addEventListenerWithSceneGraphPriority(
                EventListenerCustom::create("e", [this, label](EventCustom*) { log.push_back(label); }), node);
        }
        // This first dispatch makes the dispatcher work out its order before the change, so a
        // stale order would show in the second one.
        dispatcher()->dispatchCustomEvent("e");
        // Stops the test if the starting order is already wrong, since the result after the change
        // would then mean nothing.
        ASSERT_EQ(log, (std::vector<std::string>{"b", "a2", "a"}));
        log.clear();
        c.apply(t, dispatcher(), log);
        dispatcher()->dispatchCustomEvent("e");
        EXPECT_EQ(log, c.expected);
        log.clear();
    }
}

}  // namespace
