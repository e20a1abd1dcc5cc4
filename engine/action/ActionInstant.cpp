#include "engine/action/ActionInstant.h"

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

// Run on its own, an instant action acts in its first step and is then done.
void ActionInstant::step(float) {
    done_ = true;
    update(1.f);
}

void ActionInstant::update(float) {}

// ---- Show / Hide ---------------------------------------------------------------------------

Show* Show::create() {
    return makeRef<Show>([](Show*) { return true; });
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return makeRef<Hide>([](Hide*) { return true; });
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}

// ---- FlipX / FlipY: only sprites flip; other targets are left alone ------------------------

FlipX* FlipX::create(bool flipped) {
    return makeRef<FlipX>([&](FlipX* a) {
        a->flipped_ = flipped;
        return true;
    });
}
void FlipX::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedX(flipped_);
}
FlipX* FlipX::clone() const {
    return create(flipped_);
}
FlipX* FlipX::reverse() const {
    return create(!flipped_);
}

FlipY* FlipY::create(bool flipped) {
    return makeRef<FlipY>([&](FlipY* a) {
        a->flipped_ = flipped;
        return true;
    });
}
void FlipY::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedY(flipped_);
}
FlipY* FlipY::clone() const {
    return create(flipped_);
}
FlipY* FlipY::reverse() const {
    return create(!flipped_);
}

// ---- RemoveSelf ----------------------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return makeRef<RemoveSelf>([&](RemoveSelf* a) {
        a->cleanup_ = cleanup;
        return true;
    });
}
// The manager holds the node while it steps it, so the node outlives this call even when its
// parent held the last other reference.
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
RemoveSelf* RemoveSelf::reverse() const {
    return create(cleanup_);
}

// ---- CallFunc / CallFuncN ------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    return makeRef<CallFunc>([&](CallFunc* a) {
        a->fn_ = std::move(fn);
        return true;
    });
}
void CallFunc::update(float) {
    if (!fn_) return;
    auto fn = fn_;  // the call may stop this action and release it: keep the function alive
    fn();
}
CallFunc* CallFunc::clone() const {
    return create(fn_);
}
CallFunc* CallFunc::reverse() const {
    return create(fn_);
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return makeRef<CallFuncN>([&](CallFuncN* a) {
        a->fn_ = std::move(fn);
        return true;
    });
}
void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    auto fn = fn_;
    fn(target_);
}
CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}
CallFuncN* CallFuncN::reverse() const {
    return create(fn_);
}

// ---- Place ---------------------------------------------------------------------------------

Place* Place::create(const Vec2& pos) {
    return makeRef<Place>([&](Place* a) {
        a->pos_ = pos;
        return true;
    });
}
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}
Place* Place::clone() const {
    return create(pos_);
}
Place* Place::reverse() const {
    return create(pos_);
}

}  // namespace engine
