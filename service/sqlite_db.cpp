#include "service/db.hpp"
#include "service/sqlite_log_file.hpp"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>
#include <unordered_map>

namespace ok::service {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest a write waits for the database's lock, counted from its request: past it the request
// is answered 503 at once rather than holding its worker while the lock stays taken elsewhere.
constexpr std::chrono::milliseconds write_wait{300};
// After a write timed out on the lock, new writes are refused at once for this long, so a held
// lock costs each write nothing and leaves the workers to the reads.
constexpr std::chrono::milliseconds refuse_after_stall{300};

DbError lock_held() {
    return DbError("SQLite: the database stays locked by another writer; the write gave up");
}

// SQL is written with PostgreSQL's "$N" placeholders; SQLite spells numbered parameters "?N".
std::string sqlite_placeholders(std::string_view sql) {
    std::string out(sql);
    for (char& ch : out)
        if (ch == '$') ch = '?';
    return out;
}

bool is_busy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

class SqliteConnection final : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, sqlite_gathered_log_vfs()) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DbError("cannot open SQLite database " + path + ": " + message);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, &SqliteConnection::wait_when_busy, this);
        // WAL lets readers run beside the writer. NORMAL syncs only at checkpoints: a commit survives
        // a crash of the process (not a power cut) without an fsync of its own. Checkpoints run on
        // the database's own thread, never inside a commit. Small pages, because a write touches a
        // handful of scattered pages and the log keeps each of them whole. The log's file keeps its
        // size when it starts over: cutting it back made every cycle grow it again, and on ext4 a
        // commit that extends the file waits for the checkpoint's fsync (writes stalled 120 ms
        // every few seconds under load). It is cut to nothing when the service stops. The log
        // file gathers each commit's writes into one (see sqlite_log_file.hpp).
        run_script("PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                   "PRAGMA wal_autocheckpoint=0;"
                   "PRAGMA journal_size_limit=-1; PRAGMA cache_size=-16000;");
    }

    ~SqliteConnection() override {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::sqlite; }

    Rows run(std::string_view sql, std::span<const Value> params) override {
        sqlite3_stmt* stmt = prepared(sql);
        for (std::size_t i = 0; i < params.size(); ++i)
            bind(stmt, static_cast<int>(i + 1), params[i]);
        Rows rows;
        int code;
        while ((code = sqlite3_step(stmt)) == SQLITE_ROW)
            rows.emplace_back(read_row(stmt));
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (code != SQLITE_DONE) fail(code);
        return rows;
    }

    void run_script(std::string_view sql) override {
        char* error = nullptr;
        int code = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error);
        if (code != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errstr(code);
            sqlite3_free(error);
            throw DbError("SQLite: " + message, is_busy(code));
        }
    }

    void begin(bool write) override { run(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
    void commit() override { run("COMMIT", {}); }
    void rollback() override {
        if (!sqlite3_get_autocommit(db_)) run("ROLLBACK", {});
    }
    bool healthy() const override { return true; }

    // Flushes the database file's written pages to the disk.
    void sync_database_file() {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods)
            return;
        if (int code = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL); code != SQLITE_OK) fail(code);
    }

    // Calls hook(arg, db, name, pages in the log) after each commit of this connection.
    void after_each_commit(int (*hook)(void*, sqlite3*, const char*, int), void* arg) {
        sqlite3_wal_hook(db_, hook, arg);
    }

    // Waits for other connections' locks end by this time point rather than after write_wait.
    void wait_for_locks_until(SteadyClock::time_point deadline) { lock_deadline_ = deadline; }

  private:
    // Waits in short steps for another connection's lock: the library's own timeout sleeps up to
    // 25 ms at a time, far longer than the locks here are held. Bounded in time, not in steps
    // (a step's sleep may take much longer than asked).
    static int wait_when_busy(void* self, int attempts) {
        auto& c = *static_cast<SqliteConnection*>(self);
        SteadyClock::time_point now = SteadyClock::now();
        if (attempts == 0) c.wait_started_ = now;
        SteadyClock::time_point deadline =
            c.lock_deadline_ ? *c.lock_deadline_ : c.wait_started_ + write_wait;
        if (now >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
        return 1;
    }

    sqlite3_stmt* prepared(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string text = sqlite_placeholders(sql);
        sqlite3_stmt* stmt = nullptr;
        int code = sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (code != SQLITE_OK) fail(code);
        statements_.emplace(std::string(sql), stmt);
        return stmt;
    }

    void bind(sqlite3_stmt* stmt, int index, const Value& v) {
        int code = SQLITE_OK;
        if (const auto* i = std::get_if<std::int64_t>(&v))
            code = sqlite3_bind_int64(stmt, index, *i);
        else if (const auto* s = std::get_if<std::string>(&v))
            code = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            code = sqlite3_bind_null(stmt, index);
        if (code != SQLITE_OK) fail(code);
    }

    static Row read_row(sqlite3_stmt* stmt) {
        int n = sqlite3_column_count(stmt);
        std::vector<Value> cells;
        cells.reserve(n);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                cells.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_NULL:
                cells.emplace_back();
                break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                cells.emplace_back(std::string(p ? p : "", sqlite3_column_bytes(stmt, c)));
            }
            }
        }
        return Row(std::move(cells));
    }

    [[noreturn]] void fail(int code) {
        throw DbError(std::string("SQLite: ") + sqlite3_errmsg(db_), is_busy(code));
    }

    sqlite3* db_ = nullptr;
    StatementCache<sqlite3_stmt*> statements_;
    SteadyClock::time_point wait_started_;
    std::optional<SteadyClock::time_point> lock_deadline_;
};

