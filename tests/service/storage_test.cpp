// Storage behaviour, run against SQLite and against a real PostgreSQL cluster started for the test:
// migrations, the leaderboard's order statistic under random and concurrent changes, season turns
// and single-use league sessions.

#include "service_test_support.hpp"

#include "service/accounts.hpp"
#include "service/league.hpp"
#include "service/matches.hpp"
#include "service/ranking.hpp"
#include "service/schema.hpp"
#include "service/seasons.hpp"
#include "service/token.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>

namespace ok::service::testing {
namespace {

// Runs each of its tests once per backend, on a database of its own with the schema already in
// place. The helpers write accounts and matches through the service's own functions, and most
// tests end by comparing what those left behind with a plain sort of the accounts table. The copy
// of the ranks is loaded in SetUp before there are any accounts, so a test that writes and then
// checks also proves that the copy followed the writes.
class Storage : public ::testing::TestWithParam<Backend> {
  protected:
    // GTEST_SKIP returns from here and keeps the test body from running, so neither migrate nor a
    // test meets a null database.
    void SetUp() override {
        store_ = std::make_unique<TestDatabase>(GetParam());
        if (!store_->get()) GTEST_SKIP() << store_->skip_reason();
        migrate(db());
        // Loaded while the database is empty: from here on the copy follows the change log alone.
        ranks_.refresh(db());
    }

    Database& db() { return *store_->get(); }

    // Commits each account in a write of its own, so accounts added one after another reach an
    // equal score in the order of the calls. They all carry the same phone; tests tell them apart
    // by the returned id.
    std::int64_t add_account(const std::string& name, std::int64_t score = starting_score) {
        return db().write([&](Tx& tx) {
            NewAccount a;
            a.name = name;
            a.phone = "100001";
            a.score = score;
            return create_account(tx, a, 0);
        });
    }

    // `winner` beats `loser`, as a reported match settles it.
    void play(std::int64_t winner, std::int64_t loser) { play_on(db(), winner, loser); }
    // Takes both accounts in a single call and then picks winner and loser by id, so the order in
    // which lock_accounts returns them does not matter. The two ids must differ: with equal ids
    // there is no second account to settle against, which is why callers that draw at random skip
    // such pairs.
    static void play_on(Database& on, std::int64_t winner, std::int64_t loser) {
        on.write([&](Tx& tx) {
            auto pair = lock_accounts(tx, {winner, loser});
            const Account& w = pair[0].id == winner ? pair[0] : pair[1];
            const Account& l = pair[0].id == winner ? pair[1] : pair[0];
            settle(tx, w, l);
        });
    }

    // Counts the rank in the database and leaves the copy in memory out of it. The account must
    // exist, since the lookup is dereferenced unchecked.
    std::int64_t rank(std::int64_t id) {
        return db().read([&](Tx& tx) { return ranking::rank_of(tx, find_account(tx, id)->place()); });
    }

