#include "screens/PauseLayer.h"

#include "engine/ui/Menu.h"
#include "game/PauseDelegate.h"

namespace morvek {

PauseLayer::PauseLayer() = default;
PauseLayer::~PauseLayer() = default;

PauseLayer* PauseLayer::create(PauseDelegate* delegate, bool loading) {
    return engine::makeRef<PauseLayer>([&](PauseLayer* l) { return l->initWithDelegate(delegate, loading); });
}
PauseLayer* PauseLayer::create(std::function<void()> completion, bool loading) {
    PauseLayer* layer = create(static_cast<PauseDelegate*>(nullptr), loading);
    if (layer) layer->completion_ = std::move(completion);
    return layer;
}
bool PauseLayer::initWithDelegate(PauseDelegate* delegate, bool) {
    if (!ModalLayer::init()) return false;
    delegate_ = delegate;
    return true;
}
engine::Menu* PauseLayer::getMenu() const { return dynamic_cast<engine::Menu*>(getChildByTag(TAG_PAUSE_MENU)); }
void PauseLayer::restartTouched(engine::Ref*) {}
void PauseLayer::titleTouched(engine::Ref*) {}
void PauseLayer::moreAppsTouched(engine::Ref*) {}
void PauseLayer::playTouched(engine::Ref*) {}
void PauseLayer::startMeterAnim() {}
void PauseLayer::meterUpdate(float) {}
void PauseLayer::prepareDone() {}
void PauseLayer::buildPauseRole() {}
void PauseLayer::buildLoadingRole() {}

}  // namespace morvek
