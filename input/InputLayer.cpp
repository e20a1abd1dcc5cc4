/*
 * Turns finger touches into delegate calls, depending on the state of the scene two levels up.
 * Until the run has begun, a lifted finger calls GameScene::gameStart, which opens the isInGame
 * gate. While that gate is open, a position goes to the delegate's touch call first, then through
 * setTouchStatus and, for moves, setTouchMoved, which compare it with what they stored last. The
 * layer has to sit in a layer directly under a GameScene, or it finds no scene and relays nothing.
 */
#include "input/InputLayer.h"

#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"

namespace morvek {

InputLayer* InputLayer::create() {
    return engine::makeRef<InputLayer>([](InputLayer* l) { return l->init(); });
}

bool InputLayer::init() {
    if (!engine::Layer::init()) return false;
    // One finger at a time; the began callback claims every touch so its moves and end come here.
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                                  this);
    // Comes after the listener is made, because setTouchEnabled passes the flag on only when there
    // is one.
    setTouchEnabled(true);
    return true;
}

void InputLayer::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (listener_) listener_->setEnabled(enabled);
}

GameScene* InputLayer::getGameScene() const {
    engine::Node* parent = getParent();
    return parent ? dynamic_cast<GameScene*>(parent->getParent()) : nullptr;
}

bool InputLayer::isInGame() const {
    if (!isTapStarted_) return false;
    const GameScene* scene = getGameScene();
    // Both flags are needed: the started flag stays true when a run ends, so the game-over flag is
    // what closes the gate.
    return scene && scene->getIsGameStart() && !scene->getIsGameOver();
}

bool InputLayer::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    // Claimed even before the run, because the end of this same touch is what starts it.
    if (!isInGame()) return true;
    const engine::Vec2 position = touch->getLocation();
    if (touchDelegate_) touchDelegate_->touchBegan(position);
    setTouchStatus(position, true);
    return true;
}

void InputLayer::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (!isInGame()) return;
    const engine::Vec2 position = touch->getLocation();
    if (touchDelegate_) touchDelegate_->touchMoved(position);
    setTouchStatus(position, true);
    setTouchMoved(position);
}

void InputLayer::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    const engine::Vec2 position = touch->getLocation();
    if (isInGame()) {
        if (touchDelegate_) touchDelegate_->touchEnded(position);
        setTouchStatus(position, false);
        return;
    }
    // The first finger lifted starts the run and goes no further; later ones (after the run) do nothing.
    if (isTapStarted_) return;
    if (GameScene* scene = getGameScene()) {
        // Set only once a scene is found, so a lift without one leaves the start open for a later
        // finger.
        isTapStarted_ = true;
        scene->gameStart();
    }
}

void InputLayer::setTouchStatus(const engine::Vec2& position, bool touching) {
    TouchStatus status = None;
    if (touching) {
        const float half = engine::Director::getInstance()->getWinSize().width * 0.5f;
        // The exact middle counts as left: in a window 320 wide, x = 160 is LeftHalf and 161 is
        // RightHalf.
        status = position.x <= half ? LeftHalf : RightHalf;
    }
    // Sent on every call, while changeTouchStatus below goes out only on a change. A finger
    // sliding within the left half repeats the first and triggers the second once.
    if (touchDelegate_) touchDelegate_->setTouchStatus(status);
    if (status == touchStatus_) return;
    // Stored before the callback, so a delegate that asks getTouchStatusValue from inside it gets
    // the new status.
    touchStatus_ = status;
    if (touchDelegate_) touchDelegate_->changeTouchStatus(status);
}

void InputLayer::setTouchMoved(const engine::Vec2& position) {
    // Measured from the previous move, even one of an earlier touch; the very first move is (0, 0).
    engine::Vec2 displacement;
    // A stored (0, 0) stands for no move yet. After a move at (100, 200), one at (103, 198) gives
    // (3, -2).
    if (!(lastMovedPos_.x == 0.f && lastMovedPos_.y == 0.f)) displacement = position - lastMovedPos_;
    lastMovedPos_ = position;
    if (touchDelegate_) touchDelegate_->changeTouchMoved(displacement);
}

}  // namespace morvek
