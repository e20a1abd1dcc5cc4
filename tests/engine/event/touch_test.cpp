/*
 * Drives touches through the director and checks which one-by-one listeners hear them, and in what
 * order. Listeners built by the fixture append their name and the touch phase to a shared log, and
 * most tests compare that log with the full expected sequence, so an extra or missing call fails
 * as surely as a wrong order. A listener's answer to the began phase decides whether it hears the
 * rest of that finger's touch. The remaining tests cover coordinates, nodes that may not receive
 * touches, and a node that goes away during its own callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

class TouchTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        scene = runEmptyScene();
    }
    EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A listener that logs "<name>.<phase>" and claims the touch when `claim` is set.
    EventListenerTouchOneByOne* listen(const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the answer are captured by value because the callback runs long after
        // listen() has returned.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        return l;
    }
    // The defaults give a listener that claims the touch but lets it pass on, so several of them
    // can hear the same finger.
    Node* nodeWithListener(Node* parent, int z, const std::string& name, bool claim = true,
                           bool swallow = false) {
        Node* n = Node::create();
        parent->addChild(n, z);
        dispatcher()->addEventListenerWithSceneGraphPriority(listen(name, claim, swallow), n);
        return n;
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

// Nobody swallows here, so all seven listeners hear the touch and the log shows the whole order.
// The nodes are added as z0, z1, z-1, which differs from the expected order, so delivery by order
// of registration would fail.
TEST_F(TouchTest, TopOfTheDrawingHearsFirstWithFixedPrioritiesAround) {
    nodeWithListener(scene, 0, "z0");
    Node* top = nodeWithListener(scene, 1, "z1");
    nodeWithListener(scene, -1, "z-1");
    nodeWithListener(top, -1, "z1/behind");  // drawn before its parent
    nodeWithListener(top, 0, "z1/child");    // drawn after its parent
    // A negative priority is heard before the scene's nodes and a positive one after them.
    dispatcher()->addEventListenerWithFixedPriority(listen("fixed-1", true, false), -1);
    dispatcher()->addEventListenerWithFixedPriority(listen("fixed+1", true, false), 1);
    director()->injectTouchBegan(0, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-1.began", "z1/child.began", "z1.began", "z1/behind.began",
                                             "z0.began", "z-1.began", "fixed+1.began"}));
}

// Walks down from z 3 to z 0. The first listener has swallowing set but answers false, so the
// touch goes on; the second claims without swallowing, so it goes on again; the third does both,
// and "below" hears nothing.
TEST_F(TouchTest, SwallowingClaimerStopsTheTouchDecliningOneDoesNot) {
    nodeWithListener(scene, 3, "declines-swallowing", /*claim=*/false, /*swallow=*/true);
    nodeWithListener(scene, 2, "claims", true, false);
    nodeWithListener(scene, 1, "swallows", true, true);
    nodeWithListener(scene, 0, "below");
    director()->injectTouchBegan(0, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"declines-swallowing.began", "claims.began", "swallows.began"}));
}

TEST_F(TouchTest, MovesAndEndsGoOnlyToTheClaimersOfThatFinger) {
    auto* left = EventListenerTouchOneByOne::create();
    auto* right = EventListenerTouchOneByOne::create();
    // Each side claims the fingers that start on its half.
    left->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x < 160; };
    right->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x >= 160; };
    left->onTouchMoved = [this](Touch* t, Event*) {
        log.push_back("left moved " + std::to_string(t->getId()));
    };
    right->onTouchMoved = [this](Touch* t, Event*) {
        log.push_back("right moved " + std::to_string(t->getId()));
    };
    left->onTouchEnded = [this](Touch* t, Event*) {
        log.push_back("left ended " + std::to_string(t->getId()));
    };
    right->onTouchEnded = [this](Touch* t, Event*) {
        log.push_back("right ended " + std::to_string(t->getId()));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(left, scene);
    dispatcher()->addEventListenerWithSceneGraphPriority(right, scene);

    // Finger 1 starts at x = 40, under 160, so left claims it; finger 2 starts at x = 300, so
    // right does.
    director()->injectTouchBegan(1, Vec2(40, 10));
    director()->injectTouchBegan(2, Vec2(300, 10));
    director()->injectTouchMoved(2, Vec2(20, 10));  // crossing over does not change the claimer
    director()->injectTouchMoved(1, Vec2(50, 10));
    director()->injectTouchEnded(1, Vec2(50, 10));
    director()->injectTouchMoved(1, Vec2(60, 10));  // already ended: nobody hears it
    director()->injectTouchEnded(2, Vec2(20, 10));
    EXPECT_EQ(log,
              (std::vector<std::string>{"right moved 2", "left moved 1", "left ended 1", "right ended 2"}));
    // Ending a touch must also drop it from its claimer's list, or a later touch could be taken
    // for one already claimed.
    EXPECT_TRUE(left->claimedTouches.empty());
    EXPECT_TRUE(right->claimedTouches.empty());
}

