// Frame animation on a sprite.
#include <algorithm>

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
    Sprite* sprite = targetSprite();
    const auto& frames = animation_->getFrames();
    const int n = int(frames.size());
    if (!sprite || n == 0) return;
    const unsigned loops = std::max(1u, animation_->getLoops());
    const float loopLength = animation_->getDelayPerUnit() * float(n);

    int due = n - 1;  // at the end the last frame stays
    if (t < 1.f && loopLength > 0.f) {
        const float time = std::max(0.f, t * duration_);
        // The quotient is positive (time >= 0, loopLength > 0), so truncation is its floor.
        unsigned loop = unsigned((time + TIME_EPSILON) / loopLength);
        loop = std::min(loop, loops - 1);
        if (loop > executedLoops_) {
            executedLoops_ = loop;
            nextFrame_ = 0;
        }
        const float inLoop = time - float(loop) * loopLength;
        due = -1;
        for (int i = nextFrame_; i < n && splitTimes_[std::size_t(i)] <= inLoop + TIME_EPSILON; ++i) due = i;
    }
    // Skipped frames (a long step) are not shown: only the newest due one is.
    if (due >= nextFrame_) {
        nextFrame_ = due + 1;
        sprite->setSpriteFrame(frames[std::size_t(due)].get());
    }
}

}  // namespace engine
