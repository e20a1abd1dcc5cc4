// A sprite whose movement is written in the properties of its map object: the action type, how
// far, how long, the pauses, and an optional spin. Enemies and the stage's picture objects are
// GameObjects; the stage hands each its map object's properties, read when the object was queued
// (setObjectProperties), and starts it (doAction). The movement may be made earlier
// (prepareAction), while the object waits to be attached; it is still started only by doAction.
// Life cycle: leaving the running scene cancels its scheduled callbacks.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/action/Action.h"
#include "engine/core/PropertyMap.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

namespace morvek {

struct ObjectProperties;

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
    static GameObject* createWithSpriteFrameName(float scale, std::string_view frameName);
    // The same from a frame looked up already (not null).
    static GameObject* createWithSpriteFrame(float scale, engine::SpriteFrame* frame);
    virtual bool initWithScale(float scale);
    virtual bool initWithSpriteFrameName(float scale, const std::string& frameName);
    using engine::Sprite::initWithSpriteFrameName;  // the unscaled form stays visible

    // Starts the movement after the first delay (scaled by the parent's scale).
    virtual void doAction();
    virtual float getObjectScale() const { return objectScale_; }
    virtual engine::PropertyMap getCustomProperty() const;
    // Resets the action fields, keeps a copy of the map and reads the properties.
    virtual void setCustomProperty(const engine::PropertyMap& properties);
    // The same from properties read before (null: none); the record is shared, not copied.
    void setObjectProperties(std::shared_ptr<const ObjectProperties> properties);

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
    std::shared_ptr<const ObjectProperties> properties_;  // never null once set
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

// A map object's properties and the movement a GameObject reads from them, read once: when the
// stage queues the object (on the loading thread) or by setCustomProperty. Never changed after
// make, so the queue entry and the node built from it share one, from any thread.
struct ObjectProperties {
    // The movement as the texts give it, before the object's scale is applied.
    struct Movement {
        float firstDelay = 0.f;  // seconds; these five are clamped at 0
        float wait2Delay = 0.f;
        float endDelay = 0.f;
        float duration = 0.f;
        float delay = 0.f;
        GameObject::ActionType type = GameObject::NoAction;
        engine::Vec2 position;  // unscaled
        bool flippedX = false;
        // Read only for the types that use them (a text that is not a number is reported when read).
        int rollingInc = 0;     // Roll
        float rotate = 0.f;     // RotateRepeat, RotateLoop
        int subType = 0;        // RotateRepeat
        float jumpHeight = 0.f;                // JumpBack
        std::optional<float> jumpCount;        // JumpBack: the count given, if any
        std::vector<GameObject::MoveByArray> steps;  // MoveSteps, positions unscaled
        float rollingDuration = 0.f;           // travelling types: the spin
        float rollingRotate = 0.f;
    };
    engine::PropertyMap map;  // as received
    Movement movement;

    static std::shared_ptr<const ObjectProperties> make(engine::PropertyMap map);
    // The shared record of no properties.
    static const std::shared_ptr<const ObjectProperties>& none();
};

}  // namespace morvek
