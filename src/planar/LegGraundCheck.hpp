#pragma once
// The planar boxer's foot sensor: while its 2D body touches a collider tagged "ground", the boxer above
// it has that foot down.
#include "platform/scene.hpp"

namespace ok {

class LegGraundCheck : public Component {
  public:
    bool LeftOrLeg = false; // true: the left foot

    void onCollisionEnter2D(const Collision2D& collision) override;
    void onCollisionExit2D(const Collision2D& collision) override;

  private:
    void setFoot(const Collision2D& collision, bool down);
};

} // namespace ok