    // Compares the order statistic with a full sort: every account's rank (counted, and from the
    // copy in memory, which answers itself unless told it cannot), every page, and both count
    // tables against fresh counts.
    void expect_consistent_with_full_sort(bool copy_answers = true) {
        // One read transaction covers the whole comparison, so that the sort, the counts and the
        // copy are asked about the same state.
        db().read([&](Tx& tx) {
            // The reference order: higher score first, and among equals the lower score_pos. Ranks
            // follow it without gaps or shared places, so the row at index i must have rank i + 1.
            Rows sorted =
                tx.query("SELECT id, score, score_pos FROM accounts ORDER BY score DESC, score_pos ASC");
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                ranking::Place place{sorted[i].integer(1), sorted[i].integer(2)};
                ASSERT_EQ(ranking::rank_of(tx, place), static_cast<std::int64_t>(i + 1))
                    << "account " << sorted[i].integer(0);
                // Must be right whether or not the copy can answer, because it falls back on
                // counting in the database.
                ASSERT_EQ(ranks_.rank_of(tx, place), static_cast<std::int64_t>(i + 1))
                    << "account " << sorted[i].integer(0) << ", through the copy";
                // Returns nothing when the copy cannot answer for this snapshot. Checking that it
                // is empty or filled as expected keeps the fallback from hiding a copy that has
                // stopped working.
                std::optional<std::int64_t> copied = ranks_.rank_in_memory(tx, place);
                ASSERT_EQ(copied.has_value(), copy_answers) << "account " << sorted[i].integer(0);
                if (copied) {
                    ASSERT_EQ(*copied, static_cast<std::int64_t>(i + 1));
                }
            }
            std::int64_t pages = ranking::page_count(static_cast<std::int64_t>(sorted.size()));
            EXPECT_EQ(ranking::account_count(tx), static_cast<std::int64_t>(sorted.size()));
            // Both ways of building a page have to meet the same expectations, so they run through
            // one loop.
            const std::pair<const char*, std::function<ranking::BoardPage(std::int64_t)>> page_sources[] = {
                {"counted", [&](std::int64_t p) { return ranking::page(tx, p); }},
                {"through the copy", [&](std::int64_t p) { return ranks_.page(tx, p); }},
            };
            for (const auto& [source, page_of] : page_sources) {
                for (std::int64_t p = 1; p <= pages; ++p) {
                    ranking::BoardPage board = page_of(p);
                    EXPECT_EQ(board.page_count, pages) << source;
                    const auto& rows = board.rows;
                    // Pages hold ten rows and count from 1: row 4 of page 3 is index 24 of the
                    // sort, which is rank 25. A page with rows past the last account makes at()
                    // throw.
                    for (std::size_t r = 0; r < rows.size(); ++r)
                        ASSERT_EQ(rows[r].id, sorted.at((p - 1) * 10 + r).integer(0))
                            << source << " page " << p << " row " << r;
                    // The last page may be short: with 23 accounts, page 3 has min(10, 23 - 20) =
                    // 3 rows.
                    std::size_t expected = std::min<std::size_t>(10, sorted.size() - (p - 1) * 10);
                    ASSERT_EQ(rows.size(), expected) << source << " page " << p;
                }
                // Numbers just outside the range give an empty page, not the nearest one that
                // exists.
                EXPECT_TRUE(page_of(pages + 1).rows.empty()) << source;
                EXPECT_TRUE(page_of(0).rows.empty()) << source;
            }
            // Finds stored counts that differ from a fresh count. A score nobody holds any more
            // may keep its row, but only with n at 0.
            Rows counts = tx.query("SELECT c.score FROM score_counts c WHERE c.n <> "
                                   "(SELECT COUNT(*) FROM accounts a WHERE a.score = c.score)");
            // The message is built only on failure, when there is at least one row, so counts[0]
            // is not touched on an empty result.
            EXPECT_TRUE(counts.empty()) << "score_counts disagrees at score " << counts[0].integer(0);
            // A block is 1024 consecutive positions within one score, by integer division:
            // positions 0 to 1023 are block 0 and position 1024 opens block 1.
            Rows blocks =
                tx.query("SELECT b.score, b.block FROM score_blocks b WHERE b.n <> (SELECT COUNT(*) FROM "
                         "accounts a WHERE a.score = b.score AND a.score_pos / 1024 = b.block)");
            EXPECT_TRUE(blocks.empty());
            // The query before this one sees only blocks that have a row. This one looks from the
            // accounts' side, so that an account whose block was never entered shows as well.
            Rows missing =
                tx.query("SELECT score, score_pos / 1024 FROM accounts a WHERE NOT EXISTS (SELECT 1 FROM "
                         "score_blocks b WHERE b.score = a.score AND b.block = a.score_pos / 1024)");
            EXPECT_TRUE(missing.empty());
        });
    }

