/*
 * Builds small scenes of colliders, rigid bodies and joints, advances them by fixed steps and
 * compares poses, velocities and callbacks with values worked out by hand. The fixture owns an
 * engine and a scene and has helpers that place a floor or a ball; a recording component turns
 * callbacks into strings that the tests count. Changes made through transforms or setters are
 * mostly checked after a further step, because the step is what carries them into the simulation.
 * Tests that loop over cases build a scene for each one, so nothing left by one case can touch the
 * next.
 */
#include "platform/physics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.hpp"

using namespace ok;

namespace {

// Expected speeds and distances are written as multiples of the step, so they hold for whatever
// length it has.
constexpr float kDt = Time::kFixedStep;

// Writes every contact and trigger call it gets as "<call> <other object>".
struct Recorder : Component {
    // Calls are kept in the order they came, so back() tells the latest state of a contact and the
    // size shows whether anything at all was reported since an earlier look.
    std::vector<std::string> calls;
    std::vector<Collision> enters;
    void onCollisionEnter(const Collision& c) override {
        calls.push_back("enter " + c.gameObject->name());
        enters.push_back(c);
    }
    void onCollisionStay(const Collision& c) override {
        calls.push_back("stay " + c.gameObject->name());
        lastStay = c;
    }
    // Overwritten by each stay call, so after a run it holds the contact points of the last one.
    // It keeps its default value if no stay ever came, which is why one test asserts that its
    // contacts are not empty before looping over them.
    Collision lastStay;
    void onCollisionExit(const Collision& c) override { calls.push_back("exit " + c.gameObject->name()); }
    void onTriggerEnter(Collider& c) override { calls.push_back("trigger enter " + c.gameObject().name()); }
    void onTriggerStay(Collider& c) override { calls.push_back("trigger stay " + c.gameObject().name()); }
    void onTriggerExit(Collider& c) override { calls.push_back("trigger exit " + c.gameObject().name()); }
    // Compares whole strings, so "enter Ball" does not count "trigger enter Ball".
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// Googletest makes a new fixture for each test, so every test starts with an empty scene. The
// engine must stay declared before the scene: the scene is built with a reference to it and is
// destroyed first.
struct PhysicsTest : ::testing::Test {
    Engine engine;
    Scene scene{engine, "test"};

    // The position is in world space even with a parent: a foot placed at y = 2 under a root at y
    // = 3 hangs 1 below it.
    GameObject& object(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
        GameObject& o = scene.create(name, parent);
        o.transform().setPosition(position);
        return o;
    }
    // A static floor whose top face is at y = 0.
    GameObject& floor(const std::string& name = "Floor") {
        // The centre sits half the box's height of 1 below zero. Without a RigidBody the collider
        // is static, and the ball's collision with it reports a null rigidbody.
        GameObject& o = object(name, {0, -0.5f, 0});
        o.addComponent<BoxCollider>().setSize({20, 1, 20});
        return o;
    }
    // A ball rests with its centre one radius above the floor, so with the default radius the
    // tests expect y = 0.5 once it has settled.
    GameObject& ball(const std::string& name, Vec3 position, float radius = 0.5f) {
        GameObject& o = object(name, position);
        o.addComponent<SphereCollider>().setRadius(radius);
        o.addComponent<RigidBody>();
        return o;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i)
            scene.fixedStep();
    }
};

// ---- forces ----

struct ForceCase {
    ForceMode mode;
    float expectedFactor; // velocity change per unit force for mass 2 over one step
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Gravity and angular drag are switched off so that the force and the torque are the only things
// that change the velocities. The step before them lets the measured step start from a body that
// is already being simulated and is still at rest.
TEST_P(ForceModeTest, OneStepChangesVelocityByTheModesFactor) {
    auto [mode, factor] = GetParam();
    GameObject& o = ball("Ball", {0, 10, 0});
    auto& rb = *o.getComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setMass(2);
    rb.setAngularDrag(0);
    run(1);
    rb.addForce({3, 0, -6}, mode);
    rb.addTorque({0, 0.5f, 0}, mode);
    run(1);
    EXPECT_NEAR(rb.velocity().x, 3 * factor, 1e-5f);
    EXPECT_NEAR(rb.velocity().z, -6 * factor, 1e-5f);
    // A solid sphere of mass m and radius r has inertia 2/5 m r^2 = 0.2 here.
    float inertiaFactor = mode == ForceMode::Force || mode == ForceMode::Impulse ? factor * 2 / 0.2f : factor;
    // The factor for linear motion already holds the division by mass, so for Force and Impulse it
    // is multiplied by 2 to undo that and then divided by the inertia. For Impulse that is 0.5 * 2
    // / 0.2 = 5, and a torque of 0.5 gives 2.5 radians per second. The other two modes ignore
    // inertia as they ignore mass.
    EXPECT_NEAR(rb.angularVelocity().y, 0.5f * inertiaFactor, 1e-4f);
    // Forces are spent by the step they act in.
    Vec3 after = rb.velocity();
    run(1);
    EXPECT_NEAR((rb.velocity() - after).length(), 0, 1e-6f);
}

// Force is scaled by the step and divided by the mass of 2, Acceleration is only scaled by the
// step, Impulse is only divided by the mass, and VelocityChange is taken as it is. A force of 3
// along x thus gives 1.5 as an Impulse and 3 as a VelocityChange.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Force, kDt / 2},
                                           ForceCase{ForceMode::Acceleration, kDt},
                                           ForceCase{ForceMode::Impulse, 1 / 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 1}));

