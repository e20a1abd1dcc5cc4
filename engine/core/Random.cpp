/*
 * Keeps one process-wide random sequence, which setRandomSeed() restarts together with the
 * derived-seed counter, so the same seed and call order repeat the same results. No lock guards
 * this state.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

constexpr uint64_t DEFAULT_SEED = 0x6d6f7276656b2121ull;

// splitmix64 to spread a seed over the state; xoshiro256** for the sequence.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, as a shift by 64 is undefined.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct State {
    uint64_t seed = DEFAULT_SEED;
    uint64_t s[4] = {};
    uint64_t derived = 0;
    State() { reseed(DEFAULT_SEED); }
    void reseed(uint64_t v) {
        seed = v;
        derived = 0;
        uint64_t x = v;
        // splitmix() advances x each time, so the four words differ and cannot all be zero, a
        // state the generator would never leave.
        for (auto& w : s) w = splitmix(x);
    }
    uint64_t next() {
        const uint64_t result = rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

State& state() {
    static State st;
    return st;
}

}  // namespace

void setRandomSeed(uint64_t seed) { state().reseed(seed); }
uint64_t randomSeed() { return state().seed; }
uint32_t random32() { return uint32_t(state().next() >> 32); }
// Dropping 33 bits leaves 31, so the result is never negative.
int32_t random31() { return int32_t(state().next() >> 33); }
uint64_t deriveSeed() {
    // Uses the seed and a counter, not next(), so deriving seeds does not shift the main sequence.
    uint64_t x = state().seed ^ (++state().derived * 0xd1342543de82ef95ull);
    return splitmix(x);
}

}  // namespace engine
