// Points, the score limit, the kick-off side, the goal display and the end of a match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads.hpp"
#include "match/fakes.hpp"
#include "match/match.hpp"
#include "match/match_fixture.hpp"
#include "presentation/crowdControl.hpp"

namespace ok::testing {
namespace {

// Plays matches through the game's own operations and punched goals, in a scene whose fake
// collaborators count the calls made to them, and checks scores, labels, stored values, kick-off
// side, end panel, adverts and gold. A point counts at once, and its display then runs for about
// 0.25 s before the end flag and panel appear, with the advert 0.05 s behind them. goalAndWait
// steps past all of that, while tests of the order use punchGoal with short waits. Tests that need
// a match near its end write the score fields after start and then play the last goal.
struct Scoring : MatchScene {
    FakeCollaborators* fakes = nullptr;
    void SetUp() override {
        build(1, [](Scene& s) { s.create("Fakes").addComponent<FakeCollaborators>(); });
        fakes = object("Fakes").getComponent<FakeCollaborators>();
    }
    void start(OperationName mode) {
        call(mode);
        frames(1);
    }
    // A goal and the whole display after it.
    void goalAndWait(bool blue) {
        punchGoal(blue);
        seconds(0.5);
    }
};

// A sequence of points in a one-player match, with the score, the labels, the stored score and the
// kick-off side after each.
TEST_F(Scoring, SequenceToFiveFollowsScoreLabelsStoreAndKickOff) {
    start(MainScriptOps::onePlayergo);
    struct Step {
        bool blue;
        int blueScore, redScore;
        bool siraRed; // after the display
        bool ended;
    };
    // The rows are one running match, so each depends on those above it. A blue point gives red
    // the kick-off and a red point takes it away: after 4-1 red scores, the score is 4-2 and
    // siraRed is false.
    const Step steps[] = {
        {true, 1, 0, true, false}, {false, 1, 1, false, false}, {true, 2, 1, true, false},
        {true, 3, 1, true, false}, {true, 4, 1, true, false},   {false, 4, 2, false, false},
        {true, 5, 2, false, true}, // the deciding goal leaves the kick-off side as it was
    };
    for (const Step& s : steps) {
        goalAndWait(s.blue);
        SCOPED_TRACE(::testing::Message() << "after " << s.blueScore << "-" << s.redScore);
        EXPECT_EQ(main().blueTeamScore, s.blueScore);
        EXPECT_EQ(main().redTeamScore, s.redScore);
        EXPECT_EQ(text("blueScoreLabel"), std::to_string(s.blueScore));
        EXPECT_EQ(text("redScoreLabel"), std::to_string(s.redScore));
        EXPECT_EQ(store.getInt("blueScorePref"), s.blueScore);
        EXPECT_EQ(store.getInt("redScorePref"), s.redScore);
        EXPECT_EQ(main().sira_Red, s.siraRed);
        EXPECT_EQ(main().gameEndFlag, s.ended);
        EXPECT_EQ(main().macBittimi, s.ended);
        // Until the deciding goal the panel has to stay inactive, so every row checks it.
        EXPECT_EQ(object("EndGamePanel").activeSelf(), s.ended);
    }
    // The winner's banner needs this time to slide from its resting height of 700 down to 178.
    seconds(1.5);
    EXPECT_NEAR(widget("EndGamePanel").alpha, 1, 1e-4);
    EXPECT_NEAR(object("BlueWins").transform().localPosition().y, 178, 1e-3);
    EXPECT_NEAR(object("RedWins").transform().localPosition().y, 700, 1e-3); // the loser's banner stays away
    EXPECT_FALSE(main().canClickBack);
}

// scoreBefore goes to the side that is about to score. The end and the whistle have separate
// columns because a match can end without macBittimi being set, as the row for the 500th endless
// point expects.
struct LimitCase {
    const char* name;
    bool endless;
    bool blue;
    int scoreBefore;
    bool siraRedBefore;
    bool ends;
    bool whistle; // macBittimi
    bool siraRedAfter;
    int adverts;
};

struct ScoreLimit : Scoring, ::testing::WithParamInterface<LimitCase> {};

TEST_P(ScoreLimit, EndsExactlyAtTheLimitAndKickOffGoesToTheConcedingSide) {
    const LimitCase& c = GetParam();
    start(MainScriptOps::twoPlayersgo);
    main().endlessMode = c.endless;
    frames(1); // the limit follows the endless flag every frame
    (c.blue ? main().blueTeamScore : main().redTeamScore) = c.scoreBefore;
    // Written after start and just before the goal, so siraRedAfter shows what this one goal did
    // to the kick-off side.
    main().sira_Red = c.siraRedBefore;
    goalAndWait(c.blue);
    // The limit itself is checked too, so a row cannot pass with the wrong threshold in force.
    EXPECT_EQ(main().goalThreshold, c.endless ? 500 : 5);
    EXPECT_EQ(main().gameEndFlag, c.ends);
    EXPECT_EQ(main().macBittimi, c.whistle);
    EXPECT_EQ(main().sira_Red, c.siraRedAfter);
    EXPECT_EQ(object("EndGamePanel").activeSelf(), c.ends);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), c.adverts);
}

