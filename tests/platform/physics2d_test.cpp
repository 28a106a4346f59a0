/*
 * Checks the planar physics by building small scenes, advancing them with fixedStep and comparing
 * velocities, positions, joint angles and logged callbacks with worked values. The fixture's
 * helpers create the objects, and a recorder component added to either side of a pair logs what
 * that side is told. Body settings are made before the steps that should feel them, and a
 * transform written between steps counts as a teleport. The hinge tests share a second fixture
 * with a motor-driven wheel on a kinematic base.
 */
#include "platform/physics2d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/time.hpp"

using namespace ok;

namespace {

// Fifty of these steps make one second, so a step is 0.02 s.
constexpr float kDt = Time::kFixedStep;

// Logs each callback as text with the other object's name. Entry collisions are also kept as
// copies, so that a test can look at their details after the step is over.
struct Recorder2D : Component {
    std::vector<std::string> calls;
    std::vector<Collision2D> enters;
    void onCollisionEnter2D(const Collision2D& c) override {
        calls.push_back("enter " + c.gameObject->name());
        enters.push_back(c);
    }
    void onCollisionExit2D(const Collision2D& c) override { calls.push_back("exit " + c.gameObject->name()); }
    void onTriggerEnter2D(Collider2D& c) override {
        calls.push_back("trigger enter " + c.gameObject().name());
    }
    void onTriggerStay2D(Collider2D& c) override { calls.push_back("trigger stay " + c.gameObject().name()); }
    void onTriggerExit2D(Collider2D& c) override { calls.push_back("trigger exit " + c.gameObject().name()); }
    // Matches whole entries, so "enter Top" does not count "trigger enter Top".
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

struct Physics2DTest : ::testing::Test {
    Engine engine;
    // Must stay below engine: members are built in order of declaration, and the scene takes the
    // engine in its constructor.
    Scene scene{engine, "test2d"};

