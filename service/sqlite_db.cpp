#include "service/db.hpp"

#include <sqlite3.h>

#include <unordered_map>

namespace ok::service {
namespace {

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
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DbError("cannot open SQLite database " + path + ": " + message);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 5000);
        // WAL lets readers run beside the writer; NORMAL syncs at checkpoints, so a commit
        // survives a crash of the process (not of the machine) without an fsync per commit.
        run_script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16000;"
                   "PRAGMA temp_store=MEMORY;");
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

  private:
    sqlite3_stmt* prepared(std::string_view sql) {
        auto it = statements_.find(std::string(sql));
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
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqliteDatabase final : public Database {
  public:
    explicit SqliteDatabase(std::string path) : path_(std::move(path)) {
        // Fail at start, not at the first request, when the file cannot be opened.
        SqliteConnection probe(path_);
    }
    Dialect dialect() const override { return Dialect::sqlite; }
    std::string describe() const override { return "sqlite:" + path_; }

  protected:
    std::unique_ptr<Connection> connect() override { return std::make_unique<SqliteConnection>(path_); }
    std::unique_lock<std::mutex> writer_turn() override { return std::unique_lock(writer_); }

  private:
    std::string path_;
    std::mutex writer_;
};

} // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
}

} // namespace ok::service
