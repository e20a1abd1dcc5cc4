// Joining, leaving and stepping. The contact callbacks live in PhysicsWorldContacts.cpp.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsNative.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// A dynamic body whose solver displacement is smaller than this (world units) keeps its node
// where it is: the float round trip through the simulation alone must not move nodes.
constexpr double GIVE_BACK_EPSILON = 1e-4;

struct LockGuard {
    int& lock;
    explicit LockGuard(int& l) : lock(l) { ++lock; }
    ~LockGuard() { --lock; }
};

bool isPositiveZero(double v) { return v == 0.0 && !std::signbit(v); }

bool samePlacement(const Placement& a, const Placement& b) {
    return a.center == b.center && a.angle == b.angle;
}

}  // namespace

namespace {

inline bool placementFrom(const Node& node, const AffineTransform& toSpace, const AffineTransform& parentToSpace,
                          BodyPlacement& out) {
    const Size& cs = node.getContentSize();
    out.center = toSpace.apply(Vec2(cs.width * 0.5f, cs.height * 0.5f));
    out.angle = -node.getRotation() * DEG_TO_RAD;
    out.linear = Linear2{parentToSpace.a, parentToSpace.b, parentToSpace.c, parentToSpace.d};
    return std::isfinite(out.center.x) && std::isfinite(out.center.y) && std::isfinite(out.angle) &&
           std::isfinite(out.linear.a) && std::isfinite(out.linear.b) && std::isfinite(out.linear.c) &&
           std::isfinite(out.linear.d) && std::fabs(out.linear.det()) > 1e-12f;
}

// The node's transform to the simulation's space: to the world without a space node; else
// to the space node, straight up the chain for a node below it.
AffineTransform toSimulationSpace(const Node& node, const Node* space) {
    if (!space) return node.getNodeToWorldTransform();
    if (&node == space) return AffineTransform::IDENTITY;
    AffineTransform t = node.getNodeToParentTransform();
    for (const Node* p = node.getParent(); p; p = p->getParent()) {
        if (p == space) return t;
        t = t.then(p->getNodeToParentTransform());
    }
    return t.then(space->getWorldToNodeTransform());  // not below the space node
}

// The parents' transforms of one placement pass. Nearly every body shares one parent (a stage
// layer holding all the actors), so its chain is walked once per pass instead of twice per
// body. In world space, when every ancestor above the parent maps as the identity, a node's own
// transform followed by its parent's is exactly its transform to the world.
class ParentTransforms {
public:
    explicit ParentTransforms(const Node* space) : space_(space) {}
    // `toParent`, when given, receives the node's own transform if the node is straight below
    // the space node (and is left alone otherwise); `below` says which.
    bool place(const Node& node, BodyPlacement& out, AffineTransform* toParent = nullptr, bool* below = nullptr) {
        const Node* parent = node.getParent();
        // Straight below the space node (nearly every body): the parent's transform to the
        // space is the identity, exactly as entryFor would find it.
        if (parent && parent == space_) {
            const AffineTransform own = node.getNodeToParentTransform();
            if (toParent) *toParent = own;
            if (below) *below = true;
            return placementFrom(node, own.then(AffineTransform::IDENTITY), AffineTransform::IDENTITY, out);
        }
        if (!parent)
            return placementFrom(node, toSimulationSpace(node, space_), AffineTransform::IDENTITY, out);
        const Entry& e = entryFor(parent);
        const AffineTransform toSpace = e.composes ? node.getNodeToParentTransform().then(e.toSpace)
                                                   : toSimulationSpace(node, space_);
        return placementFrom(node, toSpace, e.toSpace, out);
    }

private:
    struct Entry {
        const Node* parent;
        AffineTransform toSpace;
        bool composes;  // node-to-parent then toSpace is the node's own transform to the space
    };
    const Entry& entryFor(const Node* parent) {
        for (std::size_t i = 0; i < count_; ++i)
            if (entries_[i].parent == parent) return entries_[i];
        bool composes = true;
        if (!space_) {
            for (const Node* p = parent->getParent(); p && composes; p = p->getParent())
                composes = p->getNodeToParentTransform() == AffineTransform::IDENTITY;
        }
        // Past the few parents kept, the last slot is worked out afresh each time.
        Entry& e = entries_[count_ < ENTRY_MAX ? count_++ : ENTRY_MAX];
        e = {parent, toSimulationSpace(*parent, space_), composes};
        return e;
    }
    static constexpr std::size_t ENTRY_MAX = 4;
    const Node* space_;
    Entry entries_[ENTRY_MAX + 1];
    std::size_t count_ = 0;
};

// Where a node that has only moved since its SlideMemo was kept puts its content's centre, as
// ParentTransforms::place works it out: the node-to-parent translation is the position minus the
// anchor's offset, then composed with the identity (which turns a -0 into +0 and a non-finite
// coordinate into NaN exactly as the full composition does), then added to the mapped centre.
inline Vec2 slidCentre(const SlideMemo& m, const Vec2& position) {
    const float tx = position.x - m.offset.x;
    const float ty = position.y - m.offset.y;
    return {m.centre.x + (tx + 0.f * ty + 0.f), m.centre.y + (0.f * tx + ty + 0.f)};
}

// Keeps the memo of a full placement straight below the space node, given the node's own
// transform. Kept only when it gives back exactly the translation and the centre just worked
// out; a node that composed its transform otherwise would simply be placed in full each time.
void keepSlide(PhysicsBodyNative& native, const Node& node, const AffineTransform& own) {
    const Vec2 ap = node.isIgnoreAnchorPointForPosition() ? Vec2() : node.getAnchorPointInPoints();
    const Size& cs = node.getContentSize();
    const Vec2 half(cs.width * 0.5f, cs.height * 0.5f);
    const AffineTransform toSpace = own.then(AffineTransform::IDENTITY);
    SlideMemo& m = native.slide;
    m.offset = Vec2(own.a * ap.x + own.c * ap.y, own.b * ap.x + own.d * ap.y);
    m.centre = Vec2(toSpace.a * half.x + toSpace.c * half.y, toSpace.b * half.x + toSpace.d * half.y);
    native.slideShape = node.getShapeVersion();
    const Vec2& at = node.getPosition();
    native.slides = sameBits(at.x - m.offset.x, own.tx) && sameBits(at.y - m.offset.y, own.ty) &&
                    sameBits(slidCentre(m, at), native.placement.center);
}

}  // namespace

