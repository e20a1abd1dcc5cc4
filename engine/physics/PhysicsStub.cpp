// Placeholder implementations until the physics module lands; the physics helper replaces this file.
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void PhysicsBody::attachToNode(Node* node) { node_ = node; }
void PhysicsBody::nodeEntered() {}
void PhysicsBody::nodeExited() {}

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}

}  // namespace engine
