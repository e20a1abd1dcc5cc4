// A body's simulation body is held in place beside the body's own record: it must start exactly
// as the simulation would make one, and bodies of one or several shapes of every kind must join,
// collide and go away as before.
#include <chipmunk/chipmunk.h>

#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsNative.h"

namespace engine::test {
namespace {

struct BodyNativeAccess : PhysicsBody {
    static cpBody* of(PhysicsBody& body) { return static_cast<BodyNativeAccess&>(body).native_->body; }
};

using BodyNative = PhysicsFixture;

TEST_F(BodyNative, StartsAsTheSimulationWouldMakeIt) {
    RefPtr<PhysicsBody> body(PhysicsBody::create());
    cpBody* held = BodyNativeAccess::of(*body);
    cpBody* made = cpBodyNew(1.0, INFINITY);
    EXPECT_EQ(cpBodyGetType(held), cpBodyGetType(made));
    EXPECT_EQ(cpBodyGetMass(held), cpBodyGetMass(made));
    EXPECT_EQ(cpBodyGetMoment(held), cpBodyGetMoment(made));
    EXPECT_EQ(cpBodyGetAngle(held), cpBodyGetAngle(made));
    EXPECT_EQ(cpBodyGetAngularVelocity(held), cpBodyGetAngularVelocity(made));
    EXPECT_EQ(cpBodyGetTorque(held), cpBodyGetTorque(made));
    for (auto get : {cpBodyGetPosition, cpBodyGetVelocity, cpBodyGetForce, cpBodyGetCenterOfGravity}) {
        EXPECT_EQ(get(held).x, get(made).x);
        EXPECT_EQ(get(held).y, get(made).y);
    }
    EXPECT_EQ(cpBodyIsSleeping(held), cpBodyIsSleeping(made));
    EXPECT_EQ(cpBodyGetSpace(held), nullptr);
    EXPECT_EQ(cpBodyGetUserData(held), body.get());
    cpBodyFree(made);
}

// Each case gives a fixed body its shapes, side by side along x; a probe dropped on each shape
// must meet the body there.
TEST_F(BodyNative, BodiesOfEveryShapeJoinCollideAndGo) {
    const std::vector<Vec2> octagon{{10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {0, -10}, {7, -7}};
    using Add = std::function<void(PhysicsBody&, const Vec2&)>;
    const Add box = [](PhysicsBody& b, const Vec2& at) { b.addBox(Size(20, 20), PhysicsMaterial(), at); };
    const Add circle = [](PhysicsBody& b, const Vec2& at) { b.addCircle(10, PhysicsMaterial(), at); };
    const Add polygon = [&](PhysicsBody& b, const Vec2& at) { b.addPolygon(octagon, PhysicsMaterial(), at); };
    struct Case {
        const char* what;
        std::vector<Add> shapes;
        float parentScale;  // the body's node below a scaled parent: the geometry is rebuilt on joining
    };
    const Case cases[] = {
        {"a box", {box}, 1.f},
        {"a circle", {circle}, 1.f},
        {"a polygon of eight points", {polygon}, 2.f},
        {"a circle, a box and a polygon", {circle, box, polygon}, 1.f},
        {"a polygon, a circle and a box, scaled", {polygon, circle, box}, 2.f},
    };
    constexpr float GAP = 40.f;  // between the shapes' centres, parent units
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        Node* parent = addScaledParent(c.parentScale);
        PhysicsBody* body = PhysicsBody::create();
        for (std::size_t i = 0; i < c.shapes.size(); ++i) c.shapes[i](*body, Vec2(GAP * float(i), 0.f));
        ASSERT_EQ(body->getShapeCount(), c.shapes.size());
        body->setDynamic(false);
        body->setContactTestBitmask(PhysicsBody::MASK_ALL);
        addNode("body", Vec2(50, 100), Size(), body, parent);
        for (std::size_t i = 0; i < c.shapes.size(); ++i) {
            PhysicsBody* probe = PhysicsBody::createBox(Size(4, 4));
            probe->setContactTestBitmask(PhysicsBody::MASK_ALL);
            addNode("probe" + std::to_string(i), Vec2(50.f + GAP * float(i), 100.f), Size(), probe, parent);
        }
        step();
        for (std::size_t i = 0; i < c.shapes.size(); ++i)
            EXPECT_EQ(count("begin body probe" + std::to_string(i)), 1) << "shape " << i;
        parent->removeFromParent();
        step();
        EXPECT_EQ(count("separate"), int(c.shapes.size()));
    }
}

}  // namespace
}  // namespace engine::test
