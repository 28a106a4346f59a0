#pragma once
// Planar ball launcher: throws the planar ball "Top" up and across when it touches the launcher, then
// recharges for a second, shown by its child sprite's tint. Acts only on 2D bodies.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class shooterShoot : public Component {
  public:
    bool canShoot = true;
    Color greenColor{1, 1, 1, 1};
    Color redColor{1, 0, 0, 1};

    void start() override;
    void onCollisionEnter2D(const Collision2D& collision) override;

  private:
    void tint(Color color);
    Routine recharge();
};

} // namespace ok
