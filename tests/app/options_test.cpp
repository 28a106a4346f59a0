// The command line of the built game: every option it cannot honour is a one-line error and exit 2,
// and the options that used to be ignored now do what the README says.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "platform/store.hpp"

#include "app/game_process.hpp"
#include "platform/store.hpp"

namespace ok {
namespace {

using test::GameRun;
using test::runGameProcess;

// Starts the real game as a separate process for each run() and judges it from outside: the exit
// code, both output streams and the store file it leaves behind.
class OptionsTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so tests never share a folder, while
    // the runs inside one test do and find what the earlier run stored.
    test::ScratchDir data;
    // A data folder is always given, so an option taken by mistake never touches the real one.
    GameRun run(std::vector<std::string> options) {
        // The list is taken by value, so the caller's copy stays as it was. The folder goes last,
        // so an option that needs a value must be given one, or --data-dir would stand in its
        // place. The row with an empty --data-dir therefore carries the option twice and must
        // still fail.
        options.insert(options.end(), {"--data-dir", data.path().string()});
        return runGameProcess(options);
    }
};

TEST_F(OptionsTest, EachBadOptionIsOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> options;
        std::string named; // the option the message must name
    };
    // Numbers are tried just past their limits: the second seed is one above the largest 64-bit
    // value, and 1e400 is beyond a double, which ends near 1.8e308. Rows with a good value but no
    // --mode, such as --max-game-seconds 5, are refused for the combination. The mode with a line
    // break in it checks that a value cannot split the message in two. The missing script is named
    // by its file, not by its option.
    const Case cases[] = {
        {{"--headless", "--seed", "-1"}, "--seed"},
        {{"--headless", "--seed", "18446744073709551616"}, "--seed"}, // 2^64
        {{"--headless", "--seed", "99999999999999999999999"}, "--seed"},
        {{"--headless", "--seed", ""}, "--seed"},
        {{"--headless", "--seed", "0x10"}, "--seed"},
        {{"--headless", "--seed", " 7"}, "--seed"},
        {{"--headless", "--frames", "-5"}, "--frames"},
        {{"--headless", "--frames", "0"}, "--frames"},
        {{"--headless", "--frames", "1.5"}, "--frames"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--max-game-seconds", "nan"}, "--max-game-seconds"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--max-game-seconds", "inf"}, "--max-game-seconds"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--max-game-seconds", "0"}, "--max-game-seconds"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--max-game-seconds", "-3"}, "--max-game-seconds"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--max-game-seconds", "1e400"}, "--max-game-seconds"},
        {{"--headless", "--max-game-seconds", "5"}, "--max-game-seconds"},
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--screenshot", "shot.png", "--at-frame", "-1"}, "--at-frame"},
        {{"--at-frame", "5"}, "--at-frame"},
        {{"--headless", "--perf-report"}, "--perf-report"},
        {{"--headless", "--report"}, "--report"},
        {{"--mode", "cpu-vs-cpu", "--report"}, "--report"}, // a window run writes no report
        {{"--headless", "--mode", "penalty"}, "--mode"},
        {{"--headless", "--mode", "cpu-vs-cpu\nsecond line"}, "--mode"},
        {{"--headless", "--data-dir", ""}, "--data-dir"},
        {{"--headless", "--no-such-option"}, "--no-such-option"},
        {{"--headless", "--power-ups", "on"}, "--power-ups"}, // match settings need a match
        {{"--headless", "--weather", "rain"}, "--weather"},
        {{"--headless", "--endless"}, "--endless"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--power-ups", "yes"}, "--power-ups"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--weather", "fog"}, "--weather"},
        {{"--headless", "--replays", "on"}, "--replays"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--replays", "yes"}, "--replays"},
        {{"--headless", "--keepers-jump", "on"}, "--keepers-jump"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--keepers-jump", "yes"}, "--keepers-jump"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--show-power-up", "GREENpowerupNothing"}, "--show-power-up"},
        {{"--headless", "--log-level", "verbose"}, "--log-level"},
        {{"--headless", "--input-script", ""}, "--input-script"},
        {{"--headless", "--input-script", "no-such-script.txt"}, "no-such-script.txt"},
        {{"--headless", "--mode", "cpu-vs-cpu", "--input-script", "walk.txt"}, "--input-script"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets keep blank values visible in a failure: an empty seed shows as [--headless]
        // [--seed] [].
        for (const std::string& o : c.options)
            shown += "[" + o + "] ";
        SCOPED_TRACE(shown);
        const GameRun r = run(c.options);
        EXPECT_EQ(r.exitCode, 2);
        // Good runs write their report to standard output, so a refused command must leave it
        // empty.
        EXPECT_EQ(r.out, "");
        // Exactly one line break: none means an unfinished line, two or more a message that ran
        // on.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(r.err.rfind("orvand-kettle: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

TEST_F(OptionsTest, SeedsCoverTheWholeUnsignedRange) {
    // Both ends of the 64-bit range; one more than the second is refused in the table above. Three
    // frames keep the runs short.
    for (const char* seed : {"0", "18446744073709551615"}) {
        const GameRun r = run({"--headless", "--seed", seed, "--frames", "3"});
        EXPECT_EQ(r.exitCode, 0) << seed << ": " << r.err;
    }
}

// --frames with --mode stops the match after that many of its frames and still reports it.
TEST_F(OptionsTest, FramesLimitAMatchRun) {
    const GameRun r =
        run({"--headless", "--mode", "cpu-vs-cpu", "--seed", "3", "--frames", "90", "--report"});
    // Stops here on failure, since parsing output without a report would throw and hide the
    // message in r.err.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto report = nlohmann::json::parse(test::lastLine(r.out));
    // 90 frames at 60 a second are 1.5 s. The tolerance of 1 ms absorbs rounding yet is far below
    // one frame, about 16.7 ms, so a run one frame too long or too short fails.
    EXPECT_NEAR(report["game_seconds"].get<double>(), 90.0 / 60.0, 1e-3);
    EXPECT_TRUE(report["winner"].is_null());
}

// The match settings reach the match: collected pickups are reported only with power-ups on, and the
// settings are stored as the match-settings panel stores them.
TEST_F(OptionsTest, MatchSettingsSetUpTheRun) {
    // An endless match has no winning score to stop it, so the run needs the cap of 120 s.
    const GameRun on = run({"--headless", "--mode", "cpu-vs-cpu", "--seed", "1", "--report", "--power-ups",
                            "on", "--weather", "snow", "--endless", "--max-game-seconds", "120"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    const auto report = nlohmann::json::parse(test::lastLine(on.out));
    ASSERT_TRUE(report["power_ups"].is_array());
    // Without a pickup the loop below would check nothing and pass.
    ASSERT_FALSE(report["power_ups"].empty());
    for (const auto& p : report["power_ups"]) {
        EXPECT_GT(p["t"].get<double>(), 0);
        EXPECT_NE(p["kind"].get<std::string>().find("powerup"), std::string::npos);
        EXPECT_TRUE(p["team"].is_null() || p["team"] == "blue" || p["team"] == "red");
    }
    EXPECT_TRUE(report["winner"].is_null()) << "an endless match does not end at 5";
    {
        // The inner block lets go of the store before the next game process opens the same file.
        Store store = Store::open(data / "store.sqlite3");
        // This status runs the other way round from endlessToggleStatus: 0 is on and 1 is off, as
        // the second run shows.
        EXPECT_EQ(store.getInt("powerUpStatus_"), 0);
        EXPECT_EQ(store.getInt("weatherStatus_"), 2);
        EXPECT_EQ(store.getInt("endlessToggleStatus"), 1);
    }

    // The same data folder: a run that names no settings plays the plain match and says nothing of pickups.
    const GameRun off = run({"--headless", "--mode", "cpu-vs-cpu", "--seed", "1", "--report"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    const auto plain = nlohmann::json::parse(test::lastLine(off.out));
    EXPECT_FALSE(plain.contains("power_ups"));
    EXPECT_FALSE(plain["winner"].is_null());
    Store store = Store::open(data / "store.sqlite3");
    // The defaults must overwrite what the first run left here, not merely be used for play: 0, 2
    // and 1 become 1, 0 and 0.
    EXPECT_EQ(store.getInt("powerUpStatus_"), 1);
    EXPECT_EQ(store.getInt("weatherStatus_"), 0);
    EXPECT_EQ(store.getInt("endlessToggleStatus"), 0);
}

TEST_F(OptionsTest, ABadInputScriptLineIsNamed) {
    const auto script = data / "walk.txt";
    std::ofstream(script) << "5 key Escape\n6 klick 1 2\n";
    const GameRun r = run({"--headless", "--input-script", script.string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("walk.txt line 2: "), std::string::npos) << r.err;
}

TEST_F(OptionsTest, LogLevelChoosesTheLinesWritten) {
    struct Case {
        const char* level;
        bool debug, info;
    };
    for (const Case& c :
         {Case{"debug", true, true}, Case{"info", false, true}, Case{"error", false, false}}) {
        // Thirty frames must bring at least one debug and one info line, or the rows that expect
        // them fail.
        const GameRun r = run({"--headless", "--frames", "30", "--log-level", c.level});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Compares presence with expectation, so a missing line fails as well as an unwanted one.
        EXPECT_EQ(r.err.find("[debug]") != std::string::npos, c.debug) << c.level << ": " << r.err;
        EXPECT_EQ(r.err.find("[info]") != std::string::npos, c.info) << c.level << ": " << r.err;
    }
}

// The keypad plus key wipes the saved data only in a development run; the key goes through the same
// input as a person's press.
TEST_F(OptionsTest, DevelopmentKeysActOnlyWithDev) {
    const auto script = data / "wipe.txt";
    // The press comes at frame 40 of 60, after the start-up and with frames left for the game to
    // act on it.
    std::ofstream(script) << "40 key Keypad +\n";
    for (bool dev : {false, true}) {
        std::vector<std::string> options = {"--headless", "--frames", "60", "--input-script",
                                            script.string()};
        if (dev) options.push_back("--dev");
        const GameRun r = run(options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Store store = Store::open(data / std::string(kStoreFileName));
        // An ordinary run on an empty store leaves this key behind; in the --dev run the wipe must
        // have removed it.
        EXPECT_EQ(store.hasKey("firstStartStatus"), !dev) << (dev ? "--dev" : "no --dev");
        // Empties the store so that the --dev pass does not start with the first pass's data.
        store.deleteAll();
    }
}

} // namespace
} // namespace ok
