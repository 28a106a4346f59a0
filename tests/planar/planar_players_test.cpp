// The planar (2D) player, its foot sensors, the boxer and its head: hinge motors, jumps, balance and
// ground flags on small Box2D scenes. No match uses them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planar/GroundCheck.hpp"
#include "planar/HeadCollider.hpp"
#include "planar/LegGraundCheck.hpp"
#include "planar/PlayerController.hpp"
#include "planar/PlayerScript.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/physics2d.hpp"
#include "platform/renderer.hpp"
#include "presentation/effectController.hpp"

using namespace ok;

namespace {

// The jump figures below rest on this step: a force acts for 0.02 s before the velocity is read.
constexpr float kStep = 0.02f;

// Base for the tests of both figures. Each test describes its scene in a builder and then steps it
// by whole frames; the engine owns every object the tests point to.
struct Planar : ::testing::Test {
    Audio audio;
    std::unique_ptr<Engine> engine;

    // Replaces the engine, which ends the earlier scene, so pointers taken from that one must not
    // be used again. It loads the scene but runs no frame, which lets a test set flags first or
    // check what loading alone has done.
    Scene& build(const std::function<void(Scene&)>& builder) {
        engine = std::make_unique<Engine>(5);
        engine->setAudio(&audio);
        engine->registerScene(0, "planar", [&](Scene& s) { builder(s); });
        engine->loadScene(0);
        return engine->scene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(kStep);
    }
    // Changes the key and runs one frame so that the game sees the change. A press and its release
    // therefore need two calls.
    void tap(Key key, bool down) {
        if (down)
            engine->input().pressKey(key);
        else
            engine->input().releaseKey(key);
        frames(1);
    }
};

// Adds a small limb with a body of its own and no gravity, so it moves only through joints,
// contacts and the forces the scripts apply. The position is relative to the parent.
RigidBody2D& part(Scene& s, const char* name, GameObject* parent, Vec3 at) {
    GameObject& o = s.create(name, parent);
    o.transform().setLocalPosition(at);
    auto& body = o.addComponent<RigidBody2D>();
    body.setGravityScale(0);
    o.addComponent<BoxCollider2D>().setSize({0.2f, 0.2f});
    return body;
}

// Puts the joint on the first object and ties it to the given body. The motor is switched on here,
// but its speed is left for the script under test to choose.
HingeJoint2D& hinge(GameObject& on, RigidBody2D* to) {
    auto& h = on.addComponent<HingeJoint2D>();
    h.setConnectedBody(to);
    h.setUseMotor(true);
    return h;
}

// ---- the planar player ----

struct PlanarPlayer {
    // Pointers into the current scene for the checks to read. The three hinges stay null when the
    // player is made without limbs.
    PlayerController* pc = nullptr;
    RigidBody2D* root = nullptr;
    HingeJoint2D* leftArm = nullptr;
    HingeJoint2D* rightArm = nullptr;
    HingeJoint2D* leg = nullptr;
};

// Without limbs the body alone shows the controller's forces and torques (a limb's hinge pulls on it).
PlanarPlayer makePlayer(Scene& s, const std::string& name, float tiltDegrees = 0, bool limbs = true) {
    PlanarPlayer p;
    GameObject& root = s.create(name);
    root.transform().setEulerAngles({0, 0, tiltDegrees});
    p.root = &root.addComponent<RigidBody2D>();
    p.root->setGravityScale(0);
    p.root->setMass(10);
    root.addComponent<BoxCollider2D>().setSize({0.5f, 1});
    p.pc = &root.addComponent<PlayerController>();
    // The jump force is a multiple of this value, and the jump test uses the same 500 in its
    // arithmetic.
    p.pc->ziplama_factor = 500;
    // A limbless player returns before any hinge is made, so tests that use one may read pc and
    // root only.
    if (!limbs) return p;
    RigidBody2D& la = part(s, "LeftArm", &root, {-0.4f, 0.3f, 0});
    RigidBody2D& ra = part(s, "RightArm", &root, {0.4f, 0.3f, 0});
    // This leg and the head get no hinge here; they are present because freezing and resetting act
    // on the parts by name.
    part(s, "LeftLeg", &root, {-0.15f, -0.7f, 0});
    RigidBody2D& rl = part(s, "RightLeg", &root, {0.15f, -0.7f, 0});
    part(s, "Head", &root, {0, 0.7f, 0});
    p.leftArm = &hinge(root, &la);
    p.rightArm = &hinge(root, &ra);
    // The arm joints sit on the root, but the kicking leg's joint sits on the leg itself and ties
    // back to the root. That is why the controller is given the arms as joints and the leg as an
    // object.
    p.leg = &hinge(rl.gameObject(), p.root);
    p.pc->hingeJoints = {p.leftArm, p.rightArm};
    p.pc->tekmebacak = &rl.gameObject();
    return p;
}

struct MotorCase {
    const char* name;
    bool press;
    float leg, arms; // arms: NAN when a forward's arm hinges are left alone
};

TEST_F(Planar, PressAndReleaseDriveTheLegAndAKeepersArms) {
    // Blue and red mirror each other: a press drives the blue leg at -1100 and the red leg at
    // 1100, and a release reverses both. The arms of a player numbered 1 turn against the leg at
    // 1540, which is 1.4 times 1100.
    const MotorCase cases[] = {
        {"BluePlayer1", true, -1100, 1540}, {"BluePlayer1", false, 1100, -1540},
        {"RedPlayer1", true, 1100, -1540},  {"RedPlayer1", false, -1100, 1540},
        {"BluePlayer2", true, -1100, NAN},  {"RedPlayer2", false, -1100, NAN},
    };
    for (const MotorCase& c : cases) {
        PlanarPlayer p;
        build([&](Scene& s) { p = makePlayer(s, c.name); });
        frames(5); // the first frame's press and release have set every motor
        EXPECT_FLOAT_EQ(p.leg->motor().maxMotorTorque, 400) << c.name;
        if (c.press)
            p.pc->KickHold();
        else
            p.pc->KickRelease();
        EXPECT_FLOAT_EQ(p.leg->motor().motorSpeed, c.leg) << c.name << c.press;
        // NAN compares unequal even to itself, so the marker has to be tested with isnan. For
        // these players the arm speed must still be the untouched 0, and the arm checks below are
        // skipped.
        if (std::isnan(c.arms)) {
            EXPECT_FLOAT_EQ(p.leftArm->motor().motorSpeed, 0) << c.name;
            continue;
        }
        EXPECT_FLOAT_EQ(p.leftArm->motor().motorSpeed, c.arms) << c.name << c.press;
        EXPECT_FLOAT_EQ(p.rightArm->motor().motorSpeed, c.arms) << c.name << c.press;
        EXPECT_FLOAT_EQ(p.leftArm->motor().maxMotorTorque, 70) << c.name;
    }
}

TEST_F(Planar, FirstFrameLeavesTheMotorsAtTheirReleaseSpeedsAndSetsTheCentreOfMass) {
    PlanarPlayer p;
    build([&](Scene& s) { p = makePlayer(s, "BluePlayer1"); });
    // No frame has run yet, so the centre of mass must already be set while the scene loads.
    EXPECT_EQ(p.root->centerOfMass(), (Vec2{0.3f, -1}));
    frames(1);
    EXPECT_FLOAT_EQ(p.leg->motor().motorSpeed, -1100); // pressed
    // Three more frames add 0.06 s, just past the 0.05 s delay of the opening release.
    frames(3);
    EXPECT_FLOAT_EQ(p.leg->motor().motorSpeed, 1100); // released 0.05 s later
}

TEST_F(Planar, SpaceKeyPressesAndReleases) {
    PlanarPlayer p;
    build([&](Scene& s) { p = makePlayer(s, "RedPlayer1"); });
    // Lets the opening press and release finish first; otherwise its delayed release could reverse
    // the motor while the key is being tested.
    frames(5);
    tap(Key::Space, true);
    EXPECT_FLOAT_EQ(p.leg->motor().motorSpeed, 1100);
    tap(Key::Space, false);
    EXPECT_FLOAT_EQ(p.leg->motor().motorSpeed, -1100);
}

TEST_F(Planar, GroundedPressJumpsTheWayTheBodyLeansOncePerCoolDown) {
    // One press and two presses must give the same speed, which shows that the second adds no
    // force during the cool-down.
    for (int presses : {1, 2}) {
        PlanarPlayer p;
        build([&](Scene& s) { p = makePlayer(s, "BluePlayer2", 20, false); });
        frames(5);
        // Clears whatever the opening frames left behind, so the speed read below comes from this
        // jump alone.
        p.root->setVelocity({});
        // The ground flag is set by hand because this scene has neither ground nor foot sensors.
        p.pc->leftOnGround = true;
        for (int i = 0; i < presses; ++i)
            p.pc->KickHold(); // a second one falls in the cool-down
        EXPECT_TRUE(p.pc->jumpOnCD);
        frames(1);
        // (up.x * 1.1, |up.y|) * 500 for one 0.02 s step on a body of mass 10.
        Vec2 v = p.root->velocity();
        // A lean of 20 degrees makes the up vector (-0.342, 0.940). 500 times 0.02 over mass 10 is
        // 1, so the expected speed is -0.342 times 1.1, about -0.376, across and 0.940 up.
        EXPECT_NEAR(v.x, -std::sin(20 * kDeg2Rad) * 1.1f * 500 * kStep / 10, 1e-3) << presses;
        EXPECT_NEAR(v.y, std::cos(20 * kDeg2Rad) * 500 * kStep / 10, 1e-3) << presses;
        // With the frame above this makes 0.12 s since the jump, by when the cool-down must be
        // over.
        frames(5);
        EXPECT_FALSE(p.pc->jumpOnCD);
    }
}

TEST_F(Planar, AirbornePressOnlyMovesTheMotors) {
    PlanarPlayer p;
    build([&](Scene& s) { p = makePlayer(s, "BluePlayer1", 0, false); });
    // The opening press and release are over by now, so the motor speed checked below must come
    // from the press made here.
    frames(5);
    p.root->setVelocity({});
    p.pc->KickHold();
    frames(1);
    EXPECT_FALSE(p.pc->jumpOnCD);
    EXPECT_NEAR(p.root->velocity().y, 0, 1e-3);
    // This player has no hinge to read, so the check looks at the motor settings the controller
    // keeps.
    EXPECT_FLOAT_EQ(p.pc->motor2d.motorSpeed, -1100);
}

TEST_F(Planar, BalanceTurnsAGroundedPlayerBackUpright) {
    struct Case {
        float tilt;
        bool grounded;
        int turn; // -1 clockwise, +1 counter-clockwise, 0 none
    };
    // 30 leans counter-clockwise and must turn back clockwise; 330 is the same lean the other way,
    // -30, and must turn counter-clockwise. Upside down at 180 there is no turn to either side,
    // and a player in the air gets none at any lean tested.
    for (Case c : {Case{30, true, -1}, Case{330, true, 1}, Case{180, true, 0}, Case{30, false, 0}}) {
        PlanarPlayer p;
        build([&](Scene& s) { p = makePlayer(s, "BluePlayer2", c.tilt, false); });
        // Set before the first frame, because the spin is read after that single frame.
        p.pc->leftOnGround = c.grounded;
        p.pc->rightOnGround = c.grounded;
        frames(1);
        float spin = p.root->angularVelocity();
        if (c.turn == 0)
            EXPECT_NEAR(spin, 0, 1e-3) << c.tilt << " " << c.grounded;
        else
            EXPECT_GT(spin * c.turn, 1) << c.tilt;
    }
}

TEST_F(Planar, SpinIsCappedEveryStepEvenInTheAir) {
    for (float spin : {200.0f, -200.0f}) {
        PlanarPlayer p;
        build([&](Scene& s) { p = makePlayer(s, "BluePlayer2"); });
        frames(1);
        p.root->setAngularVelocity(spin);
        // Called directly rather than through a frame, so the cap is read before a physics step or
        // a limb's hinge can alter the spin. No ground flag is set, which covers the airborne
        // case.
        p.pc->fixedUpdate();
        EXPECT_FLOAT_EQ(p.root->angularVelocity(), spin > 0 ? 7 : -7);
    }
}

TEST_F(Planar, FreezeStopsAndHoldsTheBodyUnfreezeLetsItGo) {
    PlanarPlayer p;
    Scene& s = build([&](Scene& sc) { p = makePlayer(sc, "BluePlayer2"); });
    frames(1);
    // The body must be moving before the freeze, or the zero velocity checked below would prove
    // nothing.
    p.root->setVelocity({3, 1});
    p.pc->freezePlayer();
    // These are the names makePlayer gives the limbs. Each limb has its own body, so holding the
    // root alone would leave them free to swing.
    for (const char* name : {"LeftLeg", "RightLeg", "LeftArm", "RightArm", "Head"})
        EXPECT_TRUE(s.findAny(name)->getComponent<RigidBody2D>()->isKinematic()) << name;
    EXPECT_TRUE(p.root->isKinematic());
    EXPECT_EQ(p.root->velocity(), (Vec2{}));
    p.pc->unfreezePlayer();
    EXPECT_FALSE(p.root->isKinematic());
    EXPECT_FALSE(s.findAny("RightLeg")->getComponent<RigidBody2D>()->isKinematic());
}

TEST_F(Planar, ResetStandsThePlayerUpAtRest) {
    PlanarPlayer p;
    Scene& s = build([&](Scene& sc) { p = makePlayer(sc, "BluePlayer2", 40); });
    frames(1);
    p.root->setAngularVelocity(5);
    // The head is bent on its own because the two angles are separate: standing the root upright
    // would leave a 25 degree local bend in place. The root itself starts at a lean of 40 with a
    // spin of 5.
    s.findAny("Head")->transform().setLocalEulerAngles({0, 0, 25});
    p.pc->resetPlayer();
    EXPECT_NEAR(p.root->gameObject().transform().eulerAngles().z, 0, 1e-3);
    EXPECT_NEAR(s.findAny("Head")->transform().localEulerAngles().z, 0, 1e-3);
    EXPECT_FLOAT_EQ(p.root->angularVelocity(), 0);
}

// ---- foot sensors ----

TEST_F(Planar, FootTriggerGroundsItsSideWhileItOverlapsTheGround) {
    PlayerController* pc = nullptr;
    GameObject* player = nullptr;
    build([&](Scene& s) {
        GameObject& ground = s.create("Ground");
        ground.setTag("Ground");
        // The ground's top lies at 0. With the player at 0.5, each foot is centred at 0.05 with
        // half a height of 0.1, so it reaches down to -0.05 and overlaps the ground slightly.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider2D>().setSize({20, 1});
        GameObject& wall = s.create("Wall"); // not ground
        wall.transform().setPosition({5, 0.9f, 0});
        wall.addComponent<BoxCollider2D>().setSize({1, 1});
        player = &s.create("BluePlayer2");
        player->transform().setPosition({0, 0.5f, 0});
        auto& body = player->addComponent<RigidBody2D>();
        body.setGravityScale(0);
        auto& torso = player->addComponent<BoxCollider2D>();
        torso.setSize({0.4f, 0.4f});
        // The raised torso ends at 0.5 above the ground, so nothing but the feet touches it and
        // the flags can come from the sensors alone.
        torso.setOffset({0, 0.2f});
        pc = &player->addComponent<PlayerController>();
        for (bool left : {true, false}) {
            GameObject& foot = s.create(left ? "LeftFoot" : "RightFoot", player);
            foot.transform().setLocalPosition({left ? -0.1f : 0.1f, -0.45f, 0});
            auto& c = foot.addComponent<BoxCollider2D>();
            c.setSize({0.1f, 0.2f});
            c.setIsTrigger(true);
            foot.addComponent<GroundCheck>().isLeft = left;
        }
    });
    frames(2);
    EXPECT_TRUE(pc->leftOnGround);
    EXPECT_TRUE(pc->rightOnGround);
    // Moving the player straight up ends the overlap without a jump; gravity is off, so it stays
    // there.
    player->transform().setPosition({0, 3, 0});
    frames(2);
    EXPECT_FALSE(pc->isGrounded());
    // The wall reaches from 0.4 to 1.4. At this height the feet span 0.95 to 1.15, inside the wall
    // and clear of the ground, while the torso starts at 1.5 and misses it. Touching something
    // without the Ground tag must not count.
    player->transform().setPosition({5, 1.5f, 0}); // feet in the wall
    frames(2);
    EXPECT_FALSE(pc->isGrounded());
}

struct Boxer {
    // Pointers into the current scene. The four arm hinges stay null when the boxer is made
    // without arms.
    PlayerScript* ps = nullptr;
    RigidBody2D* root = nullptr;
    HingeJoint2D *upperRight = nullptr, *lowerRight = nullptr, *upperLeft = nullptr, *lowerLeft = nullptr;
    SpriteRenderer* mouth = nullptr;
};

Boxer makeBoxer(Scene& s, float sign = 1, float tilt = 0, bool arms = true) {
    Boxer b;
    GameObject& root = s.create("Boxer");
    root.transform().setEulerAngles({0, 0, tilt});
    b.root = &root.addComponent<RigidBody2D>();
    b.root->setGravityScale(0);
    b.root->setMass(10);
    root.addComponent<BoxCollider2D>().setSize({0.5f, 1});
    for (bool right : {true, false}) {
        if (!arms) break;
        RigidBody2D& upper = part(s, right ? "RightArm" : "LeftArm", &root, {right ? 0.4f : -0.4f, 0.3f, 0});
        // Both lower arms are called Leg1, so the name alone does not tell them apart; only the
        // upper arm each hangs from does.
        RigidBody2D& lower = part(s, "Leg1", &upper.gameObject(), {0, 0.3f, 0});
        HingeJoint2D& hu = hinge(upper.gameObject(), b.root);
        HingeJoint2D& hl = hinge(lower.gameObject(), &upper);
        (right ? b.upperRight : b.upperLeft) = &hu;
        (right ? b.lowerRight : b.lowerLeft) = &hl;
    }
    GameObject& head = s.create("Head", &root);
    head.transform().setLocalPosition({0, 0.7f, 0});
    GameObject& mouth = s.create("Mouth", &head);
    b.mouth = &mouth.addComponent<SpriteRenderer>();
    b.ps = &root.addComponent<PlayerScript>();
    // These fields are filled in after the component is added but before the first frame, so the
    // starting guard already uses the chosen sign.
    b.ps->sign = sign;
    b.ps->mouths = {"mouthA", "mouthRest", "mouthC"};
    return b;
}

TEST_F(Planar, BoxerStartsInGuardStrikesAndPullsBack) {
    // Every expected motor speed is multiplied by the sign, so one set of numbers covers the boxer
    // facing either way.
    for (float sign : {1.0f, -1.0f}) {
        Boxer b;
        build([&](Scene& s) { b = makeBoxer(s, sign); });
        frames(1);
        EXPECT_EQ(b.root->centerOfMass(), (Vec2{0, -3}));
        // Before any key is pressed the arms are held in guard by slow motors of 100; strikes and
        // pull-backs run at 900 to 1000.
        EXPECT_FLOAT_EQ(b.lowerRight->motor().motorSpeed, -100 * sign);
        EXPECT_FLOAT_EQ(b.upperLeft->motor().motorSpeed, 100 * sign);
        EXPECT_FLOAT_EQ(b.upperLeft->motor().maxMotorTorque, 100);
        tap(Key::Right, true);
        EXPECT_FLOAT_EQ(b.lowerLeft->motor().motorSpeed, 900 * sign);
        EXPECT_FLOAT_EQ(b.upperRight->motor().motorSpeed, -1000 * sign);
        // A strike must show some mouth, but which one is left open. The release must bring back
        // the middle entry of the list.
        EXPECT_NE(b.mouth->sprite, "");
        tap(Key::Right, false);
        EXPECT_FLOAT_EQ(b.lowerRight->motor().motorSpeed, -1000 * sign);
        EXPECT_FLOAT_EQ(b.upperLeft->motor().motorSpeed, 1000 * sign);
        EXPECT_EQ(b.mouth->sprite, "mouthRest");
    }
}

TEST_F(Planar, BoxerJumpsOnlyFromTheGround) {
    for (bool grounded : {true, false}) {
        Boxer b;
        build([&](Scene& s) { b = makeBoxer(s); });
        frames(1);
        b.ps->leftFootOnGround = grounded;
        // Clears the speed gained so far, so that upward motion can come only from the jump.
        b.root->setVelocity({});
        tap(Key::Right, true);
        frames(1);
        // One comparison covers both cases: rising faster than 0.5 must be true on the ground and
        // false in the air.
        EXPECT_EQ(b.root->velocity().y > 0.5f, grounded) << grounded;
    }
}

TEST_F(Planar, BoxerBalancesUnlessKnockedOutAndLogsItsFooting) {
    Boxer b;
    // Made without arms so that no hinge pulls on the body and its spin shows the balancing alone.
    build([&](Scene& s) { b = makeBoxer(s, 1, 30, false); });
    b.ps->rightFootOnGround = true;
    // The capture has to exist before the frames run, or the footing lines logged in them would be
    // missed.
    log::Capture lines;
    frames(3);
    EXPECT_LT(b.root->angularVelocity(), -0.5f); // turning back upright
    EXPECT_TRUE(lines.contains("True"));
    b.root->setAngularVelocity(-100);
    frames(1);
    // The boxer's spin is held at 20 either way of turning as far as tested here, on the clockwise
    // side, against 7 for the planar player.
    EXPECT_FLOAT_EQ(b.root->angularVelocity(), -20);

    b.ps->PunchArrived();
    EXPECT_TRUE(b.ps->knockedOut);
    frames(1); // the last balancing torque is spent
    b.root->setAngularVelocity(0);
    frames(2);
    EXPECT_NEAR(b.root->angularVelocity(), 0, 1e-3); // no balance while reeling
    // 160 frames are 3.2 s, a little beyond the longest knock-out.
    frames(160);                                     // at most 3 s
    EXPECT_FALSE(b.ps->knockedOut);
}

// The tag comparison is case-sensitive, and this figure needs the lower-case form, whereas the
// planar player's foot test above uses Ground with a capital.
TEST_F(Planar, BoxerFeetTouchingLowerCaseGroundOnly) {
    struct Case {
        const char* groundTag;
        bool grounded;
    };
    for (Case c : {Case{"ground", true}, Case{"Ground", false}}) {
        Boxer b;
        GameObject* foot = nullptr;
        build([&](Scene& s) {
            b = makeBoxer(s);
            GameObject& ground = s.create("Floor");
            ground.setTag(c.groundTag);
            // The floor's top is at -4.5. The foot starts at -3 with half a height of 0.1, so it
            // falls 1.4 units before it lands.
            ground.transform().setPosition({0, -5, 0});
            ground.addComponent<BoxCollider2D>().setSize({20, 1});
            foot = &s.create("LeftFoot", &b.root->gameObject());
            foot->transform().setLocalPosition({0, -3, 0});
            auto& body = foot->addComponent<RigidBody2D>();
            body.setGravityScale(1);
            foot->addComponent<BoxCollider2D>().setSize({0.2f, 0.2f});
            // True marks this as the left foot, so the right flag must stay false throughout.
            foot->addComponent<LegGraundCheck>().LeftOrLeg = true;
        });
        frames(60); // the foot drops onto the floor
        EXPECT_EQ(b.ps->leftFootOnGround, c.grounded) << c.groundTag;
        EXPECT_FALSE(b.ps->rightFootOnGround);
        foot->transform().setPosition({0, 5, 0}); // lifted off
        // Without gravity the lifted foot cannot start falling back while the end of the contact
        // is being noticed.
        foot->getComponent<RigidBody2D>()->setGravityScale(0);
        frames(2);
        EXPECT_FALSE(b.ps->leftFootOnGround);
    }
}

TEST_F(Planar, HeadNotesWhetherItsToucherCarriesItsTag) {
    HeadCollider* head = nullptr;
    build([&](Scene& s) {
        GameObject& h = s.create("Head");
        h.addComponent<RigidBody2D>();
        h.addComponent<BoxCollider2D>();
        head = &h.addComponent<HeadCollider>();
        head->tag = "glove";
        // Each box uses one word as both name and tag, with the glove to the left of the head and
        // the wall to its right.
        for (auto [tag, x] : {std::pair{"glove", -3.0f}, {"wall", 3.0f}}) {
            GameObject& o = s.create(tag);
            o.setTag(tag);
            o.transform().setPosition({x, 0, 0});
            o.addComponent<BoxCollider2D>();
        }
    });
    auto& body = *head->gameObject().getComponent<RigidBody2D>();
    body.setGravityScale(0);
    // At 10 units per second a frame covers 0.2, so 20 frames allow 4 units, enough to reach the
    // glove 3 units away.
    body.setVelocity({-10, 0});
    frames(20);
    EXPECT_TRUE(head->lastTouchHadTag);
    // The return trip is longer, from the glove at -3 to the wall at 3, so it gets 40 frames or 8
    // units. The glove comes first because a false result means something only after the flag has
    // been true.
    body.setVelocity({10, 0});
    frames(40);
    EXPECT_FALSE(head->lastTouchHadTag);
}

} // namespace
