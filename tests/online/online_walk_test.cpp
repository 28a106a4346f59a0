// The online area against the real service: first start, registration, login, rooms, an opponent, the
// seeded match played to its end, the report, and the new points and rank; the country league with the
// day's match. No line of the log carries a token or a league session.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "customization/Customization.hpp"
#include "league/globalWorldCup.hpp"
#include "league/league.hpp"
#include "online/service_address.hpp"
#include "online_game.hpp"
#include "platform/log.hpp"
#include "platform/renderer.hpp"
#include "players/players.hpp"

namespace ok::testing {
namespace {

// Presses the human's forward button now and then, like a player would, from a seeded stream.
void playToTheEnd(OnlineGame& game, const KickButton& button) {
    // A local stream with a fixed seed, so each call presses in the same pattern.
    Random presses(11);
    double next = 0.5;
    bool holding = false;
    // The limit is 600 s of game time. Reaching it ends the loop without a failure, so the caller
    // has to check that the match really finished.
    for (double t = 0; t < 600 && !game.match().gameEndFlag; t += game.delta) {
        if (t >= next) {
            game.call(holding ? button.release : button.hold);
            holding = !holding;
            // holding has just been flipped, so it names the new state: a press lasts 0.05 to 0.3
            // s and a pause 0.3 to 1.2 s. Pressed at 0.5 with a draw of 0.2, the button is
            // released in the first frame at or after 0.7.
            next = t + (holding ? presses.range(0.05f, 0.3f) : presses.range(0.3f, 1.2f));
        }
        game.frame();
    }
    // The match can end during a press, and the button must not stay held afterwards.
    if (holding) game.call(button.release);
}

void registerAs(OnlineGame& game, const std::string& nickname) {
    ASSERT_TRUE(game.until([&] { return game.online(); }, 30)) << "the service's /health never verified";
    game.call(ApiClass_Ops::startFake);
    ASSERT_TRUE(game.until([&] { return game.match().firstRegistertoMultiplayer; }, 30));
    EXPECT_EQ(game.text("nicknameField"), "") << "the prompt is a placeholder, not text to type over";
    InputField& field = *game.object("nicknameField").getComponent<InputField>();
    // A name the service refuses shows the error line and leaves the player free to try again.
    field.text = " " + nickname + " ";
    game.call(ApiClass_Ops::tryRegisterUsername);
    ASSERT_TRUE(game.until([&] { return game.client().permissionFlag; }, 30));
    EXPECT_EQ(game.text("statusregLabel_"), "An error occurred. Please try again.");
    EXPECT_EQ(game.store().getInt("alreadyRegisteredAsUser"), 0);
    game.run(1.0); // past the button's spam pause
    field.text = nickname;
    game.call(ApiClass_Ops::tryRegisterUsername);
    ASSERT_TRUE(game.until([&] { return game.store().getInt("alreadyRegisteredAsUser") == 1; }, 30));
    ASSERT_TRUE(game.until([&] { return game.client().myCurrentlyScore > 0; }, 30));
}

std::string wornTexture(GameObject& figure) {
    Transform* mesh = figure.transform().find("Base_mesh");
    if (!mesh) return "<no Base_mesh>";
    if (auto* m = mesh->gameObject().getComponent<MeshRenderer>()) return m->material.mainTexture;
    if (auto* s = mesh->gameObject().getComponent<Sprite>()) return s->spriteName;
    return "<bare Base_mesh>";
}

// The player's team in its confirmed outfits (pivot on the forward, guard on the keeper), the other in
// the drawn opponent's: on the pitch, on the search screen and on the end panel, each from its team's
// list.
void expectDressed(OnlineGame& game) {
    const auto& outfits = *game.object("MainObj").getComponent<Customization>();
    const ApiClass_& c = game.client();
    const size_t s = static_cast<size_t>(c.selectedOpponentHomeArrayId);
    const bool playerBlue = game.store().getInt("currentSide") == 1;
    for (const std::string team : {"Blue", "Red"}) {
        const bool own = (team == "Blue") == playerBlue;
        const auto& list = team == "Blue" ? outfits.Blue_formalar : outfits.Red_formalar;
        const int keeper = own ? game.store().getInt("sira_blueguard") : c.oppFoundedForms1[s];
        const int forward = own ? game.store().getInt("sira_bluepivot") : c.oppFoundedForms2[s];
        const struct {
            std::string figure;
            int outfit;
        } rows[] = {
            {team + "Player1", keeper},
            {team + "Player2", forward},
            {"mp" + team + "Player1Dummy", keeper},
            {"mp" + team + "Player2Dummy", forward},
            {"endDummy" + team + "1", keeper},
            {"endDummy" + team + "2", forward},
        };
        for (const auto& row : rows)
            EXPECT_EQ(wornTexture(game.object(row.figure)), list.at(static_cast<size_t>(row.outfit)))
                << row.figure << (own ? " (the player's)" : " (the opponent's)");
    }
}

// Enters room 1 with enough gold and runs until the online match has kicked off.
void startRoomMatch(OnlineGame& game) {
    game.call(MainScriptOps::openRoomsButtonIn);
    ASSERT_TRUE(game.until([&] { return game.client().onlineCounts[0] > 0; }, 30));
    game.store().setInt("currentGold_", 500);
    game.call(ApiClass_Ops::mpRoom_1);
    ASSERT_TRUE(game.until([&] { return game.match()._1player; }, 30)) << "the online match never started";
}

TEST(OnlineWalk, RegisterPlayARoomMatchAndSeeThePointsAndRank) {
    ServiceProcess service;
    ASSERT_TRUE(service.healthy());
    log::Capture logged;
    {
        OnlineGame game(service.address());
        registerAs(game, "Kettle & Co");
        Store& store = game.store();
        EXPECT_TRUE(isDeviceNumber(store.getString("phone_id")));
        EXPECT_TRUE(isToken(store.getString("currentHash")));
        EXPECT_EQ(store.getString("myUserNickName"), "Kettle & Co")
            << "space and & reach the service as one value";
        EXPECT_EQ(store.getString("currentHash"), requestToken(store.getString("myRUserID")));
        EXPECT_EQ(game.client().myCurrentlyScore, 1000);
        EXPECT_EQ(game.text("myinfoPoint"), "POINT: [ffcc00]1000[-]");
        ASSERT_TRUE(game.until([&] { return game.text("howManyDaysLeft").find("[ffcc00]") == 0; }, 30));

        // As a confirmed customise screen leaves them: confirmed and browsed alike.
        for (const char* key : {"sira_bluepivot", "sira_bluepivot2"})
            store.setInt(key, 5);
        for (const char* key : {"sira_blueguard", "sira_blueguard2"})
            store.setInt(key, 9);
        startRoomMatch(game);
        EXPECT_EQ(store.getInt("currentGold_"), 400)
            << "the fee is taken once the service confirms the match";
        expectDressed(game);
        const ApiClass_& c = game.client();
        const std::string opponent = c.opponentName[static_cast<size_t>(c.selectedOpponentHomeArrayId)];
        const bool blue = store.getInt("currentSide") == 1;
        EXPECT_EQ(game.text(blue ? "RedNickSearchingPlayer_mp" : "BlueNickSearchingPlayer_mp"), opponent);

        playToTheEnd(game, blue ? PlayerButtonControlsOps::multiplayer_onebuttonBluemode
                                : PlayerButtonControlsOps::multiplayer_onebuttonRedmode);
        ASSERT_TRUE(game.match().gameEndFlag) << "the match did not end";
        expectDressed(game);
        const bool won = (blue ? game.match().blueTeamScore : game.match().redTeamScore) == 5;
        ASSERT_TRUE(game.until([&] { return !game.client().lastPointsText.empty(); }, 30));
        EXPECT_EQ(game.client().myCurrentlyScore, won ? 1025 : 975);
        EXPECT_NE(game.client().lastPointsText.find(won ? "+ 25" : "- 25"), std::string::npos)
            << game.client().lastPointsText;
        const int gold = won ? 600 : 400; // the room's prize is paid by the end panel's coin animation
        EXPECT_TRUE(game.until([&] { return store.getInt("currentGold_") == gold; }, 10))
            << store.getInt("currentGold_");

        // The next-match button refreshes the statistics; the full board opens on the player's page.
        game.call(ApiClass_Ops::updateLastInfoStatus);
        const std::string points = "POINT: [ffcc00]" + std::to_string(won ? 1025 : 975) + "[-]";
        ASSERT_TRUE(game.until([&] { return game.text("myinfoPoint") == points; }, 30));
        const int rank = game.client().myCurrentlyRank;
        EXPECT_GT(rank, 0);
        game.call(MainScriptOps::openBigLeaderBoardButtonIn);
        const std::string row = "Lobjs" + std::to_string((rank - 1) % 10);
        const std::string mine = "[00ff00]" + std::to_string(rank) + ".[-]";
        ASSERT_TRUE(game.until([&] { return game.text(row) == mine; }, 30)) << game.text(row);
        EXPECT_EQ(game.text("LNobjs" + std::to_string((rank - 1) % 10)), "[00ff00]Kettle & Co[-]");

        // A rematch request cancelled leaves the end panel's button unusable; the next match's confirmation
        // makes it usable again.
        Button& rematch = *game.object("RematchRequestButton").getComponent<Button>();
        game.call(ApiClass_Ops::RematchRequestCanceledButton);
        EXPECT_FALSE(rematch.colliderEnabled);
        game.call(MainScriptOps::MultiGoNextMatch);
        ASSERT_TRUE(game.until([&] { return game.match()._1player; }, 60)) << "the next match never started";
        EXPECT_TRUE(rematch.colliderEnabled);

        const std::string token = store.getString("currentHash");
        for (const std::string& line : logged.lines()) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
            EXPECT_EQ(line.find("hash="), std::string::npos) << line;
        }
    }
}

TEST(OnlineWalk, AMatchLeftByClosingTheGameCostsItsPointsAtTheNextLogin) {
    // A one-second leaver rule: the walk cannot wait half an hour.
    constexpr auto kLeaverTime = std::chrono::seconds(1);
    ServiceProcess service(30, {"--leaver-seconds", std::to_string(kLeaverTime.count())});
    ASSERT_TRUE(service.healthy());
    test::ScratchDir installation;
    {
        OnlineGame game(service.address(), 7, installation.path());
        registerAs(game, "Runaway");
        EXPECT_EQ(game.client().myCurrentlyScore, 1000);
        startRoomMatch(game);
        expectDressed(game);
        game.run(3.0);
        ASSERT_FALSE(game.match().gameEndFlag);
        EXPECT_EQ(game.store().getInt("currentGold_"), 400);
    } // the game is closed mid-match: nothing is reported
    // Whole seconds on the service's clock: past the rule's time on any rounding.
    std::this_thread::sleep_for(2 * kLeaverTime + std::chrono::milliseconds(100));

    log::Capture logged;
    OnlineGame game(service.address(), 7, installation.path());
    ASSERT_TRUE(game.until([&] { return game.online(); }, 30));
    EXPECT_EQ(game.store().getInt("alreadyRegisteredAsUser"), 1) << "the same installation logs in";
    game.call(ApiClass_Ops::startFake);
    ASSERT_TRUE(game.until([&] { return game.text("myinfoPoint") == "POINT: [ffcc00]975[-]"; }, 30))
        << game.text("myinfoPoint");
    EXPECT_EQ(game.client().myCurrentlyScore, 975);
    EXPECT_EQ(game.text("nick_0").empty(), false) << "the short board is refreshed after the penalty";
    EXPECT_EQ(game.store().getInt("currentGold_"), 400) << "the fee of a left match stays spent";
    const std::vector<std::string>& lines = logged.lines();
    auto said = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(said("daha once macdan kacmis. -25 penalty"));
    EXPECT_TRUE(said("ceza başarıyla verildi."));

    // The penalty is paid once: the next statistics show the same points and no leaver mark.
    game.call(ApiClass_Ops::updateLastInfoStatus);
    game.run(2.0);
    ASSERT_TRUE(game.until([&] { return game.http().pendingCount() == 0; }, 30));
    EXPECT_EQ(game.text("myinfoPoint"), "POINT: [ffcc00]975[-]");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("-25 penalty") != std::string::npos; }),
              1);
}

