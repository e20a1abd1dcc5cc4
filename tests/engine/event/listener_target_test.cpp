/*
 * Checks which event listeners a node-targeted call on the dispatcher touches. Each case starts
 * from a freshly built tree with four registered listeners, applies its own sequence of pause,
 * resume, add or remove calls, and then has the paused and registered state of all four compared
 * with its expected flags. The cases form one table at the end, so the single test body holds the
 * set-up and the comparison, and a new scenario needs just a new row.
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

// The listeners of one node are found by their node: pausing, resuming and removing them must
// reach exactly that node's registered listeners (or its subtree's), whatever came and went before.
// Tree: scene > P > {a, b}; a has listeners a1 and a2, b has b1, and f is fixed-priority.
struct Tree {
    // Plain pointers: the scene tree owns the nodes, so a case that destroys one leaves its
    // pointer dangling and must not use it again.
    Node *P, *a, *b;
    // Counted references keep the listeners alive after the dispatcher has dropped them, so their
    // flags can still be read once the case has run.
    RefPtr<EventListenerCustom> a1, a2, b1, f;
};

// The rows below fill this by position (a1, a2, b1, f), so reordering the fields would silently
// change what they expect.
struct Flags {
    bool a1, a2, b1, f;
};

struct TargetCase {
    const char* name;
    std::function<void(Tree&, EventDispatcher*)> apply;
    Flags paused;
    Flags registered;
};

// googletest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr Flags NONE{false, false, false, false};
constexpr Flags ALL{true, true, true, true};

class ListenersOfATarget : public DirectorTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ListenersOfATarget, ReachExactlyThatTargetsRegisteredListeners) {
    Scene* scene = runEmptyScene();
    EventDispatcher* d = director()->getEventDispatcher();
    Tree t{Node::create(), Node::create(), Node::create(), {}, {}, {}, {}};
    scene->addChild(t.P);
    t.P->addChild(t.a);
    t.P->addChild(t.b);
    const auto make = [] { return RefPtr<EventListenerCustom>(EventListenerCustom::create("e", [](EventCustom*) {})); };
    t.a1 = make();
    t.a2 = make();
    t.b1 = make();
    t.f = make();
    d->addEventListenerWithSceneGraphPriority(t.a1.get(), t.a);
    d->addEventListenerWithSceneGraphPriority(t.a2.get(), t.a);
    d->addEventListenerWithSceneGraphPriority(t.b1.get(), t.b);
    // With no node behind it, f is the control: every row expects it to stay registered and
    // unpaused.
    d->addEventListenerWithFixedPriority(t.f.get(), 1);

    const TargetCase& c = GetParam();
    c.apply(t, d);
    EXPECT_EQ(t.a1->isPaused(), c.paused.a1);
    EXPECT_EQ(t.a2->isPaused(), c.paused.a2);
    EXPECT_EQ(t.b1->isPaused(), c.paused.b1);
    EXPECT_EQ(t.f->isPaused(), c.paused.f);
    EXPECT_EQ(t.a1->isRegistered(), c.registered.a1);
    EXPECT_EQ(t.a2->isRegistered(), c.registered.a2);
    EXPECT_EQ(t.b1->isRegistered(), c.registered.b1);
    EXPECT_EQ(t.f->isRegistered(), c.registered.f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListenersOfATarget,
    ::testing::Values(
        TargetCase{"pausing_one_node", [](Tree& t, EventDispatcher* d) { d->pauseEventListenersForTarget(t.a); },
                   {true, true, false, false}, ALL},
        TargetCase{"pausing_a_subtree",
                   [](Tree& t, EventDispatcher* d) { d->pauseEventListenersForTarget(t.P, true); },
                   {true, true, true, false}, ALL},
        TargetCase{"resuming_after_pausing",
                   [](Tree& t, EventDispatcher* d) {
                       d->pauseEventListenersForTarget(t.P, true);
                       // Resuming a does not undo the pause on its sibling, so b1 stays paused.
                       d->resumeEventListenersForTarget(t.a);
                   },
                   {false, false, true, false}, ALL},
        TargetCase{"removing_one_nodes", [](Tree& t, EventDispatcher* d) { d->removeEventListenersForTarget(t.a); },
                   NONE, {false, false, true, true}},
        TargetCase{"removing_a_subtrees",
                   [](Tree& t, EventDispatcher* d) { d->removeEventListenersForTarget(t.P, true); }, NONE,
                   {false, false, false, true}},
        TargetCase{"a_removed_listener_no_longer_follows_its_node",
                   [](Tree& t, EventDispatcher* d) {
                       d->removeEventListener(t.a1.get());
                       d->pauseEventListenersForTarget(t.a);
                   },
                   {false, true, false, false}, {false, true, true, true}},
        TargetCase{"a_listener_moved_to_another_node_follows_that_one",
                   [](Tree& t, EventDispatcher* d) {
                       d->removeEventListener(t.a1.get());
                       d->addEventListenerWithSceneGraphPriority(t.a1.get(), t.b);
                       d->pauseEventListenersForTarget(t.a);
                       // a2 is paused first and then removed, and its paused flag is expected to
                       // survive the removal. a1 now belongs to b, so neither call may reach it.
                       d->removeEventListenersForTarget(t.a);
                   },
                   {false, true, false, false}, {true, false, true, true}},
        TargetCase{"the_node_that_lost_its_last_listener_gets_new_ones",
                   [](Tree& t, EventDispatcher* d) {
                       d->removeEventListenersForTarget(t.a);
                       // Only a2 comes back, so the pause must find the new entry for a without
                       // reviving a1.
                       d->addEventListenerWithSceneGraphPriority(t.a2.get(), t.a);
                       d->pauseEventListenersForTarget(t.a);
                   },
                   {false, true, false, false}, {false, true, true, true}},
        TargetCase{"added_during_a_dispatch_is_paused_with_its_node",
                   [](Tree& t, EventDispatcher* d) {
                       d->removeEventListener(t.b1.get());
                       // Lives until the lambda returns, so the add and the pause both happen
                       // while a dispatch counts as running; the flags are compared after it has
                       // ended.
                       EventDispatcher::ScopedDispatch dispatching(*d);
                       d->addEventListenerWithSceneGraphPriority(t.b1.get(), t.a);
                       d->pauseEventListenersForTarget(t.a);
                   },
                   {true, true, true, false}, ALL},
        TargetCase{"a_destroyed_node_takes_its_listeners",
                   [](Tree& t, EventDispatcher* d) {
                       t.P->removeChild(t.a);  // leaving pauses them; the tree held the only reference
                       Director::getInstance()->mainLoop(enginetest::STEP, false);  // the autorelease pool lets go
                       // t.a is gone by now, so this walk from P can newly pause just b1; a1 and
                       // a2 were paused on leaving.
                       d->pauseEventListenersForTarget(t.P, true);
                   },
                   {true, true, true, false}, {false, false, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
