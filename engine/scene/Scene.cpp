#include "engine/scene/Scene.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"

namespace engine {

Scene::Scene() {
    ignoreAnchor_ = true;
    anchor_ = Vec2(0.5f, 0.5f);
}

Scene::~Scene() {
    // Children (and their bodies) go first, while the world they may belong to still exists.
    releaseChildren();
    delete physicsWorld_;
    physicsWorld_ = nullptr;
}

Scene* Scene::create() {
    return makeRef<Scene>([](Scene* s) { return s->init(); });
}

Scene* Scene::createWithPhysics() {
    return makeRef<Scene>([](Scene* s) { return s->initWithPhysics(); });
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    physicsWorld_ = new PhysicsWorld(this);
    // Paused until the scene enters, like every callback of a node that is not running.
    scheduleUpdate();
    return true;
}

void Scene::update(float dt) {
    if (physicsWorld_) physicsWorld_->step(dt);
}

}  // namespace engine
