#include "service/seasons.hpp"

#include "service/accounts.hpp"
#include "service/log.hpp"
#include "service/meta.hpp"
#include "service/ranking.hpp"

#include <algorithm>

namespace ok::service {
namespace {

// A service that was down for many seasons has converged after this many halvings anyway.
constexpr std::int64_t max_turns_at_once = 12;

} // namespace

std::int64_t score_after_turn(std::int64_t score) {
    return starting_score + (score - starting_score) / 2;
}

Seasons::Seasons(Database& db, const Clock& clock, std::int64_t season_seconds)
    : db_(db), clock_(clock), season_seconds_(season_seconds) {}

void Seasons::start() {
    epoch_ = meta_init(db_, "season_epoch", clock_.now());
    applied_ = meta_init(db_, "season_applied", 1);
    catch_up();
}

Seasons::Info Seasons::current() const {
    std::int64_t elapsed = std::max<std::int64_t>(0, clock_.now() - epoch_);
    std::int64_t number = elapsed / season_seconds_ + 1;
    std::int64_t left = number * season_seconds_ - elapsed;
    return {number, (left - 1) / 86400};
}

void Seasons::catch_up() {
    std::int64_t target = current().number;
    if (target <= applied_.load()) return;
    std::lock_guard lock(turn_mutex_);
    if (target > applied_.load()) apply_turns(target);
}

void Seasons::apply_turns(std::int64_t target) {
    // Within a score, the new order keeps the old one: who stood higher before the turn stays first.
    static const std::string start = std::to_string(starting_score);
    static const std::string new_score = start + " + (score - " + start + ") / 2";
    static const std::string halve =
        "UPDATE accounts SET score = r.new_score, score_pos = r.new_pos FROM (SELECT id, " + new_score +
        " AS new_score, ROW_NUMBER() OVER (PARTITION BY " + new_score +
        " ORDER BY score DESC, score_pos ASC) - 1 AS new_pos FROM accounts) AS r "
        "WHERE accounts.id = r.id";
    bool turned_here = db_.write([&](Tx& tx) {
        std::string lock_meta =
            "SELECT value FROM meta WHERE key = 'season_applied'" + std::string(tx.for_update());
        std::int64_t applied = tx.query(lock_meta).at(0).integer(0);
        if (applied >= target) return false;
        std::int64_t turns = std::min(target - applied, max_turns_at_once);
        for (std::int64_t i = 0; i < turns; ++i)
            tx.query(halve);
        ranking::rebuild(tx);
        tx.query("UPDATE meta SET value = $1 WHERE key = 'season_applied'", target);
        return true;
    });
    if (turned_here) log::info("season " + std::to_string(target) + " began; scores moved towards the start");
    applied_ = target;
}

} // namespace ok::service
