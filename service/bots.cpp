/*
 * Creates bot accounts with random names and records, and plays matches between them, each call
 * inside one write transaction. Both public calls hold rng_mutex_ from start to end because they
 * share one generator. The name and score helpers draw from it without locking, so they must be
 * called with that mutex held. Seeding counts the existing bots and adds the missing ones. A match
 * picks a bot and a near opponent, locks both, draws the winner and hands the pair to settle.
 */
#include "service/bots.hpp"

#include "service/accounts.hpp"
#include "service/matches.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ok::service {
namespace {

constexpr std::array<std::string_view, 20> adjectives = {
    "Kara",   "Deli", "Mavi", "Cool", "Iron", "Swift", "Lucky", "Red",   "Blue",  "Golden",
    "Silent", "Wild", "Tiny", "Big",  "Mad",  "Super", "Dark",  "Happy", "Crazy", "Fast"};
constexpr std::array<std::string_view, 20> nouns = {
    "Kartal", "Aslan", "Kurt",  "Tiger", "Wolf", "Falcon", "Striker", "Keeper", "Boxer",  "Rocket",
    "Kettle", "Panda", "Shark", "Bull",  "Fox",  "Hawk",   "Cobra",   "Ninja",  "Viking", "Titan"};
constexpr std::array<std::string_view, 20> given_names = {
    "emre", "can",   "deniz", "elif",  "mert", "zeynep", "burak", "selin", "kaan",  "ece",
    "alex", "maria", "lucas", "sofia", "ivan", "yuki",   "omar",  "lena",  "diego", "nina"};

// How many tries a bot's name gets before a longer number is added to make it unique.
constexpr int name_attempts = 20;

} // namespace

Bots::Bots(Database& db, const Clock& clock, std::uint64_t seed) : db_(db), clock_(clock), rng_(seed) {}

std::string Bots::make_name() {
    auto pick = [&](const auto& list) { return std::string(list[rng_() % list.size()]); };
    auto number = [&](int below) { return std::to_string(rng_() % below); };
    // The four shapes are equally likely, for example "SwiftFox", "Wolf42", "emre_7" and
    // "lena1998". Numbers start at 0 and stay below the given bound.
    switch (rng_() % 4) {
    case 0:
        return pick(adjectives) + pick(nouns);
    case 1:
        return pick(nouns) + number(100);
    case 2:
        return pick(given_names) + "_" + number(100);
    default:
        return pick(given_names) + number(2030);
    }
}

std::int64_t Bots::make_score() {
    std::normal_distribution<double> steps(0.0, 8.0);
    // The score moves in whole matches from the starting score, so seed can turn it back into a
    // win-loss difference. The clamp keeps it within 0 and 3000.
    auto score = starting_score + points_per_match * static_cast<std::int64_t>(std::lround(steps(rng_)));
    return std::clamp<std::int64_t>(score, 0, 3 * starting_score);
}

int Bots::seed(int target) {
    std::lock_guard lock(rng_mutex_);
    return db_.write([&](Tx& tx) {
        // Instances starting together over one PostgreSQL database seed in turn, not twice.
        if (tx.dialect() == Dialect::postgresql) tx.query("SELECT pg_advisory_xact_lock(7269002)");
        // Counted after the advisory lock, which PostgreSQL holds until the transaction ends, so
        // an instance that had to wait counts once the other is done.
        std::int64_t existing = tx.query("SELECT COUNT(*) FROM accounts WHERE is_bot = 1").at(0).integer(0);
        // Lives inside the job so that a rerun after a rolled-back attempt counts from zero.
        int created = 0;
        for (std::int64_t i = existing; i < target; ++i) {
            std::string name = make_name();
            // Attempts 0 to 19 draw fresh names. After that a name is cut to 10 characters and
            // gets a number of up to five digits, so it stays within 15. The loop ends only on a
            // free name.
            for (int attempt = 0; name_taken(tx, name); ++attempt)
                name = attempt < name_attempts ? make_name()
                                               : make_name().substr(0, 10) + std::to_string(rng_() % 100000);
            NewAccount bot;
            bot.name = name;
            bot.bot = true;
            // Rooms with lower fees hold more of the online crowd.
            std::uint64_t r = rng_() % 10;
            // Values 0 to 4 give room 1, 5 to 7 room 2, and 8 or 9 room 3: a split of 50, 30 and
            // 20 percent.
            bot.bot_room = r < 5 ? 1 : r < 8 ? 2 : 3;
            bot.score = make_score();
            std::int64_t net = (bot.score - starting_score) / points_per_match;
            // Adding an even number to the absolute difference keeps played + net even, so the
            // halving below is exact. With net -3 and 10 extra matches, played is 13, giving 5
            // wins and 8 losses.
            std::int64_t played = std::abs(net) + 2 * static_cast<std::int64_t>(rng_() % 60);
            bot.wins = (played + net) / 2;
            bot.losses = played - bot.wins;
            create_account(tx, bot, clock_.now());
            ++created;
        }
        return created;
    });
}

bool Bots::play_match() {
    std::lock_guard lock(rng_mutex_);
    return db_.write([&](Tx& tx) {
        std::int64_t count = tx.query("SELECT COUNT(*) FROM accounts WHERE is_bot = 1").at(0).integer(0);
        if (count < 2) return false;
        // A random offset in id order reaches each bot equally, even where ids have gaps.
        std::int64_t first = static_cast<std::int64_t>(rng_() % count);
        std::int64_t a =
            tx.query("SELECT id FROM accounts WHERE is_bot = 1 ORDER BY id LIMIT 1 OFFSET $1", first)
                .at(0)
                .integer(0);
        std::int64_t a_score = find_account(tx, a)->score;
        // The opponent comes from the bots nearest in score, as a player's search would find.
        Rows near = tx.query("SELECT id FROM accounts WHERE is_bot = 1 AND id <> $1 "
                             "ORDER BY ABS(score - $2), id LIMIT 8",
                             a, a_score);
        std::int64_t b = near.at(rng_() % near.size()).integer(0);
        // The rows come back in id order, so x can be either bot. The odds use the scores read
        // under the lock, not the earlier one.
        std::vector<Account> pair = lock_accounts(tx, {a, b});
        const Account& x = pair[0];
        const Account& y = pair[1];
        // The Elo expectation: equal scores give 0.5, and an x that is 400 points behind wins
        // about 1 time in 11.
        double p_x = 1.0 / (1.0 + std::pow(10.0, static_cast<double>(y.score - x.score) / 400.0));
        bool x_wins = std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p_x;
        settle(tx, x_wins ? x : y, x_wins ? y : x);
        return true;
    });
}

} // namespace ok::service
