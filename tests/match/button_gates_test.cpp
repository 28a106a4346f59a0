// The control buttons' handlers: which forward each one presses, and the two press gates.
#include <gtest/gtest.h>

#include "match/match_fixture.hpp"

namespace ok::testing {
namespace {

struct GateCase {
    const char* name;
    const char* handler; // without KickHold / KickRelease
    int online;          // stored "isMultiplayer_"
    bool canGoal;
    bool macBittimi;
    const char* pressed; // the forward that gets the press, or null
};

struct ButtonGates : MatchScene, ::testing::WithParamInterface<GateCase> {};

TEST_P(ButtonGates, PressReachesItsForwardOnlyThroughItsGate) {
    const GateCase& c = GetParam();
    store.setInt("isMultiplayer_", c.online);
    main().canGoal = c.canGoal;
    main().macBittimi = c.macBittimi;
    const int blueBefore = controller("BluePlayer2").hitCount;
    const int redBefore = controller("RedPlayer2").hitCount;
    call((std::string("PlayerButtonControls.") + c.handler + "KickHold").c_str());
    const bool blue = c.pressed && std::string(c.pressed) == "BluePlayer2";
    const bool red = c.pressed && std::string(c.pressed) == "RedPlayer2";
    EXPECT_EQ(controller("BluePlayer2").hitCount - blueBefore, blue ? 1 : 0);
    EXPECT_EQ(controller("RedPlayer2").hitCount - redBefore, red ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonGates,
    ::testing::Values(
        // Gate A: always in local play, even during a goal celebration; online only while goals are open and
        // before the deciding goal; never for any other stored value.
        GateCase{"localAlways", "twoplayersBlue_onebuttonmode", 0, false, true, "BluePlayer2"},
        GateCase{"onlineOpen", "twoplayersRed_onebuttonmode", 1, true, false, "RedPlayer2"},
        GateCase{"onlineGoalLock", "twoplayersRed_onebuttonmode", 1, false, false, nullptr},
        GateCase{"onlineAfterEnd", "twoplayersBlue_twobuttonsmode1", 1, true, true, nullptr},
        GateCase{"otherValueNever", "twoplayersBlue_onebuttonmode", 2, true, false, nullptr},
        GateCase{"onePlayerLocalBlue", "oneplayer_onebuttonmode", 0, true, false, "BluePlayer2"},
        GateCase{"onePlayerOnlineRed", "oneplayer_onebuttonmode", 1, true, false, "RedPlayer2"},
        GateCase{"onePlayerTwoButtons", "oneplayerRed_twobuttonsmode1", 0, true, false, "BluePlayer2"},
        // Gate B: only while goals are open, whatever the mode key says.
        GateCase{"gateBOpen", "multiplayer_onebuttonBluemode", 2, true, true, "BluePlayer2"},
        GateCase{"gateBLocked", "multiplayer_onebuttonRedmode", 1, false, false, nullptr},
        GateCase{"gateBRedTwo", "multiplayerRed_twobuttonsmode1", 0, true, false, "RedPlayer2"},
        // Second buttons do nothing.
        GateCase{"secondOnePlayer", "oneplayerRed_twobuttonsmode2", 0, true, false, nullptr},
        GateCase{"secondTwoPlayersRed", "twoplayersRed_twobuttonsmode2", 0, true, false, nullptr},
        GateCase{"secondOnline", "multiplayerBlue_twobuttonsmode2", 1, true, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchScene, ReleaseIsNeverGated) {
    store.setInt("isMultiplayer_", 2);
    main().canGoal = false;
    PlayerController2& red = controller("RedPlayer2");
    red.isShootingNow = true;
    call("PlayerButtonControls.multiplayer_onebuttonRedmodeKickRelease");
    EXPECT_FALSE(red.isShootingNow);
    // The one-player pair's release follows its press to the red forward online.
    store.setInt("isMultiplayer_", 1);
    red.isShootingNow = true;
    call("PlayerButtonControls.oneplayer_onebuttonmodeKickRelease");
    EXPECT_FALSE(red.isShootingNow);
}

TEST_F(MatchScene, KickButtonsOfTheControlSetsReachTheHandlers) {
    call("MainScript.twoPlayersgo");
    frames(1);
    const int before = controller("RedPlayer2").hitCount;
    Button& redKick = widget<Button>("redKick");
    redKick.press();
    EXPECT_EQ(controller("RedPlayer2").hitCount, before + 1);
    EXPECT_TRUE(controller("RedPlayer2").isShootingNow);
    redKick.release(true);
    EXPECT_FALSE(controller("RedPlayer2").isShootingNow);
}

} // namespace
} // namespace ok::testing
