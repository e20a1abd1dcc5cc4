/*
 * Stores a shape's own material and geometry-based area, while its masks are read from the owning
 * body at each call, so shapes of one body cannot differ in them.
 */
#include "engine/physics/PhysicsShape.h"

#include <cmath>

#include "engine/physics/PhysicsBody.h"

namespace engine {

void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    material_ = material;
    // Density feeds the mass of the whole body, so the body is marked, even for an equal material.
    body_->markPropertiesDirty();
}

float PhysicsShape::getArea() const {
    switch (type_) {
    case Type::Circle:
        return float(M_PI) * radius_ * radius_;
    case Type::Box:
        return size_.width * size_.height;
    case Type::Polygon: {
        // Shoelace formula over the hull (counter-clockwise, so the sum is positive).
        double twice = 0.0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const Vec2& p = points_[i];
            // The modulo closes the outline: with 4 points, i = 3 pairs the last with the first.
            const Vec2& q = points_[(i + 1) % points_.size()];
            twice += double(p.x) * q.y - double(q.x) * p.y;
        }
        // A 2 by 3 rectangle sums to 12, giving 6.
        return float(std::fabs(twice) * 0.5);
    }
    }
    return 0.f;
}

uint32_t PhysicsShape::getCategoryBitmask() const { return body_->getCategoryBitmask(); }
uint32_t PhysicsShape::getContactTestBitmask() const { return body_->getContactTestBitmask(); }
uint32_t PhysicsShape::getCollisionBitmask() const { return body_->getCollisionBitmask(); }

}  // namespace engine
