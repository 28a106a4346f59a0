/*
 * Steps the game clock frame by frame and checks the number of fixed steps, the scaled and
 * unscaled time, and the limit on very long frames.
 */
#include <gtest/gtest.h>

#include "platform/time.hpp"

using ok::Time;

TEST(TimeTest, FixedStepsAccumulateFromScaledTime) {
    struct Case {
        float scale;
        float frameDelta;
        int frames;
        int expectedSteps;
    };
    // Steps run at 50 per scaled second. At scale 0.55, 600 frames of 1/60 s make 5.5 s and so 275
    // steps, which fails if leftovers between frames are lost.
    for (Case c : {Case{1, 1 / 60.0f, 60, 50}, Case{1, 1 / 30.0f, 30, 50}, Case{0.5f, 1 / 60.0f, 60, 25},
                   Case{0.55f, 1 / 60.0f, 600, 275}, Case{0, 1 / 60.0f, 600, 0}, Case{1, 0.01f, 10, 5}}) {
        Time t;
        t.setTimeScale(c.scale);
        int steps = 0;
        for (int i = 0; i < c.frames; ++i)
            steps += t.beginFrame(c.frameDelta);
        EXPECT_EQ(steps, c.expectedSteps) << "scale " << c.scale << " dt " << c.frameDelta;
    }
}

TEST(TimeTest, ScaledAndUnscaledClocks) {
    Time t;
    t.setTimeScale(0.5f);
    for (int i = 0; i < 10; ++i)
        t.beginFrame(0.1f);
    EXPECT_NEAR(t.time(), 0.5, 1e-6);
    EXPECT_NEAR(t.unscaledTime(), 1.0, 1e-6);
    EXPECT_NEAR(t.deltaTime(), 0.05f, 1e-6);
    t.enterFixedStep();
    EXPECT_FLOAT_EQ(t.deltaTime(), Time::kFixedStep);
    t.leaveFixedStep();
}

TEST(TimeTest, AStalledFrameIsClamped) {
    Time t;
    int steps = t.beginFrame(5.0f);
    EXPECT_LE(steps, 17);
    EXPECT_NEAR(t.time(), Time::kMaximumDelta, 1e-6);
}
