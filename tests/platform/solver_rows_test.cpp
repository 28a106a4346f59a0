// The solver with rows of its own against Bullet's own: bit for bit, row by row and step by step, or a
// match would play differently.
#include "platform/solver_rows.hpp"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

// The rows are worked in SSE2 lanes; elsewhere the solver is Bullet's own.
#if defined(__SSE2__)

namespace {

using Row = btScalar (*)(btSolverBody&, btSolverBody&, const btSolverConstraint&);

// The braces fix the order of the draws as x, y, z, so a seed gives the same vector whichever
// compiler evaluates them.
btVector3 randomVector(std::mt19937& random, float scale) {
    std::uniform_real_distribution<float> d(-scale, scale);
    return {d(random), d(random), d(random)};
}

// A body the solver moves, or (without `moving`) the world's fixed body, which it leaves alone.
btSolverBody randomBody(std::mt19937& random, bool moving, btRigidBody* owner) {
    btSolverBody b{};
    b.m_deltaLinearVelocity = randomVector(random, 2);
    b.m_deltaAngularVelocity = randomVector(random, 3);
    b.m_angularFactor = btVector3(1, random() % 2, 1); // turning about y locked or not
    b.m_linearFactor = btVector3(random() % 2, 1, 1);  // moving along x locked or not
    float inverseMass = std::uniform_real_distribution<float>(0.1f, 2)(random);
    b.m_invMass = btVector3(inverseMass, inverseMass, inverseMass);
    // Bullet's rows apply an impulse only to a solver body that has an original body. The fixed
    // one still gets random velocities here, so a row that wrote to it would be caught by the
    // comparison.
    b.m_originalBody = moving ? owner : nullptr;
    return b;
}

// The applied impulse is placed relative to the limits so that each case lands where it names.
enum class Lands { Inside, BelowLower, AboveUpper };

btSolverConstraint randomRow(std::mt19937& random, Lands lands) {
    btSolverConstraint c{};
    c.m_relpos1CrossNormal = randomVector(random, 0.5f);
    c.m_contactNormal1 = randomVector(random, 1).normalized();
    c.m_relpos2CrossNormal = randomVector(random, 0.5f);
    // The second normal is the opposite of the first, as in a contact, so the row works on the
    // relative velocity of the two bodies.
    c.m_contactNormal2 = -c.m_contactNormal1;
    c.m_angularComponentA = randomVector(random, 4);
    c.m_angularComponentB = randomVector(random, 4);
    c.m_jacDiagABInv = std::uniform_real_distribution<float>(0.05f, 3)(random);
    c.m_cfm = std::uniform_real_distribution<float>(0, 0.1f)(random);
    c.m_rhs = std::uniform_real_distribution<float>(-1, 1)(random);
    c.m_lowerLimit = -1;
    c.m_upperLimit = 1;
    c.m_appliedImpulse = 0;
    float push = 1000; // far more than any body's approach can undo
    // Per body the velocity terms stay below about 3.5 + 4.5 = 8, so both together, times the
    // largest inverse diagonal of 3, come to less than 48. A right-hand side of 1000 either way
    // therefore decides the first sweep against limits of -1 and 1.
    if (lands == Lands::BelowLower) c.m_rhs = -push;
    if (lands == Lands::AboveUpper) c.m_rhs = push;
    return c;
}

// Compares bytes and not values, so 0 and -0 count as different. The fourth float holds no
// coordinate and is left out.
bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

TEST(SolverRows, MatchBulletsScalarRowsBitForBit) {
    // Only asked for its scalar row functions, which serve as the reference; it solves no world
    // here.
    btSequentialImpulseConstraintSolver bullet;
    struct Case {
        const char* name;
        Row ours;
        Row theirs;
        Lands lands;
        bool firstMoves, secondMoves;
    };
    const Case cases[] = {
        {"bounded, inside its limits", &ok::solveBoundedRow, bullet.getScalarConstraintRowSolverGeneric(),
         Lands::Inside, true, true},
        {"bounded, held at its lower limit", &ok::solveBoundedRow,
         bullet.getScalarConstraintRowSolverGeneric(), Lands::BelowLower, true, true},
        {"bounded, held at its upper limit", &ok::solveBoundedRow,
         bullet.getScalarConstraintRowSolverGeneric(), Lands::AboveUpper, true, true},
        {"bounded, against the fixed body", &ok::solveBoundedRow,
         bullet.getScalarConstraintRowSolverGeneric(), Lands::Inside, false, true},
        {"push, pushing", &ok::solvePushRow, bullet.getScalarConstraintRowSolverLowerLimit(), Lands::Inside,
         true, true},
        {"push, held at its lower limit", &ok::solvePushRow, bullet.getScalarConstraintRowSolverLowerLimit(),
         Lands::BelowLower, true, false},
        {"push, past its upper limit", &ok::solvePushRow, bullet.getScalarConstraintRowSolverLowerLimit(),
         Lands::AboveUpper, true, true},
    };
    // Stands in for both moving bodies. The rows need it only as a non-null original body, since
    // mass and factors come from the solver bodies themselves.
    btRigidBody owner(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, nullptr));
    std::mt19937 random(20261231);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int trial = 0; trial < 200; ++trial) {
            btSolverBody a = randomBody(random, c.firstMoves, &owner);
            btSolverBody b = randomBody(random, c.secondMoves, &owner);
            btSolverConstraint row = randomRow(random, c.lands);
            // A few solver sweeps over the same row, so that each starts from an applied impulse.
            btSolverBody a2 = a, b2 = b;
            btSolverConstraint row2 = row;
            // From the second sweep on, the applied impulse is no longer 0, so the softness term
            // and the clamping against what was applied before are compared too.
            for (int sweep = 0; sweep < 3; ++sweep) {
                btScalar residual = c.ours(a, b, row);
                btScalar expected = c.theirs(a2, b2, row2);
                ASSERT_EQ(std::memcmp(&residual, &expected, sizeof residual), 0) << trial;
                ASSERT_EQ(std::memcmp(&row.m_appliedImpulse, &row2.m_appliedImpulse, sizeof(float)), 0)
                    << trial;
                ASSERT_TRUE(sameBits(a.m_deltaLinearVelocity, a2.m_deltaLinearVelocity)) << trial;
                ASSERT_TRUE(sameBits(a.m_deltaAngularVelocity, a2.m_deltaAngularVelocity)) << trial;
                ASSERT_TRUE(sameBits(b.m_deltaLinearVelocity, b2.m_deltaLinearVelocity)) << trial;
                ASSERT_TRUE(sameBits(b.m_deltaAngularVelocity, b2.m_deltaAngularVelocity)) << trial;
            }
        }
    }
}

