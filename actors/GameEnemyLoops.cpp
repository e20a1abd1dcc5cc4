/*
 * Keeps one animation per combination of pattern, first frame, last frame and delay, and wraps it
 * in a new Animate for each request. Before reuse, the frames noted when the animation was made
 * are compared with what the sprite-frame cache gives now, and a difference makes it anew.
 */
#include "actors/GameEnemyLoops.h"

#include "common/AnimateCreator.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

GameEnemyLoops* GameEnemyLoops::create() {
    return engine::makeRef<GameEnemyLoops>([](GameEnemyLoops*) { return true; });
}

GameEnemyLoops::~GameEnemyLoops() {
    for (auto& [key, entry] : entries_)
        if (entry.animation) entry.animation->release();
}

// Compares addresses, not names: a reloaded sheet gives new frame objects under old names. A frame
// missing then and now counts as unchanged.
bool GameEnemyLoops::stillCurrent(const Entry& entry) {
    const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    for (std::size_t i = 0; i < entry.names.size(); ++i)
        if (cache.getSpriteFrameByName(entry.names[i]) != entry.frames[i]) return false;
    return true;
}

engine::Animate* GameEnemyLoops::animate(const std::string& pattern, int first, int last, float delay) {
    Entry& entry = entries_[Key(pattern, first, last, delay)];
    if (entry.names.empty()) entry.names = AnimateCreator::frameNames(pattern, first, last);
    // An animation that could not be made stays null, so the next request tries again.
    if (!entry.animation || !stillCurrent(entry)) {
        engine::Animation* made = AnimateCreator::createAnimation(entry.names, delay);
        if (made) made->retain();
        if (entry.animation) entry.animation->release();
        entry.animation = made;
        const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
        entry.frames.clear();
        for (const std::string& name : entry.names) entry.frames.push_back(cache.getSpriteFrameByName(name));
    }
    return engine::Animate::create(entry.animation);
}

}  // namespace morvek
