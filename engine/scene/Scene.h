// The root of a tree the director runs. A scene made with a physics world steps it from its
// per-frame update (scheduled automatically), so a subclass that overrides update() decides
// when the world moves by calling Scene::update.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    bool init() override;
    virtual bool initWithPhysics();

    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_; }
    // Steps the physics world (if any) by dt.
    void update(float dt) override;

protected:
    Scene();
    ~Scene() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    PhysicsWorld* physicsWorld_ = nullptr;  // owned
};

}  // namespace engine
