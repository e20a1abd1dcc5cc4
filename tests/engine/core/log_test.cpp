/*
 * Checks the engine's logger: level filtering, formatting, the replaceable sink, use from several
 * threads, and the environment variable that sets the threshold. Most tests go through a fixture
 * whose sink stores the messages in a list, which they then read back with lines(). The sink and
 * the threshold are global, so teardown resets both. The environment test uses no sink; it reads
 * the stderr of child processes instead.
 */
#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::LogLevel;

struct Captured {
    LogLevel level;
    std::string tag;
    std::string line;
};

// Installs a sink for the test's lifetime and restores the threshold afterwards.
class LogCapture : public ::testing::Test {
protected:
    void SetUp() override {
        savedLevel_ = engine::getLogLevel();
        engine::setLogSink([this](LogLevel level, const std::string& tag, const std::string& line) {
            // The sink may run on several threads at once as far as this fixture knows, so the
            // list has its own lock.
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, tag, line});
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        engine::setLogSink({});
        engine::setLogLevel(savedLevel_);
    }
    // Returns a copy made under the lock, so the caller can walk it without holding the mutex.
    std::vector<Captured> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    LogLevel savedLevel_ = LogLevel::Info;
    std::mutex mutex_;
    std::vector<Captured> lines_;
};

// The threshold itself passes: at Warn, of the four messages logged, Warn and Error arrive, which
// makes 2.
TEST_F(LogCapture, ThresholdDropsLowerLevels) {
    struct Case {
        LogLevel threshold;
        size_t passed;  // of the four levels logged, how many reach the sink
    };
    const Case cases[] = {
        {LogLevel::Debug, 4}, {LogLevel::Info, 3}, {LogLevel::Warn, 2}, {LogLevel::Error, 1}};
    for (const Case& c : cases) {
        lines_.clear();
        engine::setLogLevel(c.threshold);
        for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}) {
            engine::logMessage(level, "t", "level %d", int(level));
        }
        const auto got = lines();
        ASSERT_EQ(got.size(), c.passed) << "threshold " << int(c.threshold);
        for (const Captured& line : got) EXPECT_GE(int(line.level), int(c.threshold));
    }
}

// One trailing newline in the format is stripped before the sink sees the text. The "|" after 2000
// characters proves that the end of a long message is not cut off.
TEST_F(LogCapture, SinkGetsFormattedMessageWithoutNewline) {
    engine::setLogLevel(LogLevel::Info);
    engine::logMessage(LogLevel::Warn, "audio", "cannot open %s (%d)\n", "a.wav", 3);
    const std::string longText(2000, 'x');  // past any fixed formatting buffer
    engine::logMessage(LogLevel::Info, "core", "%s|", longText.c_str());
    const auto got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].tag, "audio");
    EXPECT_EQ(got[0].line, "cannot open a.wav (3)");
    EXPECT_EQ(got[1].line, longText + "|");
}

TEST_F(LogCapture, RemovedSinkGetsNothing) {
    // Replaces the sink installed by SetUp; the message is an Error so that the threshold is not
    // what keeps it out.
    engine::setLogSink({});
    engine::logMessage(LogLevel::Error, "t", "after removal");
    EXPECT_TRUE(lines().empty());
}

TEST_F(LogCapture, ManyThreadsLoseNoLines) {
    engine::setLogLevel(LogLevel::Info);
    constexpr int THREADS = 4, PER_THREAD = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < PER_THREAD; ++i) engine::logMessage(LogLevel::Info, "mt", "%d:%d", t, i);
        });
    }
    // The count is final only after all threads have joined: 4 threads with 200 messages each must
    // give 800 lines. Their order is not checked.
    for (auto& th : threads) th.join();
    EXPECT_EQ(lines().size(), size_t(THREADS * PER_THREAD));
}

// The nested message must neither block on a lock held for the outer one nor enter the sink again,
// so the sink runs exactly once.
TEST_F(LogCapture, LoggingFromInsideTheSinkDoesNotDeadlock) {
    int calls = 0;
    engine::setLogSink([&](LogLevel, const std::string&, const std::string&) {
        ++calls;
        engine::logMessage(LogLevel::Error, "t", "nested");
    });
    engine::logMessage(LogLevel::Error, "t", "outer");
    EXPECT_EQ(calls, 1);
}

// The environment is read once per process, so each case runs in a freshly started copy of
// this test program ("threadsafe" death tests re-execute the binary) and checks stderr there.
TEST(LogEnvironment, MorvekLogSetsThresholdAndStderrFormat) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::AllOf;
    using ::testing::HasSubstr;
    using ::testing::Not;
    // One text that must appear and one that must not. At debug nothing is filtered, so hidden is
    // a phrase that none of the messages contain.
    struct Case {
        const char* env;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        {"error", "[error] env: at error", "at warn"},
        {"debug", "[debug] env: at debug", "nothing hidden"},
        {"warn", "[warn] env: at warn", "at info"},
    };
    for (const Case& c : cases) {
        // Set before the child starts, so that the child inherits it and the logger there finds it
        // on first use.
        setenv("MORVEK_LOG", c.env, 1);
        EXPECT_EXIT(
            {
                engine::logMessage(LogLevel::Debug, "env", "at debug");
                engine::logMessage(LogLevel::Info, "env", "at info");
                engine::logMessage(LogLevel::Warn, "env", "at warn");
                engine::logMessage(LogLevel::Error, "env", "at error");
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), AllOf(HasSubstr(c.shown), Not(HasSubstr(c.hidden))))
            << "MORVEK_LOG=" << c.env;
    }
    unsetenv("MORVEK_LOG");
}

}  // namespace
