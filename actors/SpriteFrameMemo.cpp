#include "actors/SpriteFrameMemo.h"

#include <functional>
#include <utility>

#include "engine/render/SpriteFrame.h"

namespace morvek {

engine::SpriteFrame* SpriteFrameMemo::find(std::string_view name) {
    const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    // Read before looking up: a change racing the lookup then leaves a version that no longer
    // matches, and the answer is asked again next time.
    const uint64_t now = cache.version();
    if (now != version_) {
        known_.clear();
        version_ = now;
    }
    // Copies of one picture come in runs, so the front entry is tried first by its text alone:
    // comparing a short name costs less than hashing it.
    if (!known_.empty() && known_.front().name == name) return known_.front().frame;
    // The entries lie in one block; a name's text (a separate allocation) is read only when its
    // hash matches.
    const std::size_t hash = std::hash<std::string_view>{}(name);
    for (std::size_t i = 0; i < known_.size(); ++i) {
        if (known_[i].hash != hash || known_[i].name != name) continue;
        engine::SpriteFrame* frame = known_[i].frame;
        // The name asked is swapped to the front: copies of one picture come in runs.
        if (i != 0) std::swap(known_[i], known_[0]);
        return frame;
    }
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(std::string(name));
    if (known_.size() >= CAPACITY) known_.clear();
    known_.push_back({hash, std::string(name), frame});
    std::swap(known_.back(), known_.front());
    return frame;
}

}  // namespace morvek
