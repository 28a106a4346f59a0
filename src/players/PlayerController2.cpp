/*
 * Turns button presses into forces on a ragdoll's root body and into moving limits on its arm
 * joints. KickHold tries a jump and then a punch, and KickRelease pulls back the arm that punched.
 * In between, update refreshes the energy bar, limb masses and lean flags, while fixedUpdate
 * balances the root and caps its motion. The parts mostly talk through shared flags: named
 * routines wait and flip them back, and the jump, punch and balance code tests them. awake must
 * run before start, since it picks the slot and defines the routines that start and later calls
 * launch by name.
 */
#include "players/PlayerController2.hpp"

#include <cmath>

#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

// A player standing this deep in its own goal mouth always jumps out of it.
constexpr float kGoalMouthDepth = 8.6f;
// Rapid presses: two presses this close together, with the ball just ahead and low, jump no more.
constexpr float kRapidPressGap = 0.25f;
// Reach is measured along z alone and height is the ball's world y, so a ball far to the side
// still counts as near.
constexpr float kRapidPressBallReach = 5;
constexpr float kRapidPressBallHeight = 2.5f;

// Applied with ForceMode::Force, so it acts over one physics step and the resulting speed depends
// on the step length.
constexpr float kKnockDownPush = 20000;
constexpr float kKnockDownSeconds = 3;
constexpr float kKnockDownMaxAngular = 5;
constexpr float kAfterKnockDownMaxAngular = 1.85f;

// Draining 0.5 every 0.02 s is nominally 25 energy a second, so one punch's 12 takes 24 ticks,
// about half a second, to fade.
constexpr float kEnergyPerPunch = 12;
constexpr float kEnergyDrain = 0.5f;
constexpr float kFullEnergyLock = 2;
constexpr float kEnergyTick = 0.02f;

// Both ends are excluded: a pitch of exactly 0 or 10 is outside the range 0 to 10.
bool between(float lo, float v, float hi) {
    return lo < v && v < hi;
}

} // namespace

// ---- creation ----

void PlayerController2::awake() {
    r = gameObject().getComponent<RigidBody>();
    const std::string& n = gameObject().name();
    // The object's exact name decides the colour and role. Any other name leaves Slot::None, which
    // gets no keys, jump force or punch, though isBlue() then answers false as it does for a red
    // player.
    if (n == "BluePlayer1")
        slot_ = Slot::BlueKeeper;
    else if (n == "BluePlayer2")
        slot_ = Slot::BlueForward;
    else if (n == "RedPlayer1")
        slot_ = Slot::RedKeeper;
    else if (n == "RedPlayer2")
        slot_ = Slot::RedForward;
    // Without a bar or an "Overlay" child the sprite is not set here, and fadeEnergyColour does
    // nothing when it is null.
    if (mySlider)
        if (Transform* overlay = mySlider->transform().find("Overlay"))
            mySliderSprite = overlay->gameObject().getComponent<Sprite>();

    // The names must be bound before start launches enerjiKontrol; the others are started later by
    // presses, landings, knock-downs and resets.
    defineRoutine(PlayerController2Routines::enerjiKontrol, &PlayerController2::enerjiKontrol);
    defineRoutine(PlayerController2Routines::jumpCDNum, &PlayerController2::jumpCDNum);
    defineRoutine(PlayerController2Routines::yikilFuncNum, &PlayerController2::yikilFuncNum);
    defineRoutine(PlayerController2Routines::balanceFlagNum, &PlayerController2::balanceFlagNum);
    defineRoutine(PlayerController2Routines::balanceFlag4Num, &PlayerController2::balanceFlag4Num);
    defineRoutine(PlayerController2Routines::shootForceNum, &PlayerController2::shootForceNum);
}

// Puts the centre of mass at the root's origin until update replaces it with centerOffMass_, which
// it does while centerOffMassChange is set.
void PlayerController2::onEnable() {
    if (r) r->setCenterOfMass(Vec3::zero());
}

