#pragma once
// Seedable randomness, so that a headless run repeats exactly. The engine keeps two streams from one
// match seed: play (whatever can change a match) and presentation (looks and sound only).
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
        float t =
            static_cast<float>(engine_() - engine_.min()) / static_cast<float>(engine_.max() - engine_.min());
        return min + (max - min) * t;
    }
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

// The presentation stream's seed: the match seed plus a fixed odd constant, then one splitmix64 mix.
// The two streams of a seed never start alike, and scenery drawing more or fewer numbers leaves the
// play stream, and so the match, as it was.
constexpr uint64_t presentationSeed(uint64_t matchSeed) {
    uint64_t z = matchSeed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace ok
