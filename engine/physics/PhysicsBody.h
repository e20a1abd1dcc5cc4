// Placeholder: the physics module defines PhysicsBody here. The node needs only these hooks.
#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

class PhysicsBody : public Ref {
public:
    // Called by Node::setPhysicsBody when the body is given to (or taken from, null) a node.
    virtual void attachToNode(Node* node);
    // The owning node entered / left the running scene (its scene's world adds / drops the body;
    // leaving fires the separate callbacks of the body's current contacts).
    virtual void nodeEntered();
    virtual void nodeExited();
    Node* getNode() const { return node_; }

protected:
    PhysicsBody() = default;
    Node* node_ = nullptr;  // not retained: the node owns the body
};

}  // namespace engine