void PlayerController2::start() {
    hitCount = 0;
    if (Transform* shadow = transform().find("playerShadow_")) {
        shadowProjector = &shadow->gameObject();
        // The player's name keeps the detached shadows apart, as they no longer sit under their
        // own players in the hierarchy.
        shadowProjector->setName("playerShadow_" + gameObject().name());
        // Detached, so that it stays flat on the ground whatever the ragdoll does.
        shadow->setParent(nullptr);
        shadowFollowEnabled = true;
    }
    // The original masses are the base for applyMassesAndSpinCaps, so scaling does not compound: a
    // limb of mass 2 with multiplier 2 is set to 4 in every frame, not to 8 in the second. A part
    // without a body stores 0 to keep the indexes in step with physicsParts_.
    if (partsMassChange) {
        partsMassValue.clear();
        for (RigidBody* limb : limbBodies())
            partsMassValue.push_back(limb ? limb->mass() : 0);
    }
    if (r) r->setInterpolation(true);
    for (RigidBody* limb : limbBodies())
        if (limb) limb->setInterpolation(true);
    startRoutine(PlayerController2Routines::enerjiKontrol);
}

RigidBody* PlayerController2::limbBody(size_t i) const {
    return physicsParts_[i] ? physicsParts_[i]->getComponent<RigidBody>() : nullptr;
}

// Null entries stay in the list so that index i still means physicsParts_[i]; callers must test
// each pointer.
std::vector<RigidBody*> PlayerController2::limbBodies() const {
    std::vector<RigidBody*> bodies;
    bodies.reserve(physicsParts_.size());
    for (size_t i = 0; i < physicsParts_.size(); ++i)
        bodies.push_back(limbBody(i));
    return bodies;
}

float PlayerController2::pitch() const {
    return transform().rotation().pitch();
}

// ---- every frame ----

void PlayerController2::update() {
    // The bar comes first so that a full bar is latched in doldumu before this frame's keys can
    // start another punch.
    energyBarStep();
    if (centerOffMassChange && r) r->setCenterOfMass(centerOffMass_);
    applyMassesAndSpinCaps();
    keyboardPresses();
    updateLeanFlags();
    followShadow();
}

// Sets the full-bar lock but does not clear it; enerjiKontrol does that after its wait. The clamp
// keeps a punch that overshoots, such as 96 + 12 = 108, from driving the slider above 1.
void PlayerController2::energyBarStep() {
    if (enerji >= 100) {
        enerji = 100;
        doldumu = true;
    }
    if (mySlider) mySlider->value = enerji / 100;
}

// Every frame, so it walks the parts in place rather than gathering their bodies first.
void PlayerController2::applyMassesAndSpinCaps() {
    if (!partsMassChange2 && !partsMassChange3) return;
    for (size_t i = 0; i < physicsParts_.size(); ++i) {
        RigidBody* limb = limbBody(i);
        if (!limb) continue;
        // The size test covers the case where partsMassChange was off in start and no masses were
        // recorded.
        if (partsMassChange2 && i < partsMassValue.size()) limb->setMass(massMultiplier * partsMassValue[i]);
        if (partsMassChange3) limb->setMaxAngularVelocity(maxAng);
    }
    // maxAng is the engine's own limit on total spin, which holdSpinToCap reads back. It is
    // separate from maxAngular, the much lower limit that capSpinAndSpeed puts on spin about x.
    if (partsMassChange3 && r) r->setMaxAngularVelocity(maxAng);
}

void PlayerController2::keyboardPresses() {
    // Without this a player with no slot would answer to the red key, because isBlue() is false
    // for it.
    if (slot_ == Slot::None) return;
    // Development keys: A presses both blue players, D both red ones.
    Key key = isBlue() ? Key::A : Key::D;
    if (input().keyDown(key)) KickHold();
    if (input().keyUp(key)) KickRelease();
}

