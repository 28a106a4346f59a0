#pragma once
// Ranking seasons: fixed-length periods counted from the service's first start. At each season's
// turn every score moves halfway towards the starting score.

#include "service/clock.hpp"
#include "service/db.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace ok::service {

// How a season's turn is cut up. Each slice is one write transaction: it moves chunks of accounts
// until its time is spent (at least one chunk), so a request waiting for the same rows or for the
// writer waits a slice at most.
struct TurnPace {
    std::int64_t accounts_per_chunk = 64;
    std::chrono::microseconds per_slice{10'000};
};

class Seasons {
  public:
    Seasons(Database& db, const Clock& clock, std::int64_t season_seconds, TurnPace pace = {});

    // Reads (or, on a fresh database, sets) the calendar's origin and how far turns have come.
    void start();

    struct Info {
        std::int64_t number = 1;
        std::int64_t days_left = 0; // whole days left; 0 on the last day
    };
    Info current() const;

    // Applies the turns of all seasons that ended since the last applied one, slice after slice,
    // once across all instances sharing the database (they may share the slices). Cheap when
    // nothing is due. Runs off the request path: requests meanwhile see accounts already moved
    // beside accounts not yet moved.
    void catch_up();
    // One slice of the turn that is due; false once no account is left to move.
    bool turn_slice();

  private:
    Database& db_;
    const Clock& clock_;
    std::int64_t season_seconds_;
    TurnPace pace_;
    std::int64_t epoch_ = 0;
    std::atomic<std::int64_t> applied_{1};
    std::mutex turn_mutex_;
};

// The score after one season's turn: halfway towards the starting score, rounded towards it.
std::int64_t score_after_turn(std::int64_t score);

} // namespace ok::service
