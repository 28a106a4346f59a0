#include "platform/physics.hpp"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/contact_tracking.hpp"
#include "platform/solver_rows.hpp"
#include "platform/time.hpp"

namespace ok {

namespace {

btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
btTransform pose(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}
Vec3 toVec3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Normalized on the way out, so rounding in Bullet's rotations does not build up in the Transforms
// they are written to.
Quat toQuat(const btQuaternion& q) {
    return Quat{q.x(), q.y(), q.z(), q.w()}.normalized();
}
Vec3 scaled(Vec3 v, Vec3 s) {
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}
Vec3 absolute(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float largest(Vec3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Counts the ancestors: a root gives 0, its child 1. assignColliders() sorts by this number.
int depthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// The game's drag slows a body by 1 / (1 + dt * drag) a step; Bullet's damping d by (1 - d)^dt.
float bulletDamping(float drag) {
    // Setting (1 - d)^dt equal to 1 / (1 + dt * drag) gives d = 1 - (1 + dt * drag)^(-1 / dt). For
    // example, with a step of 0.02 s and a drag of 1, d = 1 - 1.02^-50, about 0.63, and 0.37^0.02
    // is again 1 / 1.02. Negative drag counts as 0 and gives no damping.
    float dt = Time::kFixedStep;
    return 1 - std::pow(1 + dt * std::max(drag, 0.0f), -1 / dt);
}

// Joint frame axes: x along the twist axis, y along the swing axis made perpendicular, z = x cross y.
Quat jointBasis(Vec3 axis, Vec3 swing) {
    Vec3 x = axis.normalized();
    // A zero axis has no direction, so the twist falls back to the right axis.
    if (x == Vec3{}) x = Vec3::right();
    // Taking away the part of swing that lies along x leaves the perpendicular part. A swing
    // parallel to x leaves nothing, and the next line then picks an axis: x = (1, 0, 0) with swing
    // (2, 0, 0) ends up with y = (0, 1, 0).
    Vec3 y = (swing - x * x.dot(swing)).normalized();
    if (y == Vec3{}) y = std::fabs(x.y) < 0.9f ? (Vec3::up() - x * x.y).normalized() : Vec3::forward();
    Vec3 z = x.cross(y);
    // The constructor takes its values row by row, so x, y and z land in the columns and the
    // matrix turns the unit axes into the joint's axes.
    btMatrix3x3 m(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btQuaternion q;
    m.getRotation(q);
    return toQuat(q);
}

// Stands in for colliders that have no material of their own.
const PhysicMaterial kDefaultMaterial;

// With 0.4 and 0.8 the modes give 0.6, 0.4, 0.32 and 0.8 in the order of the cases. A value
// outside them falls through to the first operand.
float combine(float a, float b, PhysicMaterialCombine mode) {
    switch (mode) {
    case PhysicMaterialCombine::Average:
        return (a + b) / 2;
    case PhysicMaterialCombine::Minimum:
        return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
        return a * b;
    case PhysicMaterialCombine::Maximum:
        return std::max(a, b);
    }
    return a;
}

} // namespace

// Carries a freshly made shape from a collider's makeShape() to Physics::rebuild(), which moves
// the pointer out and owns the shape from then on.
struct CollisionShape {
    std::unique_ptr<btCollisionShape> bullet;
};

// Bullet's 6-DoF joint gives every ranged angle two rows (its low and its high stop) in every step,
// though a stop only pushes when the joint turns towards it faster than the stop's error correction
// allows for the angle still left: fps * erp * distance. Far from both stops, as a limb mostly is, the
// rows cost a third of the solver and do nothing. This joint keeps a stop's row only while the joint,
// with this step's torques, turns towards it within kStopSpeedMargin of that speed. Locked angles,
// motors and springs keep Bullet's rows. The linear axes are always locked (the joint is a point).
struct JointConstraint : btGeneric6DofSpring2Constraint {
    using btGeneric6DofSpring2Constraint::btGeneric6DofSpring2Constraint;

    // Room for what the other rows and the contacts change of the joint's turning within one solve.
    static constexpr float kStopSpeedMargin = 0.5f; // radians per second

    void getInfo1(btConstraintInfo1* info) override {
        btGeneric6DofSpring2Constraint::getInfo1(info);
        const btVector3 spinA = startSpin(m_rbA), spinB = startSpin(m_rbB);
        for (int i = 0; i < 3; ++i) {
            decideStops(i, spinA.dot(getAxis(i)) - spinB.dot(getAxis(i)));
            if (pruned(i)) info->m_numConstraintRows += keepLow_[i] + keepHigh_[i] - 2;
        }
    }

    void getInfo2(btConstraintInfo2* info) override {
        const btTransform& a = m_rbA.getCenterOfMassTransform();
        const btTransform& b = m_rbB.getCenterOfMassTransform();
        const btVector3& linearA = m_rbA.getLinearVelocity();
        const btVector3& linearB = m_rbB.getLinearVelocity();
        const btVector3& angularA = m_rbA.getAngularVelocity();
        const btVector3& angularB = m_rbB.getAngularVelocity();
        int row = 0;
        for (int i : rotationOrder()) {
            btRotationalLimitMotor2& limit = m_angularLimits[i];
            if (!limit.m_currentLimit && !limit.m_enableMotor && !limit.m_enableSpring) continue;
            limit.m_stopCFM = info->cfm[0];
            limit.m_stopERP = info->erp;
            limit.m_motorCFM = info->cfm[0];
            limit.m_motorERP = info->erp;
            btVector3 axis = getAxis(i);
            if (!pruned(i)) {
                row += get_limit_motor_info2(&limit, a, b, linearA, linearB, angularA, angularB, info, row,
                                             axis, 1);
                continue;
            }
            float speed = angularA.dot(axis) - angularB.dot(axis);
            if (keepLow_[i])
                writeStop(info, row++, limit, axis, a, b, speed, limit.m_currentLimitError, true);
            if (keepHigh_[i])
                writeStop(info, row++, limit, axis, a, b, speed, limit.m_currentLimitErrorHi, false);
        }
        writePointRows(info, row, a, b);
    }

  private:
    bool pruned(int i) const {
        const btRotationalLimitMotor2& limit = m_angularLimits[i];
        return limit.m_currentLimit == 4 && !limit.m_enableMotor && !limit.m_enableSpring &&
               limit.m_bounce == 0;
    }

    // The spin the solver starts from: the body's own plus what this step's torques add.
    static btVector3 startSpin(const btRigidBody& body) {
        return body.getAngularVelocity() +
               body.getInvInertiaTensorWorld() * body.getTotalTorque() * Time::kFixedStep;
    }

    // `speed`: the joint's turning along the axis at the start of the solve.
    void decideStops(int i, float speed) {
        if (!pruned(i)) return;
        const btRotationalLimitMotor2& limit = m_angularLimits[i];
        float allowed = limit.m_stopERP / Time::kFixedStep;
        keepLow_[i] = -allowed * limit.m_currentLimitError - speed + kStopSpeedMargin > 0;
        keepHigh_[i] = -allowed * limit.m_currentLimitErrorHi - speed - kStopSpeedMargin < 0;
    }

    // One stop's row as Bullet's 6-DoF joint writes it: a one-sided push back inside the range.
    void writeStop(btConstraintInfo2* info, int row, btRotationalLimitMotor2& limit, btVector3& axis,
                   const btTransform& a, const btTransform& b, float speed, float error, bool low) {
        int s = row * info->rowskip;
        calculateJacobi(&limit, a, b, info, s, axis, 1, 1);
        float target = info->fps * limit.m_stopERP * error * -1;
        // With no bounce, a stop the joint does not turn into asks for no turning away from it.
        float approach = target - speed * limit.m_stopERP;
        if (low ? approach > 0 && 0 > target : approach < 0 && 0 < target) target = 0;
        info->m_constraintError[s] = target;
        info->m_lowerLimit[s] = low ? 0 : -SIMD_INFINITY;
        info->m_upperLimit[s] = low ? SIMD_INFINITY : 0;
        info->cfm[s] = limit.m_stopCFM;
    }

    // The three rows that hold the two frames' origins together, as Bullet's 6-DoF joint writes its
    // locked linear axes (its own path copies a whole limit motor for each).
    void writePointRows(btConstraintInfo2* info, int row, const btTransform& a, const btTransform& b) {
        const btVector3 armA = m_calculatedTransformA.getOrigin() - a.getOrigin();
        const btVector3 armB = m_calculatedTransformB.getOrigin() - b.getOrigin();
        for (int i = 0; i < 3; ++i, ++row) {
            int s = row * info->rowskip;
            btVector3 axis = m_calculatedTransformA.getBasis().getColumn(i);
            btVector3 turnA = armA.cross(axis);
            btVector3 turnB = armB.cross(axis);
            // Against a body that cannot move, Bullet weighs the turning parts by the bodies' mass
            // shares while both other angles are off their ranges.
            if (m_hasStaticBody && offRange((i + 1) % 3) && offRange((i + 2) % 3)) {
                turnA *= m_factA;
                turnB *= m_factB;
            }
            for (int k = 0; k < 3; ++k) {
                info->m_J1linearAxis[s + k] = axis[k];
                info->m_J2linearAxis[s + k] = -axis[k];
                info->m_J1angularAxis[s + k] = turnA[k];
                info->m_J2angularAxis[s + k] = -turnB[k];
            }
            info->m_constraintError[s] = info->fps * info->erp * m_linearLimits.m_currentLimitError[i];
            info->m_lowerLimit[s] = -SIMD_INFINITY;
            info->m_upperLimit[s] = SIMD_INFINITY;
            info->cfm[s] = info->cfm[0];
        }
    }

    // Bullet's test of an angle for its point rows, with its own threshold (in double).
    bool offRange(int i) const {
        constexpr double kThreshold = 1.0e-3;
        const btRotationalLimitMotor2& limit = m_angularLimits[i];
        switch (limit.m_currentLimit) {
        case 1:
        case 2:
            return true;
        case 3:
            return limit.m_currentLimitError < -kThreshold || limit.m_currentLimitError > kThreshold;
        case 4:
            return limit.m_currentLimitError < -kThreshold || limit.m_currentLimitErrorHi > kThreshold;
        default:
            return false;
        }
    }

    std::array<int, 3> rotationOrder() const {
        switch (m_rotateOrder) {
        case RO_XZY:
            return {0, 2, 1};
        case RO_YXZ:
            return {1, 0, 2};
        case RO_YZX:
            return {1, 2, 0};
        case RO_ZXY:
            return {2, 0, 1};
        case RO_ZYX:
            return {2, 1, 0};
        default:
            return {0, 1, 2};
        }
    }

    bool keepLow_[3] = {true, true, true};
    bool keepHigh_[3] = {true, true, true};
};

using Contacts = ContactTracker<Collider, ContactPoint>;

// One Bullet body: a RigidBody's compound of solid colliders, or one static or trigger collider.
// A lone shape that needs no offset from the body's frame goes in without a compound round it: Bullet
// then pairs it by the shapes' own tests, several times cheaper than compound against compound.
struct PhysicsObject {
    PhysicsObject() {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &emptyShape);
        body = std::make_unique<btRigidBody>(info);
        body->setUserPointer(this);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        body->setSleepingThresholds(0.1f, 0.1f); // slower than 0.1 m/s and 0.1 rad/s it may sleep
        // No gyroscopic torque: the figures only turn about one axis, about which it is nil, and their
        // limbs are held by joints and spin caps; it cost a tenth of the solver's preparation.
        body->setFlags(body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }

    // A trigger on a moving body carries that body's pointer but is not itself dynamic, hence the
    // test of both.
    bool dynamic() const { return rigidbody && !trigger && !rigidbody->isKinematic(); }
    // Bullet names the child for a compound but has no useful index for a lone shape, so an index
    // out of range means the only part when there is just one. With several parts the hit cannot
    // be assigned and the result is null.
    Collider* partAt(int index) const {
        if (index >= 0 && index < static_cast<int>(parts.size())) return parts[index];
        return parts.size() == 1 ? parts.front() : nullptr;
    }
    uint64_t id() const { return transform->gameObject().id(); }

    Transform* transform = nullptr;
    RigidBody* rigidbody = nullptr; // the body this object is, or the body a trigger collider belongs to
    bool trigger = false;
    btEmptyShape emptyShape;                   // for a body without colliders
    std::unique_ptr<btCompoundShape> compound; // unset when the one shape goes in alone
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    btTransform shapeOffset = btTransform::getIdentity(); // a static's lone shape off its pose
    std::vector<Collider*> parts;                         // compound child index -> collider
    std::vector<Vec3> partScales;                         // world scale each part was built at
    uint64_t partScalesCheckedAt = 0;                     // the settings clock when they were last compared
    Vec3 unitInertia{1 / 6.0f, 1 / 6.0f, 1 / 6.0f};
    std::unique_ptr<btRigidBody> body;
    Vec3 writtenPosition; // the Transform's pose as physics last saw or wrote it
    Quat writtenRotation;
    uint64_t writtenAt = 0; // the settings clock then
    Vec3 previousPosition;  // pose at the start of the last step, for interpolation
    Quat previousRotation;
    Vec3 velocityBefore;
    // What of its speed the body keeps a step, for the damping and step length it was worked out for.
    struct Damping {
        float linear = -1, angular = -1, step = 0;
        float keptLinear = 1, keptAngular = 1;
    } damping;
    int depth = 0;
    bool inWorld = false;
    bool kinematicInWorld = false;
    bool dirty = true;
};

namespace {

// Null for a body that was not made here, such as the shared fixed body Bullet lends to joints, so
// callers test the result.
PhysicsObject* objectOfBody(const btCollisionObject* o) {
    return static_cast<PhysicsObject*>(o->getUserPointer());
}

// Bullet multiplies materials; the game combines them by each collider's combine modes instead.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    auto materialOf = [](const btCollisionObjectWrapper* w, int index) -> const PhysicMaterial& {
        PhysicsObject* o = objectOfBody(w->getCollisionObject());
        Collider* c = o ? o->partAt(index) : nullptr;
        return c && c->material() ? *c->material() : kDefaultMaterial;
    };
    const PhysicMaterial& a = materialOf(w0, index0);
    const PhysicMaterial& b = materialOf(w1, index1);
    // The mode with the higher enum value wins, which makes the result the same whichever body
    // Bullet lists first.
    cp.m_combinedFriction = combine(a.friction, b.friction, std::max(a.frictionCombine, b.frictionCombine));
    cp.m_combinedRestitution =
        combine(a.bounciness, b.bounciness, std::max(a.bounceCombine, b.bounceCombine));
    return true;
}

// Colliders of one group (a ragdoll's limbs) never touch; group 0 is no group.
bool shareGroup(const Collider& a, const Collider& b) {
    return a.collisionGroup() != 0 && a.collisionGroup() == b.collisionGroup();
}

bool shareGroup(const PhysicsObject& a, const PhysicsObject& b) {
    for (const Collider* ca : a.parts)
        for (const Collider* cb : b.parts)
            if (shareGroup(*ca, *cb)) return true;
    return false;
}

} // namespace

// Pairs that can ever touch: at least one dynamic body, or a trigger with a body on either side, and
// no collision group in common (a ragdoll's own limbs never enter the pair cache). The answer changes
// only when an object is re-added (kinematic switch, trigger flag, a part's group).
struct MotionFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = objectOfBody(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = objectOfBody(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->rigidbody && a->rigidbody == b->rigidbody) return false;
        if (shareGroup(*a, *b)) return false;
        if (a->trigger || b->trigger) return a->rigidbody || b->rigidbody;
        return a->dynamic() || b->dynamic();
    }
};

// Pairs the game switched off one by one (ignored pairs), asked again every step.
struct FilteringDispatcher : btCollisionDispatcher {
    FilteringDispatcher(btCollisionConfiguration* config, const Physics& physics)
        : btCollisionDispatcher(config), physics(physics) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    const Physics& physics;
};

namespace {

// Whether a body only ever moves in the y-z plane, turning about x alone (a figure), or never moves.
bool movesInPitchPlane(const btCollisionObject& o) {
    if (o.isStaticObject() && !o.isKinematicObject()) return true;
    const btRigidBody* body = btRigidBody::upcast(&o);
    return body && body->getLinearFactor().x() == 0 && body->getAngularFactor().y() == 0 &&
           body->getAngularFactor().z() == 0;
}

} // namespace

// Two boxes that only move in the pitch plane meet at corners in pairs side by side along x, and one
// corner of a pair pushes and holds them in that plane as both do: a foot flat on the ground keeps
// two contact points instead of four, and the solver half its rows. Other box pairs keep all four.
struct PlanarBoxBoxAlgorithm : btActivatingCollisionAlgorithm {
    PlanarBoxBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                          const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(ci) {
        if (m_dispatcher->needsCollision(a->getCollisionObject(), b->getCollisionObject()))
            manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    }
    ~PlanarBoxBoxAlgorithm() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    // As Bullet's box-box pairs do, but for the points passed on.
    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        if (!manifold_) return;
        result->setPersistentManifold(manifold_);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = a->getWorldTransform();
        input.m_transformB = b->getWorldTransform();
        btBoxBoxDetector detector(static_cast<const btBoxShape*>(a->getCollisionShape()),
                                  static_cast<const btBoxShape*>(b->getCollisionShape()));
        if (movesInPitchPlane(*a->getCollisionObject()) && movesInPitchPlane(*b->getCollisionObject())) {
            OneCornerOfAPair corners(*result);
            detector.getClosestPoints(input, corners, info.m_debugDraw);
        } else {
            detector.getClosestPoints(input, *result, info.m_debugDraw);
        }
        result->refreshContactPoints();
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(PlanarBoxBoxAlgorithm));
            return new (memory) PlanarBoxBoxAlgorithm(ci, a, b);
        }
    };

  private:
    // Passes on a contact point unless one passed before lies beside it along x.
    struct OneCornerOfAPair : btDiscreteCollisionDetectorInterface::Result {
        explicit OneCornerOfAPair(btManifoldResult& to) : to(to) {}
        void setShapeIdentifiersA(int part, int index) override { to.setShapeIdentifiersA(part, index); }
        void setShapeIdentifiersB(int part, int index) override { to.setShapeIdentifiersB(part, index); }
        void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override {
            constexpr btScalar kBeside = 1e-3f; // metres off in y and z
            for (int i = 0; i < count; ++i)
                if (btFabs(passed[i].y() - point.y()) < kBeside &&
                    btFabs(passed[i].z() - point.z()) < kBeside)
                    return;
            if (count < kMaxPoints) passed[count++] = point;
            to.addContactPoint(normal, point, depth);
        }
        static constexpr int kMaxPoints = 8; // a box-box test gives at most 4 (Bullet's own cap)
        btManifoldResult& to;
        btVector3 passed[kMaxPoints];
        int count = 0;
    };

    btPersistentManifold* manifold_ = nullptr;
};

