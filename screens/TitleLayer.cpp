#include "screens/TitleLayer.h"

#include <ctime>

namespace morvek {

namespace {
TitleLayer::Clock& clockSlot() {
    static TitleLayer::Clock clock;
    return clock;
}
}  // namespace

void TitleLayer::setClock(Clock clock) { clockSlot() = std::move(clock); }
int64_t TitleLayer::now() { return clockSlot() ? clockSlot()() : static_cast<int64_t>(std::time(nullptr)); }

TitleLayer::TitleLayer() = default;
TitleLayer::~TitleLayer() = default;

TitleLayer* TitleLayer::scene() {
    return engine::makeRef<TitleLayer>([](TitleLayer* t) { return t->init(); });
}
bool TitleLayer::init() { return Scene::init(); }
void TitleLayer::onEnter() { Scene::onEnter(); }
void TitleLayer::onEnterTransitionDidFinish() { Scene::onEnterTransitionDidFinish(); }
void TitleLayer::onExit() { Scene::onExit(); }
void TitleLayer::gameStart(int) {}
void TitleLayer::startTouched(engine::Ref*) {}
void TitleLayer::rankingTouched(engine::Ref*) {}
void TitleLayer::moreAppsTouched(engine::Ref*) {}
void TitleLayer::morvekMoreAppsTouched(engine::Ref*) {}
void TitleLayer::soundTouched(engine::Ref*) {}
void TitleLayer::twitterTouched(engine::Ref*) {}
void TitleLayer::helpTouched(engine::Ref*) {}
void TitleLayer::selectStage(StageSelectLayer*, int) {}
void TitleLayer::close(StageSelectLayer*) {}
void TitleLayer::setNewBadge() {}
std::string TitleLayer::shareText() { return {}; }
void TitleLayer::initPortraitLayout() {}

}  // namespace morvek