bool computePlacement(const Node& node, BodyPlacement& out, const Node* space) {
    const Node* parent = node.getParent();
    return placementFrom(node, toSimulationSpace(node, space),
                         parent ? toSimulationSpace(*parent, space) : AffineTransform::IDENTITY, out);
}

void applyShapeGeometry(PhysicsBody& body, PhysicsBodyNative& native, const Linear2& linear) {
    // Parent-space geometry mapped into world units. The body's angle (the node's own rotation)
    // is applied by the simulation on top, which matches the node's drawing exactly when the
    // parent chain scales uniformly.
    const float scale = std::sqrt(std::fabs(linear.det()));
    for (std::size_t i = 0; i < body.getShapeCount(); ++i) {
        const PhysicsShape& s = *body.getShape(i);
        cpShape* cs = native.shapes[i];
        if (s.getType() == PhysicsShape::Type::Circle) {
            cpCircleShapeSetRadius(cs, s.getRadius() * scale);
            cpCircleShapeSetOffset(cs, toCp(linear.apply(s.getOffset())));
        } else {
            std::vector<cpVect> verts;
            for (const Vec2& p : s.getPoints()) verts.push_back(toCp(linear.apply(p)));
            cpPolyShapeSetVerts(cs, int(verts.size()), verts.data(), cpTransformIdentity);
        }
    }
    native.geometryLinear = linear;
}

namespace {

// Whether giving a dynamic body the position `to` would leave it exactly as it is: it stands at
// `to` already with its centre of gravity at its origin, so setting it would add a zero to each
// coordinate, which changes no coordinate that is not zero itself, and compute the transform it
// has. Setting would also wake it, and the world never lets bodies sleep. A dynamic body stands
// so when its node has not moved since the last step gave it back (the world is stepped more
// than once a frame) and nothing pushed it.
bool standsAt(cpBody* body, cpVect to) {
    if (to.x == 0.0 || to.y == 0.0) return false;
    const cpVect at = cpBodyGetPosition(body);
    const cpVect cog = cpBodyGetCenterOfGravity(body);
    return at.x == to.x && at.y == to.y && cog.x == 0.0 && cog.y == 0.0;
}

}  // namespace