// Bullet's default pools hold 4096 contact manifolds and as many pair algorithms, 4.4 MB written
// through at start-up; a match keeps well under a hundred of each. Past a pool, Bullet takes memory
// from the heap, so a pool's size changes nothing but memory.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

// Bullet predicts every body's next pose, before its contacts are solved, for bodies that sweep too
// far in a step for their continuous test and to stretch each moving body's bounds over where it
// would go. No body here has that test (none is given a motion threshold), and bounds of where a body
// is find its pairs a step later at most, so no body predicts (it took a twentieth of a step) and
// bounds cover the present pose alone (`m_useContinuous` off).
// Bullet also damps each body by (1 - damping)^dt, working both powers out again every step; they
// only change with the damping, so each body keeps its own.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (body.isStaticOrKinematicObject()) continue;
            damp(body, timeStep);
        }
    }
    // Static colliders and triggers only move when the game moves them, and syncFromTransforms then
    // refreshes their bounds; sleeping bodies do not move at all. Bullet would redo the bounds of every
    // object awake, and triggers never sleep.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            bool fixed = o->isStaticObject() && !o->isKinematicObject(); // kinematic bodies are massless too
            if (o->isActive() && !fixed) updateSingleAabb(o);
        }
    }
    void createPredictiveContacts(btScalar) override {
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            m_nonStaticRigidBodies[i]->setHitFraction(1);
    }

  private:
    static void damp(btRigidBody& body, btScalar timeStep) {
        PhysicsObject::Damping& d = objectOfBody(&body)->damping;
        if (d.linear != body.getLinearDamping() || d.angular != body.getAngularDamping() ||
            d.step != timeStep) {
            d.linear = body.getLinearDamping();
            d.angular = body.getAngularDamping();
            d.step = timeStep;
            d.keptLinear = btPow(btScalar(1) - d.linear, timeStep);
            d.keptAngular = btPow(btScalar(1) - d.angular, timeStep);
        }
        body.setLinearVelocity(body.getLinearVelocity() * d.keptLinear);
        body.setAngularVelocity(body.getAngularVelocity() * d.keptAngular);
    }
};

