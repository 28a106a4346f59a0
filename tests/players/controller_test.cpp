// The player controller on bare roots: the jump force by slot and condition, the rapid-press rule,
// the restoring torque and the spin and speed caps, knock-downs, resets and the timed flags.
#include <cmath>

#include "player_fixture.hpp"

using namespace ok;
using namespace ok::testing;

namespace {

// make() writes these into the controller, so the expected forces below rest on these numbers and
// not on any built-in defaults.
constexpr float kForwardJump = 7600, kKeeperJump = 8800, kGoalAreaJump = 9900, kSteer = 2;

// Drives one controller on a bare body without gravity or ground. Nothing here can land, so each
// test sets the foot and landing flags by hand. make() replaces both pointers, so nothing taken
// from an earlier build may be used after it.
struct ControllerTest : PlayerScene {
    PlayerController2* pc = nullptr;
    GameObject* ball = nullptr;

    // The last character of the name picks the jump factor: '1' gets the keeper's 8800, anything
    // else the forward's 7600. Pitch is in degrees about x.
    void make(const std::string& name, Vec3 position, float pitch, Vec3 ballAt) {
        build([&](Scene& s) {
            ball = &s.create("SoccerBall");
            ball->transform().setPosition(ballAt);
            pc = &addBareRoot(s, name, position, pitch);
            pc->Top_ = ball;
            bool keeper = name.back() == '1';
            pc->ziplama_factor = keeper ? kKeeperJump : kForwardJump;
            pc->ziplama_factorGK_ = kGoalAreaJump;
            pc->transformPower = {0, 0, kSteer};
            // Without a foot on the ground a press adds no force, and there is no ground box here
            // to set this.
            pc->leftLegOnGround = true;
        });
        frames(1); // first frame: start()
    }
    // The force of the last press, from the root's change of velocity over one physics step.
    Vec3 forceOfPress() {
        // Works back from the change of speed: v = F * 0.02 / 6, so F = dv * 300. Run exactly one
        // frame: a forward leaning 20 degrees gains about 17.3 along z, and a second frame would
        // let the 8.2 speed cap cut that and spoil the result.
        Vec3 before = pc->r->velocity();
        pc->KickHold();
        frames(1);
        return (pc->r->velocity() - before) * (kBareMass / kStep);
    }
    // Clears motion only; position and rotation stay. Call it before measuring a second press, or
    // the speed cap acting on leftover speed would be read as a force.
    void still() {
        pc->r->setVelocity(Vec3::zero());
        pc->r->setAngularVelocity(Vec3::zero());
    }
};

// The tolerance grows with the expected length: a force of 8834 may be off by about 8.8. For an
// expected zero it stays at 0.001, so a suppressed jump must really add nothing.
void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
    float tolerance = 1e-3f * std::max(1.0f, expected.length());
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- jump force by slot and condition ----

struct JumpCase {
    const char* what;
    const char* slot;
    // Blue's own goal mouth is at negative z and red's at positive z, so the same situation has
    // opposite signs for the two teams.
    float z;     // the root's z
    float pitch; // degrees about x: positive leans towards +z
    // Its z is compared with the root's z in the team's direction of attack. Its height matters
    // too: a ball at 2.6 does not cancel a rapid press, one at 0.3 does.
    Vec3 ball;
    bool rapid; // the press comes 0.2 s after another one
    // Left empty where the press must be cancelled.
    Vec3 force; // expected
};

// About 0.940 and 0.342. They must stay above kJumpCases, whose initialisers read them: globals
// set at run time are initialised in the order they are defined in a file.
float c20 = std::cos(20 * kDeg2Rad), s20 = std::sin(20 * kDeg2Rad);

// Each force is a direction times the slot's jump factor. The y part is the size of cos(pitch), so
// 120 degrees still gives +0.5. The z part is sin(pitch) times 2 for forwards or 1.16 for keepers,
// but a fixed 1.06 out of the goal mouth whatever the lean. A forward at 20 degrees gets {0,
// 0.940, 0.684} * 7600, about {0, 7142, 5199}. A keeper level with or past the ball has its z part
// turned towards its own goal, and in the goal mouth it uses 9900 instead of 8800.
const JumpCase kJumpCases[] = {
    {"forward jumps along its lean",
     "BluePlayer2",
     0,
     20,
     {0, 0.3f, 8},
     false,
     Vec3{0, c20, s20* kSteer} * kForwardJump},
    {"forward leaning back jumps back",
     "BluePlayer2",
     0,
     -20,
     {0, 0.3f, 8},
     false,
     Vec3{0, c20, -s20* kSteer} * kForwardJump},
    {"forward tipped past level still jumps up",
     "BluePlayer2",
     0,
     120,
     {0, 0.3f, 8},
     false,
     Vec3{0, 0.5f, std::sin(120 * kDeg2Rad) * kSteer} * kForwardJump},
    {"forward deep in its goal mouth jumps out",
     "BluePlayer2",
     -9,
     -20,
     {0, 0.3f, 8},
     false,
     Vec3{0, c20, 1.06f} * kForwardJump},
    {"goal mouth wins over the rapid-press rule",
     "BluePlayer2",
     -9,
     20,
     {0, 0.3f, -7},
     true,
     Vec3{0, c20, 1.06f} * kForwardJump},
    {"rapid press with the ball just ahead: no force", "BluePlayer2", 0, 20, {0, 0.3f, 3}, true, {}},
    {"rapid press, ball behind: jumps",
     "BluePlayer2",
     0,
     20,
     {0, 0.3f, -3},
     true,
     Vec3{0, c20, s20* kSteer} * kForwardJump},
    {"rapid press, ball beyond reach: jumps",
     "BluePlayer2",
     0,
     20,
     {0, 0.3f, 5.5f},
     true,
     Vec3{0, c20, s20* kSteer} * kForwardJump},
    {"rapid press, ball at the reach edge: no force", "BluePlayer2", 0, 20, {0, 0.3f, 5}, true, {}},
    {"rapid press, ball high: jumps",
     "BluePlayer2",
     0,
     20,
     {0, 2.6f, 3},
     true,
     Vec3{0, c20, s20* kSteer} * kForwardJump},
    {"keeper in its goal mouth jumps out with the goal-area factor",
     "BluePlayer1",
     -9,
     -20,
     {0, 0.3f, 0},
     false,
     Vec3{0, c20, 1.06f} * kGoalAreaJump},
    {"keeper with the ball behind jumps back though leaning forward",
     "BluePlayer1",
     -6,
     20,
     {0, 0.3f, -7},
     false,
     Vec3{0, c20, -s20 * 1.16f} * kKeeperJump},
    {"keeper level with the ball counts it behind",
     "BluePlayer1",
     -6,
     20,
     {0, 0.3f, -6},
     false,
     Vec3{0, c20, -s20 * 1.16f} * kKeeperJump},
    {"keeper with the ball ahead jumps along its lean",
     "BluePlayer1",
     -6,
     20,
     {0, 0.3f, -3},
     false,
     Vec3{0, c20, s20 * 1.16f} * kKeeperJump},
    {"keeper rapid press, ball just ahead: no force", "BluePlayer1", -6, 20, {0, 0.3f, -3}, true, {}},
    {"red forward jumps along its lean towards -z",
     "RedPlayer2",
     0,
     -20,
     {0, 0.3f, -8},
     false,
     Vec3{0, c20, -s20* kSteer} * kForwardJump},
    {"red forward deep in its goal mouth jumps out towards -z",
     "RedPlayer2",
     9,
     20,
     {0, 0.3f, -8},
     false,
     Vec3{0, c20, -1.06f} * kForwardJump},
    {"red rapid press, ball just ahead (-z): no force", "RedPlayer2", 0, -20, {0, 0.3f, -3}, true, {}},
    {"red rapid press, ball behind (+z): jumps",
     "RedPlayer2",
     0,
     -20,
     {0, 0.3f, 3},
     true,
     Vec3{0, c20, -s20* kSteer} * kForwardJump},
    {"red keeper in its goal mouth jumps out",
     "RedPlayer1",
     9,
     20,
     {0, 0.3f, 0},
     false,
     Vec3{0, c20, -1.06f} * kGoalAreaJump},
    {"red keeper with the ball behind jumps back towards +z",
     "RedPlayer1",
     6,
     -20,
     {0, 0.3f, 7},
     false,
     Vec3{0, c20, s20 * 1.16f} * kKeeperJump},
    {"red keeper with the ball ahead jumps along its lean",
     "RedPlayer1",
     6,
     -20,
     {0, 0.3f, 3},
     false,
     Vec3{0, c20, -s20 * 1.16f} * kKeeperJump},
};

TEST_F(ControllerTest, JumpForceBySlotAndCondition) {
    for (const JumpCase& c : kJumpCases) {
        make(c.slot, {0, 0.36f, c.z}, c.pitch, c.ball);
        // 0.2 s is late enough for the jump cooldown to be over and early enough to count as
        // rapid. The first press is never rapid, so it does jump even with the ball in reach.
        if (c.rapid) {
            pc->KickHold();
            seconds(0.2f);
            // The first jump carried the root away, and both the goal mouth and the ball rules
            // depend on its z. The rotation is not put back: the rapid rows still expect the force
            // of the starting pitch.
            pc->transform().setPosition({0, 0.36f, c.z});
            still();
        }
        expectNear(forceOfPress(), c.force, c.what);
        EXPECT_TRUE(pc->jumpOnCD) << c.what; // the cooldown starts whether or not a force was added
    }
}

TEST_F(ControllerTest, AJumpArmsTheLandingBookkeepingAndACancelledOneDoesNot) {
    // The ball is 3 ahead, within reach, so the first press jumps only because no press came
    // before it.
    make("BluePlayer2", {0, 0.36f, 0}, 20, {0, 0.3f, 3});
    pc->isOnGroundCertainly = true;
    pc->isOnGroundCertainlyFlag = false;
    pc->KickHold();
    // Checked with no frame in between: the press itself must change the flags, not a later
    // update.
    EXPECT_TRUE(pc->isOnGroundCertainlyFlag);
    EXPECT_FALSE(pc->isOnGroundCertainly);

    // Puts the flags back to the landed state by hand, so that any change made by the second press
    // would show.
    pc->isOnGroundCertainly = true;
    pc->isOnGroundCertainlyFlag = false;
    seconds(0.2f);
    pc->KickHold(); // rapid, ball just ahead: cancelled
    EXPECT_FALSE(pc->isOnGroundCertainlyFlag);
    EXPECT_TRUE(pc->isOnGroundCertainly);
}

// ---- presses that make no jump ----

TEST_F(ControllerTest, PressDuringCooldownAddsNoForceAndLeavesTheRapidPressDetector) {
    make("BluePlayer2", {0, 0.36f, 0}, 20, {0, 0.3f, 8});
    pc->KickHold();
    frames(1);
    // The jump left z speed above the cap. Cut from 17.3 to 8.2 in the next frame, it would look
    // like a force of about -2700.
    still();
    float stamp = pc->isSpammingTime1;
    EXPECT_TRUE(pc->jumpOnCD);
    expectNear(forceOfPress(), {}, "press 0.02 s later, on cooldown");
    EXPECT_EQ(pc->isSpammingTime1, stamp);
    EXPECT_TRUE(pc->isSpammingTurn2); // the second stamp is still to come
    EXPECT_EQ(pc->hitCount, 2);       // the arm phase ran both times
    seconds(0.1f);
    EXPECT_FALSE(pc->jumpOnCD);
}

TEST_F(ControllerTest, PressInTheAirMakesNoJumpAndStartsNoCooldown) {
    make("BluePlayer2", {0, 0.36f, 0}, 20, {0, 0.3f, 8});
    // Both feet are cleared because make() puts the left one down.
    pc->leftLegOnGround = pc->rightLegOnGround = false;
    expectNear(forceOfPress(), {}, "press in the air");
    EXPECT_FALSE(pc->jumpOnCD);
    EXPECT_TRUE(pc->isShootingNow);
    pc->rightLegOnGround = true; // one foot is enough
    // A loose bound that only tells a jump from none; the full upward force at this pitch would be
    // about 7142.
    EXPECT_GT(forceOfPress().y, 1000);
}

// The 0.2 and 0.24 s presses come in a row and must both be rapid, which a detector working in
// separate pairs of presses would miss. The gaps place the limit between 0.24 and 0.3 s, and all
// of them outlast the cooldown, since a press during it leaves the detector alone.
TEST_F(ControllerTest, RapidPressDetectorComparesEachPressWithThePreviousOne) {
    make("BluePlayer2", {0, 0.36f, 0}, 20, {0, 0.3f, 8});
    struct Press {
        float after; // seconds after the previous press
        bool spamming;
    };
    const Press presses[] = {{0, false},    {0.3f, false}, {0.2f, true},
                             {0.24f, true}, {0.5f, false}, {0.12f, true}};
    for (const Press& p : presses) {
        seconds(p.after);
        pc->KickHold();
        EXPECT_EQ(pc->isSpamming, p.spamming) << "press " << &p - presses << " at " << engine().time().time();
    }
}

TEST_F(ControllerTest, KeyboardKeysPressTheirTeam) {
    make("RedPlayer2", {0, 0.36f, 0}, -20, {0, 0.3f, -8});
    // This key must leave a red player alone. It is not released afterwards, so D has to work
    // while A is still down.
    engine().input().pressKey(Key::A);
    frames(1);
    EXPECT_EQ(pc->hitCount, 0);
    engine().input().pressKey(Key::D);
    frames(1);
    EXPECT_EQ(pc->hitCount, 1);
    EXPECT_TRUE(pc->isShootingNow);
    engine().input().releaseKey(Key::D);
    frames(1);
    EXPECT_FALSE(pc->isShootingNow);
}

// ---- restoring torque and caps ----

struct TorqueCase {
    float pitch;
    // These set the left foot flag, balanceToBalance, balanceToBalance2 and balanceToBalance3, in
    // that order. The last four rows turn off one at a time, and each alone must stop the torque.
    bool grounded, master, second, landing;
    float torque; // expected about x
};

TEST_F(ControllerTest, RestoringTorqueActsInsideItsWindowsWhileGrounded) {
    // The torque is 5 per degree of lean, back towards upright: 30 gives -150, and 330, which is
    // 30 the other way, gives +150. 3 and 357 lie outside the windows 5..90 and 270..355 set
    // below, so they give nothing.
    const TorqueCase cases[] = {
        {30, true, true, true, true, -150}, {89, true, true, true, true, -445},
        {3, true, true, true, true, 0},     {330, true, true, true, true, 150},
        {350, true, true, true, true, 50},  {357, true, true, true, true, 0},
        {30, false, true, true, true, 0},   {30, true, false, true, true, 0},
        {30, true, true, false, true, 0},   {30, true, true, true, false, 0},
    };
    for (const TorqueCase& c : cases) {
        make("BluePlayer2", {0, 0.36f, 0}, c.pitch, {0, 0.3f, 8});
        pc->maxAngular = 100; // the cap would hide the torque from the next step on
        pc->balanceUpLimits = {5, 90};
        pc->balanceDownLimits = {270, 355};
        pc->leftLegOnGround = c.grounded;
        pc->balanceToBalance = c.master;
        pc->balanceToBalance2 = c.second;
        pc->balanceToBalance3 = c.landing;
        // Drops any spin picked up in make()'s own frame, so that only one step's gain is
        // measured: -150 * 0.02 = -3 for a lean of 30.
        still();
        frames(1);
        // Unit inertia: the spin gained in one step is torque * dt.
        EXPECT_NEAR(pc->r->angularVelocity().x, c.torque * kStep, 1e-3) << "pitch " << c.pitch;
    }
}

TEST_F(ControllerTest, SpinAndSpeedCaps) {
    struct Case {
        Vec3 spin, velocity;
        bool stunned;
        Vec3 spinAfter, velocityAfter;
    };
    // A spin whose x is over the limit keeps its sign, is cut to 1.4 and loses its y and z; one
    // under it keeps all three. For speed only z is cut, to 8.2: {0, 20, 8} passes untouched
    // although its length is over 21. A stunned player has neither cap.
    const Case cases[] = {
        {{3, 0.5f, 0.5f}, {}, false, {1.4f, 0, 0}, {}}, {{-3, 1, 0}, {}, false, {-1.4f, 0, 0}, {}},
        {{1, 0.5f, 0}, {}, false, {1, 0.5f, 0}, {}},    {{3, 0.5f, 0}, {}, true, {3, 0.5f, 0}, {}},
        {{}, {1, 2, 12}, false, {}, {1, 2, 8.2f}},      {{}, {1, 2, -12}, false, {}, {1, 2, -8.2f}},
        {{}, {0, 20, 8}, false, {}, {0, 20, 8}},        {{}, {0, 0, 12}, true, {}, {0, 0, 12}},
    };
    for (const Case& c : cases) {
        make("BluePlayer2", {0, 0.36f, 0}, 0, {0, 0.3f, 8});
        // Set directly, because yikilFunc would also throw the body and change maxAngular.
        pc->isStunnedKafaPunch = c.stunned;
        pc->r->setAngularVelocity(c.spin);
        pc->r->setVelocity(c.velocity);
        frames(1);
        expectNear(pc->r->angularVelocity(), c.spinAfter, "spin");
        expectNear(pc->r->velocity(), c.velocityAfter, "velocity");
    }
}

// ---- knock-down ----

TEST_F(ControllerTest, KnockDownThrowsThePlayerBackAndRecoversAfterThreeSeconds) {
    for (const char* slot : {"BluePlayer2", "RedPlayer2"}) {
        make(slot, {0, 0.36f, 0}, 0, {0, 0.3f, 8});
        int knockDowns = 0;
        // The counter is captured by reference and ends with this pass of the loop, while the
        // player lives on until the next make(), so run no frames between the two.
        pc->knockDownObservers.push_back([&](Player&) { ++knockDowns; });
        // Points towards the player's own goal, so that one pair of checks covers both teams.
        float ownGoal = pc->isBlue() ? -1.0f : 1.0f;
        pc->yikilFunc();
        EXPECT_TRUE(pc->isStunnedKafaPunch);
        EXPECT_FALSE(pc->balanceToBalance);
        EXPECT_EQ(pc->maxAngular, 5);
        frames(1);
        EXPECT_GT(pc->r->velocity().z * ownGoal, 60) << slot; // 20000 * 0.02 / 6
        EXPECT_GT(pc->r->angularVelocity().x * ownGoal, 60) << slot;

        seconds(1);
        pc->yikilFunc(); // ignored while down
        EXPECT_EQ(knockDowns, 1);
        // Puts a foot down, so that the refused jump can only come from the knock-down.
        pc->leftLegOnGround = true;
        int before = pc->hitCount;
        still();
        expectNear(forceOfPress(), {}, "press while knocked down");
        EXPECT_EQ(pc->hitCount, before + 1);
        EXPECT_FALSE(pc->isShootingNow);
        EXPECT_EQ(pc->enerji, 0);

        // About 3.09 s after the first knock-down but only 2.07 s after the ignored call. Had that
        // call restarted the timer, the player would still be down here.
        seconds(2.05f);
        EXPECT_FALSE(pc->isStunnedKafaPunch);
        EXPECT_TRUE(pc->balanceToBalance);
        // Recovery does not bring back the 1.4 that caps a fresh player in SpinAndSpeedCaps.
        EXPECT_FLOAT_EQ(pc->maxAngular, 1.85f);
    }
}

TEST_F(ControllerTest, ResetStillsThePlayerAndEndsTheKnockDownButKeepsMaxAngular) {
    make("BluePlayer2", {0, 0.36f, 0}, 30, {0, 0.3f, 8});
    pc->yikilFunc();
    frames(3);
    // Counts even while knocked down, which gives the reset a hitCount to clear; the next two
    // lines do the same for the energy and its lock.
    pc->KickHold();
    pc->enerji = 40;
    pc->doldumu = true;
    pc->resetPlayerPhysicsValues();
    EXPECT_FALSE(pc->isStunnedKafaPunch);
    EXPECT_TRUE(pc->balanceToBalance);
    EXPECT_EQ(pc->hitCount, 0);
    EXPECT_EQ(pc->enerji, 0);
    EXPECT_FALSE(pc->doldumu);
    EXPECT_TRUE(pc->isSpammingTurn1);
    EXPECT_FALSE(pc->isSpamControlStarted);
    EXPECT_EQ(pc->isSpammingTime1, 0);
    EXPECT_EQ(pc->maxAngular, 5);
    frames(1);
    expectNear(pc->r->velocity(), {}, "velocity after reset");
    expectNear(pc->r->angularVelocity(), {}, "spin after reset");
    EXPECT_NEAR(pc->pitch(), 0, 1e-3);
    seconds(3.5f); // the stopped knock-down never completes
    // A knock-down that ran to its end would have set 1.85, so a value of 5 shows that it was
    // stopped.
    EXPECT_EQ(pc->maxAngular, 5);
    EXPECT_FALSE(pc->isStunnedKafaPunch);
}

// ---- timed flags ----

TEST_F(ControllerTest, LandingPauseOnlyForUprightLandingsAndNotRightAfterAReset) {
    make("BluePlayer2", {0, 0.36f, 0}, 0, {0, 0.3f, 8});
    pc->balanceFlagFuncChanger();
    EXPECT_FALSE(pc->balanceToBalance3);
    seconds(0.32f);
    EXPECT_TRUE(pc->balanceToBalance3);

    // No frame may run until this is cleared again: the flag is worked out from the pitch during a
    // frame, and this player stands upright.
    pc->oneYatik = true; // landing on a lean keeps the torque
    pc->balanceFlagFuncChanger();
    EXPECT_TRUE(pc->balanceToBalance3);
    pc->oneYatik = false;

    // For a short time after a reset a landing must not pause the torque. Once balanceToBalance4
    // is true again, the next landing does.
    pc->resetPlayerPhysicsValues();
    frames(2);
    pc->balanceFlagFuncChanger();
    EXPECT_TRUE(pc->balanceToBalance3);
    seconds(0.32f);
    EXPECT_TRUE(pc->balanceToBalance4);
    pc->balanceFlagFuncChanger();
    EXPECT_FALSE(pc->balanceToBalance3);
}

TEST_F(ControllerTest, LeanFlagsAreMirroredForRed) {
    struct Case {
        const char* slot;
        float pitch;
        bool forward, back;
    };
    // Plus or minus 5 degrees counts as upright. Red attacks towards -z, so a positive pitch is a
    // lean back for it.
    const Case cases[] = {{"BluePlayer2", 30, true, false},  {"BluePlayer2", 5, false, false},
                          {"BluePlayer2", -30, false, true}, {"BluePlayer2", -5, false, false},
                          {"RedPlayer2", 30, false, true},   {"RedPlayer2", -30, true, false}};
    for (const Case& c : cases) {
        make(c.slot, {0, 0.36f, 0}, c.pitch, {0, 0.3f, 0});
        frames(1);
        EXPECT_EQ(pc->oneYatik, c.forward) << c.slot << " " << c.pitch;
        EXPECT_EQ(pc->arkayaYatik, c.back) << c.slot << " " << c.pitch;
    }
}

TEST_F(ControllerTest, CritLockoutLastsOneAndAHalfSecondsAndIsNotExtended) {
    make("BluePlayer2", {0, 0.36f, 0}, 0, {0, 0.3f, 8});
    pc->shootForceFuncChanger();
    EXPECT_FALSE(pc->shootForceEnableFlag);
    seconds(1);
    pc->shootForceFuncChanger();
    // 1.52 s after the first call but 0.52 s after the second; an extended lockout would still
    // have about a second to run.
    seconds(0.52f);
    EXPECT_TRUE(pc->shootForceEnableFlag);
}

TEST_F(ControllerTest, FreezeHoldsThePlayerStillUntilUnfrozen) {
    make("BluePlayer2", {0, 0.36f, 0}, 0, {0, 0.3f, 8});
    // Unfrozen, this speed would carry the player 0.3 in the five frames below, and the press
    // would add a jump on top.
    pc->r->setVelocity({0, 0, 3});
    pc->freezePlayer();
    EXPECT_TRUE(pc->r->isKinematic());
    pc->KickHold();
    frames(5);
    EXPECT_NEAR(pc->transform().position().z, 0, 1e-4);
    pc->unfreezePlayer();
    EXPECT_FALSE(pc->r->isKinematic());
}

} // namespace
