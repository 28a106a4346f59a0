/*
 * Opens the game scene, applies the match settings, starts a match through its button operations
 * and condenses the outcome into a report. playMatch owns the frame loop: observers and a
 * physics-step sampler collect events while scripted people press the buttons, and scores, gold
 * and the verdict are read once the loop has stopped. startMatch serves both this loop and
 * MatchStarter, which is called after frames run elsewhere; both let the scene settle for
 * kStartUpSettle first.
 */
#include "app/match_runner.hpp"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "players/players.hpp"
#include "powerups/powerups.hpp"

namespace ok {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameSceneIndex = 1;
constexpr double kLoadingLimit = 30;   // real seconds of frames before the game scene must be up
constexpr double kStartUpSettle = 0.5; // the controller's start-up routine runs in its first 0.1 s
constexpr float kUprightDegrees = 45;
// After the end flag: the winner panel's slide and the win's gold (0.65 s) are over by then.
constexpr double kEndSettle = 1.0;

constexpr const char* kPlayers[] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

// Counts, every physics step, each player's upright steps among the steps it is not knocked down.
class UprightSampler : public Component {
  public:
    struct Tally {
        Player* player = nullptr;
        long standing = 0; // steps not knocked down
        long upright = 0;
    };
    std::vector<Tally> tallies;

    void fixedUpdate() override {
        for (Tally& t : tallies) {
            if (t.player->isStunnedKafaPunch) continue;
            ++t.standing;
            const float pitch = t.player->pitch();
            // Pitch is read as an angle from 0 to 360, where a lean to the other side wraps round:
            // 350 passes as 10 degrees off upright, while 300 fails because it is below 315.
            if (pitch <= kUprightDegrees || pitch >= 360 - kUprightDegrees) ++t.upright;
        }
    }
    // Averages the players' own fractions instead of pooling their steps: 10 of 10 and 50 of 100
    // give 0.75, where pooling would give 0.55. A player without a standing step is left out, and
    // with none left the result is 0.
    double fraction() const {
        double sum = 0;
        int counted = 0;
        for (const Tally& t : tallies) {
            if (t.standing == 0) continue;
            sum += static_cast<double>(t.upright) / static_cast<double>(t.standing);
            ++counted;
        }
        return counted ? sum / counted : 0;
    }
};

// A person on one forward's button: presses 0.3 to 1.2 s apart, each held 0.05 to 0.3 s, in real time.
class ScriptedHuman {
  public:
    ScriptedHuman(const KickButton& button, uint64_t seed) : button_(button), random_(seed) {}

    void step(Engine& engine) {
        const double now = engine.time().unscaledTime();
        if (holding_ && now >= releaseAt_) {
            engine.operations().call(button_.release);
            holding_ = false;
        }
        if (now >= nextPress_) {
            engine.operations().call(button_.hold);
            holding_ = true;
            const float interval = random_.range(0.3f, 1.2f);
            // Capping the hold at the interval keeps releaseAt_ from passing nextPress_. As the
            // release is checked before the press, an old hold ends before a new one begins, even
            // when both fall due on one frame. The interval is drawn first; swapping the draws
            // would change the presses a seed gives.
            releaseAt_ = now + std::min(random_.range(0.05f, 0.3f), interval);
            nextPress_ = now + interval;
        }
    }
    void start(double now) { nextPress_ = now + random_.range(0.3f, 1.2f); }

