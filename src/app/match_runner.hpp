#pragma once
// The headless match runner: starts a match through the operations a player's buttons reach, plays it
// until it has ended (or a game-time limit), and prints one JSON report on stdout.
#include <string>
#include <vector>

#include "app/options.hpp"

namespace ok {

class Engine;

// One match's report, also returned for tests.
struct MatchReport {
    struct Goal {
        double t;
        bool blue;
        bool punch;
    };
    std::string mode;
    unsigned long long seed = 0;
    int blue = 0;
    int red = 0;
    std::string winner; // "blue", "red" or empty
    double gameSeconds = 0;
    double wallSeconds = 0;
    std::vector<Goal> goals;
    struct PowerUp {
        double t;
        std::string kind;
        std::string team; // the collecting team; empty before any player touched the ball
    };
    bool powerUpsOn = false; // the report lists the collected pickups only when they were on
    std::vector<PowerUp> powerUps;
    int outs = 0;
    int knockdowns = 0;
    // Keeper touches that turned away a ball whose path would have entered his goal; in the report
    // only when the run chose the keepers-jump setting, so that older reports stay as they were.
    bool savesCounted = false;
    int keeperSaves = 0;
    double uprightFraction = 0;
    int gold = 0;        // gold stored during the match (a one-player win pays 50)
    std::string error;   // a wrong end: a final score that is not limit-to-less
    bool played = false; // the game scene opened and the match was started
    std::string toJson() const;
};

// Plays the match the options ask for on an engine whose scenes are registered; the loading scene
// is loaded here. Fills `report`.
MatchReport playMatch(Engine& engine, const Options& options);

// playMatch, printing the report on stdout when options.report is set. Returns the exit code: 1 when
// the game scene could not be opened or the match ended wrongly.
int runMatch(Engine& engine, const Options& options);

// For windowed runs: starts the match of `mode` through its button operation once the game scene has
// finished its start-up. Call after every frame.
class MatchStarter {
  public:
    explicit MatchStarter(Options options) : options_(std::move(options)) {}
    void afterFrame(Engine& engine);
    // The match has been started (its frames follow the menu's).
    bool started() const { return started_; }

  private:
    Options options_;
    double sceneOpenedAt_ = -1;
    bool started_ = false;
};

} // namespace ok
