#pragma once
// The service's log. Lines name endpoints and outcomes; request targets, tokens and session
// identifiers are never passed here.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ok::service {

enum class LogLevel { error, warn, info, debug };

std::optional<LogLevel> parse_log_level(std::string_view name);

namespace log {

void set_level(LogLevel level);
bool enabled(LogLevel level);
void write(LogLevel level, std::string_view message);
// Replaces the standard-error sink (tests read the lines); an empty function restores it.
void set_sink(std::function<void(LogLevel, std::string_view)> sink);

inline void error(std::string_view m) {
    write(LogLevel::error, m);
}
inline void warn(std::string_view m) {
    write(LogLevel::warn, m);
}
inline void info(std::string_view m) {
    write(LogLevel::info, m);
}
inline void debug(std::string_view m) {
    write(LogLevel::debug, m);
}

} // namespace log
} // namespace ok::service
