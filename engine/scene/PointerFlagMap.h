// A map from pointers to one flag each, kept in one array (open addressing, linear probing).
//
// The scheduler's pause states come and go with every node that enters, leaves or dies, a few
// each frame on a busy stage: finding, adding and dropping one costs a few instructions and,
// once the array has grown to the largest number of keys seen, no allocation. Invariants: the
// array is empty or a power of two at most a quarter full, so probe runs stay short and every
// probe meets an empty slot; a removal shifts the rest of its probe run back, so no tombstones
// build up. The null pointer is a key like any other (kept beside the array, whose empty slots
// hold null). Nothing depends on where a key lands: there is no iteration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PointerFlagMap {
public:
    // The flag of `key`, or null when it has none. Good until the next insertion or removal.
    // Inline: the scheduler asks it of every entry it runs.
    bool* find(const void* key) {
        if (!key) return hasNull_ ? &nullValue_ : nullptr;
        if (count_ == 0) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = home(key);; i = (i + 1) & mask) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (!slots_[i].key) return nullptr;
        }
    }
    const bool* find(const void* key) const { return const_cast<PointerFlagMap*>(this)->find(key); }
    // The flag of `key`, added with `value` when it had none.
    bool& tryEmplace(const void* key, bool value);
    void set(const void* key, bool value) { tryEmplace(key, value) = value; }
    // False when `key` had no flag.
    bool erase(const void* key);
    // Drops every key; the array is kept for the next ones.
    void clear();
    std::size_t size() const { return count_ + (hasNull_ ? 1 : 0); }

private:
    struct Slot {
        const void* key = nullptr;  // null: empty
        bool value = false;
    };
    static constexpr std::size_t MIN_SLOTS = 16;
    static constexpr std::size_t MAX_LOAD_INVERSE = 4;  // keys at most slots / 4

    std::size_t home(const void* key) const {
        // Fibonacci hashing: node addresses differ in their middle bits, the top bits of the
        // product mix all of them.
        return std::size_t((uint64_t(uintptr_t(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;  // non-null keys in slots_
    unsigned shift_ = 64;    // 64 - log2(slots_.size())
    bool hasNull_ = false;
    bool nullValue_ = false;
};

}  // namespace engine
