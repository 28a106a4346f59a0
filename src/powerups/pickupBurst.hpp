#pragma once
// The burst shown where the ball collects a pickup: its sprite grows and fades out, then the copy
// destroys itself, so bursts never pile up over a long match.
#include "platform/scene.hpp"

namespace ok {

class pickupBurst : public Component {
  public:
    float lifetime = 0.45f;  // game seconds
    float startScale = 0.6f; // of the object's scale when it was made
    float endScale = 2.2f;

    void start() override;
    void update() override;

  private:
    float age_ = 0;
    Vec3 baseScale_;
    float baseAlpha_ = 1;
};

} // namespace ok
