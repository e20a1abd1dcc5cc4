/*
 * An interval action that moves its target to a fresh random position on each update and restores
 * the recorded one on stop. The strengths are fixed at creation, while the start position is taken
 * anew on each start.
 */
#include "common/Shake.h"

#include "common/RandomHelper.h"
#include "engine/scene/Node.h"

namespace morvek {

Shake* Shake::create(float duration, float strength) { return create(duration, strength, strength); }

Shake* Shake::create(float duration, float strengthX, float strengthY) {
    return engine::makeRef<Shake>([&](Shake* s) { return s->initWithDuration(duration, strengthX, strengthY); });
}

bool Shake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

// Copies the settings only; the clone records its own start position when it starts.
Shake* Shake::clone() const { return create(duration_, strengthX_, strengthY_); }

Shake* Shake::reverse() const { return nullptr; }

void Shake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getPositionX();
    startY_ = target->getPositionY();
}

// Progress is ignored, so the jitter does not fade towards the end. An axis with strength 0 is
// held at 0, not at its start value.
void Shake::update(float) {
    if (!target_) return;
    const float x = fgRangeRand(-strengthX_, strengthX_);
    const float y = fgRangeRand(-strengthY_, strengthY_);
    target_->setPosition(x, y);
}

void Shake::stop() {
    if (target_) target_->setPosition(startX_, startY_);
    ActionInterval::stop();
}

}  // namespace morvek
