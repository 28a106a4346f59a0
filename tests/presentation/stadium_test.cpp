/*
 * Runs the stadium's moving parts on simulated frames and checks where they are at given game
 * times: bobbing crowd stands, patrolling vehicles, a shaking and panning camera rig, a sound
 * anchor and a drop shadow. SceneTest builds a fresh seeded engine for each scene, and the
 * fixtures derived from it keep pointers to the objects they watch. Helpers advance the engine
 * frame by frame and turn raw positions into events, such as a stand reaching the bottom or a
 * vehicle finishing a leg, or into places on the screen. The tests then compare these with
 * expected times, ranges and rest positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/engine.hpp"
#include "platform/renderer.hpp"
#include "platform/scene.hpp"
#include "presentation/DropShadow.hpp"
#include "presentation/FPSDisplay.hpp"
#include "presentation/carPatrol.hpp"
#include "presentation/crowdControl.hpp"
#include "scene/stadium.hpp"

using namespace ok;

namespace {

struct SceneTest : ::testing::Test {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(7);

    // Replaces the whole engine, so game time restarts and pointers into the earlier scene are no
    // longer valid; the builder has to set them again. The builder runs during loadScene, so its
    // objects exist on return, before any frame has run.
    Scene& build(std::function<void(Scene&)> builder, uint64_t seed = 7) {
        engine = std::make_unique<Engine>(seed);
        engine->registerScene(0, "stadium", [builder](Scene& s) { builder(s); });
        engine->loadScene(0);
        return engine->scene();
    }
    Scene& scene() { return engine->scene(); }
    double now() { return engine->time().time(); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(dt);
    }
    // Rounds to a whole number of frames: 0.2 s at 1/60 s is 12 frames.
    void seconds(double s, float dt) { frames(int(std::lround(s / dt)), dt); }
};

float distance(Vec3 a, Vec3 b) {
    return (a - b).length();
}

// ---- crowd ----

constexpr float kFine = 1 / 200.0f; // small frames, so routine waits land close to their times
constexpr float kBottom = -20.15f;

struct CrowdTest : SceneTest {
    crowdControl* crowd = nullptr;
    GameObject* blue = nullptr;
    GameObject* red = nullptr;

    void SetUp() override {
        build([this](Scene& s) {
            GameObject& root = s.create("CrowdRoot");
            blue = &s.create("BlueCrowd", &root);
            blue->transform().setLocalPosition(crowdControl::kBlueLow);
            red = &s.create("RedCrowd", &root);
            red->transform().setLocalPosition(crowdControl::kRedLow);
            crowd = &s.create("PluginDeposu").addComponent<crowdControl>();
            crowd->crowd1 = blue;
            crowd->crowd2 = red;
        });
    }

    bool atBottom(const GameObject* stand) const {
        // The small margin absorbs float rounding at the end of the movement.
        return stand->transform().localPosition().y <= kBottom + 1e-4f;
    }

    // Game times at which each stand reaches the bottom of a bob, over `span` seconds; `during` runs each
    // frame first (to change speeds at chosen moments).
    struct Bottoms {
        std::vector<double> blue, red;
    };
    // Records only the frame in which a stand arrives at the bottom, not those in which it stays
    // there, by comparing with the frame before. Times are taken after the frame, so they can be
    // late by up to one frame. The loop is bounded by game time and would not end with a time
    // scale of zero.
    Bottoms bottoms(double span, std::function<void(double)> during = {}) {
        Bottoms out;
        bool blueDown = false, redDown = false;
        double end = now() + span;
        while (now() < end) {
            // Called with the time before the frame, so a speed set here is already in place when
            // that frame runs.
            if (during) during(now());
            frames(1, kFine);
            if (atBottom(blue) && !blueDown) out.blue.push_back(now());
            if (atBottom(red) && !redDown) out.red.push_back(now());
            blueDown = atBottom(blue);
            redDown = atBottom(red);
        }
        return out;
    }
};

// A list of n times gives n - 1 gaps; none or one gives an empty result. Starting at 1 avoids
// subtracting from a size of zero.
std::vector<double> gaps(const std::vector<double>& times) {
    std::vector<double> out;
    for (size_t i = 1; i < times.size(); ++i)
        out.push_back(times[i] - times[i - 1]);
    return out;
}

TEST_F(CrowdTest, StandsBobWithinTheirRangeAndKeepTheirPlace) {
    // Both start on the wrong side of the -20.15 to -20 range, so the first sample replaces them.
    float lowest = 0, highest = -100;
    // 2000 frames of 1/200 s are 10 s, about eight full cycles.
    for (int i = 0; i < 2000; ++i) {
        frames(1, kFine);
        for (GameObject* stand : {blue, red}) {
            Vec3 p = stand->transform().localPosition();
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            // One x serves for both stands; they differ in z, which is checked separately below.
            EXPECT_FLOAT_EQ(p.x, crowdControl::kBlueLow.x);
        }
        ASSERT_FLOAT_EQ(blue->transform().localPosition().z, crowdControl::kBlueLow.z);
        ASSERT_FLOAT_EQ(red->transform().localPosition().z, crowdControl::kRedLow.z);
    }
    EXPECT_NEAR(lowest, kBottom, 1e-4f) << "reaches the bottom, never below";
    EXPECT_NEAR(highest, -20, 1e-4f) << "reaches the top, never above";
}

TEST_F(CrowdTest, DefaultCycleIsOnePointTwoSecondsWithRedLagging) {
    // With a first arrival at 1.2 s and one every 1.2 s after it, 8 s holds six, the last at 7.2
    // s.
    Bottoms b = bottoms(8);
    ASSERT_GE(b.blue.size(), 5u);
    ASSERT_GE(b.red.size(), 5u);
    EXPECT_NEAR(b.blue.front(), 1.2, 0.02) << "a half-bob in place, then down";
    // The margin is three frames of 1/200 s.
    for (double g : gaps(b.blue))
        EXPECT_NEAR(g, 1.2, 0.015);
    // Stops at the shorter list, since blue may have arrived once more than the lagging red when
    // the span ends.
    for (size_t i = 0; i < std::min(b.blue.size(), b.red.size()); ++i)
        EXPECT_NEAR(b.red[i] - b.blue[i], 0.12, 0.015) << "cycle " << i;
}

TEST_F(CrowdTest, CelebrationSpeedTakesEffectFromTheNextCycle) {
    // Blue scores during its first cycle and celebrates for a while.
    Bottoms b = bottoms(4, [this](double t) { crowd->blueCrowdSpeed = t > 0.3 && t < 2.0 ? 0.085f : 0.6f; });
    ASSERT_GE(b.blue.size(), 4u);
    EXPECT_NEAR(b.blue[0], 1.2, 0.02) << "the cycle running when the speed changed finishes at its own pace";
    std::vector<double> g = gaps(b.blue);
    // The first cycle ends at about 1.2 s and the speed returns at 2.0 s, so fast cycles can start
    // at about 1.2, 1.37, 1.54, 1.71 and 1.88 s. Asking for three leaves room for frame rounding.
    int fast = int(std::count_if(g.begin(), g.end(), [](double d) { return std::abs(d - 0.17) < 0.015; }));
    EXPECT_GE(fast, 3) << "cycles started at 0.085 last 0.17 s";
    EXPECT_NEAR(g.back(), 1.2, 0.015) << "back to normal once the speed returns";
    for (double d : gaps(b.red))
        EXPECT_NEAR(d, 1.2, 0.015) << "red is not affected";
}

TEST_F(CrowdTest, SpeedChangeUndoneWithinACycleHasNoEffect) {
    // Both changes fall inside the first cycle, which runs to 1.2 s. The speed is taken up when a
    // cycle starts, so the short value is never used.
    Bottoms b = bottoms(5, [this](double t) { crowd->blueCrowdSpeed = t > 0.3 && t < 0.9 ? 0.085f : 0.6f; });
    ASSERT_GE(b.blue.size(), 3u);
    for (double g : gaps(b.blue))
        EXPECT_NEAR(g, 1.2, 0.015);
}

TEST_F(CrowdTest, BobbingFollowsGameTime) {
    // 0.75 s is past the first 0.6 s half, in which the stand keeps its place, and 0.15 s into the
    // way down.
    frames(150, kFine);
    Vec3 frozen = blue->transform().localPosition();
    ASSERT_GT(frozen.y, kBottom + 0.01f);
    ASSERT_LT(frozen.y, -20.01f) << "caught in mid-bob";
    engine->time().setTimeScale(0);
    // Three seconds of frames, more than two cycles if the bobbing followed real time.
    frames(600, kFine);
    EXPECT_EQ(blue->transform().localPosition(), frozen) << "paused with the game";

    engine->time().setTimeScale(0.5f);
    // At half scale each frame advances the game by 0.0025 s, so these 10 s of game time take 4000
    // frames.
    Bottoms b = bottoms(10);
    for (double g : gaps(b.blue))
        EXPECT_NEAR(g, 1.2, 0.015) << "a cycle lasts 1.2 s of game time whatever the scale";
}

// ---- vehicles ----

constexpr float kCarFrame = 1 / 50.0f;

struct VehicleTest : SceneTest {
    carPatrol* patrol = nullptr;
    GameObject* car1 = nullptr;
    GameObject* car2 = nullptr;

    void SetUp() override { buildWithSeed(7); }

    // Sets car1, car2 and patrol anew, so a pointer to a vehicle has to be read after this call.
    void buildWithSeed(uint64_t seed) {
        build(
            [this](Scene& s) {
                car1 = &s.create("Bus");
                car1->transform().setPosition({-30, 0, -60});
                car1->transform().setEulerAngles({0, 180, 0});
                car2 = &s.create("Lorry");
                car2->transform().setPosition({-26, 0, 60});
                patrol = &s.create("AracKontrol").addComponent<carPatrol>();
                patrol->arac1 = car1;
                patrol->arac2 = car2;
            },
            seed);
    }

    struct Leg {
        double depart, arrive;
        float fromZ, toZ;
    };
    // Every finished leg of a vehicle over `span` seconds: moving frames between two still ones.
    std::vector<Leg> legs(GameObject* car, double span) {
        std::vector<Leg> out;
        float last = car->transform().position().z;
        // Movement is judged by z alone, so a vehicle turning on the spot counts as still. The
        // exact comparison works because a parked vehicle keeps the same z from frame to frame.
        bool moving = false;
        Leg leg{};
        double end = now() + span;
        while (now() < end) {
            double before = now();
            frames(1, kCarFrame);
            float z = car->transform().position().z;
            if (!moving && z != last) {
                moving = true;
                // The leg began at the start of the first frame that changed z, so it takes the
                // time and position from before that frame.
                leg = {before, 0, last, 0};
            } else if (moving && z == last) {
                moving = false;
                // This frame brought no movement, so the vehicle had arrived by the time it
                // started. A leg still under way when the span ends is not returned.
                leg.arrive = before;
                leg.toZ = z;
                out.push_back(leg);
            }
            last = z;
        }
        return out;
    }
};

TEST_F(VehicleTest, EachVehicleDrivesItsLegsBackAndForth) {
    struct Case {
        const char* name;
        // A pointer to the fixture's member, not to the object, because each case rebuilds the
        // scene and the object changes with it.
        GameObject* VehicleTest::*car;
        float start, firstLeg;
    };
    for (const Case& c :
         {Case{"arac1", &VehicleTest::car1, -60, 150}, Case{"arac2", &VehicleTest::car2, 60, -150}}) {
        SCOPED_TRACE(c.name);
        buildWithSeed(7);
        GameObject* car = this->*c.car;
        // Even if each leg took the longest 19 s plus a 2 s pause, seven would finish within 150
        // s.
        std::vector<Leg> route = legs(car, 150);
        ASSERT_GE(route.size(), 6u);
        EXPECT_NEAR(route[0].depart, 2, 0.03) << "parked for 2 s first";
        std::set<long> lengths;
        for (size_t i = 0; i < route.size(); ++i) {
            const Leg& l = route[i];
            // Even legs leave the starting point and odd ones return: arac1 goes from -60 to 90
            // and back, arac2 from 60 to -90 and back.
            EXPECT_NEAR(l.fromZ, i % 2 ? c.start + c.firstLeg : c.start, 1e-3f) << "leg " << i;
            EXPECT_NEAR(l.toZ - l.fromZ, i % 2 ? -c.firstLeg : c.firstLeg, 1e-3f) << "leg " << i;
            double seconds = l.arrive - l.depart;
            long whole = std::lround(seconds);
            EXPECT_NEAR(seconds, double(whole), 0.03) << "a whole number of seconds";
            EXPECT_GE(whole, 10);
            EXPECT_LE(whole, 19);
            lengths.insert(whole);
            if (i > 0) {
                EXPECT_NEAR(l.depart - route[i - 1].arrive, 2, 0.05) << "the pause between legs";
            }
        }
        // Durations are collected as whole seconds, so two entries mean that at least two legs
        // took different times.
        EXPECT_GT(lengths.size(), 1u) << "legs vary, so the two vehicles drift apart";
        EXPECT_FLOAT_EQ(car->transform().position().y, 0);
    }
}

TEST_F(VehicleTest, VehiclesTurnAboutBetweenLegs) {
    // Both models face -z: arac1 starts turned about, arac2 as built. The first leg ends by 21 s and
    // its 1 s turn by 22 s; the second leg drives straight.
    auto off = [](GameObject* car, float heading) {
        // The remainder brings the difference into -180 to 180, so a heading of 359.8 is 0.2 away
        // from 0 and not 359.8.
        return std::abs(std::remainder(car->transform().eulerAngles().y - heading, 360.0f));
    };
    ASSERT_EQ(legs(car1, 25).size(), 1u);
    EXPECT_LT(off(car1, 0), 0.5f) << "faces back down the road";
    // The first call moved both vehicles on by 25 s, so the scene is built again to watch arac2
    // from its own start.
    buildWithSeed(7);
    ASSERT_EQ(legs(car2, 25).size(), 1u);
    EXPECT_LT(off(car2, 180), 0.5f);
}

TEST_F(VehicleTest, SameSeedSameRouteOtherSeedOtherRoute) {
    auto positionsAfter = [this](uint64_t seed) {
        buildWithSeed(seed);
        seconds(90, kCarFrame);
        // The pair holds copies of the positions, which outlast the engine that the next call
        // replaces.
        return std::pair{car1->transform().position(), car2->transform().position()};
    };
    auto a = positionsAfter(3), b = positionsAfter(3), c = positionsAfter(4);
    // Exact equality is meant: the same seed and the same frames have to repeat the route to the
    // last bit.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// ---- camera shake and sound anchor ----

struct CameraTest : SceneTest {
    Stadium stadium;
    FPSDisplay* display = nullptr;

    void SetUp() override {
        build([this](Scene& s) { stadium = buildStadium(s); });
        display = stadium.mainCamera->getComponent<FPSDisplay>();
        // One frame lets the components start and puts the sound anchor in place before a test
        // reads it.
        frames(1, 1 / 60.0f);
    }
};

TEST_F(CameraTest, ShakesReturnTheCameraToRest) {
    struct Case {
        const char* name;
        void (FPSDisplay::*shake)();
        float duration, strength;
    };
    for (const Case& c : {Case{"ShakeCam", &FPSDisplay::ShakeCam, 1.35f, 1},
                          Case{"ShakeCamDirek", &FPSDisplay::ShakeCamDirek, 0.2f, 0.5f}}) {
        SCOPED_TRACE(c.name);
        Vec3 rest = stadium.mainCamera->transform().localPosition();
        (display->*c.shake)();
        float widest = 0;
        // Measuring stops 0.05 s before the shake is due to end. The 0.2 s run afterwards carries
        // it past the end, where the camera has to be back exactly.
        double end = now() + c.duration - 0.05;
        while (now() < end) {
            frames(1, 1 / 60.0f);
            Vec3 off = stadium.mainCamera->transform().localPosition() - rest;
            for (float axis : {off.x, off.y, off.z})
                EXPECT_LE(std::abs(axis), c.strength + 1e-4f);
            widest = std::max(widest, off.length());
        }
        // Guards against a shake that passes the upper limit by hardly moving: at least 0.3 for
        // ShakeCam and 0.15 for ShakeCamDirek.
        EXPECT_GT(widest, c.strength * 0.3f) << "it visibly shakes";
        seconds(0.2, 1 / 60.0f);
        EXPECT_EQ(stadium.mainCamera->transform().localPosition(), rest);
    }
}

TEST_F(CameraTest, ShakeDuringAShakeStillEndsAtRest) {
    Vec3 rest = stadium.mainCamera->transform().localPosition();
    display->ShakeCam(); // a goal...
    seconds(0.5, 1 / 60.0f);
    ASSERT_GT(distance(stadium.mainCamera->transform().localPosition(), rest), 0.01f);
    // The camera is displaced at this moment. A shake that took its current position as the place
    // to return to would leave the rig off its rest for good.
    display->ShakeCam(); // ... and a knock-out straight after
    seconds(0.3, 1 / 60.0f);
    display->ShakeCamDirek();
    // The second long shake started at 0.5 s and lasts 1.35 s, so it ends at 1.85 s; this run goes
    // on to 2.8 s.
    seconds(2, 1 / 60.0f);
    EXPECT_EQ(stadium.mainCamera->transform().localPosition(), rest);
}

TEST_F(CameraTest, ShakeFollowsGameTime) {
    Vec3 rest = stadium.mainCamera->transform().localPosition();
    display->ShakeCam();
    seconds(0.3, 1 / 60.0f);
    Vec3 held = stadium.mainCamera->transform().localPosition();
    engine->time().setTimeScale(0);
    // Longer than the whole 1.35 s shake, which would have finished if it ran on real time.
    seconds(3, 1 / 60.0f);
    EXPECT_EQ(stadium.mainCamera->transform().localPosition(), held) << "a paused game holds the shake";
    engine->time().setTimeScale(1);
    // With the 0.3 s before the pause this makes 1.5 s of game time, enough to complete the shake.
    seconds(1.2, 1 / 60.0f);
    EXPECT_EQ(stadium.mainCamera->transform().localPosition(), rest);
}

TEST_F(CameraTest, SoundAnchorStaysOnTheDrawingCamera) {
    EXPECT_EQ(stadium.soundSource->transform().position(), stadium.cam1->transform().position());
    // The anchor is placed in the frame's update, before that frame's tweens move the shaking rig.
    display->ShakeCam();
    // Thirty frames are half a second, all within the 1.35 s shake, so the rig is still moving
    // throughout.
    for (int i = 0; i < 30; ++i) {
        Vec3 camera = stadium.cam1->transform().position();
        frames(1, 1 / 60.0f);
        ASSERT_EQ(stadium.soundSource->transform().position(), camera);
    }
    // The camera choice swaps which child is active; the rig (and its shake) stays.
    stadium.cam1->setActive(false);
    stadium.cam3->setActive(true);
    Vec3 camera = stadium.cam3->transform().position();
    frames(1, 1 / 60.0f);
    EXPECT_EQ(stadium.soundSource->transform().position(), camera);
    EXPECT_EQ(scene().find("Main Camera"), stadium.mainCamera) << "found by name whichever camera is chosen";
}

// ---- framing: the cameras follow the ball ----

// Where a point lands on a 16:9 frame through a camera: -1 to 1 across and up.
struct OnFrame {
    float x, y;
};
// Measures the point along the camera's own axes and divides by depth and by half the view's size
// at depth 1. With a 60 degree field of view half the height is 0.577, so a point 10 ahead and
// 5.77 up lands at y = 1, the top edge. The point has to lie in front of the camera: zero depth
// divides by zero and a negative one mirrors the result.
OnFrame project(const GameObject& cameraObject, Vec3 point) {
    const Transform& t = cameraObject.transform();
    const Quat r = t.rotation();
    const Vec3 rel = point - t.position();
    const float depth = rel.dot(r * Vec3::forward());
    const float halfHeight = std::tan(cameraObject.getComponent<Camera>()->fieldOfView * kDeg2Rad / 2);
    return {rel.dot(r * Vec3::right()) / depth / (halfHeight * 16 / 9),
            rel.dot(r * Vec3::up()) / depth / halfHeight};
}

// The pitch as the players and the goals stand on it (scene values of the pitch builder).
constexpr float kStandingHeight = 1.16f; // a forward's head top, standing
constexpr float kCrossbarHeight = 3.2f;
// Blue's goal is at negative z and red's at positive z, each 1.27 deep from mouth to back.
constexpr float kBlueMouthZ = -7.49f, kBlueBackZ = -8.76f, kRedMouthZ = 7.38f, kRedBackZ = 8.65f;

struct FollowTest : SceneTest {
    Stadium stadium;
    GameObject* ball = nullptr;

    void SetUp() override {
        build([this](Scene& s) {
            stadium = buildStadium(s);
            ball = &s.create("SoccerBall");
            // Nothing is attached to this ball, so it stays wherever a test puts it.
            ball->transform().setPosition({0, 2.5f, 0});
        });
        frames(1, 1 / 60.0f);
    }
    std::vector<GameObject*> cameras() const { return {stadium.cam1, stadium.cam2, stadium.cam3}; }
    // A sixth of the frame's height is a third of its -1 to 1 span.
    float standingHeight(const GameObject* cam, float z) {
        return project(*cam, {0, kStandingHeight, z}).y - project(*cam, {0, 0, z}).y;
    }
    void inView(const GameObject* cam, float z, float y) {
        OnFrame p = project(*cam, {0, y, z});
        EXPECT_LE(std::abs(p.x), 1) << "z " << z << " y " << y;
        EXPECT_LE(std::abs(p.y), 1) << "z " << z << " y " << y;
    }
};

TEST_F(FollowTest, EveryCameraShowsPlayersOverASixthOfTheFrameAndTheGoalPlayIsNear) {
    for (GameObject* cam : cameras()) {
        SCOPED_TRACE(cam->name());
        // Gives the camera time to settle; for the second and third camera it also has to come
        // back from the last goal.
        seconds(6, 1 / 60.0f); // kick-off: the ball on the centre line
        for (float z : {-3.0f, 3.0f}) {
            EXPECT_GE(standingHeight(cam, z), 2.0f / 6) << "a forward on its spot at z " << z;
            inView(cam, z, 0);
            inView(cam, z, kStandingHeight);
        }
        EXPECT_GT(project(*cam, {0, 0, 0}).y, -0.9f) << "feet clear of the frame's bottom edge";

        struct End {
            float ballZ, mouthZ, backZ;
        };
        // The ball is set beyond the back of either goal, so the camera is drawn as far as its
        // limit lets it go.
        for (End end : {End{-12, kBlueMouthZ, kBlueBackZ}, End{12, kRedMouthZ, kRedBackZ}}) {
            ball->transform().setPosition({0, 1, end.ballZ});
            seconds(8, 1 / 60.0f);
            for (float z : {end.mouthZ, end.backZ})
                for (float y : {0.0f, kCrossbarHeight})
                    inView(cam, z, y);
            // A forward three units in front of the goal mouth, towards the centre: z is -4.49 at
            // blue's end and 4.38 at red's.
            EXPECT_GE(standingHeight(cam, end.mouthZ + (end.ballZ < 0 ? 3 : -3)), 2.0f / 6);
            // Panned no farther than the goal needs: the frame's edge stays within a metre behind the goal.
            EXPECT_GT(std::abs(project(*cam, {0, 0, end.backZ + (end.ballZ < 0 ? -1.0f : 1.0f)}).x), 1);
        }
        ball->transform().setPosition({0, 2.5f, 0});
    }
}

TEST_F(FollowTest, CamerasPanGentlyInGameTimeAndTheSoundAnchorComesAlong) {
    // The pan is read from the camera's local z, apart from the parent rig that the shakes move.
    auto panOf = [](const GameObject* cam) { return cam->transform().localPosition().z; };
    ball->transform().setPosition({0, 1, 8});
    frames(6, 1 / 60.0f); // 0.1 s
    for (GameObject* cam : cameras()) {
        EXPECT_GT(panOf(cam), 0) << cam->name();
        // The ball is 8 away, so a camera that snapped to it would be far past 0.5 after six
        // frames.
        EXPECT_LT(panOf(cam), 0.5f) << cam->name() << ": no jump after the ball";
    }
    float held = panOf(stadium.cam1);
    engine->time().setTimeScale(0);
    seconds(1, 1 / 60.0f);
    EXPECT_EQ(panOf(stadium.cam1), held) << "a paused game holds the camera";
    engine->time().setTimeScale(1);
    seconds(1, 1 / 60.0f);
    EXPECT_GT(panOf(stadium.cam1), held);
    seconds(8, 1 / 60.0f);
    for (GameObject* cam : cameras())
        EXPECT_LT(panOf(cam), 8) << cam->name() << ": kept to its limit";
    EXPECT_EQ(stadium.soundSource->transform().position(), stadium.cam1->transform().position());
}

// ---- the built stadium ----

TEST_F(CameraTest, StadiumHasWhatTheGameLooksUp) {
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->soundSource, stadium.soundSource);
    int activeCameras = 0;
    for (GameObject* cam : {stadium.cam1, stadium.cam2, stadium.cam3}) {
        ASSERT_NE(cam->getComponent<Camera>(), nullptr);
        // All three hang from the shaken object, so a shake reaches whichever one is active.
        EXPECT_EQ(cam->transform().parent(), &stadium.mainCamera->transform());
        activeCameras += cam->activeSelf();
    }
    EXPECT_EQ(activeCameras, 1);
    EXPECT_TRUE(stadium.cam1->activeSelf()) << "the side view first";

    GameObject* deposit = scene().find("PluginDeposu");
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->getComponent<crowdControl>(), stadium.crowd);
    EXPECT_NE(stadium.crowd->crowd1, nullptr);
    EXPECT_NE(stadium.crowd->crowd2, nullptr);

    struct Want {
        GameObject* object;
        Weather::Kind kind;
    };
    for (Want w : {Want{stadium.rainObj, Weather::Kind::Rain}, Want{stadium.snowObj, Weather::Kind::Snow}}) {
        ASSERT_NE(w.object->getComponent<Weather>(), nullptr);
        EXPECT_EQ(w.object->getComponent<Weather>()->kind, w.kind);
        EXPECT_FALSE(w.object->activeSelf()) << "off until the match settings choose it";
    }
    // Both objects are inactive at this point, and findAny still has to return them.
    EXPECT_EQ(scene().findAny("rainObj"), stadium.rainObj);
    EXPECT_EQ(scene().findAny("snowObj"), stadium.snowObj);
}

TEST(StadiumBuild, ReusesTheSceneDepositAndKeepsToItsMeshBudget) {
    Engine engine;
    GameObject* deposit = nullptr;
    engine.registerScene(0, "s", [&](Scene& s) {
        // Created before buildStadium, which has to attach the crowd control to this object
        // instead of adding a second one of the same name.
        deposit = &s.create("PluginDeposu");
        buildStadium(s);
    });
    engine.loadScene(0);
    Scene& s = engine.scene();
    EXPECT_NE(deposit->getComponent<crowdControl>(), nullptr);
    int deposits = 0, draws = 0;
    for (GameObject* o : s.objects()) {
        deposits += o->name() == "PluginDeposu";
        // Counts renderers, not objects: one that carries both kinds adds two.
        draws +=
            (o->getComponent<MeshRenderer>() != nullptr) + (o->getComponent<MeshGroupRenderer>() != nullptr);
    }
    EXPECT_EQ(deposits, 1);
    EXPECT_LT(draws, 40) << "each renderer is a draw call, which a software rasteriser pays dearly for";
}

// ---- drop shadow ----

TEST_F(SceneTest, DropShadowKeepsItsOffsetAndSitsLower) {
    GameObject* owner = nullptr;
    GameObject* shadow = nullptr;
    build([&](Scene& s) {
        owner = &s.create("Owner");
        shadow = &s.create("Shadow", owner);
        shadow->addComponent<DropShadow>();
    });
    auto* drop = shadow->getComponent<DropShadow>();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(drop->zeropos, (Vec3{-0.1f, 0.2f, 0}));
    struct Pose {
        Vec3 position;
        Vec3 euler;
    };
    for (Pose p :
         {Pose{{0, 0, 0}, {0, 0, 0}}, Pose{{3, 1, -4}, {0, 180, 0}}, Pose{{-2, 0.5f, 7}, {30, 45, 60}}}) {
        owner->transform().setPosition(p.position);
        owner->transform().setEulerAngles(p.euler);
        shadow->transform().setLocalPosition({5, 5, 5}); // knocked off by something else
        frames(1, 1 / 60.0f);
        // The offset turns with the owner, but the extra 0.1 is straight down in the world. For
        // the second pose, the half turn makes (-0.1, 0.2, 0) into (0.1, 0.2, 0), which gives
        // (3.1, 1.2, -4) and, after the drop, (3.1, 1.1, -4).
        Vec3 expected = owner->transform().transformPoint(drop->zeropos) - Vec3{0, 0.1f, 0};
        EXPECT_LT(distance(shadow->transform().position(), expected), 1e-5f);
    }
}

} // namespace
