/*
 * Solves Bullet's constraint rows four float lanes at a time, where the processor has SSE2. Before
 * the sweeps, convertJoints counts the rows of the joints, sizes one pool for them, and has each
 * enabled joint write its own rows, which finishJointRow then turns into effective masses and
 * starting impulses. Each sweep in solveSingleIteration goes through joint rows, then contacts,
 * then friction, reading and updating the velocity changes kept in the shared solver bodies. A row
 * therefore sees what the rows before it did, so the order of rows is part of the result, as is
 * the order of every sum.
 */
#include "platform/solver_rows.hpp"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace ok {

namespace {

// Each row is a few dozen instructions: calls between these would be a good part of them.
[[gnu::always_inline]] inline __m128 load(const btVector3& v) {
    // The unaligned load takes all four floats, so the vector's unused w comes along; dots drops
    // it again.
    return _mm_loadu_ps(v.m_floats);
}

[[gnu::always_inline]] inline void store(btVector3& v, __m128 lanes) {
    _mm_storeu_ps(v.m_floats, lanes);
}

// Four dot products a_i . b_i from their lane products, in lanes 0-3, each summed (x + y) + z as
// Bullet's scalar code does.
[[gnu::always_inline]] inline __m128 dots(__m128 p0, __m128 p1, __m128 p2, __m128 p3) {
    // After the transpose p0 holds the four x products, p1 the y and p2 the z. The w products end
    // up in p3, which is never added, so whatever a vector carries in w cannot reach a result.
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3); // now the x, y, z and w lanes of the four
    return _mm_add_ps(_mm_add_ps(p0, p1), p2);
}

float lane(__m128 v, int i) {
    // _mm_store_ps needs a 16-byte aligned target, hence the alignas.
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[i];
}

// What the row's two sides move along it: the first body's linear and angular parts added, and the
// second's.
struct Approach {
    float first, second;
};

[[gnu::always_inline]] inline Approach approachOf(const btSolverBody& a, const btSolverBody& b,
                                                  const btSolverConstraint& row) {
    // Lanes 0 and 1 are the first body's linear and angular parts, lanes 2 and 3 the second's; the
    // pairing below depends on this order.
    __m128 d = dots(_mm_mul_ps(load(row.m_contactNormal1), load(a.m_deltaLinearVelocity)),
                    _mm_mul_ps(load(row.m_relpos1CrossNormal), load(a.m_deltaAngularVelocity)),
                    _mm_mul_ps(load(row.m_contactNormal2), load(b.m_deltaLinearVelocity)),
                    _mm_mul_ps(load(row.m_relpos2CrossNormal), load(b.m_deltaAngularVelocity)));
    // Swaps the neighbours within each pair and adds. With d = (1, 2, 3, 4) the shuffle gives (2,
    // 1, 4, 3) and the sum (3, 3, 7, 7), so lane 0 is the first body's 3 and lane 2, brought down
    // by movehl, the second's 7.
    __m128 paired = _mm_add_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
    return {_mm_cvtss_f32(paired), _mm_cvtss_f32(_mm_movehl_ps(paired, paired))};
}

// A matrix times a vector, Bullet's way: each row's dot product with it.
[[gnu::always_inline]] inline __m128 times(const btMatrix3x3& m, __m128 v) {
    // The zero fourth product leaves 0 in the result's w lane.
    return dots(_mm_mul_ps(load(m[0]), v), _mm_mul_ps(load(m[1]), v), _mm_mul_ps(load(m[2]), v),
                _mm_setzero_ps());
}

// Bullet's btSolverBody::internalApplyImpulse, lane by lane.
[[gnu::always_inline]] inline void applyImpulse(btSolverBody& body, const btVector3& normal,
                                                const btVector3& angular, float impulse) {
    // A solver body with no rigid body behind it stays as it is: its velocity changes are not
    // touched, whatever the impulse.
    if (!body.m_originalBody) return;
    __m128 amount = _mm_set1_ps(impulse);
    // The grouping of these products matters, since float products round differently when
    // regrouped. The angular side below has no inverse inertia in it because the row's angular
    // component already includes it.
    __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(load(normal), load(body.m_invMass)), amount),
                               load(body.m_linearFactor));
    store(body.m_deltaLinearVelocity, _mm_add_ps(load(body.m_deltaLinearVelocity), linear));
    __m128 turn = _mm_mul_ps(load(angular), _mm_mul_ps(amount, load(body.m_angularFactor)));
    store(body.m_deltaAngularVelocity, _mm_add_ps(load(body.m_deltaAngularVelocity), turn));
}