// One step from rest adds gravity times the step. The spin of 10 is cut to the maximum of 3 by the
// time the step ends, and the limit applies to the length of the angular velocity.
TEST_F(PhysicsTest, GravityAndMaximumAngularVelocity) {
    auto& rb = *ball("Ball", {0, 10, 0}).getComponent<RigidBody>();
    rb.setMaxAngularVelocity(3);
    rb.setAngularVelocity({0, 0, 10});
    run(1);
    EXPECT_NEAR(rb.velocity().y, -9.81f * kDt, 1e-5f);
    EXPECT_NEAR(rb.angularVelocity().length(), 3, 1e-4f);
}

// ---- transforms ----

TEST_F(PhysicsTest, MovingTheTransformTeleportsAndKeepsVelocity) {
    GameObject& root = object("Root", {0, 0, 0});
    GameObject& o = ball("Ball", {0, 5, 0});
    o.transform().setParent(&root.transform());
    auto& rb = *o.getComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    run(1);
    EXPECT_NEAR(o.transform().position().x, kDt, 1e-5f);

    // The jump must not be taken for motion: the next step starts at x = 10 and adds one step's
    // travel at the old speed of 1, and the velocity stays 1 instead of growing with the distance
    // jumped.
    o.transform().setPosition({10, 5, 0});
    run(1);
    EXPECT_NEAR(o.transform().position().x, 10 + kDt, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-6f);

    // Moving a parent moves the child body with it.
    root.transform().setPosition({0, 0, 100});
    // The root's move adds 100 along z, while x gains just one more step's travel, so the move up
    // the hierarchy and the body's own motion add up without disturbing each other.
    run(1);
    EXPECT_NEAR(o.transform().position().z, 100, 1e-4f);
    EXPECT_NEAR(o.transform().position().x, 10 + 2 * kDt, 1e-4f);
}

TEST_F(PhysicsTest, KinematicSwitchDropsVelocityAndFollowsTheTransform) {
    auto& o = ball("Ball", {0, 5, 0});
    auto& rb = *o.getComponent<RigidBody>();
    rb.setVelocity({4, 2, 0});
    run(3);
    // The velocity reads zero right after the switch, before any step. From then on the pose
    // belongs to the transform: gravity does not move the body, and a position set by hand comes
    // back exactly, hence the comparisons without a tolerance.
    rb.setIsKinematic(true);
    EXPECT_EQ(rb.velocity(), Vec3{});
    Vec3 held = o.transform().position();
    run(5);
    EXPECT_EQ(o.transform().position(), held);
    o.transform().setPosition({1, 7, 0});
    run(1);
    EXPECT_EQ(o.transform().position(), (Vec3{1, 7, 0}));

    // The body starts again from rest. One step later it has gravity's share alone: neither the
    // old sideways speed of 4 nor the jump to (1, 7, 0) turns into velocity.
    rb.setIsKinematic(false);
    run(1);
    EXPECT_NEAR(rb.velocity().y, -9.81f * kDt, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-6f);
}

TEST_F(PhysicsTest, InterpolationBlendsTheLastTwoSteps) {
    auto& o = ball("Ball", {0, 5, 0});
    auto& rb = *o.getComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    rb.setInterpolation(true);
    run(2);
    // After two steps at speed 1 the last two positions are one and two steps' travel along x, and
    // halfway between them is 1.5. With interpolation off, the fraction is ignored and the current
    // position is returned.
    EXPECT_NEAR(rb.interpolatedPosition(0.5f).x, 1.5f * kDt, 1e-5f);
    rb.setInterpolation(false);
    EXPECT_EQ(rb.interpolatedPosition(0.5f), o.transform().position());
}

TEST_F(PhysicsTest, ScaleChangeResizesTheCollider) {
    floor();
    auto& o = ball("Ball", {0, 0.5f, 0});
    run(60);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    // Doubling the scale makes the radius 1 while the centre is still at 0.5, so the ball now
    // reaches half a unit into the floor. The solver has to lift a body already at rest until its
    // centre is one new radius up.
    o.transform().setLocalScale({2, 2, 2});
    run(120);
    EXPECT_NEAR(o.transform().position().y, 1.0f, 0.02f);
}

// A static box on the third level of a hierarchy, its top found by a ray from above: a change of a
// scale it inherits, or of where it hangs, reshapes it, and so does a second change after a step.
// "Big" is scaled from the start, so moving the box under it is the only fresh change.
// Whatever moves a body's transform between steps, itself or anything above it, the step starts there.
TEST_F(PhysicsTest, EveryKindOfMoveUpTheHierarchyReachesTheBody) {
    // The moves are lambdas without captures, which is what lets them convert to plain function
    // pointers, so the objects they act on are handed in through this struct.
    struct Objects {
        GameObject &root, &holder, &ball, &elsewhere;
    };
    struct Case {
        const char* name;
        void (*move)(Objects&);
    };
    const Case cases[] = {
        {"its own local position",
         [](Objects& o) {
             o.ball.transform().setLocalPosition({0, 7, 0});
         }},
        {"its own pose",
         [](Objects& o) {
             o.ball.transform().setPositionAndRotation({3, 2, 1}, Quat::euler({0, 40, 0}));
         }},
        {"its parent's local position",
         [](Objects& o) {
             o.holder.transform().setLocalPosition({0, 0, 4});
         }},
        {"the root's turn",
         [](Objects& o) {
             o.root.transform().setLocalEulerAngles({0, 90, 0});
         }},
        {"the root's local rotation",
         [](Objects& o) {
             o.root.transform().setLocalRotation(Quat::euler({20, 0, 0}));
         }},
        {"the root's scale",
         [](Objects& o) {
             o.root.transform().setLocalScale({2, 2, 2});
         }},
        {"a new parent", [](Objects& o) { o.holder.transform().setParent(&o.elsewhere.transform(), false); }},
    };
    for (const Case& c : cases) {
        Scene fresh{engine, c.name};
        GameObject& root = fresh.create("Root");
        GameObject& holder = fresh.create("Holder", &root);
        GameObject& ball = fresh.create("Ball", &holder);
        ball.transform().setLocalPosition({0, 5, 0});
        ball.addComponent<SphereCollider>();
        auto& rb = ball.addComponent<RigidBody>();
        rb.setUseGravity(false);
        // The velocity is in world space. Turning the root by 90 degrees or scaling it by 2
        // changes where the ball is, but neither the direction nor the length of its next step.
        rb.setVelocity({1, 0, 0});
        GameObject& elsewhere = fresh.create("Elsewhere");
        elsewhere.transform().setPosition({-30, 0, 0});
        Objects objects{root, holder, ball, elsewhere};
        for (int i = 0; i < 3; ++i)
            fresh.fixedStep();
        c.move(objects);
        // Read after the change and before the step. Had the step started from the pose the body
        // held before the change, the drift would contain the whole jump instead of one step's
        // travel along x.
        Vec3 moved = ball.transform().position();
        fresh.fixedStep();
        Vec3 drift = ball.transform().position() - moved;
        EXPECT_NEAR(drift.x, kDt, 1e-4f) << c.name;
        EXPECT_NEAR(drift.y, 0, 1e-4f) << c.name;
        EXPECT_NEAR(drift.z, 0, 1e-4f) << c.name;
    }
}