    std::unique_ptr<TestDatabase> store_;
    ranking::RankIndex ranks_;
};

TEST_P(Storage, MigratingAgainKeepsDataAndVersion) {
    std::int64_t id = add_account("Keeper");
    migrate(db());
    // The newest schema version; it goes up with each migration added.
    EXPECT_EQ(schema_version(db()), 5);
    db().read([&](Tx& tx) { EXPECT_EQ(find_account(tx, id)->name, "Keeper"); });
}

// A statement that fails, at its preparation or at its run, leaves the session usable and fails
// the same way again; the transaction's other statements leave nothing behind.
TEST_P(Storage, AFailedStatementFailsAloneAndTheSessionGoesOn) {
    // With a single connection, the next case and the probe have to use the session that has just
    // failed, so a transaction left open or aborted there would show.
    db().limit_connections(1);
    struct Case {
        const char* what;
        std::function<void(Tx&)> job;
        bool write;
        const char* error;
    };
    // Each error is only a fragment both databases mention, as their messages are worded
    // differently. In the last case the first insert is valid by itself, so its row stays behind
    // unless the whole transaction is undone.
    const Case cases[] = {
        {"unknown column", [](Tx& tx) { tx.query("SELECT no_such_column FROM meta"); }, false,
         "no_such_column"},
        {"unknown column after another statement",
         [](Tx& tx) {
             tx.query("SELECT COUNT(*) FROM meta");
             tx.query("SELECT no_such_column FROM meta");
         },
         false, "no_such_column"},
        {"constraint broken after a write",
         [](Tx& tx) {
             tx.query("INSERT INTO meta (key, value) VALUES ('probe', 1)");
             tx.query("INSERT INTO meta (key, value) VALUES ('probe2', NULL)");
         },
         true, "value"},
    };
    // The second round sends the same statements over the same session, where a failed preparation
    // must not have left something behind that changes the outcome.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            try {
                c.write ? db().write(c.job) : db().read(c.job);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const DbError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
                    << c.what << ": " << e.what();
            }
            std::int64_t probes = db().read([](Tx& tx) {
                return tx.query("SELECT COUNT(*) FROM meta WHERE key LIKE 'probe%'").at(0).integer(0);
            });
            EXPECT_EQ(probes, 0) << c.what;
        }
    }
}

// Migrations open their transaction with a script: it is undone with the rest when a later
// statement fails.
TEST_P(Storage, AScriptFirstInItsTransactionIsUndoneWithIt) {
    EXPECT_THROW(db().write([](Tx& tx) {
        tx.connection().run_script("CREATE TABLE scratch (x BIGINT)");
        tx.query("INSERT INTO meta (key, value) VALUES ('probe', NULL)");
    }),
                 DbError);
    // The read throws only if the table is gone. Had the script committed on its own, the table
    // would exist and the count would be 0.
    EXPECT_THROW(db().read([](Tx& tx) { tx.query("SELECT COUNT(*) FROM scratch"); }), DbError);
}

TEST_P(Storage, TiesRankByWhoReachedTheScoreFirst) {
    // The order of these calls is part of the test: a, b and c share a score, so below x they rank
    // 2, 3 and 4 as created.
    std::int64_t a = add_account("a"), b = add_account("b"), c = add_account("c");
    std::int64_t x = add_account("x", 5000);
    EXPECT_EQ(rank(a), 2); // created first among equals
    EXPECT_EQ(rank(c), 4);
    // The three reach 1025 in the order b, c, a, which differs from the order of creation, so
    // ranking ties by id would fail below.
    play(b, x);
    play(c, x);
    play(a, x);
    EXPECT_EQ(rank(x), 1); // 4925 after three losses
    EXPECT_EQ(rank(b), 2);
    EXPECT_EQ(rank(c), 3);
    EXPECT_EQ(rank(a), 4);
    db().read([&](Tx& tx) {
        EXPECT_EQ(find_account(tx, b)->score, 1025);
        EXPECT_EQ(find_account(tx, b)->wins, 1);
        EXPECT_EQ(find_account(tx, x)->score, 5000 - 75);
        EXPECT_EQ(find_account(tx, x)->losses, 3);
    });
}

TEST_P(Storage, LoserNeverDropsBelowZero) {
    std::int64_t poor = add_account("poor", 10), rich = add_account("rich", 10);
    play(rich, poor);
    // Read between the two losses on purpose: the first takes the score from 10 to 0 and so to a
    // new place, while the second leaves it at 0 and must not move the account behind others
    // already there.
    std::int64_t pos_at_zero = db().read([&](Tx& tx) { return find_account(tx, poor)->pos; });
    play(rich, poor);
    // Held at zero, the loser keeps its place but still gains the loss.
    db().read([&](Tx& tx) {
        Account a = *find_account(tx, poor);
        EXPECT_EQ(a.score, 0);
        EXPECT_EQ(a.pos, pos_at_zero);
        EXPECT_EQ(a.losses, 2);
        EXPECT_EQ(find_account(tx, rich)->wins, 2);
    });
    expect_consistent_with_full_sort();
}

