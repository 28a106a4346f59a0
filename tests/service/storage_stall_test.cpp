// A SQLite write lock held by another process: writes give up soon with a 503, while reads and
// /health keep answering.

#include "service_test_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

namespace ok::service::testing {
namespace {

using namespace std::chrono_literals;

// Another process's connection holding the database's write lock until released.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() { sqlite3_close(db_); }
    bool locked() const { return locked_; }
    void release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

TEST(StorageStall, AHeldWriteLockFailsWritesSoonAndSparesReads) {
    TestDatabase store(Backend::sqlite);
    LiveService live(*store.get());
    Player reader = live.register_player("Reader");
    LockHolder holder(store.url().substr(7));
    ASSERT_TRUE(holder.locked());

    // More writers at once than the server has request threads; a generous client timeout, so a
    // write that waited for the lock without bound would show as a failed request.
    constexpr int writers = 16;
    std::atomic<int> unavailable{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", live.port());
            c.set_read_timeout(30, 0);
            if (auto r = c.Get("/export.php?start_match"); r && r->status == 503) ++unavailable;
        });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(live.get("/health").status, 200);
        EXPECT_EQ(live.board(reader, "1").body.value("status", 0), 1);
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(unavailable, writers);

    holder.release();
    // Writes are refused for a moment after a stall, then go through again.
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(20ms);
        status = live.get("/export.php?start_match").status;
    }
    EXPECT_EQ(status, 200);
}

} // namespace
} // namespace ok::service::testing