// Bullet's own 10 solver iterations cost a quarter more per step for no visible gain in a match, and
// 6 let a dropped box hop once on landing.
constexpr int kSolverIterations = 7;

// Colliders the broadphase can hold at once; a match has under a hundred.
constexpr unsigned short kMaxBroadphaseHandles = 4096;

struct Physics::World {
    explicit World(const Physics& physics) : config(poolSizes()), dispatcher(&config, physics) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &planarBoxes);
        dynamics.setGravity(bt(physics.gravity()));
        // Slower impacts than 2 m/s do not bounce, so resting bodies settle instead of jittering.
        dynamics.getSolverInfo().m_restitutionVelocityThreshold = 2;
        dynamics.getSolverInfo().m_numIterations = kSolverIterations;
        dynamics.getDispatchInfo().m_useContinuous = false; // see DynamicsWorld
    }
    btDefaultCollisionConfiguration config;
    PlanarBoxBoxAlgorithm::CreateFunc planarBoxes;
    FilteringDispatcher dispatcher;
    // Sweep and prune over the stadium (bodies beyond it still collide, only less finely culled): a few
    // dozen bodies that move a little each step sort incrementally for less than a bounds tree costs to
    // update. Rays are few, so they go without the accelerating tree.
    btAxisSweep3 broadphase{btVector3(-100, -50, -100), btVector3(100, 100, 100), kMaxBroadphaseHandles,
                            nullptr, true};
    MotionFilter filter;
    RowSolver solver;
    DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    Contacts contacts;
    Collision toFirst, toSecond; // a pair's reports to its two sides, refilled for every pair
    JointRegistry<CharacterJoint> joints;
};

// Bullet's own test comes first: it turns down pairs in which both bodies are asleep and pairs
// whose joint switched collision off, which spares the walk over the parts. A body without a
// PhysicsObject is let through.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    PhysicsObject* oa = objectOfBody(a);
    PhysicsObject* ob = objectOfBody(b);
    return !oa || !ob || physics.shouldCollide(*oa, *ob);
}

// ---- RigidBody ----

RigidBody::RigidBody() : object_(std::make_unique<PhysicsObject>()) {
    // The Bullet body lives as long as this component, not just while it is enabled, so settings
    // made before onEnable() are kept.
    object_->rigidbody = this;
    applyMass();
    applyDamping();
}

// The Bullet body must leave the world before object_ is freed with this component. forget() runs
// even for a disabled body, because a joint can still name it then.
RigidBody::~RigidBody() {
    if (physics_) physics_->remove(*this);
    if (scene().hasPhysics()) scene().physics().forget(*this);
}

void RigidBody::onEnable() {
    scene().physics().add(*this);
}
void RigidBody::onDisable() {
    if (physics_) physics_->remove(*this);
}

// Bullet treats mass 0 as a body that no force or contact can move, which is what a kinematic body
// needs. Otherwise inertia grows with mass: a unit inertia of 1/6 at mass 12 gives 2 about each
// axis. setMassProps() changes only the local inertia, so the world tensor has to be refreshed
// after it.
void RigidBody::applyMass() {
    btRigidBody& b = *object_->body;
    if (kinematic_) {
        b.setMassProps(0, btVector3(0, 0, 0));
    } else {
        b.setMassProps(mass_, bt(object_->unitInertia * mass_));
    }
    b.updateInertiaTensor();
}

void RigidBody::applyDamping() {
    object_->body->setDamping(bulletDamping(drag_), bulletDamping(angularDrag_));
}

