/*
 * Joins a stage to the touches that drive it. Init adds the stage and the input child and makes
 * this layer the input's delegate, so relayed touches come back through touchBegan, touchMoved and
 * touchEnded and leave as custom events on the shared dispatcher. The children are looked up by
 * tag at the time of use, not kept in fields, so a missing one shows as null. The gameEnd listener
 * lives from onEnter to onExit and hands the cleared flag to the parent scene.
 */
#include "game/GameLayer.h"

#include "engine/core/Value.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "input/InputLayer.h"
#include "stage/StageLayer.h"

namespace morvek {

GameLayer* GameLayer::create(int stageNumber) {
    return engine::makeRef<GameLayer>([&](GameLayer* l) { return l->initWithStageNumber(stageNumber); });
}

bool GameLayer::initWithStageNumber(int stageNumber) {
    if (!engine::Layer::init()) return false;
    stageNumber_ = stageNumber;
    setContentSize(engine::Director::getInstance()->getVisibleSize());
    // A stage that fails to build leaves the layer without one; touches then send nothing.
    if (auto* stage = StageLayer::create(stageNumber)) {
        stage->setAnchorPoint(engine::Vec2(0.f, 0.f));
        addChild(stage, TAG_STAGE, TAG_STAGE);
    }
    if (auto* input = InputLayer::create()) {
        addChild(input, TAG_INPUT, TAG_INPUT);
        input->setTouchEnabled(true);
        input->setTouchDelegate(this);
    }
    return true;
}

StageLayer* GameLayer::getStageLayer() const {
    return getChildByTag<StageLayer*>(TAG_STAGE);
}
InputLayer* GameLayer::getInputLayer() const {
    return getChildByTag<InputLayer*>(TAG_INPUT);
}
// Null while the layer has no parent or hangs under another kind of node, so callers must test the
// result.
GameScene* GameLayer::getGameScene() const {
    return dynamic_cast<GameScene*>(getParent());
}

void GameLayer::touchBegan(const engine::Vec2& point) {
    dispatchForTouch(EVENT_TOUCH_BEGAN, point);
}
void GameLayer::touchMoved(const engine::Vec2& point) {
    dispatchForTouch(EVENT_TOUCH_MOVED, point);
}
void GameLayer::touchEnded(const engine::Vec2& point) {
    dispatchForTouch(EVENT_TOUCH_ENDED, point);
}

void GameLayer::dispatchForTouch(const std::string& eventName, const engine::Vec2& point) {
    if (!getStageLayer()) return;
    // Listeners that need the point later copy it: this copy dies when delivery returns.
    engine::Vec2 copy = point;
    engine::EventCustom event(eventName, &copy);
    engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GameLayer::onEnter() {
    engine::Layer::onEnter();
    auto* listener =
        engine::EventListenerCustom::create(GameScene::EVENT_GAME_END, [this](engine::EventCustom* e) {
            const auto* cleared = static_cast<const engine::Value*>(e->getUserData());
            if (!cleared) return;
            // The scene listens for the same event itself. Its gameEnd returns at once on a second
            // call, so the run ends once whichever listener is served first.
            if (GameScene* scene = getGameScene()) scene->gameEnd(cleared->asBool());
        });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

void GameLayer::onExit() {
    // The listener captures this and onEnter adds a new one, so leaving it registered would double
    // the calls after a re-entry.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    engine::Layer::onExit();
}

}  // namespace morvek
