#pragma once
// The on-screen control buttons' handlers on "ControlButtonsPanel": each press handler checks its gate
// and presses a forward's controller (and its keeper's, with keepers jumping), each release handler
// releases them. The computer opponent and the scripted presses use the same handlers, so a computer
// player passes the same gates as a person.
// The handlers' names are in players/players.hpp; one table says which forward and gate each has.
#include <array>
#include <string_view>

#include "platform/scene.hpp"
#include "players/players.hpp"

namespace ok {

class Match;

class PlayerButtonControls : public Component {
  public:
    Match* m = nullptr;

    // Which forward a button presses.
    enum class Forward {
        Blue,
        Red,
        OnlineAware, // blue, or red in an online match: the one-player one-button scheme
        None,        // a second button: does nothing
    };
    // The press gates: A for local schemes (and the online one-button pair), B for the online schemes.
    enum class Gate { A, B };

    bool gateA() const;
    bool gateB() const;

    void awake() override;
    void start() override;

  private:
    void hold(Forward forward, Gate gate);
    void release(Forward forward);
    const char* forwardObject(Forward forward) const;
    std::array<const char*, 2> pressedPlayers(Forward forward) const;
    bool ballInKeeperBox(bool blue) const;
};

} // namespace ok