// Only leaves marks. The shapes are placed anew at the next prepare(), so several changes between
// two steps cost one rebuild.
void RigidBody::restructure() {
    object_->dirty = true;
    if (physics_) physics_->restructure();
}

void RigidBody::setMass(float mass) {
    // Kept above zero because Bullet would take mass 0 for a static body.
    mass = std::max(mass, 1e-7f);
    if (mass == mass_) return;
    mass_ = mass;
    applyMass();
}

Vec3 RigidBody::velocity() const {
    return toVec3(object_->body->getLinearVelocity());
}

// Ignored while kinematic, since Bullet then derives the velocity from how the Transform moves.
void RigidBody::setVelocity(Vec3 v) {
    if (kinematic_) return;
    object_->body->setLinearVelocity(bt(v));
    // A sleeping body does not move whatever its velocity, so a nonzero one wakes it. Setting zero
    // lets it sleep on.
    if (v != Vec3{}) object_->body->activate();
}

Vec3 RigidBody::angularVelocity() const {
    return toVec3(object_->body->getAngularVelocity());
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (kinematic_) return;
    object_->body->setAngularVelocity(bt(w));
    if (w != Vec3{}) object_->body->activate();
}

// Bullet puts a body's origin at its centre of mass, so a new centre shifts every shape relative
// to that origin and needs a rebuild.
void RigidBody::setCenterOfMass(Vec3 local) {
    if (local == centerOfMass_) return;
    centerOfMass_ = local;
    restructure();
}

// The offset turns with the body but is not scaled with it; rebuild() and the pose copies treat it
// the same way.
Vec3 RigidBody::worldCenterOfMass() const {
    return position() + rotation() * centerOfMass_;
}

void RigidBody::setIsKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    btRigidBody& b = *object_->body;
    // Motion is not carried across the switch in either direction, and forces collected so far are
    // dropped.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    // The world membership is redone before the next step; mass and flags follow at once so that
    // forces and impulses in between see the new state.
    if (kinematic) {
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // Reads kinematic_, so it has to come after the assignment above.
    applyMass();
    if (physics_) physics_->restructure();
}

void RigidBody::setUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    btRigidBody& b = *object_->body;
    // The flag stops Bullet from handing the world's gravity to the body when it is added.
    b.setFlags(use ? b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // A body already in the world needs its gravity changed here; for one outside it addToWorld()
    // reads useGravity_ later.
    if (physics_ && object_->inWorld && !kinematic_)
        b.setGravity(use ? bt(physics_->gravity()) : btVector3(0, 0, 0));
}

void RigidBody::setDrag(float drag) {
    drag_ = drag;
    applyDamping();
}

void RigidBody::setAngularDrag(float drag) {
    angularDrag_ = drag;
    applyDamping();
}

void RigidBody::setConstraints(unsigned c) {
    constraints_ = c;
    // A set bit gives factor 0, which cancels what forces and contacts add along that world axis.
    // Freezing only X in position gives a linear factor of (0, 1, 1).
    auto factor = [c](unsigned bit) { return (c & bit) ? 0.0f : 1.0f; };
    btRigidBody& b = *object_->body;
    b.setLinearFactor(
        btVector3(factor(kFreezePositionX), factor(kFreezePositionY), factor(kFreezePositionZ)));
    b.setAngularFactor(
        btVector3(factor(kFreezeRotationX), factor(kFreezeRotationY), factor(kFreezeRotationZ)));
}

// Blends from the pose at the start of the last step to the present one: from x = 1 to x = 2 with
// f = 0.25 gives 1.25. If the Transform no longer holds what physics wrote, the game has moved it,
// and blending from the old pose would show a slide where a jump was meant.
Vec3 RigidBody::interpolatedPosition(float f) const {
    const PhysicsObject& o = *object_;
    Vec3 now = transform().position();
    if (!interpolation_ || !physics_ || now != o.writtenPosition) return now;
    return lerp(o.previousPosition, now, std::clamp(f, 0.0f, 1.0f));
}

// Tested apart from the position, so turning an object by hand does not stop its position from
// being blended.
Quat RigidBody::interpolatedRotation(float f) const {
    const PhysicsObject& o = *object_;
    Quat now = transform().rotation();
    if (!interpolation_ || !physics_ || !(now == o.writtenRotation)) return now;
    return slerp(o.previousRotation, now, std::clamp(f, 0.0f, 1.0f));
}

// Force and Acceleration are collected and act over the next step, while Impulse and
// VelocityChange alter the velocity at once.
void RigidBody::addForce(Vec3 force, ForceMode mode) {
    if (kinematic_) return;
    btRigidBody& b = *object_->body;
    switch (mode) {
    case ForceMode::Force:
        b.applyCentralForce(bt(force));
        break;
    case ForceMode::Acceleration:
        // Multiplying by the mass cancels Bullet's division: 2 m/s^2 on a mass of 4 becomes a
        // force of 8, and 8 / 4 is 2 again.
        b.applyCentralForce(bt(force * mass_));
        break;
    case ForceMode::Impulse:
        b.applyCentralImpulse(bt(force));
        break;
    case ForceMode::VelocityChange:
        b.applyCentralImpulse(bt(force * mass_));
        break;
    }
    // A sleeping body is not moved by the solver, so it is woken for the push to take effect.
    b.activate();
}

void RigidBody::addRelativeForce(Vec3 localForce, ForceMode mode) {
    addForce(rotation() * localForce, mode);
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (kinematic_) return;
    btRigidBody& b = *object_->body;
    // Bullet takes the point as an offset from the centre of mass in world axes, not as a world
    // position.
    btVector3 arm = bt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        b.applyForce(bt(force), arm);
        break;
    case ForceMode::Acceleration:
        // Only the mass is cancelled here; how fast the body turns still depends on its inertia.
        b.applyForce(bt(force * mass_), arm);
        break;
    case ForceMode::Impulse:
        b.applyImpulse(bt(force), arm);
        break;
    case ForceMode::VelocityChange:
        b.applyImpulse(bt(force * mass_), arm);
        break;
    }
    b.activate();
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    if (kinematic_) return;
    btRigidBody& b = *object_->body;
    // Acceleration and velocity change ignore the inertia: scale by the world inertia tensor first.
    auto timesInertia = [&b](Vec3 v) {
        // Bullet keeps the inertia as three values along the body's own axes, so the vector is
        // turned into that frame, multiplied axis by axis and turned back. Asking for 3 rad/s^2
        // about an axis with inertia 2 gives a torque of 6.
        const btMatrix3x3& r = b.getWorldTransform().getBasis();
        btVector3 local = r.transpose() * bt(v);
        return r * (local * b.getLocalInertia());
    };
    switch (mode) {
    case ForceMode::Force:
        b.applyTorque(bt(torque));
        break;
    case ForceMode::Acceleration:
        b.applyTorque(timesInertia(torque));
        break;
    case ForceMode::Impulse:
        b.applyTorqueImpulse(bt(torque));
        break;
    case ForceMode::VelocityChange:
        b.applyTorqueImpulse(timesInertia(torque));
        break;
    }
    b.activate();
}

void RigidBody::addRelativeTorque(Vec3 localTorque, ForceMode mode) {
    addTorque(rotation() * localTorque, mode);
}

// Velocities are cleared first so that the body does not go on moving when it is woken. A
// kinematic body is stopped but not put to sleep, because it must be checked in each step.
void RigidBody::sleep() {
    btRigidBody& b = *object_->body;
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    if (!kinematic_) b.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    object_->body->activate();
}

bool RigidBody::isSleeping() const {
    return !kinematic_ && !object_->body->isActive();
}

// ---- Colliders ----

Collider::Collider() = default;

Collider::~Collider() {
    if (physics_) physics_->remove(*this);
    if (scene().hasPhysics())
        std::erase_if(scene().physics().ignoredPairs_, [this](const auto& p) {
            if (p.first != this && p.second != this) return false;
            --(p.first == this ? p.second : p.first)->ignoredPairs_;
            return true;
        });
}

void Collider::onEnable() {
    scene().physics().add(*this);
}
void Collider::onDisable() {
    if (physics_) physics_->remove(*this);
}