void applyPlacement(PhysicsBodyNative& native) {
    const Placement& p = native.placement;
    const cpVect to = toCp(p.center);
    if (native.fixed || !standsAt(native.body, to)) cpBodySetPosition(native.body, to);
    // Setting the very angle it has would only compute the same transform again, and most
    // bodies never turn. For a fixed body that includes the sign of zero. A dynamic body is
    // placed at rest, and the simulation's step starts by integrating its angle, which turns
    // either zero into +0; before that only its shapes' boxes are read, which the sign of a
    // zero angle leaves as they are. So a dynamic body at +0 is not set to -0 (what a node
    // without rotation asks for): that cost a new transform at every step.
    const double angle = cpBodyGetAngle(native.body);
    if (angle != p.angle || (native.fixed && std::signbit(angle) != std::signbit(p.angle)))
        cpBodySetAngle(native.body, p.angle);
}

namespace {

// Applies kind, mass, moment and materials. Only called while the space is unlocked.
//
// Non-dynamic bodies are the simulation's STATIC bodies, re-indexed when their node has moved
// and a dynamic body comes near.
// The simulation pairs a dynamic body with any other body, a kinematic body also with static and
// kinematic ones (callbacks run, nothing is solved), and two static bodies never. Static thus
// reports exactly the pairs that hold a dynamic body: two fixed bodies that happen to overlap
// (two enemies, say) never reach the listeners.
void applyProperties(PhysicsBody& body, PhysicsBodyNative& native) {
    cpBody* b = native.body;
    const std::size_t count = body.getShapeCount();
    for (std::size_t i = 0; i < count; ++i) {
        cpShapeSetElasticity(native.shapes[i], body.getShape(i)->getMaterial().restitution);
        cpShapeSetFriction(native.shapes[i], body.getShape(i)->getMaterial().friction);
    }
    native.fixed = !body.isDynamic();
    if (native.fixed) {
        if (cpBodyGetType(b) != CP_BODY_TYPE_STATIC) cpBodySetType(b, CP_BODY_TYPE_STATIC);
        return;
    }
    if (cpBodyGetType(b) != CP_BODY_TYPE_DYNAMIC) cpBodySetType(b, CP_BODY_TYPE_DYNAMIC);
    const double mass = body.getMass();
    cpBodySetMass(b, mass);
    double moment = INFINITY;
    if (body.isRotationEnabled()) {
        double area = 0.0;
        for (std::size_t i = 0; i < count; ++i) area += body.getShape(i)->getArea();
        moment = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const PhysicsShape& shape = *body.getShape(i);
            const double m = area > 0.0 ? mass * shape.getArea() / area : 0.0;
            cpShape* cs = native.shapes[i];
            if (shape.getType() == PhysicsShape::Type::Circle) {
                moment += cpMomentForCircle(m, 0.0, cpCircleShapeGetRadius(cs), cpCircleShapeGetOffset(cs));
            } else {
                const int n = cpPolyShapeGetCount(cs);
                std::vector<cpVect> verts(std::size_t(std::max(n, 0)));
                for (int k = 0; k < n; ++k) verts[std::size_t(k)] = cpPolyShapeGetVert(cs, k);
                moment += cpMomentForPoly(m, n, verts.data(), cpvzero, 0.0);
            }
        }
        if (!(moment > 0.0) || !std::isfinite(moment)) moment = INFINITY;
    }
    cpBodySetMoment(b, moment);
}

// Whether a placed body keeps its placement: a fixed one straight below the space node, whose
// node's own geometry has not changed since (its placement in the space node's coordinates
// depends on that alone). step() remembers the answer in its watch list.
inline bool keepsPlacement(const PhysicsBodyNative& native, const Node& node, const Node* spaceNode) {
    return native.placed && native.fixed && spaceNode && node.getParent() == spaceNode &&
           native.placedParent == spaceNode && native.placedVersion == node.getTransformVersion();
}

