#include "actors/SpriteFrameMemo.h"

#include <functional>
#include <utility>

#include "engine/render/SpriteFrame.h"

namespace morvek {

engine::SpriteFrame* SpriteFrameMemo::find(const std::string& name) {
    const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    // Read before looking up: a change racing the lookup then leaves a version that no longer
    // matches, and the answer is asked again next time.
    const uint64_t now = cache.version();
    if (now != version_) {
        known_.clear();
        version_ = now;
    }
    // The entries lie in one block; a name's text (a separate allocation) is read only when its
    // hash matches.
    const std::size_t hash = std::hash<std::string>{}(name);
    for (std::size_t i = 0; i < known_.size(); ++i) {
        if (known_[i].hash != hash || known_[i].name != name) continue;
        engine::SpriteFrame* frame = known_[i].frame;
        // The name asked is swapped to the front: copies of one picture come in runs.
        if (i != 0) std::swap(known_[i], known_[0]);
        return frame;
    }
    engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
    if (known_.size() >= CAPACITY) known_.clear();
    known_.push_back({hash, name, frame});
    std::swap(known_.back(), known_.front());
    return frame;
}

}  // namespace morvek