  private:
    KickButton button_;
    Random random_;
    bool holding_ = false;
    double releaseAt_ = 0;
    double nextPress_ = 0;
};

OperationName startOperation(const std::string& mode) {
    if (mode == "one-player") return MainScriptOps::onePlayergo;
    if (mode == "two-players") return MainScriptOps::twoPlayersgo;
    return MainScriptOps::cpuvscpuPlayersgo;
}

// The factor keeps neighbouring seeds apart: seed 1 gives 7920 and 7921, seed 2 gives 15839 and
// 15840. With plain seed + 1 and seed + 2, the second person of run 1 would press just like the
// first of run 2. A cpu-vs-cpu match gets an empty list.
std::vector<ScriptedHuman> humansFor(const std::string& mode, uint64_t seed) {
    std::vector<ScriptedHuman> humans;
    if (mode == "one-player")
        humans.emplace_back(PlayerButtonControlsOps::oneplayer_onebuttonmode, seed * 7919 + 1);
    if (mode == "two-players") {
        humans.emplace_back(PlayerButtonControlsOps::twoplayersBlue_onebuttonmode, seed * 7919 + 1);
        humans.emplace_back(PlayerButtonControlsOps::twoplayersRed_onebuttonmode, seed * 7919 + 2);
    }
    return humans;
}

Match* matchController(Engine& engine) {
    GameObject* mainObj = engine.scene().find("MainObj");
    return mainObj ? mainObj->getComponent<Match>() : nullptr;
}

PowerUps* powerUpsOf(Engine& engine) {
    GameObject* ball = engine.scene().find("SoccerBall");
    return ball ? ball->getComponent<PowerUps>() : nullptr;
}

// The match settings of a --mode run, stored as the match-settings panel stores them, then the match
// started through its button's operation.
void startMatch(Engine& engine, const Options& o) {
    Store& store = engine.store();
    // A headless run falls back to the default where an option was not given, so choices stored
    // earlier do not carry over into it. A windowed run touches just the settings that were given.
    // The stored power-up value is inverted: 0 is on and 1 is off.
    if (o.powerUps || o.headless) store.setInt("powerUpStatus_", o.powerUps.value_or(false) ? 0 : 1);
    if (o.weather || o.headless) {
        store.setInt("weatherStatus_", o.weather.value_or(0));
        engine.operations().call(MainScriptOps::matchSettingsInitialize);
    }
    Match* main = matchController(engine);
    // The operation toggles, so it is called just when the current state differs from the wanted
    // one; without that test, asking for an endless mode already on would switch it off.
    if (main && (o.endless || o.headless) && main->endlessMode != o.endless)
        engine.operations().call(MainScriptOps::endlessToggleFunction);
    const bool replays = o.replays.value_or(false);
    if (main && (o.replays || o.headless) && main->replayMode != replays)
        engine.operations().call(MainScriptOps::replaysToggleFunction);
    const bool keepersJump = o.keepersJump.value_or(false);
    if (main && (o.keepersJump || o.headless) && main->keepersJump != keepersJump)
        engine.operations().call(MainScriptOps::keepersJumpToggleFunction);
    engine.operations().call(startOperation(o.mode.empty() ? "cpu-vs-cpu" : o.mode));
    if (PowerUps* spawner = powerUpsOf(engine); spawner && !o.showPowerUp.empty())
        spawner->showKindNow(o.showPowerUp);
}

// Runs the loading scene until the game scene has opened and finished its start-up.
Match* openGameScene(Engine& engine) {
    engine.loadScene(0);
    // Time is counted in frames and not by the clock, so a slow machine gets the same allowance:
    // about 1800 frames for loading, then about 30 for the start-up.
    for (double waited = 0; waited < kLoadingLimit; waited += kFrame) {
        engine.runFrame(kFrame);
        if (engine.sceneIndex() == kGameSceneIndex) break;
    }
    if (engine.sceneIndex() != kGameSceneIndex) return nullptr;
    for (double settled = 0; settled < kStartUpSettle; settled += kFrame)
        engine.runFrame(kFrame);
    return matchController(engine);
}

// A match ends limit-to-less with one winner; anything else is a wrong end.
void judgeEnd(MatchReport& report, int limit) {
    // With a limit of 5, 5-3 is a win for blue, while 5-5 and 6-4 are errors: the winner must
    // stand exactly on the limit and the loser below it.
    const bool blueWon = report.blue == limit && report.red < limit;
    const bool redWon = report.red == limit && report.blue < limit;
    if (blueWon || redWon)
        report.winner = blueWon ? "blue" : "red";
    else
        report.error = "the match ended at " + std::to_string(report.blue) + "-" +
                       std::to_string(report.red) + " with a limit of " + std::to_string(limit);
}

} // namespace

