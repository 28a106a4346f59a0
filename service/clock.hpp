#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ok::service {

// Wall-clock time in whole seconds since the Unix epoch; tests drive a manual one through seasons
// and time-outs.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t now() const = 0;
};

class SystemClock final : public Clock {
  public:
    std::int64_t now() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
  public:
    explicit ManualClock(std::int64_t start) : t_(start) {}
    std::int64_t now() const override { return t_.load(); }
    void advance(std::int64_t seconds) { t_ += seconds; }

  private:
    std::atomic<std::int64_t> t_;
};

} // namespace ok::service
