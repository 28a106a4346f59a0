/*
 * Passes each enabled message to one sink: the custom function if set, otherwise standard error
 * with a UTC time stamp. The level is an atomic read before the lock, so suppressed messages never
 * wait for the mutex that serialises output and guards the sink.
 */
#include "service/log.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace ok::service {
namespace {

std::atomic<LogLevel> current_level{LogLevel::info};
std::mutex sink_mutex;
std::function<void(LogLevel, std::string_view)> custom_sink;

const char* level_name(LogLevel level) {
    switch (level) {
    case LogLevel::error:
        return "error";
    case LogLevel::warn:
        return "warn";
    case LogLevel::info:
        return "info";
    case LogLevel::debug:
        return "debug";
    }
    return "?";
}

void write_stderr(LogLevel level, std::string_view message) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s %-5s %.*s\n", stamp, level_name(level), static_cast<int>(message.size()),
                 message.data());
}

} // namespace

std::optional<LogLevel> parse_log_level(std::string_view name) {
    // Compares with level_name(), so both directions share one spelling; the match is exact and
    // "Warn" gives nullopt.
    for (LogLevel l : {LogLevel::error, LogLevel::warn, LogLevel::info, LogLevel::debug})
        if (name == level_name(l)) return l;
    return std::nullopt;
}

namespace log {

void set_level(LogLevel level) {
    current_level = level;
}

bool enabled(LogLevel level) {
    // Severity falls as the value rises: at level warn (1), error (0) passes and info (2) does
    // not.
    return level <= current_level.load();
}

void write(LogLevel level, std::string_view message) {
    if (!enabled(level)) return;
    // Held while the sink runs, so a sink must not log or call set_sink() itself.
    std::lock_guard lock(sink_mutex);
    if (custom_sink)
        custom_sink(level, message);
    else
        write_stderr(level, message);
}

void set_sink(std::function<void(LogLevel, std::string_view)> sink) {
    std::lock_guard lock(sink_mutex);
    custom_sink = std::move(sink);
}

} // namespace log
} // namespace ok::service
