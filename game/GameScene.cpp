// GameScene: construction, HUD, children, life cycle, the per-frame step and the score.
#include "game/GameScene.h"

#include <cstdio>
#include <string>

#include "app/FontList.h"
#include "bridge/NativeInterface.h"
#include "engine/action/ActionInstant.h"
#include "engine/core/Value.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "game/GameLayer.h"
#include "input/InputLayer.h"
#include "screens/MenuItemSpriteFrame.h"
#include "screens/MeterSprite.h"
#include "sound/SoundManager.h"

namespace morvek {
namespace {

// Kept outside the class so the score can still be read after the scene that earned it is gone.
// Init sets it to 0 and updateScore raises it.
int64_t lastScore = 0;

}  // namespace

int64_t GameScene::getLastScore() {
    return lastScore;
}

std::string GameScene::formatPercentage(int64_t score) {
    char text[32];
    // Integer division drops the fraction: 4299 / 100 gives 42, shown as " 42%". The width of 3
    // keeps the text equally long from 0 to 100.
    std::snprintf(text, sizeof text, SCORE_FORMAT, int(score / SCORE_PER_PERCENT), "%");
    return text;
}

GameScene* GameScene::sceneWithGameMode(GameMode mode, int stageNumber) {
    return engine::makeRef<GameScene>([&](GameScene* s) { return s->initWithGameMode(mode, stageNumber); });
}

bool GameScene::initWithGameMode(GameMode mode, int stageNumber) {
    // The physics world has to exist before the gravity call further down, so a failure ends init
    // here, before a child is added.
    if (!initWithPhysics()) return false;
    gameMode_ = mode;
    stageNumber_ = stageNumber;
    score_ = 0;
    lastScore = 0;
    isGameStart_ = false;
    isGameOver_ = false;

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Holds the place the gauge takes. The label and the pause button are positioned from it, so
    // the gauge is built first.
    engine::Rect hud;
    if (auto* meter = MeterSprite::create(METER_EMPTY_FRAME, METER_FULL_FRAME)) {
        meter->setAnchorPoint(engine::Vec2(1.f, 1.f));
        // With the anchor at (1, 1) this is the gauge's top-right corner: in a 320 x 480 window it
        // lands at (310, 475).
        meter->setPosition(win.width - METER_MARGIN_RIGHT, win.height - METER_MARGIN_TOP);
        addChild(meter, TAG_METER, TAG_METER);
        meter->setPercentage(0.f);
        hud = meter->getBoundingBox();
    }
    // Created with the widest text so the label is laid out for it, then set to 0 %.
    if (auto* label =
            engine::Label::createWithBMFont(FONT_LIST[FONT_DISTANCE], formatPercentage(MAX_SCORE))) {
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Center);
        // A third of the gauge's height above its bottom edge: a gauge with its bottom at 400 and
        // a height of 60 puts the label's centre at 420.
        label->setPosition(hud.getMidX(), hud.getMinY() + hud.size.height / 3.f);
        addChild(label, TAG_LABEL, TAG_LABEL);
        label->setString(formatPercentage(0));
    }
    if (auto* button =
            MenuItemSpriteFrame::create(PAUSE_FRAME, PAUSE_FRAME, this, &GameScene::pauseTouched)) {
        button->setSelectedColor(engine::Color3B::GRAY);
        auto* menu = engine::Menu::create(button);
        menu->setPosition(PAUSE_BUTTON_X, hud.getMidY());
        addChild(menu, TAG_PAUSE_MENU, TAG_PAUSE_MENU);
        // The button stays off during the tap-to-start screen. The delayed callback in gameStart
        // turns it on.
        menu->setEnabled(false);
    }
    // No gravity: the actors move themselves; the world only finds overlaps.
    getPhysicsWorld()->setGravity(engine::Vec2(0.f, 0.f));
    // Added last but with z order 1, the lowest of the children here, so the game is drawn under
    // the HUD.
    if (auto* layer = GameLayer::create(stageNumber)) addChild(layer, TAG_GAME_LAYER, TAG_GAME_LAYER);
    // Runs once the scene is running (actions of a node that is not running wait).
    runAction(engine::CallFunc::create([this] { gameTapStart(); }));
    return true;
}

