#include "engine/scene/PointerFlagMap.h"

#include <utility>

namespace engine {

bool& PointerFlagMap::tryEmplace(const void* key, bool value) {
    if (!key) {
        if (!hasNull_) nullValue_ = value;
        hasNull_ = true;
        return nullValue_;
    }
    if (bool* present = find(key)) return *present;
    if ((count_ + 1) * MAX_LOAD_INVERSE > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (slots_[i].key) i = (i + 1) & mask;
    slots_[i] = Slot{key, value};
    ++count_;
    return slots_[i].value;
}

bool PointerFlagMap::erase(const void* key) {
    if (!key) return std::exchange(hasNull_, false);
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = home(key);
    while (slots_[hole].key != key) {
        if (!slots_[hole].key) return false;
        hole = (hole + 1) & mask;
    }
    // Walk the rest of the run: an entry whose home is not cyclically in (hole, j] would be
    // cut off from its home by the hole, so it moves into it and leaves a new hole behind.
    for (std::size_t j = (hole + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        const std::size_t k = home(slots_[j].key);
        const bool reachable = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (!reachable) {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = Slot{};
    --count_;
    return true;
}

void PointerFlagMap::clear() {
    for (Slot& s : slots_) s = Slot{};
    count_ = 0;
    hasNull_ = false;
}

void PointerFlagMap::grow() {
    std::vector<Slot> old(slots_.empty() ? MIN_SLOTS : slots_.size() * 2);
    old.swap(slots_);
    shift_ = 64;
    for (std::size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.key) continue;
        std::size_t i = home(s.key);
        while (slots_[i].key) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace engine
