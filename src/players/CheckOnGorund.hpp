#pragma once
// A leg's ground sensor: tells its player's controller whether this foot is down, starts the landing
// pause when it touches down and plays the landing sound once per jump.
#include <string>

#include "platform/scene.hpp"

namespace ok {

class PlayerController2;

class CheckOnGorund : public Component {
  public:
    GameObject* thisParent = nullptr; // the player's root; found from the part's tag when it names a slot
    PlayerController2* pc = nullptr;
    bool isThisLeg = false;
    std::string thisLegName; // "Left" or "Right"

    // The root object of the player slot a body-part tag names, or empty for any other tag.
    static std::string rootNameForTag(const std::string& tag);

    void awake() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionStay(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;

  private:
    bool isGroundLegContact(const Collision& collision) const;
    void setLegFlag(bool onGround);
};

} // namespace ok
