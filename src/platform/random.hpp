#pragma once
// The one source of randomness, seedable so that a headless run repeats exactly.
#include <cstdint>
#include <random>

namespace ok {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // Integers from min up to but excluding max; returns min when the range is empty.
    int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    // Floats from min to max, both included.
    float range(float min, float max) {
        if (max <= min) return min;
        float t = static_cast<float>(engine_() - engine_.min()) / static_cast<float>(engine_.max() - engine_.min());
        return min + (max - min) * t;
    }
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

} // namespace ok
