/*
 * Runs the scene's 2D physics on a Box2D world. Components keep plain settings plus pointers into
 * that world: simple values go straight through to Box2D, while a changed collider is only marked
 * dirty. Enabling a body creates its Box2D body at once, but fixtures and joints are made by
 * prepare at the start of the next step. The step then carries moved Transforms into Box2D,
 * applies effectors, advances the world, writes poses back and sends the contact callbacks. The
 * pose last written is remembered, which is how a Transform moved by game code is told from one
 * moved by physics. Components speak degrees and Box2D radians, so angles are converted wherever
 * they cross.
 */
#include "platform/physics2d.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/contact_tracking.hpp"

namespace ok {

namespace {

b2Vec2 b2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 toVec2(const b2Vec2& v) {
    return {v.x, v.y};
}
Vec2 planar(Vec3 v) {
    return {v.x, v.y};
}
float planarAngle(Quat q) {
    return q.eulerAngles().z * kDeg2Rad;
} // radians about z
// Turns v counterclockwise about the origin: (1, 0) by a quarter turn gives (0, 1).
Vec2 rotated(Vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

int depthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

b2BodyType b2Type(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Dynamic:
        return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    }
    return b2_dynamicBody;
}

// The pointer was stored by attach. It stays valid because a collider's destructor detaches its
// fixture before the collider is gone.
Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

} // namespace

// Owns the shape only until the fixture is made: CreateFixture clones it, so attach may let this
// one die.
struct CollisionShape2D {
    std::unique_ptr<b2Shape> box2d;
};

using Contacts2D = ContactTracker<Collider2D, Vec2>;

struct Physics2D::World {
    World() {
        b2BodyDef def;
        // A default body is static, sits at the origin and has no fixtures, so it never collides,
        // and its local frame is the world frame.
        ground = world.CreateBody(&def);
    }
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* ground = nullptr; // the other side of hinges without a connected body
    Contacts2D contacts;
    JointRegistry<HingeJoint2D> joints;
};

// ---- RigidBody2D ----

RigidBody2D::~RigidBody2D() {
    if (physics_) physics_->remove(*this);
    // Runs even for a body that was disabled, since a joint can still name it as its connected
    // body.
    if (scene().hasPhysics2D()) scene().physics2d().forget(*this);
}

void RigidBody2D::onEnable() {
    scene().physics2d().add(*this);
}
void RigidBody2D::onDisable() {
    if (physics_) physics_->remove(*this);
}

// Gives the Box2D body our mass, centre and inertia in place of those summed from its fixtures.
// Must run again whenever a fixture is added or removed, because Box2D then recomputes all three.
// Does nothing for kinematic and static bodies.
void RigidBody2D::applyMass() {
    if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
    body_->ResetMassData(); // from the fixtures: the shape of the inertia
    b2MassData md;
    body_->GetMassData(&md);
    // Box2D's inertia is about the body origin; take it to the centre, scale it to our mass, move it out.
    float aboutCentre =
        md.mass > 0 ? (md.I - md.mass * b2Dot(md.center, md.center)) * (mass_ / md.mass) : mass_ * 0.1f;
    // Example: one centred 1x1 box has fixture mass 1 and inertia 1/6. With mass_ 3 and the centre
    // at (0, 0.5), aboutCentre is 0.5 and md.I is 0.5 + 3 * 0.25 = 1.25; SetMassData takes the
    // 0.75 off again. A body without fixtures falls back to 0.1 per unit of mass.
    md.mass = mass_;
    md.center = b2(centerOfMass_);
    md.I = aboutCentre + mass_ * b2Dot(md.center, md.center);
    body_->SetMassData(&md);
}

void RigidBody2D::setBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (!body_) return;
    // SetType recomputes the mass from the fixtures, so applyMass has to follow it.
    body_->SetType(b2Type(type));
    applyMass();
}

void RigidBody2D::setMass(float mass) {
    // Keeps the mass above zero: Box2D would take a mass of zero or less as 1.
    mass = std::max(mass, 1e-7f);
    if (mass == mass_) return;
    mass_ = mass;
    applyMass();
}

void RigidBody2D::setCenterOfMass(Vec2 local) {
    if (local == centerOfMass_) return;
    centerOfMass_ = local;
    applyMass();
}

