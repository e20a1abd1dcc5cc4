/*
 * Blocks touches for what lies below by pairing a listener added on entry with its removal on
 * exit, so a layer that enters again holds one listener, not two.
 */
#include "screens/ModalLayer.h"

#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace morvek {

ModalLayer* ModalLayer::create() {
    return engine::makeRef<ModalLayer>([](ModalLayer* layer) { return layer->init(); });
}

bool ModalLayer::init() { return Layer::init(); }

void ModalLayer::onEnter() {
    Layer::onEnter();
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    if (!listener) return;
    listener->setSwallowTouches(true);
    // Returning true claims the touch; together with swallowing, this keeps it from listeners of
    // lower priority.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ModalLayer::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    Layer::onExit();
}

void ModalLayer::menuCloseCallBack(engine::Ref*) { removeFromParentAndCleanup(true); }

}  // namespace morvek