TEST_P(Storage, RanksAndPagesFollowAFullSortThroughRandomMatches) {
    // More accounts at one score than a block holds, so ranks cross block boundaries.
    std::vector<std::int64_t> ids;
    db().write([&](Tx& tx) {
        for (int i = 0; i < 2200; ++i) {
            NewAccount a;
            a.name = "p" + std::to_string(i);
            a.phone = "100001";
            // Offsets run from -75 to +75 in steps of 25, the amount a match moves a score: i = 4
            // gives +25 and i = 7 gives -75. Matches therefore carry accounts from one crowded
            // score to another, where order within the score matters.
            a.score = i % 3 == 0 ? starting_score : starting_score + 25 * (i % 7 - 3);
            ids.push_back(create_account(tx, a, 0));
        }
    });
    // A fixed seed, so a failure comes back with the same matches.
    std::mt19937 rng(7);
    for (int m = 0; m < 400; ++m) {
        std::int64_t w = ids[rng() % ids.size()], l = ids[rng() % ids.size()];
        // Both draws may hit the same account, so somewhat fewer than 400 matches can be played.
        if (w != l) play(w, l);
    }
    expect_consistent_with_full_sort();
}

// A copy of the places that can no longer follow the change log (entries dropped by another
// instance, or the whole log older than the copy) counts in the database until it is loaded again.
TEST_P(Storage, ARankCopyThatLostTheLogCountsInTheDatabaseUntilReloaded) {
    struct Case {
        const char* what;
        const char* drop;
    };
    // If the newest version is 40, the first case leaves only 38 to 40 and the second removes just
    // 35. In the second the copy has to notice the gap, since the entries after it are still there
    // to be read.
    const Case cases[] = {
        {"the entries after the copy's", "DELETE FROM rank_changes WHERE version <= (SELECT MAX(version) - 3 "
                                         "FROM rank_changes)"},
        {"one entry in the middle", "DELETE FROM rank_changes WHERE version = (SELECT MAX(version) - 5 "
                                    "FROM rank_changes)"},
    };
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(add_account("r" + std::to_string(i), starting_score + 25 * (i % 3)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ranks_.refresh(db());
        // Separate pairs: every change the copy could still apply would apply cleanly.
        for (std::size_t m = 0; m + 1 < ids.size(); m += 2)
            play(ids[m + 1], ids[m]);
        db().write([&](Tx& tx) { tx.query(c.drop); });
        // The copy must decline for every account, while ranks and pages asked through it still
        // come out right from the database.
        expect_consistent_with_full_sort(false);
        // A refresh loads the places anew, after which the copy answers by itself again.
        ranks_.refresh(db());
        expect_consistent_with_full_sort();
    }
}

// A request whose snapshot is older than the copy (the copy moved on for a later request) still
// gets its own snapshot's ranks from the copy.
TEST_P(Storage, ARankCopyAheadOfARequestAnswersForTheRequestsSnapshot) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 16; ++i)
        ids.push_back(add_account("o" + std::to_string(i), starting_score + 25 * (i % 3)));
    // Once with the copy a single match ahead, once with it several ahead.
    for (int later_matches : {1, 7}) {
        SCOPED_TRACE(later_matches);
        db().read([&](Tx& old) {
            // Has to run before the matches: it gives the expected order and is the old
            // transaction's first read, made while the state is still the old one.
            Rows sorted =
                old.query("SELECT score, score_pos FROM accounts ORDER BY score DESC, score_pos ASC");
            std::mt19937 rng(later_matches);
            // Winners come from the first eight accounts and losers from the last eight, so the
            // two are never the same.
            for (int m = 0; m < later_matches; ++m)
                play(ids[rng() % 8], ids[8 + rng() % 8]);
            // Asked only for its effect: answering for the newer snapshot makes the copy catch up
            // with the matches just played. The rank itself is not used.
            db().read([&](Tx& fresh) { ranks_.rank_of(fresh, {starting_score, 0}); });
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                std::optional<std::int64_t> rank =
                    ranks_.rank_in_memory(old, {sorted[i].integer(0), sorted[i].integer(1)});
                ASSERT_TRUE(rank.has_value()) << i;
                // The expected ranks are those from before the matches, although the copy already
                // includes them.
                ASSERT_EQ(*rank, static_cast<std::int64_t>(i + 1));
            }
        });
    }
    // Answering for an older snapshot must not have taken the copy itself back or changed it.
    expect_consistent_with_full_sort();
}

