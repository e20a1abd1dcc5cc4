// The simulation's side of bodies, shapes, contacts and worlds. Private to engine/physics: this
// is the only header that includes Chipmunk, and only the physics .cpp files include it.
#pragma once

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace engine {

inline cpVect toCp(const Vec2& v) { return cpv(v.x, v.y); }
inline Vec2 fromCp(cpVect v) { return Vec2(float(v.x), float(v.y)); }

// The linear part of a transform (parent space to world space, without translation).
struct Linear2 {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    Vec2 apply(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float det() const { return a * d - b * c; }
    bool nearlyEquals(const Linear2& o) const {
        constexpr float EPS = 1e-6f;
        return std::fabs(a - o.a) < EPS && std::fabs(b - o.b) < EPS && std::fabs(c - o.c) < EPS &&
               std::fabs(d - o.d) < EPS;
    }
};

// Where a body's node puts it in world space.
struct Placement {
    Vec2 center;      // world position of the centre of the node's content rectangle
    float angle = 0;  // radians, counter-clockwise (nodes turn clockwise in degrees)
};
// With the linear part it was worked out with (which the shapes' geometry follows).
struct BodyPlacement : Placement {
    Linear2 linear;   // parent space to world space
};

// What a fixed body's placement straight below the space node owes to its node's shape (every
// part of the node's geometry but its position), kept from its last full placement. While the
// node's shape version stays the one it was kept for, the node has only moved, and the placement
// follows from the position alone: the node-to-parent transform is the position minus `offset`
// in translation, and the content's centre lands at `centre` plus that translation (as it passes
// through the identity of the space node). See placeSlid in PhysicsWorld.cpp.
struct SlideMemo {
    Vec2 offset;  // the anchor's offset in the parent, as Node::getNodeToParentTransform works it out
    Vec2 centre;  // the content's centre mapped by the node's linear part
};

// Laid out for the step's walk: a fixed body whose node moved reads its record up to `slide`
// (the first 56 bytes) and, while it waits stale, its entry in PhysicsWorld::Impl::stale.
struct PhysicsBodyNative {
    bool inSpace = false;
    bool placed = false;
    bool fixed = false;  // the simulation's STATIC type, mirrored where it is set (no call to ask)
    // A fixed body that moved since it was last indexed: `placement` is where its node puts it,
    // but the simulation's body, its shapes' boxes, their world geometry and their place in the
    // static index are still those of the indexed placement, kept in its entry in
    // PhysicsWorld::Impl::stale at `staleSlot` (PhysicsStaleIndex.cpp).
    bool stale = false;
    // The node's parent and transform version when last placed: a fixed body straight below
    // the world's space node keeps its placement while neither changes.
    uint32_t placedVersion = 0;
    const Node* placedParent = nullptr;
    Placement placement;  // where the node last put the body (the simulation's body too, unless stale)
    uint32_t staleSlot = 0;
    // `slide` holds for the node at shape version `slideShape` when `slides`. Set or cleared by
    // every full placement; only used while `placed` (a body that joins, or a new space node,
    // places afresh), so it always describes the placement's own node and parent.
    bool slides = false;
    uint32_t slideShape = 0;
    SlideMemo slide;
    Linear2 geometryLinear;   // the linear part the shapes' geometry was built with
    cpBody* body = nullptr;
    std::vector<cpShape*> shapes;  // parallel to PhysicsBody::shapes_
    // How far the shapes reach from the body's position, worked out once a wait, when the stale
    // body first stands turned from its indexed angle (< 0: not yet).
    double reach = -1.0;
};

// A stale body, where it was indexed and the boxes a dynamic body's box is tested against, grown
// by the stale margin: the indexed box (set when the body turns stale) and a box holding the
// shapes at its placement (set again whenever the placement moves while stale; nothing else it
// is made from changes while the body waits). Kept in one array, the boxes tested before every
// step first, so that the test reads one line an entry and no body; and only for the entries
// whose StaleSpan (a second array) meets the dynamic boxes' reach along x.
struct alignas(64) StaleEntry {
    cpBB nearIndexed;
    cpBB nearPlaced;
    cpBB indexedBox;          // union of the shapes' boxes as indexed
    cpVect indexedPosition;   // the body's position and angle when indexed
    double indexedAngle;
    PhysicsBodyNative* native;
};

// How far a stale entry's two near boxes reach along x: the near test passes over an entry
// whose span lies wholly left or right of every dynamic box without reading the entry.
struct StaleSpan {
    double l;  // the smaller left edge of nearIndexed and nearPlaced
    double r;  // the larger right edge
};

struct PhysicsWorld::Impl {
    enum class OpKind { Add, Remove, Call };
    struct Op {
        OpKind kind;
        RefPtr<PhysicsBody> body;
        RefPtr<Node> node;  // kept alive so separate callbacks of a removal still see it
        std::function<void()> fn;
    };

    // Parallel to `bodies`, one byte a body, walked by every step: 1 when step() must look at
    // the body, 0 for a fixed body straight below the space node that keeps its placement. A
    // look leaves 0 only when such a body's placement is of its node's current geometry; the
    // node sets 1 again at its next geometry change (PhysicsBody::nodeGeometryChanged), and
    // moving to another space node, a new body and a change of properties look again too. The
    // node's parent need not be watched: a running node changes its parent only by leaving the
    // scene and entering it again, which takes its body out of the world (before the next step,
    // when it happens inside one) and brings it back marked 1. Bodies below the space node's
    // children, or without a space node, stay 1: their placement hangs on their ancestors too.
    // A hole in `bodies` stays 0.
    std::vector<uint8_t> lookMarks;

    cpSpace* space = nullptr;
    // In the space, in the order they joined. A body that leaves leaves a hole (null, its mark
    // 0) rather than moving every later body down a place and telling each of them its new slot;
    // the holes are closed all at once when they make up half the list (PhysicsWorld::removeNow).
    std::vector<RefPtr<PhysicsBody>> bodies;
    std::size_t holes = 0;  // null entries of `bodies`
    bool propertiesChanged = false;            // some body's kind, mass or material since the last step
    std::vector<RefPtr<PhysicsBody>> stepDynamic;  // step(): its dynamic bodies, kept for reuse
    // Run front first from pendingHead (a run started from inside another continues it); emptied
    // when all have run.
    std::vector<Op> pending;
    std::size_t pendingHead = 0;
    std::vector<StaleEntry> stale;  // fixed bodies whose shapes wait to be re-indexed
    std::vector<StaleSpan> staleSpans;  // parallel to `stale`, set wherever an entry's near boxes are
    std::vector<cpBB> dynamicBoxes;         // step(): reused from step to step
    Node* spaceNode = nullptr;  // see PhysicsWorld::setSpaceNode; not retained
    bool destroying = false;
};

// Access to the private parts, for the physics .cpp files only.
struct PhysicsWorldAccess {
    static PhysicsWorld::Impl& impl(PhysicsWorld& w) { return *w.impl_; }
    static int& lock(PhysicsWorld& w) { return w.lock_; }
};

struct PhysicsContactAccess {
    static PhysicsContact* make(PhysicsWorld* world, PhysicsShape* a, PhysicsShape* b) {
        return new PhysicsContact(world, a, b);
    }
    static void setCode(PhysicsContact& c, PhysicsContact::EventCode code) { c.code_ = code; }
    static PhysicsContactData& data(PhysicsContact& c) { return c.data_; }
    static PhysicsContactPreSolve preSolve(cpArbiter* arb) { return PhysicsContactPreSolve(arb); }
    static PhysicsContactPostSolve postSolve(cpArbiter* arb) { return PhysicsContactPostSolve(arb); }
};

// Computes where the node puts its body in the simulation's space (the world without a space
// node); false when the node's transform is not finite.
bool computePlacement(const Node& node, BodyPlacement& out, const Node* space = nullptr);

// Rebuilds a body's shape geometry for a parent-to-world linear part (sizes stay in parent space).
void applyShapeGeometry(PhysicsBody& body, PhysicsBodyNative& native, const Linear2& linear);

// Installs the world's contact callbacks on its space.
void installContactHandler(cpSpace* space, PhysicsWorld* world);

// Gives the simulation's body the native's placement (position and angle).
void applyPlacement(PhysicsBodyNative& native);

// ---- fixed bodies moved without re-indexing (PhysicsStaleIndex.cpp) ---------------------------
// A fixed body in the space whose placement changed waits, stale, where it was indexed (its
// simulation body is not moved).
void markStale(PhysicsWorld::Impl& impl, PhysicsBodyNative& native);
// A stale body is moved to its placement and re-indexed now; others are left alone.
void settleStale(PhysicsWorld::Impl& impl, PhysicsBodyNative& native);
// A body leaving the space is no longer waiting.
void forgetStale(PhysicsWorld::Impl& impl, PhysicsBodyNative& native);
// A placed dynamic body's box as the coming step's collision detection will see it (its shapes'
// boxes are brought up to date); false when the body is in motion, so that the step moves it
// before the detection.
bool boxForDetection(PhysicsBodyNative& native, cpBB& out);
// Before the simulation's collision detection: re-indexes every stale body that a dynamic body
// of those boxes could meet in this step; every stale body when some dynamic body is in motion.
void reindexStaleNear(PhysicsWorld::Impl& impl, const std::vector<cpBB>& dynamicBoxes, bool anyInMotion);

}  // namespace engine
