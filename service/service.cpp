/*
 * Builds the service's parts, prepares storage, and runs the periodic work. start() must come
 * before maintain(), which a MaintenanceThread then repeats about a second after each pass ends,
 * until it is destroyed.
 */
#include "service/service.hpp"

#include "service/log.hpp"
#include "service/matches.hpp"
#include "service/schema.hpp"

#include <random>

namespace ok::service {
namespace {

constexpr std::int64_t cleanup_seconds = 3600;
// Settled matches are kept this long (replayed reports are recognised within it).
constexpr std::int64_t match_history_seconds = 7 * 86400;

std::uint64_t seed_or_random(std::uint64_t seed) {
    return seed ? seed : std::random_device{}();
}

} // namespace

// bots_ takes a number drawn from random_, so random_ must be constructed first; the order of
// declaration in the class decides that, not this list.
Service::Service(Database& db, const Clock& clock, ServiceConfig config)
    : db_(db), clock_(clock), config_(config), random_(seed_or_random(config.random_seed)),
      limiter_(clock, config.guesses), seasons_(db, clock, config.season_seconds),
      game_(db, clock, random_, seasons_, limiter_, ranks_, config.game), league_(db, clock, config.league),
      bots_(db, clock, random_()) {}

void Service::start() {
    // Comes first because seasons_.start() reads the meta table, which the migrations create.
    migrate(db_);
    seasons_.start();
    league_.start();
    int created = bots_.seed(config_.seed_bots);
    if (created > 0) log::info("created " + std::to_string(created) + " bot accounts");
    next_bot_match_ = clock_.now() + config_.bot_match_seconds;
    next_cleanup_ = clock_.now() + cleanup_seconds;
}

void Service::maintain() {
    try {
        seasons_.catch_up();
        // Read after the season's turn, which may take many slices.
        std::int64_t now = clock_.now();
        if (config_.bot_match_seconds > 0 && now >= next_bot_match_) {
            bots_.play_match();
            // Set only after success, so a DbError leaves the match due for the next pass.
            next_bot_match_ = now + config_.bot_match_seconds;
        }
        // Follows the turn and the bot match, so the copy takes in their place changes in the same
        // pass.
        ranks_.refresh(db_);
        if (now >= next_cleanup_) {
            clean_up(now);
            next_cleanup_ = now + cleanup_seconds;
        }
    } catch (const DbError& e) {
        log::warn(std::string("maintenance postponed: ") + e.what());
    }
}

void Service::clean_up(std::int64_t now) {
    league_.forget_expired_sessions();
    db_.write([&](Tx& tx) {
        tx.query("DELETE FROM room_presence WHERE last_seen < $1", now - config_.game.online_seconds);
        // Matches nobody reported are settled as the leaver rule says, so they too can be forgotten.
        mark_all_leavers(tx, now - config_.game.leaver_seconds);
    });
    // Each round is its own transaction, so other writers can get in between.
    while (db_.write([&](Tx& tx) { return forget_settled_matches(tx, now - match_history_seconds); })) {
    }
}

bool Service::healthy() {
    try {
        db_.read([](Tx& tx) { tx.query("SELECT 1"); });
        return true;
    } catch (const DbError& e) {
        log::warn(std::string("health check failed: ") + e.what());
        return false;
    }
}

MaintenanceThread::MaintenanceThread(Service& service) : service_(service), thread_([this] { run(); }) {}

MaintenanceThread::~MaintenanceThread() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so run() cannot miss it between testing the flag and falling
        // asleep.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void MaintenanceThread::run() {
    std::unique_lock lock(mutex_);
    // wait_for gives false on a timeout, which starts a pass, and true once stopping_ is set. The
    // lock is released during maintain(), so the destructor can set the flag meanwhile.
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) {
        lock.unlock();
        service_.maintain();
        lock.lock();
    }
}

} // namespace ok::service