void RigidBody2D::setGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void RigidBody2D::setDrag(float drag) {
    drag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void RigidBody2D::setAngularDrag(float drag) {
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void RigidBody2D::setFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) body_->SetFixedRotation(freeze);
}

// While a Box2D body exists it holds the true velocity and velocity_ may be stale. The field
// counts only without a body; remove refreshes it and createBody starts from it.
Vec2 RigidBody2D::velocity() const {
    return body_ ? toVec2(body_->GetLinearVelocity()) : velocity_;
}

void RigidBody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(b2(v));
}

float RigidBody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void RigidBody2D::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

// Reads the Box2D pose, so a Transform moved since the last step, by movePosition for instance,
// shows here only once syncFromTransforms has run.
Vec2 RigidBody2D::position() const {
    return body_ ? toVec2(body_->GetPosition()) : planar(transform().position());
}

float RigidBody2D::rotation() const {
    return body_ ? body_->GetAngle() * kRad2Deg : transform().eulerAngles().z;
}

// A teleport through the Transform, keeping its z. The body follows at the next step and keeps its
// velocity; nothing is swept along the way.
void RigidBody2D::movePosition(Vec2 p) {
    transform().setPosition({p.x, p.y, transform().position().z});
}

// Without a Box2D body the push is dropped, not stored. A force gathers until the next step and an
// impulse changes the velocity at once: on mass 2 with a step of 0.02, a force of 10 adds 0.1 to
// the speed and an impulse of 10 adds 5. Either one wakes a sleeping body.
void RigidBody2D::addForce(Vec2 force, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyForceToCenter(b2(force), true);
    else
        body_->ApplyLinearImpulseToCenter(b2(force), true);
}

void RigidBody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyForce(b2(force), b2(worldPoint), true);
    else
        body_->ApplyLinearImpulse(b2(force), b2(worldPoint), true);
}

void RigidBody2D::addTorque(float torque, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyTorque(torque, true);
    else
        body_->ApplyAngularImpulse(torque, true);
}

// ---- colliders ----

Collider2D::~Collider2D() {
    if (physics_) physics_->remove(*this);
}

void Collider2D::onEnable() {
    scene().physics2d().add(*this);
}
void Collider2D::onDisable() {
    if (physics_) physics_->remove(*this);
}

void Collider2D::setIsTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    geometryChanged();
}

void Collider2D::setOffset(Vec2 offset) {
    if (offset == offset_) return;
    offset_ = offset;
    geometryChanged();
}

void Collider2D::setMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    material_ = std::move(material);
    geometryChanged();
}

// The nearest RigidBody2D on the object or its parents decides. If that one is not registered the
// collider counts as static, even when a body further up is enabled.
RigidBody2D* Collider2D::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<RigidBody2D>()) return rb->physics_ ? rb : nullptr;
    return nullptr;
}

// Only marks the collider. prepare rebuilds the fixture once, however many settings changed since
// the last step.
void Collider2D::geometryChanged() {
    dirty_ = true;
}

void BoxCollider2D::setSize(Vec2 size) {
    if (size == size_) return;
    size_ = size;
    geometryChanged();
}

CollisionShape2D BoxCollider2D::makeShape(Vec2 scale, Vec2 centre, float angle) const {
    auto box = std::make_unique<b2PolygonShape>();
    // The absolute value lets a mirrored object keep a valid box, and the floor keeps a flat one
    // from degenerating: size 2 at scale -1.5 gives a half width of 1.5, size 0 gives 0.005.
    float hx = std::max(std::fabs(size_.x * scale.x) / 2, 0.005f);
    float hy = std::max(std::fabs(size_.y * scale.y) / 2, 0.005f);
    box->SetAsBox(hx, hy, b2(centre), angle);
    return {std::move(box)};
}

void CircleCollider2D::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    geometryChanged();
}

CollisionShape2D CircleCollider2D::makeShape(Vec2 scale, Vec2 centre, float) const {
    auto circle = std::make_unique<b2CircleShape>();
    // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (1, -3)
    // gives 1.5.
    circle->m_radius = std::max(radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y)), 0.005f);
    circle->m_p = b2(centre);
    return {std::move(circle)};
}

