// The instant replay: a bounded recording of what was drawn, played back slowly under the scorer's
// tag while the match stands still, skipped by any press.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "presentation/GoalReplay.hpp"
#include "presentation/PoseRecording.hpp"

using namespace ok;

namespace {

// Checks a ring of recorded poses alone, then a full replay in a small engine scene. The fixture's
// ball moves one unit along x per 0.02 s physics step, so an x read from the draw override tells
// which recorded step is on screen. Tests first run play to fill the recording, then call
// playGoal, then step frames while the engine reports the frame as held. Live positions and game
// time must not move during that stretch.
constexpr float kFrame = 1 / 60.f;
constexpr Color kBlue = Color::rgb(0x0000ff), kRed = Color::rgb(0xff0000);

TEST(PoseRecording, KeepsTheNewestFramesInOrderWithinItsSize) {
    struct Case {
        size_t capacity, recorded;
    };
    // The cases cover a ring partly filled, exactly full, wrapped more than once, and of a single
    // slot. With 5 slots and 12 frames, numbers 7 to 11 remain: frameBack(0) gives 11 and
    // frameBack(4) gives 7.
    for (Case c : {Case{5, 3}, Case{5, 5}, Case{5, 12}, Case{1, 4}}) {
        SCOPED_TRACE(std::to_string(c.capacity) + " slots, " + std::to_string(c.recorded) + " frames");
        PoseRecording r;
        r.reset(2, c.capacity);
        // Taken before the first frame, so the closing comparison shows that reset claims the
        // whole buffer up front.
        const size_t bytes = r.bytes();
        EXPECT_EQ(bytes, 2 * c.capacity * sizeof(Pose));
        for (size_t f = 0; f < c.recorded; ++f) {
            std::span<Pose> frame = r.beginFrame();
            ASSERT_EQ(frame.size(), 2u);
            frame[0].position = {float(f), 0, 0};
            frame[1].position = {0, float(f), 0};
        }
        ASSERT_EQ(r.frames(), std::min(c.capacity, c.recorded));
        for (size_t back = 0; back < r.frames(); ++back) {
            EXPECT_EQ(r.frameBack(back)[0].position.x, float(c.recorded - 1 - back));
            EXPECT_EQ(r.frameBack(back)[1].position.y, float(c.recorded - 1 - back));
        }
        EXPECT_EQ(r.bytes(), bytes) << "nothing allocated while recording";
    }
}

// One unit along x a physics step, so a drawn x tells which step is shown.
class StepMover : public Component {
  public:
    void fixedUpdate() override { transform().setPosition(transform().position() + Vec3{1, 0, 0}); }
};

// Stands in for the match's own input handling. If the press that skips a replay also reached
// ordinary components, this count would rise.
class PressCounter : public Component {
  public:
    int presses = 0;
    void update() override {
        if (input().keyDown(Key::Space) || input().keyDown(Key::Escape)) ++presses;
    }
};

struct GoalReplayTest : ::testing::Test {
    Engine engine{5};
    GameObject* ball = nullptr;
    GameObject* tag = nullptr;
    Sprite* backdrop = nullptr;
    GoalReplay* replay = nullptr;
    PressCounter* presses = nullptr;

