// Jitters its target for a while and puts it back when it ends.
//
// Life cycle: startWithTarget records the target's position; every step places the target at a
// random (x, y) with |x| <= strength x, |y| <= strength y — the offset is the position itself,
// not added to the start, so it is meant for a node that rests at the origin (the stage's
// parent node); stop() puts the target back at the recorded position. No reverse.
#pragma once

#include "engine/action/ActionInterval.h"
#include "engine/core/Ref.h"

namespace morvek {

class Shake : public engine::ActionInterval {
public:
    // `duration` in seconds, strengths in points.
    static Shake* create(float duration, float strength);
    static Shake* create(float duration, float strengthX, float strengthY);

    Shake* clone() const override;
    Shake* reverse() const override;  // null: a shake has no reverse
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;

    float getStrengthX() const { return strengthX_; }
    float getStrengthY() const { return strengthY_; }

protected:
    Shake() = default;
    bool initWithDuration(float duration, float strengthX, float strengthY);
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    float startX_ = 0.f;
    float startY_ = 0.f;
    float strengthX_ = 0.f;
    float strengthY_ = 0.f;
};

}  // namespace morvek
