// A frame hold takes whole frames from the game: while it holds, nothing of the scene runs and no
// clock moves, so the game goes on afterwards exactly as if those frames had never been.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"

using namespace ok;

namespace {

constexpr float kFrame = 1 / 60.f;

// Each held frame uses up one of framesLeft, so setting it to 40 holds exactly 40 frames and then
// lets go by itself. The input pointer must be set before the first held frame, because heldFrame
// dereferences it.
struct CountedHold : FrameHold {
    int framesLeft = 0;
    std::vector<float> deltas;
    bool escapeSeen = false;
    Input* input = nullptr;
    bool holding() const override { return framesLeft > 0; }
    void heldFrame(float unscaledDelta) override {
        deltas.push_back(unscaledDelta);
        // The flag latches, so a press seen in one held frame is still on record after the later
        // ones.
        escapeSeen = escapeSeen || input->keyDown(Key::Escape);
        --framesLeft;
    }
};

// Counts separately each way the engine can run a component: physics steps, updates and a
// routine's resumptions. A hold that stopped only some of them would show in the others.
class Busy : public Component {
  public:
    int steps = 0, updates = 0, ticks = 0, escapes = 0;
    void start() override { startRoutine(ticking()); }
    void fixedUpdate() override { ++steps; }
    void update() override {
        ++updates;
        if (input().keyDown(Key::Escape)) ++escapes;
    }
    Routine ticking() {
        for (;;) {
            // At 60 frames a second this wait spans about three frames, so the 30 warm-up frames
            // resume the routine several times.
            co_await wait(0.05);
            ++ticks;
        }
    }
};

// The defaulted comparison is exact for every member, clocks and position included, so even a tiny
// drift during a hold makes two snapshots differ.
struct Snapshot {
    double time, unscaled;
    long frames;
    Vec3 ball;
    int steps, updates, ticks;
    bool operator==(const Snapshot&) const = default;
};

struct FrameHoldTest : ::testing::Test {
    Engine engine{3};
    Busy* busy = nullptr;
    GameObject* ball = nullptr;
    CountedHold hold;

    // Loading the scene runs the builder, which fills in ball and busy; the tests use both
    // pointers afterwards. The hold is installed with framesLeft at 0, so these 30 frames, half a
    // second, run normally and set the ball falling and the counters moving.
    void SetUp() override {
        engine.registerScene(0, "held", [this](Scene& s) {
            ball = &s.create("Ball");
            ball->transform().setPosition({0, 5, 0});
            ball->addComponent<SphereCollider>().setRadius(0.5f);
            ball->addComponent<RigidBody>();
            busy = &s.create("Busy").addComponent<Busy>();
        });
        engine.loadScene(0);
        hold.input = &engine.input();
        engine.setFrameHold(&hold);
        for (int i = 0; i < 30; ++i)
            engine.runFrame(kFrame);
    }
    Snapshot now() {
        return {engine.time().time(),
                engine.time().unscaledTime(),
                engine.time().frameCount(),
                ball->transform().position(),
                busy->steps,
                busy->updates,
                busy->ticks};
    }
};

TEST_F(FrameHoldTest, HeldFramesRunOnlyTheHoldAndTheGameGoesOnAfterwards) {
    const Snapshot before = now();
    // Had the routine never ticked, an unchanged tick count after the hold would prove nothing.
    ASSERT_GT(before.ticks, 0);
    hold.framesLeft = 40;
    // Pressed before the first held frame, so the press falls within the hold.
    engine.input().pressKey(Key::Escape);
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(engine.frameHeld());
        engine.runFrame(kFrame);
    }
    EXPECT_EQ(now(), before) << "no physics, component work, routine or clock moved";
    EXPECT_EQ(hold.deltas, std::vector<float>(40, kFrame));
    EXPECT_TRUE(hold.escapeSeen) << "the hold reads the frame's input";

    engine.input().releaseKey(Key::Escape);
    EXPECT_FALSE(engine.frameHeld());
    for (int i = 0; i < 3; ++i)
        engine.runFrame(kFrame);
    EXPECT_EQ(busy->escapes, 0) << "a press taken by the hold never reaches the game";
    EXPECT_EQ(busy->updates, before.updates + 3);
    EXPECT_LT(ball->transform().position().y, before.ball.y) << "physics runs again";
    // The hold is declared after the engine and so is destroyed before it; clearing the pointer
    // keeps the engine from being left with a dangling one.
    engine.setFrameHold(nullptr);
}

} // namespace
