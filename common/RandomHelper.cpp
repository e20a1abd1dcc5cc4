#include "common/RandomHelper.h"

#include <cstdint>

#include "engine/core/Random.h"

namespace morvek {

namespace {
constexpr float TWO_POW_MINUS_31 = 4.656613e-10f;
}

int RandomHelper::getRandInt(int low, int high) {
    // Unsigned arithmetic: the span of the full int range (2^32) wraps to 0, where every value fits.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    const uint32_t r = span == 0 ? engine::random32() : engine::random32() % span;
    return static_cast<int>(static_cast<uint32_t>(low) + r);
}

float fgRangeRand(float min, float max) {
    return static_cast<float>(engine::random31()) * TWO_POW_MINUS_31 * (max - min) + min;
}

}  // namespace morvek