// The impulse the row asks for before its limits.
[[gnu::always_inline]] inline float unclampedImpulse(const btSolverBody& a, const btSolverBody& b,
                                                     const btSolverConstraint& row) {
    // With m_rhs 5, 2 applied so far, m_cfm 0.5, approaches 1 and 3 and m_jacDiagABInv 0.5, this
    // gives 5 - 1 = 4, then 3.5, then 2. The two approaches are subtracted one by one, since
    // adding them first could round differently.
    Approach approach = approachOf(a, b, row);
    float impulse = row.m_rhs - row.m_appliedImpulse * row.m_cfm;
    impulse -= approach.first * row.m_jacDiagABInv;
    impulse -= approach.second * row.m_jacDiagABInv;
    return impulse;
}

// Applies the row's impulse to both sides; returns what the solver sums as the row's residual.
[[gnu::always_inline]] inline btScalar finish(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row,
                                              float impulse) {
    // Both bodies get the same signed impulse; the opposite directions come from the row's two
    // normals and angular components.
    applyImpulse(a, row.m_contactNormal1, row.m_angularComponentA, impulse);
    applyImpulse(b, row.m_contactNormal2, row.m_angularComponentB, impulse);
    // Dividing by the inverse effective mass turns the impulse back into the velocity error it
    // corrected. The work is done in double and rounded once at the end.
    return static_cast<btScalar>(1.0 / static_cast<double>(row.m_jacDiagABInv) *
                                 static_cast<double>(impulse));
}

// The row's impulse kept within its limits: both for a held row (`Bounded`), the lower one only for a
// row that just pushes.
template <bool Bounded>
[[gnu::always_inline]] inline btScalar clampedRow(btSolverBody& a, btSolverBody& b,
                                                  const btSolverConstraint& row) {
    // The limits hold for the total applied over all sweeps, not for one step, so a later sweep
    // may take back part of an earlier push. With 3 applied, a lower limit of 0 and a step of -5,
    // the sum is -2, so the step becomes -3 and the total 0. The total can be written through a
    // const row because Bullet declares that field mutable.
    float impulse = unclampedImpulse(a, b, row);
    float sum = row.m_appliedImpulse + impulse;
    if (sum < row.m_lowerLimit) {
        impulse = row.m_lowerLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_lowerLimit;
    } else if (Bounded && sum > row.m_upperLimit) {
        // Only the part of the step that still fits under the limit is applied: with 3 applied and
        // a limit of 4, a step of 2 becomes 1. Bounded is a compile-time constant, so push rows
        // carry no test for this.
        impulse = row.m_upperLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_upperLimit;
    } else {
        row.m_appliedImpulse = sum;
    }
    return finish(a, b, row, impulse);
}

[[gnu::always_inline]] inline btScalar boundedRow(btSolverBody& a, btSolverBody& b,
                                                  const btSolverConstraint& row) {
    return clampedRow<true>(a, b, row);
}

[[gnu::always_inline]] inline btScalar pushRow(btSolverBody& a, btSolverBody& b,
                                               const btSolverConstraint& row) {
    return clampedRow<false>(a, b, row);
}

} // namespace

// The sweep below uses the inlined boundedRow directly; this is the same row for callers that go
// through the header.
btScalar solveBoundedRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    return boundedRow(a, b, row);
}

btScalar solvePushRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    return pushRow(a, b, row);
}