// Where the new score is below five, kick-off goes to the side that conceded; from five on,
// siraRedAfter equals siraRedBefore in these rows, endless or not. An endless match can show an
// advert without ending: red going from 6 to 7 expects one, while the sixth and the 499th point
// expect none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreLimit,
    ::testing::Values(LimitCase{"blueFourth", false, true, 3, false, false, false, true, 0},
                      LimitCase{"redFourth", false, false, 3, true, false, false, false, 0},
                      LimitCase{"blueFifth", false, true, 4, false, true, true, false, 1},
                      LimitCase{"redFifth", false, false, 4, true, true, true, true, 1},
                      LimitCase{"blueFirst", false, true, 0, false, false, false, true, 0},
                      LimitCase{"endlessSixthIsNoEnd", true, true, 5, false, false, false, false, 0},
                      LimitCase{"endlessSeventhShowsAdvert", true, false, 6, true, false, false, true, 1},
                      LimitCase{"endlessFifthGoesOn", true, true, 4, false, false, false, false, 0},
                      LimitCase{"endless499", true, true, 498, true, false, false, true, 0},
                      LimitCase{"endless500Ends", true, true, 499, false, true, false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scoring, GoalDisplaySlowsTimeForAQuarterSecondOfGameTimeOffline) {
    start(MainScriptOps::twoPlayersgo);
    punchGoal(true);
    // In the goal's own frame: display on, score and labels up, slow motion on, tint fading in.
    EXPECT_TRUE(main().goalWidgetEnable);
    EXPECT_EQ(main().blueTeamScore, 1);
    EXPECT_FLOAT_EQ(timeScale(), 0.55f);
    // Taken right after the goal, so the loop below measures the whole display.
    const double start = now();
    // The tint fades in over several frames, so its alpha can only be checked after a few of them.
    frames(5);
    EXPECT_GT(widget("redHurt").alpha, 0);
    EXPECT_EQ(widget("blueHurt").alpha, 0); // blue's point flashes red's tint
    while (main().goalWidgetEnable)
        frames(1);
    // At a time scale of 0.55 these 0.25 s of game time last about 0.45 s of real time.
    EXPECT_NEAR(now() - start, 0.25, 0.03);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    // The tint fades out after the display has ended, so it gets its own wait.
    seconds(0.6);
    EXPECT_NEAR(widget("redHurt").alpha, 0, 1e-4);
}

TEST_F(Scoring, ScorersStandCelebratesDuringTheGoalDisplay) {
    // This build replaces the scene made by SetUp with one that has the crowd component and no
    // fake collaborators, so fakes must not be used in this test.
    build(1, [](Scene& s) { s.findAny("PluginDeposu")->addComponent<crowdControl>(); });
    start(MainScriptOps::twoPlayersgo);
    auto& crowds = *object("PluginDeposu").getComponent<crowdControl>();
    punchGoal(false);
    // The smaller value marks the celebrating stand: red has scored and drops to 0.085, while blue
    // keeps the resting 0.6.
    EXPECT_FLOAT_EQ(crowds.redCrowdSpeed, 0.085f);
    EXPECT_FLOAT_EQ(crowds.blueCrowdSpeed, 0.6f);
    // This passes the end of the 0.25 s display, after which the scorer's stand returns to 0.6.
    seconds(0.3);
    EXPECT_FLOAT_EQ(crowds.redCrowdSpeed, 0.6f);
}

TEST_F(Scoring, OnlineGoalHasNoSlowMotion) {
    start(MainScriptOps::twoPlayersgo);
    // Set after the match has started, which is enough because the goal that follows is the one
    // that has to see it.
    store.setInt("isMultiplayer_", 1);
    punchGoal(false);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    // The scale is checked again some frames later, so slow motion that began after the goal's own
    // frame would be noticed.
    frames(5);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    // The tint proves that the display is running, so the scale of 1 does not come from a goal
    // that was ignored.
    EXPECT_GT(widget("blueHurt").alpha, 0);
}

// The deciding goal: the end flag and the panel come after the display, the advert 0.05 s later. The
// gold is stored with the final whistle, so a game stopped before its coins fly keeps it.
TEST_F(Scoring, DecidingGoalStepsInOrder) {
    start(MainScriptOps::onePlayergo);
    // One point below the limit of five, so the next blue goal decides the match.
    main().blueTeamScore = 4;
    const int goldBefore = store.getInt("currentGold_");
    punchGoal(true);
    EXPECT_TRUE(main().macBittimi); // with the final whistle, at once
    EXPECT_FALSE(main().gameEndFlag);
    EXPECT_FALSE(object("EndGamePanel").activeSelf());
    // Just past the 0.25 s display but short of the advert, which is due at about 0.30 s.
    seconds(0.26);
    EXPECT_TRUE(main().gameEndFlag);
    EXPECT_TRUE(object("EndGamePanel").activeSelf());
    EXPECT_EQ(store.getInt("currentGold_"), goldBefore + 50);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), 0);
    // The total is now 0.32 s, just past the moment the advert is due.
    seconds(0.06);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), 1);
    seconds(1);
    EXPECT_EQ(store.getInt("currentGold_"), goldBefore + 50) << "paid once";
}

