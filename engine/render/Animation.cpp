/*
 * Builds and copies frame lists with their timing; both ways of adding frames skip null pointers,
 * so the list holds only real frames and the duration counts no gaps.
 */
#include "engine/render/Animation.h"

namespace engine {

Animation* Animation::create() {
    return makeRef<Animation>([](Animation*) { return true; });
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    return makeRef<Animation>([&](Animation* a) {
        for (SpriteFrame* f : frames)
            if (f != nullptr) a->frames_.emplace_back(f);
        a->delay_ = delayPerUnit;
        a->loops_ = loops;
        return true;
    });
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame != nullptr) frames_.emplace_back(frame);
}

// The copy gets its own list, so frames added to one do not appear in the other.
Animation* Animation::clone() const {
    return makeRef<Animation>([&](Animation* a) {
        a->frames_ = frames_;
        a->delay_ = delay_;
        a->loops_ = loops_;
        a->restore_ = restore_;
        return true;
    });
}

}  // namespace engine
