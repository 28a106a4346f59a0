// The walk of a new player through the whole game (tests/app/walk.script), played headless through
// --input-script: it quits through the confirmation with exit 0 and leaves every choice in the store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/game_process.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

// From the source folder, not __FILE__: with a shared compiler cache that is relative to the build folder.
const std::filesystem::path kWalk = std::filesystem::path(OK_SOURCE_DIR) / "tests/app/walk.script";
const std::filesystem::path kCupWalk = std::filesystem::path(OK_SOURCE_DIR) / "tests/app/cup_walk.script";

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

// The seed a walk was found with, from its "# --seed N" line (scripts/cup-walk writes it).
std::string seedOf(const std::filesystem::path& script) {
    std::ifstream in(script);
    const std::string marker = "# --seed ";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(marker)) return line.substr(marker.size());
    return "";
}

// A new player's first cup (tests/app/cup_walk.script): entered, both matches won by the script's taps on
// its seed, the champion's reward claimed; the game quits with exit 0 and the store holds the gold and
// the second cup unlocked, with no cup left in progress. When play changes, scripts/cup-walk finds a
// new walk.
TEST(Walk, ANewPlayerWinsTheFirstCupAndUnlocksTheSecond) {
    const std::string seed = seedOf(kCupWalk);
    ASSERT_FALSE(seed.empty()) << kCupWalk << " names no seed";
    test::ScratchDir data;
    const test::GameRun walk =
        test::runGameProcess({"--headless", "--seed", seed, "--data-dir", data.path().string(),
                              "--input-script", kCupWalk.string(), "--frames", "20000"});
    ASSERT_EQ(walk.exitCode, 0) << walk.err;
    Store store = Store::open(data / std::string(kStoreFileName));
    EXPECT_EQ(store.getInt("currentGold_"), 300) << "150 at the start, 100 for the cup, 250 for the title";
    EXPECT_EQ(store.getInt("tournament_1completed_1time"), 1);
    EXPECT_EQ(store.getInt("tournament_2completed_1time"), 0);
    EXPECT_EQ(store.getInt("is_in_tournament"), 0);
    EXPECT_EQ(store.getInt("whichTournament"), 0);
}

// A script plays the same game in a window as headless: the same draws (the opponents, the other
// semi-final) and the same match, to the goal, 1,400 frames into the cup walk (three goals by then).
TEST(Walk, AScriptPlaysTheSameMatchInAWindowAsHeadless) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for the window run";
    const auto storeAfter = [](bool headless) {
        test::ScratchDir data;
        std::vector<std::string> options{
            "--seed",         seedOf(kCupWalk),  "--data-dir", data.path().string(),
            "--input-script", kCupWalk.string(), "--frames",   "1400"};
        if (headless) options.insert(options.begin(), "--headless");
        const test::GameRun run = test::runGameProcess(options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Store store = Store::open(data / std::string(kStoreFileName));
        std::map<std::string, int> kept;
        for (const char* key : {"oppCountry_id1", "oppCountry_id2", "oppCountry_id3", "sagAltKazanan",
                                "blueScorePref", "redScorePref", "currentGold_"})
            kept[key] = store.getInt(key);
        return kept;
    };
    const auto headless = storeAfter(true);
    EXPECT_GT(headless.at("blueScorePref") + headless.at("redScorePref"), 0) << "no goal to compare";
    EXPECT_EQ(storeAfter(false), headless);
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

// A pad alone, headless: the d-pad and a face button close the promotion of our other game, open the
// settings from the gear, go down to the replay switch and turn it on.
TEST(Walk, APadAloneSwitchesReplaysOnInTheSettings) {
    test::ScratchDir data;
    const auto script = data / "pad.script";
    std::ofstream(script) << "60 pad 0 dpdown\n62 pad 0 dpup\n64 pad 0 a\n"
                             "100 pad 0 dpright\n102 pad 0 dpright\n104 pad 0 a\n"
                             "140 pad 0 dpdown\n142 pad 0 dpdown\n144 pad 0 dpdown\n146 pad 0 dpdown\n"
                             "150 pad 0 a\n";
    {
        Store store = Store::open(data / std::string(kStoreFileName));
        store.setInt("LastRewardTime", 1000000); // no daily gold over the menu
    }
    const test::GameRun r = test::runGameProcess({"--headless", "--data-dir", data.path().string(),
                                                  "--input-script", script.string(), "--frames", "200"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Store store = Store::open(data / std::string(kStoreFileName));
    EXPECT_EQ(store.getInt("replaysToggleStatus"), 1);
    EXPECT_EQ(store.getInt("endlessToggleStatus"), 0) << "the switch above it stays off";
}

} // namespace
} // namespace ok
