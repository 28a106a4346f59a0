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
{"mode":"cpu-vs-cpu","seed":7,"blue":3,"red":5,"winner":"red","game_seconds":88.58667130768299,"goals":[
{"t":7.750000404193997,"team":"blue","kind":"punch"},
{"t":13.256667360663414,"team":"red","kind":"punch"},
{"t":17.463334249332547,"team":"blue","kind":"punch"},
{"t":51.30333601683378,"team":"red","kind":"ball"},
{"t":59.61000311933458,"team":"red","kind":"punch"},
{"t":80.783337559551,"team":"red","kind":"ball"},
{"t":85.9900045003742,"team":"blue","kind":"punch"},
{"t":88.33000462502241,"team":"red","kind":"ball"}
],"outs":3,"knockdowns":5,"upright_fraction":0.9932024814147349,"gold":0})"},
        {"one-player", R"(
{"mode":"one-player","seed":7,"blue":5,"red":2,"winner":"blue","game_seconds":32.79666839540005,"goals":[
{"t":3.850000200793147,"team":"blue","kind":"punch"},
{"t":10.39000054448843,"team":"blue","kind":"punch"},
{"t":12.596667328849435,"team":"red","kind":"punch"},
{"t":16.52000086940825,"team":"blue","kind":"punch"},
{"t":23.393334563821554,"team":"blue","kind":"punch"},
{"t":28.216668151319027,"team":"red","kind":"punch"},
{"t":32.54000171273947,"team":"blue","kind":"punch"}
],"outs":0,"knockdowns":7,"upright_fraction":0.9425092631249347,"gold":50})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Compared as indented text, so that a failure shows which field moved.
        EXPECT_EQ(playedReport(c.mode).dump(2), nlohmann::ordered_json::parse(c.expected).dump(2));
    }
}

} // namespace
} // namespace ok::testing
