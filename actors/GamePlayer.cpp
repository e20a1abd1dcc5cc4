/*
 * Runs the hero's state machine and vertical motion. setStatus stores the new state, sets the
 * velocity term and timers it begins with and then, except for Kick, starts its animation. update
 * turns that velocity into movement frame by frame, and touch events are handled according to the
 * current state. The state is stored before an animation starts because the run loop's footsteps
 * read it.
 */
#include "actors/GamePlayer.h"

#include <algorithm>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {
constexpr const char* STAY_FRAME = "main_player_stay.png";
constexpr uint8_t OVERLAY_OPACITY = 127;
// Seconds per colour of the overlay's rainbow cycle.
constexpr float OVERLAY_TINT_TIME = 0.1f;
}  // namespace

GamePlayer* GamePlayer::create() {
    return engine::makeRef<GamePlayer>([](GamePlayer* p) { return p->init(); });
}

bool GamePlayer::init() {
    // Not initWithSpriteFrameName: that calls back into this init().
    engine::SpriteFrame* stay = engine::SpriteFrameCache::instance().getSpriteFrameByName(STAY_FRAME);
    if (!stay || !engine::Sprite::init()) return false;
    setSpriteFrame(stay);
    jumpInitAccel_ = PrivateUserDefault::getPlayerJumpInitAccell();
    jumpFactor_ = PrivateUserDefault::getPlayerJumpFactor();

    engine::Sprite* overlay = engine::Sprite::createWithSpriteFrameName(STAY_FRAME);
    if (overlay) {
        overlay->setAnchorPoint(engine::Vec2(0.f, 0.f));
        overlay->setOpacity(OVERLAY_OPACITY);
        overlay->setVisible(false);
        addChild(overlay, OVERLAY_TAG, OVERLAY_TAG);
        // This loop does not carry OVERLAY_ACTION_TAG, so replacing the overlay's pose by that tag
        // leaves the colours cycling. One round takes 4 x 0.1 = 0.4 seconds.
        overlay->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::TintTo::create(OVERLAY_TINT_TIME, 255, 0, 0), engine::TintTo::create(OVERLAY_TINT_TIME, 255, 255, 0),
            engine::TintTo::create(OVERLAY_TINT_TIME, 0, 0, 255),
            engine::TintTo::create(OVERLAY_TINT_TIME, 255, 255, 255))));
    }
    setStatus(Stay);
    return true;
}

void GamePlayer::setStatus(Status status) {
    const Status old = status_;
    switch (status) {
        case Stay:
            if (old == Stay) return;
            status_ = Stay;
            jumpAccel_ = 0.f;
            jumpTopAirWalkRestTime_ = 0.f;
            jetTouch_ = false;
            jetTime_ = 0.f;
            lastJetSpeedY_ = 0.f;
            jetSpeedY_ = 0.f;
            doStay();
            break;
        case Run:
            if (old == Run) return;
            status_ = Run;
            jumpAccel_ = 0.f;
            jumpTopAirWalkRestTime_ = 0.f;
            if (old == Fall) {
                doRun();
            } else {
                doLand();
            }
            break;
        case Fall:
            if (old == Fall) return;
            status_ = Fall;
            jumpAccel_ = 0.f;
            jumpTopAirWalkRestTime_ = 0.f;
            // Leaving the ground from Run keeps the legs running, but silently: the footstep
            // callbacks play only while the status is Run.
            if (old == Run) {
                doRun();
            } else {
                doLand();
            }
            break;
        case Jump:
            if (old == Jump) return;
            status_ = Jump;
            // Scaled like the gravity in update, so a larger hero jumps proportionally higher in
            // the same time.
            jumpAccel_ = jumpInitAccel_ * getScale();
            jumpTopAirWalkRestTime_ = 0.f;
            doJump(false);
            break;
        case SpJump:
            // Stored as Jump, so the guard never holds: every pad touch starts a new pad jump.
            if (old == SpJump) return;
            status_ = Jump;
            jumpAccel_ = jumpInitAccel_ * SP_JUMP_FACTOR * getScale();
            jumpTopAirWalkRestTime_ = SP_JUMP_HOVER;
            doJump(true);
            break;
        // Has no guard against repeats, so each tap during Kick resets the velocity term. The
        // animation is left to the caller.
        case Kick:
            status_ = Kick;
            jumpAccel_ = KICK_ACCEL;
            jumpTopAirWalkRestTime_ = 0.f;
            break;
        case Jet:
            if (old == Jet) return;
            status_ = Jet;
            jetTime_ = 0.f;
            jumpAccel_ = 0.f;
            jumpTopAirWalkRestTime_ = 0.f;
            jetInitWaitTime_ = JET_INIT_WAIT;
            doJet(true);
            break;
        case Die:
            if (old == Die) return;
            status_ = Die;
            jumpAccel_ = jumpInitAccel_ * getScale();
            jumpTopAirWalkRestTime_ = DIE_HOVER;
            doDie();
            break;
    }
}

