#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

namespace engine {

namespace {

constexpr LogLevel DEFAULT_LEVEL = LogLevel::Info;
constexpr const char* LEVEL_ENV = "MORVEK_LOG";

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::optional<LogLevel> parseLevel(std::string_view text) {
    if (text == "debug") return LogLevel::Debug;
    if (text == "info") return LogLevel::Info;
    if (text == "warn" || text == "warning") return LogLevel::Warn;
    if (text == "error") return LogLevel::Error;
    return std::nullopt;
}

// The threshold is read from the environment once, on first use; setLogLevel() wins afterwards.
std::atomic<int> g_level{-1};

int currentLevel() {
    int level = g_level.load(std::memory_order_relaxed);
    if (level >= 0) return level;
    LogLevel fromEnv = DEFAULT_LEVEL;
    bool badEnv = false;
    const char* env = std::getenv(LEVEL_ENV);
    if (env && *env) {
        if (auto parsed = parseLevel(env)) {
            fromEnv = *parsed;
        } else {
            badEnv = true;
        }
    }
    int expected = -1;
    g_level.compare_exchange_strong(expected, int(fromEnv));
    if (badEnv) {
        std::fprintf(stderr, "[warn] morvek: %s=\"%s\" is not one of debug|info|warn|error; using info\n",
                     LEVEL_ENV, env);
    }
    return g_level.load(std::memory_order_relaxed);
}

using Sink = std::function<void(LogLevel, const std::string&, const std::string&)>;

// One mutex orders both the stderr writes (so lines from several threads never interleave) and
// the sink calls. A sink that logs itself would deadlock, so a thread already inside the sink
// only writes to stderr.
std::mutex g_mutex;
Sink g_sink;
thread_local bool t_inSink = false;

}  // namespace

void setLogLevel(LogLevel level) {
    g_level.store(int(level), std::memory_order_relaxed);
}

LogLevel getLogLevel() {
    return LogLevel(currentLevel());
}

void setLogSink(Sink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
    if (int(level) < currentLevel()) return;

    char stackBuf[512];
    std::string message;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    if (needed < 0) {
        message = format;  // an encoding error: the raw format is the most useful thing left
    } else if (size_t(needed) < sizeof stackBuf) {
        message.assign(stackBuf, size_t(needed));
    } else {
        message.resize(size_t(needed) + 1);
        std::vsnprintf(message.data(), message.size(), format, copy);
        message.resize(size_t(needed));
    }
    va_end(copy);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();

    const std::string tagText = tag ? tag : "";
    if (t_inSink) {
        // This thread already holds the mutex, inside the sink: stderr only.
        std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tagText.c_str(), message.c_str());
        return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tagText.c_str(), message.c_str());
    if (g_sink) {
        t_inSink = true;
        g_sink(level, tagText, message);
        t_inSink = false;
    }
}

}  // namespace engine