TEST(OnlineWalk, LeagueJoinPlayTheDaysMatchAndSeeItInTheTable) {
    ServiceProcess service(0);
    ASSERT_TRUE(service.healthy());
    log::Capture logged;
    OnlineGame game(service.address());
    auto& cup = *game.object("WorldCupRoot").getComponent<globalWorldCup>();
    ASSERT_TRUE(game.until([&] { return cup.countriesIOC.size() == 48; }, 30));
    game.call(globalWorldCupOps::openWorldCupPanel);
    game.call(globalWorldCupOps::joinToCup);
    EXPECT_EQ(game.store().getInt("isInTheCup"), 0) << "joining needs a chosen country";
    const std::string own = cup.countriesIOC[5];
    game.call(globalWorldCupOps::chooseCountry, own);
    game.run(0.5);
    EXPECT_FALSE(game.object("chooseCountryPanel").activeSelf())
        << "a chooser faded out must not keep taking presses over the league panel";
    game.call(globalWorldCupOps::joinToCup);
    EXPECT_EQ(game.store().getInt("isInTheCup"), 1);
    ASSERT_TRUE(game.until([&] { return !cup.getOpponentTeam().empty(); }, 30));
    ASSERT_TRUE(game.until([&] { return !game.store().getString("sessionID").empty(); }, 30));
    // Whether the day's match is still open depends on the hour; play it only when it is.
    if (game.store().getInt("isTodayMatchAvailable") == 1) {
        game.call(globalWorldCupOps::playTodayMatch);
        ASSERT_TRUE(game.until([&] { return cup.leagueMatchRunning(); }, 30));
        EXPECT_TRUE(game.object("leagueMatchBadge").activeSelf());
        playToTheEnd(game, PlayerButtonControlsOps::oneplayer_onebuttonmode);
        ASSERT_TRUE(game.until([&] { return cup.lastScoreAccepted; }, 30));
        const int blue = game.match().blueTeamScore, red = game.match().redTeamScore;
        const std::string expected = blue > red ? "3" : blue == red ? "1" : "0";
        ASSERT_TRUE(game.until(
            [&] {
                for (size_t i = 0; i < cup.scoreBoardCountryNames.size(); ++i)
                    if (cup.scoreBoardCountryNames[i] == cup.countries[5])
                        return cup.scoreBoardCountryScores[i] == expected;
                return false;
            },
            10))
            << "the result is not in the table";
    }
    const std::string session = game.store().getString("sessionID");
    for (const std::string& line : logged.lines())
        EXPECT_EQ(line.find(session), std::string::npos) << line;
}

} // namespace
} // namespace ok::testing
