// The single layer inside the game scene: it holds the stage layer (z 3, tag 3) and the input
// layer (z 4, tag 4), turns the input layer's touches into the custom events "touchBegan",
// "touchMoved" and "touchEnded", and forwards "gameEnd" to the game scene.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "input/TouchDelegate.h"

namespace morvek {

class StageLayer;
class InputLayer;
class GameScene;

class GameLayer : public engine::Layer, public TouchDelegate {
public:
    static constexpr int TAG_STAGE = 3;
    static constexpr int TAG_INPUT = 4;
    // Sent with a pointer to the touch point (engine::Vec2*), valid only during delivery.
    static constexpr const char* EVENT_TOUCH_BEGAN = "touchBegan";
    static constexpr const char* EVENT_TOUCH_MOVED = "touchMoved";
    static constexpr const char* EVENT_TOUCH_ENDED = "touchEnded";

    static GameLayer* create(int stageNumber);
    virtual bool initWithStageNumber(int stageNumber);
    virtual int getStageNumber() const { return stageNumber_; }

    void changeTouchStatus(int status) override {}
    void changeTouchMoved(const engine::Vec2& displacement) override {}
    void touchBegan(const engine::Vec2& point) override;
    void touchMoved(const engine::Vec2& point) override;
    void touchEnded(const engine::Vec2& point) override;

    StageLayer* getStageLayer() const;
    InputLayer* getInputLayer() const;
    GameScene* getGameScene() const;
    // Called by the game scene 0.1 s after the run starts; nothing of its own to do then.
    void gameStart() {}
    // Sends a custom event whose user data points at a copy of the point, valid during delivery.
    void dispatchForTouch(const std::string& eventName, const engine::Vec2& point);

    void onEnter() override;
    void onExit() override;

    GameLayer() = default;

private:
    int stageNumber_ = 0;
};

}  // namespace morvek
