// A box is handed to the simulation as its four corners, without the convex hull the
// simulation would otherwise work out from them. The polygon it ends up with must be exactly
// the one that hull gives (same vertices, same order: contacts and their order depend on it),
// whatever the size and offset, including corners that rounding to floats collapses.
#include <chipmunk/chipmunk.h>

#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsNative.h"

namespace engine::test {
namespace {

struct BoxCase {
    const char* what;
    Size size;
    Vec2 offset;
};

// The simulation's polygon of the body's only shape, in body coordinates.
std::vector<cpVect> polygonOf(PhysicsWorld& world, PhysicsBody& body) {
    struct Found {
        const PhysicsShape* shape;
        cpShape* native = nullptr;
    } found{body.getFirstShape()};
    cpSpaceEachShape(
        PhysicsWorldAccess::impl(world).space,
        [](cpShape* s, void* data) {
            auto* f = static_cast<Found*>(data);
            if (cpShapeGetUserData(s) == f->shape) f->native = s;
        },
        &found);
    std::vector<cpVect> out;
    if (!found.native) return out;
    for (int i = 0; i < cpPolyShapeGetCount(found.native); ++i) out.push_back(cpPolyShapeGetVert(found.native, i));
    return out;
}

using BoxShape = PhysicsFixture;

TEST_F(BoxShape, CornersAreTheHullTheSimulationWouldWorkOut) {
    const BoxCase cases[] = {
        {"square", Size(10, 10), Vec2()},
        {"wide and flat", Size(640, 0.5f), Vec2()},
        {"tall and thin", Size(0.001f, 300), Vec2()},
        {"odd sizes off the centre", Size(33.3f, 7.1f), Vec2(-12.25f, 40.5f)},
        {"far off the centre", Size(3, 7), Vec2(1e6f, -1e6f)},
        {"narrower than a float step at its offset", Size(0.01f, 5), Vec2(1e6f, 0)},
        {"flatter than a float step at its offset", Size(5, 0.01f), Vec2(0, -1e6f)},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsBody* body = PhysicsBody::createBox(c.size, PhysicsMaterial(1, 0, 0), c.offset);
        ASSERT_NE(body, nullptr);
        body->setDynamic(false);
        addNode(c.what, Vec2(100, 100), c.size, body);
        std::vector<cpVect> corners;
        for (const Vec2& p : body->getFirstShape()->getPoints()) corners.push_back(toCp(p));
        std::vector<cpVect> hull(corners.size());
        hull.resize(std::size_t(cpConvexHull(int(corners.size()), corners.data(), hull.data(), nullptr, 0.0)));
        const std::vector<cpVect> made = polygonOf(*world, *body);
        ASSERT_EQ(made.size(), hull.size());
        for (std::size_t i = 0; i < hull.size(); ++i) {
            EXPECT_EQ(made[i].x, hull[i].x) << "vertex " << i;
            EXPECT_EQ(made[i].y, hull[i].y) << "vertex " << i;
        }
    }
}

}  // namespace
}  // namespace engine::test
