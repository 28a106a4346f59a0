#include "players/PlayerButtonControls.hpp"

#include <utility>

#include "match/MainScript.hpp"
#include "platform/store.hpp"
#include "players/PlayerController2.hpp"

namespace ok {

namespace {

constexpr const char* kBlueForward = "BluePlayer2";
constexpr const char* kRedForward = "RedPlayer2";

using Handler = void (PlayerButtonControls::*)();

constexpr std::pair<const char*, Handler> kHandlers[] = {
    {"oneplayer_onebuttonmodeKickHold", &PlayerButtonControls::oneplayer_onebuttonmodeKickHold},
    {"oneplayer_onebuttonmodeKickRelease", &PlayerButtonControls::oneplayer_onebuttonmodeKickRelease},
    {"oneplayerRed_twobuttonsmode1KickHold", &PlayerButtonControls::oneplayerRed_twobuttonsmode1KickHold},
    {"oneplayerRed_twobuttonsmode1KickRelease",
     &PlayerButtonControls::oneplayerRed_twobuttonsmode1KickRelease},
    {"oneplayerRed_twobuttonsmode2KickHold", &PlayerButtonControls::oneplayerRed_twobuttonsmode2KickHold},
    {"oneplayerRed_twobuttonsmode2KickRelease",
     &PlayerButtonControls::oneplayerRed_twobuttonsmode2KickRelease},
    {"twoplayersBlue_onebuttonmodeKickHold", &PlayerButtonControls::twoplayersBlue_onebuttonmodeKickHold},
    {"twoplayersBlue_onebuttonmodeKickRelease",
     &PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease},
    {"twoplayersRed_onebuttonmodeKickHold", &PlayerButtonControls::twoplayersRed_onebuttonmodeKickHold},
    {"twoplayersRed_onebuttonmodeKickRelease", &PlayerButtonControls::twoplayersRed_onebuttonmodeKickRelease},
    {"twoplayersBlue_twobuttonsmode1KickHold", &PlayerButtonControls::twoplayersBlue_twobuttonsmode1KickHold},
    {"twoplayersBlue_twobuttonsmode1KickRelease",
     &PlayerButtonControls::twoplayersBlue_twobuttonsmode1KickRelease},
    {"twoplayersRed_twobuttonsmode1KickHold", &PlayerButtonControls::twoplayersRed_twobuttonsmode1KickHold},
    {"twoplayersRed_twobuttonsmode1KickRelease",
     &PlayerButtonControls::twoplayersRed_twobuttonsmode1KickRelease},
    {"twoplayersBlue_twobuttonsmode2KickHold", &PlayerButtonControls::twoplayersBlue_twobuttonsmode2KickHold},
    {"twoplayersBlue_twobuttonsmode2KickRelease",
     &PlayerButtonControls::twoplayersBlue_twobuttonsmode2KickRelease},
    {"twoplayersRed_twobuttonsmode2KickHold", &PlayerButtonControls::twoplayersRed_twobuttonsmode2KickHold},
    {"twoplayersRed_twobuttonsmode2KickRelease",
     &PlayerButtonControls::twoplayersRed_twobuttonsmode2KickRelease},
    {"multiplayer_onebuttonBluemodeKickHold", &PlayerButtonControls::multiplayer_onebuttonBluemodeKickHold},
    {"multiplayer_onebuttonBluemodeKickRelease",
     &PlayerButtonControls::multiplayer_onebuttonBluemodeKickRelease},
    {"multiplayerBlue_twobuttonsmode1KickHold",
     &PlayerButtonControls::multiplayerBlue_twobuttonsmode1KickHold},
    {"multiplayerBlue_twobuttonsmode1KickRelease",
     &PlayerButtonControls::multiplayerBlue_twobuttonsmode1KickRelease},
    {"multiplayerBlue_twobuttonsmode2KickHold",
     &PlayerButtonControls::multiplayerBlue_twobuttonsmode2KickHold},
    {"multiplayerBlue_twobuttonsmode2KickRelease",
     &PlayerButtonControls::multiplayerBlue_twobuttonsmode2KickRelease},
    {"multiplayer_onebuttonRedmodeKickHold", &PlayerButtonControls::multiplayer_onebuttonRedmodeKickHold},
    {"multiplayer_onebuttonRedmodeKickRelease",
     &PlayerButtonControls::multiplayer_onebuttonRedmodeKickRelease},
    {"multiplayerRed_twobuttonsmode1KickHold", &PlayerButtonControls::multiplayerRed_twobuttonsmode1KickHold},
    {"multiplayerRed_twobuttonsmode1KickRelease",
     &PlayerButtonControls::multiplayerRed_twobuttonsmode1KickRelease},
    {"multiplayerRed_twobuttonsmode2KickHold", &PlayerButtonControls::multiplayerRed_twobuttonsmode2KickHold},
    {"multiplayerRed_twobuttonsmode2KickRelease",
     &PlayerButtonControls::multiplayerRed_twobuttonsmode2KickRelease},
};

} // namespace

void PlayerButtonControls::awake() {
    for (auto [name, fn] : kHandlers)
        defineOperation(std::string("PlayerButtonControls.") + name, fn);
}

void PlayerButtonControls::start() {
    m = findComponent<MainScript>("MainObj");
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

void PlayerButtonControls::hold(std::string_view player, bool gate) {
    if (!gate) return;
    if (auto* pc = findComponent<PlayerController2>(player)) pc->KickHold();
}

// Releases are never gated: a press is never left without its release.
void PlayerButtonControls::release(std::string_view player) {
    if (auto* pc = findComponent<PlayerController2>(player)) pc->KickRelease();
}

const char* PlayerButtonControls::onlineAwareForward() const {
    return store().getInt("isMultiplayer_") == 1 ? kRedForward : kBlueForward;
}

void PlayerButtonControls::oneplayer_onebuttonmodeKickHold() {
    hold(onlineAwareForward(), gateA());
}
void PlayerButtonControls::oneplayer_onebuttonmodeKickRelease() {
    release(onlineAwareForward());
}
void PlayerButtonControls::oneplayerRed_twobuttonsmode1KickHold() {
    hold(kBlueForward, gateA());
}
void PlayerButtonControls::oneplayerRed_twobuttonsmode1KickRelease() {
    release(kBlueForward);
}
void PlayerButtonControls::oneplayerRed_twobuttonsmode2KickHold() {}
void PlayerButtonControls::oneplayerRed_twobuttonsmode2KickRelease() {}

void PlayerButtonControls::twoplayersBlue_onebuttonmodeKickHold() {
    hold(kBlueForward, gateA());
}
void PlayerButtonControls::twoplayersBlue_onebuttonmodeKickRelease() {
    release(kBlueForward);
}
void PlayerButtonControls::twoplayersRed_onebuttonmodeKickHold() {
    hold(kRedForward, gateA());
}
void PlayerButtonControls::twoplayersRed_onebuttonmodeKickRelease() {
    release(kRedForward);
}

void PlayerButtonControls::twoplayersBlue_twobuttonsmode1KickHold() {
    hold(kBlueForward, gateA());
}
void PlayerButtonControls::twoplayersBlue_twobuttonsmode1KickRelease() {
    release(kBlueForward);
}
void PlayerButtonControls::twoplayersRed_twobuttonsmode1KickHold() {
    hold(kRedForward, gateA());
}
void PlayerButtonControls::twoplayersRed_twobuttonsmode1KickRelease() {
    release(kRedForward);
}
void PlayerButtonControls::twoplayersBlue_twobuttonsmode2KickHold() {}
void PlayerButtonControls::twoplayersBlue_twobuttonsmode2KickRelease() {}
void PlayerButtonControls::twoplayersRed_twobuttonsmode2KickHold() {}
void PlayerButtonControls::twoplayersRed_twobuttonsmode2KickRelease() {}

void PlayerButtonControls::multiplayer_onebuttonBluemodeKickHold() {
    hold(kBlueForward, gateB());
}
void PlayerButtonControls::multiplayer_onebuttonBluemodeKickRelease() {
    release(kBlueForward);
}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode1KickHold() {
    hold(kBlueForward, gateB());
}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode1KickRelease() {
    release(kBlueForward);
}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode2KickHold() {}
void PlayerButtonControls::multiplayerBlue_twobuttonsmode2KickRelease() {}
void PlayerButtonControls::multiplayer_onebuttonRedmodeKickHold() {
    hold(kRedForward, gateB());
}
void PlayerButtonControls::multiplayer_onebuttonRedmodeKickRelease() {
    release(kRedForward);
}
void PlayerButtonControls::multiplayerRed_twobuttonsmode1KickHold() {
    hold(kRedForward, gateB());
}
void PlayerButtonControls::multiplayerRed_twobuttonsmode1KickRelease() {
    release(kRedForward);
}
void PlayerButtonControls::multiplayerRed_twobuttonsmode2KickHold() {}
void PlayerButtonControls::multiplayerRed_twobuttonsmode2KickRelease() {}

} // namespace ok