MatchReport playMatch(Engine& engine, const Options& options) {
    MatchReport report;
    report.mode = options.mode.empty() ? "cpu-vs-cpu" : options.mode;
    report.seed = options.seed;

    Match* main = openGameScene(engine);
    if (!main) {
        log::error("match runner: the game scene has no match controller");
        return report;
    }
    Scene& scene = engine.scene();

    // Declared before the observers because they capture it by reference; the real start is filled
    // in just before startMatch, so event times count from there.
    double matchStart = 0;
    main->matchObservers.push_back([&](const MatchEvent& e) {
        switch (e.kind) {
        case MatchEvent::Kind::BallGoal:
        case MatchEvent::Kind::PunchGoal:
            report.goals.push_back({engine.time().time() - matchStart, e.team == Team::Blue,
                                    e.kind == MatchEvent::Kind::PunchGoal});
            break;
        case MatchEvent::Kind::Out:
            ++report.outs;
            break;
        case MatchEvent::Kind::KnockDown:
            ++report.knockdowns;
            break;
        case MatchEvent::Kind::KeeperSave:
            ++report.keeperSaves;
            break;
        }
    });
    auto& sampler = scene.create("MatchReportSampler").addComponent<UprightSampler>();
    for (const char* name : kPlayers) {
        GameObject* o = scene.find(name);
        if (auto* player = o ? o->getComponent<Player>() : nullptr) sampler.tallies.push_back({player, 0, 0});
    }

    PowerUps* spawner = powerUpsOf(engine);
    report.powerUpsOn = options.powerUps.value_or(false);
    // Follows whether the option was given and not its value, so --keepers-jump off lists the
    // saves as well.
    report.savesCounted = options.keepersJump.has_value();
    if (spawner)
        spawner->takenObservers.push_back([&](const PowerUpTaken& taken) {
            report.powerUps.push_back({engine.time().time() - matchStart, taken.kind, taken.team});
        });

    std::vector<ScriptedHuman> humans = humansFor(report.mode, options.seed);
    const auto wallStart = std::chrono::steady_clock::now();
    matchStart = engine.time().time();
    startMatch(engine, options);
    for (ScriptedHuman& h : humans)
        h.start(engine.time().unscaledTime());

    // Plays on past the deciding point until the match has really ended (the end panel up after the goal
    // display, the win's gold stored), so the report sees anything that happens after the whistle.
    // --frames counts the match's own frames, as --max-game-seconds counts its game time: frames held
    // by a replay are neither, and the scripted people wait for the replay as a person would not press.
    const int goldBefore = engine.store().getInt("currentGold_");
    double endedAt = -1;
    for (long frame = 0; engine.time().time() - matchStart < options.maxGameSeconds &&
                         (options.frames < 0 || frame < options.frames);) {
        // A held frame still has to run, or nothing would move the replay on and this loop would
        // spin. The continue skips both the count and the presses.
        if (engine.frameHeld()) {
            engine.runFrame(kFrame);
            continue;
        }
        ++frame;
        // Records the first frame that sees the end flag. Without the test for endedAt below 0,
        // later frames would move the time on and the break below would not be reached.
        if (main->gameEndFlag && endedAt < 0) {
            endedAt = engine.time().time();
            sampler.setEnabled(false); // uprightness is a measure of play
        }
        if (endedAt >= 0 && engine.time().time() - endedAt >= kEndSettle) break;
        for (ScriptedHuman& h : humans)
            h.step(engine);
        engine.runFrame(kFrame);
    }

    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Ends at the end flag, without the settling second; a match cut off by a limit is measured up
    // to the cut.
    report.gameSeconds = (endedAt >= 0 ? endedAt : engine.time().time()) - matchStart;
    report.blue = main->blueTeamScore;
    report.red = main->redTeamScore;
    report.gold = engine.store().getInt("currentGold_") - goldBefore;
    // The scores were read after the settling second, so a late goal shows: a 5-3 that became 6-3
    // is an error. A match stopped by a limit skips the verdict and keeps winner and error empty.
    if (main->gameEndFlag) judgeEnd(report, main->goalThreshold);
    report.uprightFraction = sampler.fraction();
    report.played = true;
    // The observers point into this call's locals.
    main->matchObservers.pop_back();
    // pop_back removes the newest observer, so one registered by other code during the match must
    // be gone again by now.
    if (spawner) spawner->takenObservers.pop_back();
    return report;
}

std::string MatchReport::toJson() const {
    nlohmann::ordered_json j;
    j["mode"] = mode;
    j["seed"] = seed;
    j["blue"] = blue;
    j["red"] = red;
    j["winner"] = winner.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(winner);
    j["game_seconds"] = gameSeconds;
    j["wall_seconds"] = wallSeconds;
    j["goals"] = nlohmann::ordered_json::array();
    for (const Goal& g : goals)
        j["goals"].push_back(
            {{"t", g.t}, {"team", g.blue ? "blue" : "red"}, {"kind", g.punch ? "punch" : "ball"}});
    j["outs"] = outs;
    j["knockdowns"] = knockdowns;
    j["upright_fraction"] = uprightFraction;
    j["gold"] = gold;
    if (savesCounted) j["keeper_saves"] = keeperSaves;
    // With pickups on but none taken the array is written empty, which tells such a match from one
    // played without pickups, where the key is absent.
    if (powerUpsOn) {
        j["power_ups"] = nlohmann::ordered_json::array();
        for (const PowerUp& p : powerUps)
            j["power_ups"].push_back(
                {{"t", p.t},
                 {"kind", p.kind},
                 {"team", p.team.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(p.team)}});
    }
    if (!error.empty()) j["error"] = error;
    return j.dump();
}

void MatchStarter::afterFrame(Engine& engine) {
    if (started_ || engine.sceneIndex() != kGameSceneIndex) return;
    double now = engine.time().time();
    // Keeps the first game time seen in the game scene; the initial -1 means not opened yet, so a
    // real time of 0 still counts as opened.
    if (sceneOpenedAt_ < 0) sceneOpenedAt_ = now;
    if (now - sceneOpenedAt_ < kStartUpSettle) return;
    startMatch(engine, options_);
    started_ = true;
}

int runMatch(Engine& engine, const Options& options) {
    const MatchReport report = playMatch(engine, options);
    if (!report.played) return 1;
    // Printed before the error is looked at, so a wrongly ended match still leaves its report on
    // stdout along with exit code 1.
    if (options.report) std::printf("%s\n", report.toJson().c_str());
    if (!report.error.empty()) {
        log::error("match runner: " + report.error);
        return 1;
    }
    return 0;
}

} // namespace ok