TEST_F(PhysicsTest, ScaleChangesUpTheHierarchyReshapeTheCollider) {
    struct Objects {
        GameObject &root, &holder, &part, &big;
    };
    using Change = void (*)(Objects&, float);
    struct Case {
        const char* name;
        Change change; // to a height of 2, then of 3
    };
    const Case cases[] = {
        {"its own",
         [](Objects& o, float s) {
             o.part.transform().setLocalScale({1, s, 1});
         }},
        {"its parent's",
         [](Objects& o, float s) {
             o.holder.transform().setLocalScale({1, s, 1});
         }},
        {"the root's",
         [](Objects& o, float s) {
             o.root.transform().setLocalScale({s, s, s});
         }},
        {"moved under a scaled object, which then grows",
         [](Objects& o, float s) {
             // The first change hangs the part under an object whose height scale is already 2,
             // and passing false makes the part take that scale on. The second change then scales
             // that new parent to 3.
             if (s == 2)
                 o.part.transform().setParent(&o.big.transform(), false);
             else
                 o.big.transform().setLocalScale({1, s, 1});
         }},
    };
    for (const Case& c : cases) {
        Scene fresh{engine, c.name};
        GameObject& root = fresh.create("Root");
        GameObject& holder = fresh.create("Holder", &root);
        GameObject& part = fresh.create("Part", &holder);
        part.addComponent<BoxCollider>().setSize({1, 1, 1});
        GameObject& big = fresh.create("Big");
        big.transform().setLocalScale({1, 2, 1});
        Objects objects{root, holder, part, big};
        // Steps once so that the new scale has reached the collider, then measures with a ray from
        // y = 10 straight down: a distance of 9.5 means a top at 0.5. A miss gives -1, which
        // matches no expected height. The box is centred on y = 0, so heights of 2 and 3 put its
        // top at 1 and 1.5.
        auto top = [&] {
            fresh.fixedStep();
            auto hit = fresh.physics().raycast({0, 10, 0}, {0, -1, 0});
            return hit ? 10 - hit->distance : -1;
        };
        EXPECT_NEAR(top(), 0.5f, 1e-3f) << c.name;
        c.change(objects, 2);
        EXPECT_NEAR(top(), 1, 1e-3f) << c.name << ", to 2";
        c.change(objects, 3);
        EXPECT_NEAR(top(), 1.5f, 1e-3f) << c.name << ", to 3";
    }
}

// ---- contacts ----

TEST_F(PhysicsTest, BallOnFloorEntersOnceStaysAndExitsOnce) {
    auto& ground = floor();
    auto& groundLog = ground.addComponent<Recorder>();
    auto& o = ball("Ball", {0, 2, 0});
    auto& ballLog = o.addComponent<Recorder>();
    run(200); // falls, settles, goes to sleep
    EXPECT_EQ(ballLog.count("enter Floor"), 1);
    EXPECT_EQ(groundLog.count("enter Ball"), 1);
    EXPECT_EQ(ballLog.count("exit Floor"), 0);
    // Coming to rest and falling asleep must not look like the end of the contact: the last call
    // on both sides is still a stay.
    EXPECT_EQ(ballLog.calls.back(), "stay Floor");
    EXPECT_EQ(groundLog.calls.back(), "stay Ball");

    const Collision& hit = ballLog.enters.front();
    EXPECT_EQ(hit.collider, ground.getComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The relative velocity is the other object's as seen from the receiver, so for the ball it
    // points up. The ball falls 1.5 units before it touches, which gives about the square root of
    // 2 * 9.81 * 1.5, or 5.4.
    EXPECT_GT(hit.relativeVelocity.y, 3); // the floor comes up at the falling ball
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f); // from the floor towards the ball
    EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.05f);
    // Each side gets the contact from its own point of view: the floor sees the normal reversed,
    // and the ball's body as the other rigidbody.
    EXPECT_NEAR(groundLog.enters.front().contacts[0].normal.y, -1, 1e-3f);
    EXPECT_EQ(groundLog.enters.front().rigidbody, o.getComponent<RigidBody>());

    // Lifting the ball ends the contact with one exit on each side. It then falls back, so the
    // second landing adds an enter but no further exit.
    o.transform().setPosition({0, 3, 0});
    run(5);
    EXPECT_EQ(ballLog.count("exit Floor"), 1);
    EXPECT_EQ(groundLog.count("exit Ball"), 1);
    run(100);
    EXPECT_EQ(ballLog.count("enter Floor"), 2);
    EXPECT_EQ(ballLog.count("exit Floor"), 1);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheBodyAndReportToIt) {
    floor();
    GameObject& root = object("Root", {0, 3, 0});
    auto& rb = root.addComponent<RigidBody>();
    rb.setCenterOfMass({0, -1, 0}); // down in the foot, so the body stands
    auto& rootLog = root.addComponent<Recorder>();
    // The collider sits on a child while the body and the recorder are on the root. The collider
    // still finds the body above it, and the contact is reported to the root.
    GameObject& foot = object("Foot", {0, 2, 0}, &root);
    foot.addComponent<BoxCollider>().setSize({1, 0.5f, 1});
    run(150);
    // The foot's centre is 1 below the root and its sole another 0.25, so the root stands at 1.25.
    // The centre of mass, set 1 below the root, ends at 0.25.
    EXPECT_NEAR(root.transform().position().y, 1.25f, 0.03f);
    EXPECT_NEAR(rb.worldCenterOfMass().y, 0.25f, 0.03f);
    EXPECT_EQ(foot.getComponent<Collider>()->attachedRigidbody(), &rb);
    EXPECT_EQ(rootLog.count("enter Floor"), 1);
}

