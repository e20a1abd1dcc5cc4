// A fixed body straight below the space node whose node has only moved is placed from the node's
// position alone. Whatever else happens to the node between steps, the body must stand exactly,
// to the bit, where a full placement from the node's transform puts it.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {


// What happens to a node before a step.
using Change = std::function<void(Node&)>;

Change moveBy(Vec2 d) {
    return [d](Node& n) { n.setPosition(n.getPosition() + d); };
}
Change moveTo(Vec2 p) {
    return [p](Node& n) { n.setPosition(p); };
}

struct Case {
    const char* what;
    Change setup;                 // before the body joins
    std::vector<Change> changes;  // one before each step
};

using SlidPlacement = PhysicsFixture;

TEST_F(SlidPlacement, AMovedBodyStandsWhereAFullPlacementPutsIt) {
    const Vec2 step1(0.1f, -0.3f);  // not held exactly by floats, so that any other rounding shows
    const Change none = [](Node&) {};
    // Anchored off centre, so that the node's scale and turn move its content's centre.
    const Change offCentre = [](Node& n) { n.setAnchorPoint(Vec2(0.2f, 0.35f)); };
    const Change turned = [](Node& n) {
        n.setRotation(30.f);
        n.setPosition(n.getPosition() + Vec2(0.7f, 0.f));
    };
    const Case cases[] = {
        {"moved only", none, {moveBy(step1), moveBy(step1), moveBy(Vec2(-51.7f, 13.1f)), moveBy(step1)}},
        {"moved while turned", [](Node& n) { n.setRotation(-12.5f); }, {moveBy(step1), moveBy(step1), moveBy(step1)}},
        {"moved while scaled and anchored off centre",
         [](Node& n) {
             n.setScale(1.7f);
             n.setAnchorPoint(Vec2(0.3f, 0.9f));
         },
         {moveBy(step1), moveBy(step1)}},
        // Each of these changes more than the position between two moves; the body must not go on
        // from what it kept of the node before.
        {"turned between moves", offCentre, {moveBy(step1), moveBy(step1), turned, moveBy(step1), moveBy(step1)}},
        {"scaled between moves", offCentre,
         {moveBy(step1), moveBy(step1), [](Node& n) { n.setScale(0.6f); }, moveBy(step1)}},
        {"anchor moved between moves", offCentre,
         {moveBy(step1), moveBy(step1), [](Node& n) { n.setAnchorPoint(Vec2(0.f, 1.f)); }, moveBy(step1)}},
        {"resized between moves", offCentre,
         {moveBy(step1), moveBy(step1), [](Node& n) { n.setContentSize(Size(13.3f, 71.f)); }, moveBy(step1)}},
        {"anchor ignored between moves", offCentre,
         {moveBy(step1), moveBy(step1), [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }, moveBy(step1)}},
        // A node that cannot be placed leaves its body where it was, and is placed again once it can.
        {"moved to a position that is not finite and back", offCentre,
         {moveBy(step1), moveBy(step1), moveTo(Vec2(NAN, 40.f)), moveTo(Vec2(INFINITY, 40.f)), moveTo(Vec2(90.f, 40.f)),
          moveBy(step1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        world->setSpaceNode(root);
        Node* moved = addNode("moved", Vec2(123.456f, 78.9f), Size(37.3f, 12.9f), boxBody(Size(30, 10), false));
        c.setup(*moved);
        step();
        Vec2 want = moved->getPhysicsBody()->getPosition();
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            SCOPED_TRACE("change " + std::to_string(i));
            c.changes[i](*moved);
            step();
            // A full placement: the content's centre through the node's transform to the space node.
            const Size& cs = moved->getContentSize();
            const Vec2 full = moved->getNodeToParentTransform()
                                  .then(AffineTransform::IDENTITY)
                                  .apply(Vec2(cs.width * 0.5f, cs.height * 0.5f));
            if (std::isfinite(full.x) && std::isfinite(full.y)) want = full;
            const Vec2 at = moved->getPhysicsBody()->getPosition();
            EXPECT_TRUE(sameBits(at.x, want.x) && sameBits(at.y, want.y))
                << at.x << "," << at.y << " against " << want.x << "," << want.y;
            EXPECT_TRUE(sameBits(moved->getPhysicsBody()->getAngle(), -moved->getRotation() * DEG_TO_RAD));
        }
    }
}

TEST_F(SlidPlacement, ABodyMovedOutOfTheSpaceNodeIsPlacedThroughItsNewParents) {
    // The same moves under the space node and then under a scaled child of it, against a body
    // that lived under that child all along.
    world->setSpaceNode(root);
    Node* inner = addScaledParent(2.f);
    inner->setPosition(Vec2(17.3f, -4.1f));
    Node* moved = addNode("moved", Vec2(60.3f, 50.1f), Size(10, 10), boxBody(Size(10, 10), false));
    Node* twin = addNode("twin", Vec2(60.3f, 50.1f), Size(10, 10), boxBody(Size(10, 10), false), inner);
    step();
    for (int i = 0; i < 3; ++i) {
        moved->setPosition(moved->getPosition() + Vec2(0.1f, 0.2f));
        step();
    }
    RefPtr<Node> keep(moved);
    moved->removeFromParent();
    moved->setPosition(twin->getPosition());
    inner->addChild(moved);
    step();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        moved->setPosition(moved->getPosition() + Vec2(0.1f, 0.2f));
        twin->setPosition(twin->getPosition() + Vec2(0.1f, 0.2f));
        step();
        const Vec2 at = moved->getPhysicsBody()->getPosition(), want = twin->getPhysicsBody()->getPosition();
        EXPECT_TRUE(sameBits(at.x, want.x) && sameBits(at.y, want.y))
            << at.x << "," << at.y << " against " << want.x << "," << want.y;
    }
}

}  // namespace
}  // namespace engine::test