// A world on the given solver: a chain of three boxes hung from the world by joints whose angles are
// held in ranges, swinging down onto a floor, a box thrown along the floor and one resting on it.
struct TestWorld {
    explicit TestWorld(std::unique_ptr<btSequentialImpulseConstraintSolver> s) : solver(std::move(s)) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 7;
        // Half a unit thick each way and centred at -0.5, so the top of the floor lies at y 0. The
        // mass of 0 makes it static.
        box({10, 0.5f, 10}, {0, -0.5f, 0}, 0);
        btRigidBody* above = nullptr;
        for (int i = 0; i < 3; ++i) {
            // The links are 0.6 long and centred at x 0.3, 0.9 and 1.5, so they meet end to end at
            // the joints. The chain is 1.8 long and hangs from a height of 1.2, which lets it
            // reach the floor.
            btRigidBody* link = box({0.3f, 0.1f, 0.1f}, {0.6f * i + 0.3f, 1.2f, 0}, 1);
            link->setAngularVelocity(btVector3(0, 0, 2));
            btTransform inLink(btQuaternion::getIdentity(), btVector3(-0.3f, 0, 0));
            btTransform inAbove(btQuaternion::getIdentity(), btVector3(0.3f, 0, 0));
            // The first link has nothing above it, and the constructor with one body ties it to
            // the world's fixed body.
            auto joint =
                above ? std::make_unique<btGeneric6DofSpring2Constraint>(*above, *link, inAbove, inLink)
                      : std::make_unique<btGeneric6DofSpring2Constraint>(*link, inLink);
            // Equal lower and upper limits lock the three linear axes, so the joint only turns,
            // within the angular ranges below.
            joint->setLinearLowerLimit(btVector3(0, 0, 0));
            joint->setLinearUpperLimit(btVector3(0, 0, 0));
            joint->setAngularLowerLimit(btVector3(-0.3f, -0.2f, -0.9f));
            joint->setAngularUpperLimit(btVector3(0.3f, 0.2f, 0.9f));
            // The true turns off collisions between the two linked bodies, which touch at the
            // joint from the start.
            world.addConstraint(joint.get(), true);
            joints.push_back(std::move(joint));
            above = link;
        }
        // Starts with its underside at 0.1, so it drops a little and then slides with friction,
        // while the next box starts exactly on the floor.
        box({0.2f, 0.2f, 0.2f}, {-2, 0.3f, 0}, 2)->setLinearVelocity(btVector3(3, 0, 1));
        box({0.3f, 0.3f, 0.3f}, {2, 0.3f, 2}, 5);
    }
    // The bodies and joints are declared after the world and so are freed before it. They have to
    // leave the world first, and the joints before the bodies, because removing a joint still
    // touches the bodies it links.
    ~TestWorld() {
        for (auto& j : joints)
            world.removeConstraint(j.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }

    // True if any link has a contact, whatever the other body is. A manifold may exist while the
    // boxes are merely near each other, so its contacts are counted, and a link may be on either
    // side of it.
    bool chainTouches() {
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int link = 1; link <= 3; ++link)
                if (m->getNumContacts() > 0 &&
                    (m->getBody0() == bodies[link].get() || m->getBody1() == bodies[link].get()))
                    return true;
        }
        return false;
    }

    // The body keeps only a raw pointer to its shape, so the shape is stored beside it for as long
    // as the world lives. A mass of 0 skips the inertia and gives a static body.
    btRigidBody* box(btVector3 half, btVector3 at, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform.setOrigin(at);
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        // Keeps bodies from falling asleep, so the solver goes on working on them in every step,
        // even once they have come to rest.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    // Takes the addresses of the members above, so it has to be declared after them; the solver in
    // particular must already have been moved in.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, solver.get(), &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints;
};

