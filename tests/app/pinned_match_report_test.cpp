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

#include "app/match_runner.hpp"
#include "assets/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "scene/scenes.hpp"

namespace ok::testing {
namespace {

constexpr unsigned long long kSeed = 7;

// The report as the headless game prints it, less the one field that depends on the machine.
nlohmann::ordered_json playedReport(const std::string& mode) {
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    Audio audio; // no device: clips are played into nothing, as in a headless run of the game
    registerSounds(audio);
    Engine engine(kSeed);
    engine.setStore(&store);
    engine.setAudio(&audio);
    registerScenes(engine);
    Options options;
    options.headless = true;
    options.seed = kSeed;
    options.mode = mode;
    MatchReport report = playMatch(engine, options);
    EXPECT_TRUE(report.played) << mode;
    auto json = nlohmann::ordered_json::parse(report.toJson());
    json.erase("wall_seconds");
    return json;
}

TEST(PinnedMatchReport, SeedSevenPlaysTheSameMatchInEveryMode) {
    struct Case {
        const char* mode;
        const char* expected;
    };
    const Case cases[] = {
        {"cpu-vs-cpu", R"(
{"mode":"cpu-vs-cpu","seed":7,"blue":3,"red":5,"winner":"red","game_seconds":31.513334995135665,"goals":[
{"t":7.750000404193997,"team":"blue","kind":"punch"},
{"t":11.356667261570692,"team":"red","kind":"punch"},
{"t":18.063334280624986,"team":"red","kind":"punch"},
{"t":19.870001044124365,"team":"red","kind":"ball"},
{"t":24.993334647268057,"team":"red","kind":"punch"},
{"t":25.011667981743813,"team":"blue","kind":"punch"},
{"t":26.10000137425959,"team":"blue","kind":"ball"},
{"t":31.256668312475085,"team":"red","kind":"punch"}
],"outs":0,"knockdowns":6,"upright_fraction":0.9543932252317269,"gold":0})"},
        {"one-player", R"(
{"mode":"one-player","seed":7,"blue":5,"red":4,"winner":"blue","game_seconds":44.1600023265928,"goals":[
{"t":3.8833335358649492,"team":"blue","kind":"punch"},
{"t":10.85666723549366,"team":"blue","kind":"punch"},
{"t":11.59666727669537,"team":"red","kind":"punch"},
{"t":18.670000981539488,"team":"blue","kind":"punch"},
{"t":23.860001254826784,"team":"blue","kind":"punch"},
{"t":30.983334962278605,"team":"red","kind":"ball"},
{"t":36.073335230350494,"team":"red","kind":"punch"},
{"t":38.76333537325263,"team":"red","kind":"ball"},
{"t":43.90333564393222,"team":"blue","kind":"punch"}
],"outs":0,"knockdowns":7,"upright_fraction":0.9150980409574909,"gold":50})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Compared as indented text, so that a failure shows which field moved.
        EXPECT_EQ(playedReport(c.mode).dump(2), nlohmann::ordered_json::parse(c.expected).dump(2));
    }
}

} // namespace
} // namespace ok::testing
