/*
 * Keeps one replaceable clock for the whole process and falls back to the system time while none
 * is installed.
 */
#include "screens/WallClock.h"

#include <ctime>

namespace morvek {

namespace {
WallClock& installed() {
    static WallClock clock;
    return clock;
}
}  // namespace

int64_t wallClockNow() {
    const WallClock& clock = installed();
    return clock ? clock() : static_cast<int64_t>(std::time(nullptr));
}

void setWallClock(WallClock clock) { installed() = std::move(clock); }

}  // namespace morvek