// Triggers live in an object of their own and solid colliders in their body's compound, so this
// can move the collider from one to the other at the next structure pass.
void Collider::setIsTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    if (physics_) physics_->restructure();
}

void Collider::setCenter(Vec3 center) {
    if (center == center_) return;
    center_ = center;
    geometryChanged();
}

void Collider::setCollisionGroup(int group) {
    if (group == group_) return;
    group_ = group;
    geometryChanged(); // re-added to the world, so that the broadphase asks its pairs again
}

// Walks up from the collider's own object and stops at the first RigidBody found. If that one is
// not registered with physics the answer is null; a body further up is not tried.
RigidBody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<RigidBody>()) return rb->physics_ ? rb : nullptr;
    return nullptr;
}

// Marks the whole Bullet object, since a compound is built in one go. An unregistered collider
// needs no mark, because its shape is made when it joins.
void Collider::geometryChanged() {
    if (!physics_) return;
    if (PhysicsObject* o = physics_->objectOf(*this)) o->dirty = true;
}

void BoxCollider::setSize(Vec3 size) {
    if (size == size_) return;
    size_ = size;
    geometryChanged();
}

// The absolute value keeps a mirrored (negative) scale from giving negative extents.
CollisionShape BoxCollider::makeShape(Vec3 scale) const {
    Vec3 half = absolute(scaled(size_, scale)) * 0.5f;
    float thinnest = std::max(std::min({half.x, half.y, half.z}), 1e-4f);
    auto box = std::make_unique<btBoxShape>(bt(half));
    // Half extents of 0.5, 0.02 and 0.5 give a margin of 0.005 instead of 0.04, which would be
    // thicker than the box's thin half.
    box->setMargin(
        std::min(0.04f, thinnest * 0.25f)); // the margin sits inside the box: keep thin boxes whole
    return {std::move(box)};
}

void SphereCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    geometryChanged();
}

CollisionShape SphereCollider::makeShape(Vec3 scale) const {
    // A sphere cannot be stretched along one axis, so the largest scale counts: radius 0.5 at
    // scale (1, 3, 2) becomes 1.5. The floor keeps a zero radius or scale from giving an empty
    // shape.
    return {std::make_unique<btSphereShape>(std::max(radius_ * largest(scale), 1e-4f))};
}

void CapsuleCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    geometryChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height == height_) return;
    height_ = height;
    geometryChanged();
}

// The axis is 0 for x, 1 for y and 2 for z; other values go to the nearest of these.
void CapsuleCollider::setDirection(int axis) {
    axis = std::clamp(axis, 0, 2);
    if (axis == direction_) return;
    direction_ = axis;
    geometryChanged();
}

// The scale along the axis stretches the height, and the larger of the other two stretches the
// radius. Height 2 and radius 0.5 along y at scale (1, 2, 1) give radius 0.5 and a cylinder of 4 -
// 1 = 3. A height below two radii leaves a cylinder of 0, which is a sphere.
CollisionShape CapsuleCollider::makeShape(Vec3 scale) const {
    Vec3 s = absolute(scale);
    float along = direction_ == 0 ? s.x : direction_ == 1 ? s.y : s.z;
    float across = direction_ == 0   ? std::max(s.y, s.z)
                   : direction_ == 1 ? std::max(s.x, s.z)
                                     : std::max(s.x, s.y);
    float radius = std::max(radius_ * across, 1e-4f);
    float cylinder = std::max(height_ * along - 2 * radius, 0.0f); // Bullet's height leaves out the caps
    if (direction_ == 0) return {std::make_unique<btCapsuleShapeX>(radius, cylinder)};
    if (direction_ == 2) return {std::make_unique<btCapsuleShapeZ>(radius, cylinder)};
    return {std::make_unique<btCapsuleShape>(radius, cylinder)};
}

// ---- CharacterJoint ----

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
    // Takes the constraint out of the Bullet world before constraint_ is freed with this
    // component.
    if (physics_) physics_->remove(*this);
    if (scene().hasPhysics()) scene().physics().world_->joints.destroyed(*this);
}

void CharacterJoint::awake() {
    scene().physics().world_->joints.made(*this);
}
void CharacterJoint::onEnable() {
    scene().physics().add(*this);
}
void CharacterJoint::onDisable() {
    if (physics_) physics_->remove(*this);
}

// Only drops the constraint. connectJoints() makes a new one at the next prepare(), because it
// looks for enabled joints without one.
void CharacterJoint::rebuild() {
    if (physics_ && constraint_) physics_->disconnect(*this);
}

void CharacterJoint::setConnectedBody(RigidBody* body) {
    if (body == connected_) return;
    connected_ = body;
    // Clearing framed_ makes connect() measure the connected side again from the poses the bodies
    // have at that time.
    framed_ = false;
    rebuild();
}

// There is no test for an equal value, so setting the same anchor again also frames the joint
// anew.
void CharacterJoint::setAnchor(Vec3 anchor) {
    anchor_ = anchor;
    framed_ = false;
    rebuild();
}

void CharacterJoint::setAxis(Vec3 axis) {
    axis_ = axis;
    framed_ = false;
    rebuild();
}

void CharacterJoint::setSwingAxis(Vec3 axis) {
    swingAxis_ = axis;
    framed_ = false;
    rebuild();
}

// Limits can change on a live constraint, so they are applied at once and the joint's frames stay
// as they are.
void CharacterJoint::setLowTwistLimit(SoftJointLimit limit) {
    lowTwist_ = limit;
    applyLimits();
}

void CharacterJoint::setHighTwistLimit(SoftJointLimit limit) {
    highTwist_ = limit;
    applyLimits();
}

void CharacterJoint::setSwing1Limit(SoftJointLimit limit) {
    swing1_ = limit;
    applyLimits();
}

void CharacterJoint::setSwing2Limit(SoftJointLimit limit) {
    swing2_ = limit;
    applyLimits();
}

void CharacterJoint::setEnableCollision(bool enable) {
    if (enable == enableCollision_) return;
    enableCollision_ = enable;
    // The choice is handed to Bullet when the constraint is added, so it needs a new constraint.
    // framed_ is left alone, and the joint keeps its rest pose.
    rebuild();
}

void CharacterJoint::applyLimits() {
    // Without a constraint the values just stay in the fields; connect() calls this again once
    // there is one.
    if (!constraint_) return;
    btGeneric6DofSpring2Constraint& c = *constraint_;
    // A swing limit is one angle used to both sides, so its sign does not matter.
    float s1 = std::fabs(swing1_.limit) * kDeg2Rad;
    float s2 = std::fabs(swing2_.limit) * kDeg2Rad;
    // Bullet's 6-DoF angles turn the other way round (it decomposes the transposed relative rotation):
    // a twist of +t about the axis reads as -t, so the twist range is mirrored.
    c.setAngularLowerLimit(btVector3(-highTwist_.limit * kDeg2Rad, -s1, -s2));
    // A twist range of -20 to 70 degrees becomes -70 to 20.
    c.setAngularUpperLimit(btVector3(-lowTwist_.limit * kDeg2Rad, s1, s2));
    // Indices 3 to 5 are the angular axes in Bullet's numbering. There is one bounce value for
    // both ends of the twist, so the low limit's is used unless it is zero.
    c.setBounce(3, lowTwist_.bounciness > 0 ? lowTwist_.bounciness : highTwist_.bounciness);
    c.setBounce(4, swing1_.bounciness);
    c.setBounce(5, swing2_.bounciness);
    // The middle axis of the Euler order only reaches +-90 degrees: give it the narrower swing.
    c.setRotationOrder(s1 <= s2 ? RO_XYZ : RO_XZY);
    // Sleeping bodies would not react to the new limits.
    c.getRigidBodyA().activate();
    c.getRigidBodyB().activate();
}

// ---- Physics ----

Physics::Physics(Scene& scene) : scene_(scene), world_(std::make_unique<World>(*this)) {
    // This is one global for all of Bullet, so each Physics sets the same function.
    // combineMaterials() needs no instance, since it gets what it needs from the bodies.
    gContactAddedCallback = combineMaterials;
}

// Joints go before the bodies they hold, and the loops walk copies because remove() takes entries
// out of the lists.
Physics::~Physics() {
    // Components normally leave first; anything still registered is taken out of the world here.
    for (CharacterJoint* j : std::vector(world_->joints.enabled()))
        remove(*j);
    for (Collider* c : std::vector(colliders_))
        remove(*c);
    for (RigidBody* b : std::vector(bodies_))
        remove(*b);
    world_->joints.dropConnections();
}

