// Fixed bodies moved without re-indexing their shapes.
//
// Moving a fixed body means moving its simulation body and taking its shapes out of the
// simulation's static index and putting them back (cpSpaceReindexShapesForBody). Only dynamic
// shapes ever look into the static index (two fixed bodies never meet), and there are few of
// them, so a fixed body whose node moves far from every dynamic body only records its new
// placement and is marked stale. Its simulation body, its shapes' boxes and world geometry
// (which the simulation caches only when it indexes a shape) and its place in the index then
// still describe where it was indexed: the "indexed box". Its PhysicsBody reports the new
// placement.
//
// Why a stale body can never be seen wrongly: the collision detection tests each candidate pair's
// cached boxes before anything else and drops a pair whose boxes do not meet. Just before each
// step's detection every stale body whose indexed box or current box comes within
// STALE_MARGIN of a dynamic body's box is re-indexed; for any other, both the box the simulation
// sees and the box it would see after re-indexing miss every dynamic shape, so neither finds a
// pair, and the body is found exactly where it is once a dynamic body comes near. Nothing else
// reads the static index or a fixed shape's box: adding a shape caches and indexes that shape
// alone, removing one reads no geometry, and contact points and the solver read only bodies of
// pairs the detection found. Changing the simulation's space rebuilds every body's geometry,
// which re-indexes it; a body's change of kind re-indexes it first.
#include <cmath>

#include "engine/physics/PhysicsNative.h"

