/*
 * Checks two running summaries by feeding them values one at a time through add() and then asking
 * for percentiles, the maximum and, for frame times, the count. FrameTimeSummary answers from
 * bins, so its percentiles are compared with a sorted copy within a tolerance, while its count and
 * maximum must match exactly. CountSummary must return exact nearest-rank values, which its table
 * states by hand.
 */
#include "app/frame_time_summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ok {
namespace {

// The exact nearest-rank percentile the summary approximates.
double exactPercentile(std::vector<double> times, double q) {
    std::sort(times.begin(), times.end());
    // The rank counts from 1: for 1 to 1000 ms, q 0.5 gives rank 500 and so 500 ms. The clamp
    // keeps rank - 1 inside the vector at both ends, but the list must not be empty.
    const auto rank =
        std::clamp<std::size_t>(std::size_t(std::ceil(q * double(times.size()))), 1, times.size());
    return times[rank - 1];
}

std::vector<double> steps(int count, double from, double step) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(from + i * step);
    return times;
}

// Frame times as a window run makes them: mostly one refresh with a long tail of stalls.
std::vector<double> seededRun() {
    // The fixed seed repeats the same run each time. The median of this distribution is 16.7 ms.
    std::mt19937 random(11);
    std::lognormal_distribution<double> frame(std::log(16.7), 0.3);
    std::vector<double> times;
    for (int i = 0; i < 200000; ++i)
        times.push_back(frame(random));
    times[777] = 1250; // one long stall
    return times;
}

TEST(FrameTimeSummaryTest, PercentilesWithinHalfAPercentOfExact) {
    struct Case {
        const char* name;
        std::vector<double> times;
    };
    const Case cases[] = {
        {"1 to 1000 ms", steps(1000, 1, 1)},
        {"all one refresh", std::vector<double>(5000, 16.667)},
        {"steady with one spike",
         [] {
             // Of 1000 times, rank 990 (q 0.99) is still 16 and rank 1000 (q 1.0) is the 250
             // spike, so one outlier must not leak into the 99th percentile.
             std::vector<double> t(999, 16.0);
             t.push_back(250);
             return t;
         }()},
        {"one frame", {42.5}},
        {"beyond the bins", {0.0, 0.001, 3e5, 7e6}},
        {"a long run", seededRun()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimeSummary summary;
        for (double t : c.times)
            summary.add(t);
        EXPECT_EQ(summary.count(), long(c.times.size()));
        EXPECT_EQ(summary.max(), *std::max_element(c.times.begin(), c.times.end())) << "the maximum is exact";
        for (double q : {0.01, 0.5, 0.9, 0.99, 1.0}) {
            const double exact = exactPercentile(c.times, q);
            // All four times in the case beyond the bins are skipped here, which leaves its count
            // and maximum as the checks.
            const bool outsideBins = exact < 0.01 || exact > 1e5; // only clamped to what was seen
            if (outsideBins) continue;
            // The tolerance is relative: at 16.667 ms it allows about 0.083 ms either way.
            EXPECT_NEAR(summary.percentile(q), exact, exact * 0.005) << "q " << q;
        }
    }
}

TEST(FrameTimeSummaryTest, EmptyReportsZero) {
    FrameTimeSummary summary;
    EXPECT_EQ(summary.percentile(0.5), 0);
    EXPECT_EQ(summary.max(), 0);
}

TEST(CountSummaryTest, PercentilesAreCountsThatWereSeen) {
    struct Case {
        const char* name;
        std::vector<int> counts;
        int median, p99, max;
    };
    // An interpolated median of 5, 5, 9, 9 would be 7, a count no frame had; nearest rank takes
    // the second of four, 5. With 199 twelves and one 90, rank 198 is still 12.
    const Case cases[] = {
        {"none", {}, 0, 0, 0},
        {"one frame", {42}, 42, 42, 42},
        {"steady with a busy frame",
         [] {
             std::vector<int> c(199, 12);
             c.push_back(90);
             return c;
         }(),
         12, 12, 90},
        {"half and half", {5, 5, 9, 9}, 5, 9, 9},
        {"unordered", {30, 10, 20, 50, 40}, 30, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountSummary summary;
        for (int n : c.counts)
            summary.add(n);
        EXPECT_EQ(summary.percentile(0.5), c.median);
        EXPECT_EQ(summary.percentile(0.99), c.p99);
        EXPECT_EQ(summary.max(), c.max);
    }
}

} // namespace
} // namespace ok
