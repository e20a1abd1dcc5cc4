// The sprite-frame cache's answers for the few names a stage asks for again and again (a picture
// repeated along a map, the frame every terrain piece or every enemy of a kind starts with).
// Looking a name up in the cache hashes it and reads a large table that is cold by the time the
// next object is built; the answers kept here are a short list of hashes read from the front.
//
// Invalidation: the answers are kept while the cache's version is the one they were looked up
// at; any frame added, replaced or removed changes it and the next find starts afresh. A missing
// frame is remembered as missing in the same way. Main thread only (each user owns its memo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SpriteFrame;
}

namespace morvek {

class SpriteFrameMemo {
public:
    // The frame the cache gives for `name` now, or null when it has none.
    engine::SpriteFrame* find(std::string_view name);
    // How many names are kept (for tests).
    std::size_t size() const { return known_.size(); }

    // Names kept at most; past this the list starts afresh (a stage has a few dozen pictures).
    static constexpr std::size_t CAPACITY = 32;

private:
    struct Known {
        std::size_t hash = 0;  // of name
        std::string name;
        engine::SpriteFrame* frame = nullptr;  // the cache holds it while the version stands
    };
    uint64_t version_ = 0;  // the cache's version the answers are of; 0: none yet
    std::vector<Known> known_;
};

}  // namespace morvek
