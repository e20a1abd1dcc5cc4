/*
 * Drives a Scheduler by hand with fixed time steps and records which callbacks ran, in what order
 * and on which frame. Entries are identified by a target address, plus a string key for timers,
 * and run only inside update(). That makes the results deterministic: a test schedules, steps a
 * known number of frames and compares counters or a call log. Several tests change the schedule
 * from inside a running callback, where the entry being executed may be removed or replaced.
 */
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Scheduler;
// One frame at 60 frames per second, in seconds.
constexpr float STEP = 1.f / 60.f;

// Distinct target addresses.
int targetA, targetB, targetC;

// Scheduling order is shuffled on purpose: a timer comes first and priority 5 comes before -1.
// Lower priorities still run first, equal ones keep their scheduling order, and timers wait until
// the updates are done.
TEST(Scheduler, UpdatesRunByPriorityThenTimersInSchedulingOrder) {
    Scheduler s;
    std::vector<std::string> calls;
    s.schedule([&](float) { calls.push_back("timer1"); }, &targetA, 0.f, false, "t");
    s.scheduleUpdate([&](float) { calls.push_back("update+5"); }, &targetA, 5, false);
    s.scheduleUpdate([&](float) { calls.push_back("update-1"); }, &targetB, -1, false);
    // The key "t" is already used by targetA; keys are separate for each target, so this adds a
    // second timer instead of replacing the first.
    s.schedule([&](float) { calls.push_back("timer2"); }, &targetB, 0.f, false, "t");
    s.scheduleUpdate([&](float) { calls.push_back("update+5 later"); }, &targetC, 5, false);
    s.update(STEP);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"update-1", "update+5", "update+5 later", "timer1", "timer2"}));
}

struct OnceCase {
    float delay;
    int expectedFrame;  // 1-based frame of the call under a 1/60 s step
};

void PrintTo(const OnceCase& c, std::ostream* os) {
    *os << "delay " << c.delay;
}

class SchedulerOnce : public ::testing::TestWithParam<OnceCase> {};

// Steps two seconds' worth of frames, twice the longest delay, so a second call would show up as
// an extra entry in the list.
TEST_P(SchedulerOnce, LandsOnTheExpectedFrameAndRunsOnce) {
    Scheduler s;
    std::vector<int> frames;
    int frame = 0;
    // The arguments after the target are interval 0, repeat 0 (no calls after the first) and the
    // delay. The callback captures frame by reference and so logs the loop's current value.
    s.schedule([&](float) { frames.push_back(frame); }, &targetA, 0.f, 0, GetParam().delay, false, "once");
    for (frame = 1; frame <= 120; ++frame) s.update(STEP);
    EXPECT_EQ(frames, std::vector<int>{GetParam().expectedFrame});
    EXPECT_FALSE(s.isScheduled("once", &targetA));
}

// Six 1/60 steps sum to a hair under 0.1 in float: the call must still come on frame 6.
INSTANTIATE_TEST_SUITE_P(Delays, SchedulerOnce,
                         ::testing::Values(OnceCase{0.f, 1}, OnceCase{STEP, 1}, OnceCase{0.1f, 6},
                                           OnceCase{0.5f, 30}, OnceCase{1.f, 60}));

// One long frame yields several calls, and the callback receives the interval, not the frame's
// time. 0.35 s holds three intervals of 0.1 and leaves 0.05, which must carry over to the next
// update.
TEST(Scheduler, IntervalTimerCatchesUpOncePerElapsedInterval) {
    Scheduler s;
    std::vector<float> passed;
    s.schedule([&](float dt) { passed.push_back(dt); }, &targetA, 0.1f, false, "tick");
    s.update(0.35f);  // three whole intervals
    EXPECT_EQ(passed.size(), 3u);
    s.update(0.05f);  // the remainder 0.05 + 0.05 completes a fourth
    EXPECT_EQ(passed.size(), 4u);
    for (float dt : passed) EXPECT_FLOAT_EQ(dt, 0.1f);
}

