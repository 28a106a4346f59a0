#pragma once
// A planar foot sensor: while its 2D trigger overlaps the ground, the planar controller on its parent
// has that foot down.
#include "platform/scene.hpp"

namespace ok {

class PlayerController;

class GroundCheck : public Component {
  public:
    bool isLeft = false;

    void onTriggerEnter2D(Collider2D& other) override;
    void onTriggerStay2D(Collider2D& other) override;
    void onTriggerExit2D(Collider2D& other) override;

  private:
    void setFoot(const Collider2D& other, bool down);
    PlayerController* controller() const;
};

} // namespace ok
