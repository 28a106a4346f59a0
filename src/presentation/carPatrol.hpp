#pragma once
// Two vehicles drive back and forth behind the stands: a pause, a leg of random length along the
// pitch, a turn about, and again. Purely for the look of the stadium.
#include "platform/scene.hpp"
#include "platform/tween.hpp"

namespace ok {

// The routines this component starts and stops by name.
namespace carPatrolRoutines {
inline constexpr RoutineName arac1YurumeNum{"arac1YurumeNum"};
inline constexpr RoutineName arac2YurumeNum{"arac2YurumeNum"};
} // namespace carPatrolRoutines

class carPatrol : public Component {
  public:
    GameObject* arac1 = nullptr; // starts by driving towards +z
    GameObject* arac2 = nullptr; // starts by driving towards -z
    Tween arac1PosTween;
    Tween arac1RotTween;
    Tween arac2PosTween;
    Tween arac2RotTween;
    bool yon1 = true;
    bool yon2 = true;

    static constexpr float kLegLength = 150; // along z, each way
    static constexpr float kPause = 2;       // seconds parked before each leg
    static constexpr int kShortestLeg = 10;  // whole seconds, both ends included
    static constexpr int kLongestLeg = 19;
    static constexpr float kTurnTime = 1;

    void awake() override;
    void start() override;

    Routine arac1YurumeNum();
    Routine arac2YurumeNum();

  private:
    struct Vehicle;
    Vehicle vehicle(int which);
    Routine patrol(int which);
};

} // namespace ok
