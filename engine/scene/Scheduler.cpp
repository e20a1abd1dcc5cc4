#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Accumulated frame times fall a hair short of round sums (six 1/60 steps add up to just under
// 0.1 s in float); a timer counts as due within this margin so it lands on the frame a person
// would expect. Far below any real frame time.
constexpr double TIMER_EPSILON = 1e-6;
}  // namespace

struct Scheduler::Timer {
    // Shared so a callback that reschedules its own key (replacing the callback) keeps running.
    std::shared_ptr<Callback> callback;
    void* target = nullptr;
    std::string key;
    double interval = 0.0;
    unsigned repeat = REPEAT_FOREVER;  // extra calls after the first
    double delay = 0.0;
    double elapsed = 0.0;
    unsigned fired = 0;
    bool waitingForDelay = false;
    bool removed = false;
};

struct Scheduler::Update {
    Callback callback;
    void* target = nullptr;
    int priority = 0;
    uint64_t sequence = 0;
    bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!cb) return;
    // A target's pause state, once known, wins over the flag: a paused node stays paused when
    // it schedules something new.
    paused_.tryEmplace(target, paused);
    for (auto& t : timers_) {
        if (!t->removed && t->target == target && t->key == key) {
            // Same key again: new callback and interval, the running count and timing are kept.
            t->callback = std::make_shared<Callback>(std::move(cb));
            t->interval = std::max(0.f, interval);
            return;
        }
    }
    auto t = std::make_shared<Timer>();
    t->callback = std::make_shared<Callback>(std::move(cb));
    t->target = target;
    t->key = key;
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    t->waitingForDelay = delay > 0.f;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : timers_) {
        if (!t->removed && t->target == target && t->key == key) t->removed = true;
    }
    if (!updating_) {
        std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return t->removed; });
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const std::shared_ptr<Timer>& t) {
        return !t->removed && t->target == target && t->key == key;
    });
}

void Scheduler::scheduleUpdate(Callback cb, void* target, int priority, bool paused) {
    if (!cb) return;
    paused_.tryEmplace(target, paused);
    for (auto& u : updates_) {
        if (u->target == target) u->removed = true;
    }
    auto u = std::make_shared<Update>();
    u->callback = std::move(cb);
    u->target = target;
    u->priority = priority;
    u->sequence = ++sequence_;
    // Keep the list sorted by (priority, sequence): insert after every entry that comes first.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), u,
                               [](const std::shared_ptr<Update>& a, const std::shared_ptr<Update>& b) {
                                   return a->priority != b->priority ? a->priority < b->priority
                                                                     : a->sequence < b->sequence;
                               });
    updates_.insert(at, std::move(u));
    if (!updating_) std::erase_if(updates_, [](const std::shared_ptr<Update>& e) { return e->removed; });
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : updates_) {
        if (u->target == target) u->removed = true;
    }
    if (!updating_) std::erase_if(updates_, [](const std::shared_ptr<Update>& e) { return e->removed; });
}

void Scheduler::removeEntriesOf(void* target) {
    // Every node that leaves or dies comes here, most with nothing scheduled: the lists are
    // compacted only when something of the target's was in them.
    bool anyTimer = false;
    for (auto& t : timers_) {
        if (t->target == target) {
            t->removed = true;
            anyTimer = true;
        }
    }
    bool anyUpdate = false;
    for (auto& u : updates_) {
        if (u->target == target) {
            u->removed = true;
            anyUpdate = true;
        }
    }
    if (updating_) return;
    if (anyUpdate) std::erase_if(updates_, [](const std::shared_ptr<Update>& e) { return e->removed; });
    if (anyTimer) std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return t->removed; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
    removeEntriesOf(target);
    paused_.erase(target);
}

void Scheduler::unscheduleAllKeepingPause(void* target) {
    removeEntriesOf(target);
    // An unpaused state is forgotten as unscheduleAllForTarget forgets it.
    const bool* paused = paused_.find(target);
    if (paused && !*paused) paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->removed = true;
    for (auto& u : updates_) u->removed = true;
    if (!updating_) {
        timers_.clear();
        updates_.clear();
    }
    paused_.clear();
}

void Scheduler::pauseTarget(void* target) {
    paused_.set(target, true);
}

void Scheduler::resumeTarget(void* target) {
    paused_.set(target, false);
}

bool Scheduler::isTargetPaused(void* target) const {
    const bool* paused = paused_.find(target);
    return paused && *paused;
}

void Scheduler::update(float frameDt) {
    drainMainThreadQueue();
    const float dt = frameDt * timeScale_;
    const bool outer = !updating_;
    updating_ = true;

    // Work on copies: callbacks may add entries (they start next frame) or remove any entry,
    // their own included; removed entries are skipped and the shared pointers keep the running
    // callback alive until it returns. The outermost update copies into kept arrays (no
    // allocation a frame), emptied at its end as plain copies would be; a nested one makes its own.
    std::vector<std::shared_ptr<Update>> nestedUpdates;
    std::vector<std::shared_ptr<Timer>> nestedTimers;
    std::vector<std::shared_ptr<Update>>& updates = outer ? updatesRunning_ : nestedUpdates;
    std::vector<std::shared_ptr<Timer>>& timers = outer ? timersRunning_ : nestedTimers;
    updates.assign(updates_.begin(), updates_.end());
    for (const auto& u : updates) {
        if (u->removed || isTargetPaused(u->target)) continue;
        u->callback(dt);
    }

    timers.assign(timers_.begin(), timers_.end());
    for (const auto& t : timers) {
        if (t->removed || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        const auto fire = [&](float passed) {
            const bool last = t->repeat != REPEAT_FOREVER && t->fired >= t->repeat;
            ++t->fired;
            if (last) t->removed = true;  // before the call, so it may reschedule its own key
            const std::shared_ptr<Callback> keep = t->callback;
            (*keep)(passed);
        };
        if (t->waitingForDelay) {
            if (t->elapsed + TIMER_EPSILON < t->delay) continue;
            t->waitingForDelay = false;
            t->elapsed = std::max(0.0, t->elapsed - t->delay);
            fire(float(t->delay));
            if (t->interval <= 0.0) {
                t->elapsed = 0.0;
                continue;
            }
        } else if (t->interval <= 0.0) {
            t->elapsed = 0.0;
            fire(dt);
            continue;
        }
        // Catch up: one call per whole interval that passed, in order.
        while (!t->removed && !isTargetPaused(t->target) && t->elapsed + TIMER_EPSILON >= t->interval) {
            t->elapsed = std::max(0.0, t->elapsed - t->interval);
            fire(float(t->interval));
        }
    }

    if (outer) {
        updating_ = false;
        std::erase_if(updates_, [](const std::shared_ptr<Update>& e) { return e->removed; });
        std::erase_if(timers_, [](const std::shared_ptr<Timer>& t) { return t->removed; });
    }
    timers.clear();
    updates.clear();
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    mainThreadQueue_.push_back(std::move(fn));
}

void Scheduler::drainMainThreadQueue() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(mainThreadQueue_);
    }
    // Functions queued while these run wait for the next frame.
    for (auto& fn : batch) fn();
}

}  // namespace engine
