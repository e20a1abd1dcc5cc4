/*
 * Wraps an interval action so that its progress follows a curve while its length stays the same.
 * The wrapper's own inherited clock produces linear progress, update() bends it through the
 * virtual ease(), and the result goes straight to the inner action's update(), so the inner clock
 * is never stepped. The wrapper holds one reference to the inner action from initialisation to
 * destruction, and starts and stops it along with itself.
 */
#include "engine/action/ActionEase.h"

#include <cmath>

namespace engine {

namespace {
constexpr float BACK_OVERSHOOT = 1.70158f;  // ~10 % overshoot of the back curves
}

// ---- ActionEase ----------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
    // Rejecting null here lets the start, stop, clone and reverse paths use inner_ unchecked.
    if (!action) return false;
    inner_ = action;
    inner_->retain();
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

// Destroying the wrapper may destroy the inner action too, so the inner one decides, as a CallFunc
// inside a Sequence might.
bool ActionEase::canReleaseLater() const {
    return !inner_ || inner_->canReleaseLater();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// The eased value may leave [0, 1] with the back curves, so the inner update must cope with
// extrapolated progress.
void ActionEase::update(float t) {
    if (target_) inner_->update(ease(t));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    rate_ = rate;
    return ActionEase::initWithAction(action);
}

// ---- rate curves ---------------------------------------------------------------------------
// The reverse plays the reversed inner action with the mirrored curve; t^(1/rate) is the
// time-mirror of t^rate in shape, as the ease-in of the reverse.

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return makeRef<EaseIn>([&](EaseIn* a) { return a->initWithAction(action, rate); });
}
EaseIn* EaseIn::clone() const {
    return create(inner_->clone(), rate_);
}
// Null when the inner action has no reverse, as with MoveTo.
EaseIn* EaseIn::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, 1.f / rate_) : nullptr;
}
float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return makeRef<EaseOut>([&](EaseOut* a) { return a->initWithAction(action, rate); });
}
EaseOut* EaseOut::clone() const {
    return create(inner_->clone(), rate_);
}
EaseOut* EaseOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, 1.f / rate_) : nullptr;
}
// With rate 2, a quarter of the time already gives half the progress.
float EaseOut::ease(float t) const {
    return std::pow(t, 1.f / rate_);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return makeRef<EaseInOut>([&](EaseInOut* a) { return a->initWithAction(action, rate); });
}
EaseInOut* EaseInOut::clone() const {
    return create(inner_->clone(), rate_);
}
EaseInOut* EaseInOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, rate_) : nullptr;  // the curve is its own mirror
}
// Both halves meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float EaseInOut::ease(float t) const {
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, rate_);
    return 1.f - 0.5f * std::pow(2.f - t, rate_);
}

// ---- back curves ---------------------------------------------------------------------------

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    return makeRef<EaseBackOut>([&](EaseBackOut* a) { return a->initWithAction(action); });
}
EaseBackOut* EaseBackOut::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseBackOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseBackIn::create(r) : nullptr;
}
// Shifting t to [-1, 0] pins the ends at 0 and 1; t = 0.5 gives about 1.088, already past the
// target.
float EaseBackOut::ease(float t) const {
    t -= 1.f;
    return t * t * ((BACK_OVERSHOOT + 1.f) * t + BACK_OVERSHOOT) + 1.f;
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    return makeRef<EaseBackIn>([&](EaseBackIn* a) { return a->initWithAction(action); });
}
EaseBackIn* EaseBackIn::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseBackIn::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseBackOut::create(r) : nullptr;
}
// Equals 1 - EaseBackOut's curve at 1 - t, so t = 0.5 gives about -0.088.
float EaseBackIn::ease(float t) const {
    return t * t * ((BACK_OVERSHOOT + 1.f) * t - BACK_OVERSHOOT);
}

}  // namespace engine