TEST_P(Storage, ConcurrentMatchesFromTwoInstancesKeepCountsExact) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(add_account("c" + std::to_string(i), starting_score + 25 * (i % 4)));
    // A second service instance: its own connections over the same database.
    std::unique_ptr<Database> second = Database::open(store_->url());
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        // t is captured by value, because the loop goes on changing it while the threads run. Each
        // thread also seeds a generator of its own, so none is shared.
        threads.emplace_back([&, t] {
            std::mt19937 rng(100 + t);
            for (int m = 0; m < 40; ++m) {
                std::int64_t w = ids[rng() % ids.size()], l = ids[rng() % ids.size()];
                if (w == l) continue;
                try {
                    // Odd threads go through the second instance, so locks held within one process
                    // are not enough to keep the counts right.
                    play_on(t % 2 ? *second : db(), w, l);
                } catch (const DbError&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // With 30 accounts and eight threads, matches often want the same rows. Such conflicts have to
    // be settled inside write(), by waiting or trying again, and not reach the caller as an error.
    EXPECT_EQ(failures.load(), 0);
    expect_consistent_with_full_sort();
}

TEST_P(Storage, AFailingWriteLeavesNoTraceAndSparesConcurrentOnes) {
    // SQLite commits concurrent writes together: each must still succeed or fail on its own.
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                try {
                    db().write([&](Tx& tx) {
                        NewAccount a;
                        a.name = "w" + std::to_string(t) + "_" + std::to_string(i);
                        a.phone = "100001";
                        create_account(tx, a, 0);
                        // Thrown once the account is already written, so there is something to
                        // undo, and undoing it must not touch writes of other threads.
                        if (i % 2) throw std::runtime_error("refused after writing");
                    });
                } catch (const std::runtime_error&) {
                    ++refused;
                }
            }
        });
    for (auto& th : threads)
        th.join();
    // Eight threads make 20 attempts each, and the ten with an odd i are refused: 80 refused and
    // 80 kept.
    EXPECT_EQ(refused.load(), 80);
    db().read([&](Tx& tx) {
        EXPECT_EQ(tx.query("SELECT COUNT(*) FROM accounts").at(0).integer(0), 80);
        for (int t = 0; t < 8; ++t) {
            EXPECT_TRUE(find_account_by_name(tx, "w" + std::to_string(t) + "_0"));
            EXPECT_FALSE(find_account_by_name(tx, "w" + std::to_string(t) + "_1"));
        }
    });
    expect_consistent_with_full_sort();
}

TEST_P(Storage, SeasonTurnsOnceAndKeepsTheOrder) {
    ManualClock clock(1'000'000);
    Seasons seasons(db(), clock, 28 * 86400);
    seasons.start();
    std::int64_t high = add_account("high", 1400), low = add_account("low", 600);
    std::int64_t first = add_account("first", 1025), second = add_account("second", 1024);
    EXPECT_EQ(seasons.current().number, 1);
    // A season of 28 days shows 27 at its very start and 0 in its last second: the day in progress
    // is not counted.
    EXPECT_EQ(seasons.current().days_left, 27);
    clock.advance(28 * 86400 - 1);
    EXPECT_EQ(seasons.current().days_left, 0);
    clock.advance(1);
    // Another instance over the same database notices the same turn; only one applies it.
    Seasons other(db(), clock, 28 * 86400);
    other.start();
    // The other instance's start() may already have applied the turn. A second application would
    // show in the scores: 1400 becomes 1200 once but 1100 twice.
    seasons.catch_up();
    EXPECT_EQ(seasons.current().number, 2);
    db().read([&](Tx& tx) {
        EXPECT_EQ(find_account(tx, high)->score, 1200);
        EXPECT_EQ(find_account(tx, low)->score, 800);
        // A turn moves a score halfway to 1000, rounded down, so 1025 and 1024 both land on 1012
        // and only score_pos can still tell which stood higher.
        EXPECT_EQ(find_account(tx, first)->score, 1012);
        EXPECT_EQ(find_account(tx, second)->score, 1012);
    });
    EXPECT_LT(rank(first), rank(second)); // stood higher before the turn
    expect_consistent_with_full_sort();
}