    GameObject& object(const std::string& name, Vec2 at) {
        GameObject& o = scene.create(name);
        o.transform().setPosition({at.x, at.y, 3}); // z is not the planar world's business
        return o;
    }
    GameObject& ground() {
        // The centre is half the box's height below zero, which puts the top face at y = 0. A ball
        // of radius 0.5 therefore rests at y = 0.5.
        GameObject& o = object("Ground", {0, -0.5f});
        o.addComponent<BoxCollider2D>().setSize({20, 1});
        return o;
    }
    GameObject& ball(const std::string& name, Vec2 at, float radius = 0.5f) {
        GameObject& o = object(name, at);
        o.addComponent<CircleCollider2D>().setRadius(radius);
        o.addComponent<RigidBody2D>();
        return o;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i)
            scene.fixedStep();
    }
};

TEST_F(Physics2DTest, ForceActsOverTheStepAndImpulseAtOnce) {
    auto& rb = *ball("Ball", {0, 5}).getComponent<RigidBody2D>();
    rb.setGravityScale(0);
    rb.setMass(2);
    // A force of 4 on mass 2 for 0.02 s adds 0.04 to the velocity. The impulse of 4 below adds 4 /
    // 2 = 2, whatever the step length.
    rb.addForce({4, 0});
    run(1);
    EXPECT_NEAR(rb.velocity().x, 4 * kDt / 2, 1e-5f);
    rb.addForce({0, 4}, ForceMode2D::Impulse);
    run(1);
    EXPECT_NEAR(rb.velocity().y, 2, 1e-5f);
    EXPECT_NEAR(rb.transform().position().z, 3, 1e-6f);
}

TEST_F(Physics2DTest, MovingTheTransformTeleportsTheBody) {
    auto& o = ball("Ball", {0, 5});
    auto& rb = *o.getComponent<RigidBody2D>();
    rb.setGravityScale(0);
    rb.setVelocity({1, 0});
    run(1);
    // The body takes over the written position but keeps its velocity, so the next step ends at x
    // = 10 + 1 * 0.02.
    o.transform().setPosition({10, 2, 3});
    run(1);
    EXPECT_NEAR(o.transform().position().x, 10 + kDt, 1e-4f);
    EXPECT_NEAR(o.transform().position().y, 2, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
}

TEST_F(Physics2DTest, ContactEntersAndExitsOnceOnBothSides) {
    auto& g = ground();
    auto& groundLog = g.addComponent<Recorder2D>();
    auto& o = ball("Top", {0, 2});
    auto& ballLog = o.addComponent<Recorder2D>();
    run(150);
    EXPECT_EQ(ballLog.count("enter Ground"), 1);
    EXPECT_EQ(groundLog.count("enter Top"), 1);
    EXPECT_EQ(ballLog.count("exit Ground"), 0);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    ASSERT_EQ(ballLog.enters.size(), 1u);
    // Each side's collision names the other side: the ball is given the ground's collider, and the
    // ground is given the ball's body.
    EXPECT_EQ(ballLog.enters[0].collider, g.getComponent<Collider2D>());
    EXPECT_EQ(groundLog.enters[0].rigidbody, o.getComponent<RigidBody2D>());
    EXPECT_FALSE(ballLog.enters[0].points.empty());

    // Three steps are enough to report the exit but too few for the ball to fall back from y = 4
    // and enter again.
    o.transform().setPosition({0, 4, 3});
    run(3);
    EXPECT_EQ(ballLog.count("exit Ground"), 1);
    EXPECT_EQ(groundLog.count("exit Top"), 1);
}

TEST_F(Physics2DTest, TriggerReachesBothSidesAndLetsTheBodyThrough) {
    auto& zone = object("Zone", {0, 2});
    zone.addComponent<BoxCollider2D>().setIsTrigger(true);
    auto& zoneLog = zone.addComponent<Recorder2D>();
    auto& o = ball("Top", {0, 4}, 0.25f);
    auto& ballLog = o.addComponent<Recorder2D>();
    auto& rb = *o.getComponent<RigidBody2D>();
    rb.setGravityScale(0);
    rb.setVelocity({0, -2});
    // Three seconds at 2 units per second take the ball from y = 4 to y = -2, right through the
    // zone at y = 2.
    run(150);
    EXPECT_EQ(zoneLog.count("trigger enter Top"), 1);
    EXPECT_EQ(ballLog.count("trigger enter Zone"), 1);
    EXPECT_EQ(zoneLog.count("trigger exit Top"), 1);
    EXPECT_EQ(ballLog.count("trigger exit Zone"), 1);
    EXPECT_GT(zoneLog.count("trigger stay Top"), 20);
    EXPECT_NEAR(rb.velocity().y, -2, 1e-4f);
}

// A base on a kinematic body carries the hinge; the wheel is its connected body.
struct HingeTest : Physics2DTest {
    // Base and wheel share one position, so the wheel turns about its own centre. The motor takes
    // a speed in degrees per second and a torque limit; 1000 is ample for this wheel.
    HingeJoint2D& build() {
        GameObject& base = object("Base", {0, 0});
        base.addComponent<BoxCollider2D>().setSize({0.2f, 0.2f});
        base.addComponent<RigidBody2D>().setBodyType(RigidbodyType2D::Kinematic);
        wheel = &ball("Wheel", {0, 0});
        wheel->getComponent<RigidBody2D>()->setGravityScale(0);
        auto& hinge = base.addComponent<HingeJoint2D>();
        hinge.setConnectedBody(wheel->getComponent<RigidBody2D>());
        hinge.setUseMotor(true);
        hinge.setMotor({90, 1000});
        return hinge;
    }
    GameObject* wheel = nullptr;
};

TEST_F(HingeTest, MotorTurnsTheConnectedBodyAtItsSpeed) {
    HingeJoint2D& hinge = build();
    run(50); // one second
    EXPECT_NEAR(wheel->getComponent<RigidBody2D>()->angularVelocity(), 90, 0.5f);
    EXPECT_NEAR(hinge.jointSpeed(), 90, 0.5f);
    EXPECT_NEAR(hinge.jointAngle(), 90, 3);
    EXPECT_NEAR(wheel->transform().eulerAngles().z, 90, 3);
    EXPECT_NEAR(wheel->transform().position().x, 0, 1e-3f); // held at the anchor

    // Half a second at -180 degrees per second takes back the 90 degrees gained in the first
    // second.
    hinge.setMotor({-180, 1000});
    run(25);
    EXPECT_NEAR(hinge.jointAngle(), 0, 4);
}

TEST_F(HingeTest, WeakMotorCannotTurnAHeavyBodyAtOnce) {
    HingeJoint2D& hinge = build();
    wheel->getComponent<RigidBody2D>()->setMass(50);
    hinge.setMotor({90, 1});
    // A solid disc of mass 50 and radius 0.5 has inertia 6.25, so a torque of 1 adds only about
    // 0.2 degrees per second in this step.
    run(1);
    EXPECT_LT(hinge.jointSpeed(), 10);
}

TEST_F(HingeTest, LimitsStopTheMotor) {
    HingeJoint2D& hinge = build();
    hinge.setUseLimits(true);
    hinge.setLimits({-10, 45});
    // Without the limits, two seconds at 90 degrees per second would turn the wheel by 180
    // degrees.
    run(100);
    EXPECT_NEAR(hinge.jointAngle(), 45, 1.5f);
    hinge.setMotor({-90, 1000});
    run(100);
    EXPECT_NEAR(hinge.jointAngle(), -10, 1.5f);
}

TEST_F(Physics2DTest, HingeToTheWorldTurnsItsOwnBodyTheOtherWay) {
    auto& o = ball("Arm", {1, 1});
    o.getComponent<RigidBody2D>()->setGravityScale(0);
    // No connected body is set, so the other side is the world. The motor turns the other side
    // relative to its owner, and as the world cannot move, the arm turns at -90 instead.
    auto& hinge = o.addComponent<HingeJoint2D>();
    hinge.setUseMotor(true);
    hinge.setMotor({90, 1000});
    run(50);
    EXPECT_NEAR(o.getComponent<RigidBody2D>()->angularVelocity(), -90, 0.5f);
}

TEST_F(Physics2DTest, AreaEffectorPushesBodiesInsideOnly) {
    auto& zone = object("areaEffectorRight", {0, 0});
    auto& box = zone.addComponent<BoxCollider2D>();
    box.setSize({2, 2});
    box.setIsTrigger(true);
    auto& effector = zone.addComponent<AreaEffector2D>();
    // An angle of 90 degrees points along +y, so only the y velocity may grow: ten pushing steps
    // of 0.02 s at 10 give 2.
    effector.setForceAngle(90);
    effector.setForceMagnitude(10);
    auto& inside = *ball("Inside", {0, 0}, 0.1f).getComponent<RigidBody2D>();
    auto& outside = *ball("Outside", {5, 0}, 0.1f).getComponent<RigidBody2D>();
    inside.setGravityScale(0);
    outside.setGravityScale(0);
    run(11); // the first step finds the overlap, ten more push
    EXPECT_NEAR(inside.velocity().y, 10 * kDt * 10, 0.05f);
    EXPECT_NEAR(inside.velocity().x, 0, 1e-4f);
    EXPECT_EQ(outside.velocity().y, 0);
}

} // namespace
