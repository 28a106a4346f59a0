// Pause, resume and the Escape key during a match and in the menu.
#include <gtest/gtest.h>

#include "ads/ads.hpp"
#include "match/fakes.hpp"
#include "match/match.hpp"
#include "match/match_fixture.hpp"

namespace ok::testing {
namespace {

// Scene for the pause tests. SetUp replaces the base version, so the scene is built once, with the
// fakes already in it, and the tests can count calls to screens that are not there. The fakes
// pointer belongs to that scene: a test that calls build() again has to fetch it anew. Tests drive
// the match through operations or the Escape key and then read the controller's flags, the time
// scale and the widgets.
struct Pause : MatchScene {
    FakeCollaborators* fakes = nullptr;
    void SetUp() override {
        build(1, [](Scene& s) { s.create("Fakes").addComponent<FakeCollaborators>(); });
        fakes = object("Fakes").getComponent<FakeCollaborators>();
    }
    // The second of game time lets the start's fades finish, so a test begins with the match
    // controls fully shown.
    void startTwoPlayers() {
        call(MainScriptOps::twoPlayersgo);
        seconds(1);
    }
};

// The pause button takes presses only while a match runs: not over the menu, and again in the next
// match after a return to the menu.
TEST_F(Pause, ThePauseButtonLivesOnlyInAMatch) {
    // front() on an empty vector is undefined, so this check must stop the test first.
    ASSERT_FALSE(main().backButtons.empty());
    Button& pause = *main().backButtons.front();
    realSeconds(0.3);
    EXPECT_FALSE(pause.colliderEnabled) << "over the menu";
    EXPECT_NEAR(pause.alpha, 0, 1e-4);
    // The second round starts from the menu that the first one returned to, which shows that the
    // button comes back after being switched off.
    for (OperationName start : {MainScriptOps::twoPlayersgo, MainScriptOps::cpuvscpuPlayersgo}) {
        call(start);
        realSeconds(0.3);
        EXPECT_TRUE(pause.colliderEnabled) << start.text;
        EXPECT_NEAR(pause.alpha, 1, 1e-4) << start.text;
        call(MainScriptOps::returnMenuinGame);
        realSeconds(0.3);
        EXPECT_FALSE(pause.colliderEnabled) << "back in the menu";
        // Calling the operation directly goes around the button's disabled collider, so the
        // controller itself has to refuse the pause.
        call(MainScriptOps::stopFunction);
        EXPECT_FALSE(main().stoppedFlag) << "nothing to pause in the menu";
        EXPECT_FLOAT_EQ(timeScale(), main()._timeScale);
    }
}

// Waits here are in real seconds. At time scale 0 the game clock stands still, and seconds() would
// run through its whole guard of 100000 frames without reaching its end.
TEST_F(Pause, EscapePausesAndResumes) {
    startTwoPlayers();
    pressEscape();
    EXPECT_TRUE(main().stoppedFlag);
    EXPECT_FLOAT_EQ(timeScale(), 0);
    EXPECT_TRUE(object("InGamePanel").activeSelf());
    EXPECT_FALSE(main().canClickBack);
    // The panel moves in real time while the game stands still.
    realSeconds(0.6);
    EXPECT_NEAR(widget("InGamePanel").alpha, 1, 1e-4);
    EXPECT_NEAR(object("resumeButton").transform().localPosition().y, 97, 1e-3);
    EXPECT_NEAR(object("menuButton").transform().localPosition().y, -100, 1e-3);
    EXPECT_NEAR(widget("twoPlayers_oneButtonMode").alpha, 0, 1e-4);

    pressEscape();
    EXPECT_FALSE(main().stoppedFlag);
    EXPECT_FLOAT_EQ(timeScale(), main()._timeScale);
    realSeconds(0.6);
    EXPECT_FALSE(object("InGamePanel").activeSelf());
    // 537 is the button's resting height while the panel is closed; pausing brought it down to 97,
    // so resuming has to undo the whole move.
    EXPECT_NEAR(object("resumeButton").transform().localPosition().y, 537, 1e-3);
    EXPECT_NEAR(widget("twoPlayers_oneButtonMode").alpha, 1, 1e-4);
    EXPECT_TRUE(main().canClickBack);
}

// The two refusals have separate causes: goalWidgetEnable while a goal is displayed, and
// gameEndFlag once the match is won.
TEST_F(Pause, EscapeRefusedDuringGoalDisplayAndAfterTheEnd) {
    startTwoPlayers();
    punchGoal(true);
    ASSERT_TRUE(main().goalWidgetEnable);
    // The key is held by hand because pressEscape() would also release it and run a second frame;
    // the flag is to be read right after the frame that sees the press.
    engine().input().pressKey(Key::Escape);
    frames(1);
    EXPECT_FALSE(main().stoppedFlag);
    engine().input().releaseKey(Key::Escape);
    seconds(1);

    // From 4, one more goal makes 5, the normal limit, so this punch goal ends the match.
    main().blueTeamScore = 4;
    punchGoal(true);
    seconds(1);
    ASSERT_TRUE(main().gameEndFlag);
    pressEscape();
    EXPECT_FALSE(main().stoppedFlag);
    EXPECT_GT(timeScale(), 0);
}

// The button mode is chosen before the start, because the start picks the control set from it.
// Resuming must show that same set and leave the one-button set inactive.
TEST_F(Pause, ResumeBringsBackTheRunningModesControlSet) {
    main().oneButtonMode = false;
    startTwoPlayers();
    realSeconds(0.3);
    EXPECT_NEAR(widget("twoPlayers_TwoButtonsMode").alpha, 1, 1e-4);
    call(MainScriptOps::stopFunction);
    realSeconds(0.3);
    call(MainScriptOps::contiuneFunction);
    realSeconds(0.3);
    EXPECT_NEAR(widget("twoPlayers_TwoButtonsMode").alpha, 1, 1e-4);
    EXPECT_FALSE(object("twoPlayers_oneButtonMode").activeSelf());
}

// The online key is stored only after a local start, so the controls are those of a plain
// two-player match and only the pause request sees an online game. The clock must keep running,
// since the match goes on for the other side.
TEST_F(Pause, OnlineMatchOffersToLeaveInsteadOfPausing) {
    startTwoPlayers();
    store.setInt("isMultiplayer_", 1);
    call(MainScriptOps::stopFunction);
    EXPECT_FALSE(main().stoppedFlag);
    EXPECT_GT(timeScale(), 0);
    EXPECT_TRUE(main().areyousureexitPanel);
    call(MainScriptOps::areyousureexitButtonOut);
    EXPECT_FALSE(main().areyousureexitPanel);

    // Just after a goal nothing happens at all.
    ballGoal(true);
    // No frame runs after the goal, so the refusal has to work from the moment the goal routine
    // starts.
    call(MainScriptOps::stopFunction);
    EXPECT_FALSE(main().areyousureexitPanel);
    EXPECT_FALSE(main().stoppedFlag);
}

// The out routine is started and the pause requested without a frame between them, so the button
// has to be off by the routine's first step.
TEST_F(Pause, PauseButtonHiddenByAnOutDoesNothing) {
    startTwoPlayers();
    ball().startRoutine(main().redAut_InFunction());
    call(MainScriptOps::stopFunction);
    EXPECT_FALSE(main().stoppedFlag);
    EXPECT_FALSE(widget<Button>("pauseButton").colliderEnabled);
}

// Leaving has to undo the pause as well as the match. The time scale is checked before the wait in
// game seconds, which would not advance if the clock were still stopped.
TEST_F(Pause, LeavingFromThePausePanelShowsAnAdvertAndResetsTheMatch) {
    startTwoPlayers();
    main().blueTeamScore = 2;
    call(MainScriptOps::stopFunction);
    call(MainScriptOps::returnMenuinGame);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), 1);
    EXPECT_FLOAT_EQ(timeScale(), main()._timeScale);
    EXPECT_FALSE(main()._2players);
    EXPECT_EQ(main().blueTeamScore, 0);
    EXPECT_EQ(text("blueScoreLabel"), "0");
    EXPECT_FALSE(ball().goalEnable);
    EXPECT_FALSE(main().stoppedFlag);
    seconds(0.5);
    EXPECT_FALSE(object("InGamePanel").activeSelf());
    EXPECT_FALSE(object("twoPlayers_oneButtonMode").activeSelf());
    // The limit still follows the endless flag in the menu.
    main().endlessMode = true;
    frames(1);
    EXPECT_EQ(main().goalThreshold, 500);
}

