#pragma once
// The two crowd stands bob up and down for the whole match, each on its own routine. The match
// controller speeds a team's stand up while it celebrates by writing its speed field; a new speed
// takes effect when the stand's next cycle starts.
#include "platform/math.hpp"
#include "platform/scene.hpp"
#include "presentation/presentation.hpp"

namespace ok {

// The routines this component starts and stops by name.
namespace crowdControlRoutines {
inline constexpr RoutineName startCrowds{"startCrowds"};
inline constexpr RoutineName blueCrowdNum{"blueCrowdNum"};
inline constexpr RoutineName redCrowdNum{"redCrowdNum"};
} // namespace crowdControlRoutines

class crowdControl : public Crowds {
  public:
    GameObject* crowd1 = nullptr; // the blue stand
    GameObject* crowd2 = nullptr; // the red stand

    // Where each stand sits at the two ends of a bob, in its parent's space.
    static constexpr Vec3 kBlueLow{5.3f, -20, -5.4f};
    static constexpr Vec3 kBlueHigh{5.3f, -20.15f, -5.4f};
    static constexpr Vec3 kRedLow{5.3f, -20, 31.1f};
    static constexpr Vec3 kRedHigh{5.3f, -20.15f, 31.1f};
    // The red stand starts this much later, so the two never bob in step.
    static constexpr float kRedLag = 0.12f;

    void awake() override;
    void start() override;

    Routine startCrowds();
    Routine blueCrowdNum(float halfBob);
    Routine redCrowdNum(float halfBob);

  private:
    // One up-and-down cycle of a stand, then a fresh cycle at the stand's current speed.
    Routine bob(bool blue, float halfBob);
};

} // namespace ok
