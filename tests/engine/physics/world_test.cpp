// Bodies following their nodes, geometry in parent space, and the world's life-cycle rules:
// nothing changes inside a step, and separate fires for every way a touching pair can end.
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

// Takes width and height as plain numbers for the cases below. The offset shifts the shape away
// from the body's position; left at zero, the shape is centred on it.
PhysicsBody* box(float w, float h, bool dynamic, const Vec2& offset = Vec2()) {
    return boxBody(Size(w, h), dynamic, offset);
}

using World = PhysicsFixture;

// Body a spans x 95 to 105 and b spans 103 to 113, so they start with an overlap of 2. The first
// step must report begin, pre and post in that order and push a to the left, because only a is
// dynamic.
TEST_F(World, PushedPairRunsEveryCallbackAndSeparatesWhenMovedApart) {
    Node* a = addNode("a", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    Node* b = addNode("b", Vec2(108, 100), Size(10, 10), box(10, 10, false));
    step();
    // Stops the test here when events are missing, since the next lines read the first three
    // entries by index.
    ASSERT_GE(events.size(), 3u);
    // The log names a pair alphabetically, not by order of joining: other tests expect "begin
    // enemy hero" although the hero joined first.
    EXPECT_EQ(events[0], "begin a b");
    EXPECT_EQ(events[1], "pre a b");
    EXPECT_EQ(events[2], "post a b");
    EXPECT_LT(a->getPositionX(), 100.f) << "the dynamic body was pushed out and moved its node";
    // Moving the node by code ends the contact only at the next step, where the pair is found
    // apart.
    b->setPosition(300, 300);
    step();
    EXPECT_EQ(events.back(), "separate a b");
    EXPECT_EQ(count("begin"), 1);
}

// A shape is measured in the units of its node's parent: the parent's scale changes its world
// size, the node's own scale does not.
TEST_F(World, ShapesKeepTheirSizeInParentSpace) {
    struct Case {
        const char* what;
        float nodeScale, parentScale;
        float otherX;  // world x of a 10 x 10 box beside a 10 x 10 box at x 100
        bool touch;
    };
    // Two boxes of half width 5 meet at a distance of 10, so x 109 overlaps by 1 and x 111 leaves
    // a gap of 1. Were the node scale of 3 applied, the half widths 15 and 5 would meet at 111
    // too. A parent scale of 2 gives 10 and 5, which meet at 115: 113 touches and 116 does not.
    const Case cases[] = {
        {"node scale is ignored (gap of 1)", 3.f, 1.f, 111.f, false},
        {"node scale is ignored (overlap of 1)", 3.f, 1.f, 109.f, true},
        {"parent scale doubles the world size", 1.f, 2.f, 113.f, true},
        {"parent scale doubles the world size (gap)", 1.f, 2.f, 116.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Node* parent = addScaledParent(c.parentScale);
        // Dividing by the parent's scale keeps the box at world (100, 100) in all cases: under a
        // scale of 2 the node stands at (50, 50).
        Node* a = addNode("a", Vec2(100, 100) / c.parentScale, Size(10, 10), box(10, 10, true), parent);
        a->setScale(c.nodeScale);
        addNode("b", Vec2(c.otherX, 100), Size(10, 10), box(10, 10, false));
        // Refusing the contact leaves the begin in the log but stops the push, so the case
        // measures touching alone.
        beginResult = [](PhysicsContact&) { return false; };
        step();
        EXPECT_EQ(count("begin"), c.touch ? 1 : 0);
        // Both boxes must go before the next case adds its own at the same places. The separate
        // this may log is wiped by the clear at the top of the loop.
        parent->removeFromParent();
        root->removeChildByName("b");
    }
}

TEST_F(World, BodyFollowsTheNodesCentreRotationAndOffset) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float rotation;
        Vec2 offset;
        Vec2 probe;  // world centre of a 4 x 4 probe
        bool touch;
    };
    // A 40 x 4 bar whose node content is 40 x 4, node position (100, 100).
    const Case cases[] = {
        {"centred bar reaches 20 to the right", {0.5f, 0.5f}, 0.f, {}, {119, 100}, true},
        {"centred bar does not reach above", {0.5f, 0.5f}, 0.f, {}, {100, 115}, false},
        {"turned clockwise 90 degrees it reaches above", {0.5f, 0.5f}, 90.f, {}, {100, 115}, true},
        {"bottom-left anchor: the body sits on the content's centre", {0.f, 0.f}, 0.f, {}, {139, 102}, true},
        {"offset moves the shape", {0.5f, 0.5f}, 0.f, {0, 30}, {100, 130}, true},
        {"offset moves the shape away", {0.5f, 0.5f}, 0.f, {0, 30}, {119, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Node* bar = addNode("bar", Vec2(100, 100), Size(40, 4), box(40, 4, false, c.offset));
        // Anchor and rotation are set after the body has joined, so the step has to take them from
        // the node rather than from what held at joining.
        bar->setAnchorPoint(c.anchor);
        bar->setRotation(c.rotation);
        addNode("probe", c.probe, Size(4, 4), box(4, 4, true));
        beginResult = [](PhysicsContact&) { return false; };
        step();
        EXPECT_EQ(count("begin"), c.touch ? 1 : 0);
        root->removeAllChildren();
    }
}

// A fixed body must be found at its node's present place, whether the node itself moved or a
// parent carried it along.
TEST_F(World, MovedFixedBodiesAreFoundWhereTheyAreNow) {
    Node* hero = addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    Node* wall = addNode("wall", Vec2(200, 100), Size(10, 10), box(10, 10, false));
    beginResult = [](PhysicsContact&) { return false; };
    step();
    EXPECT_EQ(count("begin"), 0);
    // The wall now spans 100 to 110 and overlaps the hero, which spans 95 to 105, by 5.
    wall->setPosition(105, 100);  // moved by code into the hero
    step();
    EXPECT_EQ(count("begin"), 1);
    // Scrolling the layer that holds both keeps the pair touching: no separate, no new begin.
    for (int i = 0; i < 30; ++i) {
        // No space node is set, so the bodies stand in world space and this shifts both by 7 a
        // step, 210 in all. That is far more than their size, yet their distance never changes.
        root->setPosition(root->getPosition() + Vec2(-7, 0));
        step();
    }
    EXPECT_EQ(count("begin"), 1);
    EXPECT_EQ(count("separate"), 0);
    EXPECT_EQ(hero->getPosition(), Vec2(100, 100)) << "an ignored pair never pushes";
}

// With a space node, body positions are in that node's units, so scrolling or scaling it leaves
// them unchanged. Bodies elsewhere in the scene are converted into the same space.
TEST_F(World, ASpaceNodeKeepsItsBodiesStillWhileItScrolls) {
    // The layer holding the bodies is scaled and scrolled; the simulation runs in its space.
    root->setScale(2.f);
    world->setSpaceNode(root);
    Node* hero = addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    Node* wall = addNode("wall", Vec2(108, 100), Size(10, 10), box(10, 10, false));
    Node* far = addNode("far", Vec2(300, 100), Size(10, 10), box(10, 10, false));
    step();
    EXPECT_EQ(count("begin"), 1);
    EXPECT_LT(hero->getPositionX(), 100.f) << "a push moves the node in its parent's units";
    // Read after the push, so that the jump below starts from where the hero really stands, a
    // little left of 100.
    const Vec2 heroAt = hero->getPosition();
    for (int i = 0; i < 10; ++i) {
        root->setPosition(root->getPosition() + Vec2(-7, 3));
        step();
    }
    EXPECT_EQ(wall->getPhysicsBody()->getPosition(), Vec2(108, 100)) << "positions are in the space node's units";
    EXPECT_EQ(far->getPhysicsBody()->getPosition(), Vec2(300, 100));
    EXPECT_EQ(count("separate"), 0);
    // The hero lands slightly left of 300, still well inside the reach of "far", which spans 295
    // to 305 in the layer's units.
    hero->setPosition(heroAt + Vec2(200, 0));  // onto "far", in the layer's units
    step();
    EXPECT_EQ(count("begin far hero"), 1);

    // A body outside the space node meets them where they are drawn.
    events.clear();
    Node* outsider = Node::create();
    outsider->setName("outsider");
    outsider->setContentSize(Size(4, 4));
    outsider->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The outsider hangs below the scene, outside the scaled layer, so the wall's centre has to be
    // turned into world units to put it on top of the wall.
    outsider->setPosition(root->convertToWorldSpace(Vec2(108, 100)));
    outsider->setPhysicsBody(box(4, 4, true));
    scene->addChild(outsider);
    // Set only now, because the hero's contacts above needed their push. Refusing this one keeps
    // the outsider on the wall for the change of space that follows.
    beginResult = [](PhysicsContact&) { return false; };
    step();
    EXPECT_EQ(count("begin outsider wall"), 1);

    // Back to world space: every body is placed afresh and the pairs hold.
    world->setSpaceNode(nullptr);
    step();
    EXPECT_EQ(count("separate"), 0);
    // The wall's node has not moved inside its layer, so its world position follows from the
    // layer's scale and scroll alone. The conversion rounds, hence the tolerance where the checks
    // above were exact.
    const Vec2 wallInWorld = root->convertToWorldSpace(Vec2(108, 100));
    EXPECT_NEAR(wall->getPhysicsBody()->getPosition().x, wallInWorld.x, 1e-3f);
    EXPECT_NEAR(wall->getPhysicsBody()->getPosition().y, wallInWorld.y, 1e-3f);
}

TEST_F(World, EveryEndOfATouchingPairFiresSeparate) {
    struct Case {
        const char* what;
        std::function<void(Node* hero, Node* wall)> end;
    };
    // The first three ways take a body out of the world; the last leaves both in it and only
    // breaks the overlap.
    const Case cases[] = {
        {"body taken from its node", [](Node* h, Node*) { h->setPhysicsBody(nullptr); }},
        {"node removed from the scene", [](Node*, Node* w) { w->removeFromParent(); }},
        {"body removed from the world", [](Node* h, Node*) { h->getPhysicsBody()->removeFromWorld(); }},
        {"the pair moves apart", [](Node* h, Node*) { h->setPosition(400, 400); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Node* hero = addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
        Node* wall = addNode("wall", Vec2(105, 100), Size(10, 10), box(10, 10, false));
        // A push could part the pair before the case ends it; a refused contact keeps the overlap
        // of 5.
        beginResult = [](PhysicsContact&) { return false; };
        step();
        c.end(hero, wall);
        // The pair that merely moved apart is noticed only by a step, so one runs for all cases
        // before the count.
        step();
        EXPECT_EQ(count("separate"), 1);
        EXPECT_EQ(events.back(), "separate hero wall") << "the separate callback still names both nodes";
        root->removeAllChildren();
        // Clearing the scene and stepping again must not report a pair that has already ended a
        // second time.
        step();
        EXPECT_EQ(count("separate"), 1);
    }
    EXPECT_EQ(world->getBodyCount(), 0u);
}

// The hero spans 95 to 105 and overlaps the enemy (100 to 110) and the coin (90 to 100) by 5 each,
// so one step brings two begins, and both callbacks ask for changes to the world.
TEST_F(World, RemovalsInsideCallbacksWaitForTheStepsEnd) {
    Node* hero = addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    addNode("enemy", Vec2(105, 100), Size(10, 10), box(10, 10, false));
    addNode("coin", Vec2(95, 100), Size(10, 10), box(10, 10, false));
    std::size_t bodiesDuringCallback = 0;
    beginResult = [&](PhysicsContact& c) {
        // What the game does on contact: knock the other away, take bodies off, add a new one.
        Node* a = c.getShapeA()->getBody()->getNode();
        Node* b = c.getShapeB()->getBody()->getNode();
        // Either shape of the contact may be the hero's, so the other one is picked by comparing
        // nodes.
        Node* other = a == hero ? b : a;
        bodiesDuringCallback = world->getBodyCount();
        // The two removals differ: the enemy's node stays in the scene without a body, while the
        // coin's node leaves and takes its body along.
        if (other->getName() == "enemy") other->setPhysicsBody(nullptr);
        if (other->getName() == "coin") other->removeFromParent();
        addNode("star", Vec2(300, 300), Size(10, 10), box(10, 10, true));
        return false;
    };
    step();
    EXPECT_EQ(count("begin"), 2);
    EXPECT_EQ(bodiesDuringCallback, 3u) << "the world did not change inside the step";
    EXPECT_EQ(count("separate"), 2) << "both removed pairs separated once the step was over";
    // Three bodies, less the enemy's and the coin's, plus one star from each of the two begins,
    // make three again. The stars join too late to add begins of their own.
    EXPECT_EQ(world->getBodyCount(), 3u) << "hero and the two stars added from the callbacks";
    EXPECT_EQ(root->getChildByName("coin"), nullptr);
}

// Removing the hero ends two pairs at once, and the callback for the first removes a body while
// the other pair is still being dealt with. Each pair must still be reported once, not twice and
// not dropped.
TEST_F(World, SeparateCallbacksMayRemoveMoreBodies) {
    Node* hero = addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    Node* a = addNode("a", Vec2(105, 100), Size(10, 10), box(10, 10, false));
    addNode("b", Vec2(95, 100), Size(10, 10), box(10, 10, false));
    beginResult = [](PhysicsContact&) { return false; };
    step();
    // The first separate removes the other touching body from within the callback.
    onSeparate = [&](PhysicsContact&) {
        // The callback runs for both pairs, and by the second run "b" is gone from the scene, so
        // the lookup may return null.
        if (Node* b = root->getChildByName("b")) b->removeFromParent();
    };
    // No step is running, so the separates fire within this call and can be counted right after
    // it.
    hero->removeFromParent();
    EXPECT_EQ(count("separate"), 2);
    EXPECT_EQ(world->getBodyCount(), 1u);
    EXPECT_TRUE(a->getPhysicsBody() != nullptr);
}

TEST_F(World, AQueuedFunctionThatRemovesABodyRunsTheRestOfTheQueueThen) {
    // Removing a body outside the step fires its separate callbacks and runs whatever is queued
    // at once: here the second function, before the first has returned.
    addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    addNode("enemy", Vec2(105, 100), Size(10, 10), box(10, 10, false));
    beginResult = [&](PhysicsContact&) {
        world->addPostStepCallback([&] {
            events.push_back("first in");
            // The nested removal fires the separate and then "second" before it returns, which is
            // why "first out" comes last in the expected order.
            if (Node* enemy = root->getChildByName("enemy")) enemy->removeFromParent();
            events.push_back("first out");
        });
        world->addPostStepCallback([&] { events.push_back("second"); });
        return false;
    };
    step();
    const std::vector<std::string> expected = {"begin enemy hero", "first in", "separate enemy hero", "second",
                                               "first out"};
    EXPECT_EQ(events, expected);
    events.clear();
    step();
    EXPECT_TRUE(events.empty()) << "each queued function ran once";
    EXPECT_EQ(world->getBodyCount(), 1u);
}

TEST_F(World, NodeReenteringTheSceneTouchesAgain) {
    addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    Node* wall = addNode("wall", Vec2(105, 100), Size(10, 10), box(10, 10, false));
    beginResult = [](PhysicsContact&) { return false; };
    step();
    // Holds the node while it has no parent. With no step between leaving and entering, the world
    // must still treat the return as a new pair: one separate, then a second begin.
    wall->retain();
    wall->removeFromParent();
    root->addChild(wall);
    wall->release();
    step();
    EXPECT_EQ(count("begin"), 2);
    EXPECT_EQ(count("separate"), 1);
}

TEST_F(World, AFixedBodyMovedToAnotherParentFollowsItsNewParent) {
    // The step passes over fixed bodies whose nodes stay still below the space node; a node
    // given another parent (leaving and entering again, between steps or from a contact
    // callback) must be placed from that parent from then on.
    struct Case {
        const char* what;
        bool fromCallback;
    };
    const Case cases[] = {{"between steps", false}, {"from a contact callback", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        events.clear();
        // The callback left by the previous case refers to that case's local variables, which no
        // longer exist, so it must go before anything can touch.
        beginResult = nullptr;
        world->setSpaceNode(root);
        Node* shifted = Node::create();
        // This offset puts the crate, at (300, 100) in its own units, exactly on the hero at (100,
        // 100) once it is below this node.
        shifted->setPosition(-200, 0);
        root->addChild(shifted);
        addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
        Node* crate = addNode("crate", Vec2(300, 100), Size(10, 10), box(10, 10, false));
        Node* post = addNode("post", Vec2(100, 300), Size(10, 10), box(10, 10, false));
        auto move = [&] {
            crate->retain();
            crate->removeFromParent();
            shifted->addChild(crate);
            crate->release();
        };
        // Gives the step the chance to start passing over the still crate before its parent
        // changes.
        step(2);
        ASSERT_EQ(count("begin"), 0);
        if (c.fromCallback) {
            beginResult = [&](PhysicsContact&) {
                // The callback also runs when the crate itself meets the hero; the check on the
                // parent makes the move happen once.
                if (crate->getParent() == root) move();
                return false;
            };
            post->setPosition(100, 105);  // touches the hero: its begin moves the crate
            step();
            // Takes the post off the hero again, so that the crate is the only body left on it in
            // the steps that follow.
            post->setPosition(100, 300);
        } else {
            move();
        }
        step(2);
        EXPECT_EQ(crate->getPhysicsBody()->getPosition(), Vec2(100, 100));
        EXPECT_EQ(count("begin crate hero"), 1) << "the crate now stands on the hero";
    }
}

// The factories answer unusable sizes and outlines with null instead of a body, so callers have to
// check the result.
TEST_F(World, UnusableGeometryIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(PhysicsBody::createBox(Size(0, 10)), nullptr);
    EXPECT_EQ(PhysicsBody::createBox(Size(nan, 10)), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(-1), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon({{0, 0}, {10, 0}}), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon({{0, 0}, {10, 0}, {20, 0}}), nullptr) << "collinear";
    // The point (5, 5) cuts a notch of area 25 into a 10 x 10 square. The hull drops it, leaving
    // four points and an area of 100 rather than 75.
    PhysicsBody* poly = PhysicsBody::createPolygon({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}});
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->getFirstShape()->getPoints().size(), 4u) << "the concave point leaves the hull";
    EXPECT_FLOAT_EQ(poly->getFirstShape()->getArea(), 100.f);
}

TEST_F(World, NonFiniteNodesAndKindChangesDoNotUpsetTheSimulation) {
    PhysicsBody* body = box(10, 10, true);
    Node* n = addNode("n", Vec2(100, 100), Size(10, 10), body);
    addNode("wall", Vec2(105, 100), Size(10, 10), box(10, 10, false));
    // Set before the first step, so the simulation meets the infinite position straight away.
    n->setPosition(std::numeric_limits<float>::infinity(), 0);
    step();
    n->setPosition(100, 100);
    body->setDynamic(false);
    step();
    // Going from fixed back to dynamic must give the body a mass again, and the pair may be
    // reported only once over all three steps.
    body->setDynamic(true);
    body->setRotationEnable(true);
    step();
    EXPECT_GT(body->getMass(), 0.f);
    EXPECT_EQ(count("begin"), 1);
}

TEST_F(World, AStillFixedBodyBelowTheSpaceNodeTakesAChangeOfKind) {
    // The step passes over fixed bodies whose nodes stay still in the space node; a change of
    // kind must still reach them.
    world->setSpaceNode(root);
    Node* hero = addNode("hero", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    Node* crate = addNode("crate", Vec2(108, 100), Size(10, 10), box(10, 10, false));
    step(3);
    EXPECT_EQ(crate->getPosition(), Vec2(108, 100)) << "a fixed body is never pushed";
    // The steps above pushed the hero away, so it is put back to restore the overlap of 2. The
    // crate's node is left untouched, so only the change of kind can bring its body to the step's
    // notice.
    hero->setPosition(100, 100);
    crate->getPhysicsBody()->setDynamic(true);
    step();
    EXPECT_GT(crate->getPositionX(), 108.f) << "made dynamic, it is pushed away from the hero";
}

// A body joins a world only through a scene that has one. In this scene, entered by hand, it must
// stay without a world even though its node is on stage.
TEST_F(World, BodiesOfAPhysicsFreeSceneStayOutOfAnyWorld) {
    Scene* plain = Scene::create();
    plain->retain();
    Node* n = Node::create();
    PhysicsBody* body = box(10, 10, true);
    n->setPhysicsBody(body);
    plain->addChild(n);
    plain->onEnter();
    EXPECT_EQ(body->getWorld(), nullptr);
    plain->onExit();
    plain->release();
}

TEST_F(World, DynamicBodiesFallUnderGravityAndMoveTheirNodes) {
    world->setGravity(Vec2(0, -100));
    Node* n = addNode("n", Vec2(100, 100), Size(10, 10), box(10, 10, true));
    // Falling from rest twice gives a drop of 2·g·DT². Were the speed of the first step kept, the
    // second would fall twice as far and the total would be 3·g·DT².
    step(2);
    // Velocity is reset from the node every step: each step falls g·dt² from rest.
    EXPECT_NEAR(n->getPositionY(), 100.f - 2 * 100.f * DT * DT, 1e-3f);
}

}  // namespace
}  // namespace engine::test