// The flags are relative to the team: a pitch of 30 leans towards +z, which sets oneYatik for blue
// and arkayaYatik for red. Within 10 degrees of upright both are false, and balanceFlagFuncChanger
// takes that as an upright landing.
void PlayerController2::updateLeanFlags() {
    float theta = pitch();
    bool towardsPlusZ = between(10, theta, 90);
    bool towardsMinusZ = between(270, theta, 350);
    oneYatik = isBlue() ? towardsPlusZ : towardsMinusZ;
    arkayaYatik = isBlue() ? towardsMinusZ : towardsPlusZ;
}

void PlayerController2::followShadow() {
    if (!shadowFollowEnabled || !shadowProjector) return;
    Vec3 p = transform().position();
    const Vec3& f = shadowProjectorFollowVector;
    // The shadow slides away along -x and -z by the player's height, as if lit at a slant. With a
    // zero offset vector, a player at (0, 1, 2) gets its shadow at (-1, 0.09, 1).
    shadowProjector->transform().setPosition({p.x - p.y - f.x, 0.09f, p.z - p.y - f.z});
}

// ---- every physics step ----

void PlayerController2::fixedUpdate() {
    if (!r) return;
    // Comes before the knock-down test, but a knock-down also switches the balance off, through
    // balanceToBalance.
    balance();
    if (isStunnedKafaPunch) return; // a knocked-down player flies free
    capSpinAndSpeed();
}

void PlayerController2::balance() {
    // Each flag can pause the torque on its own: balanceToBalance is cleared by a knock-down and
    // balanceToBalance3 for 0.3 s by an upright landing.
    if (!isGrounded() || !balanceToBalance || !balanceToBalance2 || !balanceToBalance3) return;
    float theta = pitch();
    // The torque grows with the lean and opposes it. With the header's defaults a pitch of 20
    // gives -50 * 20 / 10 = -100, and a pitch of 340, which is 20 degrees the other way, gives
    // +100.
    if (between(balanceUpLimits.x, theta, balanceUpLimits.y))
        r->addTorque({balance_factor * theta / balancePercentFactor, 0, 0}, ForceMode::Force);
    if (between(balanceDownLimits.x, theta, balanceDownLimits.y))
        r->addTorque({-balance_factor * (360 - theta) / balancePercentFactor, 0, 0}, ForceMode::Force);
}

void PlayerController2::capSpinAndSpeed() {
    float spin = r->angularVelocity().x;
    // Over the cap the whole spin is replaced, so any turning about y and z is dropped too.
    if (spin > maxAngular)
        r->setAngularVelocity({maxAngular, 0, 0});
    else if (spin < -maxAngular)
        r->setAngularVelocity({-maxAngular, 0, 0});
    Vec3 v = r->velocity();
    // The speed cap touches z alone; x and y are kept, so jumps and falls are not slowed.
    if (v.z > maxVelocity)
        r->setVelocity({v.x, v.y, maxVelocity});
    else if (v.z < -maxVelocity)
        r->setVelocity({v.x, v.y, -maxVelocity});
}

// ---- press ----

void PlayerController2::KickHold() {
    // The cooldown skips the whole jump phase, including the rapid-press record, so a press within
    // it is not timed. The arm phase runs either way.
    if (!jumpOnCD) jumpPhase();
    armPhase();
}

void PlayerController2::recordPressForSpamCheck() {
    float now = static_cast<float>(time().time());
    float previous = isSpammingTurn1 ? isSpammingTime2 : isSpammingTime1;
    if (isSpammingTurn1) {
        isSpammingTime1 = now;
        isSpammingTurn1 = false;
        isSpammingTurn2 = true;
    } else {
        isSpammingTime2 = now;
        isSpammingTurn2 = false;
        isSpammingTurn1 = true;
        isSpamControlStarted = true;
    }
    if (isSpamControlStarted) isSpamming = now - previous <= kRapidPressGap;
}

// Ahead means towards the opponent's goal, +z for blue and -z for red. A ball exactly 5 away still
// cancels the jump; one at height 2.5 does not.
bool PlayerController2::rapidPressCancelsJump(Vec3 p, Vec3 b) const {
    bool ahead = isBlue() ? b.z > p.z : b.z < p.z;
    return isSpamming && ahead && std::fabs(b.z - p.z) <= kRapidPressBallReach && b.y < kRapidPressBallHeight;
}

