#pragma once
// 3D physics on Bullet: rigid bodies, box/sphere/capsule colliders, physic materials, character joints,
// triggers and contact reports, stepped by the scene once per fixed step.
//
// Rules the game relies on:
// - One Bullet step per fixed step, of exactly the step length, no sub-steps. A continuous force F
//   added before a step changes a body of mass m by F*dt/m in that step; an impulse by F/m at once.
// - Before a step: a body whose Transform no longer has the pose physics last wrote (code moved it or
//   one of its parents) is teleported to the Transform's pose and keeps its velocities; kinematic
//   bodies and static colliders follow their Transforms; a changed scale rebuilds the collider.
//   After a step: dynamic bodies write their pose to their Transforms, parents before children.
// - A collider belongs to the nearest enabled RigidBody on its object or a parent (solid colliders
//   of one body form one compound); without one it is static. A trigger collider never pushes.
// - Contacts: two colliders touch when a contact point between them has distance <= 0 or carried an
//   impulse in the step (a bounce can happen a hair before the surfaces meet). Each touching pair
//   gets one enter when it starts, a stay every step while it lasts and one exit when it ends, sent
//   after the step to both objects (and to the object of the other's RigidBody when the collider sits
//   on a child), exits first, then in order of object ids. Triggers report exact overlap.
//   Between boxes of bodies held to the y-z plane (position x and rotations y and z frozen) or static,
//   only one corner of each pair side by side along x is a contact point: it holds them in that plane
//   as both would, for half the solver's work.
// - A collider that is disabled, deactivated or destroyed leaves its pairs silently, with no exit.
//   Switching a body kinematic ends its contacts with static colliders with an exit.
// - Character joints measure angles of their own body relative to the connected body, from the pose
//   at the joint's first creation, in degrees, positive by the right-hand rule (as Quat::axisAngle).
//   Twist is about `axis` in [lowTwist, highTwist]; swing 1 about `swingAxis` and swing 2 about
//   axis x swingAxis are each held within +-limit (a box of two ranges, not one cone round both).
//   Limit changes act at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/scene.hpp"

namespace ok {

class Physics;
class RigidBody;
class Collider;
class CharacterJoint;
struct PhysicsObject;   // one Bullet body with its shapes (physics.cpp)
struct CollisionShape;  // a collider's Bullet shape (physics.cpp)
struct JointConstraint; // a character joint's Bullet constraint (physics.cpp)
struct FilteringDispatcher;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// How two colliders' values combine; when their modes differ the later one in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

// Shared by the colliders that use it and read at every contact, so edits act from the next step.
struct PhysicMaterial {
    float friction = 0.6f;
    float bounciness = 0;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// Axes a body may not move along or turn about (world axes), one bit each, combined with |.
enum RigidbodyConstraints : unsigned {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

class RigidBody final : public Component {
  public:
    RigidBody();
    ~RigidBody() override;

    float mass() const { return mass_; }
    void setMass(float mass);
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const; // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radiansPerSecond) { maxAngularVelocity_ = radiansPerSecond; }
    Vec3 centerOfMass() const { return centerOfMass_; } // in the object's local frame
    void setCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    bool isKinematic() const { return kinematic_; }
    void setIsKinematic(bool kinematic); // a switch either way drops the body's velocities
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    unsigned constraints() const { return constraints_; }
    void setConstraints(unsigned constraints);
    void setFreezeRotation(bool freeze) {
        setConstraints(freeze ? constraints_ | kFreezeRotation : constraints_ & ~kFreezeRotation);
    }

    // Rendering: with interpolation on, the pose between the last two steps (fraction of a step since
    // the last one, see Time::stepFraction); otherwise the Transform's pose.
    bool interpolation() const { return interpolation_; }
    void setInterpolation(bool on) { interpolation_ = on; }
    Vec3 interpolatedPosition(float stepFraction) const;
    Quat interpolatedRotation(float stepFraction) const;

    Vec3 position() const { return transform().position(); }
    Quat rotation() const { return transform().rotation(); }
    void movePosition(Vec3 position) { transform().setPosition(position); }
    void moveRotation(Quat rotation) { transform().setRotation(rotation); }

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class Physics;
    friend class Collider;
    friend class CharacterJoint;
    void applyMass();
    void applyDamping();
    void restructure();

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7;
    Vec3 centerOfMass_;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool interpolation_ = false;
    unsigned constraints_ = kFreezeNone;
    std::unique_ptr<PhysicsObject> object_;
    Physics* physics_ = nullptr; // set while registered
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return trigger_; }
    void setIsTrigger(bool trigger);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);
    // Unset means the default material (friction 0.6, bounciness 0, both averaged).
    const std::shared_ptr<PhysicMaterial>& material() const { return material_; }
    void setMaterial(std::shared_ptr<PhysicMaterial> material) { material_ = std::move(material); }
    // Colliders that share a non-zero group never touch each other (a ragdoll's own limbs).
    int collisionGroup() const { return group_; }
    void setCollisionGroup(int group);
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

  protected:
    // The Bullet shape at this world scale, centred on the collider's centre.
    virtual CollisionShape makeShape(Vec3 scale) const = 0;
    void geometryChanged();