namespace {

// The rest of a joint row once the joint has written it, as Bullet's convertJoint finishes it: what an
// impulse along the row turns each body by, the row's effective mass, and the impulse that corrects
// both the joint's error and the bodies' approach along the row.
void finishJointRow(btSolverConstraint& row, const btTypedConstraint& joint, const btSolverBody& bodyA,
                    const btSolverBody& bodyB, float damping) {
    const btRigidBody& a = joint.getRigidBodyA();
    const btRigidBody& b = joint.getRigidBodyB();
    btScalar breaking = joint.getBreakingImpulseThreshold();
    // The breaking threshold caps what the joint may apply. With a threshold of 100, infinite
    // limits become -100 and 100, while a limit of 40 stays.
    if (row.m_upperLimit >= breaking) row.m_upperLimit = breaking;
    if (row.m_lowerLimit <= -breaking) row.m_lowerLimit = -breaking;
    row.m_originalContactPoint = const_cast<btTypedConstraint*>(&joint);

    __m128 normalA = load(row.m_contactNormal1), armA = load(row.m_relpos1CrossNormal);
    __m128 normalB = load(row.m_contactNormal2), armB = load(row.m_relpos2CrossNormal);
    // The bare turns are kept for the effective mass below; only the stored angular components are
    // scaled by the angular factor.
    __m128 turnA = times(a.getInvInertiaTensorWorld(), armA);
    __m128 turnB = times(b.getInvInertiaTensorWorld(), armB);
    store(row.m_angularComponentA, _mm_mul_ps(turnA, load(a.getAngularFactor())));
    store(row.m_angularComponentB, _mm_mul_ps(turnB, load(b.getAngularFactor())));

    __m128 moveA = _mm_mul_ps(normalA, _mm_set1_ps(a.getInvMass()));
    __m128 moveB = _mm_mul_ps(normalB, _mm_set1_ps(b.getInvMass()));
    __m128 mass = dots(_mm_mul_ps(moveA, normalA), _mm_mul_ps(turnA, armA), _mm_mul_ps(moveB, normalB),
                       _mm_mul_ps(turnB, armB));
    // Added strictly left to right, unlike the approach further down, which is summed in pairs.
    // Changing either grouping can change the last bits of a step.
    btScalar sum = lane(mass, 0);
    sum += lane(mass, 1);
    sum += lane(mass, 2);
    sum += lane(mass, 3);
    // Two bodies of inverse mass 1 with unit normals and no arms sum to 2, giving 0.5. A sum near
    // zero means an impulse can move neither side, so the row gets 0 instead of a huge inverse.
    row.m_jacDiagABInv = btFabs(sum) > SIMD_EPSILON ? 1.f / sum : 0.f;

    // A body the solver does not move adds no pushes of its own.
    auto pushOf = [](const btSolverBody& body, const btVector3& push) {
        return body.m_originalBody ? load(push) : _mm_setzero_ps();
    };
    __m128 linearA = _mm_add_ps(load(a.getLinearVelocity()), pushOf(bodyA, bodyA.m_externalForceImpulse));
    __m128 angularA = _mm_add_ps(load(a.getAngularVelocity()), pushOf(bodyA, bodyA.m_externalTorqueImpulse));
    __m128 linearB = _mm_add_ps(load(b.getLinearVelocity()), pushOf(bodyB, bodyB.m_externalForceImpulse));
    __m128 angularB = _mm_add_ps(load(b.getAngularVelocity()), pushOf(bodyB, bodyB.m_externalTorqueImpulse));
    __m128 v = dots(_mm_mul_ps(normalA, linearA), _mm_mul_ps(armA, angularA), _mm_mul_ps(normalB, linearB),
                    _mm_mul_ps(armB, angularB));
    // Uses the rigid bodies' velocities with this step's external pushes added, so the row already
    // counters what those pushes will do.
    btScalar approach = (lane(v, 0) + lane(v, 1)) + (lane(v, 2) + lane(v, 3));
    btScalar velocityError = 0.f - approach * damping;
    // Until here m_rhs is the error the joint wrote; from here on it is an impulse, so a row may
    // be finished only once. With an error of 4, an inverse mass of 0.5, an approach of 2 and
    // damping 1, the parts are 2 and -1, and m_rhs becomes 1.
    btScalar positional = row.m_rhs * row.m_jacDiagABInv;
    btScalar velocity = velocityError * row.m_jacDiagABInv;
    row.m_rhs = positional + velocity;
    // Joint rows start each step from zero, with nothing carried over from the last one.
    row.m_appliedImpulse = 0.f;
}

} // namespace

btScalar LaneRowSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    constexpr int kOtherOrders = SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS;
    // The loops below handle neither a shuffled or interleaved order nor rolling friction, so such
    // a setup goes to Bullet's own sweep whole.
    if ((info.m_solverMode & kOtherOrders) || m_tmpSolverContactRollingFrictionConstraintPool.size() > 0)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies,
                                                                         manifolds, numManifolds, constraints,
                                                                         numConstraints, info, debugDrawer);
    // The largest squared residual: the caller stops early once it is within its threshold.
    btScalar residual = 0;
    auto keep = [&residual](btScalar r) { residual = btMax(residual, r * r); };
    auto bodyOf = [this](int id) -> btSolverBody& { return m_tmpSolverBodyPool[id]; };
    for (int j = 0; j < m_tmpSolverNonContactConstraintPool.size(); ++j) {
        btSolverConstraint& row = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        // A joint can ask for its own number of sweeps, and its rows drop out once that is
        // reached.
        if (iteration < row.m_overrideNumSolverIterations)
            keep(boundedRow(bodyOf(row.m_solverBodyIdA), bodyOf(row.m_solverBodyIdB), row));
    }
    // Sweeps past the world's own count are for joints that asked for more. With 10 sweeps set and
    // a joint asking for 20, sweeps 10 to 19 solve that joint's rows alone.
    if (iteration >= info.m_numIterations) return residual;
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        keep(pushRow(bodyOf(row.m_solverBodyIdA), bodyOf(row.m_solverBodyIdB), row));
    }
    // Friction holds within its coefficient times what its contact pushes this sweep.
    for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
        // m_frictionIndex is the contact's place in the pool itself, not in the sweep order. All
        // contacts have been solved by now, so this is their total as of this sweep.
        btScalar push = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (push > 0) {
            // With friction 0.5 and a push of 8 the row is held within -4 and 4. A contact that
            // pushes nothing has its friction row skipped, limits and applied impulse left as they
            // were.
            row.m_lowerLimit = -(row.m_friction * push);
            row.m_upperLimit = row.m_friction * push;
            keep(boundedRow(bodyOf(row.m_solverBodyIdA), bodyOf(row.m_solverBodyIdB), row));
        }
    }
    return residual;
}

