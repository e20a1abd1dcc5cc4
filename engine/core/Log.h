// printf-style log to standard error with levels. Tests may install a sink to read lines.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

// Lines below the threshold are dropped. Default Info; MORVEK_LOG=debug|info|warn|error overrides.
void setLogLevel(LogLevel level);
LogLevel getLogLevel();

// A sink receives every line that passes the threshold, in addition to standard error. `line`
// is the formatted message alone (no "[level] tag: " prefix, no trailing newline); standard
// error gets "[level] tag: message". Pass an empty function to remove it. Thread-safe: the sink
// is called under the log's mutex, one line at a time; a line logged from inside the sink goes
// to standard error only.
void setLogSink(std::function<void(LogLevel, const std::string& tag, const std::string& line)> sink);

void logMessage(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace engine

#define ENGINE_LOG_DEBUG(...) ::engine::logMessage(::engine::LogLevel::Debug, "morvek", __VA_ARGS__)
#define ENGINE_LOG(...) ::engine::logMessage(::engine::LogLevel::Info, "morvek", __VA_ARGS__)
#define ENGINE_WARN(...) ::engine::logMessage(::engine::LogLevel::Warn, "morvek", __VA_ARGS__)
#define ENGINE_ERROR(...) ::engine::logMessage(::engine::LogLevel::Error, "morvek", __VA_ARGS__)