  private:
    friend class Physics;
    friend struct PhysicsObject;
    template <class, class> friend class ContactTracker;
    bool trigger_ = false;
    Vec3 center_;
    int group_ = 0;
    mutable int ignoredPairs_ = 0; // the world's count of its ignored pairs that name this collider
    std::shared_ptr<PhysicMaterial> material_;
    uint64_t serial_ = 0;                 // registration number, orders colliders of one object
    RigidBody* owner_ = nullptr;          // body whose compound holds this solid collider
    std::unique_ptr<PhysicsObject> solo_; // own Bullet object: static or trigger
    Physics* physics_ = nullptr;          // set while registered
};

class BoxCollider final : public Collider {
  public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);

  protected:
    CollisionShape makeShape(Vec3 scale) const override;

  private:
    Vec3 size_ = Vec3::one();
};

class SphereCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);

  protected:
    CollisionShape makeShape(Vec3 scale) const override;

  private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; } // end to end, caps included
    void setHeight(float height);
    int direction() const { return direction_; } // 0: x, 1: y, 2: z
    void setDirection(int axis);

  protected:
    CollisionShape makeShape(Vec3 scale) const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

struct SoftJointLimit {
    float limit = 0; // degrees
    float bounciness = 0;
};

// Ties the RigidBody on its own object to `connectedBody` (or to the world when there is none).
class CharacterJoint final : public Component {
  public:
    CharacterJoint();
    ~CharacterJoint() override;

    RigidBody* connectedBody() const { return connected_; }
    void setConnectedBody(RigidBody* body);
    Vec3 anchor() const { return anchor_; } // own object's local frame
    void setAnchor(Vec3 anchor);
    Vec3 axis() const { return axis_; } // twist axis, own local frame
    void setAxis(Vec3 axis);
    Vec3 swingAxis() const { return swingAxis_; }
    void setSwingAxis(Vec3 axis);
    SoftJointLimit lowTwistLimit() const { return lowTwist_; }
    void setLowTwistLimit(SoftJointLimit limit);
    SoftJointLimit highTwistLimit() const { return highTwist_; }
    void setHighTwistLimit(SoftJointLimit limit);
    SoftJointLimit swing1Limit() const { return swing1_; }
    void setSwing1Limit(SoftJointLimit limit);
    SoftJointLimit swing2Limit() const { return swing2_; }
    void setSwing2Limit(SoftJointLimit limit);
    // Whether the two joined bodies collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool enable);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class Physics;
    template <class> friend class JointRegistry;
    void applyLimits();
    void rebuild(); // frames or bodies changed: the constraint is made again before the next step

    RigidBody* connected_ = nullptr;
    Vec3 anchor_;
    Vec3 axis_ = Vec3::right();
    Vec3 swingAxis_ = Vec3::up();
    SoftJointLimit lowTwist_{-20, 0};
    SoftJointLimit highTwist_{70, 0};
    SoftJointLimit swing1_{40, 0};
    SoftJointLimit swing2_{40, 0};
    bool enableCollision_ = false;
    // The joint frame in each object's local frame, fixed when the joint is first made, so that a
    // rebuilt constraint keeps measuring angles from the same rest pose. The own anchor follows the
    // object's scale (a grown head keeps its neck where it was).
    bool framed_ = false;
    Vec3 connectedAnchor_;
    Quat ownBasis_, connectedBasis_;
    std::unique_ptr<JointConstraint> constraint_;
    Physics* physics_ = nullptr; // set while registered
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
};

class Physics {
  public:
    explicit Physics(Scene& scene);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    void step(float dt);

    // The pair never touches (nor triggers) while ignored. Colliders of one compound share their
    // body's pairs, so ignoring one of them ignores the body pair. Kept until either is destroyed.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    // Ignored as a pair or by sharing a collision group.
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;

    // The nearest solid collider hit by the ray, as of the last step.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f);

    Vec3 gravity() const { return gravity_; }

  private:
    friend class RigidBody;
    friend class Collider;
    friend class CharacterJoint;
    friend struct PhysicsObject;
    friend struct FilteringDispatcher;
    struct World; // the Bullet world, the touching pairs and the joints

    void add(RigidBody& body);
    void remove(RigidBody& body);
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(CharacterJoint& joint);
    void remove(CharacterJoint& joint);
    void forget(RigidBody& body); // destroyed: joints that named it fall back to the world
    void restructure() { structureDirty_ = true; }
    void refilter(PhysicsObject& object); // its filtering answer changed: drop its cached pairs

    void prepare();
    void assignColliders();
    void rebuild(PhysicsObject& object);
    void addToWorld(PhysicsObject& object);
    void removeFromWorld(PhysicsObject& object);
    void syncFromTransforms();
    void writeTransforms();
    void connectJoints();
    void connect(CharacterJoint& joint);
    void disconnect(CharacterJoint& joint);
    void reportContacts();
    bool shouldCollide(const PhysicsObject& a, const PhysicsObject& b) const;
    bool ignored(const Collider& a, const Collider& b) const;
    PhysicsObject* objectOf(const Collider& collider) const;

    Scene& scene_;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<World> world_;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<PhysicsObject*> objects_; // in the world or waiting for it, parents before children
    std::set<std::pair<const Collider*, const Collider*>> ignoredPairs_;
    uint64_t nextSerial_ = 1;
    bool structureDirty_ = true;
};

} // namespace ok
