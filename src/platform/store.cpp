#include "platform/store.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace ok {

namespace fs = std::filesystem;

fs::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base-directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "orvand-kettle";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw StoreError("cannot find the data folder: neither XDG_DATA_HOME nor HOME is set");
    return fs::path(home) / ".local" / "share" / "orvand-kettle";
}

fs::path resolveDataDir(const std::optional<fs::path>& overrideDir) {
    fs::path dir = overrideDir ? *overrideDir : defaultDataDir();
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        throw StoreError("data folder " + dir.string() + " exists but is not a folder");
    fs::create_directories(dir, ec);
    if (ec) throw StoreError("cannot create data folder " + dir.string() + ": " + ec.message());
    return dir;
}

namespace {

// Reused for every call; reset and unbound after each use so the next call starts clean.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("store: cannot prepare statement: ") + sqlite3_errmsg(db));
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    sqlite3_stmt* get() { return stmt_; }

    // Binds the key to ?1; a value, where there is one, goes to ?2.
    void bindKey(std::string_view key) {
        sqlite3_bind_text(stmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Runs one step; true when a row came back. The caller finishes with done().
    bool step(const char* what) {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        std::string message = std::string("store: ") + what + " failed: " + sqlite3_errmsg(db_);
        done();
        throw StoreError(message);
    }

    void done() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

using Rows = std::vector<std::vector<std::string>>;

// SQLite's integrity reports span lines; the player gets one.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Runs fixed SQL (no outside values) and collects every row as text; throws with SQLite's message.
Rows query(sqlite3* db, const char* sql) {
    Rows rows;
    auto collect = [](void* out, int count, char** values, char**) {
        auto& row = static_cast<Rows*>(out)->emplace_back();
        for (int i = 0; i < count; ++i)
            row.emplace_back(values[i] ? values[i] : "");
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql, collect, &rows, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError(message);
    }
    return rows;
}

// Our table has exactly a text primary key "key" and a typeless "value" (table_info: name is column 1,
// the primary-key position column 5). No table at all is fine: it is created after the checks.
bool tableShapeIsOurs(const Rows& columns) {
    if (columns.empty()) return true;
    return columns.size() == 2 && columns[0][1] == "key" && columns[0][5] == "1" &&
           columns[1][1] == "value" && columns[1][5] == "0";
}

// Every check here only reads, so a refused file keeps every byte it had.
void checkFileIsSoundStore(sqlite3* db, const fs::path& file) {
    std::string refused = "store file " + file.string() + " was left untouched: ";
    Rows integrity, columns;
    try {
        integrity = query(db, "PRAGMA quick_check");
        columns = query(db, "PRAGMA table_info(kv)");
    } catch (const StoreError& e) {
        throw StoreError(refused + "it cannot be read as a store (" + oneLine(e.what()) + ")");
    }
    if (integrity.empty() || integrity[0][0] != "ok")
        throw StoreError(refused + "it is damaged (" + oneLine(integrity.empty() ? "" : integrity[0][0]) +
                         ")");
    if (!tableShapeIsOurs(columns)) throw StoreError(refused + "its table is not a key-value table");
    if (sqlite3_db_readonly(db, "main") == 1)
        throw StoreError("store file " + file.string() + " is read-only, so progress could not be saved");
}

// WAL with synchronous=NORMAL: a commit is appended to the log with write() before the call returns,
// so it is in the kernel's file cache and survives the death of the process (crash, SIGKILL). Only
// checkpoints fsync. FULL would also survive power loss, but costs an fsync per write, and the first
// start writes some 180 keys in one frame.
void configureDurability(sqlite3* db) {
    Rows mode = query(db, "PRAGMA journal_mode=WAL");
    if (mode.empty() || mode[0][0] != "wal")
        throw StoreError("store: the file system does not support SQLite's write-ahead log");
    query(db, "PRAGMA synchronous=NORMAL");
    query(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
}

} // namespace

struct Store::Statements {
    explicit Statements(sqlite3* db)
        : getInt(db, "SELECT value FROM kv WHERE key = ?1 AND typeof(value) = 'integer'"),
          getString(db, "SELECT value FROM kv WHERE key = ?1 AND typeof(value) = 'text'"),
          hasKey(db, "SELECT 1 FROM kv WHERE key = ?1"),
          set(db, "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                  "excluded.value"),
          deleteAll(db, "DELETE FROM kv") {}
    Statement getInt, getString, hasKey, set, deleteAll;
};

Store Store::open(const fs::path& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string message =
            "cannot open store file " + file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw StoreError(message);
    }
    try {
        checkFileIsSoundStore(db, file);
        configureDurability(db);
        return Store(db, std::make_unique<Statements>(db));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

Store::Store(sqlite3* db, std::unique_ptr<Statements> statements)
    : db_(db), statements_(std::move(statements)) {}

Store::Store(Store&& other) noexcept : db_(other.db_), statements_(std::move(other.statements_)) {
    other.db_ = nullptr;
}

Store& Store::operator=(Store&& other) noexcept {
    if (this != &other) {
        close();
        db_ = other.db_;
        statements_ = std::move(other.statements_);
        other.db_ = nullptr;
    }
    return *this;
}

Store::~Store() {
    close();
}

void Store::close() noexcept {
    statements_.reset(); // statements go before the connection they belong to
    sqlite3_close(db_);
    db_ = nullptr;
}

int Store::getInt(std::string_view key) const {
    Statement& s = statements_->getInt;
    s.bindKey(key);
    int value = s.step("reading an integer") ? sqlite3_column_int(s.get(), 0) : 0;
    s.done();
    return value;
}

std::string Store::getString(std::string_view key) const {
    Statement& s = statements_->getString;
    s.bindKey(key);
    std::string value;
    if (s.step("reading a text")) {
        const unsigned char* text = sqlite3_column_text(s.get(), 0);
        if (text) value.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s.get(), 0));
    }
    s.done();
    return value;
}

bool Store::hasKey(std::string_view key) const {
    Statement& s = statements_->hasKey;
    s.bindKey(key);
    bool found = s.step("looking up a key");
    s.done();
    return found;
}

void Store::setInt(std::string_view key, int value) {
    Statement& s = statements_->set;
    s.bindKey(key);
    sqlite3_bind_int64(s.get(), 2, value);
    s.step("writing an integer");
    s.done();
}

void Store::setString(std::string_view key, std::string_view value) {
    Statement& s = statements_->set;
    s.bindKey(key);
    sqlite3_bind_text(s.get(), 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    s.step("writing a text");
    s.done();
}

void Store::deleteAll() {
    Statement& s = statements_->deleteAll;
    s.step("erasing every key");
    s.done();
}

} // namespace ok