// Works in two passes, because the pool must have its final size before pointers into it are
// handed to the joints.
void LaneRowSolver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info) {
    int rows = 0;
    m_tmpConstraintSizesPool.resizeNoInitialize(numConstraints);
    for (int i = 0; i < numConstraints; ++i) {
        btTypedConstraint& joint = *constraints[i];
        joint.buildJacobian();
        joint.internalSetAppliedImpulse(0.0f);
        btTypedConstraint::btConstraintInfo1& sizes = m_tmpConstraintSizesPool[i];
        // A disabled joint keeps these zeros, so it adds no rows but still has its entry, and
        // sizes stay matched to joints by index.
        sizes.m_numConstraintRows = 0;
        sizes.nub = 0;
        if (joint.isEnabled()) joint.getInfo1(&sizes);
        rows += sizes.m_numConstraintRows;
    }
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(rows);
    // Rows lie joint after joint: counts of 3, 0 and 6 make a pool of 9, with the third joint's
    // rows starting at 3.
    int first = 0;
    for (int i = 0; i < numConstraints; ++i) {
        int count = m_tmpConstraintSizesPool[i].m_numConstraintRows;
        if (count > 0)
            convertJointRows(&m_tmpSolverNonContactConstraintPool[first], *constraints[i], count, info);
        first += count;
    }
}

void LaneRowSolver::convertJointRows(btSolverConstraint* rows, btTypedConstraint& joint, int count,
                                     const btContactSolverInfo& info) {
    // Kept as indices, since setting up the second body can grow the pool and move the first;
    // references are taken only further down.
    int idA = getOrInitSolverBody(joint.getRigidBodyA(), info.m_timeStep);
    int idB = getOrInitSolverBody(joint.getRigidBodyB(), info.m_timeStep);
    int iterations = joint.getOverrideNumSolverIterations() > 0 ? joint.getOverrideNumSolverIterations()
                                                                : info.m_numIterations;
    // Raises the solver's overall sweep count so that it runs long enough for the most demanding
    // joint.
    m_maxOverrideNumSolverIterations = std::max(m_maxOverrideNumSolverIterations, iterations);
    for (int j = 0; j < count; ++j) {
        // The pool was resized without initialising, so the rows hold leftovers until this clears
        // them. Anything the joint does not write then counts as zero.
        std::memset(static_cast<void*>(&rows[j]), 0, sizeof(btSolverConstraint));
        // Unlimited until the joint narrows it in getInfo2.
        rows[j].m_lowerLimit = -SIMD_INFINITY;
        rows[j].m_upperLimit = SIMD_INFINITY;
        rows[j].m_solverBodyIdA = idA;
        rows[j].m_solverBodyIdB = idB;
        rows[j].m_overrideNumSolverIterations = iterations;
    }
    btTypedConstraint::btConstraintInfo2 written;
    written.fps = 1.f / info.m_timeStep;
    written.erp = info.m_erp;
    // These pointers aim at fields of the first row. The joint reaches the same field of row j by
    // stepping j * rowskip scalars, so a 160-byte row with 4-byte scalars would need a rowskip of
    // 40.
    written.m_J1linearAxis = rows->m_contactNormal1;
    written.m_J1angularAxis = rows->m_relpos1CrossNormal;
    written.m_J2linearAxis = rows->m_contactNormal2;
    written.m_J2angularAxis = rows->m_relpos2CrossNormal;
    written.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
    written.m_constraintError = &rows->m_rhs;
    // Set for the first row only; the others keep the zero from the clearing unless the joint
    // writes its own.
    rows->m_cfm = info.m_globalCfm;
    written.m_damping = info.m_damping;
    written.cfm = &rows->m_cfm;
    written.m_lowerLimit = &rows->m_lowerLimit;
    written.m_upperLimit = &rows->m_upperLimit;
    written.m_numIterations = info.m_numIterations;
    // The joint fills in its axes, errors and limits here, so the pointers and defaults must be
    // set before it and the rows finished after it.
    joint.getInfo2(&written);
    const btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    for (int j = 0; j < count; ++j)
        finishJointRow(rows[j], joint, bodyA, bodyB, info.m_damping);
}

} // namespace ok

#endif
