// SQLite's log under a stream of writes: it starts over again and again, a reader holding an old
// snapshot never makes the writes wait, and everything committed is there after the database is
// closed and opened again. Each commit's writes, gathered into one, are in the files (as a crash
// leaves them) and seen by other connections as soon as the commit returns.

#include "service_test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <random>

namespace ok::service::testing {
namespace {

namespace fs = std::filesystem;

// Checkpoints all the time and a short log, so a few thousand writes start it over many times.
constexpr SqliteLogRules busy_rules{std::chrono::milliseconds(1), 64};
// A log page on disk: the 1 KiB page and its frame header.
constexpr std::uintmax_t log_page_bytes = 1024 + 24;
// Longer than a page, so each row takes pages of its own.
const std::string row_body(600, 'x');

class SqliteLog : public ::testing::Test {
  protected:
    void SetUp() override { open(); }

    void open(SqliteLogRules rules = busy_rules) {
        db_ = open_sqlite(path(), rules);
        db_->write(
            [](Tx& tx) { tx.query("CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, body TEXT)"); });
    }

    std::string path() const { return (dir_.path() / "log.db").string(); }
    std::uintmax_t log_bytes() const {
        std::error_code ec;
        std::uintmax_t size = fs::file_size(path() + "-wal", ec);
        return ec ? 0 : size;
    }

    // The log's header counts the times it started over.
    std::uint32_t log_restarts() const {
        std::ifstream in(path() + "-wal", std::ios::binary);
        unsigned char header[16] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        return std::uint32_t{header[12]} << 24 | std::uint32_t{header[13]} << 16 |
               std::uint32_t{header[14]} << 8 | header[15];
    }

    // `count` one-row writes from four threads at once; returns how many failed.
    int write_rows(int count) {
        std::atomic<int> next{0}, failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = next++; i < count; i = next++) {
                    try {
                        db_->write(
                            [&](Tx& tx) { tx.query("INSERT INTO rows (body) VALUES ($1)", row_body); });
                    } catch (const DbError&) {
                        ++failed;
                    }
                }
            });
        for (auto& t : threads)
            t.join();
        return failed;
    }

    // One row at a time until the log has started over (or many rows went by); returns the rows.
    int write_until_the_log_starts_over() {
        std::uint32_t restarts = log_restarts();
        int written = 0;
        while (written < 20000 && log_restarts() == restarts) {
            db_->write([&](Tx& tx) { tx.query("INSERT INTO rows (body) VALUES ($1)", row_body); });
            ++written;
        }
        return written;
    }

    std::int64_t row_count() {
        return db_->read([](Tx& tx) { return tx.query("SELECT COUNT(*) FROM rows").at(0).integer(0); });
    }

    TempDir dir_;
    std::unique_ptr<Database> db_;
};

// Another connection in the middle of a read transaction, holding the snapshot it began with.
class PinnedReader {
  public:
    explicit PinnedReader(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        seen_ = count();
    }
    ~PinnedReader() { sqlite3_close(db_); }
    std::int64_t seen() const { return seen_; }
    std::int64_t count() {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM rows", -1, &stmt, nullptr);
        std::int64_t n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return n;
    }
    void let_go() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
    // The rows' count and the body of the newest row, in a read transaction of its own.
    std::pair<std::int64_t, std::string> newest() {
        let_go();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT (SELECT COUNT(*) FROM rows), body FROM rows ORDER BY id DESC LIMIT 1",
                           -1, &stmt, nullptr);
        std::pair<std::int64_t, std::string> out{-1, ""};
        if (sqlite3_step(stmt) == SQLITE_ROW)
            out = {sqlite3_column_int64(stmt, 0),
                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))};
        sqlite3_finalize(stmt);
        return out;
    }

  private:
    sqlite3* db_ = nullptr;
    std::int64_t seen_ = 0;
};

