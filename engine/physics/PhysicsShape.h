// One collision shape of a physics body: a box, a circle or a convex polygon.
//
// Sizes, radii, points and offsets are in the owning node's PARENT space (the units the node's
// position is given in) and are never multiplied by the node's own scale: a body made from a
// scaled sprite's bounding box keeps that size. Geometry is relative to the body's centre, which
// is the centre of the node's content rectangle; the node's rotation turns the shape with it.
// A shape belongs to exactly one body, which owns it; it lives as long as the body.
#pragma once

#include <vector>

#include "engine/core/Types.h"

namespace engine {

class PhysicsBody;

struct PhysicsMaterial {
    float density = 1.f;      // mass per square unit, used when the body's mass is not set
    float restitution = 0.f;  // bounciness, 0..1
    float friction = 0.f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float d, float r, float f) : density(d), restitution(r), friction(f) {}
    constexpr bool operator==(const PhysicsMaterial& o) const {
        return density == o.density && restitution == o.restitution && friction == o.friction;
    }
};

class PhysicsShape {
public:
    enum class Type { Box, Circle, Polygon };

    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    Type getType() const { return type_; }
    PhysicsBody* getBody() const { return body_; }
    const PhysicsMaterial& getMaterial() const { return material_; }
    // Changing the material of a shape in a running world takes effect at the next step.
    void setMaterial(const PhysicsMaterial& material);
    const Vec2& getOffset() const { return offset_; }

    // Box: full size. Circle: radius. Polygon: the convex hull of the points given, counter-
    // clockwise, offset already applied. Boxes also report their four corners as points.
    const Size& getSize() const { return size_; }
    float getRadius() const { return radius_; }
    const std::vector<Vec2>& getPoints() const { return points_; }
    float getArea() const;

    // The owning body's masks (masks are per body).
    uint32_t getCategoryBitmask() const;
    uint32_t getContactTestBitmask() const;
    uint32_t getCollisionBitmask() const;

private:
    friend class PhysicsBody;
    PhysicsShape(PhysicsBody* body, Type type, const PhysicsMaterial& material, const Vec2& offset)
        : body_(body), type_(type), material_(material), offset_(offset) {}

    PhysicsBody* body_;
    Type type_;
    PhysicsMaterial material_;
    Vec2 offset_;
    Size size_;
    float radius_ = 0.f;
    std::vector<Vec2> points_;
};

}  // namespace engine