TEST_F(TouchTest, TouchLocationsAreKeptPerFinger) {
    Vec2 start, previous, now;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    director()->injectTouchBegan(7, Vec2(1, 1));
    // Two moves are needed to tell the values apart: after the first, the previous location is
    // still the start, (1, 1).
    director()->injectTouchMoved(7, Vec2(2, 2));
    director()->injectTouchMoved(7, Vec2(3, 3));
    EXPECT_EQ(start, Vec2(1, 1));
    EXPECT_EQ(previous, Vec2(2, 2));
    EXPECT_EQ(now, Vec2(3, 3));
}

TEST_F(TouchTest, WindowPixelsAreConvertedThroughTheView) {
    // Starts at a value neither check accepts, so the test also fails if the callback is never
    // called.
    Vec2 got(-1, -1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        got = t->getLocation();
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);
    auto* view = new View("t", Size(540, 960));
    // Fixed width gives a scale of 540 / 320 = 1.6875, so the visible height is 960 / 1.6875,
    // about 568.9, rather than the 480 asked for.
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FixedWidth);
    director()->setView(view);
    // Window pixels count y downwards and the scene counts it upwards, so pixel row 0 comes out at
    // the full visible height.
    director()->handleTouchBegan(0, Vec2(540, 0));  // top-right pixel
    EXPECT_NEAR(got.x, 320, 1e-3);
    EXPECT_NEAR(got.y, 960 / 1.6875f, 1e-3);
}

enum class Hidden { ParentInvisible, NodePaused, NodeRemoved };

void PrintTo(Hidden h, std::ostream* os) {
    *os << (h == Hidden::ParentInvisible ? "parent invisible"
            : h == Hidden::NodePaused    ? "node paused"
                                         : "node removed");
}

class TouchIneligible : public TouchTest, public ::testing::WithParamInterface<Hidden> {};

TEST_P(TouchIneligible, NodeNotShownOrNotRunningGetsNoTouch) {
    Node* parent = Node::create();
    scene->addChild(parent);
    // The extra reference keeps the node alive when the last case takes it out of the tree.
    RefPtr<Node> node(nodeWithListener(parent, 0, "node"));
    switch (GetParam()) {
        case Hidden::ParentInvisible:
            // The node's own visible flag is untouched, so its ancestors have to be taken into
            // account.
            parent->setVisible(false);
            break;
        case Hidden::NodePaused:
            node->pause();
            break;
        case Hidden::NodeRemoved:
            // Cleanup is declined, so the touch has to be withheld because the node is no longer
            // in the running scene.
            node->removeFromParentAndCleanup(false);
            break;
    }
    director()->injectTouchBegan(0, Vec2(10, 10));
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchIneligible,
                         ::testing::Values(Hidden::ParentInvisible, Hidden::NodePaused, Hidden::NodeRemoved));

// Unlike pausing a node, pausing the director leaves its listeners hearing touches.
TEST_F(TouchTest, DirectorPauseStillDeliversTouches) {
    nodeWithListener(scene, 0, "n");
    director()->pause();
    director()->injectTouchBegan(0, Vec2(10, 10));
    EXPECT_EQ(log, std::vector<std::string>{"n.began"});
}

TEST_F(TouchTest, NodeMayRemoveItselfFromItsOwnListener) {
    bool destroyed = false;
    Node* button = enginetest::Recorder<Node>::create("button", nullptr, &destroyed);
    scene->addChild(button);
    auto* l = EventListenerTouchOneByOne::create();
    // Captures a plain pointer on purpose: a counted one would keep the button alive and the
    // destroyed flag would never be set.
    l->onTouchBegan = [button](Touch*, Event*) {
        button->removeFromParent();
        button->setVisible(false);  // still alive during the call
        return true;
    };
    l->onTouchEnded = [this](Touch*, Event*) { log.push_back("ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, button);
    nodeWithListener(scene, -1, "below");
    // Without this the pool's reference would outlast the dispatch and the button would not be
    // destroyed when the call returns.
    AutoreleasePool::instance().clear();  // the scene is the button's only owner

    director()->injectTouchBegan(0, Vec2(10, 10));
    EXPECT_TRUE(destroyed);
    // The button's listener answered true, yet it went with its node, so "ended" must not be
    // logged; "below" still gets both phases of its own claim.
    director()->injectTouchEnded(0, Vec2(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"below.began", "below.ended"}));
}

}  // namespace