TEST_F(SqliteLog, StartsOverAgainAndAgainUnderAStreamOfWritesAndKeepsEveryRowAcrossAReopen) {
    int rows = 0;
    for (int time = 0; time < 3; ++time) {
        std::uint32_t restarts = log_restarts();
        rows += write_until_the_log_starts_over();
        EXPECT_NE(log_restarts(), restarts) << "after " << rows << " rows";
    }
    db_.reset();
    open();
    EXPECT_EQ(row_count(), rows);
    std::string body = db_->read(
        [&](Tx& tx) { return tx.query("SELECT body FROM rows WHERE id = $1", rows).at(0).text(0); });
    EXPECT_EQ(body, row_body);
}

TEST_F(SqliteLog, AReaderHoldingAnOldSnapshotNeverHoldsUpTheWrites) {
    ASSERT_EQ(write_rows(10), 0);
    PinnedReader reader(path());
    ASSERT_EQ(reader.seen(), 10);

    // Nothing the reader may still need can be copied over, so the log grows; every write still
    // commits.
    constexpr int while_pinned = 800;
    EXPECT_EQ(write_rows(while_pinned), 0);
    EXPECT_EQ(reader.count(), 10);
    EXPECT_EQ(row_count(), 10 + while_pinned);
    EXPECT_GT(log_bytes(), while_pinned * log_page_bytes);

    // Once it lets go, the log starts over.
    std::uint32_t restarts = log_restarts();
    reader.let_go();
    int written = write_until_the_log_starts_over();
    EXPECT_NE(log_restarts(), restarts);
    EXPECT_EQ(row_count(), 10 + while_pinned + written);
}

// A body of its own for each row, so a page missing or stale in the log shows.
std::string body_of(std::int64_t row, std::size_t length) {
    std::string body = std::to_string(row) + ":";
    std::mt19937 random(static_cast<std::uint32_t>(row));
    while (body.size() < length)
        body += static_cast<char>('a' + random() % 26);
    return body;
}

TEST_F(SqliteLog, EveryCommitIsInTheFilesAndSeenByOtherConnectionsOnceItReturns) {
    struct Case {
        const char* what;
        int commits;
        int rows_per_commit;
        std::size_t body_length;
        bool spilled_rollback_first; // a transaction larger than the page cache is given up before each
    };
    // The connection's page cache holds about 16 MB: 30,000 rows of 600 bytes spill out of it.
    const Case cases[] = {
        {"one small row: a commit of one page", 5, 1, 10, false},
        {"a few rows of a page each", 5, 3, 600, false},
        {"more pages than one write to the file takes", 5, 400, 600, false},
        {"more pages than the cache holds: written to the log before the commit", 1, 30000, 600, false},
        {"after a spilled transaction was rolled back", 2, 2, 600, true},
    };
    // No checkpoint copies into the database file while it is copied below.
    db_.reset();
    open({std::chrono::hours(1), std::int64_t{1} << 40});
    PinnedReader reader(path());
    std::int64_t rows = 0;
    auto insert = [&](Tx& tx, int count, std::size_t body_length) {
        for (int i = 1; i <= count; ++i)
            tx.query("INSERT INTO rows (id, body) VALUES ($1, $2)", rows + i, body_of(rows + i, body_length));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int commit = 0; commit < c.commits; ++commit) {
            if (c.spilled_rollback_first) {
                EXPECT_THROW(db_->write([&](Tx& tx) {
                    insert(tx, 30000, 700);
                    throw std::runtime_error("given up");
                }),
                             std::runtime_error);
            }
            db_->write([&](Tx& tx) { insert(tx, c.rows_per_commit, c.body_length); });
            rows += c.rows_per_commit;
            auto [count, body] = reader.newest();
            ASSERT_EQ(count, rows);
            ASSERT_EQ(body, body_of(rows, c.body_length));
        }
        // The files as they are now, copied while the database stays open, are what a crash of
        // the service leaves: opening the copy finds every commit in its log.
        fs::path crashed = dir_.path() / "crashed.db";
        fs::copy_file(path(), crashed, fs::copy_options::overwrite_existing);
        fs::copy_file(path() + "-wal", crashed.string() + "-wal", fs::copy_options::overwrite_existing);
        fs::remove(crashed.string() + "-shm");
        PinnedReader copy(crashed.string());
        auto [count, body] = copy.newest();
        EXPECT_EQ(count, rows);
        EXPECT_EQ(body, body_of(rows, c.body_length));
    }
}

} // namespace
} // namespace ok::service::testing
