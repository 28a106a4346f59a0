// The keepers-jump setting: off it plays today's matches, and the report counts saves only when a run
// chose the setting.
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "app/headless_match.hpp"

namespace ok::testing {
namespace {

// An empty keepersJump means the run chose nothing, which the report treats differently from
// false. Each call has its own engine and scratch store, so no run affects the next.
nlohmann::ordered_json play(unsigned long long seed, std::optional<bool> keepersJump) {
    Options options;
    options.mode = "cpu-vs-cpu";
    options.keepersJump = keepersJump;
    return HeadlessMatch(seed).play(options);
}

TEST(KeepersReport, OffPlaysTodaysMatchAndOnlyAChosenSettingCountsSaves) {
    int savesWithKeepersJumping = 0;
    for (unsigned long long seed : {1ull, 4ull}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const nlohmann::ordered_json unset = play(seed, std::nullopt);
        nlohmann::ordered_json off = play(seed, false);
        const nlohmann::ordered_json on = play(seed, true);
        EXPECT_FALSE(unset.contains("keeper_saves"));
        ASSERT_TRUE(off.contains("keeper_saves"));
        ASSERT_TRUE(on.contains("keeper_saves"));
        // Summed over both seeds, so one match without a save does not fail the test.
        savesWithKeepersJumping += on["keeper_saves"].get<int>();
        // Removed because the unset run lacks this field; the rest must then match character for
        // character.
        off.erase("keeper_saves");
        EXPECT_EQ(off.dump(1), unset.dump(1));
        EXPECT_NE(on["goals"].dump(), unset["goals"].dump()) << "jumping keepers change the match";
    }
    EXPECT_GT(savesWithKeepersJumping, 0);
}

} // namespace
} // namespace ok::testing
