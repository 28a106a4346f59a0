/*
 * Checks AnimationCurve as cubic Hermite interpolation over keys written as time, value, incoming
 * slope, outgoing slope. Curves come from the helper functions, from a key list or from addKey,
 * and evaluate is then compared with values worked out by hand. Exact comparisons are kept for
 * results that are held or copied from a key; computed ones get a small tolerance.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/curve.hpp"

using namespace ok;

TEST(AnimationCurve, EmptyIsZeroAndOutsideTheKeysHoldsTheEndValues) {
    EXPECT_EQ(AnimationCurve().evaluate(0.5f), 0);
    AnimationCurve c = AnimationCurve::linear(1, 2, 3, 6);
    EXPECT_EQ(c.evaluate(-10), 2);
    EXPECT_EQ(c.evaluate(1), 2);
    EXPECT_EQ(c.evaluate(3), 6);
    EXPECT_EQ(c.evaluate(99), 6);
}

TEST(AnimationCurve, HelpersGiveTheirShapes) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float time, value;
    };
    // The last ease case falls from 10 to 0: at a quarter the blend weight is 0.15625, so the
    // value is 10 * (1 - 0.15625) = 8.4375.
    const Case cases[] = {
        {"linear, middle", AnimationCurve::linear(1, 2, 3, 6), 2, 4},
        {"linear, quarter", AnimationCurve::linear(1, 2, 3, 6), 1.5f, 3},
        {"ease in-out, middle", AnimationCurve::easeInOut(0, 0, 2, 1), 1, 0.5f},
        // Flat ends: -2s^3 + 3s^2 at s = 1/4.
        {"ease in-out, quarter", AnimationCurve::easeInOut(0, 0, 2, 1), 0.5f, 0.15625f},
        {"ease in-out, falling", AnimationCurve::easeInOut(0, 10, 1, 0), 0.25f, 8.4375f},
        {"constant", AnimationCurve::constant(0, 1, 7), 0.3f, 7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.evaluate(c.time), c.value, 1e-5f) << c.name;
}

TEST(AnimationCurve, TangentsAreSlopesScaledByTheSegmentLength) {
    // Over a 2 s segment an outgoing slope of 1 contributes h10(s) * 1 * 2: 0.25 at the middle.
    AnimationCurve c({{0, 0, 0, 1}, {2, 0, 0, 0}});
    EXPECT_NEAR(c.evaluate(1), 0.25f, 1e-6f);
    // Matching end slopes on a straight line reproduce the line exactly in between.
    AnimationCurve line({{0, 0, 0, 3}, {2, 6, 3, 0}});
    EXPECT_NEAR(line.evaluate(0.5f), 1.5f, 1e-5f);
    EXPECT_NEAR(line.evaluate(1.7f), 5.1f, 1e-5f);
}

TEST(AnimationCurve, EachSegmentUsesItsOwnKeysAndAnInfiniteTangentMakesAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    // The middle key has a flat incoming and an infinite outgoing slope. The first segment still
    // eases through 0.5, while the second holds 1 until the key at time 2.
    AnimationCurve c({{0, 0, 0, 0}, {1, 1, 0, inf}, {2, 5, 0, 0}});
    EXPECT_NEAR(c.evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(c.evaluate(1.5f), 1);
    EXPECT_EQ(c.evaluate(1), 1);
}

TEST(AnimationCurve, KeysStaySortedAndAKeyAtAnExistingTimeReplacesIt) {
    AnimationCurve c;
    c.addKey({2, 20, 0, 0});
    c.addKey({0, 0, 0, 0});
    c.addKey({1, 10, 0, 0});
    // Time 1 is already taken, so 15 replaces 10 and the count stays at three.
    c.addKey({1, 15, 0, 0});
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_EQ(c.keys()[1].value, 15);
    EXPECT_EQ(c.keys()[2].time, 2);
    EXPECT_EQ(c.startTime(), 0);
    EXPECT_EQ(c.endTime(), 2);
    EXPECT_EQ(c.evaluate(1), 15);
}
