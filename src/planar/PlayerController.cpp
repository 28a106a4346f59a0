/*
 * Drives a jointed 2D player from the Space key and the physics step. Key events go from update()
 * to KickHold() or KickRelease(), which fill the motor structs and then hand them to the hinges;
 * the press also jumps when a foot is down. fixedUpdate() rights the body and limits its spin,
 * using foot flags set from outside. awake() must find the body before onEnable() and the physics
 * step use it, and a missing body or limb is skipped.
 */
#include "planar/PlayerController.hpp"

#include <cmath>

#include "platform/input.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

constexpr Vec2 kCentreOfMass{0.3f, -1};
constexpr float kLegMotorTorque = 400;
constexpr float kArmMotorTorque = 70;
constexpr double kSettleSeconds = 0.05;
constexpr double kJumpCoolDownSeconds = 0.1;
// A jump leans a little further sideways than the body does.
constexpr float kJumpLean = 1.1f;
constexpr float kArmSpeedFactor = 1.4f;
constexpr float kMaxSpin = 7; // degrees per second

// The body's turn about z in [0, 360), as the balance windows read it.
float uprightAngle(float degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below.
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

} // namespace

void PlayerController::awake() {
    body_ = gameObject().getComponent<RigidBody2D>();
}

void PlayerController::onEnable() {
    if (body_) body_->setCenterOfMass(kCentreOfMass);
}

void PlayerController::start() {
    motor2d.maxMotorTorque = kLegMotorTorque;
    motor2del1.maxMotorTorque = kArmMotorTorque;
    motor2del2.maxMotorTorque = kArmMotorTorque;
    startRoutine(settleMotors());
}

// One press and release puts every motor at its resting speed.
Routine PlayerController::settleMotors() {
    // This goes through the normal press, so it can jump as well if a foot flag is already set.
    KickHold();
    co_await wait(kSettleSeconds);
    KickRelease();
}

void PlayerController::update() {
    if (input().keyDown(Key::Space)) KickHold();
    if (input().keyUp(Key::Space)) KickRelease();
}

void PlayerController::fixedUpdate() {
    if (!body_) return;
    if (isGrounded()) {
        float a = uprightAngle(body_->rotation());
        // With the default balance_factor of -50, an angle of 20 gives -100 and one of 340 gives
        // +100, so both turn the body back towards 0. Between 100 and 260 no torque is applied.
        if (a > 0 && a < 100) body_->addTorque(balance_factor * a / 10);
        if (a > 260 && a < 360) body_->addTorque(balance_factor * (360 - a) / -10);
    }
    // The limit holds in the air too, not just while grounded.
    float spin = body_->angularVelocity();
    if (spin > kMaxSpin) body_->setAngularVelocity(kMaxSpin);
    if (spin < -kMaxSpin) body_->setAngularVelocity(-kMaxSpin);
}

void PlayerController::KickHold() {
    if (!jumpOnCD && isGrounded() && body_) {
        Vec3 up = transform().up();
        // fabs keeps the push upwards even when the body is upside down.
        body_->addForce(Vec2{up.x * kJumpLean, std::fabs(up.y)} * ziplama_factor);
        startRoutine(jumpCoolDown());
        if (Effects* effects = effectsOf(*this)) effects->PlayJump();
    }
    // The limbs swing even when the jump is refused by the cool-down or for want of ground.
    setMotorSpeeds(true);
    applyMotors();
}

void PlayerController::KickRelease() {
    setMotorSpeeds(false);
    applyMotors();
}

Routine PlayerController::jumpCoolDown() {
    jumpOnCD = true;
    co_await wait(kJumpCoolDownSeconds);
    jumpOnCD = false;
}

bool PlayerController::isRed() const {
    return gameObject().name().starts_with("Red");
}

bool PlayerController::isKeeper() const {
    const std::string& n = gameObject().name();
    return n == "RedPlayer1" || n == "BluePlayer1";
}

// The press swings the leg and arms one way, the release the other; red players are mirrored.
void PlayerController::setMotorSpeeds(bool press) {
    float way = press ? 1.0f : -1.0f;
    // By default a press gives leg -1100 and arms 1540 (-1100 * -1.4); for a red player, 1100 and
    // -1540.
    float leg = isRed() ? -guc_factor : guc_factor;
    float arms = isRed() ? guc_factor * kArmSpeedFactor : guc_factor * -kArmSpeedFactor;
    motor2d.motorSpeed = leg * way;
    motor2del1.motorSpeed = arms * way;
    motor2del2.motorSpeed = arms * way;
}

void PlayerController::applyMotors() {
    if (isKeeper())
        for (HingeJoint2D* hinge : hingeJoints) {
            RigidBody2D* arm = hinge ? hinge->connectedBody() : nullptr;
            if (!arm) continue;
            // Arms are told apart by the name of the connected body, so renaming those objects
            // leaves their hinges without a motor setting.
            if (arm->gameObject().name() == "LeftArm") hinge->setMotor(motor2del1);
            if (arm->gameObject().name() == "RightArm") hinge->setMotor(motor2del2);
        }
    if (tekmebacak)
        if (auto* legHinge = tekmebacak->getComponent<HingeJoint2D>()) legHinge->setMotor(motor2d);
}

// ---- freeze and reset ----

RigidBody2D* PlayerController::bodyOf(const char* child) const {
    Transform* t = transform().find(child);
    return t ? t->gameObject().getComponent<RigidBody2D>() : nullptr;
}

namespace {
void stop(RigidBody2D* body) {
    if (!body) return;
    body->setVelocity({});
    body->setAngularVelocity(0);
}
} // namespace

void PlayerController::setKinematic(bool kinematic) {
    for (const char* part : {"LeftLeg", "LeftArm", "RightArm", "Head"})
        stop(bodyOf(part));
    stop(body_);
    for (const char* part : {"LeftLeg", "LeftArm", "RightArm", "Head", "RightLeg"})
        if (RigidBody2D* b = bodyOf(part)) b->setIsKinematic(kinematic);
    if (body_) body_->setIsKinematic(kinematic);
}

void PlayerController::freezePlayer() {
    setKinematic(true);
}
void PlayerController::unfreezePlayer() {
    setKinematic(false);
}

// Straightens and stops the player where it stands: positions and the kinematic state are not set
// here.
void PlayerController::resetPlayer() {
    for (const char* part : {"LeftLeg", "LeftArm", "RightArm", "Head"}) {
        Transform* t = transform().find(part);
        if (!t) continue;
        t->setLocalEulerAngles({0, 0, 0});
        stop(t->gameObject().getComponent<RigidBody2D>());
    }
    stop(body_);
    transform().setEulerAngles({0, 0, 0});
}

} // namespace ok
