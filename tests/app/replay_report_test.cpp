// Instant replays hold the engine's frames while they play, so a match with them is the same match:
// every seed's report with replays on equals its report with them off, wall time aside.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/headless_match.hpp"
#include "platform/scene.hpp"
#include "presentation/GoalReplay.hpp"

namespace ok::testing {
namespace {

struct Played {
    nlohmann::ordered_json report;
    int replaysShown = 0;
};

Played play(const std::string& mode, unsigned long long seed, bool replays) {
    HeadlessMatch match(seed);
    Options options;
    options.mode = mode;
    options.replays = replays;
    Played played;
    played.report = match.play(options);
    if (GameObject* o = match.engine.scene().findAny("ReplayObj"))
        played.replaysShown = o->getComponent<GoalReplay>()->replaysShown();
    return played;
}

TEST(ReplayReport, ReplaysChangeNoMatch) {
    for (const char* mode : {"cpu-vs-cpu", "one-player"}) {
        for (unsigned long long seed : {1ull, 2ull, 5ull, 9ull}) {
            SCOPED_TRACE(std::string(mode) + " seed " + std::to_string(seed));
            const Played off = play(mode, seed, false);
            const Played on = play(mode, seed, true);
            EXPECT_EQ(on.report.dump(1), off.report.dump(1));
            EXPECT_EQ(off.replaysShown, 0);
            // Every goal got its replay (two goals in one display share the first one's).
            EXPECT_GT(on.replaysShown, 0);
            EXPECT_LE(on.replaysShown, static_cast<int>(on.report["goals"].size()));
        }
    }
}

} // namespace
} // namespace ok::testing