// ---- HingeJoint2D ----

HingeJoint2D::~HingeJoint2D() {
    if (physics_) physics_->remove(*this);
    if (scene().hasPhysics2D()) scene().physics2d().world_->joints.destroyed(*this);
}

void HingeJoint2D::awake() {
    scene().physics2d().world_->joints.made(*this);
}
void HingeJoint2D::onEnable() {
    scene().physics2d().add(*this);
}
void HingeJoint2D::onDisable() {
    if (physics_) physics_->remove(*this);
}

// Dropping the Box2D joint is enough, since prepare connects each enabled joint that has none.
// Whether the rest pose is measured again depends on framed_, which callers clear first when the
// old frame no longer applies.
void HingeJoint2D::rebuild() {
    if (physics_ && joint_) physics_->disconnect(*this);
}

void HingeJoint2D::setConnectedBody(RigidBody2D* body) {
    if (body == connected_) return;
    connected_ = body;
    framed_ = false;
    rebuild();
}

void HingeJoint2D::setAnchor(Vec2 anchor) {
    anchor_ = anchor;
    framed_ = false;
    rebuild();
}

// framed_ is left alone, so a joint connected before keeps its rest angle and uses this anchor as
// given. Before the first connection, auto-configuring still overwrites the value.
void HingeJoint2D::setConnectedAnchor(Vec2 anchor) {
    connectedAnchor_ = anchor;
    rebuild();
}

void HingeJoint2D::setAutoConfigureConnectedAnchor(bool on) {
    autoConfigure_ = on;
    framed_ = false;
    rebuild();
}

void HingeJoint2D::setUseMotor(bool use) {
    useMotor_ = use;
    apply();
}

void HingeJoint2D::setMotor(JointMotor2D motor) {
    motor_ = motor;
    apply();
}

void HingeJoint2D::setUseLimits(bool use) {
    useLimits_ = use;
    apply();
}

void HingeJoint2D::setLimits(JointAngleLimits2D limits) {
    limits_ = limits;
    apply();
}

void HingeJoint2D::setEnableCollision(bool enable) {
    if (enable == enableCollision_) return;
    enableCollision_ = enable;
    // Box2D takes this setting only when a joint is created, so the joint has to be made again.
    rebuild();
}

// Box2D measures the connected body (B) against the joint's own body (A), from the rest angle. An
// own body turned by +30 degrees against the ground therefore reads -30. Zero while not connected.
float HingeJoint2D::jointAngle() const {
    return joint_ ? joint_->GetJointAngle() * kRad2Deg : 0;
}
float HingeJoint2D::jointSpeed() const {
    return joint_ ? joint_->GetJointSpeed() * kRad2Deg : 0;
}

// Pushes motor and limits into the live joint without rebuilding it. With no joint yet the
// settings just wait in the fields, and connect calls this once it has made one.
void HingeJoint2D::apply() {
    if (!joint_) return;
    joint_->EnableMotor(useMotor_);
    joint_->SetMotorSpeed(motor_.motorSpeed * kDeg2Rad);
    joint_->SetMaxMotorTorque(motor_.maxMotorTorque);
    joint_->EnableLimit(useLimits_);
    // Box2D asserts that the lower limit is not above the upper, so limits of 30 and -10 are
    // passed as -10 and 30.
    float lo = std::min(limits_.min, limits_.max), hi = std::max(limits_.min, limits_.max);
    joint_->SetLimits(lo * kDeg2Rad, hi * kDeg2Rad);
    // Sleeping bodies are not solved, so new motor or limit values would have no effect until
    // something else woke them.
    joint_->GetBodyA()->SetAwake(true);
    joint_->GetBodyB()->SetAwake(true);
}

// ---- AreaEffector2D ----

AreaEffector2D::~AreaEffector2D() {
    if (physics_) std::erase(physics_->effectors_, this);
}

void AreaEffector2D::onEnable() {
    physics_ = &scene().physics2d();
    physics_->effectors_.push_back(this);
}

void AreaEffector2D::onDisable() {
    if (physics_) std::erase(physics_->effectors_, this);
    physics_ = nullptr;
}

// ---- Physics2D ----

