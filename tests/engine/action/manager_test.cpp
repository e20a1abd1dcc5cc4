// The action manager: tags, stopping, re-entrant removal from inside actions, stepping order.
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"

namespace engine::test {
namespace {

using ManagerTest = ActionFixture;

Action* tagged(Action* a, int tag) {
    a->setTag(tag);
    return a;
}

TEST_F(ManagerTest, StopByTagTakesTheFirstMatchOnly) {
    Action* first = node->runAction(tagged(DelayTime::create(1.f), 7));
    Action* second = node->runAction(tagged(DelayTime::create(1.f), 7));
    node->runAction(tagged(DelayTime::create(1.f), 8));
    EXPECT_EQ(node->getActionByTag(7), first);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->runAction(tagged(DelayTime::create(1.f), 7));
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
}

TEST_F(ManagerTest, StoppingAFinishedOrStoppedActionAgainIsHarmless) {
    RefPtr<Action> done = node->runAction(MoveBy::create(0.1f, Vec2(5, 0)));
    RefPtr<Action> stopped = node->runAction(RotateBy::create(1.f, 90.f));
    RefPtr<Action> other = node->runAction(tagged(DelayTime::create(1.f), 3));
    frames(10);
    node->stopAction(stopped.get());
    frames(2);
    const float rotation = node->getRotation();
    for (int i = 0; i < 2; ++i) {
        node->stopAction(done.get());
        node->stopAction(stopped.get());
        node->stopActionByTag(42);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(3), other.get());
    frames(2);
    EXPECT_EQ(node->getRotation(), rotation) << "a stopped action stays stopped";
    EXPECT_EQ(node->getPosition(), Vec2(5, 0));
}

// One action object keeps one clock: running it a second time while it runs would step it
// twice a frame. It may run again once it has finished.
TEST_F(ManagerTest, ARunningActionIsNotAddedAgain) {
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<Action> move = node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    EXPECT_DEBUG_DEATH(other->runAction(move.get()), "run a clone");  // debug: assert; release: refused
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    frames(31);
    EXPECT_EQ(node->getPositionX(), 30.f);
    other->runAction(move.get());
    frames(31);
    EXPECT_EQ(other->getPositionX(), 30.f);
    EXPECT_EQ(node->getPositionX(), 30.f);
}

TEST_F(ManagerTest, ActionsOfAPausedNodeDoNotAdvance) {
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    frames(16);
    node->pause();
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 15.f);
    node->resume();
    frames(15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
}

// Removing the node, or stopping the very action that is running, from inside a member must
// leave the rest of the composite untouched and must not free anything still in use.
TEST_F(ManagerTest, RemovalFromInsideARunningAction) {
    struct Case {
        const char* name;
        std::function<void(Node*)> act;
        bool nodeStaysInScene;
    };
    const Case cases[] = {
        {"remove node", [](Node* n) { n->removeFromParent(); }, false},
        {"stop all", [](Node* n) { n->stopAllActions(); }, true},
        {"stop by tag", [](Node* n) { n->stopActionByTag(5); }, true},
    };
    for (const Case& c : cases) {
        const std::size_t liveBefore = Ref::liveCount();
        Node* n = Node::create();
        scene->addChild(n);
        int after = 0;
        n->runAction(RotateBy::create(1.f, 90.f));
        n->runAction(
            tagged(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), CallFuncN::create(c.act),
                                    CallFunc::create([&] { ++after; }), MoveBy::create(0.1f, Vec2(10, 0))),
                   5));
        frames(20);
        EXPECT_EQ(after, 0) << c.name << ": members after the call must not run";
        if (c.nodeStaysInScene) {
            EXPECT_EQ(n->getParent(), scene) << c.name;
            EXPECT_EQ(n->getPositionX(), 10.f) << c.name;
            n->removeFromParent();
        }
        frame();
        EXPECT_EQ(Ref::liveCount(), liveBefore) << c.name << ": node and actions are all freed";
    }
}

TEST_F(ManagerTest, RemoveSelfEndsTheNodeAndItsOtherActions) {
    const std::size_t liveBefore = Ref::liveCount();
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    frames(6);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    frame();
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frame();
    EXPECT_EQ(Ref::liveCount(), liveBefore);
}

TEST_F(ManagerTest, TargetsStepInTheOrderOfTheirFirstAction) {
    std::string order;
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    auto mark = [&](char c) {
        return RepeatForever::create(
            Sequence::create(CallFunc::create([&order, c] { order += c; }), DelayTime::create(DT)));
    };
    b->runAction(mark('b'));
    a->runAction(mark('a'));
    b->runAction(mark('B'));
    frames(2);
    EXPECT_EQ(order, "bBabBa");
}

TEST_F(ManagerTest, ActionStartedByAnActionBeginsNextFrame) {
    int frameNo = 0, moveStart = -1;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
                                         node->runAction(CallFunc::create([&] { moveStart = frameNo; }));
                                     })));
    for (frameNo = 0; frameNo <= 40; ++frameNo) frame();
    EXPECT_EQ(moveStart, 7);
    EXPECT_EQ(node->getPositionX(), 30.f);
}


// A target's first few actions live inside its entry and the rest elsewhere: a list that grows
// past those slots while it is being stepped, loses members in the middle and shrinks back must
// keep stepping each action once a frame, in the order they were added, new ones from the next
// frame on.
TEST_F(ManagerTest, LongListsGrowAndShrinkWhileStepping) {
    std::string order;
    auto mark = [&](char c, float seconds) {
        return Sequence::create(CallFunc::create([&order, c] { order += c; }), DelayTime::create(DT),
                                CallFunc::create([&order, c] { order += c; }), DelayTime::create(seconds));
    };
    node->runAction(mark('a', 1.f));
    node->runAction(Sequence::create(CallFunc::create([&] {
        node->runAction(mark('c', 1.f));
        node->runAction(mark('d', 0.f));  // ends in its second frame
        node->runAction(tagged(mark('e', 1.f), 9));
        node->runAction(mark('f', 1.f));
    })));
    node->runAction(mark('b', 1.f));
    frame();
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(running(node), 6u) << "the adder is done, four more added";
    order.clear();
    frame();
    EXPECT_EQ(order, "abcdef");
    node->stopActionByTag(9);
    order.clear();
    frames(2);
    EXPECT_EQ(order, "cdf") << "d ends, e was stopped";
    EXPECT_EQ(running(node), 4u);
    node->runAction(mark('g', 0.f));
    order.clear();
    frames(2);
    EXPECT_EQ(order, "gg");
    EXPECT_EQ(running(node), 4u);
}
}  // namespace
}  // namespace engine::test
