/*
 * Percentiles come from walking counts upward until the wanted rank is reached, over logarithmic
 * bins for times and exact values for counts.
 */
#include "app/frame_time_summary.hpp"

#include <algorithm>
#include <cmath>

namespace ok {

int FrameTimeSummary::binOf(double milliseconds) {
    if (!(milliseconds > kLeastMs)) return 0; // also a NaN from a broken clock
    // 16.7 ms gives log(1670) / log(1.01) = 745.8, so bin 745; capping before the cast puts
    // infinity in the last bin.
    const double bin = std::floor(std::log(milliseconds / kLeastMs) / std::log(kGrowth));
    return static_cast<int>(std::min(bin, double(kBins - 1)));
}

void FrameTimeSummary::add(double milliseconds) {
    ++bins_[binOf(milliseconds)];
    ++count_;
    min_ = std::min(min_, milliseconds);
    max_ = std::max(max_, milliseconds);
}

double FrameTimeSummary::percentile(double q) const {
    if (count_ == 0) return 0;
    // Ten times at q = 0.99 give rank 10; the clamp lifts q = 0 to rank 1.
    const long rank = std::clamp(static_cast<long>(std::ceil(q * double(count_))), 1L, count_);
    long seen = 0;
    int bin = 0;
    while ((seen += bins_[bin]) < rank)
        ++bin;
    const double middle = kLeastMs * std::pow(kGrowth, bin + 0.5);
    return std::clamp(middle, min_, max_);
}

int CountSummary::percentile(double q) const {
    long count = 0;
    for (const auto& [value, frames] : seen_)
        count += frames;
    if (count == 0) return 0;
    const long rank = std::clamp(static_cast<long>(std::ceil(q * double(count))), 1L, count);
    long passed = 0;
    // The map iterates in ascending order, so the running total is a rank.
    for (const auto& [value, frames] : seen_)
        if ((passed += frames) >= rank) return value;
    return max();
}

} // namespace ok
