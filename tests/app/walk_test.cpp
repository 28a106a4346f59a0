// The walk of a new player through the whole game (tests/app/walk.script), played headless through
// --input-script: it quits through the confirmation with exit 0 and leaves every choice in the store.
#include <gtest/gtest.h>

#include <fstream>

#include "app/game_process.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

const std::filesystem::path kWalk = std::filesystem::path(OK_SOURCE_DIR) / "tests/app/walk.script";

TEST(Walk, ANewPlayersWalkEndsThroughTheQuitConfirmationWithEveryChoiceStored) {
    test::ScratchDir data;
    const auto run = [&](const std::filesystem::path& script) {
        return test::runGameProcess({"--headless", "--data-dir", data.path().string(), "--input-script",
                                     script.string(), "--frames", "5000"});
    };
    const test::GameRun walk = run(kWalk);
    ASSERT_EQ(walk.exitCode, 0) << walk.err;
    {
        Store store = Store::open(data / std::string(kStoreFileName));
        EXPECT_EQ(store.getInt("currentGold_"), 50) << "150 at the start, 100 for the outfit";
        EXPECT_EQ(store.getInt("sira_bluepivot"), 1) << "the bought outfit is the one worn";
        for (const char* lock : {"formalarLockStatusBluePivot1", "formalarLockStatusBlueGuard1",
                                 "formalarLockStatusRedPivot1", "formalarLockStatusRedGuard1"})
            EXPECT_EQ(store.getInt(lock), 0) << lock;
        EXPECT_EQ(store.getInt("formalarLockStatusBluePivot2"), 1);
        EXPECT_EQ(store.getInt("powerUpStatus_"), 1);
        EXPECT_EQ(store.getInt("weatherStatus_"), 1);
        EXPECT_EQ(store.getInt("musicToggleStatus"), 1);
        EXPECT_EQ(store.getInt("effectToggleStatus"), 1);
        EXPECT_EQ(store.getInt("twoButtonsToggleStatus"), 0);
        EXPECT_EQ(store.getInt("endlessToggleStatus"), 1);
        EXPECT_EQ(store.getInt("replaysToggleStatus"), 1);
        EXPECT_EQ(store.getInt("keepersJumpToggleStatus"), 1);
        EXPECT_EQ(store.getInt("currentCam_"), 1);
    }

    // A second start keeps all of it and gives no starting gold again; Escape twice quits at once.
    const auto quit = data / "quit.script";
    // The first Escape closes the daily gold, which a second start offers again: it was never claimed.
    std::ofstream(quit) << "30 key Escape\n40 key Escape\n50 key Escape\n";
    const test::GameRun again = run(quit);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    Store store = Store::open(data / std::string(kStoreFileName));
    EXPECT_EQ(store.getInt("currentGold_"), 50);
    EXPECT_EQ(store.getInt("sira_bluepivot"), 1);
    EXPECT_EQ(store.getInt("weatherStatus_"), 1);
}

// The menu takes a press in the first frame after the game scene opens (frame 3 headless): nothing
// invisible lies over it while the start-up settles.
TEST(Walk, TheMainMenuTakesPressesFromItsFirstFrame) {
    test::ScratchDir data;
    const auto script = data / "early.script";
    std::ofstream(script) << "4 click -220 110\n";
    {
        // Today's daily gold already taken: its panel would rightly lie over the menu.
        Store store = Store::open(data / std::string(kStoreFileName));
        store.setInt("LastRewardTime", 1000000);
    }
    const test::GameRun r = test::runGameProcess({"--headless", "--data-dir", data.path().string(),
                                                  "--input-script", script.string(), "--frames", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Store store = Store::open(data / std::string(kStoreFileName));
    EXPECT_TRUE(store.hasKey("sira_bluepivot2")) << "the one-player button did not open the customise screen";
}

} // namespace
} // namespace ok
