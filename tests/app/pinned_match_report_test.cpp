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
{"mode":"cpu-vs-cpu","seed":7,"blue":4,"red":5,"winner":"red","game_seconds":117.47667281702161,"goals":[
{"t":6.483333671465516,"team":"blue","kind":"punch"},
{"t":21.44000112079084,"team":"blue","kind":"punch"},
{"t":28.59666816331446,"team":"red","kind":"ball"},
{"t":42.85333557613194,"team":"red","kind":"punch"},
{"t":82.69333765655756,"team":"red","kind":"punch"},
{"t":98.13333846442401,"team":"red","kind":"punch"},
{"t":102.59000536613166,"team":"blue","kind":"punch"},
{"t":106.18000555597246,"team":"blue","kind":"ball"},
{"t":117.22000613436103,"team":"red","kind":"ball"}
],"outs":2,"knockdowns":6,"upright_fraction":0.9905042188248785,"gold":0})"},
        {"one-player", R"(
{"mode":"one-player","seed":7,"blue":3,"red":5,"winner":"red","game_seconds":42.92000225931406,"goals":[
{"t":3.1166668292135,"team":"blue","kind":"punch"},
{"t":7.723333738744259,"team":"red","kind":"punch"},
{"t":13.963334066793323,"team":"red","kind":"punch"},
{"t":20.136667724698782,"team":"blue","kind":"punch"},
{"t":24.693334631621838,"team":"red","kind":"punch"},
{"t":30.083334915339947,"team":"blue","kind":"ball"},
{"t":37.24000195786357,"team":"red","kind":"punch"},
{"t":42.66333557665348,"team":"red","kind":"punch"}
],"outs":1,"knockdowns":7,"upright_fraction":0.9659026743532336,"gold":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Compared as indented text, so that a failure shows which field moved.
        EXPECT_EQ(playedReport(c.mode).dump(2), nlohmann::ordered_json::parse(c.expected).dump(2));
    }
}

} // namespace
} // namespace ok::testing