// A body of two feet meets the floor foot by foot, with the body on either side of the pair (the
// side follows which of the two was made first).
class TwoFootedBodyTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoFootedBodyTest, StandsOnBothFeetAndLeavesOnceLifted) {
    const bool floorFirst = GetParam();
    // Which object is made first decides the side of the pair the body is on. The pointer stays
    // null until the floor exists, and for the second order the floor is made only after both
    // feet.
    GameObject* ground = floorFirst ? &floor() : nullptr;
    GameObject& root = object("Root", {0, 2, 0});
    root.addComponent<RigidBody>().setCenterOfMass({0, -1, 0});
    auto& rootLog = root.addComponent<Recorder>();
    for (float x : {-1.0f, 1.0f})
        object(x < 0 ? "Left" : "Right", {x, 1, 0}, &root)
            .addComponent<BoxCollider>()
            .setSize({0.5f, 0.5f, 0.5f});
    if (!ground) ground = &floor();
    auto& groundLog = ground->addComponent<Recorder>();
    run(150);
    EXPECT_NEAR(root.transform().position().y, 1.25f, 0.03f); // the feet's soles on the floor
    EXPECT_NEAR(root.transform().rotation().w, 1, 1e-3f);     // level: neither foot sinks
    // The other side names the object that carries the collider, not the one with the body, so the
    // floor tells the left foot from the right, and each foot has an enter and an exit of its own.
    EXPECT_EQ(groundLog.count("enter Left"), 1);
    EXPECT_EQ(groundLog.count("enter Right"), 1);
    ASSERT_FALSE(rootLog.lastStay.contacts.empty());
    for (const ContactPoint& p : rootLog.lastStay.contacts) {
        // A foot is 0.5 wide and centred at 1 from the middle, so its contacts lie between 0.75
        // and 1.25. Points nearer the middle would belong to neither foot.
        EXPECT_NEAR(std::abs(p.point.x), 1, 0.3f); // under a foot
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);         // from the floor up
    }

    root.transform().setPosition({0, 4, 0});
    run(5);
    EXPECT_EQ(rootLog.count("exit Floor"), 2); // one for each foot
    EXPECT_EQ(groundLog.count("exit Left"), 1);
    EXPECT_EQ(groundLog.count("exit Right"), 1);
}

INSTANTIATE_TEST_SUITE_P(EitherSideOfThePair, TwoFootedBodyTest, ::testing::Bool());

TEST_F(PhysicsTest, DestroyedObjectLeavesSilently) {
    auto& ground = floor();
    auto& groundLog = ground.addComponent<Recorder>();
    auto& o = ball("Ball", {0, 0.5f, 0});
    run(10);
    ASSERT_EQ(groundLog.count("enter Ball"), 1);
    size_t calls = groundLog.calls.size();
    // Destroying takes effect in the flush. The floor's list must not grow at all afterwards, so
    // there is neither an exit for the vanished ball nor another stay.
    scene.destroy(o);
    scene.flushDestroyed();
    run(5);
    EXPECT_EQ(groundLog.calls.size(), calls);
}

