/*
 * Runs a jointed 2D boxer from the right-arrow key. start() looks up the arm hinges by path and
 * sets a guard speed; after that strike() and guard() only change motor speeds, and the joints
 * move the arms. balance() is called each frame unless knockedOut is set, which PunchArrived()
 * brings about for a random time. Hinges, mouth or body that are not found are skipped.
 */
#include "planar/PlayerScript.hpp"

#include <cmath>

#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/physics2d.hpp"
#include "platform/random.hpp"
#include "platform/renderer.hpp"

namespace ok {

namespace {

// Placing the centre of mass below the body's origin makes its weight help keep it upright.
constexpr Vec2 kCentreOfMass{0, -3};
constexpr float kArmMotorTorque = 100;
constexpr float kGuardSpeed = 100;
constexpr float kStrikeLower = 900, kStrikeUpper = -1000;
constexpr float kPullBackLower = -1000, kPullBackUpper = 1000;
constexpr float kBalanceGain = 70;
constexpr float kMaxSpin = 20; // degrees per second
constexpr float kJumpForce = 3000;
constexpr float kKnockOutMin = 1, kKnockOutMax = 3;

float uprightAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

HingeJoint2D* hingeAt(const Transform& root, const char* path) {
    Transform* t = root.find(path);
    return t ? t->gameObject().getComponent<HingeJoint2D>() : nullptr;
}

} // namespace

void PlayerScript::awake() {
    body_ = gameObject().getComponent<RigidBody2D>();
}

void PlayerScript::start() {
    if (body_) body_->setCenterOfMass(kCentreOfMass);
    upperRight_ = hingeAt(transform(), "RightArm");
    lowerRight_ = hingeAt(transform(), "RightArm/Leg1");
    upperLeft_ = hingeAt(transform(), "LeftArm");
    lowerLeft_ = hingeAt(transform(), "LeftArm/Leg1");
    if (Transform* m = transform().find("Head/Mouth"))
        mouth_ = m->gameObject().getComponent<SpriteRenderer>();
    setArmSpeeds(-kGuardSpeed * sign, kGuardSpeed * sign);
}

void PlayerScript::update() {
    if (!knockedOut) balance();
    log::debug(isGrounded() ? "True" : "False");
    if (input().keyDown(Key::Right)) strike();
    if (input().keyUp(Key::Right)) guard();
}

void PlayerScript::balance() {
    if (!body_ || !isGrounded()) return;
    float a = uprightAngle(body_->rotation());
    // An angle of 20 gives 2 * -70 = -140 and one of 340 gives +140, both towards 0; from 100 to
    // 260 there is no torque.
    if (a > 0 && a < 100) body_->addTorque(a / 10 * -kBalanceGain);
    if (a > 260 && a < 360) body_->addTorque((360 - a) / 10 * kBalanceGain);
    // Reached only with a foot down and no knock-out, so spin in the air or while reeling is not
    // limited here.
    float spin = body_->angularVelocity();
    if (spin > kMaxSpin) body_->setAngularVelocity(kMaxSpin);
    if (spin < -kMaxSpin) body_->setAngularVelocity(-kMaxSpin);
}

void PlayerScript::strike() {
    if (!mouths.empty()) showMouth(mouths[presentationRandom().range(0, static_cast<int>(mouths.size()))]);
    // Lower and upper arm motors turn opposite ways; the release reverses both.
    setArmSpeeds(kStrikeLower * sign, kStrikeUpper * sign);
    if (isGrounded() && body_) {
        Vec3 up = transform().up();
        // fabs keeps the jump upwards whichever way up the body is.
        body_->addForce(Vec2{up.x, std::fabs(up.y)} * kJumpForce);
    }
}

void PlayerScript::guard() {
    setArmSpeeds(kPullBackLower * sign, kPullBackUpper * sign);
    if (mouths.size() > 1) showMouth(mouths[1]);
}

void PlayerScript::setArmSpeeds(float lower, float upper) {
    for (HingeJoint2D* h : {lowerRight_, lowerLeft_})
        if (h) h->setMotor({lower, kArmMotorTorque});
    for (HingeJoint2D* h : {upperRight_, upperLeft_})
        if (h) h->setMotor({upper, kArmMotorTorque});
}

void PlayerScript::showMouth(const std::string& sprite) {
    if (mouth_) mouth_->sprite = sprite;
}

void PlayerScript::PunchArrived() {
    startRoutine(punchArrivedNum());
}

Routine PlayerScript::punchArrivedNum() {
    knockedOut = true;
    co_await wait(random().range(kKnockOutMin, kKnockOutMax));
    knockedOut = false;
}

} // namespace ok