// Places a body from its node. Returns false when the node's transform is unusable (the body
// then stays where it was). Callers pass over the bodies that keep their placement.
bool placeBody(PhysicsWorld::Impl& impl, PhysicsBody& body, PhysicsBodyNative& native, bool inSpace,
               ParentTransforms* parents = nullptr) {
    Node* node = body.getNode();
    BodyPlacement p;
    if (!node) return false;
    const bool isStatic = native.fixed;
    AffineTransform own;
    bool below = false;
    if (!(parents ? parents->place(*node, p, &own, &below) : computePlacement(*node, p, impl.spaceNode))) return false;
    bool reshaped = false;
    if (!native.geometryLinear.nearlyEquals(p.linear)) {
        applyShapeGeometry(body, native, p.linear);
        reshaped = true;
    }
    const bool moved = !native.placed || !samePlacement(native.placement, p) || !isStatic;
    native.placement = static_cast<const Placement&>(p);  // the linear part is kept as geometryLinear
    native.placed = true;
    native.placedParent = node->getParent();
    native.placedVersion = node->getTransformVersion();
    if (below && isStatic)
        keepSlide(native, *node, own);
    else
        native.slides = false;
    // Shapes of fixed bodies live in the static index, which the simulation refreshes only
    // when told: at once when their geometry was rebuilt, else a moved one waits until a
    // dynamic body comes near (PhysicsStaleIndex.cpp). Dynamic shapes are refreshed by every
    // step.
    if (inSpace && isStatic) {
        if (!reshaped) {
            if (moved) markStale(impl, native);
            return true;
        }
        if (moved || native.stale) applyPlacement(native);
        forgetStale(impl, native);
        cpSpaceReindexShapesForBody(impl.space, native.body);
        return true;
    }
    if (moved) {
        applyPlacement(native);
        // Brought to rest. Setting a velocity a body already has exactly would only wake it,
        // which placing it has just done.
        if (!isStatic) {
            const cpVect v = cpBodyGetVelocity(native.body);
            if (!isPositiveZero(v.x) || !isPositiveZero(v.y)) cpBodySetVelocity(native.body, cpvzero);
            if (!isPositiveZero(cpBodyGetAngularVelocity(native.body))) cpBodySetAngularVelocity(native.body, 0.0);
        }
    }
    return true;
}

// Places a fixed body straight below the space node whose node has only moved since its last
// full placement (its SlideMemo holds for the node's shape version), as placeBody would: the
// angle, the linear part and so the shapes' geometry stay, and the new centre waits stale like
// any other move. False when the node's position is not finite (placeBody then decides).
bool placeSlid(PhysicsWorld::Impl& impl, PhysicsBodyNative& native, const Node& node) {
    const Vec2 centre = slidCentre(native.slide, node.getPosition());
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
#ifndef NDEBUG
    BodyPlacement full;
    ParentTransforms check(impl.spaceNode);
    assert(check.place(node, full) && sameBits(full.center, centre) && sameBits(full.angle, native.placement.angle) &&
           "a node's shape changed without a new shape version, or its transform is no longer composed as "
           "position minus the anchor's offset (see keepSlide)");
#endif
    const bool moved = !(native.placement.center == centre);
    native.placement.center = centre;
    native.placedVersion = node.getTransformVersion();
    if (moved) markStale(impl, native);
    return true;
}

// Whether integrating a dynamic body after the step would leave it exactly where it is: the step
// left it without velocity and solved no contact against it (the solver's position correction,
// which the public interface does not show, comes only from solved contacts). The step's own
// integration, from rest, already turned any zero of its position and angle into +0, and adding
// +0 to a coordinate that is not -0 gives the coordinate.
bool leftAtRest(cpBody* body) {
    if (cpBodyGetAngularVelocity(body) != 0.0 || !cpveql(cpBodyGetVelocity(body), cpvzero)) return false;
    bool solved = false;
    cpBodyEachArbiter(
        body, [](cpBody*, cpArbiter*, void* data) { *static_cast<bool*>(data) = true; }, &solved);
    return !solved;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    impl_->space = cpSpaceNew();
    cpSpaceSetGravity(impl_->space, toCp(gravity_));
    installContactHandler(impl_->space, this);
}

