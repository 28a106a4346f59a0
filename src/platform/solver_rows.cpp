#include "platform/solver_rows.hpp"

#include <emmintrin.h>

namespace ok {

namespace {

// Each row is a few dozen instructions: calls between these would be a good part of them.
[[gnu::always_inline]] inline __m128 load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}

[[gnu::always_inline]] inline void store(btVector3& v, __m128 lanes) {
    _mm_storeu_ps(v.m_floats, lanes);
}

// What the row's two sides move along it: the first body's linear and angular parts added, and the
// second's, each dot product summed (x + y) + z as Bullet's scalar code does.
struct Approach {
    float first, second;
};

[[gnu::always_inline]] inline Approach approachOf(const btSolverBody& a, const btSolverBody& b,
                                                  const btSolverConstraint& row) {
    __m128 linearA = _mm_mul_ps(load(row.m_contactNormal1), load(a.m_deltaLinearVelocity));
    __m128 angularA = _mm_mul_ps(load(row.m_relpos1CrossNormal), load(a.m_deltaAngularVelocity));
    __m128 linearB = _mm_mul_ps(load(row.m_contactNormal2), load(b.m_deltaLinearVelocity));
    __m128 angularB = _mm_mul_ps(load(row.m_relpos2CrossNormal), load(b.m_deltaAngularVelocity));
    _MM_TRANSPOSE4_PS(linearA, angularA, linearB, angularB); // now the x, y, z and w lanes of the four
    __m128 dots = _mm_add_ps(_mm_add_ps(linearA, angularA), linearB);
    __m128 paired = _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
    return {_mm_cvtss_f32(paired), _mm_cvtss_f32(_mm_movehl_ps(paired, paired))};
}

// Bullet's btSolverBody::internalApplyImpulse, lane by lane.
[[gnu::always_inline]] inline void applyImpulse(btSolverBody& body, const btVector3& normal,
                                                const btVector3& angular, float impulse) {
    if (!body.m_originalBody) return;
    __m128 amount = _mm_set1_ps(impulse);
    __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(load(normal), load(body.m_invMass)), amount),
                               load(body.m_linearFactor));
    store(body.m_deltaLinearVelocity, _mm_add_ps(load(body.m_deltaLinearVelocity), linear));
    __m128 turn = _mm_mul_ps(load(angular), _mm_mul_ps(amount, load(body.m_angularFactor)));
    store(body.m_deltaAngularVelocity, _mm_add_ps(load(body.m_deltaAngularVelocity), turn));
}

// The impulse the row asks for before its limits.
[[gnu::always_inline]] inline float unclampedImpulse(const btSolverBody& a, const btSolverBody& b,
                                                     const btSolverConstraint& row) {
    Approach approach = approachOf(a, b, row);
    float impulse = row.m_rhs - row.m_appliedImpulse * row.m_cfm;
    impulse -= approach.first * row.m_jacDiagABInv;
    impulse -= approach.second * row.m_jacDiagABInv;
    return impulse;
}

// Applies the row's impulse to both sides; returns what the solver sums as the row's residual.
[[gnu::always_inline]] inline btScalar finish(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row,
                                              float impulse) {
    applyImpulse(a, row.m_contactNormal1, row.m_angularComponentA, impulse);
    applyImpulse(b, row.m_contactNormal2, row.m_angularComponentB, impulse);
    return static_cast<btScalar>(1.0 / static_cast<double>(row.m_jacDiagABInv) *
                                 static_cast<double>(impulse));
}

[[gnu::always_inline]] inline btScalar boundedRow(btSolverBody& a, btSolverBody& b,
                                                  const btSolverConstraint& row) {
    float impulse = unclampedImpulse(a, b, row);
    float sum = row.m_appliedImpulse + impulse;
    if (sum < row.m_lowerLimit) {
        impulse = row.m_lowerLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_lowerLimit;
    } else if (sum > row.m_upperLimit) {
        impulse = row.m_upperLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_upperLimit;
    } else {
        row.m_appliedImpulse = sum;
    }
    return finish(a, b, row, impulse);
}

[[gnu::always_inline]] inline btScalar pushRow(btSolverBody& a, btSolverBody& b,
                                               const btSolverConstraint& row) {
    float impulse = unclampedImpulse(a, b, row);
    float sum = row.m_appliedImpulse + impulse;
    if (sum < row.m_lowerLimit) {
        impulse = row.m_lowerLimit - row.m_appliedImpulse;
        row.m_appliedImpulse = row.m_lowerLimit;
    } else {
        row.m_appliedImpulse = sum;
    }
    return finish(a, b, row, impulse);
}

} // namespace

btScalar solveBoundedRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    return boundedRow(a, b, row);
}

btScalar solvePushRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row) {
    return pushRow(a, b, row);
}

btScalar LaneRowSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    constexpr int kOtherOrders = SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS;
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
        if (iteration < row.m_overrideNumSolverIterations)
            keep(boundedRow(bodyOf(row.m_solverBodyIdA), bodyOf(row.m_solverBodyIdB), row));
    }
    if (iteration >= info.m_numIterations) return residual;
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[m_orderTmpConstraintPool[j]];
        keep(pushRow(bodyOf(row.m_solverBodyIdA), bodyOf(row.m_solverBodyIdB), row));
    }
    // Friction holds within its coefficient times what its contact pushes this sweep.
    for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j) {
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
        btScalar push = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (push > 0) {
            row.m_lowerLimit = -(row.m_friction * push);
            row.m_upperLimit = row.m_friction * push;
            keep(boundedRow(bodyOf(row.m_solverBodyIdA), bodyOf(row.m_solverBodyIdB), row));
        }
    }
    return residual;
}

} // namespace ok
