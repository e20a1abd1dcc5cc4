// Frame animation on a sprite.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        ENGINE_ERROR("Animate::create: no animation");
        return nullptr;
    }
    return makeRef<Animate>([&](Animate* a) {
        a->animation_ = animation;
        animation->retain();
        // Frame i of a loop starts at i × delay seconds into the loop.
        const std::size_t n = animation->getFrames().size();
        for (std::size_t i = 0; i < n; ++i) a->splitTimes_.push_back(animation->getDelayPerUnit() * float(i));
        return a->initWithDuration(animation->getDuration());
    });
}

Animate::~Animate() {
    if (animation_) animation_->release();
    if (originalFrame_) originalFrame_->release();
}

Animate* Animate::clone() const {
    return create(animation_->clone());
}

Animate* Animate::reverse() const {
    std::vector<SpriteFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* reversed =
        Animation::createWithSpriteFrames(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    if (!reversed) return nullptr;
    reversed->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(reversed);
}

Sprite* Animate::lookUpSprite() {
    spriteOf_ = target_;
    sprite_ = dynamic_cast<Sprite*>(target_);
    return sprite_;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    spriteOf_ = target_;
    sprite_ = dynamic_cast<Sprite*>(target_);
    Sprite* sprite = sprite_;
    if (sprite && animation_->getRestoreOriginalFrame() && sprite->getSpriteFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
        originalFrame_->retain();
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
    quietFrom_ = 1.f;
    quietTo_ = 0.f;
}

void Animate::stop() {
    Sprite* sprite = targetSprite();
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    // The quiet window's test alone, kept apart from the full update so that most frames of a
    // frame loop pay for nothing else. A window is open only with a sprite target of at least
    // one frame, so passing it implies the full update's first test passes too.
    if (t < 1.f && target_ == spriteOf_ && sprite_) {
        const float time = std::max(0.f, t * duration_);
        if (time >= quietFrom_ && time <= quietTo_) {
            const Animation* a = animation_;
            if (int(a->getFrames().size()) == quietFrames_ && a->getLoops() == quietLoops_ &&
                a->getDelayPerUnit() == quietDelay_)
                return;
        }
    }
    updateInFull(t);
}

void Animate::updateInFull(float t) {
    Sprite* sprite = targetSprite();
    const auto& frames = animation_->getFrames();
    const int n = int(frames.size());
    if (!sprite || n == 0) return;
    const unsigned rawLoops = animation_->getLoops();
    const float delay = animation_->getDelayPerUnit();
    // Frames added to the animation after this action was made start where create() would have
    // put them, i × delay into the loop.
    for (std::size_t i = splitTimes_.size(); i < std::size_t(n); ++i) splitTimes_.push_back(delay * float(i));
    const unsigned loops = std::max(1u, rawLoops);
    const float loopLength = delay * float(n);

    int due = n - 1;  // at the end the last frame stays
    bool full = false;
    float time = 0.f;
    unsigned loop = 0;
    if (t < 1.f && loopLength > 0.f) {
        full = true;
        time = std::max(0.f, t * duration_);
        loop = loopAt(time, loopLength, loops);
        if (loop > executedLoops_) {
            executedLoops_ = loop;
            nextFrame_ = 0;
        }
        const float inLoop = time - float(loop) * loopLength;
        due = -1;
        for (int i = nextFrame_; i < n && frameDue(i, inLoop); ++i) due = i;
    }
    // Skipped frames (a long step) are not shown: only the newest due one is.
    if (due >= nextFrame_) {
        nextFrame_ = due + 1;
        sprite->setSpriteFrame(frames[std::size_t(due)].get());
    }
    if (full) {
        openQuietWindow(time, loop, n, rawLoops, delay, loopLength);
    } else {
        quietFrom_ = 1.f;
        quietTo_ = 0.f;
    }
}

void Animate::openQuietWindow(float time, unsigned loop, int frames, unsigned rawLoops, float delay,
                              float loopLength) {
    quietFrom_ = 1.f;
    quietTo_ = 0.f;
    quietFrames_ = frames;
    quietLoops_ = rawLoops;
    quietDelay_ = delay;
    const unsigned loops = std::max(1u, rawLoops);
    // The update just made at `time` leaves nothing due there: the loop it is in is the newest
    // (executedLoops_ >= loop) and the scan stopped short of nextFrame_. Later times keep that
    // while they stay in the same loop and short of the next frame's start; both tests are
    // monotone in the time (float sums, quotients and truncations of a growing time do not
    // shrink), so every time between two quiet ones of the same loop is quiet too. The upper
    // bound is estimated in double, then stepped down one float at a time until the update's
    // own tests call it quiet: a few steps at most, as the estimate is off by a few roundings.
    double bound = std::numeric_limits<double>::infinity();
    if (loop + 1 < loops) bound = double(loop + 1) * double(loopLength) - double(TIME_EPSILON);
    if (nextFrame_ < frames) {
        bound = std::min(bound, double(splitTimes_[std::size_t(nextFrame_)]) + double(loop) * double(loopLength) -
                                    double(TIME_EPSILON));
    }
    if (bound == std::numeric_limits<double>::infinity()) {
        // The last loop with every frame shown: quiet until the end.
        quietFrom_ = time;
        quietTo_ = std::numeric_limits<float>::infinity();
        return;
    }
    float to = float(bound);
    for (int tries = 0; to >= time && !isQuiet(to, loop, loops, loopLength); ++tries) {
        if (tries == QUIET_BOUND_STEPS) return;
        to = std::nextafter(to, -std::numeric_limits<float>::infinity());
    }
    if (!(to >= time)) return;
    quietFrom_ = time;
    quietTo_ = to;
}

}  // namespace engine
