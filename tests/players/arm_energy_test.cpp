// The forward's arm punch (joint limits tweened by press and release, alternating arms) and its
// energy bar, on one built forward standing on a ground box.
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "player_fixture.hpp"
#include "scene/ragdoll.hpp"

using namespace ok;
using namespace ok::testing;

namespace {

struct Limits {
    float low, high;
};

struct ArmTest : PlayerScene {
    PlayerController2* pc = nullptr;
    ProgressBar* bar = nullptr;
    Sprite* fill = nullptr;

    void make(const std::string& slot) {
        build([&](Scene& s) {
            addGround(s);
            GameObject& barObject = s.create("EnergyBar");
            bar = &barObject.addComponent<ProgressBar>();
            fill = &s.create("Overlay", &barObject).addComponent<Sprite>();
            RagdollSpec wanted = ragdollSpecFor(slot);
            wanted.energyBar = bar;
            pc = buildRagdoll(s, wanted).getComponent<PlayerController2>();
        });
        frames(1);
    }
    static Limits limits(GameObject* arm) {
        auto* joint = arm->getComponent<CharacterJoint>();
        return {joint->lowTwistLimit().limit, joint->highTwistLimit().limit};
    }
    void expectLimits(GameObject* arm, Limits expected, const std::string& what) {
        Limits l = limits(arm);
        EXPECT_NEAR(l.low, expected.low, 1e-3) << what << " low";
        EXPECT_NEAR(l.high, expected.high, 1e-3) << what << " high";
    }
    void afterSwing() { seconds(pc->armShootTime * 0.5f + 0.02f); }
};

// Guard pose, as built.
constexpr Limits kRightUpperGuard{-46, -45}, kRightLowerGuard{89, 90};
constexpr Limits kLeftUpperGuard{44, 45}, kLeftLowerGuard{-91, -90};

TEST_F(ArmTest, PressesAlternateArmsAndEachReleasePullsThatArmBack) {
    make("BluePlayer2");
    struct Step {
        bool press;
        Limits rightUpper, rightLower, leftUpper, leftLower;
    };
    const Step steps[] = {
        // hitCount 0 (even): the left arm punches; its release (hitCount now odd) pulls the left arm back.
        {true, kRightUpperGuard, kRightLowerGuard, {45, 45}, {-31, -30}},
        {false, kRightUpperGuard, kRightLowerGuard, {44, 45}, {-91, -90}},
        // hitCount 1 (odd): the right arm.
        {true, {-45, -45}, {29, 30}, {44, 45}, {-91, -90}},
        {false, {-46, -45}, {89, 90}, {44, 45}, {-91, -90}},
    };
    expectLimits(pc->shooterArmLeftLower, kLeftLowerGuard, "built");
    for (const Step& s : steps) {
        if (s.press)
            pc->KickHold();
        else
            pc->KickRelease();
        // Low stays at or below high all through the swing: the other way round would free the joint.
        for (int i = 0; i < 10; ++i) {
            frames(1);
            for (GameObject* arm :
                 {pc->shooterArmRight, pc->shooterArmRightLower, pc->shooterArmLeft, pc->shooterArmLeftLower})
                EXPECT_LE(limits(arm).low, limits(arm).high) << arm->name();
        }
        afterSwing();
        std::string what = std::string(s.press ? "press" : "release") + " #" + std::to_string(&s - steps);
        expectLimits(pc->shooterArmRight, s.rightUpper, what + " right upper");
        expectLimits(pc->shooterArmRightLower, s.rightLower, what + " right lower");
        expectLimits(pc->shooterArmLeft, s.leftUpper, what + " left upper");
        expectLimits(pc->shooterArmLeftLower, s.leftLower, what + " left lower");
        if (s.press) seconds(0.5f); // off cooldown and on the ground again
    }
}

TEST_F(ArmTest, PunchCostsEnergyThatDrainsAgain) {
    make("RedPlayer2");
    pc->KickHold();
    EXPECT_FLOAT_EQ(pc->enerji, 12);
    EXPECT_TRUE(pc->isShootingNow);
    frames(1); // the bar shows the energy at the start of the frame, before it drains
    EXPECT_NEAR(bar->value, 0.12f, 1e-6);
    EXPECT_LT(pc->enerji, 12);
    seconds(1);
    EXPECT_EQ(pc->enerji, 0);
    EXPECT_EQ(bar->value, 0);
}

TEST_F(ArmTest, FullBarBlocksPunchesForTwoSecondsThenDrainsFromTheTop) {
    make("BluePlayer2");
    pc->enerji = 95;
    pc->KickHold(); // 107: the bar fills
    frames(1);
    EXPECT_TRUE(pc->doldumu);
    EXPECT_EQ(pc->enerji, 100);
    EXPECT_EQ(bar->value, 1);
    double filled = engine().time().time();
    pc->KickRelease();
    seconds(0.5f);
    Limits before = limits(pc->shooterArmRightLower);
    int hits = pc->hitCount;
    pc->KickHold(); // jumps, but no punch and no energy
    afterSwing();
    EXPECT_EQ(pc->enerji, 100);
    EXPECT_EQ(pc->hitCount, hits + 1);
    EXPECT_TRUE(pc->isShootingNow);
    EXPECT_EQ(limits(pc->shooterArmRightLower).low, before.low);
    while (pc->doldumu)
        frames(1);
    EXPECT_NEAR(engine().time().time() - filled, 2, 0.07);
    EXPECT_NEAR(pc->enerji, 99, 1e-3); // 100 - 0.5 as the lock ends, - 0.5 by the next check at once
    pc->KickHold();
    EXPECT_NEAR(pc->enerji, 111, 1e-3); // punching again
}

TEST_F(ArmTest, BarColourFollowsTheEnergyLevel) {
    make("BluePlayer2");
    struct Case {
        float energy;
        Color colour;
    };
    const Case cases[] = {{40, Color::rgb(0x26ff32)}, {70, Color::rgb(0xff8b26)}, {95, Color::rgb(0xff2626)}};
    for (const Case& c : cases) {
        pc->enerji = c.energy;
        frames(4);
        EXPECT_NEAR(fill->color.r, c.colour.r, 0.02f) << c.energy;
        EXPECT_NEAR(fill->color.g, c.colour.g, 0.02f) << c.energy;
        EXPECT_NEAR(fill->color.b, c.colour.b, 0.02f) << c.energy;
    }
}

TEST_F(ArmTest, KnockedDownPressStopsTheArmWhereItIsAndStillCounts) {
    make("BluePlayer2");
    pc->KickHold(); // left punch (hitCount 0 -> 1)
    frames(1);
    pc->KickHold(); // on cooldown: right punch (1 -> 2)
    frames(1);
    pc->yikilFunc();
    pc->KickHold(); // knocked down, hitCount 2 names the left arm: its punch stops mid-swing
    Limits stopped = limits(pc->shooterArmLeftLower);
    EXPECT_GT(stopped.low, kLeftLowerGuard.low + 1);
    EXPECT_LT(stopped.low, -31 - 1);
    EXPECT_EQ(pc->hitCount, 3);
    seconds(0.5f);
    Limits later = limits(pc->shooterArmLeftLower);
    EXPECT_EQ(later.low, stopped.low);
    EXPECT_EQ(later.high, stopped.high);
    seconds(3);
    pc->KickHold(); // hitCount 3 is odd: the right arm punches
    afterSwing();
    expectLimits(pc->shooterArmRightLower, {29, 30}, "right after recovery");
    expectLimits(pc->shooterArmLeftLower, stopped, "left untouched");
}

TEST_F(ArmTest, KeepersAndSwitchedOffArmsNeverPunch) {
    struct Case {
        const char* slot;
        bool punches;
    };
    // Only the blue forward's switch is turned off: the red forward punches on.
    const Case cases[] = {{"BluePlayer2", false}, {"RedPlayer2", true}};
    for (const Case& c : cases) {
        make(c.slot);
        pc->isBlue2Arm = false;
        GameObject& leftLower = pc->transform().find("LowerArm_Left_jnt")->gameObject();
        Limits built = limits(&leftLower);
        pc->KickHold();
        afterSwing();
        EXPECT_EQ(pc->hitCount, 1) << c.slot;
        EXPECT_TRUE(pc->isShootingNow) << c.slot;
        EXPECT_EQ(pc->enerji > 0, c.punches) << c.slot;
        EXPECT_EQ(limits(&leftLower).low != built.low, c.punches) << c.slot;
        pc->KickRelease();
        afterSwing();
        EXPECT_FALSE(pc->isShootingNow) << c.slot;
    }
}

// A keeper's arms have no joints at all: a press counts and holds the button, but nothing in the arm
// moves and no energy is spent.
TEST_F(ArmTest, KeepersArmsStayWhereTheyAre) {
    make("RedPlayer1");
    GameObject& leftLower = pc->transform().find("LowerArm_Left_jnt")->gameObject();
    ASSERT_EQ(leftLower.getComponent<CharacterJoint>(), nullptr);
    Vec3 rootToArm = leftLower.transform().position() - pc->transform().position();
    pc->KickHold();
    afterSwing();
    EXPECT_EQ(pc->hitCount, 1);
    EXPECT_TRUE(pc->isShootingNow);
    EXPECT_EQ(pc->enerji, 0);
    Vec3 now = leftLower.transform().position() - pc->transform().position();
    EXPECT_NEAR((now - rootToArm).length(), 0, 0.05f) << "the arm moved with the body only";
    pc->KickRelease();
    EXPECT_FALSE(pc->isShootingNow);
}

} // namespace
