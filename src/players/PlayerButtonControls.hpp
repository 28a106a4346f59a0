#pragma once
// The on-screen control buttons' handlers on "ControlButtonsPanel": each press handler checks its gate
// and presses a forward's controller, each release handler releases it. The computer opponent and the
// scripted presses use the same handlers, so a computer player passes the same gates as a person.
#include <string_view>

#include "platform/scene.hpp"

namespace ok {

class MainScript;

class PlayerButtonControls : public Component {
  public:
    MainScript* m = nullptr;

    // One player, one button (the red forward in an online match).
    void oneplayer_onebuttonmodeKickHold();
    void oneplayer_onebuttonmodeKickRelease();
    // One player, two buttons (the second button does nothing).
    void oneplayerRed_twobuttonsmode1KickHold();
    void oneplayerRed_twobuttonsmode1KickRelease();
    void oneplayerRed_twobuttonsmode2KickHold();
    void oneplayerRed_twobuttonsmode2KickRelease();
    // Two players, one button each.
    void twoplayersBlue_onebuttonmodeKickHold();
    void twoplayersBlue_onebuttonmodeKickRelease();
    void twoplayersRed_onebuttonmodeKickHold();
    void twoplayersRed_onebuttonmodeKickRelease();
    // Two players, two buttons each.
    void twoplayersBlue_twobuttonsmode1KickHold();
    void twoplayersBlue_twobuttonsmode1KickRelease();
    void twoplayersRed_twobuttonsmode1KickHold();
    void twoplayersRed_twobuttonsmode1KickRelease();
    void twoplayersBlue_twobuttonsmode2KickHold();
    void twoplayersBlue_twobuttonsmode2KickRelease();
    void twoplayersRed_twobuttonsmode2KickHold();
    void twoplayersRed_twobuttonsmode2KickRelease();
    // Online.
    void multiplayer_onebuttonBluemodeKickHold();
    void multiplayer_onebuttonBluemodeKickRelease();
    void multiplayerBlue_twobuttonsmode1KickHold();
    void multiplayerBlue_twobuttonsmode1KickRelease();
    void multiplayerBlue_twobuttonsmode2KickHold();
    void multiplayerBlue_twobuttonsmode2KickRelease();
    void multiplayer_onebuttonRedmodeKickHold();
    void multiplayer_onebuttonRedmodeKickRelease();
    void multiplayerRed_twobuttonsmode1KickHold();
    void multiplayerRed_twobuttonsmode1KickRelease();
    void multiplayerRed_twobuttonsmode2KickHold();
    void multiplayerRed_twobuttonsmode2KickRelease();

    // The press gates: A for local schemes (and the online one-button pair), B for the online schemes.
    bool gateA() const;
    bool gateB() const;

    void awake() override;
    void start() override;

  private:
    void hold(std::string_view player, bool gate);
    void release(std::string_view player);
    const char* onlineAwareForward() const; // the one-player one-button forward
};

} // namespace ok
