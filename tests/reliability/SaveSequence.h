// The write sequence shared by the save-writer driver and the crash test that checks its store.
//
// Write number n (n >= 1) goes to slot n % SLOT_COUNT, so every slot is written once every
// SLOT_COUNT writes and each write's value is known from n alone: a record or the play count
// holds n itself (strictly increasing per slot); the opening flag alternates on its successive
// writes. The driver acknowledges write n only after the setter has returned, so a store read
// after a kill must hold, for each slot, the value of its last acknowledged write, or that of
// the single write that was in flight (n = last acknowledged + 1) when it targets the slot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "storage/PrivateUserDefault.h"

namespace savetest {

enum class SlotKind { NormalBest, PremiumBest, OpeningFlag, PlayCount };

struct Slot {
    SlotKind kind;
    int stage = 0;
    int rank = 0;
};

// The game's saved records and flags: the three ranks of the three normal stages, the premium
// top scores, the opening flag and the play count.
inline constexpr std::array<Slot, 14> SLOTS = {{
    {SlotKind::NormalBest, 1, 1},  {SlotKind::NormalBest, 1, 2},  {SlotKind::NormalBest, 1, 3},
    {SlotKind::NormalBest, 2, 1},  {SlotKind::NormalBest, 2, 2},  {SlotKind::NormalBest, 2, 3},
    {SlotKind::NormalBest, 3, 1},  {SlotKind::NormalBest, 3, 2},  {SlotKind::NormalBest, 3, 3},
    {SlotKind::PremiumBest, 1, 1}, {SlotKind::PremiumBest, 2, 1}, {SlotKind::PremiumBest, 3, 1},
    {SlotKind::OpeningFlag},       {SlotKind::PlayCount},
}};
inline constexpr int64_t SLOT_COUNT = int64_t(SLOTS.size());

inline std::size_t slotOf(int64_t n) { return std::size_t(n % SLOT_COUNT); }

// The value write n stores, as the store reads it back (the flag as 0/1). Values stay far below
// 2^31, the store's integer range.
inline int64_t valueOf(int64_t n) {
    if (SLOTS[slotOf(n)].kind == SlotKind::OpeningFlag) return (n / SLOT_COUNT) % 2;
    return n;
}

inline std::string keyOf(const Slot& s) {
    using P = morvek::PrivateUserDefault;
    switch (s.kind) {
        case SlotKind::NormalBest: return P::getBestScoreKeyName(P::NORMAL_BEST_SCORE_PATTERN, s.stage, s.rank);
        case SlotKind::PremiumBest: return P::getBestScoreKeyName(P::PREMIUM_BEST_SCORE_PATTERN, s.stage, s.rank);
        case SlotKind::OpeningFlag: return P::getKeyName(P::OPENING_FLAG);
        case SlotKind::PlayCount: return P::getKeyName(P::PLAY_COUNT);
    }
    return {};
}

// Write n through the game's own setters.
inline void write(int64_t n) {
    using P = morvek::PrivateUserDefault;
    const Slot& s = SLOTS[slotOf(n)];
    switch (s.kind) {
        case SlotKind::NormalBest: P::setNormalStageBestScore(s.stage, s.rank, valueOf(n)); break;
        case SlotKind::PremiumBest: P::setPremiumStageBestScore(s.stage, s.rank, valueOf(n)); break;
        case SlotKind::OpeningFlag: P::setOpeningFlg(valueOf(n) != 0); break;
        case SlotKind::PlayCount: P::setPlayCount(int(valueOf(n))); break;
    }
}

// What the open store holds for a slot; nullopt when the key was never written.
inline std::optional<int64_t> read(const Slot& s) {
    auto& store = engine::KeyValueStore::instance();
    const std::string key = keyOf(s);
    if (!store.hasKey(key)) return std::nullopt;
    if (s.kind == SlotKind::OpeningFlag) return store.getBoolForKey(key) ? 1 : 0;
    return store.getIntegerForKey(key);
}

}  // namespace savetest
