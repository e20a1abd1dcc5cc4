// The one seedable random source of the process. Everything that draws random numbers (the
// game's helpers, the particle systems) draws from here, so a run started with the same seed
// replays exactly. Not thread-safe: main thread only.
#pragma once

#include <cstdint>

namespace engine {

// Restarts the sequence. The default seed is fixed (runs are reproducible unless seeded otherwise).
void setRandomSeed(uint64_t seed);
uint64_t randomSeed();
// Uniform 32-bit value (the stand-in for the platform's arc4random()).
uint32_t random32();
// Uniform value in [0, 2^31) (the stand-in for lrand48()).
int32_t random31();
// A per-object seed derived from the process seed and a counter: for subsystems that keep their
// own generator (particle systems) without disturbing the main sequence.
uint64_t deriveSeed();

}  // namespace engine
