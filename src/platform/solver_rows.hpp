#pragma once
// The innermost loop of Bullet's solver, one constraint row at a time, for physics.cpp. Bullet as
// packaged here is built without its SSE rows, so each row costs it about 130 instructions. These do
// the same arithmetic lane by lane: every product and sum is the one Bullet's scalar row makes, in
// the same order, so a step comes out bit for bit the same, in about half the instructions.
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace ok {

#if defined(__SSE2__)

// A row held between its lower and upper limit (joint rows and friction).
btScalar solveBoundedRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);
// A row that only pushes (contact normals): its upper limit is not looked at.
btScalar solvePushRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);

// Bullet's solver with its joint rows made and swept by code of its own, on the rows above. It runs Bullet's
// sweep as the world sets the solver up (rows in their order, contacts before their friction, no rolling
// friction), and skips the joints' own per-sweep call, which Bullet's 6-DoF joint leaves empty.
struct LaneRowSolver : btSequentialImpulseConstraintSolver {
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

    // Bullet's conversion of joints into rows, with the rows finished lane by lane. No joint here
    // reports the forces it applied, so there is no feedback to clear.
    void convertJoints(btTypedConstraint** constraints, int numConstraints,
                       const btContactSolverInfo& info) override;

  private:
    void convertJointRows(btSolverConstraint* rows, btTypedConstraint& joint, int count,
                          const btContactSolverInfo& info);
};

using RowSolver = LaneRowSolver;
#else
// Without the lanes (a processor without SSE2, such as a phone's), Bullet's own solver steps the same.
using RowSolver = btSequentialImpulseConstraintSolver;
#endif

} // namespace ok
