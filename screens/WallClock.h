// The calendar clock of the screens: seconds since the epoch, used only for what the player
// sees (the "new" badge of the title and the visit time it is measured from, the loading
// screen's start stamp) and never for anything that decides a run. Tests install their own.
#pragma once

#include <cstdint>
#include <functional>

namespace morvek {

using WallClock = std::function<int64_t()>;

// time(nullptr), or the clock installed with setWallClock.
int64_t wallClockNow();
// An empty clock restores time(nullptr).
void setWallClock(WallClock clock);

}  // namespace morvek