TEST_F(PhysicsTest, RaycastHitsTheNearestSolidCollider) {
    auto& ground = floor();
    // The zone spans y = 1.5 to 2.5, right in the path of the downward ray. If triggers counted,
    // the ray would stop at a distance of 2.5 instead of 5 at the floor.
    object("Zone", {0, 2, 0}).addComponent<BoxCollider>().setIsTrigger(true);
    auto& o = ball("Ball", {3, 0.5f, 0});
    auto down = scene.physics().raycast({0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider, ground.getComponent<Collider>());
    EXPECT_NEAR(down->distance, 5, 1e-3f);
    EXPECT_NEAR(down->normal.y, 1, 1e-4f);
    // The ball's centre is at x = 3 and its radius is 0.5, so a ray along its middle from the left
    // meets it at 2.5. No step has run in this test: rays find colliders as soon as they have been
    // added.
    auto across = scene.physics().raycast({-5, 0.5f, 0}, {1, 0, 0});
    ASSERT_TRUE(across);
    EXPECT_EQ(across->rigidbody, o.getComponent<RigidBody>());
    EXPECT_NEAR(across->point.x, 2.5f, 1e-3f);
    EXPECT_FALSE(scene.physics().raycast({0, 5, 0}, {0, 1, 0}));
}

TEST_F(PhysicsTest, DeactivationLeavesSilentlyAndReactivationComesBack) {
    auto& ground = floor();
    auto& o = ball("Ball", {0, 0.5f, 0});
    auto& log = o.addComponent<Recorder>();
    run(20);
    ASSERT_EQ(log.count("enter Floor"), 1);
    // Switching the floor off sends no exit to the ball, but the support is gone and the ball
    // drops through.
    ground.setActive(false);
    run(20);
    EXPECT_EQ(log.count("exit Floor"), 0);
    EXPECT_LT(o.transform().position().y, 0); // nothing holds it up any more
    o.transform().setPosition({0, 0.5f, 0});
    // The speed gained in the fall is cleared along with the position, so the ball is simply set
    // back on the floor. The contact then begins anew and gives a second enter.
    o.getComponent<RigidBody>()->setVelocity({});
    ground.setActive(true);
    run(20);
    EXPECT_EQ(log.count("enter Floor"), 2);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, TriggersReachBothObjectsAndDoNotPush) {
    auto& zone = object("Zone", {0, 2, 0});
    zone.addComponent<BoxCollider>().setIsTrigger(true);
    auto& zoneLog = zone.addComponent<Recorder>();
    auto& o = ball("Ball", {0, 4, 0}, 0.25f);
    auto& ballLog = o.addComponent<Recorder>();
    auto& rb = *o.getComponent<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({0, -2, 0});
    run(150); // crosses the whole unit box and leaves it
    EXPECT_EQ(zoneLog.count("trigger enter Ball"), 1);
    EXPECT_EQ(ballLog.count("trigger enter Zone"), 1);
    EXPECT_EQ(zoneLog.count("trigger exit Ball"), 1);
    EXPECT_EQ(ballLog.count("trigger exit Zone"), 1);
    // Overlap lasts while the ball (radius 0.25) is within 0.75 of the centre: 1.5 units at 2 per second.
    EXPECT_NEAR(zoneLog.count("trigger stay Ball"), 1.5f / 2 / kDt, 2);
    // Passing through leaves the speed as it was, and the zone gets trigger calls only, not
    // collision calls.
    EXPECT_NEAR(rb.velocity().y, -2, 1e-5f);
    EXPECT_EQ(zoneLog.count("enter Ball"), 0);
}

TEST_F(PhysicsTest, MovedStaticTriggerFindsASleepingBody) {
    floor();
    auto& o = ball("Ball", {0, 0.5f, 0});
    auto& ballLog = o.addComponent<Recorder>();
    auto& zone = object("Zone", {5, 0.5f, 0});
    zone.addComponent<SphereCollider>().setIsTrigger(true);
    run(200);
    ASSERT_TRUE(o.getComponent<RigidBody>()->isSleeping());
    EXPECT_EQ(ballLog.count("trigger enter Zone"), 0);
    // Neither object would start a contact by itself: the zone has no body and the ball is asleep.
    // Moving the zone's transform onto the ball must still give the trigger call in the very next
    // step.
    zone.transform().setPosition({0, 0.5f, 0});
    run(1);
    EXPECT_EQ(ballLog.count("trigger enter Zone"), 1);
}

// A kinematic body is massless to Bullet as a static one is, but moves every step it is moved: it
// meets what it is walked into, a trigger or a resting body, wherever it started.
TEST_F(PhysicsTest, AKinematicBodyWalkedAcrossMeetsWhatItReaches) {
    const struct {
        const char* what;
        bool trigger;
        const char* expected;
    } cases[] = {{"a trigger", true, "trigger enter Target"}, {"a resting body", false, "enter Target"}};
    for (const auto& c : cases) {
        Scene s{engine, c.what};
        GameObject& target = s.create("Target");
        target.transform().setPosition({0, 0.5f, 0});
        target.addComponent<SphereCollider>().setIsTrigger(c.trigger);
        // There is no floor in this scene, so the target would fall out of the mover's path if
        // gravity acted on it.
        if (!c.trigger) target.addComponent<RigidBody>().setUseGravity(false);
        GameObject& mover = s.create("Mover");
        mover.transform().setPosition({6, 0.5f, 0});
        mover.addComponent<SphereCollider>();
        mover.addComponent<RigidBody>().setIsKinematic(true);
        auto& log = mover.addComponent<Recorder>();
        // Walks from 6 down to 0.25 by setting the position before each step. The spheres have a
        // radius of 0.5 each and touch when the centres are 1 apart, so the overlap begins near
        // the end of the walk and must be reported once.
        for (float x = 6; x > 0; x -= 0.25f) {
            mover.transform().setPosition({x, 0.5f, 0});
            s.fixedStep();
        }
        EXPECT_EQ(log.count(c.expected), 1) << c.what;
    }
}

// A box that only moves in the pitch plane (a figure's part) rests on one corner of each pair side by
// side along x, which holds it in that plane as both do; any other box rests on all four corners.
TEST_F(PhysicsTest, ABoxHeldToThePitchPlaneRestsOnHalfItsCorners) {
    // With x locked and no turning about y or z, the body can still move in y and z and pitch
    // about x.
    const unsigned planar = kFreezePositionX | kFreezeRotationY | kFreezeRotationZ;
    const struct {
        const char* what;
        unsigned frozen;
        Vec3 turn; // degrees, as it is dropped
        size_t points;
    } cases[] = {{"free", kFreezeNone, {}, 4},
                 {"held in x only", kFreezePositionX, {}, 4},
                 {"in the pitch plane", planar, {}, 2},
                 {"in the pitch plane, turned half a turn", planar, {0, 180, 0}, 2},
                 {"in the pitch plane, pitched onto an edge", planar, {30, 0, 0}, 2}};
    for (const auto& c : cases) {
        Scene s{engine, c.what};
        GameObject& ground = s.create("Floor");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().setSize({20, 1, 20});
        GameObject& box = s.create("Box");
        box.transform().setPosition({0, 1, 0});
        box.transform().setRotation(Quat::euler(c.turn));
        box.addComponent<BoxCollider>();
        box.addComponent<RigidBody>().setConstraints(c.frozen);
        auto& log = box.addComponent<Recorder>();
        for (int step = 0; step < 100; ++step)
            s.fixedStep();
        EXPECT_EQ(log.lastStay.contacts.size(), c.points) << c.what;
        EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f) << c.what << ": settles flat on a face";
        EXPECT_NEAR(box.getComponent<RigidBody>()->velocity().y, 0, 0.05f) << c.what;
    }
}