// Nothing enters the Bullet world here; the next prepare() builds the object and adds it.
void Physics::add(RigidBody& body) {
    body.physics_ = this;
    body.object_->transform = &body.transform();
    body.object_->dirty = true;
    bodies_.push_back(&body);
    restructure();
}

void Physics::remove(RigidBody& body) {
    removeFromWorld(*body.object_);
    // Its colliders become static (or ownerless triggers) at the next structure pass.
    for (Collider* c : colliders_) {
        // Pointers to the leaving body are cleared at once, as the body may be destroyed before
        // the next structure pass. A trigger that belonged to it is rebuilt because its pairs
        // depend on having a body.
        if (c->owner_ == &body) c->owner_ = nullptr;
        if (c->solo_ && c->solo_->rigidbody == &body) c->solo_->rigidbody = nullptr, c->solo_->dirty = true;
    }
    std::erase(bodies_, &body);
    // objects_ holds plain pointers, so the entry goes now and does not wait for the list to be
    // made again.
    std::erase(objects_, body.object_.get());
    body.object_->parts.clear();
    body.physics_ = nullptr;
    restructure();
}

void Physics::forget(RigidBody& body) {
    world_->joints.forget(body);
}

void Physics::add(Collider& collider) {
    collider.physics_ = this;
    // Given once and kept when the collider is disabled and enabled again, so its place among the
    // parts of a compound does not change.
    if (collider.serial_ == 0) collider.serial_ = nextSerial_++;
    colliders_.push_back(&collider);
    restructure();
}

void Physics::remove(Collider& collider) {
    if (collider.solo_) {
        removeFromWorld(*collider.solo_);
        std::erase(objects_, collider.solo_.get());
        collider.solo_.reset();
    }
    // Marked directly because comparing part lists is not enough: a collider removed and added
    // back between two steps would give an equal list.
    if (collider.owner_) collider.owner_->object_->dirty = true;
    collider.owner_ = nullptr;
    std::erase(colliders_, &collider);
    world_->contacts.forget(collider);
    collider.physics_ = nullptr;
    restructure();
}

void Physics::add(CharacterJoint& joint) {
    world_->joints.add(joint, *this);
}

void Physics::remove(CharacterJoint& joint) {
    // Disconnecting comes first, while both bodies and the world are still there to be told.
    disconnect(joint);
    world_->joints.remove(joint);
}

// Null for a collider added since the last structure pass, which has neither an object of its own
// nor an owner yet.
PhysicsObject* Physics::objectOf(const Collider& collider) const {
    if (collider.solo_) return collider.solo_.get();
    return collider.owner_ ? collider.owner_->object_.get() : nullptr;
}

// Throws away the cached contacts of the object's pairs but keeps the pairs, so the next step asks
// needsCollision() afresh. Without this, a pair switched off now would keep its old contact points
// and the solver would still act on them.
void Physics::refilter(PhysicsObject& object) {
    if (!object.inWorld) return;
    world_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(object.body->getBroadphaseHandle(),
                                                                      &world_->dispatcher);
}

namespace {
// Gives (a, b) and (b, a) the same key, so one entry covers both orders.
std::pair<const Collider*, const Collider*> unordered(const Collider& a, const Collider& b) {
    return &a < &b ? std::pair(&a, &b) : std::pair(&b, &a);
}
} // namespace

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    auto key = unordered(a, b);
    if (ignore == ignoredPairs_.contains(key)) return;
    if (ignore)
        ignoredPairs_.insert(key);
    else
        ignoredPairs_.erase(key);
    a.ignoredPairs_ += ignore ? 1 : -1;
    b.ignoredPairs_ += ignore ? 1 : -1;
    for (Collider* c : {&a, &b})
        if (PhysicsObject* o = objectOf(*c)) refilter(*o);
}

bool Physics::isIgnoringCollision(const Collider& a, const Collider& b) const {
    return ignored(a, b);
}

bool Physics::ignored(const Collider& a, const Collider& b) const {
    return shareGroup(a, b) || ignoredPairs_.contains(unordered(a, b));
}

bool Physics::shouldCollide(const PhysicsObject& a, const PhysicsObject& b) const {
    // Asked for every pair every step; shared groups never get this far (MotionFilter).
    auto ignoring = [](const PhysicsObject& o) {
        return std::any_of(o.parts.begin(), o.parts.end(),
                           [](const Collider* c) { return c->ignoredPairs_ > 0; });
    };
    if (!ignoring(a) || !ignoring(b)) return true;
    for (const Collider* ca : a.parts)
        for (const Collider* cb : b.parts)
            if (ignoredPairs_.contains(unordered(*ca, *cb))) return false;
    return true;
}

// ---- structure: which collider sits in which Bullet object ----

void Physics::assignColliders() {
    structureDirty_ = false;
    std::map<RigidBody*, std::vector<Collider*>> compounds;
    for (Collider* c : colliders_) {
        RigidBody* rb = c->attachedRigidbody();
        // A trigger gets its own object even under a body, because having no contact response is a
        // flag on a whole Bullet body and cannot be set for one part of a compound.
        if (c->trigger_ || !rb) {
            c->owner_ = nullptr;
            if (!c->solo_) {
                c->solo_ = std::make_unique<PhysicsObject>();
                c->solo_->transform = &c->transform();
                c->solo_->parts = {c};
            }
            PhysicsObject& o = *c->solo_;
            // An existing object is kept across structure passes and is rebuilt only when its body
            // or its role changes.
            if (o.rigidbody != rb || o.trigger != c->trigger_) {
                o.rigidbody = rb;
                o.trigger = c->trigger_;
                o.dirty = true;
            }
        } else {
            if (c->solo_) {
                // The collider has moved into a body's compound. Its old object must be out of the
                // Bullet world before it is freed; the entry in objects_ goes when that list is
                // cleared below.
                removeFromWorld(*c->solo_);
                c->solo_.reset();
            }
            c->owner_ = rb;
            compounds[rb].push_back(c);
        }
    }
    objects_.clear();
    for (RigidBody* rb : bodies_) {
        // The lookup makes an empty list for a body without colliders, so that body also gets its
        // parts compared and emptied.
        auto& parts = compounds[rb];
        // Sorting by object id and then serial makes the order independent of which collider was
        // enabled first. An unchanged set then compares equal and the rebuild is skipped.
        std::sort(parts.begin(), parts.end(), [](const Collider* a, const Collider* b) {
            return a->gameObject().id() != b->gameObject().id() ? a->gameObject().id() < b->gameObject().id()
                                                                : a->serial_ < b->serial_;
        });
        if (parts != rb->object_->parts) {
            rb->object_->parts = parts;
            rb->object_->dirty = true;
        }
        objects_.push_back(rb->object_.get());
    }
    for (Collider* c : colliders_)
        if (c->solo_) objects_.push_back(c->solo_.get());
    for (PhysicsObject* o : objects_)
        o->depth = depthOf(*o->transform);
    // Parents before children, so that writing a parent's pose never moves a child already written.
    std::stable_sort(objects_.begin(), objects_.end(), [](const PhysicsObject* a, const PhysicsObject* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        // Ties go by object id, then a body before the lone colliders on the same object; what is
        // still equal keeps its list order.
        if (a->id() != b->id()) return a->id() < b->id();
        auto isBody = [](const PhysicsObject* o) { return o->rigidbody && !o->trigger; };
        return isBody(a) && !isBody(b);
    });
}

