#pragma once
// The computer opponent on "PluginDeposu". It presses the same button handlers a person uses, on a
// rhythm of random delays: a press cycle, a restart when the forwards come close, a scripted move at
// its own kick-off and a pause after a goal. The plain routines press for red in local play; the twin
// routines ending in "_" form a second rhythm that runs only when the computer plays both sides.
#include "platform/scene.hpp"

namespace ok {

class MainScript;

class Player_AI : public Component {
  public:
    bool cpuFlag = false;
    bool canKick = true;
    bool canKick_ = true;
    bool canKick2 = true;
    bool canKick2_ = true;
    bool startWaitFlag = true;
    bool startWaitFlag_ = true;
    bool canJumpNow_ExternalFactor = true;
    GameObject* p1 = nullptr; // "BluePlayer2"
    GameObject* p3 = nullptr; // "RedPlayer2"
    MainScript* m = nullptr;
    // Scene choice: in a computer-against-computer match the twin rhythm presses the blue forward, so
    // that both computers play. Off, both rhythms press by the same mapping (red in local play) and
    // blue only moves in its kick-off moves.
    bool twinRhythmPressesBlue = false;

    // Forwards closer than this in x and y (the pitch axis z ignored) restart the press cycle.
    static constexpr float kCloseDistance = 1.5f;

    void resetVariables();
    void defence_FirstRedAttack();
    void defence_FirstRedAttack_();

    Routine kickFunc();
    Routine kickFunc_();
    Routine firstkickFunc();
    Routine firstkickFunc_();
    Routine startDelay(float unused);
    Routine startDelay_(float unused);
    Routine canKick2Changer();
    Routine canKick2Changer_();
    Routine defence_FirstRedAttackNum();
    Routine defence_FirstRedAttackNum_();
    Routine AI_TurnNormalMode();
    Routine AI_TurnNormalMode_();

    void awake() override;
    void start() override;
    void update() override;

  private:
    enum class Side { None, Blue, Red };
    Side mappedSide() const; // the forward a cycle presses in this mode
    Side twinSide() const;   // the forward the "_" cycles press
    void press(Side side);
    void release(Side side);
    void pressRed() { press(Side::Red); }
    void releaseRed() { release(Side::Red); }
    void pressBlue() { press(Side::Blue); }
    void releaseBlue() { release(Side::Blue); }
    bool forwardsClose() const;
    bool localPressAllowed() const;
    Routine pressCycle(bool& canKickFlag, Side side);
    Routine singlePress(Side side);
    void pressIfAllowed(Side side);
    void redSideStep();
    void blueSideStep();
};

} // namespace ok
