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
{"mode":"cpu-vs-cpu","seed":7,"blue":5,"red":2,"winner":"blue","game_seconds":85.59667114913464,"goals":[
{"t":6.483333671465516,"team":"blue","kind":"punch"},
{"t":35.65666852891445,"team":"blue","kind":"punch"},
{"t":39.76333541236818,"team":"red","kind":"punch"},
{"t":44.62000233493745,"team":"blue","kind":"punch"},
{"t":50.060002621263266,"team":"blue","kind":"ball"},
{"t":55.11666955426335,"team":"red","kind":"ball"},
{"t":85.34000446647406,"team":"blue","kind":"punch"}
],"outs":0,"knockdowns":5,"upright_fraction":0.9798491571352194,"gold":0})"},
        {"one-player", R"(
{"mode":"one-player","seed":7,"blue":5,"red":2,"winner":"blue","game_seconds":41.030002158135176,"goals":[
{"t":3.1166668292135,"team":"blue","kind":"punch"},
{"t":13.573334043845534,"team":"blue","kind":"ball"},
{"t":19.130001002922654,"team":"red","kind":"punch"},
{"t":24.32000127620995,"team":"blue","kind":"punch"},
{"t":30.143334915861487,"team":"red","kind":"ball"},
{"t":35.633335204795,"team":"blue","kind":"ball"},
{"t":40.773335475474596,"team":"blue","kind":"punch"}
],"outs":1,"knockdowns":4,"upright_fraction":0.9702288955846241,"gold":50})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Compared as indented text, so that a failure shows which field moved.
        EXPECT_EQ(playedReport(c.mode).dump(2), nlohmann::ordered_json::parse(c.expected).dump(2));
    }
}

} // namespace
} // namespace ok::testing