// Fills force and returns true, or returns false and leaves it untouched when the jump is
// cancelled. The lean sets the direction: at a pitch of 30 the up vector is about (0, 0.87, 0.5),
// so a keeper's force before the factor is 0.87 up and 0.5 * 1.16 = 0.58 along z.
bool PlayerController2::jumpForce(Vec3& force) const {
    Vec3 p = transform().position();
    Vec3 u = transform().up();
    bool hasBall = Top_ != nullptr;
    // With no ball the player's own position stands in, and hasBall keeps the ball rules from
    // applying.
    Vec3 b = hasBall ? Top_->transform().position() : p;
    float k = ziplama_factor;
    float up = std::fabs(u.y);
    bool cancelled = hasBall && rapidPressCancelsJump(p, b);
    switch (slot_) {
    case Slot::BlueKeeper:
        // The order of cases matters. Deep in the goal mouth the push is outwards whatever the
        // lean, ball or press rate. Next, a ball level with or behind the keeper sends it back
        // towards its own goal even if it leans forward. Only then do the lean and the rapid-press
        // rule decide.
        if (p.z < -kGoalMouthDepth)
            force = Vec3{0, up, playerGoalAuterForce} * ziplama_factorGK_;
        else if (hasBall && p.z >= b.z)
            force = Vec3{0, up, -std::fabs(u.z * vector3UpY)} * k;
        else if (!cancelled)
            force = Vec3{0, up, u.z * vector3UpY} * k;
        else
            return false;
        return true;
    // Mirror of the blue keeper: its goal is at +z, so the comparisons and the forced directions
    // change sign, while the plain lean jump keeps the sign of u.z.
    case Slot::RedKeeper:
        if (p.z > kGoalMouthDepth)
            force = Vec3{0, up, -playerGoalAuterForce} * ziplama_factorGK_;
        else if (hasBall && p.z <= b.z)
            force = Vec3{0, up, std::fabs(u.z * vector3UpY)} * k;
        else if (!cancelled)
            force = Vec3{0, up, u.z * vector3UpY} * k;
        else
            return false;
        return true;
    // Forwards have no case for a ball behind them. They scale the lean by transformPower.z and
    // use the ordinary jump factor even in the goal mouth.
    case Slot::BlueForward:
        if (p.z < -kGoalMouthDepth)
            force = Vec3{0, up, playerGoalAuterForce} * k;
        else if (!cancelled)
            force = Vec3{0, up, u.z * transformPower.z} * k;
        else
            return false;
        return true;
    case Slot::RedForward:
        if (p.z > kGoalMouthDepth)
            force = Vec3{0, up, -playerGoalAuterForce} * k;
        else if (!cancelled)
            force = Vec3{0, up, u.z * transformPower.z} * k;
        else
            return false;
        return true;
    case Slot::None:
        break;
    }
    return false;
}

void PlayerController2::jumpPhase() {
    // Recorded before the ground test, so presses made in the air also count towards the
    // rapid-press rule.
    recordPressForSpamCheck();
    if (!isGrounded() || isStunnedKafaPunch || !r) return;
    Vec3 force;
    if (jumpForce(force)) {
        // A continuous force over the next step, not an impulse: the jump scales with the step length.
        r->addForce(force, ForceMode::Force);
        isOnGroundCertainlyFlag = true;
        isOnGroundCertainly = false;
    }
    // Set outside the force test, so a press whose jump was cancelled still starts the cooldown
    // and the sound.
    jumpOnCD = true;
    if (Effects* fx = effects()) fx->PlayJump();
    startRoutine(PlayerController2Routines::jumpCDNum);
}

