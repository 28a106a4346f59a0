#pragma once
// The planar boxer, driven by the right-arrow key: a press throws both arms and, on the ground, jumps
// the way it leans; the release pulls the arms back into guard. Between presses it keeps itself upright
// while a foot is down, unless a knock-out has it reeling. It plays no part in a match.
#include <string>
#include <vector>

#include "platform/scene.hpp"

namespace ok {

class HingeJoint2D;
class RigidBody2D;
class SpriteRenderer;

class PlayerScript : public Component {
  public:
    float sign = 1;                  // -1 mirrors the arm motors for a boxer facing the other way
    std::vector<std::string> mouths; // mouth sprites; element 1 is the resting mouth
    bool leftFootOnGround = false;   // written by the boxer's foot sensors
    bool rightFootOnGround = false;  // written by the boxer's foot sensors
    bool knockedOut = false;

    // A punch landed on this boxer: it stops keeping itself upright for 1 to 3 s.
    void PunchArrived();
    Routine punchArrivedNum();

    bool isGrounded() const { return leftFootOnGround || rightFootOnGround; }

    void awake() override;
    void start() override;
    void update() override;

  private:
    void balance();
    void strike();
    void guard();
    void setArmSpeeds(float lower, float upper);
    void showMouth(const std::string& sprite);

    RigidBody2D* body_ = nullptr;
    HingeJoint2D* upperRight_ = nullptr;
    HingeJoint2D* lowerRight_ = nullptr;
    HingeJoint2D* upperLeft_ = nullptr;
    HingeJoint2D* lowerLeft_ = nullptr;
    SpriteRenderer* mouth_ = nullptr;
};

} // namespace ok
