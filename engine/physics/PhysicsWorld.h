// Placeholder: the physics module defines PhysicsWorld here. A scene made with physics owns one.
#pragma once

namespace engine {

class Scene;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    // Advances the simulation by dt seconds.
    void step(float dt);
    Scene* getScene() const { return scene_; }

private:
    Scene* scene_;
};

}  // namespace engine
