#pragma once
// Frame times of a run of any length in a fixed amount of memory, for the percentiles of --perf-report.
#include <array>
#include <cstdint>
#include <limits>
#include <map>

namespace ok {

// A histogram of logarithmic bins, each 1% wider than the one before, from 0.01 ms to 100 s (times
// outside go to the end bins). A percentile is the geometric middle of its bin, so it is within 0.5% of
// the exact value, and it never lies outside the smallest and largest time seen, which are kept exactly.
class FrameTimeSummary {
  public:
    void add(double milliseconds);

    long count() const { return count_; }
    // Nearest rank: the smallest time that at least the fraction q of all times do not exceed. 0 when empty.
    double percentile(double q) const;
    double max() const { return count_ ? max_ : 0; }

  private:
    static constexpr double kLeastMs = 0.01;
    static constexpr double kGrowth = 1.01;
    static constexpr int kBins = 1620; // kLeastMs * kGrowth^kBins passes 100 s

    static int binOf(double milliseconds);

    std::array<std::uint32_t, kBins> bins_{}; // 2^32 frames is two years at 60 frames a second
    long count_ = 0;
    double min_ = std::numeric_limits<double>::infinity();
    double max_ = 0;
};

// Whole numbers counted once a frame (draw calls), exactly: a run sees only a few distinct values.
class CountSummary {
  public:
    void add(int value) { ++seen_[value]; }
    // Nearest rank, as FrameTimeSummary::percentile. 0 when empty.
    int percentile(double q) const;
    int max() const { return seen_.empty() ? 0 : seen_.rbegin()->first; }

  private:
    std::map<int, long> seen_; // value -> frames
};

} // namespace ok