namespace engine {

namespace {

// World units. Dynamic bodies are placed at rest before every step, so between the test here and
// the detection they do not move at all (a body in motion makes every stale body re-indexed).
// The box tested for a stale body that kept its angle is its indexed box moved by the body's
// translation, which differs from the box the simulation would compute by the rounding of a
// few double additions (~1e-10 units at the coordinates of a stage); one unit covers that with
// room to spare and costs only the odd extra re-indexing next to a dynamic body.
constexpr double STALE_MARGIN = 1.0;

cpBB shapesBox(const PhysicsBodyNative& native) {
    cpBB box = cpShapeGetBB(native.shapes.front());
    for (std::size_t i = 1; i < native.shapes.size(); ++i) box = cpBBMerge(box, cpShapeGetBB(native.shapes[i]));
    return box;
}

// How far any point of the body's shapes lies from the body's position, whatever its angle.
double reachOf(const PhysicsBodyNative& native) {
    const cpVect cog = cpBodyGetCenterOfGravity(native.body);
    double reach = 0.0;
    for (cpShape* s : native.shapes) {
        if (static_cast<PhysicsShape*>(cpShapeGetUserData(s))->getType() != PhysicsShape::Type::Circle) {
            double far = 0.0;
            for (int k = 0; k < cpPolyShapeGetCount(s); ++k)
                far = std::fmax(far, cpvlength(cpvsub(cpPolyShapeGetVert(s, k), cog)));
            reach = std::fmax(reach, far + cpPolyShapeGetRadius(s));
        } else {
            reach = std::fmax(reach, cpvlength(cpvsub(cpCircleShapeGetOffset(s), cog)) + cpCircleShapeGetRadius(s));
        }
    }
    return reach;
}

cpBB grown(const cpBB& b) {
    return cpBBNew(b.l - STALE_MARGIN, b.b - STALE_MARGIN, b.r + STALE_MARGIN, b.t + STALE_MARGIN);
}

// A box round the stale body's shapes turned from their indexed angle, at its placement.
__attribute__((noinline)) cpBB turnedBox(PhysicsBodyNative& native) {
    if (native.reach < 0.0) native.reach = reachOf(native);
    return cpBBNewForCircle(toCp(native.placement.center), native.reach);
}

// A box holding the stale body's shapes at its placement.
inline cpBB currentBox(PhysicsBodyNative& native, const StaleEntry& e) {
    if (double(native.placement.angle) != e.indexedAngle) return turnedBox(native);
    const cpBB& was = e.indexedBox;
    const cpVect d = cpvsub(toCp(native.placement.center), e.indexedPosition);
    return cpBBNew(was.l + d.x, was.b + d.y, was.r + d.x, was.t + d.y);
}

// A left edge that is not a number gives the other box's (a box with one meets nothing), or
// none at all when it is the second: a span with one is never passed over.
inline StaleSpan spanOf(const StaleEntry& e) {
    const cpBB& i = e.nearIndexed;
    const cpBB& p = e.nearPlaced;
    return {i.l < p.l ? i.l : p.l, i.r > p.r ? i.r : p.r};
}

void dropSlot(PhysicsWorld::Impl& impl, PhysicsBodyNative& native) {
    std::vector<StaleEntry>& v = impl.stale;
    StaleEntry& slot = v[native.staleSlot];
    slot = v.back();
    slot.native->staleSlot = native.staleSlot;
    v.pop_back();
    impl.staleSpans[native.staleSlot] = impl.staleSpans.back();
    impl.staleSpans.pop_back();
    native.stale = false;
}

void settle(PhysicsBodyNative& native, cpSpace* space) {
    applyPlacement(native);
    cpSpaceReindexShapesForBody(space, native.body);
}

void reindexAllStale(PhysicsWorld::Impl& impl) {
    for (StaleEntry& e : impl.stale) {
        e.native->stale = false;
        settle(*e.native, impl.space);
    }
    impl.stale.clear();
    impl.staleSpans.clear();
}

}  // namespace

namespace {

// Kept apart from a waiting body's next move, which is most marks and needs none of its frame.
__attribute__((noinline)) void markFresh(PhysicsWorld::Impl& impl, PhysicsBodyNative& native) {
    // The simulation's body and shapes are still where they were indexed.
    StaleEntry e;
    e.indexedBox = shapesBox(native);
    e.indexedPosition = cpBodyGetPosition(native.body);
    e.indexedAngle = cpBodyGetAngle(native.body);
    e.native = &native;
    native.reach = -1.0;
    e.nearIndexed = grown(e.indexedBox);
    e.nearPlaced = grown(currentBox(native, e));
    native.stale = true;
    native.staleSlot = uint32_t(impl.stale.size());
    impl.stale.push_back(e);
    impl.staleSpans.push_back(spanOf(e));
}

}  // namespace

void markStale(PhysicsWorld::Impl& impl, PhysicsBodyNative& native) {
    if (!native.stale) {
        markFresh(impl, native);
        return;
    }
    StaleEntry& e = impl.stale[native.staleSlot];
    e.nearPlaced = grown(currentBox(native, e));  // only the placement moved
    impl.staleSpans[native.staleSlot] = spanOf(e);
}

void settleStale(PhysicsWorld::Impl& impl, PhysicsBodyNative& native) {
    if (!native.stale) return;
    dropSlot(impl, native);
    settle(native, impl.space);
}

void forgetStale(PhysicsWorld::Impl& impl, PhysicsBodyNative& native) {
    if (native.stale) dropSlot(impl, native);
}

bool boxForDetection(PhysicsBodyNative& native, cpBB& out) {
    if (cpBodyGetAngularVelocity(native.body) != 0.0 || !cpveql(cpBodyGetVelocity(native.body), cpvzero)) return false;
    out = cpShapeCacheBB(native.shapes.front());
    for (std::size_t i = 1; i < native.shapes.size(); ++i) out = cpBBMerge(out, cpShapeCacheBB(native.shapes[i]));
    return true;
}

void reindexStaleNear(PhysicsWorld::Impl& impl, const std::vector<cpBB>& dynamicBoxes, bool anyInMotion) {
    if (anyInMotion) {
        reindexAllStale(impl);
        return;
    }
    if (dynamicBoxes.empty()) return;
    // Where along x the dynamic boxes lie. A coordinate that is not a number is left out: a box
    // with one meets nothing (every comparison with it fails).
    double left = INFINITY, right = -INFINITY;
    for (const cpBB& d : dynamicBoxes) {
        left = d.l < left ? d.l : left;
        right = d.r > right ? d.r : right;
    }
    std::vector<StaleEntry>& v = impl.stale;
    const std::vector<StaleSpan>& spans = impl.staleSpans;
    for (std::size_t i = 0; i < v.size();) {
        // Both near boxes start right of every box's right edge or end left of every left edge.
        if (spans[i].l > right || spans[i].r < left) {
            ++i;
            continue;
        }
        const StaleEntry& e = v[i];
        bool meets = false;
        for (const cpBB& d : dynamicBoxes)
            meets = meets || cpBBIntersects(e.nearIndexed, d) || cpBBIntersects(e.nearPlaced, d);
        if (!meets) {
            ++i;
            continue;
        }
        // The last one takes this slot and is looked at next.
        PhysicsBodyNative& n = *e.native;
        dropSlot(impl, n);
        settle(n, impl.space);
    }
}

}  // namespace engine
