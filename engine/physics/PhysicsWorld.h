// The physics world of one scene (Scene::initWithPhysics makes it; the scene owns it and steps
// it from its per-frame update).
//
// The world holds the bodies of the scene's running nodes and detects their overlaps; it is
// a collision detector more than a simulator: every body is placed from its node before each
// step, and only dynamic bodies that a permitted collision pushes move (and move their nodes).
// The world never changes inside a step: bodies that join or leave while it is locked (from a
// contact callback) do so when the step is over, and post-step functions run at that point too.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Scene;
class PhysicsBody;
class Node;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances the simulation by dt seconds (non-positive or non-finite dt: bodies are only
    // placed from their nodes).
    void step(float dt);
    Scene* getScene() const { return scene_; }

    // The node whose coordinate space the simulation runs in; null (the default) is the world.
    // When every body lives under one layer that scrolls, simulating in that layer's space
    // keeps the bodies that stand still in it where they are, instead of moving and re-indexing
    // each of them whenever the layer moves. Body positions and contact points are then in that
    // space. Not retained: the node clears it (null) before it leaves the scene. Changing it
    // places every body afresh at the next step.
    void setSpaceNode(Node* node);
    Node* getSpaceNode() const;

    // Units per second squared; default (0, -98). Affects dynamic bodies only.
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return gravity_; }

    // Bodies normally join and leave through their nodes; these are what the nodes' hooks use.
    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    // Bodies currently in the simulation (after any deferred joins and leaves).
    std::vector<PhysicsBody*> getBodies() const;
    std::size_t getBodyCount() const;
    // True inside step() and while the world delivers callbacks of a removal.
    bool isLocked() const { return lock_ > 0; }
    // Runs fn when the world is next unlocked (at once when it is not locked).
    void addPostStepCallback(std::function<void()> fn);

    struct Impl;  // private to engine/physics

private:
    void processPending();
    void addNow(PhysicsBody* body);
    // `node` stands in for a body's node that was already taken away, for the separate callbacks.
    void removeNow(PhysicsBody* body, Node* node);
    // Takes the holes that leaving bodies left out of the list of bodies.
    void closeHoles();

    Scene* scene_;
    Vec2 gravity_{0.f, -98.f};
    int lock_ = 0;
    std::unique_ptr<Impl> impl_;
    friend struct PhysicsWorldAccess;
};

}  // namespace engine
