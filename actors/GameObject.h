// A sprite whose movement is written in the properties of its map object: the action type, how
// far, how long, the pauses, and an optional spin. Enemies and the stage's picture objects are
// GameObjects; the stage hands each its property map (setCustomProperty) and starts it (doAction).
// The movement may be made earlier (prepareAction), while the object waits to be attached; it is
// still started only by doAction.
// Life cycle: leaving the running scene cancels its scheduled callbacks.
#pragma once

#include <vector>

#include "engine/action/Action.h"
#include "engine/core/PropertyMap.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

namespace morvek {

class GameObject : public engine::Sprite {
public:
    enum ActionType {
        NoAction = 0,
        MoveBack = 1,
        MoveOnce = 2,
        Roll = 4,
        MoveWrap = 8,
        MoveSteps = 16,
        RotateRepeat = 32,
        RotateLoop = 64,
        JumpBack = 128,
    };
    enum ActionSubType_RotateByRepeat1 { Swing = 0, Return = 1 };

    struct MoveByArray {
        float delay = 0.f;     // seconds
        float duration = 0.f;  // seconds
        engine::Vec2 position;  // offset, points (already scaled)
    };

    // Tag of the movement action and of the spin that runs with it.
    static constexpr int MOVE_ACTION_TAG = 1;
    // The approach sound of MoveOnce plays when the object comes within this share of the
    // visible width past the right edge.
    static constexpr float SOUND_MARGIN = 0.2f;

    static GameObject* create(float scale);
    static GameObject* createWithSpriteFrameName(float scale, const std::string& frameName);
    virtual bool initWithScale(float scale);
    virtual bool initWithSpriteFrameName(float scale, const std::string& frameName);
    using engine::Sprite::initWithSpriteFrameName;  // the unscaled form stays visible

    // Starts the movement after the first delay (scaled by the parent's scale).
    virtual void doAction();
    virtual float getObjectScale() const { return objectScale_; }
    virtual engine::PropertyMap getCustomProperty() const { return customProperty_; }
    // Resets the action fields, keeps a copy of the map and reads the properties.
    virtual void setCustomProperty(const engine::PropertyMap& properties);

    virtual float getActionFirstDelayTime() const { return actionFirstDelayTime_; }
    virtual void setActionFirstDelayTime(float v) { actionFirstDelayTime_ = v; }
    virtual float getActionWait2DelayTime() const { return actionWait2DelayTime_; }
    virtual void setActionWait2DelayTime(float v) {
        actionWait2DelayTime_ = v;
        prepared_ = {};
    }
    virtual float getActionEndDelayTime() const { return actionEndDelayTime_; }
    virtual void setActionEndDelayTime(float v) {
        actionEndDelayTime_ = v;
        prepared_ = {};
    }
    virtual ActionType getActionType() const { return actionType_; }
    virtual ActionSubType_RotateByRepeat1 getSubTypeRotateByRepeat1() const { return subTypeRotateByRepeat1_; }
    virtual bool getActionFlippedX() const { return actionFlippedX_; }
    virtual float getActionDuration() const { return actionDuration_; }
    virtual float getActionDelayTime() const { return actionDelayTime_; }
    virtual engine::Vec2 getActionPosition() const { return actionPosition_; }
    virtual float getActionJumpHeight() const { return actionJumpHeight_; }
    virtual int getActionJumpCount() const { return actionJumpCount_; }
    virtual int getActionRollingInc() const { return actionRollingInc_; }
    virtual float getActionRotate() const { return actionRotate_; }
    virtual const std::vector<MoveByArray>& getMoveByArray() const { return moveByArray_; }
    virtual float getActionRollingDuration() const { return actionRollingDuration_; }
    virtual float getActionRollingRotate() const { return actionRollingRotate_; }
    virtual bool getFlagSound() const { return flagSound_; }

    // Builds and runs the movement now (the argument is ignored).
    void doSubAction(float ignored);
    // Makes the movement (and its spin) now, without running it: the next doSubAction runs these
    // instead of making its own while what they were made from is unchanged. setCustomProperty,
    // initProperty and the pause setters drop them; doSubAction makes its own when the flip or,
    // for Roll, the position differs (a subclass writing the action fields directly must make
    // them again). For a stack of enemies attached in one frame, making them was most of the
    // cost of starting them.
    virtual void prepareAction();
    // True while a prepared movement waits for doSubAction.
    bool hasPreparedAction() const { return prepared_.made; }
    // The spline points of Roll around the circle centre.
    std::vector<engine::Vec2> createRollingPointArray() const;
    void initProperty();

    void update(float dt) override;
    void onExit() override;

    GameObject() = default;

protected:
    float objectScale_ = 1.f;
    engine::PropertyMap customProperty_;
    float actionFirstDelayTime_ = 0.f;
    float actionWait2DelayTime_ = 0.f;
    float actionEndDelayTime_ = 0.f;
    ActionType actionType_ = NoAction;
    ActionSubType_RotateByRepeat1 subTypeRotateByRepeat1_ = Swing;
    bool actionFlippedX_ = false;
    float actionDuration_ = 0.f;
    float actionDelayTime_ = 0.f;
    engine::Vec2 actionPosition_;
    float actionJumpHeight_ = 0.f;
    int actionJumpCount_ = 0;
    int actionRollingInc_ = 1;
    float actionRotate_ = 0.f;
    std::vector<MoveByArray> moveByArray_;
    float actionRollingDuration_ = 0.f;
    float actionRollingRotate_ = 0.f;
    bool flagSound_ = false;

private:
    // The movement and the spin that runs with it as the properties give them now (either may be
    // null; no spin without a movement). Not started.
    void makeMovement(engine::RefPtr<engine::Action>& move, engine::RefPtr<engine::Action>& spin) const;
    // What prepareAction made, with the inputs besides the properties it was made from.
    struct PreparedMovement {
        engine::RefPtr<engine::Action> move;
        engine::RefPtr<engine::Action> spin;
        bool flippedX = false;
        engine::Vec2 position;
        bool made = false;
    };
    PreparedMovement prepared_;
};

}  // namespace morvek