void PlayerController2::armPhase() {
    if (isStunnedKafaPunch) {
        // The arm stops where it is; the press still counts, so the next punch uses the other arm.
        if (armSwitchOn() && !doldumu) killArmTweens(punchSide());
        ++hitCount;
        return;
    }
    float theta = pitch();
    if (isBlue() && between(65, theta, 90)) log::debug("Blue Player Yattı balık");
    if (!isBlue() && between(270, theta, 300)) log::debug("Red Player Yattı balık");
    if (armSwitchOn() && !doldumu) punch(punchSide());
    isShootingNow = true;
    // Must come after the punch, because the parity of hitCount picks the arm. At 0 the left arm
    // punches; the count becomes 1, for which releaseSide also answers left, so the release pulls
    // back the arm that was swung.
    ++hitCount;
}

bool PlayerController2::armSwitchOn() const {
    if (slot_ == Slot::BlueForward) return isBlue2Arm;
    if (slot_ == Slot::RedForward) return isRed2Arm;
    return false; // keepers never punch
}

// ---- release ----

void PlayerController2::KickRelease() {
    // Tests neither the full bar nor a knock-down, so an arm swung out by the press that filled
    // the bar still comes back.
    if (armSwitchOn()) pullBack(releaseSide());
    isShootingNow = false;
}

// ---- arm swings ----

PlayerController2::JointTweens PlayerController2::upperTweens(Side side) {
    // The order must match JointTweens: shoot low, shoot high, release low, release high. The
    // members ending in 2 drive the low limit and those ending in 1 the high one.
    if (side == Side::Left)
        return {&armLeftShootTween2, &armLeftShootTween1, &armLeftReleaseTween2, &armLeftReleaseTween1};
    return {&armRightShootTween2, &armRightShootTween1, &armRightReleaseTween2, &armRightReleaseTween1};
}

PlayerController2::JointTweens PlayerController2::lowerTweens(Side side) {
    if (side == Side::Left)
        return {&armLeftLowerShootTween2, &armLeftLowerShootTween1, &armLeftLowerReleaseTween2,
                &armLeftLowerReleaseTween1};
    return {&armRightLowerShootTween2, &armRightLowerShootTween1, &armRightLowerReleaseTween2,
            &armRightLowerReleaseTween1};
}

CharacterJoint* PlayerController2::upperJoint(Side side) const {
    GameObject* arm = side == Side::Left ? shooterArmLeft : shooterArmRight;
    return arm ? arm->getComponent<CharacterJoint>() : nullptr;
}

CharacterJoint* PlayerController2::lowerJoint(Side side) const {
    GameObject* arm = side == Side::Left ? shooterArmLeftLower : shooterArmRightLower;
    return arm ? arm->getComponent<CharacterJoint>() : nullptr;
}

// Punch and pull-back tweens write the same two limits of a joint, so all four must stop before a
// new pair starts, or old and new would pull against each other.
void PlayerController2::killJointTweens(const JointTweens& t) {
    t.shootLow->kill();
    t.shootHigh->kill();
    t.releaseLow->kill();
    t.releaseHigh->kill();
}

void PlayerController2::killArmTweens(Side side) {
    killJointTweens(lowerTweens(side));
    killJointTweens(upperTweens(side));
}

void PlayerController2::tweenLimits(CharacterJoint* joint, Tween& low, Tween& high, float lowTarget,
                                    float highTarget) {
    if (!joint) return;
    // Half of armShootTime: with the default 0.35 a swing takes 0.175 s.
    float duration = armShootTime * 0.5f;
    Tweens& tweens = scene().tweens();
    // Low and high run as separate tweens, starting from the joint's current limits, so a swing
    // cut short continues from where the arm is.
    low = tweens.to([joint] { return joint->lowTwistLimit().limit; },
                    [joint](float v) { setLowTwist(joint, v); }, lowTarget, duration);
    high = tweens.to([joint] { return joint->highTwistLimit().limit; },
                     [joint](float v) { setHighTwist(joint, v); }, highTarget, duration);
    // The tweens hold the joint: they must die with the player.
    low.setLink(gameObject());
    high.setLink(gameObject());
}

