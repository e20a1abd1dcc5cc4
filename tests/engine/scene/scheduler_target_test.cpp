#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Scheduler.h"

namespace {

using engine::Scheduler;
constexpr float STEP = 1.f / 60.f;

int targetA, targetB;

// Unscheduling everything of a target: both forms drop its timers and its update and leave other
// targets alone; they differ in the pause state, which decides whether what the target schedules
// next (with the flag given) runs.
enum class Prior { Unknown, Paused, Resumed };
struct DropCase {
    const char* name;
    Prior prior;
    bool keepPause;
    bool nextScheduledPaused;  // the flag of the next schedule
    bool nextRuns;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class DroppingATargetsEntries : public ::testing::TestWithParam<DropCase> {};

TEST_P(DroppingATargetsEntries, RemovesThemAndLeavesTheRightPauseState) {
    const DropCase& c = GetParam();
    Scheduler s;
    int dropped = 0, other = 0, next = 0;
    s.schedule([&](float) { ++dropped; }, &targetA, 0.f, false, "t");
    s.scheduleUpdate([&](float) { ++dropped; }, &targetA, 0, false);
    s.schedule([&](float) { ++other; }, &targetB, 0.f, false, "t");
    s.scheduleUpdate([&](float) { ++other; }, &targetB, 0, false);
    if (c.prior == Prior::Unknown) s.unscheduleAllForTarget(&targetA);  // forgets the first schedule's state
    if (c.prior == Prior::Paused) s.pauseTarget(&targetA);
    if (c.prior == Prior::Resumed) s.resumeTarget(&targetA);

    if (c.keepPause)
        s.unscheduleAllKeepingPause(&targetA);
    else
        s.unscheduleAllForTarget(&targetA);
    s.schedule([&](float) { ++next; }, &targetA, 0.f, c.nextScheduledPaused, "next");
    s.update(STEP);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(other, 2);
    EXPECT_FALSE(s.isScheduled("t", &targetA));
    EXPECT_TRUE(s.isScheduled("t", &targetB));
    EXPECT_EQ(next, c.nextRuns ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DroppingATargetsEntries,
    ::testing::Values(DropCase{"forget_paused", Prior::Paused, false, false, true},
                      DropCase{"forget_paused_then_flag_paused", Prior::Paused, false, true, false},
                      DropCase{"keep_paused", Prior::Paused, true, false, false},
                      // An unpaused state is forgotten by both: the next flag decides.
                      DropCase{"keep_resumed_flag_paused", Prior::Resumed, true, true, false},
                      DropCase{"keep_resumed_flag_running", Prior::Resumed, true, false, true},
                      DropCase{"keep_unknown_flag_paused", Prior::Unknown, true, true, false},
                      DropCase{"keep_unknown_flag_running", Prior::Unknown, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// During an update the dropped entries later in the frame do not run, and whatever the update
// ran holds nothing once it returns: a removed callback's captures are let go then, not a frame
// later.
TEST(Scheduler, EntriesDroppedDuringAnUpdateSkipAndAreLetGoWhenItEnds) {
    Scheduler s;
    auto token = std::make_shared<int>(0);
    int later = 0;
    s.scheduleUpdate([&](float) { s.unscheduleAllKeepingPause(&targetB); }, &targetA, 0, false);
    s.schedule([&later, token](float) { ++later; }, &targetB, 0.f, false, "t");
    s.scheduleUpdate([&later, token](float) { ++later; }, &targetB, 1, false);
    s.update(STEP);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