GameLayer* GameScene::getGameLayer() const {
    return getChildByTag<GameLayer*>(TAG_GAME_LAYER);
}
MeterSprite* GameScene::getScoreMeter() const {
    return getChildByTag<MeterSprite*>(TAG_METER);
}
engine::Label* GameScene::getScoreLabel() const {
    return getChildByTag<engine::Label*>(TAG_LABEL);
}
engine::Menu* GameScene::getPauseMenu() const {
    return getChildByTag<engine::Menu*>(TAG_PAUSE_MENU);
}

// The input layer is a grandchild, reached through the game layer. Null comes back if either of
// the two is absent.
InputLayer* GameScene::getInputLayer() const {
    GameLayer* layer = getGameLayer();
    return layer ? layer->getInputLayer() : nullptr;
}

void GameScene::onEnter() {
    engine::Scene::onEnter();
    ::onSceneEnter(SCENE_CODE_PLAYING);
    SoundManager::getInstance()->playBackgroundMusic(START_MUSIC, true);
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // "score_update" carries an int*, "gameEnd" an engine::Value* holding the cleared flag.
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(EVENT_SCORE_UPDATE,
                                            [this](engine::EventCustom* e) {
                                                // The pointer belongs to the sender, so the number
                                                // is read during delivery and passed on by value. An
                                                // event without data is ignored.
                                                if (auto* value = static_cast<const int*>(e->getUserData()))
                                                    updateScore(int64_t(*value));
                                            }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(EVENT_GAME_END,
                                            [this](engine::EventCustom* e) {
                                                if (auto* value =
                                                        static_cast<const engine::Value*>(e->getUserData()))
                                                    gameEnd(value->asBool());
                                            }),
        this);
}

void GameScene::onExit() {
    // Both listeners were registered for this node, so one call drops them. Without it a second
    // onEnter would leave two of each.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    engine::Scene::onExit();
}

void GameScene::update(float dt) {
    // isGameStart_ stays true after a run, so it cannot stop the world by itself; this flag does.
    // The per-frame call and the timer set up in gameStart both pass through here.
    if (isGameOver_) return;
    // Before the run the world stands still.
    if (isGameStart_) engine::Scene::update(dt);
}

void GameScene::updateScore(int64_t value) {
    // Progress only rises within a run: at 4200, a value of 4150 or another 4200 is dropped before
    // the HUD is touched, while 4300 is taken.
    if (value <= score_) return;
    score_ = value;
    lastScore = value;
    showScore();
}

void GameScene::showScore() {
    // The division happens on integers before the cast, so the gauge moves in whole percents and
    // agrees with the label: 4299 gives 42, not 42.99.
    if (MeterSprite* meter = getScoreMeter()) meter->setPercentage(float(score_ / SCORE_PER_PERCENT));
    if (engine::Label* label = getScoreLabel()) label->setString(formatPercentage(score_));
}

void GameScene::setMenuVisible(bool visible) {
    if (engine::Menu* menu = getPauseMenu()) menu->setVisible(visible);
    if (MeterSprite* meter = getScoreMeter()) meter->setVisible(visible);
    if (engine::Label* label = getScoreLabel()) label->setVisible(visible);
}

void GameScene::enablePauseMenu(bool enabled) {
    if (engine::Menu* menu = getPauseMenu()) menu->setEnabled(enabled);
}

// Used around pauses and at the end of a run. If the layer is missing the call does nothing, so
// callers need no test.
void GameScene::enableInputTouches(bool enabled) {
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(enabled);
}

}  // namespace morvek