namespace {

// The body's inertia at unit mass, each part weighted by its volume: the part's own inertia turned
// into the body frame and moved to the centre of mass (the diagonal is kept).
Vec3 unitInertiaOf(const std::vector<std::unique_ptr<btCollisionShape>>& shapes,
                   const std::vector<btTransform>& locals) {
    std::vector<float> volumes;
    float totalVolume = 0;
    for (const auto& shape : shapes) {
        btVector3 lo, hi;
        // The volume is that of the bounding box in the shape's own frame, so a sphere weighs in
        // as the cube around it. The floor below keeps the total above zero for the division.
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 extent = hi - lo;
        volumes.push_back(std::max(extent.x() * extent.y() * extent.z(), 1e-9f));
        totalVolume += volumes.back();
    }
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < shapes.size(); ++i) {
        float share = volumes[i] / totalVolume;
        btVector3 own;
        // The shares add up to 1, so the sum over all parts is the inertia of the whole body at
        // mass 1.
        shapes[i]->calculateLocalInertia(share, own);
        btMatrix3x3 r = locals[i].getBasis();
        btMatrix3x3 diag(own.x(), 0, 0, 0, own.y(), 0, 0, 0, own.z());
        btMatrix3x3 turned = r * diag * r.transpose();
        // Moving a part away from the centre adds its share times the squared distance from each
        // axis. Two equal parts at x = 1 and x = -1 have shares of 0.5 and together add 1 about y
        // and z, and nothing about x.
        btVector3 d = locals[i].getOrigin();
        for (int k = 0; k < 3; ++k)
            inertia[k][k] += turned[k][k] + share * (d.length2() - d[k] * d[k]);
    }
    return {inertia[0][0], inertia[1][1], inertia[2][2]};
}

} // namespace

void Physics::rebuild(PhysicsObject& o) {
    removeFromWorld(o);
    o.dirty = false;
    Transform& t = *o.transform;
    Vec3 position = t.position();
    Quat rotation = t.rotation();
    bool isBody = o.rigidbody && !o.trigger;
    Vec3 com = isBody ? o.rigidbody->centerOfMass() : Vec3{};

    o.compound.reset();
    o.shapes.clear();
    o.partScales.clear();
    o.shapeOffset = btTransform::getIdentity();
    std::vector<btTransform> locals;
    bool centred = true; // every part sits at the body's frame, unturned
    for (Collider* c : o.parts) {
        Vec3 scale = c->transform().lossyScale();
        o.shapes.push_back(c->makeShape(scale).bullet);
        o.partScales.push_back(scale);
        // A collider on the object itself sits exactly at its frame (q^-1 q in floats is not exactly 1).
        bool own = &c->transform() == &t;
        Quat partRotation = own ? Quat{} : rotation.inverse() * c->transform().rotation();
        Vec3 partPosition = own ? Vec3{} : rotation.inverse() * (c->transform().position() - position);
        Vec3 centre = partPosition + partRotation * scaled(c->center(), scale) - com;
        centred = centred && own && centre == Vec3{};
        locals.push_back(pose(centre, partRotation));
    }
    if (!o.shapes.empty()) o.unitInertia = unitInertiaOf(o.shapes, locals);
    btCollisionShape* shape = &o.emptyShape;
    if (o.shapes.size() == 1 && !o.trigger && (!isBody || centred)) {
        // A body's frame is its centre of mass, so only a static shape may sit off it. Triggers keep
        // their compound: a lone sphere against a lone box reports overlap a few steps longer.
        shape = o.shapes.front().get();
        o.shapeOffset = locals.front();
    } else if (!o.shapes.empty()) {
        // With its own bounds tree a compound meets another body only with the parts near it: a
        // keeper's ten boxes stand on the ground with two of them.
        o.compound = std::make_unique<btCompoundShape>(true);
        for (size_t i = 0; i < o.shapes.size(); ++i)
            o.compound->addChildShape(locals[i], o.shapes[i].get());
        shape = o.compound.get();
    }

    btRigidBody& b = *o.body;
    b.setCollisionShape(shape);
    btTransform world = pose(position + rotation * com, rotation) * o.shapeOffset;
    b.setWorldTransform(world);
    b.setInterpolationWorldTransform(world);
    int flags = b.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (o.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    if (isBody)
        o.rigidbody->applyMass();
    else
        b.setMassProps(0, btVector3(0, 0, 0));
    o.writtenPosition = o.previousPosition = position;
    o.writtenRotation = o.previousRotation = rotation;
    o.writtenAt = Transform::settingsClock();
    addToWorld(o);
}

void Physics::addToWorld(PhysicsObject& o) {
    btRigidBody& b = *o.body;
    world_->dynamics.addRigidBody(&b, 1, -1);
    o.inWorld = true;
    o.kinematicInWorld = o.rigidbody && o.rigidbody->isKinematic();
    bool isBody = o.rigidbody && !o.trigger;
    if (o.trigger || (isBody && o.rigidbody->isKinematic())) {
        b.forceActivationState(DISABLE_DEACTIVATION); // triggers and kinematic bodies are checked every step
        // A trigger's bounds take the contact margin now, as an awake body's take it every step: later
        // they are redone only when the trigger moves (DynamicsWorld::updateAabbs).
        if (o.trigger) world_->dynamics.updateSingleAabb(&b);
    } else if (isBody) {
        b.forceActivationState(ACTIVE_TAG);
        b.activate();
        b.setGravity(o.rigidbody->useGravity() ? bt(gravity_) : btVector3(0, 0, 0));
    }
}

void Physics::removeFromWorld(PhysicsObject& o) {
    if (!o.inWorld) return;
    // A constraint must not stay in the world with a body that has left it. The joints remain
    // enabled, so they connect again once the body is back.
    for (CharacterJoint* j : world_->joints.enabled()) {
        if (!j->constraint_) continue;
        if (&j->constraint_->getRigidBodyA() == o.body.get() ||
            &j->constraint_->getRigidBodyB() == o.body.get())
            disconnect(*j);
    }
    world_->dynamics.removeRigidBody(o.body.get());
    o.inWorld = false;
}

// ---- joints ----

void Physics::connectJoints() {
    // A joint whose bodies were not ready is tried again at each prepare(), as it still has no
    // constraint.
    for (CharacterJoint* j : world_->joints.enabled())
        if (!j->constraint_) connect(*j);
}

void Physics::connect(CharacterJoint& j) {
    RigidBody* own = j.gameObject().getComponent<RigidBody>();
    RigidBody* other = j.connected_;
    // Both bodies have to be in the Bullet world already, and a body cannot be joined to itself.
    if (!own || !own->physics_ || !own->object_->inWorld || own == other) return;
    if (other && (!other->physics_ || !other->object_->inWorld)) return;
    Transform& t = own->transform();
    Vec3 ownAnchor = scaled(j.anchor_, t.lossyScale());
    // The connected side is measured only once, from the pose at that moment, which becomes the
    // joint's zero angle. Reconnecting after a rebuild uses the stored frame, so the limits do not
    // creep to whatever pose the bodies are in by then.
    if (!j.framed_) {
        j.ownBasis_ = jointBasis(j.axis_, j.swingAxis_);
        Vec3 anchor = t.position() + t.rotation() * ownAnchor;
        Quat basis = t.rotation() * j.ownBasis_;
        if (other) {
            Quat r = other->rotation().inverse();
            j.connectedAnchor_ = r * (anchor - other->position());
            j.connectedBasis_ = r * basis;
        } else {
            // With no connected body the frame is kept in world coordinates.
            j.connectedAnchor_ = anchor;
            j.connectedBasis_ = basis;
        }
        j.framed_ = true;
    }
    // The frames are given from the centre of mass, because that is the origin of a Bullet body.
    btTransform frameOwn = pose(ownAnchor - own->centerOfMass(), j.ownBasis_);
    btTransform frameOther =
        pose(j.connectedAnchor_ - (other ? other->centerOfMass() : Vec3{}), j.connectedBasis_);
    // The fixed body sits at the world origin, so a frame in world coordinates can be used for it
    // unchanged.
    btRigidBody& a = other ? *other->object_->body : btTypedConstraint::getFixedBody();
    j.constraint_ = std::make_unique<JointConstraint>(a, *own->object_->body, frameOther, frameOwn);
    // Equal lower and upper limits lock all three directions of movement, leaving only the angles
    // free.
    j.constraint_->setLinearLowerLimit(btVector3(0, 0, 0));
    j.constraint_->setLinearUpperLimit(btVector3(0, 0, 0));
    j.applyLimits();
    world_->dynamics.addConstraint(j.constraint_.get(), !j.enableCollision_);
    // Cached pairs between the two bodies were made under the old answer.
    refilter(*own->object_);
}

void Physics::disconnect(CharacterJoint& j) {
    if (!j.constraint_) return;
    world_->dynamics.removeConstraint(j.constraint_.get());
    // The joint's own body is the second one given in connect(). It is looked up before the
    // constraint that leads to it is freed.
    if (auto* o = objectOfBody(&j.constraint_->getRigidBodyB())) refilter(*o);
    j.constraint_.reset();
}

// ---- the step ----

void Physics::prepare() {
    if (structureDirty_) assignColliders();
    const uint64_t clock = Transform::settingsClock();
    for (PhysicsObject* o : objects_) {
        for (size_t i = 0; i < o->parts.size() && !o->dirty; ++i) {
            const Transform& t = o->parts[i]->transform();
            if (t.scaleSetSince(o->partScalesCheckedAt) && t.lossyScale() != o->partScales[i])
                o->dirty = true;
        }
        o->partScalesCheckedAt = clock;
        if (o->rigidbody && o->inWorld && o->kinematicInWorld != o->rigidbody->isKinematic()) o->dirty = true;
        if (o->dirty) rebuild(*o);
    }
    connectJoints();
}

void Physics::syncFromTransforms() {
    const uint64_t clock = Transform::settingsClock();
    for (PhysicsObject* o : objects_) {
        // Most bodies were last moved by the step before, and nothing above them since: their pose is
        // still the one written then.
        Vec3 position = o->writtenPosition;
        Quat rotation = o->writtenRotation;
        if (o->transform->poseSetSince(o->writtenAt)) {
            Transform::WorldPose now = o->transform->worldPose();
            position = now.position;
            rotation = now.rotation;
        }
        bool moved = position != o->writtenPosition || !(rotation == o->writtenRotation);
        btRigidBody& b = *o->body;
        if (o->rigidbody && !o->trigger) {
            bool kinematic = o->rigidbody->isKinematic();
            if (kinematic || moved) {
                btTransform world = pose(position + rotation * o->rigidbody->centerOfMass(), rotation);
                b.setWorldTransform(world); // a kinematic body's move becomes its velocity in Bullet
                if (!kinematic) {
                    b.setInterpolationWorldTransform(world);
                    b.activate();
                }
            }
            o->velocityBefore = o->dynamic() ? toVec3(b.getLinearVelocity()) : Vec3{};
        } else if (moved) {
            b.setWorldTransform(pose(position, rotation) * o->shapeOffset);
            b.setInterpolationWorldTransform(b.getWorldTransform());
            world_->dynamics.updateSingleAabb(&b);
        }
        o->writtenPosition = o->previousPosition = position;
        o->writtenRotation = o->previousRotation = rotation;
        o->writtenAt = clock;
    }
}

void Physics::writeTransforms() {
    for (PhysicsObject* o : objects_) {
        if (!o->dynamic() || !o->body->isActive()) continue;
        btRigidBody& b = *o->body;
        // Spin is capped after the solver, on the velocity the next step starts from.
        btVector3 w = b.getAngularVelocity();
        float cap = o->rigidbody->maxAngularVelocity();
        if (w.length() > cap) b.setAngularVelocity(w * (cap / w.length()));
        Quat rotation = toQuat(b.getWorldTransform().getRotation());
        Vec3 position = toVec3(b.getWorldTransform().getOrigin()) - rotation * o->rigidbody->centerOfMass();
        Transform& t = *o->transform;
        t.setPositionAndRotation(position, rotation);
        Transform::WorldPose written = t.worldPose();
        o->writtenPosition = written.position;
        o->writtenRotation = written.rotation;
        o->writtenAt = Transform::settingsClock();
    }
}

// Contacts are reported last, so callbacks see Transforms as the step left them, and structural
// changes they make wait for the next prepare().
void Physics::step(float dt) {
    prepare();
    syncFromTransforms();
    // With 0 substeps Bullet advances exactly once by dt and keeps no leftover time of its own.
    world_->dynamics.stepSimulation(dt, 0, dt);
    writeTransforms();
    reportContacts();
}

// ---- contacts and triggers ----

namespace {

// Points as seen from the pair's first collider (normals point from the second towards the first).
void recordTouching(btDispatcher& d, Contacts& contacts) {
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        PhysicsObject* a = objectOfBody(m->getBody0());
        PhysicsObject* b = objectOfBody(m->getBody1());
        if (!a || !b) continue;
        bool trigger = a->trigger || b->trigger;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            bool touching = p.getDistance() <= 0 || (!trigger && p.getAppliedImpulse() > 0);
            if (!touching) continue;
            Collider* ca = a->partAt(p.m_index0);
            Collider* cb = b->partAt(p.m_index1);
            if (!ca || !cb) continue;
            bool swapped = false;
            Contacts::Touch& touch = contacts.record(*ca, *cb, trigger, swapped);
            Vec3 normal = toVec3(p.m_normalWorldOnB); // from body 1 towards body 0
            Vec3 point = (toVec3(p.getPositionWorldOnA()) + toVec3(p.getPositionWorldOnB())) * 0.5f;
            touch.points.push_back({point, swapped ? -normal : normal, p.getDistance()});
        }
    }
}

