// A dynamic body is placed from its node before every step and gives back only what a solved
// contact did to it: it turns whenever its node turns, and one left alone (or touching only
// through ignored contacts) keeps its node exactly where it was.
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

PhysicsBody* box(const Size& size, bool dynamic) { return boxBody(size, dynamic); }

using DynamicPlacement = PhysicsFixture;

TEST_F(DynamicPlacement, ABodyTurnsWithItsNodeAtEveryStep) {
    // A long thin bar reaches the probe above its centre only while it stands upright.
    world->setSpaceNode(root);
    Node* bar = addNode("bar", Vec2(100, 100), Size(40, 2), box(Size(40, 2), true));
    addNode("probe", Vec2(100, 115), Size(4, 4), box(Size(4, 4), false));
    beginResult = [](PhysicsContact&) { return false; };
    struct Turn {
        float rotation;  // degrees, the node's
        bool touching;
    };
    const Turn turns[] = {{0, false}, {90, true}, {0, false}, {-90, true}, {-0.f, false}, {45, false}, {90, true}};
    for (const Turn& t : turns) {
        SCOPED_TRACE("rotation " + std::to_string(t.rotation));
        bar->setRotation(t.rotation);
        step();
        EXPECT_EQ(count("begin") - count("separate"), t.touching ? 1 : 0);
        EXPECT_NEAR(bar->getPhysicsBody()->getAngle(), -t.rotation * DEG_TO_RAD, 1e-6f);
        EXPECT_EQ(bar->getRotation(), t.rotation) << "locked rotation: the node is never turned back";
    }
}

TEST_F(DynamicPlacement, OnlyASolvedContactMovesTheNode) {
    struct Case {
        const char* what;
        bool touching;
        bool pushes;  // the begin callbacks allow the push
    };
    const Case cases[] = {
        {"alone", false, false},
        {"touching, contact ignored", true, false},
        {"touching, contact solved", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        world->setSpaceNode(root);
        beginResult = [&](PhysicsContact&) { return c.pushes; };
        // Coordinates that floats cannot hold exactly, so that any round trip would show.
        const Vec2 start(100.3f, 200.7f);
        Node* hero = addNode("hero", start, Size(10, 10), box(Size(10, 10), true));
        addNode("wall", c.touching ? Vec2(108.1f, 200.7f) : Vec2(300, 300), Size(10, 10), box(Size(10, 10), false));
        step(10);
        if (c.pushes) {
            EXPECT_LT(hero->getPositionX(), start.x);
        } else {
            EXPECT_EQ(hero->getPosition(), start);
            EXPECT_EQ(hero->getPhysicsBody()->getPosition(), start);
            EXPECT_EQ(hero->getPhysicsBody()->getAngle(), 0.f);
        }
        EXPECT_EQ(count("begin") > 0, c.touching);
    }
}

}  // namespace
}  // namespace engine::test
