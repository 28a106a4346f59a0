#pragma once
// The planar player: a 2D body with hinged legs and arms, kept upright while a foot is down and driven
// by the Space key. A press jumps the player the way it leans and swings the kicking leg (and a keeper's
// arms) by their hinge motors; the release swings them back. It plays no part in a match.
#include <vector>

#include "platform/physics2d.hpp"
#include "platform/scene.hpp"

namespace ok {

class PlayerController : public Component {
  public:
    float balance_factor = -50;
    float ziplama_factor = 0; // scene
    float guc_factor = -1100;
    JointMotor2D motor2d;    // the kicking leg
    JointMotor2D motor2del1; // the arm hinged to "LeftArm"
    JointMotor2D motor2del2; // the arm hinged to "RightArm"
    std::vector<HingeJoint2D*> hingeJoints;
    GameObject* tekmebacak = nullptr; // the leg object carrying the leg hinge
    GameObject* tekmeel1 = nullptr;
    GameObject* tekmeel2 = nullptr;
    bool jumpOnCD = false;
    bool leftOnGround = false;  // written by the planar ground sensors
    bool rightOnGround = false; // written by the planar ground sensors

    void KickHold();
    void KickRelease();
    void freezePlayer();
    void unfreezePlayer();
    void resetPlayer();

    bool isGrounded() const { return leftOnGround || rightOnGround; }

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;

  private:
    void setMotorSpeeds(bool press);
    void applyMotors();
    bool isKeeper() const;
    bool isRed() const;
    RigidBody2D* bodyOf(const char* child) const;
    void setKinematic(bool kinematic);
    Routine settleMotors();
    Routine jumpCoolDown();

    RigidBody2D* body_ = nullptr;
};

} // namespace ok
