// One seed's full headless match report, pinned. It fails when play changes (the ball, the players,
// the computer, match flow, the play random stream) and must stay green when only presentation
// changes: clips, sparks, vehicles and camera shake draw from their own stream.
//
// When play changes on purpose, refresh the expected reports from the game itself, dropping
// "wall_seconds":
//   build/orvand-kettle --headless --mode cpu-vs-cpu --seed 7 --report --data-dir "$(mktemp -d)"
//   build/orvand-kettle --headless --mode one-player --seed 7 --report --data-dir "$(mktemp -d)"
// and check the new figures still make sense (scripts/match-table) before pasting them here.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/headless_match.hpp"

namespace ok::testing {
namespace {

constexpr unsigned long long kSeed = 7;

nlohmann::ordered_json playedReport(const std::string& mode) {
    Options options;
    options.mode = mode;
    return HeadlessMatch(kSeed).play(options);
}

TEST(PinnedMatchReport, SeedSevenPlaysTheSameMatchInEveryMode) {
    struct Case {
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"cpu-vs-cpu", R"(
{"mode":"cpu-vs-cpu","seed":7,"blue":5,"red":1,"winner":"blue","game_seconds":37.99000199697912,"goals":[
{"t":6.516667006537318,"team":"blue","kind":"punch"},
{"t":14.156667407602072,"team":"blue","kind":"punch"},
{"t":20.16333439014852,"team":"blue","kind":"punch"},
{"t":29.020001521334052,"team":"red","kind":"ball"},
{"t":34.67666848562658,"team":"blue","kind":"punch"},
{"t":37.73333531431854,"team":"blue","kind":"ball"}
],"outs":0,"knockdowns":4,"upright_fraction":0.9593211377172723,"gold":0})"},
        {"one-player", R"(
{"mode":"one-player","seed":7,"blue":5,"red":2,"winner":"blue","game_seconds":42.44666889868677,"goals":[
{"t":3.1166668292135,"team":"blue","kind":"punch"},
{"t":9.573333835229278,"team":"red","kind":"punch"},
{"t":15.963334171101451,"team":"blue","kind":"punch"},
{"t":24.070001263171434,"team":"red","kind":"punch"},
{"t":28.7600015103817,"team":"blue","kind":"punch"},
{"t":37.1333352830261,"team":"blue","kind":"punch"},
{"t":42.19000221602619,"team":"blue","kind":"punch"}
],"outs":0,"knockdowns":7,"upright_fraction":0.9607775047483121,"gold":50})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Compared as indented text, so that a failure shows which field moved.
        EXPECT_EQ(playedReport(c.mode).dump(2), nlohmann::ordered_json::parse(c.expected).dump(2));
    }
}

} // namespace
} // namespace ok::testing
