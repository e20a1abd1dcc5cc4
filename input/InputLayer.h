// The full-window layer that receives the player's touches while a stage is on screen.
// Before the run, the first finger lifted starts it (and is not relayed); during the run every
// touch is relayed to the delegate with the half of the window it is on.
#pragma once

#include "engine/core/Types.h"
#include "engine/scene/Layer.h"
#include "input/TouchDelegate.h"

namespace engine {
class Touch;
class Event;
class EventListenerTouchOneByOne;
}  // namespace engine

namespace morvek {

class GameScene;

class InputLayer : public engine::Layer {
public:
    enum TouchStatus { None = 1, LeftHalf = 2, RightHalf = 4 };

    static InputLayer* create();
    bool init() override;

    virtual TouchDelegate* getTouchDelegate() const { return touchDelegate_; }
    virtual void setTouchDelegate(TouchDelegate* d) { touchDelegate_ = d; }
    // Touches on or off (the game scene turns them off around pauses and the end of a run).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }

    GameScene* getGameScene() const;
    bool isInGame() const;
    bool getIsTapStarted() const { return isTapStarted_; }
    TouchStatus getTouchStatusValue() const { return touchStatus_; }

    void setTouchStatus(const engine::Vec2& position, bool touching);
    void setTouchMoved(const engine::Vec2& position);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    InputLayer() = default;

private:
    TouchDelegate* touchDelegate_ = nullptr;  // not owned
    bool isTapStarted_ = false;
    TouchStatus touchStatus_ = None;
    engine::Vec2 lastMovedPos_;
    bool touchEnabled_ = false;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;  // owned by the dispatcher
};

}  // namespace morvek