// A repeat of 2 means three calls in total. They need about 0.2 + 2 × 0.1 = 0.4 s, while 120 steps
// last two seconds, so a timer that failed to stop would overshoot.
TEST(Scheduler, RepeatCountsExtraCallsAfterTheFirst) {
    Scheduler s;
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &targetA, 0.1f, 2, 0.2f, false, "three");
    for (int i = 0; i < 120; ++i) s.update(STEP);
    EXPECT_EQ(calls, 3);
}

// The victim is scheduled after "self" and would be reached later in the same frame, so its
// removal must take effect at once. The second update shows that the removed entries do not come
// back.
TEST(Scheduler, UnscheduleFromInsideACallbackStopsItAndLaterEntries) {
    Scheduler s;
    int self = 0, victim = 0, update = 0;
    s.scheduleUpdate(
        [&](float) {
            ++update;
            s.unscheduleUpdate(&targetC);
        },
        &targetC, 0, false);
    s.schedule(
        [&](float) {
            ++self;
            s.unschedule("self", &targetA);
            s.unschedule("victim", &targetB);
        },
        &targetA, 0.f, false, "self");
    s.schedule([&](float) { ++victim; }, &targetB, 0.f, false, "victim");
    s.update(STEP);
    s.update(STEP);
    EXPECT_EQ(update, 1);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(victim, 0);
}

TEST(Scheduler, CallbackReschedulingItsOwnKeyKeepsRunning) {
    Scheduler s;
    std::vector<std::string> calls;
    std::string tag = "first";
    s.schedule(
        [&, tag](float) {
            calls.push_back(tag);
            // Replaces the running callback; the captured `tag` must stay valid until return.
            s.schedule([&](float) { calls.push_back("second"); }, &targetA, 0.f, false, "k");
            // The second push reads the capture after the replacement. The new callback waits for
            // the next frame; had it run within the first update too, the log would hold "second"
            // twice.
            calls.push_back(tag);
        },
        &targetA, 0.f, false, "k");
    s.update(STEP);
    s.update(STEP);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "second"}));
}

TEST(Scheduler, PausedTargetSkipsAndKeepsItsStateForNewTimers) {
    Scheduler s;
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &targetA, 0.f, false, "a");
    // Pausing belongs to the target, not to single timers, so one resume releases both "a" and "b"
    // and the next update makes two calls.
    s.pauseTarget(&targetA);
    // Scheduled unpaused, but the target is known to be paused: it stays paused.
    s.schedule([&](float) { ++calls; }, &targetA, 0.f, false, "b");
    s.update(STEP);
    EXPECT_EQ(calls, 0);
    s.resumeTarget(&targetA);
    s.update(STEP);
    EXPECT_EQ(calls, 2);
}

// At scale 2 a 1/60 s step counts as 1/30 s, so a 0.1 s delay is over after three frames instead
// of six.
TEST(Scheduler, TimeScaleSpeedsUpTimers) {
    Scheduler s;
    s.setTimeScale(2.f);
    int frame = 0, frameOfCall = 0;
    s.schedule([&](float) { frameOfCall = frame; }, &targetA, 0.f, 0, 0.1f, false, "x");
    for (frame = 1; frame <= 10; ++frame) s.update(STEP);
    EXPECT_EQ(frameOfCall, 3);
}

TEST(Scheduler, MainThreadQueueRunsOnTheUpdatingThreadBeforeCallbacks) {
    Scheduler s;
    std::vector<std::string> calls;
    std::thread::id ranOn;
    s.scheduleUpdate([&](float) { calls.push_back("update"); }, &targetA, 0, false);
    std::thread worker([&] {
        s.runOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            calls.push_back("queued");
        });
    });
    // Joining first proves that the function was only queued: the worker has finished and the log
    // is still empty. It also orders the two threads' accesses to calls and ranOn, which have no
    // lock.
    worker.join();
    EXPECT_TRUE(calls.empty());
    s.update(STEP);
    EXPECT_EQ(calls, (std::vector<std::string>{"queued", "update"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