// The order a turn must leave: by new score, and within one by the order before the turn.
std::vector<std::int64_t> order_after_turn(const Rows& ranked_before) {
    std::vector<std::pair<std::int64_t, std::int64_t>> turned; // (new score, id) in the old rank order
    for (const Row& r : ranked_before)
        turned.emplace_back(score_after_turn(r.integer(1)), r.integer(0));
    std::stable_sort(turned.begin(), turned.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::int64_t> ids;
    for (auto& t : turned)
        ids.push_back(t.second);
    return ids;
}

// Reads the order straight from the accounts table, so the expectation does not depend on the
// ranking code under test.
std::vector<std::int64_t> ids_in_rank_order(Database& db) {
    return db.read([](Tx& tx) {
        std::vector<std::int64_t> ids;
        for (const Row& r : tx.query("SELECT id FROM accounts ORDER BY score DESC, score_pos ASC"))
            ids.push_back(r.integer(0));
        return ids;
    });
}

TEST_P(Storage, SeasonTurnsInSlicesWithCountsExactAfterEach) {
    std::mt19937 rng(7);
    // Scores close together, so many accounts share a score before and after the turn.
    for (int i = 0; i < 200; ++i)
        add_account("s" + std::to_string(i), 990 + static_cast<std::int64_t>(rng() % 40));
    Rows before = db().read(
        [](Tx& tx) { return tx.query("SELECT id, score FROM accounts ORDER BY score DESC, score_pos ASC"); });
    ManualClock clock(1'000'000);
    // No time for a second chunk: each slice moves one chunk of 16.
    Seasons seasons(db(), clock, 28 * 86400, TurnPace{16, std::chrono::microseconds(0)});
    seasons.start();
    clock.advance(28 * 86400);
    int slices = 0;
    while (seasons.turn_slice()) {
        ++slices;
        // Ends the test if a turn never reports that it is finished.
        ASSERT_LT(slices, 20);
        // Between slices some accounts have their new score and others still the old one; ranks
        // and counts must hold in that mixed state too.
        expect_consistent_with_full_sort();
    }
    // 200 accounts in chunks of 16 make 12 full chunks, 192 accounts, and a last one of 8. The
    // call that finishes the turn returns false and so is not counted.
    EXPECT_EQ(slices, 12); // 12 full chunks; the 13th, short, finishes the turn
    EXPECT_EQ(ids_in_rank_order(db()), order_after_turn(before));
    expect_consistent_with_full_sort();
    EXPECT_FALSE(seasons.turn_slice()); // nothing more to do until the next season
}

TEST_P(Storage, TwoInstancesTurnASeasonOnceWhileMatchesGoOn) {
    std::vector<std::int64_t> players;
    for (int i = 0; i < 4; ++i)
        players.push_back(add_account("p" + std::to_string(i)));
    // These 150 accounts, from 900 to 1198, play no matches, so their final scores show exactly
    // how often they were turned.
    for (int i = 0; i < 150; ++i)
        add_account("q" + std::to_string(i), 900 + 2 * i);
    Rows before = db().read([](Tx& tx) { return tx.query("SELECT id, score FROM accounts"); });
    std::unique_ptr<Database> second = Database::open(store_->url());
    ManualClock clock(1'000'000);
    TurnPace pace{8, std::chrono::microseconds(0)};
    Seasons here(db(), clock, 28 * 86400, pace), there(*second, clock, 28 * 86400, pace);
    here.start();
    there.start();
    clock.advance(28 * 86400);
    std::atomic<int> played{0}, failures{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] { here.catch_up(); });
    threads.emplace_back([&] { there.catch_up(); });
    threads.emplace_back([&] {
        for (int m = 0; m < 40; ++m) {
            try {
                // Neighbours in a ring of four, so winner and loser always differ: at m = 3 the
                // last player beats the first. Matches alternate between the two instances.
                play_on(m % 2 ? *second : db(), players[m % 4], players[(m + 1) % 4]);
                ++played;
            } catch (const DbError&) {
                ++failures;
            }
        }
    });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(played.load(), 40);
    EXPECT_EQ(failures.load(), 0);
    db().read([&](Tx& tx) {
        for (const Row& r : before) {
            std::int64_t id = r.integer(0);
            // The players' scores depend on timing: a win of 25 before the turn is halved by it,
            // one after it counts in full. Only the others have a score known in advance.
            if (std::find(players.begin(), players.end(), id) != players.end()) continue;
            EXPECT_EQ(find_account(tx, id)->score, score_after_turn(r.integer(1))) << "account " << id;
        }
        // Covers the players as well: whatever their score, each must have been moved into season
        // 2.
        EXPECT_EQ(tx.query("SELECT COUNT(*) FROM accounts WHERE season <> 2").at(0).integer(0), 0);
    });
    expect_consistent_with_full_sort();
}

