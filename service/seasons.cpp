#include "service/seasons.hpp"

#include "service/accounts.hpp"
#include "service/log.hpp"
#include "service/meta.hpp"
#include "service/ranking.hpp"

#include <algorithm>
#include <tuple>

namespace ok::service {
namespace {

// A service that was down for many seasons has converged after this many halvings anyway.
constexpr std::int64_t max_turns_at_once = 12;

using SteadyClock = std::chrono::steady_clock;

std::int64_t score_after_turns(std::int64_t score, std::int64_t turns) {
    for (std::int64_t i = 0; i < turns; ++i)
        score = score_after_turn(score);
    return score;
}

// Moves the highest `limit` accounts still in season `from` to season `to`. Accounts go in rank
// order, and apply() lets each arrive at its new score after those moved before it, so within a
// score the earlier order is kept. Row locks are taken in id order, as every writer takes them.
// Returns how many accounts moved.
std::int64_t move_chunk(Tx& tx, std::int64_t from, std::int64_t to, std::int64_t limit) {
    Rows next = tx.query(
        "SELECT id FROM accounts WHERE season = $1 ORDER BY score DESC, score_pos ASC LIMIT $2", from, limit);
    std::vector<std::int64_t> ids;
    for (const Row& r : next)
        ids.push_back(r.integer(0));
    std::sort(ids.begin(), ids.end());
    std::vector<ranking::ScoreChange> changes;
    for (std::int64_t id : ids) {
        Rows moved = tx.query(
            "UPDATE accounts SET season = $2 WHERE id = $1 AND season = $3 RETURNING score, score_pos", id,
            to, from);
        if (moved.empty()) continue;
        ranking::Place place{moved[0].integer(0), moved[0].integer(1)};
        changes.push_back(
            {id, place, score_after_turns(place.score, std::min(to - from, max_turns_at_once))});
    }
    std::sort(changes.begin(), changes.end(),
              [](const ranking::ScoreChange& a, const ranking::ScoreChange& b) {
                  return std::tie(b.from.score, a.from.pos) < std::tie(a.from.score, b.from.pos);
              });
    ranking::apply(tx, changes, ranking::SameScore::arrives_again);
    return static_cast<std::int64_t>(next.size());
}

} // namespace

std::int64_t score_after_turn(std::int64_t score) {
    return starting_score + (score - starting_score) / 2;
}

Seasons::Seasons(Database& db, const Clock& clock, std::int64_t season_seconds, TurnPace pace)
    : db_(db), clock_(clock), season_seconds_(season_seconds), pace_(pace) {}

void Seasons::start() {
    epoch_ = meta_init(db_, "season_epoch", clock_.now());
    applied_ = meta_init(db_, "season_applied", 1);
    meta_init(db_, "season_turning", applied_);
}

Seasons::Info Seasons::current() const {
    std::int64_t elapsed = std::max<std::int64_t>(0, clock_.now() - epoch_);
    std::int64_t number = elapsed / season_seconds_ + 1;
    std::int64_t left = number * season_seconds_ - elapsed;
    return {number, (left - 1) / 86400};
}

void Seasons::catch_up() {
    if (current().number <= applied_.load()) return;
    std::lock_guard lock(turn_mutex_);
    while (turn_slice()) {
    }
}

bool Seasons::turn_slice() {
    std::int64_t due = current().number;
    if (due <= applied_.load()) return false;
    // "season_applied" is the last season every account belongs to; "season_turning" the one a
    // turn under way moves them to. The applied row's lock makes the instances take turns.
    auto [applied, finished] = db_.write([&](Tx& tx) {
        SteadyClock::time_point began = SteadyClock::now();
        std::string lock_meta =
            "SELECT value FROM meta WHERE key = 'season_applied'" + std::string(tx.for_update());
        std::int64_t from = tx.query(lock_meta).at(0).integer(0);
        std::int64_t to = tx.query("SELECT value FROM meta WHERE key = 'season_turning'").at(0).integer(0);
        if (to <= from) {
            if (due <= from) return std::make_pair(from, false);
            to = due;
            tx.query("UPDATE meta SET value = $1 WHERE key = 'season_turning'", to);
        }
        do {
            if (move_chunk(tx, from, to, pace_.accounts_per_chunk) < pace_.accounts_per_chunk) {
                tx.query("UPDATE meta SET value = $1 WHERE key = 'season_applied'", to);
                return std::make_pair(to, true);
            }
        } while (SteadyClock::now() - began < pace_.per_slice);
        return std::make_pair(from, false);
    });
    if (finished) log::info("season " + std::to_string(applied) + " began; scores moved towards the start");
    applied_ = applied;
    return applied_.load() < due;
}

} // namespace ok::service