// SQLite takes one writer at a time. Rather than let request threads queue for the lock (and stall
// each other whenever the holder is descheduled), one writer thread runs every write: it takes the
// jobs waiting, runs each in its own savepoint, commits them together and only then answers them.
// Checkpoints run on a second thread so their fsyncs never sit inside a commit. A write waits for
// the lock (queued or in its batch) at most write_wait, so a lock held by another process delays
// writes briefly and never blocks the reads.
class SqliteDatabase final : public Database {
  public:
    SqliteDatabase(std::string path, SqliteLogRules rules)
        // Opening these connections fails at start, not at the first request, when the file
        // cannot be opened.
        : path_(std::move(path)), rules_(rules),
          writer_connection_(std::make_unique<SqliteConnection>(path_)),
          checkpointer_(std::make_unique<SqliteConnection>(path_)) {
        writer_connection_->after_each_commit(&SqliteDatabase::note_log_length, this);
        writer_ = std::thread([this] { write_until_stopped(); });
        checkpoints_ = std::thread([this] { checkpoint_until_stopped(); });
    }

    ~SqliteDatabase() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        writer_.join();
        {
            std::lock_guard lock(checkpoint_mutex_);
            stopping_checkpoints_ = true;
        }
        checkpoint_wake_.notify_all();
        checkpoints_.join();
    }

    Dialect dialect() const override { return Dialect::sqlite; }
    std::string describe() const override { return "sqlite:" + path_; }

  protected:
    std::unique_ptr<Connection> connect() override { return std::make_unique<SqliteConnection>(path_); }

    void run_write(const Job& job) override {
        if (std::this_thread::get_id() == writer_.get_id()) throw DbError("write transactions do not nest");
        SteadyClock::time_point now = SteadyClock::now();
        std::unique_lock lock(mutex_);
        if (now < refuse_writes_until_) throw lock_held();
        PendingWrite pending{&job, now + write_wait};
        queue_.push_back(&pending);
        wake_.notify_one();
        if (!pending.answered.wait_until(lock, pending.deadline, [&] { return pending.done; })) {
            auto queued = std::find(queue_.begin(), queue_.end(), &pending);
            if (queued != queue_.end()) {
                queue_.erase(queued);
                throw lock_held();
            }
            // Its batch is running, and gives up by the deadline of its oldest write.
            pending.answered.wait(lock, [&] { return pending.done; });
        }
        if (pending.error) std::rethrow_exception(pending.error);
    }

  private:
    // Each waits on its own: answering a batch wakes only the threads whose writes it held.
    struct PendingWrite {
        const Job* job;
        SteadyClock::time_point deadline;
        std::exception_ptr error = nullptr;
        bool done = false;
        std::condition_variable answered{};
    };

    static constexpr std::size_t max_batch = 128;

    void write_until_stopped() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            std::size_t n = std::min(queue_.size(), max_batch);
            std::vector<PendingWrite*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            lock.unlock();
            commit_together(batch);
            lock.lock();
            // Under the lock: a woken thread may leave at once, and its entry with it.
            for (PendingWrite* w : batch) {
                w->done = true;
                w->answered.notify_one();
            }
        }
    }

    void commit_together(const std::vector<PendingWrite*>& batch) {
        SqliteConnection& c = *writer_connection_;
        SteadyClock::time_point deadline = batch.front()->deadline; // the oldest write's
        c.wait_for_locks_until(deadline);
        for (int attempt = 1;; ++attempt) {
            try {
                std::lock_guard turn(write_turn_);
                c.begin(true);
                Tx tx(c);
                bool commit = true;
                for (PendingWrite* w : batch)
                    commit = run_job(c, tx, *w, batch.size() == 1) && commit;
                if (commit)
                    c.commit();
                else
                    rollback_quietly(c);
                return;
            } catch (const DbError& e) {
                rollback_quietly(c);
                bool out_of_time = SteadyClock::now() >= deadline;
                if (!e.retryable() || attempt == max_attempts || out_of_time) {
                    if (e.retryable()) refuse_writes_for_a_while();
                    for (PendingWrite* w : batch)
                        w->error =
                            out_of_time ? std::make_exception_ptr(lock_held()) : std::current_exception();
                    return;
                }
            }
            back_off(attempt);
        }
    }

    void refuse_writes_for_a_while() {
        std::lock_guard lock(mutex_);
        refuse_writes_until_ = SteadyClock::now() + refuse_after_stall;
    }

    // A failing job is undone alone; the others of its batch still commit. A job alone in its
    // batch needs no savepoint: its failure undoes the whole transaction. A conflict with another
    // process (busy database) runs the whole batch again.
    static bool run_job(SqliteConnection& c, Tx& tx, PendingWrite& w, bool alone) {
        w.error = nullptr;
        if (!alone) c.run("SAVEPOINT job", {});
        try {
            (*w.job)(tx);
        } catch (const DbError& e) {
            if (e.retryable()) throw;
            w.error = std::current_exception();
        } catch (...) {
            w.error = std::current_exception();
        }
        if (alone) return !w.error;
        if (w.error) c.run("ROLLBACK TO job", {});
        c.run("RELEASE job", {});
        return true;
    }

    // The log must start over now and then or it grows without end, and it starts over only once
    // every page in it is copied into the database file, while no commit lands in between: the
    // writer has to pause for that. Passive checkpoints (which never hold anyone up) copy the bulk
    // beside the writer, in rounds until what is left is a few milliseconds' worth; only then does
    // a restarting checkpoint hold the writer, to copy that rest and start the log over.
    // After rounds that could not catch up (a long reader holds the log's start, or the writes
    // outpace the copying) the next try waits for the interval.
    void checkpoint_until_stopped() {
        // Copying yields the cores to the requests; the log's bound holds it to its work anyway.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        std::unique_lock lock(checkpoint_mutex_);
        bool restarted = true;
        for (;;) {
            checkpoint_wake_.wait_for(lock, rules_.checkpoint_interval,
                                      [&] { return stopping_checkpoints_ || (log_is_long_ && restarted); });
            if (stopping_checkpoints_) break;
            log_is_long_ = false;
            lock.unlock();
            restarted = keep_log_short();
            lock.lock();
        }
        lock.unlock();
        try {
            checkpointer_->run_script("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const DbError&) {
        }
    }

    // False when the log stays long.
    bool keep_log_short() {
        try {
            LogState last = checkpoint("PRAGMA wal_checkpoint(PASSIVE)");
            for (int round = 1; last.frames > rules_.restart_frames && round <= max_catch_up_rounds;
                 ++round) {
                LogState next = checkpoint("PRAGMA wal_checkpoint(PASSIVE)");
                // A reader still needs the start of the log: it cannot start over yet.
                bool held_by_reader = next.copied < next.frames;
                // That round had little to copy, so little came in meanwhile. Writes that outpace
                // the copying round after round wait for the rest rather than grow the log.
                bool little_left =
                    next.frames - last.frames <= catch_up_frames || round == max_catch_up_rounds;
                last = next;
                if (!held_by_reader && little_left) return restart_log();
            }
            return last.frames <= rules_.restart_frames;
        } catch (const DbError&) {
            return false; // busy: a later round catches up
        }
    }

    struct LogState {
        std::int64_t frames = 0; // pages in the log
        std::int64_t copied = 0; // of them, those in the database file too
    };

    LogState checkpoint(std::string_view pragma) {
        Rows r = checkpointer_->run(pragma, {});
        // The checkpoint flushes the database file only when it copied the log to its end, which
        // under load only the restart does: it would then wait for everything copied since.
        checkpointer_->sync_database_file();
        if (r.empty()) return {};
        return {r[0].integer(1), r[0].integer(2)};
    }

    // Holds the writer while the rest is copied; a reader that started before waits the restart
    // out only briefly: past that it gives up (the pragma reports it busy) and a later round tries.
    bool restart_log() {
        std::lock_guard turn(write_turn_);
        checkpointer_->wait_for_locks_until(SteadyClock::now() + restart_wait);
        Rows r = checkpointer_->run("PRAGMA wal_checkpoint(RESTART)", {});
        bool restarted = !r.empty() && r[0].integer(0) == 0;
        // The commits that found the log long came before; the next one starts it over.
        std::lock_guard lock(checkpoint_mutex_);
        log_is_long_ = log_is_long_ && !restarted;
        return restarted;
    }

    // Runs on the writer after each commit with the log's length in pages.
    static int note_log_length(void* self, sqlite3*, const char*, int frames) {
        auto& db = *static_cast<SqliteDatabase*>(self);
        if (frames > db.rules_.restart_frames) {
            std::lock_guard lock(db.checkpoint_mutex_);
            db.log_is_long_ = true;
            db.checkpoint_wake_.notify_one();
        }
        return SQLITE_OK;
    }

    static constexpr int max_catch_up_rounds = 8;
    // About a millisecond's worth of copying on this service's disks.
    static constexpr std::int64_t catch_up_frames = 512;
    static constexpr std::chrono::milliseconds restart_wait{5};

    std::string path_;
    SqliteLogRules rules_;
    std::unique_ptr<SqliteConnection> writer_connection_;
    std::unique_ptr<SqliteConnection> checkpointer_;
    std::mutex write_turn_; // the writer's batches and the restarting checkpoint take turns
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<PendingWrite*> queue_;
    SteadyClock::time_point refuse_writes_until_;
    bool stopping_ = false;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool log_is_long_ = false;
    bool stopping_checkpoints_ = false;
    std::thread writer_;
    std::thread checkpoints_;
};

} // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path, SqliteLogRules rules) {
    // The library's memory statistics take one lock around every allocation of every connection.
    // Only possible before the library starts; later it is refused and changes nothing.
    static std::once_flag no_memory_statistics;
    std::call_once(no_memory_statistics, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    return std::make_unique<SqliteDatabase>(path, rules);
}

} // namespace ok::service
