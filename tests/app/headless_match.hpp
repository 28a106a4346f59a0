#pragma once
// One match played in-process as the headless game plays it (no sound device: clips are played into
// nothing), for tests that compare whole reports.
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

class HeadlessMatch {
  public:
    explicit HeadlessMatch(unsigned long long seed) : seed(seed), engine(seed) {
        registerSounds(audio);
        engine.setStore(&store);
        engine.setAudio(&audio);
        registerScenes(engine);
    }

    // Plays the match `options` ask for with this match's seed; the report as the game prints it, less
    // the one field that depends on the machine.
    nlohmann::ordered_json play(Options options) {
        options.headless = true;
        options.seed = seed;
        const MatchReport report = playMatch(engine, options);
        EXPECT_TRUE(report.played) << options.mode;
        auto json = nlohmann::ordered_json::parse(report.toJson());
        json.erase("wall_seconds");
        return json;
    }

    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    Audio audio;
    unsigned long long seed;
    Engine engine;
};

} // namespace ok::testing