    void SetUp() override {
        engine.registerScene(0, "replay", [this](Scene& s) {
            ball = &s.create("Ball");
            ball->addComponent<StepMover>();
            GameObject& mark = s.create("Mark", ball);
            mark.transform().setLocalPosition({0, 1, 0});
            backdrop = &s.create("Tag").addComponent<Sprite>();
            tag = &backdrop->gameObject();
            presses = &s.create("Presses").addComponent<PressCounter>();
            replay = &s.create("ReplayObj").addComponent<GoalReplay>();
            // The order here is the order inside each recorded frame: index 0 is the ball, index 1
            // its child. Two poses a step also give the byte count expected of the buffer.
            replay->recorded = {&ball->transform(), &mark.transform()};
            replay->tag = tag;
            replay->tagBackdrop = backdrop;
            replay->blueColour = kBlue;
            replay->redColour = kRed;
            replay->secondsBeforeGoal = 1;
            replay->bufferSeconds = 2;
            replay->slowMotion = 0.5f;
        });
        engine.loadScene(0);
    }
    void play(float seconds) {
        for (float t = 0; t < seconds; t += kFrame)
            engine.runFrame(kFrame);
    }
    const DrawOverride& drawn() { return engine.scene().drawOverride(); }
    float drawnX() { return drawn().poses.at(&ball->transform()).position.x; }
};

TEST_F(GoalReplayTest, TheBufferHoldsItsSecondsOfEveryRecordedObject) {
    engine.runFrame(kFrame);                         // it sizes the ring when it starts
    EXPECT_EQ(replay->recording().capacity(), 100u); // 2 s of 0.02 s steps
    EXPECT_EQ(replay->recording().bytes(), 100 * 2 * sizeof(Pose));
}

TEST_F(GoalReplayTest, PlaysTheSecondsBeforeTheGoalSlowlyWhileTheMatchStandsStill) {
    play(3);
    EXPECT_FALSE(tag->activeSelf()) << "the tag shows only during a replay";
    const Vec3 live = ball->transform().position();
    const double gameTime = engine.time().time();
    // The second argument adds to secondsBeforeGoal: 1 s + 0.2 s is 60 steps of 0.02 s. Counting
    // the newest step as 0 back, the first one shown is 59 back.
    replay->playGoal(true, 0.2f);
    ASSERT_TRUE(drawn().active);
    EXPECT_TRUE(tag->activeSelf());
    EXPECT_EQ(drawn().onlyUi, tag);
    ASSERT_TRUE(drawn().eye);
    // 1.2 s of steps before now: the first frame shown is 59 steps before the newest recorded.
    const float newest = replay->recording().frameBack(0)[0].position.x;
    EXPECT_FLOAT_EQ(drawnX(), newest - 59);
    EXPECT_FLOAT_EQ(drawn().poses.at(ball->transform().children()[0]).position.y, 1) << "children too";

    float last = drawnX();
    int held = 0;
    // The last pass ends the replay, so the loop must leave before calling drawnX, whose map
    // lookup throws when the ball has no pose.
    while (engine.frameHeld()) {
        engine.runFrame(kFrame);
        ++held;
        if (!drawn().active) break;
        // Half speed: a 1/60 s frame shows 1/120 s of play, 0.4167 of a step.
        EXPECT_NEAR(drawnX() - last, 0.5f * kFrame / 0.02f, 1e-3f);
        last = drawnX();
    }
    // 59 steps last 1.18 s, which takes 2.36 s at half speed, or about 142 frames of 1/60 s. The
    // margin of 2 allows for the frames at either end.
    EXPECT_NEAR(held, 59 * 0.02 / 0.5 / kFrame, 2) << "1.2 s of play at half speed";
    EXPECT_FALSE(drawn().active);
    EXPECT_FALSE(tag->activeSelf());
    EXPECT_EQ(replay->replaysShown(), 1);
    EXPECT_EQ(ball->transform().position(), live);
    EXPECT_EQ(engine.time().time(), gameTime);
    play(0.1f);
    EXPECT_GT(ball->transform().position().x, live.x) << "play goes on after the replay";
}

TEST_F(GoalReplayTest, TheTagTakesTheScorersColour) {
    play(1);
    for (bool blue : {true, false}) {
        replay->playGoal(blue, 0);
        EXPECT_EQ(backdrop->color, blue ? kBlue : kRed);
        while (engine.frameHeld())
            engine.runFrame(kFrame);
    }
}

// Players put back for a kick-off jump in one step: a replay shows no such jump, only what came after
// the last one, and none at all when that is too short to see.
TEST_F(GoalReplayTest, AReplayStartsAfterTheLastCut) {
    // About 30 steps exist, fewer than the 50 that one second asks for, so the replay must begin
    // at the oldest frame and not reach past it.
    play(0.6f);
    replay->playGoal(false, 0);
    const size_t recorded = replay->recording().frames();
    EXPECT_FLOAT_EQ(drawnX(), replay->recording().frameBack(recorded - 1)[0].position.x)
        << "from the first step recorded";
    while (engine.frameHeld())
        engine.runFrame(kFrame);

    play(2);
    ball->transform().setPosition({-100, 0, 0});
    play(0.2f);
    replay->playGoal(true, 0);
    EXPECT_FALSE(engine.frameHeld()) << "0.2 s since the cut is too short";
    // Together with the earlier 0.2 s this makes about 40 steps since the jump to -100. They run
    // from about -99 to -60, while positions before the jump were above zero, so the bounds below
    // tell the two apart.
    play(0.6f);
    replay->playGoal(true, 0);
    ASSERT_TRUE(engine.frameHeld());
    EXPECT_LT(drawnX(), -95) << "not from before the jump";
    while (engine.frameHeld()) {
        engine.runFrame(kFrame);
        if (drawn().active) {
            EXPECT_LT(drawnX(), -50);
        }
    }
}

// Switched off it records nothing; switched on again, a replay shows only what came since, as after a
// cut, and none while that is too short to see.
TEST_F(GoalReplayTest, SwitchedOffItRecordsNothingAndAfterwardsReplaysOnlyWhatCameSince) {
    play(1);
    const size_t before = replay->recording().frames();
    replay->setRecording(false);
    play(1);
    EXPECT_EQ(replay->recording().frames(), before);
    replay->setRecording(true);
    play(0.2f);
    replay->playGoal(true, 0);
    EXPECT_FALSE(engine.frameHeld()) << "0.2 s since switching on is too short";
    play(0.6f);
    // The ball kept moving while recording was off, so steps from before the pause have a clearly
    // smaller x than this bound.
    const float switchedOnAt = ball->transform().position().x - 40; // 0.8 s of steps back
    replay->playGoal(true, 0);
    ASSERT_TRUE(engine.frameHeld());
    EXPECT_GE(drawnX(), switchedOnAt) << "not from before the pause";
}

TEST_F(GoalReplayTest, AnyPressSkipsItAndNeverReachesTheMatch) {
    play(3);
    struct Press {
        const char* what;
        std::function<void(Input&)> press;
    };
    const Press cases[] = {
        {"Escape", [](Input& in) { in.pressKey(Key::Escape); }},
        {"a kick key", [](Input& in) { in.pressKey(Key::Space); }},
        {"a touch",
         [](Input& in) {
             in.pointerPressed(1, {100, 100});
         }},
        {"a pad's face button", [](Input& in) { in.padPressed(0, PadButton::Face); }},
        {"a pad's d-pad", [](Input& in) { in.padPressed(1, PadButton::Up); }},
    };
    for (const Press& c : cases) {
        SCOPED_TRACE(c.what);
        replay->playGoal(true, 0);
        // One second of play lasts about two seconds at half speed, so after 0.5 s the replay is
        // still running and only the press can end it.
        play(0.5f);
        ASSERT_TRUE(engine.frameHeld());
        c.press(engine.input());
        engine.runFrame(kFrame);
        EXPECT_FALSE(engine.frameHeld());
        EXPECT_FALSE(drawn().active);
        // Everything is released whichever case ran, so the next one starts with nothing held. The
        // short play afterwards gives the match frames in which a leaked key press would be
        // counted.
        engine.input().releaseKey(Key::Escape);
        engine.input().releaseKey(Key::Space);
        engine.input().pointerReleased(1, {100, 100});
        engine.input().padReleased(0, PadButton::Face);
        engine.input().padReleased(1, PadButton::Up);
        play(0.1f);
    }
    EXPECT_EQ(presses->presses, 0);
    // A skipped replay counts as shown, the same as one that ran to its end.
    EXPECT_EQ(replay->replaysShown(), int(std::size(cases)));
}

} // namespace
