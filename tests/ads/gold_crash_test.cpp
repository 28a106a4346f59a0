// A child process wins, claims the daily gold and watches rewarded clips again and again, telling the
// parent after each payment, and is killed with SIGKILL at a random moment. The stored gold must be
// exactly what the announced payments add up to, or that plus the one in flight: never a part of one,
// never one twice. A restart on the same store then pays nothing more.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "ads/economy_game.hpp"
#include "platform/killed_child.hpp"

namespace ok::testing {
namespace {

constexpr int kRounds = 12;
constexpr int kWin = 50;
// The daily ladder as the scene sets it; the child claims on consecutive days.
const std::vector<int> kLadder = {50, 75, 100, 150, 250};

enum Payment : char { kWinPaid = 'W', kDailyPaid = 'D', kVideoPaid = 'V' };
constexpr Payment kOrder[] = {kWinPaid, kDailyPaid, kVideoPaid};

int amountOf(Payment p, int dailyClaimsBefore) {
    switch (p) {
    case kWinPaid:
        return kWin;
    case kDailyPaid:
        return kLadder[static_cast<size_t>(std::min<int>(dailyClaimsBefore, int(kLadder.size()) - 1))];
    case kVideoPaid:
        return GoldRewards::kVideoReward;
    }
    return 0;
}

[[noreturn]] void earnForever(const std::filesystem::path& file, int progressFd) {
    EconomyGame game(file);
    game.useScriptedAdverts();
    game.scripted.ready.insert(kRewardedPlacement);
    for (;;) {
        game.main().startRoutine(MainScriptRoutines::gainGoldAnim, kWin);
        test::announce(progressFd, kWinPaid);
        game.frames(2);
        game.clockSeconds += kDay;
        game.call(DailyRewardsOps::claimDailyReward);
        test::announce(progressFd, kDailyPaid);
        game.frames(2);
        game.call(MainScriptOps::admVidShow);
        game.scripted.report(ShowResult::Finished);
        test::announce(progressFd, kVideoPaid);
        game.frames(2);
    }
}

TEST(GoldCrash, NoPaymentIsLostOrDoubledWhateverMomentTheGameIsKilled) {
    test::ScratchDir dir;
    const auto file = dir / "store.sqlite3";
    std::mt19937 random(11);
    for (int round = 0; round < kRounds; ++round) {
        Store::open(file).deleteAll();
        // Killed some payments in, at a random moment of the ones that follow.
        const int payments = std::uniform_int_distribution<>(1, 14)(random);
        const std::chrono::microseconds pause(std::uniform_int_distribution<>(0, 400)(random));
        const test::KilledChild child =
            test::killAfter(payments, pause, [&](int fd) { earnForever(file, fd); });
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(child.reachedKillPoint) << "the child stopped earning";
        ASSERT_TRUE(child.killed);
        // Every payment the child announced, the early ones and those announced before it died.
        const int announced = child.announced;

        int expected = 150, dailyClaims = 0;
        for (int i = 0; i < announced; ++i) {
            expected += amountOf(kOrder[i % 3], dailyClaims);
            dailyClaims += kOrder[i % 3] == kDailyPaid;
        }
        // The payment in flight when the kill came is stored whole or not at all.
        Store store = Store::open(file);
        const int gold = store.getInt("currentGold_");
        const Payment next = kOrder[announced % 3];
        const bool inFlightStored = gold == expected + amountOf(next, dailyClaims);
        const bool matched = gold == expected || inFlightStored;
        const int inFlightDaily = inFlightStored && next == kDailyPaid;
        ASSERT_TRUE(matched) << "round " << round << ": gold " << gold << " is no sum of whole payments";
        const int claims = dailyClaims + inFlightDaily;
        EXPECT_EQ(store.getInt("LastReward"), std::min<int>(claims, int(kLadder.size())))
            << "round " << round << ": the daily keys disagree with its gold";

        // Nothing replays on a restart.
        EconomyGame again(file);
        again.seconds(4);
        EXPECT_EQ(again.gold_(), gold) << "round " << round;
    }
}

} // namespace
} // namespace ok::testing