// Swing targets in degrees. The elbow does most of the motion: about 30 degrees bent in a punch, 90 when
// pulled back; the upper arm stays near 45. Left and right joints are mirrored, hence the signs.
void PlayerController2::punch(Side side) {
    bool right = side == Side::Right;
    JointTweens lower = lowerTweens(side), upper = upperTweens(side);
    // Kill first: tweenLimits overwrites the handles, and a tween whose handle is gone could no
    // longer be stopped here.
    killJointTweens(lower);
    tweenLimits(lowerJoint(side), *lower.shootLow, *lower.shootHigh, right ? 29 : -31, right ? 30 : -30);
    killJointTweens(upper);
    tweenLimits(upperJoint(side), *upper.shootLow, *upper.shootHigh, right ? -45 : 45, right ? -45 : 45);
    playPunchSounds();
    // energyBarStep notices a full bar later, so the punch that fills it still swings. Ignoring
    // the drain, eight punches give 96 and the ninth passes 100.
    enerji += kEnergyPerPunch;
}

void PlayerController2::pullBack(Side side) {
    bool right = side == Side::Right;
    JointTweens lower = lowerTweens(side), upper = upperTweens(side);
    killJointTweens(lower);
    // Low and high end one degree apart, which holds the elbow nearly rigid at the target; low
    // must stay below high, hence 89 to 90 on the right and -91 to -90 on the left.
    tweenLimits(lowerJoint(side), *lower.releaseLow, *lower.releaseHigh, right ? 89 : -91, right ? 90 : -90);
    killJointTweens(upper);
    tweenLimits(upperJoint(side), *upper.releaseLow, *upper.releaseHigh, right ? -46 : 44, right ? -45 : 45);
}

void PlayerController2::playPunchSounds() {
    Effects* fx = effects();
    if (!fx) return;
    if (isBlue()) {
        fx->playBoxBluePunchWhoosh2();
        fx->playBoxBlueAttack();
    } else {
        fx->playBoxRedPunchWhoosh2();
        fx->playBoxRedAttack();
    }
}

void PlayerController2::setLowTwist(CharacterJoint* joint, float degrees) {
    if (!joint) return;
    SoftJointLimit limit = joint->lowTwistLimit(); // keeps its bounciness
    limit.limit = degrees;
    joint->setLowTwistLimit(limit);
}

void PlayerController2::setHighTwist(CharacterJoint* joint, float degrees) {
    if (!joint) return;
    SoftJointLimit limit = joint->highTwistLimit();
    limit.limit = degrees;
    joint->setHighTwistLimit(limit);
}

// This setter and its siblings below write one limit at once; the Shoot and Release forms do the
// same work. The swings bypass them, as tweenLimits calls setLowTwist and setHighTwist itself, so
// a running tween overwrites a value set here.
void PlayerController2::ArmMethodLeftShoot1(float deger) {
    setHighTwist(upperJoint(Side::Left), deger);
}
void PlayerController2::ArmMethodLeftRelease1(float deger) {
    setHighTwist(upperJoint(Side::Left), deger);
}
void PlayerController2::ArmMethodLeftShoot2(float deger) {
    setLowTwist(upperJoint(Side::Left), deger);
}
void PlayerController2::ArmMethodLeftRelease2(float deger) {
    setLowTwist(upperJoint(Side::Left), deger);
}
void PlayerController2::ArmLowerMethodLeftShoot1(float deger) {
    setHighTwist(lowerJoint(Side::Left), deger);
}
void PlayerController2::ArmLowerMethodLeftRelease1(float deger) {
    setHighTwist(lowerJoint(Side::Left), deger);
}
void PlayerController2::ArmLowerMethodLeftShoot2(float deger) {
    setLowTwist(lowerJoint(Side::Left), deger);
}
void PlayerController2::ArmLowerMethodLeftRelease2(float deger) {
    setLowTwist(lowerJoint(Side::Left), deger);
}
void PlayerController2::ArmMethodRightShoot1(float deger) {
    setHighTwist(upperJoint(Side::Right), deger);
}
void PlayerController2::ArmMethodRightRelease1(float deger) {
    setHighTwist(upperJoint(Side::Right), deger);
}
void PlayerController2::ArmMethodRightShoot2(float deger) {
    setLowTwist(upperJoint(Side::Right), deger);
}
void PlayerController2::ArmMethodRightRelease2(float deger) {
    setLowTwist(upperJoint(Side::Right), deger);
}
void PlayerController2::ArmLowerMethodRightShoot1(float deger) {
    setHighTwist(lowerJoint(Side::Right), deger);
}
void PlayerController2::ArmLowerMethodRightRelease1(float deger) {
    setHighTwist(lowerJoint(Side::Right), deger);
}
void PlayerController2::ArmLowerMethodRightShoot2(float deger) {
    setLowTwist(lowerJoint(Side::Right), deger);
}
void PlayerController2::ArmLowerMethodRightRelease2(float deger) {
    setLowTwist(lowerJoint(Side::Right), deger);
}

