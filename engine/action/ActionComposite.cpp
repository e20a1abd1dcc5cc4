// Composite actions: Spawn, Repeat, RepeatForever, and the Speed wrapper (Sequence has its own
// file).
//
// Every composite checks target_ after calling into a member: a member's callback may stop the
// composite (or remove the node), which clears target_, and the composite must then return at
// once without touching its members again.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

using PairMaker = FiniteTimeAction* (*)(FiniteTimeAction*, FiniteTimeAction*);

// The non-null members folded into nested pairs ((a, b), c)... made by `pair`. An empty list is
// a no-op of length zero; a single member is paired with one.
FiniteTimeAction* foldInPairs(FiniteTimeAction* const* actions, std::size_t count, PairMaker pair) {
    FiniteTimeAction* prev = nullptr;
    std::size_t members = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!actions[i]) continue;
        prev = members++ == 0 ? actions[i] : pair(prev, actions[i]);
    }
    if (members == 0) prev = DelayTime::create(0.f);
    if (members < 2) prev = pair(prev, DelayTime::create(0.f));
    return prev;
}

}  // namespace

// ---- Spawn ---------------------------------------------------------------------------------

Spawn* Spawn::create(std::vector<FiniteTimeAction*> actions) { return create(actions.data(), actions.size()); }

Spawn* Spawn::create(FiniteTimeAction* const* actions, std::size_t count) {
    return static_cast<Spawn*>(foldInPairs(actions, count, [](FiniteTimeAction* a, FiniteTimeAction* b) {
        return static_cast<FiniteTimeAction*>(makeRef<Spawn>([&](Spawn* s) { return s->initWithTwo(a, b); }));
    }));
}

bool Spawn::initWithTwo(FiniteTimeAction* a, FiniteTimeAction* b) {
    if (!a || !b) return false;
    const float da = a->getDuration();
    const float db = b->getDuration();
    // The shorter member is padded with a delay so both end together.
    if (da > db) {
        b = Sequence::create(b, DelayTime::create(da - db));
    } else if (db > da) {
        a = Sequence::create(a, DelayTime::create(db - da));
    }
    one_ = a;
    two_ = b;
    one_->retain();
    two_->retain();
    return initWithDuration(std::max(da, db));
}

Spawn::~Spawn() {
    if (one_) one_->release();
    if (two_) two_->release();
}

bool Spawn::canReleaseLater() const {
    return (!one_ || one_->canReleaseLater()) && (!two_ || two_->canReleaseLater());
}

Spawn* Spawn::clone() const {
    FiniteTimeAction* a = one_->clone();
    FiniteTimeAction* b = two_->clone();
    return makeRef<Spawn>([&](Spawn* s) { return s->initWithTwo(a, b); });
}

Spawn* Spawn::reverse() const {
    FiniteTimeAction* a = one_->reverse();
    FiniteTimeAction* b = two_->reverse();
    if (!a || !b) return nullptr;
    return makeRef<Spawn>([&](Spawn* s) { return s->initWithTwo(a, b); });
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    one_->update(t);
    if (!target_) return;
    two_->update(t);
}

// ---- Repeat --------------------------------------------------------------------------------
// Loop k (from 0) covers [k·d, (k+1)·d) of the repeat's own time, so the loops never drift:
// the leftover of one loop is simply where the next one stands.

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENGINE_ERROR("Repeat::create: no action to repeat");
        return nullptr;
    }
    return makeRef<Repeat>([&](Repeat* r) {
        r->inner_ = action;
        r->inner_->retain();
        r->times_ = times;
        return r->initWithDuration(action->getDuration() * float(times));
    });
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

bool Repeat::canReleaseLater() const {
    return !inner_ || inner_->canReleaseLater();
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (total_ < times_) inner_->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const {
    return total_ >= times_;
}

void Repeat::update(float t) {
    if (!target_ || total_ >= times_) return;
    const float d = inner_->getDuration();
    const float time = t * duration_;
    while (total_ < times_ && time + TIME_EPSILON >= d * float(total_ + 1)) {
        inner_->update(1.f);
        if (!target_) return;
        inner_->stop();
        ++total_;
        if (total_ < times_) inner_->startWithTarget(target_);
    }
    if (total_ < times_ && d > 0.f) inner_->update(std::max(0.f, (time - d * float(total_)) / d));
}

// ---- RepeatForever -------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        ENGINE_ERROR("RepeatForever::create: no action to repeat");
        return nullptr;
    }
    return makeRef<RepeatForever>([&](RepeatForever* r) {
        r->inner_ = action;
        r->inner_->retain();
        r->clockedInner_ = keepsIntervalClock(action);
        return true;
    });
}

bool RepeatForever::keepsIntervalClock(const ActionInterval* a) {
    // Exact types only: a subclass of any of these may override step() or isDone().
    const std::type_info& type = typeid(*a);
    for (const std::type_info* plain :
         {&typeid(Sequence), &typeid(Spawn), &typeid(Animate), &typeid(DelayTime), &typeid(MoveBy), &typeid(MoveTo),
          &typeid(JumpBy), &typeid(JumpTo), &typeid(RotateBy), &typeid(RotateTo), &typeid(ScaleTo), &typeid(ScaleBy),
          &typeid(FadeTo), &typeid(FadeIn), &typeid(FadeOut), &typeid(TintTo), &typeid(CardinalSplineTo),
          &typeid(CatmullRomTo)}) {
        if (type == *plain) return true;
    }
    return false;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

bool RepeatForever::canReleaseLater() const {
    return !inner_ || inner_->canReleaseLater();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    stepUntilDone(dt);
}

bool RepeatForever::stepUntilDone(float dt) {
    if (!target_) return false;
    stepInner(dt);
    // Restart each finished loop and hand it the time that ran past the end, so a long run of
    // loops stays on the clock. A dt longer than a loop plays the skipped loops through.
    while (target_ && innerDone()) {
        const float over = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        stepInner(0.f);  // the first step of a loop is its time 0
        if (!target_ || inner_->getDuration() <= TIME_EPSILON) return false;  // zero-length: once a frame
        stepInner(over);
    }
    return false;
}

// ---- Speed ---------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) {
        ENGINE_ERROR("Speed::create: no action to run");
        return nullptr;
    }
    return makeRef<Speed>([&](Speed* s) {
        s->inner_ = action;
        s->inner_->retain();
        s->speed_ = speed;
        return true;
    });
}

Speed::~Speed() {
    if (inner_) inner_->release();
}

bool Speed::canReleaseLater() const {
    return !inner_ || inner_->canReleaseLater();
}

Speed* Speed::clone() const {
    return create(inner_->clone(), speed_);
}

Speed* Speed::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, speed_) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (target_) inner_->step(dt * speed_);
}

bool Speed::isDone() const {
    return inner_->isDone();
}

}  // namespace engine