PhysicsWorld::~PhysicsWorld() {
    // Separate callbacks are not delivered while the world goes away: the scene's nodes are
    // being torn down.
    impl_->destroying = true;
    ++lock_;
    impl_->stale.clear();
    for (auto& body : impl_->bodies) {
        if (!body) continue;
        PhysicsBodyNative& n = *body->native_;
        for (cpShape* s : n.shapes)
            if (cpShapeGetSpace(s)) cpSpaceRemoveShape(impl_->space, s);
        cpSpaceRemoveBody(impl_->space, n.body);
        n.inSpace = false;
        body->lookMarks_ = nullptr;
        if (body->world_ == this) body->world_ = nullptr;
    }
    for (std::size_t i = impl_->pendingHead; i < impl_->pending.size(); ++i) {
        Impl::Op& op = impl_->pending[i];
        if (op.body && op.body->world_ == this) op.body->world_ = nullptr;
    }
    impl_->pending.clear();
    impl_->bodies.clear();
    impl_->lookMarks.clear();
    cpSpaceFree(impl_->space);
}

void PhysicsWorld::setSpaceNode(Node* node) {
    if (impl_->spaceNode == node) return;
    impl_->spaceNode = node;
    // Every body is placed and shaped afresh in the new space at the next step.
    for (std::size_t i = 0; i < impl_->bodies.size(); ++i) {
        if (PhysicsBody* body = impl_->bodies[i].get()) {
            body->native_->placed = false;
            body->native_->geometryLinear = Linear2{NAN, NAN, NAN, NAN};
            impl_->lookMarks[i] = 1;
        }
    }
}

Node* PhysicsWorld::getSpaceNode() const { return impl_->spaceNode; }

void PhysicsWorld::setGravity(const Vec2& gravity) {
    gravity_ = gravity;
    cpSpaceSetGravity(impl_->space, toCp(gravity));
}

std::vector<PhysicsBody*> PhysicsWorld::getBodies() const {
    std::vector<PhysicsBody*> out;
    for (const auto& b : impl_->bodies)
        if (b) out.push_back(b.get());
    return out;
}

std::size_t PhysicsWorld::getBodyCount() const { return impl_->bodies.size() - impl_->holes; }

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || impl_->destroying) return;
    if (body->world_ && body->world_ != this) body->world_->removeBody(body);
    if (body->world_ == this) return;  // already in, or joining
    body->world_ = this;
    if (isLocked())
        impl_->pending.push_back({Impl::OpKind::Add, body, nullptr, {}});
    else
        addNow(body);
}

void PhysicsWorld::addNow(PhysicsBody* body) {
    PhysicsBodyNative& n = *body->native_;
    // A body without shapes has nothing to collide; it joins again when it gets one.
    if (n.inSpace || !body->getNode() || body->shapes_.empty()) return;
    n.placed = false;
    applyProperties(*body, n);
    body->propertiesDirty_ = false;
    placeBody(*impl_, *body, n, false);
    cpSpaceAddBody(impl_->space, n.body);
    for (cpShape* s : n.shapes) cpSpaceAddShape(impl_->space, s);
    n.inSpace = true;
    body->lookSlot_ = impl_->bodies.size();
    body->lookMarks_ = &impl_->lookMarks;
    impl_->bodies.emplace_back(body);
    impl_->lookMarks.push_back(1);
}

// Keeps the bodies in the order they joined.
void PhysicsWorld::closeHoles() {
    auto& v = impl_->bodies;
    std::size_t to = 0;
    for (std::size_t from = 0; from < v.size(); ++from) {
        if (!v[from]) continue;
        if (to != from) {
            v[to] = std::move(v[from]);
            impl_->lookMarks[to] = impl_->lookMarks[from];
            v[to]->lookSlot_ = to;
        }
        ++to;
    }
    v.resize(to);
    impl_->lookMarks.resize(to);
    impl_->holes = 0;
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->world_ != this) return;
    body->world_ = nullptr;
    if (impl_->destroying) return;
    Node* node = body->getNode();
    if (isLocked()) {
        // A node being destroyed (no references left) cannot be kept; its callbacks see none.
        RefPtr<Node> keep = node && node->getReferenceCount() > 0 ? RefPtr<Node>(node) : RefPtr<Node>();
        impl_->pending.push_back({Impl::OpKind::Remove, body, keep, {}});
        return;
    }
    removeNow(body, node);
    processPending();
}

