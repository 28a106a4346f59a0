// Fills a service database with registered accounts for the load benchmarks and writes a sample of
// them ("id phone token opponent" lines) for the load generator. Every other sampled account is a
// reporter: --open-matches starts a match for it against its opponent (the next line's account) far
// enough in the past for its result to count, so a load can report results without waiting out a
// real match. The other accounts start matches and leave opponent 0.

#include "service/accounts.hpp"
#include "service/db.hpp"
#include "service/matches.hpp"
#include "service/schema.hpp"
#include "service/token.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>

using namespace ok::service;

namespace {

constexpr int accounts_per_transaction = 2000;

// Scores as a live board looks: many untouched accounts at the start, the rest spread by their
// wins and losses.
std::int64_t realistic_score(std::mt19937_64& rng) {
    if (rng() % 10 < 3) return starting_score;
    std::normal_distribution<double> steps(0.0, 8.0);
    return std::max<std::int64_t>(0,
                                  starting_score + 25 * static_cast<std::int64_t>(std::lround(steps(rng))));
}

constexpr std::int64_t match_started_seconds_ago = 10 * 60;

struct Sampled {
    std::int64_t id = 0, opponent = 0;
};

std::vector<Sampled> read_sample(const std::string& path) {
    std::vector<Sampled> out;
    std::ifstream in(path);
    std::string phone, token;
    for (Sampled s; in >> s.id >> phone >> token >> s.opponent;)
        out.push_back(s);
    return out;
}

// Gives every reporter of the sample one open match and every other account none.
void open_matches(Database& db, const std::string& sample) {
    std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::vector<Sampled> accounts = read_sample(sample);
    db.write([&](Tx& tx) {
        // A player starts a match once the last one is over: no starter has one open.
        tx.query("DELETE FROM matches WHERE state = 0");
        for (const Sampled& a : accounts)
            if (a.opponent != 0) record_match_start(tx, a.id, a.opponent, now - match_started_seconds_ago);
    });
}

// Moves the season calendar's origin back so that the current season ends `seconds` from now.
void end_season_in(Database& db, std::int64_t seconds) {
    constexpr std::int64_t season_seconds = 28 * 86400;
    std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    db.write([&](Tx& tx) {
        tx.query("UPDATE meta SET value = $1 WHERE key = 'season_epoch'", now + seconds - season_seconds);
    });
}

} // namespace

int main(int argc, char** argv) {
    std::string db_url, out, reopen;
    std::int64_t count = 100000, sample = 100000;
    std::uint64_t seed = 1;
    CLI::App app{"seed a service database with accounts for benchmarks"};
    app.add_option("--db", db_url, "sqlite:PATH or postgresql://...")->required();
    app.add_option("--accounts", count, "accounts to create");
    app.add_option("--sample", sample, "accounts written to --out");
    app.add_option("--out", out, "file of 'id phone token opponent' lines");
    app.add_option("--seed", seed, "random seed");
    app.add_option("--open-matches", reopen, "sample file whose reporters get an open match (no seeding)");
    std::int64_t season_ends_in = -1;
    app.add_option("--end-season-in", season_ends_in,
                   "seconds until the current season ends, on a database a service has started (no seeding)");
    CLI11_PARSE(app, argc, argv);
    if (!reopen.empty()) {
        open_matches(*Database::open(db_url), reopen);
        return 0;
    }
    if (season_ends_in >= 0) {
        end_season_in(*Database::open(db_url), season_ends_in);
        return 0;
    }

    auto started = std::chrono::steady_clock::now();
    auto db = Database::open(db_url);
    migrate(*db);
    std::mt19937_64 rng(seed);
    std::vector<std::pair<std::int64_t, std::string>> created;
    created.reserve(count);
    for (std::int64_t done = 0; done < count;) {
        std::int64_t batch = std::min<std::int64_t>(accounts_per_transaction, count - done);
        db->write([&](Tx& tx) {
            for (std::int64_t i = 0; i < batch; ++i) {
                NewAccount a;
                a.name = "bench" + std::to_string(done + i);
                a.phone = std::to_string(100000 + rng() % 899999);
                a.score = realistic_score(rng);
                a.wins = static_cast<std::int64_t>(rng() % 50);
                a.losses = static_cast<std::int64_t>(rng() % 50);
                std::int64_t id = create_account(tx, a, 0);
                confirm_account(tx, id);
                created.emplace_back(id, a.phone);
            }
        });
        done += batch;
    }
    std::shuffle(created.begin(), created.end(), rng);
    std::ofstream file(out);
    std::int64_t sampled = std::min<std::int64_t>(sample, created.size()) / 2 * 2;
    for (std::int64_t i = 0; i < sampled; ++i) {
        const auto& [id, phone] = created[i];
        std::int64_t opponent = i % 2 == 0 ? created[i + 1].first : 0;
        file << id << ' ' << phone << ' ' << request_token(std::to_string(id) + "_" + phone) << ' '
             << opponent << '\n';
    }
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cerr << "seeded " << count << " accounts in " << seconds << " s\n";
    return 0;
}
