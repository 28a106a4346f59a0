#pragma once
// 2D physics on Box2D for the planar components: bodies, box and circle colliders, hinge joints with
// motors and limits, area effectors, 2D triggers and contacts. The planar world is the x/y plane of the
// Transforms; bodies turn about z.
//
// Rules the game relies on:
// - Stepped by the scene once per fixed step, after the 3D physics. Before a step a body whose
//   Transform was moved by code is teleported (velocities kept); after it, dynamic and kinematic
//   bodies write x, y and their turn about z back (z and other turns of the object are replaced by
//   the planar pose; the z position is kept).
// - Angles and angular velocities are in degrees (per second), like the Transforms' Euler angles;
//   torques go to Box2D as they are. A collider belongs to the nearest enabled RigidBody2D on its
//   object or a parent, else it is static.
// - Contacts and trigger overlaps are reported after the step to both objects (and to the object of
//   the other's RigidBody2D when the collider sits on a child), exits first, then in object-id order:
//   onCollisionEnter2D/Exit2D and onTriggerEnter2D/Stay2D/Exit2D. A collider that is switched off or
//   destroyed leaves its pairs silently. A pair needs a dynamic body: two static or kinematic bodies
//   never touch.
// - HingeJoint2D joins this object's body (Box2D's body A) to `connectedBody` (body B; the world when
//   unset). Its angle is the connected body's turn relative to this one since the joint was first made,
//   and a positive motor speed turns the connected body counter-clockwise relative to this one (so a
//   hinge to the world with a positive speed turns this body clockwise).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/scene.hpp"

class b2Body;
class b2Fixture;
class b2RevoluteJoint;
namespace ok {

class Physics2D;
class Collider2D;
struct CollisionShape2D; // a collider's Box2D shape (physics2d.cpp)

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

// Read when a collider's fixture is made (on enable or when its geometry changes).
struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0;
};

class RigidBody2D final : public Component {
  public:
    RigidbodyType2D bodyType() const { return type_; }
    void setBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    void setIsKinematic(bool kinematic) {
        setBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }
    float mass() const { return mass_; }
    void setMass(float mass);
    Vec2 centerOfMass() const { return centerOfMass_; } // the object's local frame
    void setCenterOfMass(Vec2 local);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const; // degrees per second, counter-clockwise
    void setAngularVelocity(float degreesPerSecond);
    Vec2 position() const;
    float rotation() const; // degrees about z
    void movePosition(Vec2 p);

    void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    void onEnable() override;
    void onDisable() override;
    ~RigidBody2D() override;

  private:
    friend class Physics2D;
    friend class Collider2D;
    void applyMass();

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float mass_ = 1;
    Vec2 centerOfMass_;
    float gravityScale_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    Vec2 velocity_; // kept here while the body is out of the world
    float angularVelocity_ = 0;
    Vec3 writtenPosition_; // the Transform's pose as physics last saw or wrote it
    Quat writtenRotation_;
    b2Body* body_ = nullptr;
    Physics2D* physics_ = nullptr; // set while registered
};

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    bool isTrigger() const { return trigger_; }
    void setIsTrigger(bool trigger);
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);
    const std::shared_ptr<PhysicsMaterial2D>& material() const { return material_; }
    void setMaterial(std::shared_ptr<PhysicsMaterial2D> material);
    RigidBody2D* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

  protected:
    // The Box2D shape at this scale, placed at `centre` and turned by `angle` (radians) in the body frame.
    virtual CollisionShape2D makeShape(Vec2 scale, Vec2 centre, float angle) const = 0;
    void geometryChanged();

  private:
    friend class Physics2D;
    template <class, class> friend class ContactTracker;
    bool trigger_ = false;
    Vec2 offset_;
    std::shared_ptr<PhysicsMaterial2D> material_;
    uint64_t serial_ = 0;
    b2Fixture* fixture_ = nullptr;
    b2Body* staticBody_ = nullptr; // own body when no RigidBody2D carries the collider
    Vec2 builtScale_;
    bool dirty_ = true;
    Vec3 writtenPosition_; // static body: the Transform's pose as last seen
    Quat writtenRotation_;
    Physics2D* physics_ = nullptr; // set while registered
};

class BoxCollider2D final : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 size);

  protected:
    CollisionShape2D makeShape(Vec2 scale, Vec2 centre, float angle) const override;

  private:
    Vec2 size_{1, 1};
};

