// SQLite's log under a stream of writes: it starts over again and again, a reader holding an old
// snapshot never makes the writes wait, and everything committed is there after the database is
// closed and opened again.

#include "service_test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>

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

    void open() {
        db_ = open_sqlite(path(), busy_rules);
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

} // namespace
} // namespace ok::service::testing