const ContactCallbacks<Collider&> kTriggerCalls{&Component::onTriggerEnter, &Component::onTriggerStay,
                                                &Component::onTriggerExit};
const ContactCallbacks<const Collision&> kCollisionCalls{
    &Component::onCollisionEnter, &Component::onCollisionStay, &Component::onCollisionExit};

} // namespace

void Physics::reportContacts() {
    recordTouching(world_->dispatcher, world_->contacts);
    std::span<const Contacts::Event> events = world_->contacts.advance();
    auto velocityOf = [this](const Collider& c) {
        PhysicsObject* o = objectOf(c);
        if (o && o->trigger && o->rigidbody) o = o->rigidbody->object_.get();
        return o ? o->velocityBefore : Vec3{};
    };
    // Both reports are made before either is sent, so the second side hears of the pair as it was.
    // They are the world's two, refilled for every pair, so their points reuse their storage.
    auto fill = [&](Collision& report, Collider& other, Collider& own, const Contacts::Touch& touch) {
        report.gameObject = &other.gameObject();
        report.collider = &other;
        report.rigidbody = other.attachedRigidbody();
        report.relativeVelocity = velocityOf(other) - velocityOf(own);
        report.contacts.assign(touch.points.begin(), touch.points.end());
    };
    Collision& toA = world_->toFirst;
    Collision& toB = world_->toSecond;
    auto collide = [&](const Contacts::Touch& touch, ContactPhase phase) {
        Collider& a = *touch.first;
        Collider& b = *touch.second;
        fill(toA, b, a, touch);
        fill(toB, a, b, touch);
        for (ContactPoint& p : toB.contacts)
            p.normal = -p.normal;
        sendToObjects(a, kCollisionCalls.of(phase), toA);
        if (Contacts::bothOn(a, b)) sendToObjects(b, kCollisionCalls.of(phase), toB);
    };
    Contacts::deliver(events, kTriggerCalls, collide);
}

// ---- queries ----

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    Vec3 d = direction.normalized();
    // A zero direction or a distance that is not positive hits nothing.
    if (d == Vec3{} || maxDistance <= 0) return std::nullopt;
    // Lets the ray find objects added or reshaped since the last step.
    prepare();
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int part = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // Triggers carry the no-response flag, so rays pass through them.
            return !o->hasContactResponse() ? false : ClosestRayResultCallback::needsCollision(proxy);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound Bullet passes the child's index in this field; a lone shape has no
            // such info, and -1 makes partAt() fall back to the only part. A result arrives only
            // when it is nearer than the one before, so the last index kept belongs to the closest
            // hit.
            part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    };
    btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
    Closest result(from, to);
    world_->dynamics.rayTest(from, to, result);
    if (!result.hasHit()) return std::nullopt;
    PhysicsObject* o = objectOfBody(result.m_collisionObject);
    Collider* c = o ? o->partAt(result.part) : nullptr;
    if (!c) return std::nullopt;
    // The hit fraction runs from 0 to 1 along the ray, so 0.25 of a 20 m ray is a distance of 5.
    return RaycastHit{toVec3(result.m_hitPointWorld), toVec3(result.m_hitNormalWorld).normalized(),
                      result.m_closestHitFraction * maxDistance, c, c->attachedRigidbody()};
}

} // namespace ok