Physics2D::Physics2D(Scene& scene) : scene_(scene), world_(std::make_unique<World>()) {}

// Unregisters what is left so that later destructors of bodies, colliders and effectors find no
// physics_ to call. The loops walk copies because remove erases from the lists themselves. Joints
// and fixtures go before the bodies they hang on.
Physics2D::~Physics2D() {
    for (HingeJoint2D* j : std::vector(world_->joints.enabled()))
        remove(*j);
    for (Collider2D* c : std::vector(colliders_))
        remove(*c);
    for (RigidBody2D* b : std::vector(bodies_))
        remove(*b);
    world_->joints.dropConnections();
    for (AreaEffector2D* e : effectors_)
        e->physics_ = nullptr;
}

void Physics2D::add(RigidBody2D& body) {
    body.physics_ = this;
    bodies_.push_back(&body);
    // Made at once rather than in prepare, so that forces and impulses added before the first step
    // are not lost.
    createBody(body);
    restructure();
}

void Physics2D::remove(RigidBody2D& body) {
    if (body.body_) {
        // Saved before the body goes, so a body that is disabled and enabled again carries on at
        // the same speed.
        body.velocity_ = toVec2(body.body_->GetLinearVelocity());
        body.angularVelocity_ = body.body_->GetAngularVelocity() * kRad2Deg;
        destroyBody(body.body_);
    }
    std::erase(bodies_, &body);
    body.physics_ = nullptr;
    restructure();
}

void Physics2D::forget(RigidBody2D& body) {
    world_->joints.forget(body);
}

void Physics2D::add(Collider2D& collider) {
    collider.physics_ = this;
    // Given once and kept, so disabling and enabling a collider does not change its number.
    if (collider.serial_ == 0) collider.serial_ = nextSerial_++;
    collider.dirty_ = true;
    colliders_.push_back(&collider);
    restructure();
}

void Physics2D::remove(Collider2D& collider) {
    detach(collider);
    std::erase(colliders_, &collider);
    world_->contacts.forget(collider);
    collider.physics_ = nullptr;
}

void Physics2D::add(HingeJoint2D& joint) {
    world_->joints.add(joint, *this);
}

void Physics2D::remove(HingeJoint2D& joint) {
    disconnect(joint);
    world_->joints.remove(joint);
}

void Physics2D::createBody(RigidBody2D& rb) {
    Transform& t = rb.transform();
    b2BodyDef def;
    def.type = b2Type(rb.type_);
    def.position = b2(planar(t.position()));
    def.angle = planarAngle(t.rotation());
    def.linearVelocity = b2(rb.velocity_);
    def.angularVelocity = rb.angularVelocity_ * kDeg2Rad;
    def.linearDamping = rb.drag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    rb.body_ = world_->world.CreateBody(&def);
    // Recorded as already written; otherwise the next sync would take the starting pose for a move
    // by game code.
    rb.writtenPosition_ = t.position();
    rb.writtenRotation_ = t.rotation();
    rb.applyMass();
}

// Takes the owner's pointer by reference and leaves it null. Colliders that lose their fixture
// turn dirty and are built again at the next prepare; joints are connected again there as soon as
// their bodies exist.
void Physics2D::destroyBody(b2Body*& body) {
    // Box2D frees the body's fixtures and joints with it: let their owners know first.
    for (Collider2D* c : colliders_)
        if (c->fixture_ && c->fixture_->GetBody() == body) c->fixture_ = nullptr, c->dirty_ = true;
    for (HingeJoint2D* j : world_->joints.enabled())
        if (j->joint_ && (j->joint_->GetBodyA() == body || j->joint_->GetBodyB() == body))
            j->joint_ = nullptr;
    world_->world.DestroyBody(body);
    body = nullptr;
}