class CircleCollider2D final : public Collider2D {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);

  protected:
    CollisionShape2D makeShape(Vec2 scale, Vec2 centre, float angle) const override;

  private:
    float radius_ = 0.5f;
};

struct JointMotor2D {
    float motorSpeed = 0; // degrees per second
    float maxMotorTorque = 10000;
};

struct JointAngleLimits2D {
    float min = 0; // degrees
    float max = 359;
};

class HingeJoint2D final : public Component {
  public:
    ~HingeJoint2D() override;

    RigidBody2D* connectedBody() const { return connected_; }
    void setConnectedBody(RigidBody2D* body);
    Vec2 anchor() const { return anchor_; } // own local frame
    void setAnchor(Vec2 anchor);
    // With auto-configuration (the default) the connected anchor is where the anchor lies when the joint
    // is first made; otherwise the given point in the connected body's frame (the world's when unset).
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vec2 anchor);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void setAutoConfigureConnectedAnchor(bool on);
    bool useMotor() const { return useMotor_; }
    void setUseMotor(bool use);
    JointMotor2D motor() const { return motor_; }
    void setMotor(JointMotor2D motor);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool use);
    JointAngleLimits2D limits() const { return limits_; }
    void setLimits(JointAngleLimits2D limits);
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool enable);
    float jointAngle() const; // degrees
    float jointSpeed() const; // degrees per second

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class Physics2D;
    template <class> friend class JointRegistry;
    void apply();
    void rebuild();

    RigidBody2D* connected_ = nullptr;
    Vec2 anchor_;
    Vec2 connectedAnchor_;
    bool autoConfigure_ = true;
    bool useMotor_ = false;
    JointMotor2D motor_;
    bool useLimits_ = false;
    JointAngleLimits2D limits_;
    bool enableCollision_ = false;
    bool framed_ = false;
    float referenceAngle_ = 0; // radians, fixed when the joint is first made
    b2RevoluteJoint* joint_ = nullptr;
    Physics2D* physics_ = nullptr; // set while registered
};

// Pushes every dynamic body whose collider overlaps this object's trigger collider, every step.
class AreaEffector2D final : public Component {
  public:
    float forceAngle() const { return forceAngle_; } // degrees from +x, counter-clockwise
    void setForceAngle(float degrees) { forceAngle_ = degrees; }
    float forceMagnitude() const { return forceMagnitude_; }
    void setForceMagnitude(float force) { forceMagnitude_ = force; }
    // Off: the angle turns with the object.
    bool useGlobalAngle() const { return useGlobalAngle_; }
    void setUseGlobalAngle(bool global) { useGlobalAngle_ = global; }

    void onEnable() override;
    void onDisable() override;
    ~AreaEffector2D() override;

  private:
    friend class Physics2D;
    float forceAngle_ = 0;
    float forceMagnitude_ = 0;
    bool useGlobalAngle_ = false;
    Physics2D* physics_ = nullptr;
};

class Physics2D {
  public:
    explicit Physics2D(Scene& scene);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    void step(float dt);
    Vec2 gravity() const { return {0, -9.81f}; }

  private:
    friend class RigidBody2D;
    friend class Collider2D;
    friend class HingeJoint2D;
    friend class AreaEffector2D;
    struct World; // the Box2D world, the touching pairs and the joints

    void add(RigidBody2D& body);
    void remove(RigidBody2D& body);
    void add(Collider2D& collider);
    void remove(Collider2D& collider);
    void add(HingeJoint2D& joint);
    void remove(HingeJoint2D& joint);
    void forget(RigidBody2D& body);
    void restructure() { structureDirty_ = true; }

    void prepare();
    void createBody(RigidBody2D& body);
    void destroyBody(b2Body*& body);
    void attach(Collider2D& collider);
    void detach(Collider2D& collider);
    void connect(HingeJoint2D& joint);
    void disconnect(HingeJoint2D& joint);
    void syncFromTransforms();
    void writeTransforms();
    void applyEffectors();
    void reportContacts();

    Scene& scene_;
    std::unique_ptr<World> world_;
    std::vector<RigidBody2D*> bodies_; // parents before children once sorted
    std::vector<Collider2D*> colliders_;
    std::vector<AreaEffector2D*> effectors_;
    uint64_t nextSerial_ = 1;
    bool structureDirty_ = true;
};

} // namespace ok