void PhysicsWorld::removeNow(PhysicsBody* body, Node* node) {
    PhysicsBodyNative& n = *body->native_;
    if (!n.inSpace) return;
    RefPtr<PhysicsBody> hold(body);
    forgetStale(*impl_, n);
    {
        // Removing shapes fires the separate callbacks of their current contacts; whatever those
        // callbacks ask for waits until the removal is complete.
        LockGuard guard(lock_);
        Node* current = body->node_;
        if (!current) body->node_ = node;
        for (cpShape* s : n.shapes)
            if (cpShapeGetSpace(s)) cpSpaceRemoveShape(impl_->space, s);
        cpSpaceRemoveBody(impl_->space, n.body);
        if (!current) body->node_ = nullptr;
    }
    n.inSpace = false;
    body->lookMarks_ = nullptr;
    auto& v = impl_->bodies;
    const std::size_t slot = body->lookSlot_;
    if (slot >= v.size() || v[slot].get() != body) return;
    v[slot] = nullptr;
    impl_->lookMarks[slot] = 0;
    ++impl_->holes;
    if (impl_->holes * 2 >= v.size()) closeHoles();
}

void PhysicsWorld::addPostStepCallback(std::function<void()> fn) {
    if (!fn) return;
    if (isLocked()) {
        impl_->pending.push_back({Impl::OpKind::Call, nullptr, nullptr, std::move(fn)});
        return;
    }
    fn();
}

void PhysicsWorld::processPending() {
    if (isLocked()) return;
    // Operations may queue more (a removal's separate callbacks); run until none is left. An
    // operation that runs this from inside (a removal asked for by a post-step function) runs
    // the ones after it first, as taking each off the front would.
    std::vector<Impl::Op>& pending = impl_->pending;
    while (impl_->pendingHead < pending.size()) {
        Impl::Op op = std::move(pending[impl_->pendingHead++]);
        if (impl_->pendingHead == pending.size()) {
            pending.clear();
            impl_->pendingHead = 0;
        }
        switch (op.kind) {
        case Impl::OpKind::Add:
            // Skipped when the body left again before the step ended.
            if (op.body->world_ == this) addNow(op.body.get());
            break;
        case Impl::OpKind::Remove:
            removeNow(op.body.get(), op.node.get());
            // A body that left and joined again within one step is re-added by its Add op.
            break;
        case Impl::OpKind::Call:
            op.fn();
            break;
        }
    }
}

