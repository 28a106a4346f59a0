#include "players/PlayerButtonControls.hpp"

#include "match/match.hpp"
#include "platform/store.hpp"

namespace ok {

namespace {

using Forward = PlayerButtonControls::Forward;
using Gate = PlayerButtonControls::Gate;
namespace Ops = PlayerButtonControlsOps;

struct Handler {
    KickButton button;
    Forward forward;
    Gate gate;
};

// The keeper's box: the ball this far or further from the centre line towards his goal. Over
// computer matches a box from 3 m let the keepers save half the goal-bound balls while ball goals
// stayed almost as many as with standing keepers; from 4 m they saved a third, always jumping
// (from 0 m) they cut the ball goals by a third.
constexpr float kKeeperBoxFromCentre = 3;

constexpr Handler kHandlers[] = {
    // One player, one button (the red forward in an online match); one player, two buttons.
    {Ops::oneplayer_onebuttonmode, Forward::OnlineAware, Gate::A},
    {Ops::oneplayerRed_twobuttonsmode1, Forward::Blue, Gate::A},
    {Ops::oneplayerRed_twobuttonsmode2, Forward::None, Gate::A},
    // Two players, one button each, and two buttons each.
    {Ops::twoplayersBlue_onebuttonmode, Forward::Blue, Gate::A},
    {Ops::twoplayersRed_onebuttonmode, Forward::Red, Gate::A},
    {Ops::twoplayersBlue_twobuttonsmode1, Forward::Blue, Gate::A},
    {Ops::twoplayersRed_twobuttonsmode1, Forward::Red, Gate::A},
    {Ops::twoplayersBlue_twobuttonsmode2, Forward::None, Gate::A},
    {Ops::twoplayersRed_twobuttonsmode2, Forward::None, Gate::A},
    // Online.
    {Ops::multiplayer_onebuttonBluemode, Forward::Blue, Gate::B},
    {Ops::multiplayerBlue_twobuttonsmode1, Forward::Blue, Gate::B},
    {Ops::multiplayerBlue_twobuttonsmode2, Forward::None, Gate::B},
    {Ops::multiplayer_onebuttonRedmode, Forward::Red, Gate::B},
    {Ops::multiplayerRed_twobuttonsmode1, Forward::Red, Gate::B},
    {Ops::multiplayerRed_twobuttonsmode2, Forward::None, Gate::B},
};

} // namespace

void PlayerButtonControls::awake() {
    for (const Handler& h : kHandlers) {
        defineOperation(h.button.hold, [this, h] { hold(h.forward, h.gate); });
        defineOperation(h.button.release, [this, h] { release(h.forward); });
    }
}

void PlayerButtonControls::start() {
    m = findComponent<Match>("MainObj");
}

bool PlayerButtonControls::gateA() const {
    switch (store().getInt("isMultiplayer_")) {
    case 0:
        return true;
    case 1:
        return m && m->canGoal && !m->macBittimi;
    default:
        return false;
    }
}

bool PlayerButtonControls::gateB() const {
    return m && m->canGoal;
}

void PlayerButtonControls::hold(Forward forward, Gate gate) {
    if (!(gate == Gate::A ? gateA() : gateB())) return;
    for (const char* name : pressedPlayers(forward))
        if (auto* player = name ? findComponent<Player>(name) : nullptr) player->KickHold();
}

// Releases are never gated: a press is never left without its release.
void PlayerButtonControls::release(Forward forward) {
    for (const char* name : pressedPlayers(forward))
        if (auto* player = name ? findComponent<Player>(name) : nullptr) player->KickRelease();
}

// With keepers jumping the team's keeper takes the same presses as its forward while the ball is in
// the box before his goal. Jumping at every press, keepers' forearms rose into the forwards' heads
// and knock-outs took over the matches.
std::array<const char*, 2> PlayerButtonControls::pressedPlayers(Forward forward) const {
    const char* name = forwardObject(forward);
    if (!name || !m || !m->keepersJump) return {name, nullptr};
    const bool blue = std::string_view(name) == "BluePlayer2";
    return {name, ballInKeeperBox(blue) ? (blue ? "BluePlayer1" : "RedPlayer1") : nullptr};
}

bool PlayerButtonControls::ballInKeeperBox(bool blue) const {
    const GameObject* ball = find("SoccerBall");
    if (!ball) return false;
    const float z = ball->transform().position().z;
    return blue ? z <= -kKeeperBoxFromCentre : z >= kKeeperBoxFromCentre;
}

const char* PlayerButtonControls::forwardObject(Forward forward) const {
    switch (forward) {
    case Forward::Blue:
        return "BluePlayer2";
    case Forward::Red:
        return "RedPlayer2";
    case Forward::OnlineAware:
        return store().getInt("isMultiplayer_") == 1 ? "RedPlayer2" : "BluePlayer2";
    case Forward::None:
        break;
    }
    return nullptr;
}

} // namespace ok