bool sameBits(const btTransform& a, const btTransform& b) {
    for (int i = 0; i < 3; ++i)
        if (!sameBits(a.getBasis()[i], b.getBasis()[i])) return false;
    return sameBits(a.getOrigin(), b.getOrigin());
}

TEST(SolverRows, SolverStepsWorldsAsBulletsOwnDoes) {
    TestWorld bullet(std::make_unique<btSequentialImpulseConstraintSolver>());
    TestWorld lanes(std::make_unique<ok::LaneRowSolver>());
    bool touched = false; // the chain must reach the floor, or the contacts are not tried
    for (int step = 0; step < 150; ++step) {
        // With 0 substeps Bullet takes exactly one step of the given length and does not
        // interpolate, so the transforms compared are the solver's own results. The 150 steps make
        // 3 seconds.
        bullet.world.stepSimulation(0.02f, 0, 0.02f);
        lanes.world.stepSimulation(0.02f, 0, 0.02f);
        touched = touched || bullet.chainTouches();
        for (size_t i = 0; i < bullet.bodies.size(); ++i) {
            const btRigidBody& expected = *bullet.bodies[i];
            const btRigidBody& got = *lanes.bodies[i];
            // Compared after every step and stopped at the first difference, which names the step
            // and body where the worlds part; later differences would only follow from it.
            ASSERT_TRUE(sameBits(got.getWorldTransform(), expected.getWorldTransform())) << step << " " << i;
            ASSERT_TRUE(sameBits(got.getLinearVelocity(), expected.getLinearVelocity())) << step << " " << i;
            ASSERT_TRUE(sameBits(got.getAngularVelocity(), expected.getAngularVelocity()))
                << step << " " << i;
        }
    }
    EXPECT_TRUE(touched);
}

} // namespace

#endif
