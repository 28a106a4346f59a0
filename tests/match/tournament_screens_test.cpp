// The cup's screens in the whole game scene, headless: a new player's first cup from the fee to the
// reward, the locks of the cup screen, the two claims of each result, a fixture opened again and a cup
// resumed after a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/economy_game.hpp"
#include "match/Tournament.hpp"
#include "platform/scratch_dir.hpp"

namespace ok {
namespace {

using testing::EconomyGame;

// Looks the component up on each call and dereferences it unchecked, so the scene must already
// hold MainObj with a Tournament on it.
Tournament& cups(EconomyGame& g) {
    return *g.object("MainObj").getComponent<Tournament>();
}

// What the fixture's start and the one-player start record for a cup match, then its result.
void playCupMatch(EconomyGame& g, int match, bool won) {
    g.store().setInt("isThisTournamentMatch", 1);
    g.store().setInt("tournamentMatchStatus", match);
    // The player is red in a cup match, so a red win is the player's. The call only reports the
    // result; the caller has to let time pass before it reads the fixture.
    g.call(won ? MainScriptOps::redWinsTournament_InFunction : MainScriptOps::blueWinsTournament_InFunction);
}

bool shown(Button* b) {
    // A missing button counts as not shown, and so does an active one inside a closed panel.
    return b && b->gameObject().activeInHierarchy();
}

struct ClaimShown {
    Button* button;
    Label* amount;
};

TEST(TournamentScreens, AFirstCupFromTheFeeToTheReward) {
    EconomyGame g;
    g.store().setInt("currentGold_", 100);
    g.call(MainMenuScriptOps::playerTournamentMode);
    g.frames(2);
    EXPECT_TRUE(g.active("tournamentPanel"));
    EXPECT_TRUE(cups(g).lockedMarkers[1]->activeSelf());
    EXPECT_TRUE(cups(g).lockedMarkers[2]->activeSelf());

    g.call(MainScriptOps::tournament_2);
    g.frames(2);
    EXPECT_TRUE(g.active("needAmateurPanel")) << "cup 2 before cup 1 is won";
    EXPECT_EQ(g.gold_(), 100);
    g.call(MainScriptOps::amateurNeedClose);

    g.call(MainScriptOps::tournament_1);
    g.seconds(0.5);
    EXPECT_EQ(g.gold_(), 0);
    EXPECT_TRUE(g.active("countrypickPanel"));
    EXPECT_FALSE(g.active("tournamentPanel"));
    EXPECT_TRUE(cups(g).inProgressTournament[0]->activeSelf());
    EXPECT_TRUE(cups(g).inProgressTournament[3]->activeSelf());

    g.engine().operations().call(MainScriptOps::pickCountry, Value(std::string("GER")));
    g.seconds(1.2);
    EXPECT_TRUE(g.active("fixturPanel"));
    EXPECT_EQ(cups(g).cflag_rows[0]->getComponent<Sprite>()->spriteName, "GER");
    EXPECT_TRUE(shown(cups(g).fiksturStartbuttonMatch1));
    EXPECT_NEAR(cups(g).cflag_rows[0]->transform().localPosition().y, 36, 0.01);

    g.call(MainScriptOps::FixturClose);
    playCupMatch(g, 1, true);
    g.seconds(2.6);
    EXPECT_TRUE(shown(cups(g).startSecondMatchAfterFirstWininTournament));
    EXPECT_TRUE(shown(cups(g).backMenuButtonAfterWin));
    EXPECT_FALSE(shown(cups(g).fiksturStartbuttonMatch2)) << "the final is offered once";
    EXPECT_FALSE(shown(cups(g).getRewardButton));
    // Back in the menu the fixture offers the final itself.
    g.call(MainScriptOps::backMenuafterWinGameButtonFunc);
    g.seconds(0.5);
    g.call(MainScriptOps::tournament_1);
    g.seconds(2.6);
    EXPECT_TRUE(shown(cups(g).fiksturStartbuttonMatch2));
    EXPECT_FALSE(shown(cups(g).startSecondMatchAfterFirstWininTournament));

    g.call(MainScriptOps::FixturClose);
    playCupMatch(g, 2, true);
    g.seconds(8.6);
    ASSERT_TRUE(shown(cups(g).getRewardButton));
    EXPECT_EQ(cups(g).getRewardText->text, "CLAIM 250");
    EXPECT_NEAR(cups(g).cflag_rows[0]->transform().localPosition().y, 100, 0.01) << "the player is crowned";

    g.call(MainScriptOps::getRewardClaimTournament);
    g.call(MainScriptOps::getRewardClaimTournament);
    g.seconds(4);
    g.call(MainScriptOps::getRewardClaimTournament);
    EXPECT_EQ(g.gold_(), 250) << "one result, one payment";
    EXPECT_EQ(g.store().getInt("is_in_tournament"), 0);
    EXPECT_EQ(g.store().getInt("tournament_1completed_1time"), 1);
    g.seconds(1);
    EXPECT_FALSE(g.active("fixturPanel"));
    EXPECT_FALSE(cups(g).inProgressTournament[3]->activeSelf());
    EXPECT_FALSE(cups(g).lockedMarkers[1]->activeSelf()) << "cup 2 is unlocked";
    EXPECT_TRUE(cups(g).lockedMarkers[2]->activeSelf());
}

// The fixture's start buttons start real one-player matches, and the result of each opens the fixture
// over the match; the claim leaves the match for the menu.
TEST(TournamentScreens, CupMatchesAreOnePlayerMatchesAgainstTheComputer) {
    EconomyGame g;
    g.store().setInt("currentGold_", 100);
    g.call(MainScriptOps::tournament_1);
    g.engine().operations().call(MainScriptOps::pickCountry, Value(std::string("NED")));
    g.seconds(1.2);
    for (int match : {1, 2}) {
        SCOPED_TRACE(match);
        if (match == 2) {
            ASSERT_TRUE(shown(cups(g).startSecondMatchAfterFirstWininTournament));
        }
        // The final starts from the end-of-match panel of the won semi-final, leaving that match.
        g.call(match == 1 ? MainScriptOps::fiksturstartmatch1 : MainScriptOps::startSecondMatchAfterFirstWin);
        g.call(MainMenuScriptOps::onePlayergo);
        g.frames(2);
        EXPECT_EQ(g.store().getInt("isThisTournamentMatch"), 1);
        EXPECT_EQ(g.store().getInt("tournamentMatchStatus"), match);
        EXPECT_TRUE(g.main()._1player);
        EXPECT_TRUE(g.main().cpuMode);
        g.call(MainScriptOps::redWinsTournament_InFunction);
        g.seconds(match == 1 ? 2.6 : 8.6);
        EXPECT_TRUE(g.active("fixturPanel"));
        EXPECT_FALSE(cups(g).fiksturbackButton->colliderEnabled)
            << "the match is not left by the back button";
    }
    ASSERT_TRUE(shown(cups(g).getRewardButton));
    g.call(MainScriptOps::getRewardClaimTournament);
    g.seconds(1.5);
    EXPECT_EQ(g.gold_(), 250);
    EXPECT_FALSE(g.main()._1player) << "the claim returns to the menu";
    EXPECT_EQ(g.store().getInt("isThisTournamentMatch"), 0);
}

// A result has two claims, the end-of-match panel's and the fixture's after the bracket has played out.
// Whichever is pressed first pays the result's reward, from the stored cup and outcome; then both show
// that it is claimed, and the other pays nothing, also after a restart in between.
TEST(TournamentScreens, EachResultPaysOnceWhicheverClaimIsPressedFirst) {
    struct Case {
        const char* name;
        bool wonSemiFinal, wonFinal; // the final is played only after a won semi-final
        OperationName endOfMatchClaim;
        Button* Tournament::*endOfMatchButton;
        Label* Tournament::*endOfMatchAmount;
        int reward;
    };
    const Case cases[] = {
        {"semi-final lost", false, false, MainScriptOps::getRewardAfterFirstLose,
         &Tournament::getRewardAfterFirstLoseinTournament, &Tournament::afterrewCount1, 25},
        {"final lost", true, false, MainScriptOps::getRewardAfterSecondLose,
         &Tournament::getRewardAfterSecondLoseinTournament, &Tournament::afterrewCount3, 100},
        {"champion", true, true, MainScriptOps::getRewardAfterSecondWin,
         &Tournament::getRewardAfterSecondWininTournament, &Tournament::afterrewCount2, 250},
    };
    enum class First { EndOfMatch, Fixture };
    for (const Case& c : cases)
        for (First first : {First::EndOfMatch, First::Fixture})
            for (bool restartBetween : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << c.name << (first == First::Fixture ? ", fixture" : ", end of match")
                             << " first" << (restartBetween ? ", restart between" : ""));
                test::ScratchDir dir;
                auto g = std::make_unique<EconomyGame>(dir / "store.sqlite3");
                g->store().setInt("currentGold_", 100);
                g->call(MainScriptOps::tournament_1);
                g->engine().operations().call(MainScriptOps::pickCountry, Value(std::string("ARG")));
                g->frames(2);
                playCupMatch(*g, 1, c.wonSemiFinal);
                if (c.wonSemiFinal) playCupMatch(*g, 2, c.wonFinal);
                g->seconds(8.6);
                Tournament& t = cups(*g);
                const ClaimShown claims[] = {{t.getRewardButton, t.getRewardText},
                                             {t.*c.endOfMatchButton, t.*c.endOfMatchAmount}};
                for (const ClaimShown& claim : claims) {
                    ASSERT_TRUE(shown(claim.button));
                    EXPECT_EQ(claim.amount->text, "CLAIM " + std::to_string(c.reward))
                        << "one amount a result";
                }
                // A claim of another outcome's panel pays nothing.
                for (const Case& other : cases)
                    if (other.reward != c.reward) g->call(other.endOfMatchClaim);
                EXPECT_EQ(g->gold_(), 0);

                const OperationName fixtureClaim = MainScriptOps::getRewardClaimTournament;
                g->call(first == First::Fixture ? fixtureClaim : c.endOfMatchClaim);
                EXPECT_EQ(g->gold_(), c.reward);
                for (const ClaimShown& claim : claims) {
                    EXPECT_FALSE(claim.button->colliderEnabled);
                    EXPECT_EQ(claim.amount->text, "CLAIMED");
                }
                if (restartBetween) {
                    g.reset();
                    g = std::make_unique<EconomyGame>(dir / "store.sqlite3");
                }
                g->seconds(3.1); // past the claim lock
                g->call(first == First::Fixture ? c.endOfMatchClaim : fixtureClaim);
                EXPECT_EQ(g->gold_(), c.reward) << "the other claim paid again";
                EXPECT_EQ(g->store().getInt("is_in_tournament"), 0);
            }
}

// Left mid-animation and opened again, the fixture starts its bracket afresh: nothing of the first
// opening's animation moves a row or shows a button on the old clock.
TEST(TournamentScreens, TheFixtureOpenedAgainStartsItsBracketAfresh) {
    EconomyGame g;
    g.store().setInt("currentGold_", 100);
    g.call(MainScriptOps::tournament_1);
    g.engine().operations().call(MainScriptOps::pickCountry, Value(std::string("TUR")));
    g.seconds(0.7); // row 0 is on its way up, the start button due at 1 s
    g.call(MainScriptOps::fixturBack);
    g.call(MainScriptOps::tournament_1);
    g.seconds(0.4);
    EXPECT_NEAR(cups(g).cflag_rows[0]->transform().localPosition().y, 1, 0.01) << "still at home";
    EXPECT_FALSE(shown(cups(g).fiksturStartbuttonMatch1));
    g.seconds(0.5);
    EXPECT_FALSE(shown(cups(g).fiksturStartbuttonMatch1));
    g.seconds(0.2);
    EXPECT_TRUE(shown(cups(g).fiksturStartbuttonMatch1));
    EXPECT_NEAR(cups(g).cflag_rows[0]->transform().localPosition().y, 36, 0.01);
}

// Closed mid-cup and reopened: only that cup can be pressed, and it opens the fixture where it stood.
TEST(TournamentScreens, ACupInProgressResumesAfterARestart) {
    // Declared outside the block because both games use the same file. The block's end destroys
    // the first game before the second opens the store.
    test::ScratchDir dir;
    {
        EconomyGame g(dir / "store.sqlite3");
        g.store().setInt("currentGold_", 500);
        g.store().setInt("tournament_1completed_1time", 1);
        g.call(MainScriptOps::tournament_2);
        g.engine().operations().call(MainScriptOps::pickCountry, Value(std::string("JPN")));
        // Two frames are enough here, as the test needs the stored state and not the finished
        // animation.
        g.frames(2);
        playCupMatch(g, 1, true);
        g.frames(2);
    }
    EconomyGame g(dir / "store.sqlite3");
    g.seconds(0.2); // the start-up's cup check
    EXPECT_TRUE(cups(g).inProgressTournament[1]->activeSelf());
    g.call(MainMenuScriptOps::playerTournamentMode);
    g.frames(2);
    EXPECT_FALSE(cups(g).cupButtons[0]->colliderEnabled);
    EXPECT_TRUE(cups(g).cupButtons[1]->colliderEnabled);
    EXPECT_FALSE(cups(g).cupButtons[2]->colliderEnabled);
    g.call(MainScriptOps::tournament_2);
    g.seconds(2.6);
    // Cup 2 took 300 of the 500 gold in the first run, and the resumed cup leaves the 200
    // untouched.
    EXPECT_EQ(g.gold_(), 200) << "re-entering costs nothing";
    EXPECT_TRUE(g.active("fixturPanel"));
    EXPECT_FALSE(g.active("countrypickPanel"));
    EXPECT_TRUE(shown(cups(g).fiksturStartbuttonMatch2));
    EXPECT_EQ(cups(g).cflag_rows[0]->getComponent<Sprite>()->spriteName, "JPN");
}

} // namespace
} // namespace ok
