// Timers and per-frame updates, keyed by a target pointer (usually a node).
//
// Order within one Scheduler::update: per-frame updates by ascending priority (ties in the order
// they were scheduled), then interval timers in the order they were scheduled. Callbacks may
// schedule or unschedule anything, themselves included; changes take effect safely.
// Functions queued with runOnMainThread from any thread run at the start of the next update,
// before anything else.
//
// Timing: an entry scheduled during an update starts with the next one. An interval timer fires
// once per whole interval elapsed (several times in one long frame, each call receiving the
// interval); an interval of 0 fires every frame with the frame's dt; a delayed first call
// receives the delay. Sums of frame times are compared with a 1 µs margin so a 0.1 s timer
// fires on the sixth 1/60 s frame. The pause state of a target, once set (pauseTarget,
// resumeTarget or a first schedule), outlives its timers until unscheduleAllForTarget.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene/PointerFlagMap.h"

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();

    // `repeat` = number of extra calls after the first; REPEAT_FOREVER for no limit.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffe;
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback cb, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(cb), target, interval, REPEAT_FOREVER, 0.f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    void scheduleUpdate(Callback cb, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    // Removes every timer and the update of the target, and forgets its pause state.
    void unscheduleAllForTarget(void* target);
    // The same, except that a paused target stays paused (so what it schedules next waits too).
    void unscheduleAllKeepingPause(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies dt for everything this scheduler drives (1 by default).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    // Thread-safe; `fn` runs on the thread that calls update(), at its start.
    void runOnMainThread(std::function<void()> fn);
    // Runs the queued functions now (called by update()).
    void drainMainThreadQueue();

private:
    struct Timer;
    struct Update;
    // Marks the target's timers and update removed (dropped from the lists at once outside an
    // update, after it inside).
    void removeEntriesOf(void* target);
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<Update>> updates_;
    // What the outermost update() runs (copies of the two lists); empty between updates.
    std::vector<std::shared_ptr<Timer>> timersRunning_;
    std::vector<std::shared_ptr<Update>> updatesRunning_;
    PointerFlagMap paused_;  // by target; no key: never paused, resumed or scheduled
    float timeScale_ = 1.f;
    uint64_t sequence_ = 0;
    bool updating_ = false;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
};

}  // namespace engine
