#include "actors/GameObject.h"

namespace morvek {

GameObject* GameObject::create(float scale) {
    return engine::makeRef<GameObject>([&](GameObject* o) { return o->initWithScale(scale); });
}

GameObject* GameObject::createWithSpriteFrameName(float scale, const std::string& frameName) {
    return engine::makeRef<GameObject>([&](GameObject* o) { return o->initWithSpriteFrameName(scale, frameName); });
}

bool GameObject::initWithScale(float scale) {
    objectScale_ = scale;
    return engine::Sprite::init();
}

bool GameObject::initWithSpriteFrameName(float scale, const std::string& frameName) {
    objectScale_ = scale;
    return engine::Sprite::initWithSpriteFrameName(frameName);
}

void GameObject::doAction() {}
void GameObject::setCustomProperty(const engine::ValueMap& properties) { customProperty_ = properties; }
void GameObject::doSubAction(float) {}
std::vector<engine::Vec2> GameObject::createRollingPointArray() const { return {}; }
void GameObject::initProperty() {}
void GameObject::update(float) {}
void GameObject::onExit() { engine::Sprite::onExit(); }

}  // namespace morvek