// ---- energy ----

Routine PlayerController2::enerjiKontrol() {
    // Each pass is one run of the energy check; passing on at once is the same as starting a fresh run.
    for (;;) {
        if (doldumu) {
            // No punch can start during this wait, because armPhase tests doldumu.
            co_await wait(kFullEnergyLock);
            doldumu = false;
            // Takes the bar below 100 before the next frame; left at 100, energyBarStep would lock
            // it again at once.
            enerji -= kEnergyDrain;
            continue;
        }
        if (enerji > 0) enerji -= kEnergyDrain;
        co_await wait(kEnergyTick);
        fadeEnergyColour();
    }
}

void PlayerController2::fadeEnergyColour() {
    if (!mySliderSprite) return;
    Color target;
    // Bounds are chosen so that 55 is already orange and 85 red. At 0 and at 100 no range matches
    // and the sprite keeps its last colour.
    if (between(0, enerji, 55))
        target = Color::rgb(0x26ff32); // (38, 255, 50)
    else if (enerji >= 55 && enerji < 85)
        target = Color::rgb(0xff8b26); // (255, 139, 38)
    else if (enerji >= 85 && enerji < 100)
        target = Color::rgb(0xff2626); // (255, 38, 38)
    else
        return;
    // The tween outlives this call, so it captures the sprite rather than this component, and the
    // link ends it with the sprite's object. It lasts one tick, about until the next fade begins.
    Sprite* sprite = mySliderSprite;
    scene()
        .tweens()
        .to([sprite] { return sprite->color; }, [sprite](Color c) { sprite->color = c; }, target, kEnergyTick)
        .setLink(sprite->gameObject());
}

// ---- knock-down ----

void PlayerController2::yikilFunc() {
    // A blow to a player already down is ignored, so it neither prolongs the 3 s nor calls the
    // observers again.
    if (isStunnedKafaPunch) return;
    stopRoutine(PlayerController2Routines::yikilFuncNum);
    startRoutine(PlayerController2Routines::yikilFuncNum);
    for (auto& observer : knockDownObservers)
        observer(*this);
}

Routine PlayerController2::yikilFuncNum() {
    balanceToBalance = false;
    isStunnedKafaPunch = true;
    maxAngular = kKnockDownMaxAngular;
    if (r) {
        // Thrown back towards its own goal, tipping over backwards.
        float towardsOwnGoal = isBlue() ? -1.0f : 1.0f;
        r->addTorque({towardsOwnGoal * kafaHeadShotTorq, 0, 0}, ForceMode::Impulse);
        // Must follow the impulse directly, before the two continuous pushes, which act over the
        // coming step.
        holdSpinToCap();
        r->addForce({0, 0, towardsOwnGoal * kKnockDownPush}, ForceMode::Force);
        r->addTorque({towardsOwnGoal * tekmeTorque, 0, 0}, ForceMode::Force);
    }
    co_await wait(kKnockDownSeconds);
    maxAngular = kAfterKnockDownMaxAngular;
    balanceToBalance = true;
    isStunnedKafaPunch = false;
}

