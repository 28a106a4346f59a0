#pragma once
// Bot accounts give a fresh service a living online area: they have names and scores like players,
// sit in the rooms' online counts, appear as opponents, and play matches among themselves so the
// leaderboard moves.

#include "service/clock.hpp"
#include "service/db.hpp"

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace ok::service {

class Bots {
  public:
    Bots(Database& db, const Clock& clock, std::uint64_t seed);

    // Creates bots until `target` exist; returns how many were created.
    int seed(int target);
    // Plays one match between two bots of similar score; false when fewer than two bots exist.
    bool play_match();

  private:
    std::string make_name();
    std::int64_t make_score();

    Database& db_;
    const Clock& clock_;
    std::mutex rng_mutex_;
    std::mt19937_64 rng_;
};

} // namespace ok::service
