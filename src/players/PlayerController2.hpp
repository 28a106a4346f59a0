#pragma once
// One ragdoll player: the root body's controller. A press jumps the player in the direction it leans
// and, for a forward, swings one arm by moving its joint limits; the release pulls the arm back. Every
// physics step it keeps the body upright while a foot is down and caps its spin and speed; a hard ball
// or a punch on the head knocks it down for 3 s. It also keeps the shadow under the player and, for a
// forward, the energy bar that blocks punching for 2 s when full.
#include <functional>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "players/players.hpp"

namespace ok {

class RigidBody;
class CharacterJoint;
class ProgressBar;
class Sprite;
class Effects;

// The routines this component starts and stops by name.
namespace PlayerController2Routines {
inline constexpr RoutineName enerjiKontrol{"enerjiKontrol"};
inline constexpr RoutineName jumpCDNum{"jumpCDNum"};
inline constexpr RoutineName yikilFuncNum{"yikilFuncNum"};
inline constexpr RoutineName balanceFlagNum{"balanceFlagNum"};
inline constexpr RoutineName balanceFlag4Num{"balanceFlag4Num"};
inline constexpr RoutineName shootForceNum{"shootForceNum"};
} // namespace PlayerController2Routines

class PlayerController2 : public Player {
  public:
    std::vector<float> partsMassValue;
    float massMultiplier = 2;
    Vec2 balanceUpLimits;   // degrees: x < pitch < y, forward-lean torque
    Vec2 balanceDownLimits; // degrees: x < pitch < y, back-lean torque
    Vec3 transformPower;
    float playerGoalAuterForce = 1.06f;
    float vector3UpY = 1.16f;
    float balance_factor = -50;
    float ziplama_factorGK_ = 0;
    float balancePercentFactor = 10;
    float maxAngular = 1.4f;
    float maxVelocity = 8.2f;
    float kafaHeadShotTorq = 4000;
    bool isOnGroundCertainlyFlag = true;
    bool isOnGroundCertainly = false;
    bool centerOffMassChange = true;
    bool partsMassChange = true;
    bool partsMassChange2 = true;
    bool partsMassChange3 = true;
    bool shadowFollowEnabled = false;
    bool jumpOnCD = false;
    bool leftLegOnGround = false;
    bool rightLegOnGround = false;
    bool balanceToBalance = true;
    bool balanceToBalance2 = true;
    bool balanceToBalance3 = true;
    bool balanceToBalance4 = true;
    bool oneYatik = false;
    bool arkayaYatik = false;
    int hitCount = 0;
    GameObject* shadowProjector = nullptr;
    Vec3 shadowProjectorFollowVector;
    Vec3 centerOffMass_;
    RigidBody* r = nullptr;
    GameObject* Top_ = nullptr; // the ball
    float isSpammingTime1 = 0;
    float isSpammingTime2 = 0;
    bool isSpammingTurn1 = true;
    bool isSpammingTurn2 = false;
    bool isSpamControlStarted = false;
    bool isSpamming = false;
    float maxAng = 70;
    float tekmeTorque = 1000;

    // The forward's arms and energy bar.
    GameObject* shooterArmLeft = nullptr;
    GameObject* shooterArmLeftLower = nullptr;
    GameObject* shooterArmRight = nullptr;
    GameObject* shooterArmRightLower = nullptr;
    float armShootTime = 0.35f;
    Tween armLeftShootTween2, armLeftShootTween1, armLeftReleaseTween2, armLeftReleaseTween1;
    Tween armLeftLowerShootTween2, armLeftLowerShootTween1, armLeftLowerReleaseTween2,
        armLeftLowerReleaseTween1;
    Tween armRightShootTween2, armRightShootTween1, armRightReleaseTween2, armRightReleaseTween1;
    Tween armRightLowerShootTween2, armRightLowerShootTween1, armRightLowerReleaseTween2,
        armRightLowerReleaseTween1;
    ProgressBar* mySlider = nullptr;
    Sprite* mySliderSprite = nullptr;
    bool doldumu = false;
    float enerji = 0;
    bool isRed2Arm = true;
    bool isBlue2Arm = true;