void GamePlayer::setRunSpeed(float speed) {
    // Zero and negative speeds become 1, so the loop can neither stop nor run backwards.
    runSpeed_ = speed <= 0.f ? 1.f : speed;
    if (status_ != Run) return;
    // During the landing pose the status is already Run but no Speed action exists yet, so the
    // casts give null. The new speed is not lost: doRun reads runSpeed_ when it builds the loop.
    if (auto* main = dynamic_cast<engine::Speed*>(getActionByTag(Run))) main->setSpeed(runSpeed_);
    if (engine::Sprite* overlay = getPlayerW()) {
        if (auto* over = dynamic_cast<engine::Speed*>(overlay->getActionByTag(OVERLAY_ACTION_TAG))) {
            over->setSpeed(runSpeed_);
        }
    }
}

engine::Action* GamePlayer::getPlayerAction(Status status) const { return getActionByTag(status); }

engine::Sprite* GamePlayer::getPlayerW() const { return dynamic_cast<engine::Sprite*>(getChildByTag(OVERLAY_TAG)); }

void GamePlayer::setStarAnimationVisible(bool visible) {
    // Run, jump and landing poses are started on the overlay even while it is hidden, so it
    // matches the hero as soon as it is shown.
    if (engine::Sprite* overlay = getPlayerW()) overlay->setVisible(visible);
}

// Call once per hero: each call adds another pair of listeners.
void GamePlayer::setPlayerEventDipatcher() {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create("touchBegan", [this](engine::EventCustom* e) { onTouchBegan(e); }), this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create("touchEnded", [this](engine::EventCustom* e) { onTouchEnded(e); }), this);
}

void GamePlayer::onTouchBegan(engine::EventCustom* event) {
    if (!event || !event->getUserData()) return;
    switch (status_) {
        case Run:
        case Fall:
        case Jump:
            // The tap changes no state here; it is only passed on as an event.
            engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("jumpJudge");
            break;
        case Kick:
            setStatus(Kick);
            doKick();
            break;
        case Jet:
            jetTouch_ = true;
            // During the initial wait a touch is noted but the jet clock keeps its value.
            // Afterwards each press or release restarts the clock and keeps the current speed as
            // the starting one.
            if (jetInitWaitTime_ <= 0.f) {
                jetTime_ = 0.f;
                lastJetSpeedY_ = jetSpeedY_;
            }
            doJet(true);
            break;
        default:
            break;
    }
}

void GamePlayer::onTouchEnded(engine::EventCustom* event) {
    if (!event || !event->getUserData() || status_ != Jet) return;
    // A release during the initial wait is ignored, so jetTouch_ stays set.
    if (jetInitWaitTime_ <= 0.f) {
        jetTouch_ = false;
        jetTime_ = 0.f;
        lastJetSpeedY_ = jetSpeedY_;
        doJet(false);
    }
}

void GamePlayer::update(float dt) {
    // A long frame slows the motion instead of causing a big jump in position: 0.1 seconds counts
    // as 0.025.
    dt = std::clamp(dt, MIN_STEP, MAX_STEP);
    if (status_ != Fall && status_ != Jump && status_ != SpJump && status_ != Die) return;
    // With jumpInitAccel_ 150, jumpFactor_ 3, scale 1 and a step of 1/60 second, the first step
    // rises 7.5 points and gravity then takes 7.5 off the velocity, so the rise lasts about 20
    // steps.
    const float dy = dt * jumpFactor_ * jumpAccel_;
    positionPre_ = getPosition();
    setPosition(getPosition() + engine::Vec2(0.f, dy));
    const float g = dt * jumpFactor_ * jumpInitAccel_ * getScale();
    // True only on the step where gravity would turn the velocity negative. Velocity is left as it
    // is while hovering, so any small remainder still lifts the hero. A pad jump's 0.075 seconds
    // last five steps of 1/60.
    if (jumpAccel_ >= 0.f && jumpAccel_ - g < 0.f && jumpTopAirWalkRestTime_ > 0.f) {
        // The top of the jump: hover while the rest time lasts.
        jumpTopAirWalkRestTime_ -= dt;
    } else {
        jumpAccel_ -= g;
    }
    // Caps the falling speed, which limits how far one step can drop the hero.
    jumpAccel_ = std::max(jumpAccel_, MIN_JUMP_ACCEL);
}

}  // namespace morvek
