// A child process plays cup 1 to the title again and again on one store file, telling the parent after
// each claim, and is killed with SIGKILL at a random moment. Whatever the moment, the stored gold is the
// start, less the fee of a cup still in progress, plus the champion's reward once for each claim made:
// never a fee without its cup, a reward twice, or a reward without the cup's end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "../platform/scratch_dir.hpp"
#include "assets/textures.hpp"
#include "match/TournamentCup.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

constexpr int kStartGold = 100;
constexpr int kRounds = 30;

[[noreturn]] void winCupsForever(const std::filesystem::path& file, int progressFd) {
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
        if (cup::claimReward(store) != 0) {
            const char claimed = 'C';
            if (write(progressFd, &claimed, 1) != 1) _exit(1);
        }
    }
}

TEST(CupCrash, AKillAtAnyMomentNeverPaysTwiceOrLosesACup) {
    test::ScratchDir dir;
    const auto file = dir / "store.sqlite3";
    const cup::CupTerms& terms = cup::termsOf(1);
    std::mt19937 random(5);
    for (int round = 0; round < kRounds; ++round) {
        {
            Store fresh = Store::open(file);
            fresh.deleteAll();
            fresh.setInt("currentGold_", kStartGold);
        }
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            winCupsForever(file, progress[1]);
        }
        close(progress[1]);
        // Killed some claims in, at a random moment of the ones that follow.
        const int before = std::uniform_int_distribution<>(1, 8)(random);
        int announced = 0;
        char byte = 0;
        for (; announced < before; ++announced)
            ASSERT_EQ(read(progress[0], &byte, 1), 1);
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<>(0, 3000)(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(progress[0], &byte, 1) == 1) // the claims announced before the kill
            ++announced;
        close(progress[0]);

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

} // namespace
} // namespace ok
