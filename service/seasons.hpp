#pragma once
// Ranking seasons: fixed-length periods counted from the service's first start. At each season's
// turn every score moves halfway towards the starting score.

#include "service/clock.hpp"
#include "service/db.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ok::service {

class Seasons {
  public:
    Seasons(Database& db, const Clock& clock, std::int64_t season_seconds);

    // Reads (or, on a fresh database, sets) the calendar's origin.
    void start();

    struct Info {
        std::int64_t number = 1;
        std::int64_t days_left = 0; // whole days left; 0 on the last day
    };
    Info current() const;

    // Applies the turns of all seasons that ended since the last applied one, once across all
    // instances sharing the database. Cheap when nothing is due.
    void catch_up();

  private:
    void apply_turns(std::int64_t target);

    Database& db_;
    const Clock& clock_;
    std::int64_t season_seconds_;
    std::int64_t epoch_ = 0;
    std::atomic<std::int64_t> applied_{1};
    std::mutex turn_mutex_;
};

// The score after one season's turn: halfway towards the starting score, rounded towards it.
std::int64_t score_after_turn(std::int64_t score);

} // namespace ok::service