// Builds the collider's fixture on its RigidBody2D's body, or on a static body of its own when
// there is none. Expects the collider to hold neither a fixture nor a static body, which is why
// prepare calls detach first.
void Physics2D::attach(Collider2D& c) {
    RigidBody2D* rb = c.attachedRigidbody();
    Transform& t = c.transform();
    Vec2 scale = planar(t.lossyScale());
    Vec2 centre = {c.offset_.x * scale.x, c.offset_.y * scale.y};
    float angle = 0;
    b2Body* body;
    if (rb && rb->body_) {
        body = rb->body_;
        // The collider's place in the body's frame, when it sits on a child object.
        Transform& bt = rb->transform();
        float bodyAngle = planarAngle(bt.rotation());
        angle = planarAngle(t.rotation()) - bodyAngle;
        // Takes the world offset between the two objects back into the body's frame, then adds the
        // collider's own offset turned by their relative angle. Example at scale 1: body at (1, 0)
        // and child at (1, 2), both turned 90 degrees, offset (0.5, 0). The first part gives (2,
        // 0), the second (0.5, 0), so the centre is (2.5, 0).
        centre = rotated(planar(t.position() - bt.position()), -bodyAngle) + rotated(centre, angle);
    } else {
        b2BodyDef def;
        def.position = b2(planar(t.position()));
        def.angle = planarAngle(t.rotation());
        c.staticBody_ = body = world_->world.CreateBody(&def);
        c.writtenPosition_ = t.position();
        c.writtenRotation_ = t.rotation();
    }
    std::unique_ptr<b2Shape> shape = c.makeShape(scale, centre, angle).box2d;
    // The values are copied into the fixture, so editing a shared material later changes nothing
    // until the collider is rebuilt, for example by setMaterial.
    const PhysicsMaterial2D material = c.material_ ? *c.material_ : PhysicsMaterial2D{};
    b2FixtureDef def;
    def.shape = shape.get();
    // One density for each fixture makes area alone weigh the parts against each other; applyMass
    // then scales the total to the body's mass. Triggers count as well.
    def.density = 1;
    def.friction = material.friction;
    def.restitution = material.bounciness;
    def.isSensor = c.trigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = body->CreateFixture(&def);
    c.builtScale_ = scale;
    c.dirty_ = false;
    // CreateFixture has just recomputed the mass from the fixtures, so the body's own values must
    // be put back.
    if (rb && rb->body_) rb->applyMass();
}

void Physics2D::detach(Collider2D& c) {
    if (c.fixture_) {
        b2Body* body = c.fixture_->GetBody();
        body->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
        // Looks the owner up by its Box2D body, since after a change of parent attachedRigidbody
        // may already name another one.
        for (RigidBody2D* rb : bodies_)
            if (rb->body_ == body) rb->applyMass();
    }
    if (c.staticBody_) destroyBody(c.staticBody_);
}

// Makes the Box2D joint if both ends are ready. When it returns early joint_ stays null, so
// prepare tries again every step and a joint can wait for its connected body to be enabled. A body
// joined to itself is refused, as Box2D allows no such joint.
void Physics2D::connect(HingeJoint2D& j) {
    RigidBody2D* own = j.gameObject().getComponent<RigidBody2D>();
    RigidBody2D* other = j.connected_;
    if (!own || !own->body_ || own == other) return;
    if (other && !other->body_) return;
    b2RevoluteJointDef def;
    def.bodyA = own->body_;
    def.bodyB = other ? other->body_ : world_->ground;
    Vec2 scale = planar(j.transform().lossyScale());
    def.localAnchorA = b2({j.anchor_.x * scale.x, j.anchor_.y * scale.y});
    // Measured at the first connection and kept through rebuilds, so a joint made again later
    // still counts from the old rest pose. Example: an unrotated own body at (0, 2) with anchor
    // (0, 0.5), joined to the ground, gets the connected anchor (0, 2.5). An own body starting at
    // 30 degrees gets a reference of -30, so the joint angle begins at 0.
    if (!j.framed_) {
        if (j.autoConfigure_)
            j.connectedAnchor_ = toVec2(def.bodyB->GetLocalPoint(def.bodyA->GetWorldPoint(def.localAnchorA)));
        j.referenceAngle_ = def.bodyB->GetAngle() - def.bodyA->GetAngle();
        j.framed_ = true;
    }
    def.localAnchorB = b2(j.connectedAnchor_);
    def.referenceAngle = j.referenceAngle_;
    def.collideConnected = j.enableCollision_;
    j.joint_ = static_cast<b2RevoluteJoint*>(world_->world.CreateJoint(&def));
    j.apply();
}

