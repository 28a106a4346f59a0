// A child process buys outfit after outfit and is killed with SIGKILL at a random moment; afterwards
// the gold and the outfits' lock keys must agree: no gold gone without its outfit, no outfit without
// its gold, and the four slots' locks of an outfit always equal.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "customization/customization_fixture.hpp"
#include "platform/killed_child.hpp"

namespace ok::testing {
namespace {

constexpr int kRounds = 16;
constexpr int kBank = 100000; // plenty for the whole catalogue
constexpr int kOutfits = 40;

std::unique_ptr<Engine> shopEngine(Store& store) {
    auto engine = std::make_unique<Engine>(1);
    engine->setStore(&store);
    engine->registerScene(0, "shop", [](Scene& s) {
        buildMatchFixture(s);
        addCustomization(s);
    });
    engine->loadScene(0);
    for (int i = 0; i < 10; ++i)
        engine->runFrame(kFrame);
    return engine;
}

Customization& shopOf(Engine& engine) {
    return *engine.scene().findAny("MainObj")->getComponent<Customization>();
}

// The shop as a first start leaves it, with a full purse.
void freshShop(Store& store) {
    store.deleteAll();
    store.writeTogether([&] {
        for (Slot slot : kSlots)
            for (int n = 0; n < kOutfits; ++n)
                store.setInt(lockKey(slot, n), n == 0 ? 0 : 1);
        store.setInt("currentGold_", kBank);
        store.setInt("FirstLogin", 1);
    });
}

// Buys the next outfit again and again, telling the parent after each purchase.
[[noreturn]] void buyForever(const std::filesystem::path& file, int progressFd) {
    Store store = Store::open(file);
    auto engine = shopEngine(store);
    Customization& shop = shopOf(*engine);
    for (;;) {
        shop.browse(Slot::BluePivot, 1);
        shop.buy(Slot::BluePivot);
        test::announce(progressFd);
    }
}

TEST(PurchaseCrash, GoldAndLocksAgreeWhateverMomentTheGameIsKilled) {
    test::ScratchDir dir;
    const auto file = dir / "store.sqlite3";
    std::vector<int> prices;
    {
        test::ScratchDir other;
        Store scratch = Store::open(other / "store.sqlite3");
        auto engine = shopEngine(scratch);
        prices = shopOf(*engine).formaFiyatListesiGoldint;
    }
    ASSERT_EQ(prices.size(), size_t(kOutfits));

    std::mt19937 random(7);
    int purchasesSeen = 0;
    int killedMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            Store store = Store::open(file);
            freshShop(store);
        }
        // Killed some purchases in, at a random moment of the ones that follow.
        const int purchases = std::uniform_int_distribution<>(1, kOutfits - 8)(random);
        const std::chrono::microseconds pause(std::uniform_int_distribution<>(0, 300)(random));
        const test::KilledChild child =
            test::killAfter(purchases, pause, [&](int fd) { buyForever(file, fd); });
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(child.reachedKillPoint) << "the child stopped buying";
        ASSERT_TRUE(child.killed);

        Store store = Store::open(file);
        int spent = 0, owned = 0;
        for (int n = 0; n < kOutfits; ++n) {
            const int locks = store.getInt(lockKey(Slot::BluePivot, n));
            for (Slot slot : kSlots)
                ASSERT_EQ(store.getInt(lockKey(slot, n)), locks) << "round " << round << ", outfit " << n;
            if (n > 0 && locks == 0) {
                spent += prices[n];
                ++owned;
            }
        }
        ASSERT_EQ(store.getInt("currentGold_") + spent, kBank)
            << "round " << round << ": gold and outfits disagree";
        const int worn = store.getInt("sira_bluepivot");
        EXPECT_EQ(store.getInt(lockKey(Slot::BluePivot, worn)), 0)
            << "wears outfit " << worn << " without owning it";
        purchasesSeen += owned;
        killedMidway += owned > 0 && owned < kOutfits - 1;
    }
    EXPECT_GT(purchasesSeen, 0) << "no purchase happened before any kill";
    EXPECT_GT(killedMidway, 0) << "no kill fell in the middle of the purchases";
}

} // namespace
} // namespace ok::testing
