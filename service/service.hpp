#pragma once
// The service's parts over one database, and the periodic work that keeps it moving.

#include "service/bots.hpp"
#include "service/clock.hpp"
#include "service/db.hpp"
#include "service/failure_limiter.hpp"
#include "service/game_api.hpp"
#include "service/league.hpp"
#include "service/random.hpp"
#include "service/ranking.hpp"
#include "service/seasons.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ok::service {

struct ServiceConfig {
    int seed_bots = 300;
    std::int64_t season_seconds = 28 * 86400;
    // Bots play one match among themselves this often.
    std::int64_t bot_match_seconds = 20;
    GuessRules guesses;
    // Peers whose X-Forwarded-For names the client (canonical addresses); none by default.
    std::vector<std::string> trusted_proxies;
    std::uint64_t random_seed = 0; // 0: drawn at start
    GameRules game;
    LeagueRules league;
};

class Service {
  public:
    Service(Database& db, const Clock& clock, ServiceConfig config);

    // Migrates the schema, fixes the calendars and seeds the bots.
    void start();
    // One round of periodic work: season turns, a bot match when due, the rank copy brought up to
    // date, clean-up.
    void maintain();
    // Whether the database answers.
    bool healthy();

    const ServiceConfig& config() const { return config_; }
    GameApi& game() { return game_; }
    League& league() { return league_; }
    Seasons& seasons() { return seasons_; }
    Bots& bots() { return bots_; }

  private:
    void clean_up(std::int64_t now);

    Database& db_;
    const Clock& clock_;
    ServiceConfig config_;
    Random random_;
    FailureLimiter limiter_;
    ranking::RankIndex ranks_;
    Seasons seasons_;
    GameApi game_;
    League league_;
    Bots bots_;
    std::int64_t next_bot_match_ = 0;
    std::int64_t next_cleanup_ = 0;
};

// Runs Service::maintain about once a second on its own thread until destroyed.
class MaintenanceThread {
  public:
    explicit MaintenanceThread(Service& service);
    ~MaintenanceThread();

  private:
    void run();

    Service& service_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ok::service
