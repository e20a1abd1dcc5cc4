#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/PointerFlagMap.h"

namespace {

using engine::PointerFlagMap;

// Keys are addresses at multiples of `stride` bytes in one arena, as nodes are, drawn afresh for
// each of `rounds` rounds (so probe runs land anywhere, round the array's end too); the null
// pointer is always one of them.
struct Workload {
    const char* name;
    std::size_t keys;
    std::size_t stride;
    int rounds;
    int steps;
};

void PrintTo(const Workload& w, std::ostream* os) {
    *os << w.name;
}

class PointerFlagMapAgainstReference : public ::testing::TestWithParam<Workload> {};

// Random adds, sets and removals checked against std::unordered_map after every step, every key
// looked up: a removal that breaks a probe run (an entry no longer found), a stale entry after a
// removal, or a growth that loses entries all show as a mismatch.
TEST_P(PointerFlagMapAgainstReference, AgreesAfterEveryStep) {
    const Workload w = GetParam();
    constexpr std::size_t ARENA_SLOTS = 1 << 14;
    std::vector<char> arena(ARENA_SLOTS * w.stride);
    std::mt19937 rng(7);
    for (int round = 0; round < w.rounds; ++round) {
        std::vector<const void*> keys{nullptr};
        while (keys.size() < w.keys) {
            const void* k = arena.data() + (rng() % ARENA_SLOTS) * w.stride;
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
        }
        PointerFlagMap map;
        std::unordered_map<const void*, bool> reference;
        for (int step = 0; step < w.steps; ++step) {
            const void* key = keys[rng() % keys.size()];
            const bool value = rng() % 2 == 0;
            switch (rng() % 4) {
                case 0: {
                    const bool kept = map.tryEmplace(key, value);
                    EXPECT_EQ(kept, reference.try_emplace(key, value).first->second);
                    break;
                }
                case 1:
                    map.set(key, value);
                    reference[key] = value;
                    break;
                default:  // removals as often as additions, so runs are cut and refilled
                    EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
                    break;
            }
            if (step == w.steps / 2) {  // emptied once midway; the kept array must start clean
                map.clear();
                reference.clear();
            }
            ASSERT_EQ(map.size(), reference.size()) << "round " << round << " step " << step;
            for (const void* k : keys) {
                const bool* got = map.find(k);
                const auto want = reference.find(k);
                ASSERT_EQ(got != nullptr, want != reference.end()) << "round " << round << " step " << step;
                if (got) {
                    ASSERT_EQ(*got, want->second) << "round " << round << " step " << step;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workloads, PointerFlagMapAgainstReference,
                         ::testing::Values(Workload{"small_array_many_key_sets", 5, 16, 400, 400},
                                           Workload{"grows_several_times", 300, 16, 2, 4000},
                                           Workload{"node_sized_stride", 120, 208, 20, 2000},
                                           Workload{"byte_apart_keys", 64, 1, 20, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerFlagMap, TryEmplaceKeepsAPresentFlagAndHandsOutAWritableOne) {
    PointerFlagMap map;
    int a = 0;
    map.tryEmplace(&a, true);
    EXPECT_TRUE(map.tryEmplace(&a, false));  // present: the old flag wins
    map.tryEmplace(&a, false) = false;
    ASSERT_NE(map.find(&a), nullptr);
    EXPECT_FALSE(*map.find(&a));
    EXPECT_FALSE(map.erase(&a + 1));
}

}  // namespace
