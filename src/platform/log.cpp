/*
 * Sends each line to the installed sink, or to stderr when there is none. The sink and the minimum
 * level are shared by the whole program and changed without locking.
 */
#include "platform/log.hpp"

#include <cstdio>

namespace ok::log {
namespace {
Sink currentSink;
Level minimumLevel = Level::Info;

const char* levelName(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug";
    case Level::Info:
        return "info";
    case Level::Warn:
        return "warn";
    case Level::Error:
        return "error";
    }
    return "?";
}
} // namespace

void setSink(Sink sink) {
    currentSink = std::move(sink);
}
void setMinimumLevel(Level level) {
    minimumLevel = level;
}

// The minimum level filters stderr only; a sink receives lines of every level.
void write(Level level, std::string_view line) {
    if (currentSink) {
        currentSink(level, line);
        return;
    }
    if (level < minimumLevel) return;
    // The explicit length is needed because a string_view may lack a terminating zero.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(line.size()), line.data());
}

// The sink holds this object's address, so nested captures must end in reverse order.
Capture::Capture() : previous_(currentSink) {
    currentSink = [this](Level, std::string_view line) { lines_.emplace_back(line); };
}

Capture::~Capture() {
    currentSink = previous_;
}

bool Capture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace ok::log
