// The control buttons' handlers: which forward each one presses, and the two press gates.
#include <gtest/gtest.h>

#include "match/match.hpp"
#include "match/match_fixture.hpp"
#include "players/players.hpp"

namespace ok::testing {
namespace {

struct GateCase {
    const char* name;
    // A pair of operations, hold for the press and release for letting go. Only hold is gated, and
    // this test calls nothing else.
    KickButton handler;
    int online; // stored "isMultiplayer_"
    bool canGoal;
    // Set once the deciding goal has fallen. The row onlineAfterEnd has canGoal true as well, so
    // there this flag alone has to stop the press.
    bool macBittimi;
    const char* pressed; // the forward that gets the press, or null
};

struct ButtonGates : MatchScene, ::testing::WithParamInterface<GateCase> {};

// Puts the scene into the row's state, sends one press and looks at the hit counts of both
// forwards, so a press that reaches the wrong side fails as surely as one that is lost.
TEST_P(ButtonGates, PressReachesItsForwardOnlyThroughItsGate) {
    const GateCase& c = GetParam();
    // Changed after the scene was built, so the handler has to go by the value at the time of the
    // press.
    store.setInt("isMultiplayer_", c.online);
    main().canGoal = c.canGoal;
    main().macBittimi = c.macBittimi;
    const int blueBefore = controller("BluePlayer2").hitCount;
    const int redBefore = controller("RedPlayer2").hitCount;
    call(c.handler.hold);
    // The pointer is tested first because a std::string must not be built from null; a null row
    // therefore expects no press on either side.
    const bool blue = c.pressed && std::string(c.pressed) == "BluePlayer2";
    const bool red = c.pressed && std::string(c.pressed) == "RedPlayer2";
    EXPECT_EQ(controller("BluePlayer2").hitCount - blueBefore, blue ? 1 : 0);
    EXPECT_EQ(controller("RedPlayer2").hitCount - redBefore, red ? 1 : 0);
}

// The rows that share a handler show what decides. The one-player pair presses blue with 0 stored
// and red with 1. In gateBOpen the stored 2 and the finished match would both close gate A, yet
// the press passes because canGoal is true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonGates,
    ::testing::Values(
        // Gate A: always in local play, even during a goal celebration; online only while goals are open and
        // before the deciding goal; never for any other stored value.
        GateCase{"localAlways", PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, 0, false, true,
                 "BluePlayer2"},
        GateCase{"onlineOpen", PlayerButtonControlsOps::twoplayersRed_onebuttonmode, 1, true, false,
                 "RedPlayer2"},
        GateCase{"onlineGoalLock", PlayerButtonControlsOps::twoplayersRed_onebuttonmode, 1, false, false,
                 nullptr},
        GateCase{"onlineAfterEnd", PlayerButtonControlsOps::twoplayersBlue_twobuttonsmode1, 1, true, true,
                 nullptr},
        GateCase{"otherValueNever", PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, 2, true, false,
                 nullptr},
        GateCase{"onePlayerLocalBlue", PlayerButtonControlsOps::oneplayer_onebuttonmode, 0, true, false,
                 "BluePlayer2"},
        GateCase{"onePlayerOnlineRed", PlayerButtonControlsOps::oneplayer_onebuttonmode, 1, true, false,
                 "RedPlayer2"},
        GateCase{"onePlayerTwoButtons", PlayerButtonControlsOps::oneplayerRed_twobuttonsmode1, 0, true, false,
                 "BluePlayer2"},
        // Gate B: only while goals are open, whatever the mode key says.
        GateCase{"gateBOpen", PlayerButtonControlsOps::multiplayer_onebuttonBluemode, 2, true, true,
                 "BluePlayer2"},
        GateCase{"gateBLocked", PlayerButtonControlsOps::multiplayer_onebuttonRedmode, 1, false, false,
                 nullptr},
        GateCase{"gateBRedTwo", PlayerButtonControlsOps::multiplayerRed_twobuttonsmode1, 0, true, false,
                 "RedPlayer2"},
        // Second buttons do nothing.
        GateCase{"secondOnePlayer", PlayerButtonControlsOps::oneplayerRed_twobuttonsmode2, 0, true, false,
                 nullptr},
        GateCase{"secondTwoPlayersRed", PlayerButtonControlsOps::twoplayersRed_twobuttonsmode2, 0, true,
                 false, nullptr},
        GateCase{"secondOnline", PlayerButtonControlsOps::multiplayerBlue_twobuttonsmode2, 1, true, false,
                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A gate may close while a button is held, for instance when a goal falls. If the release were
// gated too, isShootingNow would stay true and the player would go on kicking.
TEST_F(MatchScene, ReleaseIsNeverGated) {
    store.setInt("isMultiplayer_", 2);
    main().canGoal = false;
    PlayerController2& red = controller("RedPlayer2");
    // Set by hand, since with canGoal false the matching hold would be refused and there would be
    // nothing to release.
    red.isShootingNow = true;
    call(PlayerButtonControlsOps::multiplayer_onebuttonRedmode.release);
    EXPECT_FALSE(red.isShootingNow);
    // The one-player pair's release follows its press to the red forward online.
    store.setInt("isMultiplayer_", 1);
    red.isShootingNow = true;
    call(PlayerButtonControlsOps::oneplayer_onebuttonmode.release);
    EXPECT_FALSE(red.isShootingNow);
}

// Goes through the button on screen instead of calling the operation, so it also covers the link
// from the widget to its handler.
TEST_F(MatchScene, KickButtonsOfTheControlSetsReachTheHandlers) {
    call(MainScriptOps::twoPlayersgo);
    frames(1);
    const int before = controller("RedPlayer2").hitCount;
    Button& redKick = widget<Button>("redKick");
    redKick.press();
    EXPECT_EQ(controller("RedPlayer2").hitCount, before + 1);
    EXPECT_TRUE(controller("RedPlayer2").isShootingNow);
    redKick.release(true);
    EXPECT_FALSE(controller("RedPlayer2").isShootingNow);
}

// With keepers jumping, a team's button presses its keeper too while the ball is in his box.
TEST_F(MatchScene, KeepersTakeTheirTeamsPressesOnlyWithKeepersJumpingAndTheBallInTheirBox) {
    struct Case {
        const char* what;
        bool keepersJump;
        KickButton handler;
        // The blue goal lies at negative z and the red one at positive z. So -6 is in the blue
        // keeper's box and 6 in the red one's, while -2 is too far out for blue.
        float ballZ;
        const char* keeper; // the keeper pressed, or null
    };
    const Case cases[] = {
        {"blue, ball before the blue goal", true, PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, -6,
         "BluePlayer1"},
        {"red, ball before the red goal", true, PlayerButtonControlsOps::twoplayersRed_onebuttonmode, 6,
         "RedPlayer1"},
        {"blue, ball in midfield", true, PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, -2, nullptr},
        {"blue, ball before the other goal", true, PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, 6,
         nullptr},
        {"setting off", false, PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, -6, nullptr},
        {"a second button", true, PlayerButtonControlsOps::twoplayersBlue_twobuttonsmode2, -6, nullptr},
    };
    for (const Case& c : cases) {
        // A new scene for each case starts the hit counts at 0, which lets the checks below
        // compare with plain 0 and 1. The keepers are added as controlled players in front of
        // their own goals, at z -7 and 7.
        build(1, [](Scene& s) {
            addFloatingForward(s, "BluePlayer1", {0, 0.36f, -7});
            addFloatingForward(s, "RedPlayer1", {0, 0.36f, 7});
        });
        // Local play keeps gate A open, so a keeper who gets no press was held back by the
        // setting, the ball's place or the button.
        store.setInt("isMultiplayer_", 0);
        // The operation flips the setting, so it is called only when the current value differs; an
        // unconditional call would turn it off again when it was already on.
        if (main().keepersJump != c.keepersJump) call(MainScriptOps::keepersJumpToggleFunction);
        EXPECT_EQ(store.getInt("keepersJumpToggleStatus"), c.keepersJump ? 1 : 0) << c.what;
        object("SoccerBall").transform().setPosition({0, 1, c.ballZ});
        call(c.handler.hold);
        // Looks at both keepers in each case, so a blue press that also moved the red keeper would
        // be caught.
        for (const char* keeper : {"BluePlayer1", "RedPlayer1"}) {
            const bool pressed = c.keeper && std::string(c.keeper) == keeper;
            EXPECT_EQ(controller(keeper).hitCount, pressed ? 1 : 0) << c.what << ": " << keeper;
            EXPECT_EQ(controller(keeper).isShootingNow, pressed) << c.what << ": " << keeper;
        }
        call(c.handler.release);
        // Rows without a pressed keeper have nothing to let go. For the others the release must
        // reach the keeper as the press did, or he would stay in his kick.
        if (c.keeper) {
            EXPECT_FALSE(controller(c.keeper).isShootingNow) << c.what << ": released";
        }
    }
}

} // namespace
} // namespace ok::testing