// The engine caps spin after its solver. An impulse this large would spin the root at thousands of
// rad/s inside that step, and the feet striking the ground at that speed fling the player dozens of
// metres up; so the cap applies at once.
void PlayerController2::holdSpinToCap() {
    Vec3 spin = r->angularVelocity();
    float cap = r->maxAngularVelocity();
    // Scales the vector, keeping its axis: a spin of 1000 under a cap of 70 is multiplied by 0.07.
    // The caller has already checked r.
    if (spin.length() > cap) r->setAngularVelocity(spin * (cap / spin.length()));
}

// ---- reset, freeze ----

void PlayerController2::setKinematicAndBack() {
    // Kinematic and back drops every velocity.
    for (RigidBody* limb : limbBodies())
        if (limb) {
            limb->setIsKinematic(true);
            limb->setIsKinematic(false);
        }
    if (r) {
        r->setIsKinematic(true);
        r->setIsKinematic(false);
        r->setVelocity(Vec3::zero());
        r->setAngularVelocity(Vec3::zero());
    }
}

// Restores motion, upright rotation, press history and energy, but not the position, which is left
// to the caller.
void PlayerController2::resetPlayerPhysicsValues() {
    setKinematicAndBack();
    transform().setRotation(Quat::euler({0, 0, 0}));
    // Stopping the routine during its wait skips its closing lines, so the stun and balance flags
    // have to be restored by hand here.
    stopRoutine(PlayerController2Routines::yikilFuncNum);
    isStunnedKafaPunch = false;
    isSpammingTime1 = 0;
    isSpammingTime2 = 0;
    isSpammingTurn2 = false;
    // Back to the first-press state, so the first press after a reset cannot be judged rapid
    // against one from before it.
    isSpamControlStarted = false;
    isSpamming = false;
    isSpammingTurn1 = true;
    hitCount = 0;
    doldumu = false;
    enerji = 0;
    balanceToBalance = true;
    // For 0.3 s after a reset a landing cannot pause the balance torque, so the player is held
    // upright while it settles.
    balanceToBalance4 = false;
    startRoutine(PlayerController2Routines::balanceFlag4Num);
}

// Unlike setKinematicAndBack this leaves the bodies kinematic, so forces do not move them until
// unfreezePlayer.
void PlayerController2::freezePlayer() {
    if (r) r->setIsKinematic(true);
    for (RigidBody* limb : limbBodies())
        if (limb) limb->setIsKinematic(true);
}

void PlayerController2::unfreezePlayer() {
    if (r) r->setIsKinematic(false);
    for (RigidBody* limb : limbBodies())
        if (limb) limb->setIsKinematic(false);
}

// ---- timed flags ----

Routine PlayerController2::jumpCDNum() {
    co_await wait(0.1);
    jumpOnCD = false;
}

void PlayerController2::balanceFlagFuncChanger() {
    // Only an upright landing pauses the torque: a player landing on a lean needs it at once.
    if (balanceToBalance3 && balanceToBalance4 && !oneYatik && !arkayaYatik) {
        // Clearing the flag also blocks a second start, so another landing within the 0.3 s does
        // not extend the pause.
        balanceToBalance3 = false;
        startRoutine(PlayerController2Routines::balanceFlagNum);
    }
}

Routine PlayerController2::balanceFlagNum() {
    co_await wait(0.3);
    balanceToBalance3 = true;
}

Routine PlayerController2::balanceFlag4Num() {
    co_await wait(0.3);
    balanceToBalance4 = true;
}

// The flag is its own guard: calls during the 1.5 s return early and do not restart the wait.
void PlayerController2::shootForceFuncChanger() {
    if (!shootForceEnableFlag) return;
    shootForceEnableFlag = false;
    startRoutine(PlayerController2Routines::shootForceNum);
}

Routine PlayerController2::shootForceNum() {
    co_await wait(1.5);
    shootForceEnableFlag = true;
}

Effects* PlayerController2::effects() const {
    return effectsOf(*this);
}

} // namespace ok
