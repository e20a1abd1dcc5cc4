// Values handed to the release worker are freed there, once each, in the order given, and
// drain() waits for exactly those handed over before it.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <thread>
#include <vector>

#include "engine/tilemap/BackgroundRelease.h"

namespace engine::test {
namespace {

// Records where and in which order its live instances die; a moved-from one records nothing.
struct Tracked {
    struct Log {
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> threads;
    };
    Tracked(Log* log, int id) : log(log), id(id) {}
    Tracked(Tracked&& o) noexcept : log(std::exchange(o.log, nullptr)), id(o.id) {}
    Tracked& operator=(Tracked&&) = delete;
    ~Tracked() {
        if (!log) return;
        std::lock_guard<std::mutex> lock(log->mutex);
        log->order.push_back(id);
        log->threads.push_back(std::this_thread::get_id());
    }
    Log* log;
    int id;
};

TEST(BackgroundRelease, FreesEachValueOnceOffTheCallerInOrder) {
    for (int count : {1, 3, 200}) {
        SCOPED_TRACE(count);
        Tracked::Log log;
        for (int i = 0; i < count; ++i) {
            Tracked value(&log, i);
            BackgroundRelease::release(std::move(value));
            EXPECT_EQ(value.log, nullptr);  // given up: its destructor here records nothing
        }
        BackgroundRelease::drain();
        std::lock_guard<std::mutex> lock(log.mutex);
        ASSERT_EQ(log.order.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(log.order[std::size_t(i)], i);
            EXPECT_NE(log.threads[std::size_t(i)], std::this_thread::get_id());
        }
    }
}

TEST(BackgroundRelease, ValuesFromSeveralThreadsAreAllFreedByTheDrain) {
    Tracked::Log log;
    constexpr int THREADS = 4, EACH = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < THREADS; ++t)
        senders.emplace_back([&log, t] {
            for (int i = 0; i < EACH; ++i) BackgroundRelease::release(Tracked(&log, t * EACH + i));
        });
    for (std::thread& s : senders) s.join();
    BackgroundRelease::drain();
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.order.size(), std::size_t(THREADS * EACH));
}

}  // namespace
}  // namespace engine::test