    void KickHold() override;
    void KickRelease() override;
    void yikilFunc() override;
    void resetPlayerPhysicsValues() override;
    void freezePlayer() override;
    void unfreezePlayer() override;
    void shootForceFuncChanger() override;
    void balanceFlagFuncChanger();

    // Joint limit setters driven by the arm tweens: "1" sets the high twist limit, "2" the low one.
    void ArmMethodLeftShoot1(float deger);
    void ArmMethodLeftRelease1(float deger);
    void ArmMethodLeftShoot2(float deger);
    void ArmMethodLeftRelease2(float deger);
    void ArmLowerMethodLeftShoot1(float deger);
    void ArmLowerMethodLeftRelease1(float deger);
    void ArmLowerMethodLeftShoot2(float deger);
    void ArmLowerMethodLeftRelease2(float deger);
    void ArmMethodRightShoot1(float deger);
    void ArmMethodRightRelease1(float deger);
    void ArmMethodRightShoot2(float deger);
    void ArmMethodRightRelease2(float deger);
    void ArmLowerMethodRightShoot1(float deger);
    void ArmLowerMethodRightRelease1(float deger);
    void ArmLowerMethodRightShoot2(float deger);
    void ArmLowerMethodRightRelease2(float deger);

    Routine enerjiKontrol();

    // The root's pitch about x in degrees, in [0, 360): leaning towards +z is 0 to 90.
    float pitch() const override;
    bool isBlue() const { return slot_ == Slot::BlueKeeper || slot_ == Slot::BlueForward; }
    bool isKeeper() const { return slot_ == Slot::BlueKeeper || slot_ == Slot::RedKeeper; }
    bool isForward() const { return slot_ == Slot::BlueForward || slot_ == Slot::RedForward; }
    bool isGrounded() const { return leftLegOnGround || rightLegOnGround; }

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    enum class Slot { None, BlueKeeper, BlueForward, RedKeeper, RedForward };
    enum class Side { Left, Right };

    // Press and release steps.
    void recordPressForSpamCheck();
    bool rapidPressCancelsJump(Vec3 p, Vec3 b) const;
    bool jumpForce(Vec3& force) const;
    void jumpPhase();
    void armPhase();
    bool armSwitchOn() const;
    Side punchSide() const { return hitCount % 2 != 0 ? Side::Right : Side::Left; }
    Side releaseSide() const { return hitCount % 2 != 0 ? Side::Left : Side::Right; }
    void punch(Side side);
    void pullBack(Side side);
    void killArmTweens(Side side);
    void playPunchSounds();

    // Arm joints: the tween handles of one joint, and limit tweens towards targets.
    struct JointTweens {
        Tween *shootLow, *shootHigh, *releaseLow, *releaseHigh;
    };
    JointTweens upperTweens(Side side);
    JointTweens lowerTweens(Side side);
    CharacterJoint* upperJoint(Side side) const;
    CharacterJoint* lowerJoint(Side side) const;
    void killJointTweens(const JointTweens& tweens);
    void tweenLimits(CharacterJoint* joint, Tween& low, Tween& high, float lowTarget, float highTarget);
    static void setLowTwist(CharacterJoint* joint, float degrees);
    static void setHighTwist(CharacterJoint* joint, float degrees);

    // Every frame.
    void energyBarStep();
    void applyMassesAndSpinCaps();
    void keyboardPresses();
    void updateLeanFlags();
    void followShadow();
    void fadeEnergyColour();

    // Every physics step.
    void balance();
    void capSpinAndSpeed();

    // Timed flags.
    Routine jumpCDNum();
    Routine yikilFuncNum();
    Routine balanceFlagNum();
    Routine balanceFlag4Num();
    Routine shootForceNum();

    void holdSpinToCap();
    void setKinematicAndBack();
    RigidBody* limbBody(size_t i) const; // of physicsParts_[i], or null
    std::vector<RigidBody*> limbBodies() const;
    Effects* effects() const;

    Slot slot_ = Slot::None;
};

} // namespace ok