// Points that land inside one goal display, as when both forwards punch each other in the same frame:
// the first point that reaches the limit decides the match once, and later ones do not count.
struct SimultaneousCase {
    const char* name;
    int blueBefore, redBefore;
    // The order counts, because the first scorer to reach the limit closes the match to the ones
    // after it.
    std::vector<bool> scorers; // blue or not, all in the same frame
    int blueAfter, redAfter;
    const char* winner; // banner, or null while the match goes on
};

struct SimultaneousPoints : Scoring, ::testing::WithParamInterface<SimultaneousCase> {};

TEST_P(SimultaneousPoints, TheFirstPointAtTheLimitDecidesOnceAndPaysOnce) {
    const SimultaneousCase& c = GetParam();
    start(MainScriptOps::onePlayergo);
    main().blueTeamScore = c.blueBefore;
    main().redTeamScore = c.redBefore;
    store.setInt("currentGold_", 100);
    // No frame runs between these goals, so every later point lands while the first one's display
    // is still on.
    for (bool blue : c.scorers)
        punchGoal(blue);
    seconds(2); // the display, the advert, the banner and the gold
    EXPECT_EQ(main().blueTeamScore, c.blueAfter);
    EXPECT_EQ(main().redTeamScore, c.redAfter);
    EXPECT_EQ(main().gameEndFlag, c.winner != nullptr);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), c.winner ? 1 : 0) << "the end advert shows once";
    const bool blueWon = c.winner && std::string(c.winner) == "BlueWins";
    EXPECT_EQ(store.getInt("currentGold_"), 100 + (blueWon ? 50 : 0)) << "a win pays once";
    // Both banners are checked, so a match that wrongly showed two winners, or one while play goes
    // on, would fail.
    for (const char* banner : {"BlueWins", "RedWins"}) {
        const bool shown = c.winner && std::string(c.winner) == banner;
        EXPECT_NEAR(object(banner).transform().localPosition().y, shown ? 178 : 700, 1e-3) << banner;
    }
}

