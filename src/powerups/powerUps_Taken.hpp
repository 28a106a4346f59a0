#pragma once
// One pickup's trigger: when the ball enters it, it plays the collect sound, shows the match
// controller's burst where the ball is, and hands the pickup to the spawner, which starts its effect.
// A used pickup is destroyed; anything but the ball passes through it.
#include <string>

#include "platform/scene.hpp"

namespace ok {

class Match;
class powerUps_;

class powerUps_Taken : public Component {
  public:
    std::string thisPowerUp; // the colour class: "yellow", "green" or "red"
    Match* m = nullptr;
    powerUps_* u = nullptr;

    void awake() override;
    void onTriggerEnter(Collider& other) override;

  private:
    void showBurst(Vec3 at);
};

} // namespace ok
