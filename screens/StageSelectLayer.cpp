#include "screens/StageSelectLayer.h"

namespace morvek {

StageSelectLayer* StageSelectLayer::create(StageSelectLayerDelegate* delegate) {
    return engine::makeRef<StageSelectLayer>([&](StageSelectLayer* l) { return l->initWithDelegate(delegate); });
}
bool StageSelectLayer::initWithDelegate(StageSelectLayerDelegate* delegate) {
    if (!ModalLayer::init()) return false;
    delegate_ = delegate;
    return true;
}
void StageSelectLayer::onEnter() { ModalLayer::onEnter(); }
void StageSelectLayer::onExit() { ModalLayer::onExit(); }
void StageSelectLayer::onEnterTransitionDidFinish() { ModalLayer::onEnterTransitionDidFinish(); }
void StageSelectLayer::onExitTransitionDidStart() { ModalLayer::onExitTransitionDidStart(); }
std::string StageSelectLayer::bestText(int64_t best) { return std::to_string(best / 100) + "%"; }
void StageSelectLayer::stageTouched(engine::Ref*) {}
void StageSelectLayer::backTouched(engine::Ref*) {}

}  // namespace morvek