TEST_P(Storage, AccountsPresentAtTheSeasonMigrationBelongToTheLastSeasonTurned) {
    // A second database, because the fixture's own is already at the newest version. SetUp has
    // skipped the test if this backend is missing.
    TestDatabase fresh(GetParam());
    Database& old = *fresh.get();
    migrate(old, 2);
    old.write([](Tx& tx) {
        tx.query("INSERT INTO meta (key, value) VALUES ('season_applied', 5)");
        // Written as plain SQL with columns that exist at version 2, since create_account works on
        // the current schema.
        tx.query("INSERT INTO accounts (name, name_key, score, score_pos, created_at) VALUES ('a', 'a', "
                 "1000, 0, 0)");
    });
    migrate(old);
    old.read([](Tx& tx) { EXPECT_EQ(tx.query("SELECT season FROM accounts").at(0).integer(0), 5); });
}

TEST(StoragePool, ConnectionsStayWithinWhatTheDatabaseAllowsAcrossTwoInstances) {
    if (PostgresCluster::binaries().empty()) GTEST_SKIP() << "PostgreSQL is not installed";
    // Declared before the two instances, so it is destroyed after them and the server outlives
    // their connections.
    PostgresCluster cluster(6);
    std::unique_ptr<Database> first = Database::open(cluster.uri()), second = Database::open(cluster.uri());
    // Each instance asks for more than the whole cluster allows; together they want 16.
    EXPECT_EQ(first->limit_connections(8), 6u);
    EXPECT_EQ(second->limit_connections(8), 6u);
    std::atomic<int> answered{0}, failed{0};
    std::vector<std::thread> threads;
    // Eight threads for each instance. A request that finds no free connection has to wait for
    // one; a refusal by the server must not come out as a DbError.
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            Database& db = t % 2 ? *second : *first;
            for (int i = 0; i < 10; ++i) {
                try {
                    // Long enough that every thread holds a connection at once.
                    db.read([](Tx& tx) { tx.query("SELECT pg_sleep(0.01)"); });
                    ++answered;
                } catch (const DbError&) {
                    ++failed;
                }
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(answered.load(), 160);
    EXPECT_EQ(failed.load(), 0);
}

TEST_P(Storage, LeagueSessionCountsOnceUnderConcurrentSubmissions) {
    ManualClock clock(1'000'000);
    League league(db(), clock, LeagueRules{});
    league.start();
    // All six threads submit with this one session, and whichever comes first is the one accepted.
    std::string session =
        league.handle("start_match", Params::parse(""), "127.0.0.1").body[0].get<std::string>();
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            Reply r = league.handle("send_score", Params::parse("team=TUR&score=1-2&sess_id=" + session),
                                    "127.0.0.1");
            if (r.body[1] == 1) ++accepted;
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(accepted.load(), 1);
    db().read([&](Tx& tx) {
        Rows r = tx.query("SELECT played, points FROM league_results WHERE team = 'TUR'");
        ASSERT_EQ(r.size(), 1u);
        // One result counted gives 1 played and 3 points; the same session counted twice would
        // leave 2 and 6.
        EXPECT_EQ(r[0].integer(0), 1);
        EXPECT_EQ(r[0].integer(1), 3);
    });
}

// Runs every TEST_P above on both backends. The backend's name becomes part of the test's name,
// where googletest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         [](const auto& info) { return backend_name(info.param); });

} // namespace
} // namespace ok::service::testing
