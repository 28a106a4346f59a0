#pragma once
// What the rest of the game sees of the players: a player's controller (press, release, knock-down and
// balance state), the computer opponent, and the control buttons' operations. The full components are
// for their own folder and the scene builders.
#include <functional>
#include <vector>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

// One ragdoll player's controller, on each player's root object.
class Player : public Component {
  public:
    bool isStunnedKafaPunch = false;  // knocked down
    bool isShootingNow = false;       // the button is held
    bool shootForceEnableFlag = true; // a crit shot may boost the ball (closed for a while after one)
    float ziplama_factor = 0;         // jump strength (the jump power-ups change it)
    std::vector<GameObject*>
        physicsParts_; // limb bodies; element 1 is the head (the head power-ups scale it)
    // Called once a knock-down starts.
    std::vector<std::function<void(Player&)>> knockDownObservers;

    virtual void KickHold() = 0;
    virtual void KickRelease() = 0;
    virtual void yikilFunc() = 0; // knock down
    virtual void resetPlayerPhysicsValues() = 0;
    virtual void shootForceFuncChanger() = 0;
    // Every body of the player kinematic (it hangs still where it is), and dynamic again.
    virtual void freezePlayer() = 0;
    virtual void unfreezePlayer() = 0;
    // The body's lean about the pitch's depth axis, in degrees [0, 360): 0 is upright.
    virtual float pitch() const = 0;
};

// The computer opponent on "PluginDeposu".
class Opponent : public Component {
  public:
    bool canJumpNow_ExternalFactor = true; // false while it keeps still after a goal
    virtual void resetVariables() = 0;
    // The first touch of the ball after a kick-off, by the kicking-off side (red, then the twin for blue).
    virtual void defence_FirstRedAttack() = 0;
    virtual void defence_FirstRedAttack_() = 0;
};

// The opponent's kick-off routines, restarted by the match controller and the ball.
namespace Player_AIRoutines {
inline constexpr RoutineName startDelay{"startDelay"};
inline constexpr RoutineName startDelay_{"startDelay_"};
} // namespace Player_AIRoutines

// A control button's pair of operations: its press and its release.
struct KickButton {
    OperationName hold;
    OperationName release;
};

// The control buttons' handlers on "ControlButtonsPanel".
namespace PlayerButtonControlsOps {
inline constexpr KickButton oneplayer_onebuttonmode{
    {"PlayerButtonControls.oneplayer_onebuttonmodeKickHold"},
    {"PlayerButtonControls.oneplayer_onebuttonmodeKickRelease"}};
inline constexpr KickButton oneplayerRed_twobuttonsmode1{
    {"PlayerButtonControls.oneplayerRed_twobuttonsmode1KickHold"},
    {"PlayerButtonControls.oneplayerRed_twobuttonsmode1KickRelease"}};
inline constexpr KickButton oneplayerRed_twobuttonsmode2{
    {"PlayerButtonControls.oneplayerRed_twobuttonsmode2KickHold"},
    {"PlayerButtonControls.oneplayerRed_twobuttonsmode2KickRelease"}};
inline constexpr KickButton twoplayersBlue_onebuttonmode{
    {"PlayerButtonControls.twoplayersBlue_onebuttonmodeKickHold"},
    {"PlayerButtonControls.twoplayersBlue_onebuttonmodeKickRelease"}};
inline constexpr KickButton twoplayersRed_onebuttonmode{
    {"PlayerButtonControls.twoplayersRed_onebuttonmodeKickHold"},
    {"PlayerButtonControls.twoplayersRed_onebuttonmodeKickRelease"}};
inline constexpr KickButton twoplayersBlue_twobuttonsmode1{
    {"PlayerButtonControls.twoplayersBlue_twobuttonsmode1KickHold"},
    {"PlayerButtonControls.twoplayersBlue_twobuttonsmode1KickRelease"}};
inline constexpr KickButton twoplayersRed_twobuttonsmode1{
    {"PlayerButtonControls.twoplayersRed_twobuttonsmode1KickHold"},
    {"PlayerButtonControls.twoplayersRed_twobuttonsmode1KickRelease"}};
inline constexpr KickButton twoplayersBlue_twobuttonsmode2{
    {"PlayerButtonControls.twoplayersBlue_twobuttonsmode2KickHold"},
    {"PlayerButtonControls.twoplayersBlue_twobuttonsmode2KickRelease"}};
inline constexpr KickButton twoplayersRed_twobuttonsmode2{
    {"PlayerButtonControls.twoplayersRed_twobuttonsmode2KickHold"},
    {"PlayerButtonControls.twoplayersRed_twobuttonsmode2KickRelease"}};
inline constexpr KickButton multiplayer_onebuttonBluemode{
    {"PlayerButtonControls.multiplayer_onebuttonBluemodeKickHold"},
    {"PlayerButtonControls.multiplayer_onebuttonBluemodeKickRelease"}};
inline constexpr KickButton multiplayerBlue_twobuttonsmode1{
    {"PlayerButtonControls.multiplayerBlue_twobuttonsmode1KickHold"},
    {"PlayerButtonControls.multiplayerBlue_twobuttonsmode1KickRelease"}};
inline constexpr KickButton multiplayerBlue_twobuttonsmode2{
    {"PlayerButtonControls.multiplayerBlue_twobuttonsmode2KickHold"},
    {"PlayerButtonControls.multiplayerBlue_twobuttonsmode2KickRelease"}};
inline constexpr KickButton multiplayer_onebuttonRedmode{
    {"PlayerButtonControls.multiplayer_onebuttonRedmodeKickHold"},
    {"PlayerButtonControls.multiplayer_onebuttonRedmodeKickRelease"}};
inline constexpr KickButton multiplayerRed_twobuttonsmode1{
    {"PlayerButtonControls.multiplayerRed_twobuttonsmode1KickHold"},
    {"PlayerButtonControls.multiplayerRed_twobuttonsmode1KickRelease"}};
inline constexpr KickButton multiplayerRed_twobuttonsmode2{
    {"PlayerButtonControls.multiplayerRed_twobuttonsmode2KickHold"},
    {"PlayerButtonControls.multiplayerRed_twobuttonsmode2KickRelease"}};
} // namespace PlayerButtonControlsOps

} // namespace ok