struct BounceCase {
    // Changing the value in mid-air shows whether the bounce reads the material as it is at the
    // landing or as it was when it was assigned.
    float before, after; // ball bounciness while falling, and set just before it lands
    float minApex, maxApex;
};

class BounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, BouncinessChangedAtRunTimeActsOnTheNextBounce) {
    auto [before, after, minApex, maxApex] = GetParam();
    floor();
    auto& o = ball("Ball", {0, 3.5f, 0});
    // The test and the collider share one material object, so a later write through this pointer
    // reaches the collider without another setMaterial. The Maximum rule keeps a less bouncy floor
    // from damping the ball's value.
    auto material = std::make_shared<PhysicMaterial>();
    material->bounciness = before;
    material->bounceCombine = PhysicMaterialCombine::Maximum;
    o.getComponent<Collider>()->setMaterial(material);
    run(30); // about 1.1 m down: still in the air
    material->bounciness = after;
    float apex = 0;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        run(1);
        float y = o.transform().position().y - 0.5f;
        // Upward speed is the sign that the ball has hit the floor. Without waiting for it, the
        // height left over from the fall would be taken for the apex. The height is that of the
        // ball's lowest point, hence the 0.5 taken off.
        if (o.getComponent<RigidBody>()->velocity().y > 0) landed = true;
        if (landed) apex = std::max(apex, y);
    }
    EXPECT_GE(apex, minApex);
    EXPECT_LE(apex, maxApex);
}

// The ball's underside starts 3 above the floor. With 0.9 it would ideally return to 0.9 * 0.9 * 3
// = 2.43, which the range of 1.6 to 3 allows for. With 0 it must stay down, even if it was bouncy
// while falling.
INSTANTIATE_TEST_SUITE_P(Changes, BounceTest,
                         ::testing::Values(BounceCase{0, 0, 0, 0.05f}, BounceCase{0, 0.9f, 1.6f, 3.0f},
                                           BounceCase{0.9f, 0, 0, 0.05f}));

// ---- filtering ----

enum class Filter { None, IgnoredPair, SameGroup, OtherGroups };

class FilterTest : public PhysicsTest, public ::testing::WithParamInterface<Filter> {};

TEST_P(FilterTest, FilteredPairsPassThroughEachOther) {
    Filter filter = GetParam();
    auto& ground = floor();
    auto& o = ball("Limb", {0, 0.5f, 0});
    Collider& floorCollider = *ground.getComponent<Collider>();
    Collider& limb = *o.getComponent<Collider>();
    // The filter is applied to a pair already in contact, so it must take effect on that contact
    // and not just on pairs formed later.
    run(30); // resting on the floor, the pair is cached
    ASSERT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    switch (filter) {
    // Both colliders keep the group they start with and go on colliding, so that default does not
    // count as a shared group.
    case Filter::None:
        break;
    case Filter::IgnoredPair:
        scene.physics().ignoreCollision(limb, floorCollider);
        break;
    case Filter::SameGroup:
        limb.setCollisionGroup(3);
        floorCollider.setCollisionGroup(3);
        break;
    case Filter::OtherGroups:
        limb.setCollisionGroup(3);
        floorCollider.setCollisionGroup(4);
        break;
    }
    run(30);
    bool passes = filter == Filter::IgnoredPair || filter == Filter::SameGroup;
    // The ball had its centre at 0.5, so a centre below the floor's top means it fell through. The
    // query must agree for a shared group as well as for a pair that was ignored by name.
    EXPECT_EQ(o.transform().position().y < 0, passes);
    EXPECT_EQ(scene.physics().isIgnoringCollision(limb, floorCollider), passes);
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterTest,
                         ::testing::Values(Filter::None, Filter::IgnoredPair, Filter::SameGroup,
                                           Filter::OtherGroups));

