// The interval action's clock, and the simple property actions (move, jump, rotate, scale,
// fade, tint, delay, tween).
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {
// |x| below which hopFraction truncates through an int (2^31).
constexpr float HOP_INLINE_LIMIT = 2147483648.f;
}  // namespace

// ---- ActionInterval ------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(d, 0.f);
    return true;
}

bool ActionInterval::isDone() const {
    return clockDone();
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    update(advanceClock(dt));
}

// ---- DelayTime -----------------------------------------------------------------------------

DelayTime* DelayTime::create(float d) {
    return makeRef<DelayTime>([&](DelayTime* a) { return a->initWithDuration(d); });
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}
DelayTime* DelayTime::reverse() const {
    return create(duration_);
}

// ---- MoveBy / MoveTo -----------------------------------------------------------------------
// Relative: each update adds the change since the previous one, so another action (or game
// code) may move the node at the same time and both movements add up.

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    return makeRef<MoveBy>([&](MoveBy* a) {
        a->delta_ = delta;
        return a->initWithDuration(d);
    });
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float d, const Vec2& position) {
    return makeRef<MoveTo>([&](MoveTo* a) {
        a->end_ = position;
        return a->initWithDuration(d);
    });
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}
MoveTo* MoveTo::reverse() const {
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// ---- JumpBy / JumpTo -----------------------------------------------------------------------

namespace {

// fmod(x, 1) without the library call where x fits an int: x − trunc(x) is exact in a float,
// and a whole x gets the zero with x's sign, as fmod gives it.
float hopFraction(float x) {
    if (!(std::fabs(x) < HOP_INLINE_LIMIT)) return std::fmod(x, 1.f);
    const float frac = x - float(int(x));
    return frac == 0.f ? std::copysign(0.f, x) : frac;
}

}  // namespace

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return makeRef<JumpBy>([&](JumpBy* a) {
        a->delta_ = delta;
        a->height_ = height;
        a->jumps_ = std::max(jumps, 0);
        return a->initWithDuration(d);
    });
}
JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    return create(duration_, -delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola 4·h·f·(1 − f) over its fraction f: 0 at both ends, h at the apex.
    float frac = hopFraction(t * float(jumps_));
    float y = height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    float x = delta_.x * t;
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

JumpTo* JumpTo::create(float d, const Vec2& position, float height, int jumps) {
    return makeRef<JumpTo>([&](JumpTo* a) {
        a->end_ = position;
        a->height_ = height;
        a->jumps_ = std::max(jumps, 0);
        return a->initWithDuration(d);
    });
}
JumpTo* JumpTo::clone() const {
    return create(duration_, end_, height_, jumps_);
}
JumpTo* JumpTo::reverse() const {
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// ---- RotateBy / RotateTo -------------------------------------------------------------------

RotateBy* RotateBy::create(float d, float degrees) {
    return makeRef<RotateBy>([&](RotateBy* a) {
        a->delta_ = degrees;
        return a->initWithDuration(d);
    });
}
RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}
RotateBy* RotateBy::reverse() const {
    return create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateTo* RotateTo::create(float d, float degrees) {
    return makeRef<RotateTo>([&](RotateTo* a) {
        a->end_ = degrees;
        return a->initWithDuration(d);
    });
}
RotateTo* RotateTo::clone() const {
    return create(duration_, end_);
}
RotateTo* RotateTo::reverse() const {
    return nullptr;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turn the short way round: start within one turn, delta within half a turn.
    start_ = std::fmod(target->getRotation(), 360.f);
    delta_ = std::fmod(end_ - start_, 360.f);
    if (delta_ > 180.f) delta_ -= 360.f;
    if (delta_ < -180.f) delta_ += 360.f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// ---- ScaleTo / ScaleBy ---------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) {
    return create(d, s, s);
}
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return makeRef<ScaleTo>([&](ScaleTo* a) {
        a->endX_ = sx;
        a->endY_ = sy;
        return a->initWithDuration(d);
    });
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}
ScaleTo* ScaleTo::reverse() const {
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float d, float s) {
    return create(d, s, s);
}
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    return makeRef<ScaleBy>([&](ScaleBy* a) {
        a->byX_ = sx;
        a->byY_ = sy;
        return a->initWithDuration(d);
    });
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, byX_, byY_);
}
ScaleBy* ScaleBy::reverse() const {
    // A zero factor cannot be undone; keep the factor as it is rather than divide by zero.
    float rx = byX_ != 0.f ? 1.f / byX_ : byX_;
    float ry = byY_ != 0.f ? 1.f / byY_ : byY_;
    return create(duration_, rx, ry);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

// ---- FadeTo / FadeIn / FadeOut -------------------------------------------------------------

namespace {

// The byte from + (to - from) × t, rounded half away from zero and clamped to [0, 255]. Near the
// byte's range the rounding is done in line, giving the byte the library's round would: the
// integer part is exact in an int and the fraction x − trunc(x) exact in a float; below zero
// every value ends as 0 either way, so only upward halves need rounding. Beyond that range
// (and for NaN) the library call stays.
inline uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    const float x = float(from) + (float(to) - float(from)) * t;
    if (x >= -1.f && x <= 256.f) {
        float r = float(int(x));
        if (x - r >= 0.5f) r += 1.f;
        return uint8_t(std::clamp(r, 0.f, 255.f));
    }
    return uint8_t(std::clamp(std::round(x), 0.f, 255.f));
}

}  // namespace

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    return makeRef<FadeTo>([&](FadeTo* a) {
        a->to_ = opacity;
        return a->initWithDuration(d);
    });
}
FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}
FadeTo* FadeTo::reverse() const {
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float d) {
    return makeRef<FadeIn>([&](FadeIn* a) {
        a->to_ = 255;
        return a->initWithDuration(d);
    });
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float d) {
    return makeRef<FadeOut>([&](FadeOut* a) {
        a->to_ = 0;
        return a->initWithDuration(d);
    });
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// ---- TintTo --------------------------------------------------------------------------------

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    return makeRef<TintTo>([&](TintTo* a) {
        a->to_ = Color3B(r, g, b);
        return a->initWithDuration(d);
    });
}
TintTo* TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}
TintTo* TintTo::reverse() const {
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(
        Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

// ---- ActionTween ---------------------------------------------------------------------------

ActionTween* ActionTween::create(float d, std::function<void(Node*, float)> fn) {
    return makeRef<ActionTween>([&](ActionTween* a) {
        a->fn_ = std::move(fn);
        return a->initWithDuration(d);
    });
}

ActionTween* ActionTween::clone() const {
    ActionTween* a = create(duration_, fn_);
    a->reversed_ = reversed_;
    return a;
}

ActionTween* ActionTween::reverse() const {
    ActionTween* a = create(duration_, fn_);
    a->reversed_ = !reversed_;
    return a;
}

void ActionTween::update(float t) {
    if (target_ && fn_) fn_(target_, reversed_ ? 1.f - t : t);
}

}  // namespace engine
