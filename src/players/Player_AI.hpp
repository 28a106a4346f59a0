#pragma once
// The computer opponent on "PluginDeposu". It presses the same button handlers a person uses, on a
// rhythm of random delays: a press cycle, a restart when the forwards come close, a scripted move at
// its own kick-off and a pause after a goal. The plain routines press for red in local play; the twin
// routines ending in "_" form a second rhythm that runs only when the computer plays both sides.
#include "platform/scene.hpp"
#include "players/players.hpp"

namespace ok {

class Match;

// The routines this component starts and stops by name.
namespace Player_AIRoutines {
inline constexpr RoutineName kickFunc{"kickFunc"};
inline constexpr RoutineName kickFunc_{"kickFunc_"};
inline constexpr RoutineName firstkickFunc{"firstkickFunc"};
inline constexpr RoutineName firstkickFunc_{"firstkickFunc_"};
inline constexpr RoutineName canKick2Changer{"canKick2Changer"};
inline constexpr RoutineName canKick2Changer_{"canKick2Changer_"};
inline constexpr RoutineName defence_FirstRedAttackNum{"defence_FirstRedAttackNum"};
inline constexpr RoutineName defence_FirstRedAttackNum_{"defence_FirstRedAttackNum_"};
inline constexpr RoutineName AI_TurnNormalMode{"AI_TurnNormalMode"};
inline constexpr RoutineName AI_TurnNormalMode_{"AI_TurnNormalMode_"};
} // namespace Player_AIRoutines

class Player_AI : public Opponent {
  public:
    bool cpuFlag = false;
    bool canKick = true;
    bool canKick_ = true;
    bool canKick2 = true;
    bool canKick2_ = true;
    bool startWaitFlag = true;
    bool startWaitFlag_ = true;
    GameObject* p1 = nullptr; // "BluePlayer2"
    GameObject* p3 = nullptr; // "RedPlayer2"
    Match* m = nullptr;
    // Scene choice: in a computer-against-computer match the twin rhythm presses the blue forward, so
    // that both computers play. Off, both rhythms press by the same mapping (red in local play) and
    // blue only moves in its kick-off moves.
    bool twinRhythmPressesBlue = false;

    // Forwards closer than this in x and y (the pitch axis z ignored) restart the press cycle.
    static constexpr float kCloseDistance = 1.5f;

    void resetVariables() override;
    void defence_FirstRedAttack() override;
    void defence_FirstRedAttack_() override;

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
    static const KickButton& buttonOf(Side side);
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
