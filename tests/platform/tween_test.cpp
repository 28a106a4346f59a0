/*
 * Plays tweens one frame at a time and checks the values that reach their setters. The fixture
 * holds an engine, a scene and that scene's tweens; a frame first advances the engine's clock and
 * then updates the tweens, which take their step from it. Recorders keep the values a setter
 * received, so tests can check the result as well as the number of calls. Other parts cover
 * handles that outlive their tweens, loops and replay, changes made from inside callbacks,
 * transforms, seeded shakes and paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"

using namespace ok;

namespace {

// Durations below are counted in these frames: 15 make 0.25 s, 30 make 0.5 s and 60 make 1 s.
constexpr float kFrame = 1 / 60.0f;

struct TweenTest : ::testing::Test {
    Engine engine{7};
    // Needs the engine above and is needed by the reference below, so the order of these three
    // members matters.
    Scene scene{engine, "t"};
    Tweens& tweens = scene.tweens();

    // Runs the clock and the tweens only, not a whole engine frame, so destroyed objects are not
    // cleared away here.
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            engine.time().beginFrame(dt);
            tweens.update();
        }
    }
};

// A float that records every value its setter receives.
struct Recorder {
    float value = 0;
    // Its size is the number of setter calls, which is how tests show that a tween has stopped.
    std::vector<float> seen;
    // Getter and setter capture this, so a recorder must stay in place for as long as a tween may
    // call them.
    std::function<float()> getter() {
        return [this] { return value; };
    }
    std::function<void(float)> setter() {
        return [this](float v) {
            value = v;
            seen.push_back(v);
        };
    }
};

float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

} // namespace

// ---- easing ----

TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InOutSine, Ease::InBack,
                   Ease::OutBack, Ease::InOutBack, Ease::OutBounce}) {
        // Compared exactly, even for the eases that overshoot in between: the ends must not carry
        // rounding errors, and input outside 0 to 1 is clamped.
        EXPECT_EQ(evaluate(e, 0), 0) << static_cast<int>(e);
        EXPECT_EQ(evaluate(e, 1), 1) << static_cast<int>(e);
        EXPECT_EQ(evaluate(e, -0.5f), 0) << static_cast<int>(e);
        EXPECT_EQ(evaluate(e, 1.5f), 1) << static_cast<int>(e);
    }
}

TEST(Easing, ShapesInBetween) {
    EXPECT_FLOAT_EQ(evaluate(Ease::Linear, 0.3f), 0.3f);
    // 1 - (1 - 0.5)^2 = 0.75, the mirror image of InQuad's 0.5^2 = 0.25.
    EXPECT_FLOAT_EQ(evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(evaluate(Ease::InOutQuad, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(evaluate(Ease::InOutSine, 0.5f), 0.5f);
    // The bounce first touches the end value at t = 1 / 2.75.
    EXPECT_NEAR(evaluate(Ease::OutBounce, 1 / 2.75f), 1, 1e-5f);
    // Tweens without setEase follow this curve, which is why tests that check values midway ask
    // for Linear.
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(Easing, BackEasesOvershoot) {
    // Each starts at the opposite extreme, so the samples replace both.
    float lowest = 1, highest = 0;
    for (int i = 1; i < 100; ++i) {
        float v = evaluate(Ease::InOutBack, i / 100.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // About 10% beyond each end, symmetric about the middle.
    EXPECT_LT(lowest, -0.05f);
    EXPECT_GT(highest, 1.05f);
    EXPECT_NEAR(lowest, 1 - highest, 1e-3f);
    EXPECT_NEAR(evaluate(Ease::InOutBack, 0.5f), 0.5f, 1e-6f);
    EXPECT_LT(evaluate(Ease::InBack, 0.2f), 0);
    EXPECT_GT(evaluate(Ease::OutBack, 0.8f), 1);
}

// ---- value tweens ----

TEST_F(TweenTest, SetterReceivesTheExactEndValueForEveryValueType) {
    Recorder f;
    // These ends are not exact in binary, so interpolating to them could miss by a rounding error.
    // The equality checks below demand the given end value itself.
    f.value = 2.9f;
    tweens.to(f.getter(), f.setter(), 7.3f, 0.5f).setEase(Ease::InOutSine);

    Vec3 v{0.1f, 0.2f, 0.3f};
    tweens.to([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{-3.7f, 9.1f, 0.7f}, 0.5f);
    Color c = Color::rgb(0x123456);
    tweens.to([&] { return c; }, [&](Color x) { c = x; }, Color{0.3f, 0.6f, 0.9f, 0.1f}, 0.5f);
    Quat q = Quat::euler({10, 20, 30});
    Quat qEnd = Quat::euler({-40, 95, 5});
    tweens.to([&] { return q; }, [&](Quat x) { q = x; }, qEnd, 0.5f);

    // 29/60 s is still short of 0.5 s, so the tween must not have landed yet.
    frames(29);
    EXPECT_NE(f.value, 7.3f);
    frames(1); // 30 frames of 1/60 s make the 0.5 s
    EXPECT_EQ(f.value, 7.3f);
    EXPECT_EQ(v, (Vec3{-3.7f, 9.1f, 0.7f}));
    EXPECT_EQ(c, (Color{0.3f, 0.6f, 0.9f, 0.1f}));
    EXPECT_EQ(q, qEnd);
    EXPECT_EQ(tweens.activeCount(), 0u);

    size_t calls = f.seen.size();
    frames(5);
    EXPECT_EQ(f.seen.size(), calls); // a finished tween is gone
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStartsPlaying) {
    Recorder f;
    f.value = 1;
    tweens.to(f.getter(), f.setter(), 2, 1).setEase(Ease::Linear).setDelay(0.5f);
    f.value = 10; // changed after creation, before the delay ends
    frames(29);
    EXPECT_TRUE(f.seen.empty());
    // 60 frames are 1 s, of which 0.5 s went to the delay: 10 + (2 - 10) * 0.5 = 6. A start value
    // read at creation would give 1.5 instead.
    frames(31);
    EXPECT_NEAR(f.value, 6, 1e-4f); // halfway from 10 to 2
    frames(30);
    EXPECT_EQ(f.value, 2);
}

TEST_F(TweenTest, ValueTweenRunsBetweenItsOwnEnds) {
    Recorder f;
    f.value = 100;
    // There is no getter, so the 100 held by the recorder plays no part: after a quarter of the
    // second the value is 3 + 2 * 0.25 = 3.5.
    tweens.value(3, 5, 1, f.setter()).setEase(Ease::Linear);
    frames(15);
    EXPECT_NEAR(f.value, 3.5f, 1e-5f);
    frames(45);
    EXPECT_EQ(f.value, 5);
}

TEST_F(TweenTest, CurveEasesAlongItsWholeKeyRange) {
    Recorder f;
    tweens.to(f.getter(), f.setter(), 10, 1).setCurve(AnimationCurve::easeInOut(0, 0, 2, 1));
    frames(15); // a quarter of the way: the curve at t = 0.5 of 2
    // A quarter of the way, the smooth curve gives 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, times the
    // end value 10.
    EXPECT_NEAR(f.value, 1.5625f, 1e-3f);
    frames(45);
    EXPECT_EQ(f.value, 10);
}

TEST_F(TweenTest, ZeroDurationTweenLandsOnItsEndAtTheFirstFrame) {
    Recorder f;
    bool done = false;
    tweens.to(f.getter(), f.setter(), 4, 0).onComplete([&] { done = true; });
    frames(1);
    // One call with the end value; the start value is not sent first.
    EXPECT_EQ(f.seen, std::vector<float>{4});
    EXPECT_TRUE(done);
}

// ---- kill and handles ----

TEST_F(TweenTest, KillStopsTheSetterAndKillCompleteJumpsToTheEnd) {
    Recorder a, b;
    int completedA = 0, completedB = 0;
    Tween ta = tweens.to(a.getter(), a.setter(), 1, 1).onComplete([&] { ++completedA; });
    Tween tb = tweens.to(b.getter(), b.setter(), 1, 1).onComplete([&] { ++completedB; });
    frames(10);
    ta.kill();
    // Sets the end value and runs onComplete before returning, whereas the plain kill above does
    // neither.
    tb.kill(true);
    EXPECT_FALSE(ta.isActive());
    EXPECT_FALSE(tb.isActive());
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(completedB, 1);

    // Counted after the kills, because completing tb calls its setter once more.
    size_t seenA = a.seen.size(), seenB = b.seen.size();
    frames(60);
    EXPECT_EQ(a.seen.size(), seenA);
    EXPECT_EQ(b.seen.size(), seenB);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
}

TEST_F(TweenTest, KillCompleteBeforeTheFirstFrameReadsTheStartAndSetsTheEnd) {
    Recorder f;
    f.value = 3;
    Tween t = tweens.to(f.getter(), f.setter(), 8, 1);
    // No frame has read the start value yet, so completing has to do that itself and still call
    // the setter just once, with the end.
    t.kill(true);
    EXPECT_EQ(f.seen, std::vector<float>{8});
}

TEST_F(TweenTest, EmptyKilledAndFinishedHandlesAreHarmless) {
    Tween empty;
    empty.kill();
    empty.kill(true);
    // The setters return the handle even when there is no tween behind it, so a chain of calls
    // works.
    empty.setEase(Ease::Linear).setDelay(1).restart();
    EXPECT_FALSE(empty.isActive());

    Recorder f;
    int completed = 0;
    Tween t = tweens.to(f.getter(), f.setter(), 1, 0.1f).onComplete([&] { ++completed; });
    frames(10);
    EXPECT_FALSE(t.isActive());
    t.kill(true); // finished: no second completion
    t.restart();
    frames(10);
    EXPECT_EQ(completed, 1);

    // A reused slot must not answer to an old handle.
    Recorder g;
    Tween fresh = tweens.to(g.getter(), g.setter(), 1, 1);
    t.kill();
    EXPECT_TRUE(fresh.isActive());
}

TEST(TweenHandle, OutlivingItsTweensIsHarmless) {
    Engine engine;
    Tween t;
    {
        Scene scene(engine, "gone");
        // Declared after the scene and gone before it, so the scene has to drop its tween without
        // calling the setter.
        float v = 0;
        t = scene.tweens().to([&] { return v; }, [&](float x) { v = x; }, 1, 1);
        EXPECT_TRUE(t.isActive());
    }
    // The scene and its tweens no longer exist, so the handle must find that out without touching
    // them.
    EXPECT_FALSE(t.isActive());
    t.kill(true);
    t.setLoops(3);
}

// ---- time ----

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    Recorder scaled, real;
    tweens.to(scaled.getter(), scaled.setter(), 1, 0.5f);
    Tween fade = tweens.to(real.getter(), real.setter(), 1, 0.5f).setUpdateUnscaled(true);
    engine.time().setTimeScale(0);
    frames(30);
    EXPECT_TRUE(scaled.seen.empty());
    EXPECT_EQ(real.value, 1);
    EXPECT_FALSE(fade.isActive());

    engine.time().setTimeScale(0.5f); // game time at half speed: twice the frames
    // 30 frames at half speed are 0.25 s of game time, half the duration; the next 30 complete it.
    frames(30);
    EXPECT_LT(scaled.value, 1);
    frames(30);
    EXPECT_EQ(scaled.value, 1);
}

TEST_F(TweenTest, DelayHoldsTheTweenAndItsLeftoverCounts) {
    Recorder f;
    Tween t = tweens.to(f.getter(), f.setter(), 1, 0.5f).setDelay(0.25f);
    // 14/60 s is just under the 0.25 s delay. A tween that is waiting already counts as playing.
    frames(14);
    EXPECT_TRUE(f.seen.empty());
    EXPECT_TRUE(t.isPlaying());
    // Now at 44 frames. Delay and duration add up to 0.75 s, so frame 45 is the one that ends it.
    frames(30);
    EXPECT_TRUE(t.isActive());
    frames(1);
    EXPECT_EQ(f.value, 1);
    EXPECT_FALSE(t.isActive());
}

// ---- loops and keep-alive ----

TEST_F(TweenTest, YoyoLoopsRunBackAndEndWhereTheLastLoopEnds) {
    Recorder f;
    int completed = 0;
    tweens.to(f.getter(), f.setter(), 1, 0.5f)
        .setEase(Ease::Linear)
        .setLoops(2, LoopType::Yoyo)
        .onComplete([&] { ++completed; });
    // The loop count includes the way back: two loops are one run up and one down, 60 frames in
    // all. The tween therefore ends on its start value and completes once, not once per loop.
    frames(15);
    EXPECT_NEAR(f.value, 0.5f, 1e-4f);
    frames(15);
    EXPECT_NEAR(f.value, 1, 1e-4f);
    frames(15);
    EXPECT_NEAR(f.value, 0.5f, 1e-4f);
    EXPECT_EQ(completed, 0);
    frames(15);
    EXPECT_EQ(f.value, 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RestartLoopsRepeatAndEndlessLoopsNeverComplete) {
    Recorder f, forever;
    tweens.to(f.getter(), f.setter(), 1, 0.5f).setEase(Ease::Linear).setLoops(3);
    Tween endless = tweens.to(forever.getter(), forever.setter(), 1, 0.5f).setLoops(-1);
    frames(40); // 2/3 s: a third into the second loop
    EXPECT_NEAR(f.value, 1 / 3.0f, 1e-4f);
    // 90 frames in total, exactly three loops of 0.5 s. A restarting loop ends on the end value,
    // unlike an even number of yoyo loops.
    frames(50);
    EXPECT_EQ(f.value, 1);
    frames(600);
    EXPECT_TRUE(endless.isPlaying());
    endless.kill(true); // ends the loop it is in
    EXPECT_EQ(forever.value, 1);
}

TEST_F(TweenTest, KeepAliveTweenCanBeReplayedRewoundAndPlayedBackwards) {
    Recorder f;
    int completed = 0;
    // Without auto-kill the finished tween stays in the list: active, but no longer playing.
    Tween t = tweens.to(f.getter(), f.setter(), 1, 0.5f).setAutoKill(false).onComplete([&] { ++completed; });
    frames(30);
    EXPECT_EQ(f.value, 1);
    EXPECT_TRUE(t.isActive());
    EXPECT_FALSE(t.isPlaying());
    EXPECT_EQ(completed, 1);

    t.playForward(); // already at the end
    frames(5);
    EXPECT_EQ(completed, 1);

    t.playBackwards();
    frames(15);
    EXPECT_GT(f.value, 0);
    frames(15);
    // Arriving back at the start does not count as a completion; the count reaches 2 only after
    // the next run forward.
    EXPECT_EQ(f.value, 0); // the start value, exactly
    EXPECT_FALSE(t.isPlaying());

    t.playForward();
    frames(30);
    EXPECT_EQ(f.value, 1);
    EXPECT_EQ(completed, 2);

    t.restart();
    // restart puts the start value back at once, before any frame, and then plays.
    EXPECT_EQ(f.value, 0);
    frames(30);
    EXPECT_EQ(completed, 3);

    // Also returns to the start at once, but stays stopped there, so the following frames change
    // nothing.
    t.rewind();
    EXPECT_EQ(f.value, 0);
    frames(30);
    EXPECT_EQ(f.value, 0);
    EXPECT_EQ(completed, 3);
    EXPECT_TRUE(t.isActive());
}

// ---- order and re-entry ----

TEST_F(TweenTest, TweensAdvanceInCreationOrder) {
    std::vector<int> calls;
    for (int i = 0; i < 4; ++i)
        tweens.value(0, 1, 1, [&calls, i](float) { calls.push_back(i); });
    frames(1);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(TweenTest, SetterMayKillOtherTweensItselfAndMakeNewOnes) {
    Recorder later, made;
    // Declared before the tweens because the callbacks refer to these handles, which are filled in
    // later but before the first frame runs.
    Tween victim, self;
    Tween spawned;
    std::vector<std::string> log;
    tweens.value(0, 1, 1, [&](float) {
        log.push_back("killer");
        victim.kill();
        // The check limits this to one new tween, although the setter runs every frame.
        if (!spawned.isActive()) spawned = tweens.to(made.getter(), made.setter(), 1, 1);
    });
    victim = tweens.to(later.getter(), later.setter(), 1, 1);
    self = tweens.value(0, 1, 1, [&](float) {
        log.push_back("self");
        // Kills the tween whose setter is running, so the callback has to remain valid until it
        // returns.
        self.kill();
    });
    frames(1);
    EXPECT_TRUE(later.seen.empty()); // killed before its turn in the same frame
    EXPECT_TRUE(made.seen.empty());  // made during the pass: first advance next frame
    EXPECT_EQ(log, (std::vector<std::string>{"killer", "self"}));
    frames(1);
    EXPECT_EQ(made.seen.size(), 1u);
    EXPECT_EQ(log.size(), 3u); // "self" never ran again
    // The killer and the tween it made are left; the victim and "self" are gone.
    EXPECT_EQ(tweens.activeCount(), 2u);
}

TEST_F(TweenTest, OnCompleteMayStartTheNextTween) {
    Recorder f;
    tweens.to(f.getter(), f.setter(), 1, 0.5f).onComplete([&] {
        tweens.to(f.getter(), f.setter(), 3, 0.5f);
    });
    // The tween made in onComplete does not advance in the same update, so the value rests at 1.
    // The new tween then starts from there and takes another 30 frames.
    frames(30);
    EXPECT_EQ(f.value, 1);
    frames(30);
    EXPECT_EQ(f.value, 3);
}

// ---- transforms ----

TEST_F(TweenTest, TransformTweensReachTheirTargetsInTheirSpaces) {
    GameObject& parent = scene.create("Parent");
    // An offset parent makes world and local space differ: reaching world (1, 2, 3) takes a local
    // position of (-9, 2, 3).
    parent.transform().setPosition({10, 0, 0});
    GameObject& a = scene.create("A", &parent);
    GameObject& b = scene.create("B", &parent);
    tweens.move(a.transform(), {1, 2, 3}, 0.5f);
    tweens.moveLocal(b.transform(), {1, 2, 3}, 0.5f);
    tweens.scale(b.transform(), {2, 0.5f, 3}, 0.5f);
    tweens.rotateLocal(b.transform(), {0, 90, 0}, 0.5f);
    frames(30);
    // The world target goes through the parent and may pick up rounding, so it gets a tolerance;
    // local targets must match exactly.
    EXPECT_LT(distance(a.transform().position(), {1, 2, 3}), 1e-5f);
    EXPECT_EQ(b.transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(b.transform().localScale(), (Vec3{2, 0.5f, 3}));
    EXPECT_LT(distance(b.transform().forward(), {1, 0, 0}), 1e-5f);
}

TEST_F(TweenTest, InOutBackTurnOvershootsAndSettles) {
    GameObject& car = scene.create("Car");
    tweens.rotate(car.transform(), {0, 90, 0}, 1).setEase(Ease::InOutBack);
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        Vec3 f = car.transform().forward();
        // Yaw in degrees, read from the forward vector: 0 along z and 90 along x.
        most = std::max(most, std::atan2(f.x, f.z) * kRad2Deg);
    }
    // The ease goes past 1, so the rotation must carry on beyond its 90 degree target instead of
    // stopping at it.
    EXPECT_GT(most, 95);
    EXPECT_LT(distance(car.transform().forward(), {1, 0, 0}), 1e-5f);
}

TEST_F(TweenTest, LinkedTweensDieWithTheirObject) {
    GameObject& doomed = scene.create("Doomed");
    GameObject& other = scene.create("Other");
    Recorder linked, free;
    Tween byLink = tweens.to(linked.getter(), linked.setter(), 1, 1).setLink(doomed);
    // Tweens on a transform are tied to its object without setLink; a plain value tween needs the
    // call.
    Tween byTransform = tweens.moveLocal(doomed.transform(), {5, 0, 0}, 1);
    Tween survivor = tweens.moveLocal(other.transform(), {5, 0, 0}, 1);
    Tween unlinked = tweens.to(free.getter(), free.setter(), 1, 1);
    frames(5);
    scene.destroy(doomed);
    // Destruction is deferred, and the frames helper does not carry it out, so it is done here by
    // hand.
    scene.flushDestroyed();
    EXPECT_FALSE(byLink.isActive());
    EXPECT_FALSE(byTransform.isActive());
    EXPECT_TRUE(survivor.isActive());
    EXPECT_TRUE(unlinked.isActive());
    size_t seen = linked.seen.size();
    frames(5);
    EXPECT_EQ(linked.seen.size(), seen);
}

// ---- shake ----

namespace {

// Builds an engine of its own from the seed, so each call starts from the same random state. It
// records 90 frames, or 1.5 s, which outlasts the 1.35 s shake and leaves the final entries at
// rest.
std::vector<Vec3> shakeTrack(uint64_t seed, Vec3 strength, int vibrato, float randomness) {
    Engine engine(seed);
    Scene scene(engine, "shake");
    GameObject& cam = scene.create("Cam");
    cam.transform().setLocalPosition({1, 2, 3});
    scene.tweens().shakePosition(cam.transform(), 1.35f, strength, vibrato, randomness, false);
    std::vector<Vec3> track;
    for (int i = 0; i < 90; ++i) {
        engine.time().beginFrame(kFrame);
        scene.tweens().update();
        track.push_back(cam.transform().localPosition());
    }
    return track;
}

} // namespace

TEST(TweenShake, StaysWithinStrengthAndReturnsToTheStart) {
    struct Case {
        Vec3 strength;
        int vibrato;
        float randomness;
    };
    for (const Case& c :
         {Case{{1, 1, 1}, 12, 10}, Case{{0.5f, 0.5f, 0.5f}, 6, 90}, Case{{2, 0.2f, 0}, 10, 180}}) {
        auto track = shakeTrack(3, c.strength, c.vibrato, c.randomness);
        float widest = 0;
        // Leaves out the last entry, which must equal the start exactly.
        for (size_t i = 0; i + 1 < track.size(); ++i) {
            Vec3 off = track[i] - Vec3{1, 2, 3};
            EXPECT_LE(std::fabs(off.x), c.strength.x + 1e-5f);
            EXPECT_LE(std::fabs(off.y), c.strength.y + 1e-5f);
            // A strength of 0, as on z in the third case, means the axis must not move beyond the
            // tolerance.
            EXPECT_LE(std::fabs(off.z), c.strength.z + 1e-5f);
            widest = std::max(widest, std::max(std::fabs(off.x), std::fabs(off.y)));
        }
        EXPECT_GT(widest, 0.3f * std::max(c.strength.x, c.strength.y)); // it does shake
        EXPECT_EQ(track.back(), (Vec3{1, 2, 3}));
    }
}

TEST(TweenShake, RepeatsWithTheSameSeed) {
    auto a = shakeTrack(11, {1, 1, 1}, 12, 10);
    auto b = shakeTrack(11, {1, 1, 1}, 12, 10);
    auto c = shakeTrack(12, {1, 1, 1}, 12, 10);
    EXPECT_EQ(a, b);
    // Another seed must give another track; otherwise the equality above would hold even if the
    // seed were ignored.
    EXPECT_NE(a, c);
}

// ---- paths ----

TEST(TweenPath, PassesThroughEveryPointAtAnEvenSpeed) {
    const std::vector<Vec3> points{{0, 0, 0}, {-80, 100, 0}, {-60, 0, 0}, {-110, -100, 0}, {100, 200, 0}};
    for (PathType type : {PathType::CatmullRom, PathType::Linear}) {
        Path path(points, type);
        // fractionAt gives the share of the path's length at which a point lies, and pointAt turns
        // such a share back into a position, so the two must cancel out.
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_LT(distance(path.pointAt(path.fractionAt(i)), points[i]), 1e-3f) << i;
        EXPECT_EQ(path.pointAt(0), points.front());
        EXPECT_EQ(path.pointAt(1), points.back());
        // The straight legs measure about 128, 102, 112 and 366, or 708 together, and a curve
        // through the same points cannot be shorter.
        EXPECT_GE(path.length(), 700.0f); // at least the polyline
    }
    Path line({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, PathType::Linear);
    EXPECT_FLOAT_EQ(line.length(), 4);
    // Fractions go by length, not by point count: half of 4 is x = 2, inside the second leg, and
    // the middle point at x = 1 lies at a quarter.
    EXPECT_LT(distance(line.pointAt(0.5f), {2, 0, 0}), 1e-6f);
    EXPECT_FLOAT_EQ(line.fractionAt(1), 0.25f);
}

TEST_F(TweenTest, PathTweenStartsWhereTheObjectIsAndEndsOnTheLastPoint) {
    GameObject& coin = scene.create("Coin");
    coin.transform().setLocalPosition({5, 5, 0});
    std::vector<Vec3> points{{5, 5, 0}, {0, 10, 0}, {-5, 0, 0}, {10, -5, 0}};
    tweens.pathLocal(coin.transform(), points, 1, PathType::CatmullRom, true).setEase(Ease::Linear);
    Path expected(points, PathType::CatmullRom);
    frames(1);
    // With linear easing, the first of 60 frames covers 1/60 of the path's length.
    EXPECT_LT(distance(coin.transform().localPosition(), expected.pointAt(1 / 60.0f)), 1e-3f);
    float nearest = 1e9f;
    for (int i = 0; i < 59; ++i) {
        frames(1);
        nearest = std::min(nearest, distance(coin.transform().localPosition(), points[2]));
    }
    // The coin moves a sixtieth of the length per frame, so if it passes through the point, some
    // frame must land within one such step of it.
    EXPECT_LT(nearest, expected.length() / 60);
    EXPECT_EQ(coin.transform().localPosition(), points.back());
    // Facing along the last stretch of the curve, which heads right and down.
    Vec3 facing = coin.transform().forward();
    EXPECT_GT(facing.x, 0.5f);
    EXPECT_LT(facing.y, 0);
}

TEST_F(TweenTest, WorldPathFromAParentedObject) {
    GameObject& parent = scene.create("Panel");
    parent.transform().setPosition({100, 0, 0});
    GameObject& coin = scene.create("Coin", &parent);
    tweens.path(coin.transform(), {{0, 10, 0}, {0, 20, 0}}, 0.5f, PathType::Linear);
    frames(30);
    // The points are in world space: under a parent at x = 100, the last one is local (-100, 20,
    // 0).
    EXPECT_LT(distance(coin.transform().position(), {0, 20, 0}), 1e-4f);
}
