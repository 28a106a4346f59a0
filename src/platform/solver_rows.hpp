#pragma once
// The innermost loop of Bullet's solver, one constraint row at a time, for physics.cpp. Bullet as
// packaged here is built without its SSE rows, so each row costs it about 130 instructions. These do
// the same arithmetic lane by lane: every product and sum is the one Bullet's scalar row makes, in
// the same order, so a step comes out bit for bit the same, in about half the instructions.
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace ok {

// A row held between its lower and upper limit (joint rows and friction).
btScalar solveBoundedRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);
// A row that only pushes (contact normals): its upper limit is not looked at.
btScalar solvePushRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);

// Bullet's solver on the rows above: it picks its own rows again at the start of every solve.
struct LaneRowSolver : btSequentialImpulseConstraintSolver {
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
};

} // namespace ok
