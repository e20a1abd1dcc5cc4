#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk_structs.h>  // cpBody, to hold one in place

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsNative.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Below this a size, radius or area is treated as no geometry at all: the simulation's
// collision routines divide by such quantities.
constexpr float MIN_EXTENT = 1e-4f;

bool finite(float v) { return std::isfinite(v); }

// A box's corners (bottom left, bottom right, top right, top left) that still enclose an area
// once rounded to floats. Such corners are exactly the convex hull the simulation would work
// out from them (the same points, counter-clockwise from the lowest of the leftmost), so the
// shape is made from them as they are.
bool isRectangle(const std::vector<Vec2>& p) {
    return p.size() == 4 && p[0].x < p[1].x && p[1].x == p[2].x && p[3].x == p[0].x && p[0].y < p[3].y &&
           p[1].y == p[0].y && p[2].y == p[3].y;
}

}  // namespace

// A body's native record and the simulation's body in one allocation (small enough for the
// allocator's fast path; the shapes, larger, are the simulation's own). Every PhysicsBody's
// native record is one of these.
struct PhysicsBody::NativeBlock : PhysicsBodyNative {
    cpBody body;
};

void PhysicsBody::NativeDelete::operator()(PhysicsBodyNative* native) const {
    delete static_cast<NativeBlock*>(native);
}

PhysicsBody::PhysicsBody() : native_(new NativeBlock()) {
    auto* block = static_cast<NativeBlock*>(native_.get());
    // Zeroed as the simulation's own allocation would be, then initialised as it would be.
    std::memset(static_cast<void*>(&block->body), 0, sizeof block->body);
    // Created dynamic with locked rotation; the world applies the real kind and mass when the
    // body joins (mass 1 keeps the simulation's sanity checks satisfied until then).
    native_->body = cpBodyInit(&block->body, 1.0, INFINITY);
    cpBodySetUserData(native_->body, this);
}

PhysicsBody::~PhysicsBody() {
    // The world retains the bodies it holds, so a body being destroyed is never in a space.
    for (cpShape* shape : native_->shapes) cpShapeFree(shape);
    cpBodyDestroy(native_->body);
}

PhysicsBody* PhysicsBody::create() {
    return makeRef<PhysicsBody>([](PhysicsBody*) { return true; });
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    return makeRef<PhysicsBody>([&](PhysicsBody* b) { return b->addBox(size, material, offset) != nullptr; });
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    return makeRef<PhysicsBody>([&](PhysicsBody* b) { return b->addCircle(radius, material, offset) != nullptr; });
}

PhysicsBody* PhysicsBody::createPolygon(const std::vector<Vec2>& points, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    return makeRef<PhysicsBody>([&](PhysicsBody* b) { return b->addPolygon(points, material, offset) != nullptr; });
}

PhysicsShape* PhysicsBody::addBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    if (!finite(size.width) || !finite(size.height) || !finite(offset.x) || !finite(offset.y) ||
        size.width < MIN_EXTENT || size.height < MIN_EXTENT) {
        ENGINE_WARN("physics: box of size %g x %g refused (sizes must be positive and finite)", size.width,
                    size.height);
        return nullptr;
    }
    std::unique_ptr<PhysicsShape> shape(new PhysicsShape(this, PhysicsShape::Type::Box, material, offset));
    shape->size_ = size;
    const float hw = size.width * 0.5f, hh = size.height * 0.5f;
    shape->points_ = {offset + Vec2(-hw, -hh), offset + Vec2(hw, -hh), offset + Vec2(hw, hh), offset + Vec2(-hw, hh)};
    return addShape(std::move(shape));
}

PhysicsShape* PhysicsBody::addCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    if (!finite(radius) || radius < MIN_EXTENT || !finite(offset.x) || !finite(offset.y)) {
        ENGINE_WARN("physics: circle of radius %g refused (the radius must be positive and finite)", radius);
        return nullptr;
    }
    std::unique_ptr<PhysicsShape> shape(new PhysicsShape(this, PhysicsShape::Type::Circle, material, offset));
    shape->radius_ = radius;
    shape->size_ = Size(radius * 2.f, radius * 2.f);
    return addShape(std::move(shape));
}