// The cup key is stored after the start so that the match begins as an ordinary one. Leaving then
// only opens the question: the match stays paused with its score of 3, and no advert is shown
// until the player has decided.
TEST_F(Pause, LeavingACupMatchAsksFirstAndChangesNothing) {
    call(MainScriptOps::onePlayergo);
    seconds(1);
    store.setInt("isThisTournamentMatch", 1);
    main().blueTeamScore = 3;
    call(MainScriptOps::stopFunction);
    call(MainScriptOps::returnMenuinGame);
    EXPECT_EQ(fakes->count(MainScriptOps::tournamentSureQuitOpen), 1);
    EXPECT_TRUE(main()._1player);
    EXPECT_TRUE(main().stoppedFlag);
    EXPECT_EQ(main().blueTeamScore, 3);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), 0);
}

// A rematch clears the score but keeps sira_Red, which is raised beforehand to show that it
// survives. The labels are read without running a frame, so the operation itself must write them.
TEST_F(Pause, RematchFromThePausePanelRestartsAtNilNil) {
    store.setString("myUserNickName", "");
    store.setInt("sira_customizePanel", 0);
    call(MainScriptOps::onePlayergo);
    seconds(1);
    main().redTeamScore = 3;
    main().sira_Red = true;
    call(MainScriptOps::stopFunction);
    call(MainScriptOps::rematchButtonFunction_InGame);
    EXPECT_EQ(main().redTeamScore, 0);
    EXPECT_FALSE(main().stoppedFlag);
    EXPECT_TRUE(main().sira_Red);
    EXPECT_EQ(text("playerinfo_Blue"), "YOU");
    EXPECT_EQ(text("playerinfo_Red"), "CPU");
    // The arrows point at the blue players, the human's.
    const auto& arrows = main().arrowIcons;
    // Guards the four index accesses below.
    ASSERT_EQ(arrows.size(), 4u);
    EXPECT_FALSE(arrows[0]->activeSelf());
    EXPECT_FALSE(arrows[1]->activeSelf());
    EXPECT_TRUE(arrows[2]->activeSelf());
    EXPECT_TRUE(arrows[3]->activeSelf());
}

