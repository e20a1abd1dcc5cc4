/*
 * Turns a numbered name pattern or a list of names into an animation. The pattern overloads expand
 * to a list through frameNames and pass it on, so the cache lookup and the playback settings live
 * in the one overload that takes names and returns an Animation.
 */
#include "common/AnimateCreator.h"

#include "common/NumberPattern.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

std::vector<std::string> AnimateCreator::frameNames(const std::string& pattern, int first, int last) {
    std::vector<std::string> names;
    const int stepBy = first <= last ? 1 : -1;
    // long long: counting to INT_MAX must not overflow the loop variable.
    for (long long i = first;; i += stepBy) {
        names.push_back(formatNumberPattern(pattern, i));
        // Tested after the name is added, so last is included and first == last gives one name; 3
        // to 1 gives 3, 2, 1.
        if (i == last) break;
    }
    return names;
}

engine::Animation* AnimateCreator::createAnimation(const std::string& pattern, int first, int last,
                                                   float delay) {
    return createAnimation(frameNames(pattern, first, last), delay);
}

engine::Animate* AnimateCreator::createAnimate(const std::string& pattern, int first, int last, float delay) {
    return engine::Animate::create(createAnimation(pattern, first, last, delay));
}

engine::Animation* AnimateCreator::createAnimation(const std::vector<std::string>& names, float delay) {
    const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(names.size());
    for (const std::string& name : names) {
        // A skipped name leaves no gap in time: the remaining frames follow each other at the same
        // delay, so the animation gets shorter.
        if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) frames.push_back(frame);
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, delay, 1);
    if (animation) animation->setRestoreOriginalFrame(false);
    return animation;
}

engine::Animate* AnimateCreator::createAnimate(const std::vector<std::string>& names, float delay) {
    return engine::Animate::create(createAnimation(names, delay));
}

}  // namespace morvek
