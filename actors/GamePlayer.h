// The hero: a sprite that runs by itself, jumps on taps once it holds the star power, lands on and
// bumps into terrain, and shows a flashing rainbow overlay while it has the star power.
//
// Life cycle: made and placed by the stage layer (named "player", z 25, scaled by the stage scale,
// with its physics body); setPlayerEventDipatcher registers its "touchBegan"/"touchEnded"
// listeners. The stage schedules its per-frame step when the run starts. The stage moves it
// forward; the hero owns its vertical motion, state machine, animations and sounds.
#pragma once

#include "actors/GameFrameLoops.h"

#include "engine/core/Types.h"
#include "engine/render/Sprite.h"

namespace engine {
class Action;
class EventCustom;
}  // namespace engine

namespace morvek {

class GamePlayer : public engine::Sprite {
public:
    // Single bits; the tag of the main animation equals the status it belongs to.
    enum Status {
        Stay = 1,
        Run = 2,
        Fall = 4,
        Jump = 8,
        SpJump = 16,  // a pad-jump request; stored as Jump
        Kick = 32,
        Jet = 64,
        Die = 128,
    };

    // Action tag of the star overlay's animations.
    static constexpr int OVERLAY_ACTION_TAG = 256;
    // Tag (and z) of the star overlay child.
    static constexpr int OVERLAY_TAG = 1;
    // Per-frame step clamp, seconds.
    static constexpr float MIN_STEP = 0.016666668f;
    static constexpr float MAX_STEP = 0.025f;
    // Lowest vertical velocity term (points per second ÷ jumpFactor).
    static constexpr float MIN_JUMP_ACCEL = -150.f;
    // Hover at the top of a pad jump, seconds.
    static constexpr float SP_JUMP_HOVER = 0.075f;
    static constexpr float SP_JUMP_FACTOR = 1.5f;
    static constexpr float KICK_ACCEL = 150.f;
    static constexpr float JET_INIT_WAIT = 0.5f;
    static constexpr float DIE_HOVER = 0.5f;

    static GamePlayer* create();
    bool init() override;

    virtual Status getStatus() const { return status_; }
    virtual void setStatus(Status status);
    virtual float getRunSpeed() const { return runSpeed_; }
    virtual void setRunSpeed(float speed);
    virtual float getJumpAccel() const { return jumpAccel_; }
    virtual float getJumpTopAirWalkRestTIme() const { return jumpTopAirWalkRestTime_; }
    virtual bool getIsCollisionWall() const { return isCollisionWall_; }
    virtual void setIsCollisionWall(bool v) { isCollisionWall_ = v; }
    virtual int getCollisionBottomCount() const { return collisionBottomCount_; }
    virtual void setCollisionBottomCount(int v) { collisionBottomCount_ = v; }
    virtual int getCollisionFrontCount() const { return collisionFrontCount_; }
    virtual void setCollisionFrontCount(int v) { collisionFrontCount_ = v; }
    virtual engine::Vec2 getPositionPre() const { return positionPre_; }
    virtual void setPositionPre(const engine::Vec2& p) { positionPre_ = p; }
    virtual float getJetInitWaitTime() const { return jetInitWaitTime_; }
    virtual float getJetTime() const { return jetTime_; }
    virtual float getLastJetSpeedY() const { return lastJetSpeedY_; }
    virtual float getJetSpeedY() const { return jetSpeedY_; }
    virtual bool isJetTouch() const { return jetTouch_; }

    // Registers the "touchBegan" and "touchEnded" listeners with scene-graph priority.
    void setPlayerEventDipatcher();
    // The running main action tagged with the status, or null.
    engine::Action* getPlayerAction(Status status) const;
    engine::Sprite* getPlayerW() const;
    void setStarAnimationVisible(bool visible);

    void doStay();
    void doRun();
    void doLand();
    void doJump(bool special);
    void doKick();
    void doJet(bool on);
    void doDie();

    void update(float dt) override;

    GamePlayer() = default;

protected:
    void onTouchBegan(engine::EventCustom* event);
    void onTouchEnded(engine::EventCustom* event);
    // Stops every main action and the overlay's tagged action before a starter runs its own.
    void stopAnimations();
    // A pose's frames pattern(first) .. pattern(last), `delay` seconds each, from the hero's
    // shared loops.
    engine::Animate* pose(const char* pattern, int first, int last, float delay);

    Status status_ = Stay;
    float runSpeed_ = 1.f;
    float jumpAccel_ = 0.f;
    float jumpTopAirWalkRestTime_ = 0.f;
    bool isCollisionWall_ = false;
    int collisionBottomCount_ = 0;
    int collisionFrontCount_ = 0;
    engine::Vec2 positionPre_;
    float jetInitWaitTime_ = 0.f;
    float jetTime_ = 0.f;
    float lastJetSpeedY_ = 0.f;
    float jetSpeedY_ = 0.f;
    bool jetTouch_ = false;
    float jumpInitAccel_ = 150.f;
    float jumpFactor_ = 3.f;
    engine::RefPtr<GameFrameLoops> poses_;

    // The jump doJump last started: the main action, the sound inside it, the overlay's pose.
    // Held so a restart can tell whether they still run untouched and unstepped (see doJump).
    struct JumpStart {
        engine::RefPtr<engine::Action> main, sound, overlayPose;
        bool special = false;
    };
    JumpStart jumpStart_;
    bool jumpRunsUnstepped(bool special) const;
};

}  // namespace morvek
