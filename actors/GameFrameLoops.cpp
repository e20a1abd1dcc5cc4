/*
 * Hands out Animates that share one animation per pattern, frame range and delay. Two shortcuts
 * save name lookups: an entry remembers the cache version at which its frames were last confirmed,
 * and gives() remembers the CheckRun in which it confirmed an entry. Each entry holds one
 * reference to its animation, given back on replacement or in the destructor.
 */
#include "actors/GameFrameLoops.h"

#include "common/AnimateCreator.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

GameFrameLoops* GameFrameLoops::create() {
    return engine::makeRef<GameFrameLoops>([](GameFrameLoops*) { return true; });
}

GameFrameLoops::~GameFrameLoops() {
    for (auto& entry : entries_)
        if (entry->animation) entry->animation->release();
}

bool GameFrameLoops::stillCurrent(const Entry& entry) {
    const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    // Read before the lookups, so a change racing them leaves a version that does not match.
    const uint64_t now = cache.version();
    if (entry.currentAt == now) return true;
    // The version covers the whole cache, so a change to some other sheet also leads here; if
    // these frames are unchanged the entry just takes the new version.
    for (std::size_t i = 0; i < entry.names.size(); ++i)
        if (cache.getSpriteFrameByName(entry.names[i]) != entry.frames[i]) return false;
    entry.currentAt = now;
    return true;
}

GameFrameLoops::Entry& GameFrameLoops::entryFor(const std::string& pattern, int first, int last, float delay) {
    // Delays are compared exactly, so 0.2 and 0.25 seconds make two entries. The list holds
    // pointers, so a returned reference survives later growth.
    for (auto& entry : entries_)
        if (entry->first == first && entry->last == last && entry->delay == delay && entry->pattern == pattern)
            return *entry;
    auto made = std::make_unique<Entry>();
    made->pattern = pattern;
    made->first = first;
    made->last = last;
    made->delay = delay;
    entries_.push_back(std::move(made));
    return *entries_.back();
}

engine::Animate* GameFrameLoops::animate(const std::string& pattern, int first, int last, float delay) {
    Entry& entry = entryFor(pattern, first, last, delay);
    if (entry.names.empty()) entry.names = AnimateCreator::frameNames(pattern, first, last);
    if (!entry.animation || !stillCurrent(entry)) {
        const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
        const uint64_t now = cache.version();  // before the lookups, as in stillCurrent
        engine::Animation* made = AnimateCreator::createAnimation(entry.names, delay);
        if (made) made->retain();
        if (entry.animation) entry.animation->release();
        entry.animation = made;
        // Forgets the old confirmation, so gives() looks at the rebuilt entry afresh.
        entry.checkedInRun = 0;
        entry.currentAt = now;
        entry.frames.clear();
        for (const std::string& name : entry.names) entry.frames.push_back(cache.getSpriteFrameByName(name));
    }
    return engine::Animate::create(entry.animation);
}

bool GameFrameLoops::gives(const engine::Animate& made) const {
    const engine::Animation* animation = made.getAnimation();
    if (!animation) return false;
    for (const auto& entry : entries_) {
        // The animation's address identifies its entry. One that has since been replaced is found
        // nowhere and gives false.
        if (entry->animation != animation) continue;
        if (openRun_ != 0 && entry->checkedInRun == openRun_) return true;
        if (!stillCurrent(*entry)) return false;
        entry->checkedInRun = openRun_;
        return true;
    }
    return false;
}

GameFrameLoops::CheckRun::CheckRun(GameFrameLoops* loops) {
    if (!loops || loops->openRun_ != 0) return;
    loops_ = loops;
    // Numbers start at 1 and rise, so a mark from an earlier run cannot match this one.
    loops_->openRun_ = ++loops_->runsOpened_;
}

GameFrameLoops::CheckRun::~CheckRun() {
    // A nested run has a null loops_ and so leaves the outer run open.
    if (loops_) loops_->openRun_ = 0;
}

}  // namespace morvek