PhysicsShape* PhysicsBody::addPolygon(const std::vector<Vec2>& points, const PhysicsMaterial& material,
                                      const Vec2& offset) {
    bool ok = points.size() >= 3 && finite(offset.x) && finite(offset.y);
    for (const Vec2& p : points) ok = ok && finite(p.x) && finite(p.y);
    std::vector<cpVect> hull;
    if (ok) {
        std::vector<cpVect> in;
        in.reserve(points.size());
        for (const Vec2& p : points) in.push_back(toCp(p + offset));
        hull.resize(in.size());
        const int n = cpConvexHull(int(in.size()), in.data(), hull.data(), nullptr, 0.0);
        hull.resize(std::size_t(n));
        ok = n >= 3;
    }
    std::unique_ptr<PhysicsShape> shape(new PhysicsShape(this, PhysicsShape::Type::Polygon, material, offset));
    for (const cpVect& v : hull) shape->points_.push_back(fromCp(v));
    if (!ok || shape->getArea() < MIN_EXTENT) {
        ENGINE_WARN("physics: polygon of %zu points refused (it needs 3 or more finite points enclosing an area)",
                    points.size());
        return nullptr;
    }
    float minX = shape->points_[0].x, maxX = minX, minY = shape->points_[0].y, maxY = minY;
    for (const Vec2& p : shape->points_) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    shape->size_ = Size(maxX - minX, maxY - minY);
    return addShape(std::move(shape));
}

PhysicsShape* PhysicsBody::addShape(std::unique_ptr<PhysicsShape> shape) {
    cpShape* native = nullptr;
    if (shape->type_ == PhysicsShape::Type::Circle) {
        native = cpCircleShapeNew(native_->body, shape->radius_, toCp(shape->offset_));
    } else if (shape->type_ == PhysicsShape::Type::Box && isRectangle(shape->points_)) {
        const cpVect verts[4] = {toCp(shape->points_[0]), toCp(shape->points_[1]), toCp(shape->points_[2]),
                                 toCp(shape->points_[3])};
        native = cpPolyShapeNewRaw(native_->body, 4, verts, 0.0);
    } else {
        std::vector<cpVect> verts;
        verts.reserve(shape->points_.size());
        for (const Vec2& p : shape->points_) verts.push_back(toCp(p));
        native = cpPolyShapeNew(native_->body, int(verts.size()), verts.data(), cpTransformIdentity, 0.0);
    }
    cpShapeSetUserData(native, shape.get());
    cpShapeSetElasticity(native, shape->material_.restitution);
    cpShapeSetFriction(native, shape->material_.friction);
    native_->shapes.push_back(native);
    // New shapes are built for an untransformed parent; rebuild all for the current one.
    native_->geometryLinear = Linear2();
    shapes_.push_back(std::move(shape));
    markPropertiesDirty();
    PhysicsShape* added = shapes_.back().get();
    if (PhysicsWorld* world = world_) {
        // Re-joining picks the new shape up (a body without shapes waited outside the space);
        // inside a step this waits for the step's end.
        if (native_->inSpace)
            world->removeBody(this);
        else
            world_ = nullptr;
        world->addBody(this);
    }
    return added;
}

std::vector<PhysicsShape*> PhysicsBody::getShapes() const {
    std::vector<PhysicsShape*> out;
    for (const auto& s : shapes_) out.push_back(s.get());
    return out;
}

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic_ != dynamic) markPropertiesDirty();
    dynamic_ = dynamic;
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (rotationEnabled_ != enable) markPropertiesDirty();
    rotationEnabled_ = enable;
}

void PhysicsBody::setMass(float mass) {
    if (!finite(mass) || mass <= 0.f) {
        ENGINE_WARN("physics: mass %g ignored (it must be positive and finite)", mass);
        return;
    }
    mass_ = mass;
    markPropertiesDirty();
}

void PhysicsBody::markPropertiesDirty() {
    propertiesDirty_ = true;
    if (world_) PhysicsWorldAccess::impl(*world_).propertiesChanged = true;
}

float PhysicsBody::computedMass() const {
    float m = 0.f;
    for (const auto& s : shapes_) m += s->material_.density * s->getArea();
    return finite(m) && m > 0.f ? m : 1.f;
}

float PhysicsBody::getMass() const { return mass_ > 0.f ? mass_ : computedMass(); }

void PhysicsBody::removeFromWorld() {
    if (world_) world_->removeBody(this);
}

// A stale body's simulation body still stands where it was indexed (PhysicsStaleIndex.cpp).
Vec2 PhysicsBody::getPosition() const {
    return native_->stale ? native_->placement.center : fromCp(cpBodyGetPosition(native_->body));
}
float PhysicsBody::getAngle() const {
    return native_->stale ? native_->placement.angle : float(cpBodyGetAngle(native_->body));
}

void PhysicsBody::joinWorldOfNode() {
    if (!node_) return;
    Scene* scene = node_->getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (world) world->addBody(this);
}

void PhysicsBody::attachToNode(Node* node) {
    if (node == node_) return;
    // Leaving the old node's world: inside a step the world keeps that node alive until the
    // removal runs, so the separate callbacks it fires can still name it.
    if (node_ && world_) world_->removeBody(this);
    node_ = node;
    if (node_ && node_->isRunning()) joinWorldOfNode();
}

void PhysicsBody::nodeEntered() { joinWorldOfNode(); }

void PhysicsBody::nodeExited() {
    if (world_) world_->removeBody(this);
}

}  // namespace engine