void PhysicsWorld::step(float dt) {
    if (impl_->destroying) return;
    if (isLocked()) {
        ENGINE_WARN("physics: step called from inside a step ignored (contact callbacks must not step the world)");
        return;
    }
    processPending();
    cpSpace* space = impl_->space;
    // Placing calls no game code and never changes membership, so the bodies are walked in
    // place. The dynamic ones, the only ones given their push back below, are kept (retained:
    // moving a node runs its code) in a list reused from step to step.
    std::vector<RefPtr<PhysicsBody>> dynamic;
    dynamic.swap(impl_->stepDynamic);
    dynamic.clear();
    // Placing bodies moves no node, so the parents' transforms hold for the whole pass.
    ParentTransforms parents(impl_->spaceNode);
    const Node* spaceNode = impl_->spaceNode;
    const std::size_t count = impl_->bodies.size();
    // A body the watch does not pass over. Kept out of line so that the walk over the watch,
    // which passes over nearly every body, stays a few instructions a body.
    // `propertiesChanged`: some body may have a change of properties to apply. Without one no
    // body in the list has: a body marks its world when it changes, and joins with its changes
    // applied.
    auto lookAt = [this, space, spaceNode, &parents, &dynamic](std::size_t i, bool propertiesChanged)
                      __attribute__((noinline)) {
        PhysicsBody* body = impl_->bodies[i].get();
        if (!body) return;  // a hole
        PhysicsBodyNative& n = *body->native_;
        if (!n.inSpace) return;
        Node* node = body->getNode();
        assert((propertiesChanged || !body->propertiesDirty_) && "a body's properties changed without telling its world");
        if (propertiesChanged && body->propertiesDirty_) {
            settleStale(*impl_, n);  // a change of kind moves the shapes between indexes as they are
            applyProperties(*body, n);
            body->propertiesDirty_ = false;
            cpSpaceReindexShapesForBody(space, n.body);
        }
        // A fixed body whose node only moved (nearly every one that moves) is placed from the
        // node's position alone.
        if (node && n.slides && n.placed && n.fixed && spaceNode && node->getParent() == spaceNode &&
            n.placedParent == spaceNode && n.slideShape == node->getShapeVersion() && placeSlid(*impl_, n, *node)) {
            impl_->lookMarks[i] = 0;
            return;
        }
        if (!node || !keepsPlacement(n, *node, spaceNode)) placeBody(*impl_, *body, n, true, &parents);
        // Passed over from now until its node's geometry changes (see Impl::lookMarks).
        const bool keeps = n.placed && n.fixed && spaceNode && n.placedParent == spaceNode && node &&
                           n.placedVersion == node->getTransformVersion();
        impl_->lookMarks[i] = keeps ? 0 : 1;
        if (!n.fixed) dynamic.emplace_back(body);
    };
    // Without a change of properties, the marks alone tell the bodies that keep their placement.
    // Either way the bodies are looked at in the order they joined.
    if (impl_->propertiesChanged) {
        impl_->propertiesChanged = false;
        for (std::size_t i = 0; i < count; ++i) lookAt(i, true);
    } else {
        const uint8_t* const marks = impl_->lookMarks.data();
#ifndef NDEBUG
        for (std::size_t i = 0; i < count; ++i) {
            if (marks[i] || !impl_->bodies[i]) continue;
            assert(impl_->bodies[i]->getNode()->getParent() == spaceNode &&
                   "a passed-over body's node changed its parent without leaving the scene");
            assert(impl_->bodies[i]->native_->placedVersion == impl_->bodies[i]->getNode()->getTransformVersion() &&
                   "a node's geometry changed without Node::geometryChanged telling its body");
        }
#endif
        // Nearly every mark is 0: eight at a time are passed over with one test. A look changes
        // only the mark of the body it looks at.
        constexpr std::size_t WORD = sizeof(uint64_t);
        std::size_t i = 0;
        for (; i + WORD <= count; i += WORD) {
            uint64_t word;
            std::memcpy(&word, marks + i, WORD);
            if (word == 0) continue;
            for (std::size_t k = i; k < i + WORD; ++k)
                if (marks[k]) lookAt(k, false);
        }
        for (; i < count; ++i)
            if (marks[i]) lookAt(i, false);
    }
    if (std::isfinite(dt) && dt > 0.f) {
        if (!impl_->stale.empty()) {
            std::vector<cpBB>& boxes = impl_->dynamicBoxes;
            boxes.clear();
            bool inMotion = false;
            for (auto& body : dynamic) {
                cpBB box;
                if (boxForDetection(*body->native_, box))
                    boxes.push_back(box);
                else
                    inMotion = true;
            }
            reindexStaleNear(*impl_, boxes, inMotion);
        }
        LockGuard guard(lock_);
        cpSpaceStep(space, dt);
    }
    // Give pushed dynamic bodies' displacement back to their nodes. The simulation integrates
    // positions at the start of its next step; since every step starts from the nodes (at
    // rest), that integration is done here, at once, so a push shows in the step that found it.
    for (auto& body : dynamic) {
        PhysicsBodyNative& n = *body->native_;
        Node* node = body->getNode();
        if (!n.inSpace || !node || cpBodyGetType(n.body) != CP_BODY_TYPE_DYNAMIC) continue;
        if (std::isfinite(dt) && dt > 0.f && !leftAtRest(n.body)) cpBodyUpdatePosition(n.body, dt);
        const cpVect p = cpBodyGetPosition(n.body);
        const cpVect delta = cpvsub(p, toCp(n.placement.center));
        const double turn = cpBodyGetAngle(n.body) - n.placement.angle;
        if (cpvlength(delta) > GIVE_BACK_EPSILON) {
            AffineTransform parentToSpace = AffineTransform::IDENTITY;
            if (Node* parent = node->getParent()) parentToSpace = toSimulationSpace(*parent, impl_->spaceNode);
            const Vec2 local = parentToSpace.inverse().applyToVector(fromCp(delta));
            node->setPosition(node->getPosition() + local);
        }
        if (body->isRotationEnabled() && std::fabs(turn) > GIVE_BACK_EPSILON)
            node->setRotation(node->getRotation() - float(turn) * RAD_TO_DEG);
    }
    dynamic.clear();
    impl_->stepDynamic.swap(dynamic);
    processPending();
}

}  // namespace engine