// pressEscape() releases the key each time, so these are two separate presses; a single held key
// must not open the question and also answer it.
TEST_F(Pause, EscapeInTheMenuAsksThenASecondPressQuits) {
    pressEscape();
    EXPECT_TRUE(main().quitFlag);
    EXPECT_TRUE(object("quitPanelObj").activeSelf());
    EXPECT_FALSE(engine().quitRequested());
    pressEscape();
    EXPECT_TRUE(engine().quitRequested());
}

// The countdown runs on game time. The flag has to be down by 6.5 s and the panel hidden 0.3 s
// later. If the flag stayed up, the last Escape would count as the second press and quit the game.
TEST_F(Pause, QuitConfirmationClosesItselfAfterItsCountdown) {
    pressEscape();
    seconds(3.5);
    EXPECT_EQ(text("quittimercounter"), "1");
    seconds(3.0); // 6.5 s
    EXPECT_FALSE(main().quitFlag);
    seconds(0.3);
    EXPECT_FALSE(object("quitPanelObj").activeSelf());
    pressEscape(); // opens it anew
    EXPECT_TRUE(main().quitFlag);
    EXPECT_FALSE(engine().quitRequested());
}

// Both panels are marked open at once. One press may close only one of them, and registration
// comes before settings, so the settings flag falls only on the second press.
TEST_F(Pause, EscapeClosesOnlyTheFirstOpenPanelOfTheDispatch) {
    main().settingsOpenFlag = true;
    main().firstRegistertoMultiplayer = true;
    pressEscape();
    EXPECT_FALSE(main().firstRegistertoMultiplayer) << "the registration screen was not closed";
    EXPECT_EQ(fakes->count(MainScriptOps::settingsMenuOut), 0);
    EXPECT_FALSE(main().quitFlag);
    pressEscape(); // the next row
    EXPECT_FALSE(main().settingsOpenFlag);
}

// The same press with this flag down would open the quit question, as the menu test above shows.
TEST_F(Pause, NetworkProblemPanelSilencesEscape) {
    main().netProblemDetectFlag = true;
    pressEscape();
    EXPECT_FALSE(main().quitFlag);
}

} // namespace
} // namespace ok::testing
