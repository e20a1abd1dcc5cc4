#include "screens/ClearLayer.h"

#include "engine/scene/Scene.h"

namespace morvek {

engine::Scene* ClearLayer::sceneWithResult(int stage, int64_t score, bool cleared) {
    engine::Scene* scene = engine::Scene::create();
    ClearLayer* layer = createWithResult(stage, score, cleared);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer, 1, 1);
    return scene;
}
ClearLayer* ClearLayer::createWithResult(int stage, int64_t score, bool cleared) {
    return engine::makeRef<ClearLayer>([&](ClearLayer* l) { return l->initWithResult(stage, score, cleared); });
}
bool ClearLayer::initWithResult(int stage, int64_t score, bool cleared) {
    if (!Node::init()) return false;
    stageNumber_ = stage;
    scorePoint_ = score;
    clear_ = cleared;
    return true;
}
void ClearLayer::onEnter() { Node::onEnter(); }
void ClearLayer::onEnterTransitionDidFinish() { Node::onEnterTransitionDidFinish(); }
void ClearLayer::onExit() { Node::onExit(); }
void ClearLayer::selectStage(StageSelectLayer*, int) {}
void ClearLayer::close(StageSelectLayer*) {}
void ClearLayer::gameStart(int, bool) {}
void ClearLayer::titleTouched(engine::Ref*) {}
void ClearLayer::retryTouched(engine::Ref*) {}
void ClearLayer::twitterTouched(engine::Ref*) {}
void ClearLayer::stageSelectTouched(engine::Ref*) {}
void ClearLayer::showInterstitialAd() {}
void ClearLayer::particleEnding() {}
void ClearLayer::callReviewPopup(float) {}
std::string ClearLayer::createResultImg() { return {}; }
void ClearLayer::createShareButton() {}
void ClearLayer::setScoreLabelNew(float) {}
void ClearLayer::setBestScoreLabelNew(float) {}
std::string ClearLayer::shareText(int, int64_t) { return {}; }
std::string ClearLayer::levelName(int) { return {}; }
void ClearLayer::initPortraitLayout() {}
void ClearLayer::addStageSelectButton(const engine::Rect&) {}

}  // namespace morvek
