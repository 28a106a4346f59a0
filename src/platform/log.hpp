#pragma once
// One logger for the whole program. Lines go to stderr unless a sink is installed; tests install a
// capturing sink to check what was logged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ok::log {

enum class Level { Debug, Info, Warn, Error };

using Sink = std::function<void(Level, std::string_view)>;

void setSink(Sink sink); // an empty sink restores stderr
void setMinimumLevel(Level level);
void write(Level level, std::string_view line);

inline void debug(std::string_view line) {
    write(Level::Debug, line);
}
inline void info(std::string_view line) {
    write(Level::Info, line);
}
inline void warn(std::string_view line) {
    write(Level::Warn, line);
}
inline void error(std::string_view line) {
    write(Level::Error, line);
}

// Collects every line written while it lives; restores the previous sink when it goes.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;

  private:
    std::vector<std::string> lines_;
    Sink previous_;
};

} // namespace ok::log