void Physics2D::disconnect(HingeJoint2D& j) {
    if (!j.joint_) return;
    world_->world.DestroyJoint(j.joint_);
    j.joint_ = nullptr;
}

// Brings fixtures and joints up to date before anything moves. Changes of body are looked for only
// after the structure changed, but scale is compared every step because a parent's scale can
// change without the collider being told.
void Physics2D::prepare() {
    if (structureDirty_) {
        structureDirty_ = false;
        // Parents before children, so that writing a parent's pose never moves a child already written.
        std::stable_sort(bodies_.begin(), bodies_.end(), [](const RigidBody2D* a, const RigidBody2D* b) {
            int da = depthOf(a->transform()), db = depthOf(b->transform());
            // Equal depths go by object id, so the order does not depend on which body was enabled
            // first.
            return da != db ? da < db : a->gameObject().id() < b->gameObject().id();
        });
        for (Collider2D* c : colliders_) {
            RigidBody2D* rb = c->attachedRigidbody();
            // A static collider not built yet has no body to want and is marked dirty. One that
            // has just gained or lost a RigidBody2D is caught by its fixture sitting on the wrong
            // body.
            b2Body* want = rb ? rb->body_ : c->staticBody_;
            if (!c->fixture_ || !want || c->fixture_->GetBody() != want) c->dirty_ = true;
        }
    }
    for (Collider2D* c : colliders_) {
        if (planar(c->transform().lossyScale()) != c->builtScale_) c->dirty_ = true;
        if (!c->dirty_) continue;
        detach(*c);
        attach(*c);
    }
    for (HingeJoint2D* j : world_->joints.enabled())
        if (!j->joint_) connect(*j);
}

void Physics2D::syncFromTransforms() {
    auto follow = [](b2Body& body, Transform& t, Vec3& writtenPosition, Quat& writtenRotation) {
        Vec3 p = t.position();
        Quat r = t.rotation();
        // Unchanged since physics last wrote it, so the body is left alone; setting the pose
        // anyway would keep waking resting bodies.
        if (p == writtenPosition && r == writtenRotation) return;
        // A teleport: SetTransform leaves the velocities as they are.
        body.SetTransform(b2(planar(p)), planarAngle(r));
        body.SetAwake(true);
        writtenPosition = p;
        writtenRotation = r;
    };
    for (RigidBody2D* rb : bodies_)
        if (rb->body_) follow(*rb->body_, rb->transform(), rb->writtenPosition_, rb->writtenRotation_);
    for (Collider2D* c : colliders_)
        if (c->staticBody_) follow(*c->staticBody_, c->transform(), c->writtenPosition_, c->writtenRotation_);
}

void Physics2D::writeTransforms() {
    for (RigidBody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || b->GetType() == b2_staticBody || !b->IsAwake()) continue;
        Transform& t = rb->transform();
        // Physics owns only x, y and the turn about z. The object keeps its depth, while any tilt
        // about x or y is replaced.
        t.setPosition({b->GetPosition().x, b->GetPosition().y, t.position().z});
        t.setRotation(Quat::axisAngle(Vec3::forward(), b->GetAngle() * kRad2Deg));
        // Read back from the Transform instead of copied from the body, because passing through a
        // parent's frame can round the numbers and the next sync compares with what the Transform
        // returns.
        rb->writtenPosition_ = t.position();
        rb->writtenRotation_ = t.rotation();
    }
}

// Pushes dynamic bodies that touch a trigger on the effector's own object; triggers on its
// children do not count. Works from the contacts recorded after the previous step, so a body feels
// the force from the step after it enters.
void Physics2D::applyEffectors() {
    for (AreaEffector2D* e : effectors_) {
        float angle =
            e->forceAngle_ * kDeg2Rad + (e->useGlobalAngle_ ? 0 : planarAngle(e->transform().rotation()));
        // Angle 0 points along +x and grows counterclockwise: 90 degrees at magnitude 10 gives (0,
        // 10). Unless the angle is global, the object's own rotation is added.
        b2Vec2 force(std::cos(angle) * e->forceMagnitude_, std::sin(angle) * e->forceMagnitude_);
        std::set<RigidBody2D*> pushed; // once per body, however many of its colliders are inside
        for (auto& [key, touch] : world_->contacts.touching()) {
            if (!touch.trigger) continue;
            // Either collider of the pair may be the zone, so both ways round are tried.
            for (auto [zone, other] :
                 {std::pair(touch.first, touch.second), std::pair(touch.second, touch.first)}) {
                if (&zone->gameObject() != &e->gameObject() || !zone->trigger_) continue;
                RigidBody2D* rb = other->attachedRigidbody();
                // The insert comes last, so that only bodies able to take the push are marked as
                // pushed.
                if (!rb || !rb->body_ || rb->type_ != RigidbodyType2D::Dynamic || !pushed.insert(rb).second)
                    continue;
                rb->body_->ApplyForceToCenter(force, true);
            }
        }
    }
}

