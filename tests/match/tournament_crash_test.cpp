// A child process plays cup 1 to the title again and again on one store file, by the rules alone or
// through the game's screens with both claims of each title pressed, telling the parent after each
// claim, and is killed with SIGKILL at a random moment. Whatever the moment, the stored gold is the
// start, less the fee of a cup still in progress, plus the champion's reward once for each claim made:
// never a fee without its cup, a reward twice, or a reward without the cup's end.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "ads/economy_game.hpp"
#include "assets/textures.hpp"
#include "match/TournamentCup.hpp"
#include "platform/killed_child.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

constexpr int kStartGold = 100;

using CupPlayer = std::function<void(const std::filesystem::path& file, int progressFd)>;

// The cup's rules alone, as fast as they go.
[[noreturn]] void winCupsByTheRules(const std::filesystem::path& file, int progressFd) {
    Store store = Store::open(file);
    Random play(3);
    for (;;) {
        cup::enter(store, 1);
        cup::pickCountry(store, play, tournamentCountries(), "FRA");
        for (int match : {1, 2}) {
            cup::startMatch(store, play, match);
            store.setInt("tournamentMatchStatus", match);
            cup::recordResult(store, play, true);
        }
        if (cup::claimReward(store) != 0) test::announce(progressFd);
    }
}

// The game's screens: each title's two claims pressed at once, the end-of-match panel's and the
// fixture's in turn first.
[[noreturn]] void winCupsThroughBothClaims(const std::filesystem::path& file, int progressFd) {
    testing::EconomyGame g(file);
    for (bool endOfMatchFirst = true;; endOfMatchFirst = !endOfMatchFirst) {
        g.call(MainScriptOps::tournament_1);
        g.engine().operations().call(MainScriptOps::pickCountry, Value(std::string("FRA")));
        for (int match : {1, 2}) {
            g.store().setInt("isThisTournamentMatch", 1);
            g.store().setInt("tournamentMatchStatus", match);
            g.call(MainScriptOps::redWinsTournament_InFunction);
        }
        const OperationName endOfMatch = MainScriptOps::getRewardAfterSecondWin;
        const OperationName fixture = MainScriptOps::getRewardClaimTournament;
        g.call(endOfMatchFirst ? endOfMatch : fixture);
        g.call(endOfMatchFirst ? fixture : endOfMatch);
        test::announce(progressFd);
        g.frames(1);
        g.main().canClaimGold = true; // the claim lock's 3 s, skipped so that most of the time is claims
    }
}

void killAtRandomMoments(const CupPlayer& player, int rounds, int maxPauseMicroseconds) {
    test::ScratchDir dir;
    const auto file = dir / "store.sqlite3";
    const cup::CupTerms& terms = cup::termsOf(1);
    std::mt19937 random(5);
    for (int round = 0; round < rounds; ++round) {
        {
            Store fresh = Store::open(file);
            fresh.deleteAll();
            fresh.setInt("FirstLogin", 1);
            fresh.setInt("currentGold_", kStartGold);
        }
        // Killed some claims in, at a random moment of the ones that follow.
        const int before = std::uniform_int_distribution<>(1, 8)(random);
        const std::chrono::microseconds pause(
            std::uniform_int_distribution<>(0, maxPauseMicroseconds)(random));
        const test::KilledChild child = test::killAfter(before, pause, [&](int fd) { player(file, fd); });
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(child.reachedKillPoint);
        const int announced = child.announced; // with the claims announced before the kill

        Store store = Store::open(file);
        const bool inCup = store.getInt("is_in_tournament") == 1;
        EXPECT_EQ(store.getInt("whichTournament"), inCup ? 1 : 0) << "round " << round;
        const int net = store.getInt("currentGold_") + (inCup ? terms.fee : 0) - kStartGold;
        const int perCup = terms.champion - terms.fee;
        EXPECT_EQ(net % perCup, 0) << "round " << round << ": a part of a claim or entry was kept";
        const int claims = net / perCup;
        EXPECT_TRUE(claims == announced || claims == announced + 1)
            << "round " << round << ": " << claims << " claims stored, " << announced << " announced";
        // The restarted game pays what the cup left open owes, once.
        cup::claimReward(store);
        EXPECT_EQ(cup::claimReward(store), 0) << "round " << round;
    }
}

TEST(CupCrash, AKillAtAnyMomentNeverPaysTwiceOrLosesACup) {
    killAtRandomMoments(winCupsByTheRules, 30, 3000);
}

TEST(CupCrash, AKillDuringEitherClaimOfAResultNeverPaysItTwice) {
    killAtRandomMoments(winCupsThroughBothClaims, 60, 3000);
}

} // namespace
} // namespace ok