// At 4-4 with blue first, blue reaches five and red's point is dropped, giving 5-4. At 4-3 with
// red first, red's point still counts because it only makes 4-4, and blue then wins 5-4. With
// three red points at 3-4 only the first counts, giving 3-5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimultaneousPoints,
    ::testing::Values(SimultaneousCase{"bothTeamsAtThreeThree", 3, 3, {true, false}, 4, 4, nullptr},
                      SimultaneousCase{"bothTeamsAtFourFour", 4, 4, {true, false}, 5, 4, "BlueWins"},
                      SimultaneousCase{"bothTeamsAtFourFourRedFirst", 4, 4, {false, true}, 4, 5, "RedWins"},
                      SimultaneousCase{"bothTeamsAtFourThree", 4, 3, {true, false}, 5, 3, "BlueWins"},
                      SimultaneousCase{"loserFirstAtFourThree", 4, 3, {false, true}, 5, 4, "BlueWins"},
                      SimultaneousCase{"sameTeamTwiceAtThree", 3, 3, {true, true}, 5, 3, "BlueWins"},
                      SimultaneousCase{"sameTeamThriceAtFour", 3, 4, {false, false, false}, 3, 5, "RedWins"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoldCase {
    const char* name;
    OperationName mode;
    bool blueWins;
    int tournament;
    int gold;
};

struct WinGold : Scoring, ::testing::WithParamInterface<GoldCase> {};

TEST_P(WinGold, OnlyAHumanWinOverTheComputerPays50) {
    const GoldCase& c = GetParam();
    start(c.mode);
    // Written after start, so the match begins like any other one-player game and only its end is
    // treated as a cup match.
    store.setInt("isThisTournamentMatch", c.tournament);
    (c.blueWins ? main().blueTeamScore : main().redTeamScore) = 4;
    // A known balance set before the goal, so any difference afterwards is the payment for this
    // match.
    store.setInt("currentGold_", 100);
    goalAndWait(c.blueWins);
    seconds(1);
    EXPECT_EQ(store.getInt("currentGold_"), 100 + c.gold);
    // A cup match goes to the tournament result instead of the winner panel.
    EXPECT_EQ(object("EndGamePanel").activeSelf(), c.tournament == 0);
    // Despite its name, this operation is the one expected when blue wins a cup match.
    EXPECT_EQ(fakes->count(MainScriptOps::redWinsTournament_InFunction), c.tournament && c.blueWins ? 1 : 0);
}

// The cup row differs from the first row only in the tournament flag, yet pays nothing here and
// opens no winner panel.
INSTANTIATE_TEST_SUITE_P(Cases, WinGold,
                         ::testing::Values(GoldCase{"onePlayerWin", MainScriptOps::onePlayergo, true, 0, 50},
                                           GoldCase{"onePlayerLoss", MainScriptOps::onePlayergo, false, 0, 0},
                                           GoldCase{"twoPlayers", MainScriptOps::twoPlayersgo, true, 0, 0},
                                           GoldCase{"cpuVsCpu", MainScriptOps::cpuvscpuPlayersgo, true, 0, 0},
                                           GoldCase{"tournament", MainScriptOps::onePlayergo, true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scoring, EndlessWinPaysNoGold) {
    start(MainScriptOps::onePlayergo);
    main().endlessMode = true;
    // One frame lets the limit rise to 500 before the score is set, since 499 would be far over
    // the normal limit of five.
    frames(1);
    main().blueTeamScore = 499;
    store.setInt("currentGold_", 100);
    goalAndWait(true);
    seconds(1);
    EXPECT_TRUE(main().gameEndFlag);
    EXPECT_EQ(store.getInt("currentGold_"), 100);
}

TEST_F(Scoring, GoalLockClosesGoalsForFiveSeconds) {
    start(MainScriptOps::twoPlayersgo);
    ballGoal(true);
    EXPECT_FALSE(main().canGoal);
    // The two waits close in on the five seconds from both sides: still locked at 4.9 s, open
    // again at 5.1 s.
    seconds(4.9);
    EXPECT_FALSE(main().canGoal);
    seconds(0.2);
    EXPECT_TRUE(main().canGoal);
}

TEST_F(Scoring, OutShowsItsPanelThenRestartsTheForwardsWithoutScoring) {
    start(MainScriptOps::twoPlayersgo);
    // Set to true so that the last check can tell whether an out changes the kick-off side.
    main().sira_Red = true;
    // Moved away from its starting place at z = -3, so the restart of the forwards can be seen.
    object("BluePlayer2").transform().setPosition({0, 0.36f, 1});
    // The routine runs on the ball object, and the flag change follows it in the same frame.
    ball().startRoutine(main().blueAut_InFunction());
    main().autFlagChangerTrigger();
    frames(1);
    EXPECT_TRUE(object("AutPanelObj").activeSelf());
    EXPECT_EQ(widget<Sprite>("autSprite").spriteName, "blueAut");
    EXPECT_FALSE(main().canClickBack);
    EXPECT_FALSE(main().canAutTrig);
    seconds(1.0);
    EXPECT_NEAR(widget("AutPanel").alpha, 1, 1e-4);
    seconds(1.2); // 2.2 s: the panel has faded and switched off
    EXPECT_FALSE(object("AutPanelObj").activeSelf());
    // The panel is already gone but play has not restarted, so the forward must still be where it
    // was put.
    EXPECT_NEAR(object("BluePlayer2").transform().position().z, 1, 1e-3);
    seconds(0.8); // 3.0 s: play restarts
    EXPECT_TRUE(main().canClickBack);
    EXPECT_NEAR(object("BluePlayer2").transform().position().z, -3, 1e-3);
    // The out trigger stays closed after the restart and opens only by about 3.7 s, so a ball
    // still out at the restart does not count as a second out.
    EXPECT_FALSE(main().canAutTrig);
    seconds(0.7);
    EXPECT_TRUE(main().canAutTrig);
    EXPECT_EQ(main().blueTeamScore + main().redTeamScore, 0);
    EXPECT_TRUE(main().sira_Red);
}

TEST_F(Scoring, EndPanelRematchRestartsAtNilNilAndKeepsKickOff) {
    start(MainScriptOps::twoPlayersgo);
    main().redTeamScore = 4;
    goalAndWait(false);
    ASSERT_TRUE(main().gameEndFlag);
    main().sira_Red = true; // left by the goal before the deciding one
    call(MainScriptOps::rematchButtonFunction_EndGame);
    EXPECT_EQ(main().redTeamScore, 0);
    EXPECT_EQ(text("redScoreLabel"), "0");
    EXPECT_FALSE(main().gameEndFlag);
    EXPECT_FALSE(main().macBittimi);
    EXPECT_TRUE(main().sira_Red);
    // The rematch keeps the mode, so a two-player match starts again as one.
    EXPECT_TRUE(main()._2players);
    seconds(0.5);
    EXPECT_FALSE(object("EndGamePanel").activeSelf());
}

TEST_F(Scoring, EndPanelRematchRefusedInACupMatch) {
    start(MainScriptOps::onePlayergo);
    store.setInt("isThisTournamentMatch", 1);
    main().blueTeamScore = 4;
    goalAndWait(true);
    // The refusal is seen in two ways: the fake counts the message that opens, and the finished
    // match keeps its score and end flag.
    call(MainScriptOps::rematchButtonFunction_EndGame);
    EXPECT_EQ(fakes->count(MainScriptOps::youCantRestartOpen), 1);
    EXPECT_EQ(main().blueTeamScore, 5);
    EXPECT_TRUE(main().gameEndFlag);
}

TEST_F(Scoring, EndPanelMenuButtonLeavesWithoutASecondAdvert) {
    start(MainScriptOps::twoPlayersgo);
    main().blueTeamScore = 4;
    goalAndWait(true);
    seconds(1.5); // the panel has slid in
    // The end of the match has shown its own advert by now, so the check compares with this count
    // and not with zero.
    const int adverts = fakes->count(adsManagerOps::showIntAd);
    call(MainScriptOps::whoWins_OutFunction);
    EXPECT_EQ(fakes->count(adsManagerOps::showIntAd), adverts);
    EXPECT_FALSE(main()._2players);
    EXPECT_EQ(main().blueTeamScore, 0);
    EXPECT_FALSE(ball().goalEnable);
    seconds(0.5);
    EXPECT_NEAR(object("BlueWins").transform().localPosition().y, 700, 1e-3);
}

} // namespace
} // namespace ok::testing