// The order matters. Fixtures and joints must exist before poses are copied, forces must be in
// before Step because Box2D clears them when it ends, and poses are written first so callbacks see
// the new positions. Callbacks run after Step, when the world is no longer locked and bodies may
// be created or destroyed.
void Physics2D::step(float dt) {
    prepare();
    syncFromTransforms();
    applyEffectors();
    // Eight velocity and three position iterations of the solver per step.
    world_->world.Step(dt, 8, 3);
    writeTransforms();
    reportContacts();
}

// ---- contacts and triggers ----

namespace {

void recordTouching(b2World& world, Contacts2D& contacts) {
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        // Box2D also lists pairs whose bounding boxes merely overlap. It makes no contact at all
        // unless one of the two bodies is dynamic, so a static trigger hears nothing of a
        // kinematic body.
        if (!c->IsTouching()) continue;
        Collider2D* a = colliderOf(c->GetFixtureA());
        Collider2D* b = colliderOf(c->GetFixtureB());
        if (!a || !b) continue;
        bool swapped = false;
        Contacts2D::Touch& touch = contacts.record(*a, *b, a->isTrigger() || b->isTrigger(), swapped);
        // Sensor contacts carry no contact points, so there is nothing more to collect.
        if (touch.trigger) continue;
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // Only the first pointCount entries of the world manifold are filled in.
        for (int i = 0; i < c->GetManifold()->pointCount; ++i)
            touch.points.push_back(toVec2(wm.points[i]));
    }
}

const ContactCallbacks<Collider2D&> kTriggerCalls{&Component::onTriggerEnter2D, &Component::onTriggerStay2D,
                                                  &Component::onTriggerExit2D};
// No per-step 2D collision call.
const ContactCallbacks<const Collision2D&> kCollisionCalls{&Component::onCollisionEnter2D, nullptr,
                                                           &Component::onCollisionExit2D};

Vec2 velocityOf(const Collider2D& c) {
    RigidBody2D* rb = c.attachedRigidbody();
    return rb ? rb->velocity() : Vec2{};
}

// What `to` hears of touching `other`, made when sent, so the second side sees the velocities as
// the first side's callbacks left them.
Collision2D collisionOf(Collider2D& other, const Collider2D& to, const Contacts2D::Touch& touch) {
    // The velocity is that of the other as seen from the receiver: with the other at (3, 0) and
    // the receiver at (-1, 0) it is (4, 0), and the opposite side is told (-4, 0). A collider
    // without a body counts as standing still.
    return {&other.gameObject(), &other, other.attachedRigidbody(), velocityOf(other) - velocityOf(to),
            touch.points};
}

} // namespace

void Physics2D::reportContacts() {
    recordTouching(world_->world, world_->contacts);
    std::span<const Contacts2D::Event> events = world_->contacts.advance();
    auto collide = [](const Contacts2D::Touch& touch, ContactPhase phase) {
        auto call = kCollisionCalls.of(phase);
        // The stay phase has no collision callback, so it ends here before any Collision2D is
        // built.
        if (!call) return;
        Collider2D& a = *touch.first;
        Collider2D& b = *touch.second;
        sendToObjects(a, call, collisionOf(b, a, touch));
        // Checked between the two sends because the first side's callbacks may have switched one
        // of the colliders off.
        if (Contacts2D::bothOn(a, b)) sendToObjects(b, call, collisionOf(a, b, touch));
    };
    Contacts2D::deliver(events, kTriggerCalls, collide);
}

} // namespace ok
