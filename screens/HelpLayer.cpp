#include "screens/HelpLayer.h"

#include "engine/render/Sprite.h"

namespace morvek {

HelpLayer::~HelpLayer() {
    for (engine::Sprite* page : pages_) page->release();
}
HelpLayer* HelpLayer::create() {
    return engine::makeRef<HelpLayer>([](HelpLayer* l) { return l->init(); });
}
HelpLayer* HelpLayer::createWithDefinedBackScene(GameSceneCode code) {
    HelpLayer* layer = create();
    if (layer) layer->backSceneCode_ = code;
    return layer;
}
bool HelpLayer::init() { return ModalLayer::init(); }
void HelpLayer::closeHelp(engine::Ref*) {}
void HelpLayer::removeHelp() {}
void HelpLayer::moveHelpTo(int) {}
void HelpLayer::moveLeft(engine::Ref*) {}
void HelpLayer::moveRight(engine::Ref*) {}
void HelpLayer::moveByNavigation(engine::Ref*) {}

}  // namespace morvek
