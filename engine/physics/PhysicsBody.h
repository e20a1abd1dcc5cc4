// A rigid body attached to a node.
//
// Life cycle: made by a factory (autoreleased), given to a node with Node::setPhysicsBody, which
// retains it. While the node is part of a running scene that has a physics world, the body is in
// that world (it joins when the node enters, leaves when it exits or when the node drops the
// body). Joining and leaving requested from a contact callback take effect when the step ends.
//
// Motion is set by code. Before every step the body takes its node's current world position
// (the centre of the node's content rectangle) and rotation; after the step a dynamic body that
// a collision pushed gives the displacement back to its node. Non-dynamic bodies never move by
// themselves and are never pushed.
//
// Masks (each 32 bits): a pair of bodies is reported to contact listeners only when each body's
// category shares a bit with the other's contact-test mask. The begin callbacks' answer then
// decides whether the pair may push each other, and the collision masks (each category sharing
// a bit with the other's collision mask) decide further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/physics/PhysicsShape.h"

namespace engine {

class Node;
class PhysicsWorld;
struct PhysicsBodyNative;

class PhysicsBody : public Ref {
public:
    static constexpr uint32_t MASK_ALL = 0xFFFFFFFFu;
    static constexpr uint32_t MASK_NONE = 0u;

    // A body without shapes (add them with addBox/addCircle/addPolygon).
    static PhysicsBody* create();
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                  const Vec2& offset = Vec2());
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                     const Vec2& offset = Vec2());
    // Convex hull of the points; null (and one log line) for fewer than 3 points or no area.
    static PhysicsBody* createPolygon(const std::vector<Vec2>& points,
                                      const PhysicsMaterial& material = PhysicsMaterial(),
                                      const Vec2& offset = Vec2());

    // Adding shapes returns the new shape, or null when the geometry is unusable (non-positive or
    // non-finite sizes, degenerate polygons).
    PhysicsShape* addBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                         const Vec2& offset = Vec2());
    PhysicsShape* addCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                            const Vec2& offset = Vec2());
    PhysicsShape* addPolygon(const std::vector<Vec2>& points, const PhysicsMaterial& material = PhysicsMaterial(),
                             const Vec2& offset = Vec2());
    std::vector<PhysicsShape*> getShapes() const;
    // The same shapes one at a time, in the order they were added (i < getShapeCount()).
    std::size_t getShapeCount() const { return shapes_.size(); }
    PhysicsShape* getShape(std::size_t i) const { return shapes_[i].get(); }
    PhysicsShape* getFirstShape() const { return shapes_.empty() ? nullptr : shapes_.front().get(); }

    // Dynamic bodies (the default) can be pushed by collisions; others stay where their node is.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    // Locked rotation (false) means collisions never turn the body; its node's rotation still
    // turns it. Default true.
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotationEnabled_; }
    // Mass of a dynamic body; when never set, density × area of the shapes.
    void setMass(float mass);
    float getMass() const;

    void setCategoryBitmask(uint32_t mask) { category_ = mask; }
    uint32_t getCategoryBitmask() const { return category_; }
    void setContactTestBitmask(uint32_t mask) { contactTest_ = mask; }
    uint32_t getContactTestBitmask() const { return contactTest_; }
    void setCollisionBitmask(uint32_t mask) { collision_ = mask; }
    uint32_t getCollisionBitmask() const { return collision_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // Leaves the world (separate callbacks fire for its current contacts) and stays out until
    // its node enters a scene again. Inside a step this happens when the step ends.
    void removeFromWorld();
    // The world the body is in (or about to join), or null.
    PhysicsWorld* getWorld() const { return world_; }

    // World-space centre and angle (radians, counter-clockwise) as of the last step.
    Vec2 getPosition() const;
    float getAngle() const;

    // ---- hooks called by the node ----------------------------------------------------------
    // Node::setPhysicsBody gives the body to a node, or takes it away (null).
    virtual void attachToNode(Node* node);
    // The owning node entered / left the running scene.
    virtual void nodeEntered();
    virtual void nodeExited();
    // The owning node's own geometry (position, anchor, size, scale, rotation) has just changed.
    // Called by the node from each change, so it only marks the body for its world's next step.
    void nodeGeometryChanged() {
        if (lookMarks_) (*lookMarks_)[lookSlot_] = 1;
    }
    Node* getNode() const { return node_; }

protected:
    PhysicsBody();
    ~PhysicsBody() override;
    template <class T, class I>
    friend T* makeRef(I&&);
    friend class PhysicsWorld;
    friend class PhysicsShape;

    PhysicsShape* addShape(std::unique_ptr<PhysicsShape> shape);
    // Kind, mass or material changed: applied before the next step.
    void markPropertiesDirty();
    void joinWorldOfNode();
    float computedMass() const;

    Node* node_ = nullptr;  // not retained: the node owns the body
    PhysicsWorld* world_ = nullptr;
    std::vector<std::unique_ptr<PhysicsShape>> shapes_;
    // The simulation's objects, private to engine/physics: always a NativeBlock (PhysicsBody.cpp),
    // which holds the simulation's body in the same allocation.
    struct NativeBlock;
    struct NativeDelete {
        void operator()(PhysicsBodyNative* native) const;
    };
    std::unique_ptr<PhysicsBodyNative, NativeDelete> native_;
    bool dynamic_ = true;
    bool rotationEnabled_ = true;
    float mass_ = 0.f;  // 0: not set
    uint32_t category_ = MASK_ALL;
    uint32_t contactTest_ = MASK_NONE;
    uint32_t collision_ = MASK_ALL;
    int tag_ = 0;
    bool propertiesDirty_ = true;  // kind, mass or material to be applied before the next step
    // While the body is in a world's list of bodies: that world's marks of the bodies to look at
    // in its next step (PhysicsWorld::Impl::lookMarks) and this body's place in them; else null.
    std::vector<uint8_t>* lookMarks_ = nullptr;
    std::size_t lookSlot_ = 0;
};

}  // namespace engine
