// Match starts: mode flags, control sets, the opening reset, the forward reset and the crossing check.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "match/fakes.hpp"
#include "match/match.hpp"
#include "match/match_fixture.hpp"
#include "platform/log.hpp"

namespace ok::testing {
namespace {

// One row of the start table. oneButton is an input, written to the controller before the
// operation runs; the four flags after it and controlSet are what the start must leave behind. The
// same operation appears with oneButton both ways, because that setting alone decides between the
// one-button and the two-button set.
struct StartCase {
    const char* name;
    OperationName operation;
    bool oneButton;
    bool onePlayer, twoPlayers, cpuVsCpu, cpuMode;
    const char* controlSet; // the set shown
};

// gtest builds a new fixture object for each row, so each start gets its own store, engine and
// scene, and no flag or key carries over from the row before.
struct MatchStart : MatchScene, ::testing::WithParamInterface<StartCase> {};

// The score of 3 and the held kick are planted first, so the later zero and false show that the
// start reset them and not that they were untouched defaults. Flags, score and goal switches are
// read with no frame in between, so the operation has to set them before it returns; only the
// panels get time to fade.
TEST_P(MatchStart, SetsTheModeFlagsShowsItsControlsAndOpensGoals) {
    const StartCase& c = GetParam();
    main().oneButtonMode = c.oneButton;
    main().blueTeamScore = 3;
    controller("BluePlayer2").isShootingNow = true; // a kick held in the menu
    call(c.operation);
    EXPECT_EQ(main()._1player, c.onePlayer);
    EXPECT_EQ(main()._2players, c.twoPlayers);
    EXPECT_EQ(main()._cpuvscpumode, c.cpuVsCpu);
    EXPECT_EQ(main().cpuMode, c.cpuMode);
    EXPECT_EQ(main().blueTeamScore, 0);
    EXPECT_TRUE(main().canGoal);
    EXPECT_TRUE(ball().goalEnable);
    EXPECT_FALSE(controller("BluePlayer2").isShootingNow);
    // 0.2 s is 10 frames of 0.02 s, by which time both fades must have ended: the alphas are
    // compared within 1e-4, so a slower fade fails here.
    realSeconds(0.2);
    EXPECT_TRUE(object(c.controlSet).activeSelf());
    EXPECT_NEAR(widget(c.controlSet).alpha, 1, 1e-4);
    EXPECT_NEAR(widget("MainMenuButtonsPanel").alpha, 0, 1e-4);
    EXPECT_TRUE(object("MainMenuButtonsPanel").activeSelf()); // transparent, still running
}

// The name column becomes the test's suffix, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, MatchStart,
                         ::testing::Values(StartCase{"onePlayerOne", MainScriptOps::onePlayergo, true, true,
                                                     false, false, true, "onePlayer_oneButtonMode"},
                                           StartCase{"onePlayerTwo", MainScriptOps::onePlayergo, false, true,
                                                     false, false, true, "onePlayer_twoButtonsMode"},
                                           StartCase{"twoPlayersOne", MainScriptOps::twoPlayersgo, true,
                                                     false, true, false, false, "twoPlayers_oneButtonMode"},
                                           StartCase{"twoPlayersTwo", MainScriptOps::twoPlayersgo, false,
                                                     false, true, false, false, "twoPlayers_TwoButtonsMode"},
                                           StartCase{"cpuVsCpu", MainScriptOps::cpuvscpuPlayersgo, true,
                                                     false, false, true, true, "cpuvscpuModeButtons"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode flag is raised before the two-player operation is called, so the flag must win over the
// operation: cpuMode comes on, _2players stays off and the computer match's controls appear.
TEST_F(MatchScene, TwoPlayerStartOfAComputerMatchTakesTheComputerPath) {
    main()._cpuvscpumode = true;
    call(MainScriptOps::twoPlayersgo);
    EXPECT_TRUE(main().cpuMode);
    EXPECT_FALSE(main()._2players);
    realSeconds(0.2);
    EXPECT_TRUE(object("cpuvscpuModeButtons").activeSelf());
    EXPECT_FALSE(object("twoPlayers_oneButtonMode").activeSelf());
}

// Side 5 matches no control set. The start has to give up before it raises the mode flag or
// enables goals, otherwise a match would run without controls.
TEST_F(MatchScene, OnlineStartWithAnUnknownSideStartsNothing) {
    store.setInt("isMultiplayer_", 1);
    store.setInt("currentSide", 5);
    call(MainScriptOps::onePlayergo);
    EXPECT_FALSE(main()._1player);
    EXPECT_FALSE(ball().goalEnable);
}

// Side 0 selects the red online set. The keys are written after the scene is built, because
// opening the scene sets isMultiplayer_ back to 0.
TEST_F(MatchScene, OnlineStartShowsTheSetOfTheHumansSide) {
    store.setInt("isMultiplayer_", 1);
    store.setInt("currentSide", 0);
    call(MainScriptOps::onePlayergo);
    EXPECT_TRUE(main()._1player);
    EXPECT_TRUE(main().cpuMode);
    realSeconds(0.2);
    EXPECT_TRUE(object("multiplayer_RedoneButtonMode").activeSelf());
    EXPECT_FALSE(object("onePlayer_oneButtonMode").activeSelf()); // refuses to show online
}

// Endless is switched on both in the store and in the controller, and the start has to clear both,
// or the stored switch would bring the limit of 500 back at the next opening. The frame before the
// checks gives the limit time to follow the flag.
TEST_F(MatchScene, CupMatchStartedWithEndlessOnIsPlayedToFiveAndSwitchesEndlessOff) {
    store.setInt("endlessToggleStatus", 1);
    main().endlessMode = true;
    store.setInt("isThisTournamentMatch", 1);
    store.setInt("turnuvaReadymatch2Start", 1);
    // The capture has to exist before the start is called, since the expected line is logged
    // during the start or the frame after it.
    log::Capture logs;
    call(MainScriptOps::onePlayergo);
    frames(1);
    EXPECT_FALSE(main().endlessMode);
    EXPECT_EQ(main().goalThreshold, 5);
    EXPECT_EQ(store.getInt("endlessToggleStatus"), 0);
    EXPECT_EQ(store.getInt("tournamentMatchStatus"), 2);
    EXPECT_TRUE(logs.contains("blueRandomCust Tournament"));
    EXPECT_FALSE(object("SettingsPanel").activeSelf());
}

// The forwards are first moved off their spots and past each other, blue to z 4 and red to z -4.
// The positions are read without running a frame, so the start itself must move them. The ball's x
// of 5 is where the fixture put it.
TEST_F(MatchScene, StartPutsTheForwardsOnTheirSpotsAndLeavesTheBall) {
    object("BluePlayer2").transform().setPosition({1, 2, 4});
    object("RedPlayer2").transform().setPosition({-1, 2, -4});
    call(MainScriptOps::twoPlayersgo);
    const Vec3 blue = object("BluePlayer2").transform().position();
    const Vec3 red = object("RedPlayer2").transform().position();
    EXPECT_NEAR(blue.z, -3, 1e-4);
    EXPECT_NEAR(blue.y, 0.36f, 1e-4);
    EXPECT_NEAR(red.z, 3, 1e-4);
    EXPECT_NEAR(object("SoccerBall").transform().position().x, 5, 1e-4);
}

// blueZ is where the blue forward is placed while the red one stands on its spot at z 3. resets
// tells whether blue must be back at z -3 one frame later; if not, it must still be at blueZ.
struct CrossingCase {
    const char* name;
    OperationName operation;
    float blueZ;
    bool resets;
};

struct Crossing : MatchScene, ::testing::WithParamInterface<CrossingCase> {};

TEST_P(Crossing, BlueForwardPastTheRedOneRestartsInEveryMatchButPenalty) {
    const CrossingCase& c = GetParam();
    call(c.operation);
    frames(1);
    object("BluePlayer2").transform().setPosition({0, 0.36f, c.blueZ});
    frames(1);
    EXPECT_NEAR(object("BluePlayer2").transform().position().z, c.resets ? -3 : c.blueZ, 1e-4);
}

// With red at z 3, a blueZ of 4.6 is 1.6 past it and 4.4 is 1.4 past it, so the two rows enclose
// the margin from both sides. Moving the margin out of that range fails one of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Crossing,
    ::testing::Values(CrossingCase{"onePlayerPast", MainScriptOps::onePlayergo, 4.6f, true},
                      CrossingCase{"twoPlayersPast", MainScriptOps::twoPlayersgo, 4.6f, true},
                      CrossingCase{"withinMargin", MainScriptOps::twoPlayersgo, 4.4f, false},
                      // Computers get a while to come back on their own (the test below).
                      CrossingCase{"computerMatchPast", MainScriptOps::cpuvscpuPlayersgo, 6, false},
                      CrossingCase{"computerMatchWithinMargin", MainScriptOps::cpuvscpuPlayersgo, 4.4f,
                                   false},
                      CrossingCase{"penalty", MainScriptOps::penaltyMode, 6, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Computer forwards that stay crossed, or one that stays wedged near one spot, are put back after a
// while, and both computer sides kick off again instead of camping.
struct CampCase {
    const char* name;
    // Counted from the end of the kick-offs, not from the start of the match, and compared with
    // half a second of tolerance.
    double expectedReset; // game seconds
    // Where the forwards are held at game second t (blue, red), as two camping computers are.
    std::pair<Vec3, Vec3> (*held)(double t);
};

struct ComputersCamping : MatchScene, ::testing::WithParamInterface<CampCase> {};

// Both forwards are forced onto the held path before each frame, so the computers cannot walk out
// of the situation by themselves. Blue back on its spot after a frame is therefore the sign of a
// restart. The loop ends after 2400 frames, 48 s at normal speed; without a restart resetAfter
// stays -1 and the comparison fails.
TEST_P(ComputersCamping, TheRoundRestartsAfterItsPatience) {
    const CampCase& c = GetParam();
    call(MainScriptOps::cpuvscpuPlayersgo);
    seconds(6); // both kick-offs are over
    // Both flags have to be down here, or finding them up at the end would not prove a new
    // kick-off.
    ASSERT_FALSE(ai().startWaitFlag);
    ASSERT_FALSE(ai().startWaitFlag_);
    const double from = now();
    double resetAfter = -1;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        const auto [blue, red] = c.held(now() - from);
        object("BluePlayer2").transform().setPosition(blue);
        object("RedPlayer2").transform().setPosition(red);
        frames(1);
        // Neither path holds blue at z -3: it is at 5 or 7.5 in one and at -7 in the other. A new
        // path must keep clear of -3 too, or the loop would take the held position for a restart.
        if (std::abs(object("BluePlayer2").transform().position().z + 3) < 1e-4) {
            resetAfter = now() - from;
            break;
        }
    }
    EXPECT_NEAR(resetAfter, c.expectedReset, 0.5) << "a moment past each other or a scramble is play";
    EXPECT_NEAR(object("RedPlayer2").transform().position().z, 3, 1e-4);
    EXPECT_TRUE(ai().startWaitFlag);
    EXPECT_TRUE(ai().startWaitFlag_);
    // Still nil-nil, so the restart came from the waiting and not from a goal.
    EXPECT_EQ(main().blueTeamScore + main().redTeamScore, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputersCamping,
    ::testing::Values(
        // Crossed, both moving about: the crossing's patience.
        CampCase{"crossed", 30,
                 [](double t) {
                     // The sway switches every two seconds. At t = 5 the remainder is 1, so blue
                     // is at 5 and red at -5; at t = 7 it is 3, so they are at 7.5 and -7.5.
                     // Neither stays near one spot, which keeps the shorter patience of the wedged
                     // case out of this one.
                     const float sway = static_cast<float>(std::fmod(t, 4.0) < 2 ? 0 : 2.5);
                     return std::pair{Vec3{0, 0.36f, 5 + sway}, Vec3{0, 0.36f, -5 - sway}};
                 }},
        // Not crossed, but the blue forward wedged by its own goal while the red one scrambles.
        CampCase{"wedged", 20,
                 [](double t) {
                     // Red jumps between -4 and -1.5 while blue stays at -7, so blue never gets
                     // past red and only the standing still can cause the restart.
                     const float sway = static_cast<float>(std::fmod(t, 4.0) < 2 ? 0 : 2.5);
                     return std::pair{Vec3{0, 0.36f, -7}, Vec3{0, 0.36f, -4 + sway}};
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// SetUp has already opened the scene once. The keys are changed after that, and the second build()
// opens a new engine on the same store, as a restart of the game would.
TEST_F(MatchScene, OpeningTheSceneResetsTheModeKeysAndWritesFirstStartDefaults) {
    store.setInt("isMultiplayer_", 1);
    store.setInt("isThisTournamentMatch", 1);
    store.setInt("firstStartStatus", 0);
    build();
    EXPECT_EQ(store.getInt("isMultiplayer_"), 0);
    EXPECT_EQ(store.getInt("isThisTournamentMatch"), 0);
    EXPECT_EQ(store.getInt("firstStartStatus"), 1);
    EXPECT_EQ(store.getInt("twoButtonsToggleStatus"), 1);
    EXPECT_FALSE(ball().goalEnable);
    EXPECT_FALSE(object("SettingsPanel").activeSelf());
}

// The switch is read while the scene opens, so it has to be stored before build(); setting it
// afterwards would not test the start-up.
TEST_F(MatchScene, StoredEndlessSwitchRaisesTheLimitAtStartUp) {
    store.setInt("endlessToggleStatus", 1);
    build();
    EXPECT_TRUE(main().endlessMode);
    EXPECT_EQ(main().goalThreshold, 500);
}

// The goal switch on the ball stays off, unlike in the other starts, so a ball in the net cannot
// count.
TEST_F(MatchScene, PenaltyModeScoresNothing) {
    call(MainScriptOps::penaltyMode);
    EXPECT_TRUE(main()._penaltymode);
    EXPECT_FALSE(ball().goalEnable);
    realSeconds(0.2);
    EXPECT_TRUE(object("penaltyMode_oneButtonMode").activeSelf());
}

} // namespace
} // namespace ok::testing
