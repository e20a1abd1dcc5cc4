#include "engine/tilemap/BackgroundRelease.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

namespace {

// The queue the worker empties. Never destroyed: nodes may still die during static
// destruction, after any static of ours would be gone.
struct ReleaseQueue {
    std::mutex mutex;
    std::condition_variable wake;     // the worker waits here for work
    std::condition_variable drained;  // drain() waits here for `freed` to catch up
    std::vector<std::unique_ptr<detail::ReleasePayload>> pending;
    unsigned long long queued = 0, freed = 0;  // values handed over / freed so far
    bool started = false, failed = false;
};

ReleaseQueue& releaseQueue() {
    static ReleaseQueue* queue = new ReleaseQueue;
    return *queue;
}

}  // namespace

void BackgroundRelease::handOver(std::unique_ptr<detail::ReleasePayload> payload) {
    ReleaseQueue& q = releaseQueue();
    std::unique_lock<std::mutex> lock(q.mutex);
    if (!q.started && !q.failed) {
        try {
            std::thread([&q]() {
                // Swapped with the queue, so both keep their storage from batch to batch.
                std::vector<std::unique_ptr<detail::ReleasePayload>> batch;
                std::unique_lock<std::mutex> lock(q.mutex);
                for (;;) {
                    q.wake.wait(lock, [&q] { return !q.pending.empty(); });
                    batch.swap(q.pending);
                    lock.unlock();
                    const std::size_t n = batch.size();
                    batch.clear();  // the frees, outside the lock
                    lock.lock();
                    q.freed += n;
                    q.drained.notify_all();
                }
            }).detach();
            q.started = true;
        } catch (const std::system_error&) {
            q.failed = true;
        }
    }
    if (q.failed) {
        lock.unlock();
        payload.reset();
        return;
    }
    q.pending.push_back(std::move(payload));
    ++q.queued;
    lock.unlock();
    q.wake.notify_one();
}

void BackgroundRelease::drain() {
    ReleaseQueue& q = releaseQueue();
    std::unique_lock<std::mutex> lock(q.mutex);
    const unsigned long long target = q.queued;
    q.drained.wait(lock, [&q, target] { return q.freed >= target; });
}

}  // namespace engine