// Shared groups are refused when the broadphase first pairs two bodies, so leaving a group must let
// the pair be made again.
TEST_F(PhysicsTest, IgnoringCanBeUndone) {
    struct Case {
        const char* what;
        // The flag switches the filter on or off, so one test body can cover both ways of
        // ignoring.
        std::function<void(Collider&, Collider&, bool)> ignore;
    };
    const Case cases[] = {
        {"an ignored pair",
         [](Collider& a, Collider& b, bool on) { a.scene().physics().ignoreCollision(a, b, on); }},
        {"a shared group",
         [](Collider& a, Collider& b, bool on) {
             a.setCollisionGroup(3);
             // Only the second collider changes groups: 3 joins the first one, 4 leaves it again.
             b.setCollisionGroup(on ? 3 : 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(engine, c.what);
        GameObject& ground = s.create("Floor");
        ground.transform().setPosition({0, -0.5f, 0});
        Collider& floorCollider = ground.addComponent<BoxCollider>();
        static_cast<BoxCollider&>(floorCollider).setSize({20, 1, 20});
        GameObject& o = s.create("Ball");
        o.transform().setPosition({0, 0.5f, 0});
        Collider& ballCollider = o.addComponent<SphereCollider>();
        o.addComponent<RigidBody>();
        auto steps = [&s](int n) {
            for (int i = 0; i < n; ++i)
                s.fixedStep();
        };
        // Set before the first step, so the pair is already refused when the two bodies are first
        // brought together.
        c.ignore(ballCollider, floorCollider, true);
        steps(5);
        EXPECT_LT(o.transform().position().y, 0.5f) << "falling through";
        c.ignore(ballCollider, floorCollider, false);
        // The ball has sunk into the floor by now. It is put back above it, so coming to rest at
        // 0.5 can only mean that the pair collides again.
        o.transform().setPosition({0, 1, 0});
        steps(100);
        EXPECT_NEAR(o.transform().position().y, 0.5f, 0.02f);
    }
}

TEST_F(PhysicsTest, JoinedBodiesIgnoreEachOtherUnlessAsked) {
    for (bool enable : {false, true}) {
        Scene s(engine, "joined");
        GameObject& a = s.create("A");
        a.addComponent<BoxCollider>();
        a.addComponent<RigidBody>().setIsKinematic(true);
        GameObject& b = s.create("B");
        // The boxes overlap from the start, so if the pair may collide the enter comes without any
        // motion being needed. A is kinematic and B has no gravity.
        b.transform().setPosition({0.5f, 0, 0}); // overlapping A by half a box
        b.addComponent<BoxCollider>();
        auto& rb = b.addComponent<RigidBody>();
        rb.setUseGravity(false);
        auto& joint = b.addComponent<CharacterJoint>();
        joint.setConnectedBody(a.getComponent<RigidBody>());
        joint.setEnableCollision(enable);
        auto& log = b.addComponent<Recorder>();
        for (int i = 0; i < 5; ++i)
            s.fixedStep();
        EXPECT_EQ(log.count("enter A"), enable ? 1 : 0) << enable;
    }
}

// ---- joints ----

struct LimitCase {
    const char* name;
    Vec3 driveAxis; // the limb's local axis the torque turns it about
    // Turns the torque or spin about that axis one way or the other. The expected angle carries
    // the same sign.
    float sign;
    float expectedDegrees;
};

struct JointTest : PhysicsTest {
    // A limb hung on a kinematic parent turned 90 degrees about y, so that local and world axes differ.
    // Twist axis: local z; swing axis: local x; swing 2 axis: z cross x = y.
    CharacterJoint& build() {
        GameObject& parent = object("Parent", {0, 0, 0});
        parent.transform().setRotation(Quat::axisAngle(Vec3::up(), 90));
        parent.addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
        // Kinematic, so the torque on the limb cannot turn the parent, and the limb's local
        // rotation is purely the joint's angle.
        parent.addComponent<RigidBody>().setIsKinematic(true);
        limb = &object("Limb", {0, 0, 0}, &parent);
        limb->transform().setLocalPosition({0, 0, 0});
        // The rest pose is set to match the parent's before the joint exists, so an angle of zero
        // means the limb has not turned.
        limb->transform().setLocalRotation(Quat::identity());
        limb->addComponent<BoxCollider>().setSize({0.3f, 0.3f, 1});
        auto& rb = limb->addComponent<RigidBody>();
        rb.setUseGravity(false);
        auto& joint = limb->addComponent<CharacterJoint>();
        joint.setConnectedBody(parent.getComponent<RigidBody>());
        joint.setAxis({0, 0, 1});
        joint.setSwingAxis({1, 0, 0});
        // The twist range is lopsided and each stop has its own size, so a limit applied to the
        // wrong axis or end would show as a wrong angle. The swings have one number each, which
        // holds in both directions.
        joint.setLowTwistLimit({-30, 0});
        joint.setHighTwistLimit({50, 0});
        joint.setSwing1Limit({20, 0});
        joint.setSwing2Limit({35, 0});
        return joint;
    }
    // Signed angle of the limb about a local axis relative to its rest pose in the parent.
    float angleAbout(Vec3 localAxis) const {
        // A turn by an angle a about an axis is stored as axis * sin(a / 2) and cos(a / 2). At 50
        // degrees the projection is 0.423 and w is 0.906, and twice the arc tangent gives 50 back
        // with its sign.
        Quat q = limb->transform().localRotation();
        float s = Vec3{q.x, q.y, q.z}.dot(localAxis);
        return 2 * std::atan2(s, q.w) * kRad2Deg;
    }
    void drive(Vec3 localAxis, float sign, int steps) {
        auto& rb = *limb->getComponent<RigidBody>();
        for (int i = 0; i < steps; ++i) {
            // A torque lasts for one step, so it is added before each. The axis is turned into
            // world space every time because the limb moves as it is driven.
            rb.addTorque(limb->transform().transformDirection(localAxis) * (2 * sign));
            run(1);
        }
    }
    GameObject* limb = nullptr;
};

class JointLimitTest : public JointTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(JointLimitTest, DrivenPastItsLimitTheLimbStopsThere) {
    const LimitCase& c = GetParam();
    build();
    drive(c.driveAxis, c.sign, 150);
    EXPECT_NEAR(angleAbout(c.driveAxis), c.expectedDegrees, 2.5f) << c.name;
}

// Spun hard from its rest pose, far inside the range, a limb is caught at the stop within a step's
// worth of overshoot, and held there.
TEST_P(JointLimitTest, SpunFastTowardsItsLimitTheLimbIsCaughtThere) {
    const LimitCase& c = GetParam();
    build();
    auto& rb = *limb->getComponent<RigidBody>();
    // The limit on spin is raised well above 8, so it cannot slow the limb and make the stop
    // easier to hold.
    rb.setMaxAngularVelocity(100);
    rb.setAngularVelocity(limb->transform().transformDirection(c.driveAxis) * (8 * c.sign));
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
        run(1);
        // Multiplying by the sign makes travel towards the stop positive on either side, so one
        // maximum serves all cases. For LowTwist, at -30, the furthest angle must lie between 27.5
        // and 38: the upper bound catches a limb that breaks through, the lower one a limb that
        // never got there.
        furthest = std::max(furthest, angleAbout(c.driveAxis) * c.sign);
    }
    EXPECT_LT(furthest, std::fabs(c.expectedDegrees) + 8) << c.name;
    EXPECT_GT(furthest, std::fabs(c.expectedDegrees) - 2.5f) << c.name << " reached the stop";
}

INSTANTIATE_TEST_SUITE_P(Axes, JointLimitTest,
                         ::testing::Values(LimitCase{"LowTwist", {0, 0, 1}, -1, -30},
                                           LimitCase{"HighTwist", {0, 0, 1}, 1, 50},
                                           LimitCase{"Swing1Positive", {1, 0, 0}, 1, 20},
                                           LimitCase{"Swing1Negative", {1, 0, 0}, -1, -20},
                                           LimitCase{"Swing2Positive", {0, 1, 0}, 1, 35},
                                           LimitCase{"Swing2Negative", {0, 1, 0}, -1, -35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, LimitsChangedAtRunTimeActAtOnce) {
    CharacterJoint& joint = build();
    drive({0, 0, 1}, 1, 100);
    ASSERT_NEAR(angleAbout({0, 0, 1}), 50, 2.5f);
    // The new stop lies behind the limb, which is at 50. It has to be brought back to 10 although
    // the torque keeps pushing it the other way.
    joint.setHighTwistLimit({10, 0});
    drive({0, 0, 1}, 1, 50);
    EXPECT_NEAR(angleAbout({0, 0, 1}), 10, 2.5f);
    // Equal limits lock the twist at that angle: the arm-punch tweens drive limbs this way.
    joint.setLowTwistLimit({-25, 0});
    joint.setHighTwistLimit({-25, 0});
    // No torque is applied here: the locked limits alone must carry the limb from 10 across to
    // -25. The tolerance is tighter because nothing pushes against the stop.
    run(50);
    EXPECT_NEAR(angleAbout({0, 0, 1}), -25, 1.0f);
    // A rebuilt body (new centre of mass) keeps the joint's rest pose and anchor.
    limb->getComponent<RigidBody>()->setCenterOfMass({0, 0, 0.2f});
    run(50);
    EXPECT_NEAR(angleAbout({0, 0, 1}), -25, 1.0f);
    // The limb's origin stays on the parent's. If the anchor had been taken afresh from the moved
    // centre of mass, the limb would sit up to 0.2 away.
    EXPECT_NEAR(limb->transform().position().length(), 0, 0.01f);
}

// ---- determinism ----

std::vector<Vec3> simulateChainsAndBalls(Engine& engine) {
    Scene s(engine, "repeat");
    s.beginBatch();
    GameObject& ground = s.create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({30, 1, 30});
    std::vector<GameObject*> moving;
    for (int i = 0; i < 6; ++i) {
        GameObject& b = s.create("Ball" + std::to_string(i));
        // Each ball is 1.1 above the last and a little to the side. With a diameter of 0.8 they
        // start apart, then land on one another off centre and scatter, so small differences
        // between runs would grow.
        b.transform().setPosition({0.3f * i, 1.0f + 1.1f * i, 0.1f * i});
        b.addComponent<SphereCollider>().setRadius(0.4f);
        b.addComponent<RigidBody>();
        moving.push_back(&b);
    }
    RigidBody* previous = nullptr;
    for (int i = 0; i < 5; ++i) {
        GameObject& link = s.create("Link" + std::to_string(i));
        link.transform().setPosition({3, 4 - 0.6f * i, 0});
        link.addComponent<CapsuleCollider>().setHeight(0.6f);
        auto& rb = link.addComponent<RigidBody>();
        auto& joint = link.addComponent<CharacterJoint>();
        joint.setConnectedBody(previous);
        // The links are 0.6 apart, so an anchor 0.3 above a link's centre lies halfway to the link
        // before it.
        joint.setAnchor({0, 0.3f, 0});
        previous = &rb;
        moving.push_back(&link);
    }
    s.endBatch();
    // Knocks the last link sideways, so that the whole chain swings instead of just hanging.
    moving.back()->getComponent<RigidBody>()->addForce({0, 0, 30}, ForceMode::Impulse);
    for (int i = 0; i < 300; ++i)
        s.fixedStep();
    std::vector<Vec3> positions;
    // Balls first, then links, in the order of creation, so the same index means the same object
    // in both runs.
    for (GameObject* o : moving)
        positions.push_back(o->transform().position());
    return positions;
}

TEST(PhysicsDeterminism, FreshWorldsRepeatExactly) {
    Engine engine;
    // Both runs use one engine, so anything the first scene left behind in it could change the
    // second. The positions are compared without a tolerance: after 300 steps all eleven objects
    // must be at exactly the same place.
    auto first = simulateChainsAndBalls(engine);
    auto second = simulateChainsAndBalls(engine);
    EXPECT_EQ(first, second);
}

} // namespace
