#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace ok::service {

// The service's one source of randomness, seeded once at start like its clock is chosen: tests seed
// it and get the same opponent orders every run. Safe to draw from on any thread.
class Random {
  public:
    using result_type = std::uint64_t;
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    static constexpr result_type min() { return std::mt19937_64::min(); }
    static constexpr result_type max() { return std::mt19937_64::max(); }
    result_type operator()() {
        std::lock_guard lock(mutex_);
        return engine_();
    }

  private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

} // namespace ok::service
