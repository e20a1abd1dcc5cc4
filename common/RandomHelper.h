// Random numbers for the game, all drawn from the engine's one seedable source, so a run
// started with the same seed draws the same numbers.
#pragma once

namespace morvek {

class RandomHelper {
public:
    // A value in low..high, both ends included: low + random32() mod (high - low + 1), computed
    // unsigned. Expects low <= high.
    static int getRandInt(int low, int high);
};

// min + random31() * 2^-31 * (max - min), in single precision: min <= value < max, except that
// rounding to float can give max itself for the very top draws of a wide range.
float fgRangeRand(float min, float max);

}  // namespace morvek
