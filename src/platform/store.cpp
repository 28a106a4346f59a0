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

// "store: <what> failed: <reason>", the one line a failed read or write shows.
std::string failure(const char* what, const char* reason) {
    return std::string("store: ") + what + " failed: " + reason;
}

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
        std::string message = failure(what, sqlite3_errmsg(db_));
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

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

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

// The one table of a store. SQLite keeps the text of a CREATE TABLE as it was given (less any
// IF NOT EXISTS), so a file made by this code holds exactly "CREATE TABLE " followed by this.
constexpr std::string_view kTableDefinition = "kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// A new file has no schema at all and becomes a store; any other schema, even one with a table named
// kv, belongs to another program.
bool schemaIsEmptyOrOurs(const Rows& schema) {
    if (schema.empty()) return true;
    return schema.size() == 1 && schema[0][0] == "table" && schema[0][1] == "kv" &&
           schema[0][2] == "CREATE TABLE " + std::string(kTableDefinition);
}

// Every check here only reads, so a refused file keeps every byte it had.
void checkFileIsSoundStore(sqlite3* db, const fs::path& file) {
    std::string refused = "store file " + file.string() + " was left untouched: ";
    Rows integrity, schema;
    try {
        integrity = query(db, "PRAGMA quick_check");
        schema = query(db, "SELECT type, name, sql FROM sqlite_master");
    } catch (const StoreError& e) {
        throw StoreError(refused + "it cannot be read as a store (" + oneLine(e.what()) + ")");
    }
    if (integrity.empty() || integrity[0][0] != "ok")
        throw StoreError(refused + "it is damaged (" + oneLine(integrity.empty() ? "" : integrity[0][0]) +
                         ")");
    if (!schemaIsEmptyOrOurs(schema)) throw StoreError(refused + "it is another program's database");
    if (sqlite3_db_readonly(db, "main") == 1)
        throw StoreError("store file " + file.string() + " is read-only, so progress could not be saved");
}

// The last connection to close a database in WAL mode copies the log into the file. That must not
// happen to a file that is refused, so it is switched off until the file is known to be ours.
void setCheckpointOnClose(sqlite3* db, bool on) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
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
    query(db, ("CREATE TABLE IF NOT EXISTS " + std::string(kTableDefinition)).c_str());
}

} // namespace

// The open database and its statements; the database is declared first so it closes after them.
struct Store::Connection {
    explicit Connection(Database database)
        : db(std::move(database)),
          getInt(db.get(), "SELECT value FROM kv WHERE key = ?1 AND typeof(value) = 'integer'"),
          getString(db.get(), "SELECT value FROM kv WHERE key = ?1 AND typeof(value) = 'text'"),
          hasKey(db.get(), "SELECT 1 FROM kv WHERE key = ?1"),
          set(db.get(), "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
                        "excluded.value"),
          deleteAll(db.get(), "DELETE FROM kv"), begin(db.get(), "BEGIN IMMEDIATE"),
          commit(db.get(), "COMMIT"), rollback(db.get(), "ROLLBACK") {}

    // Writes one key; bindValue binds the value to ?2.
    template <class BindValue> void write(std::string_view key, const char* what, BindValue bindValue) {
        ++writes;
        if (writeFails && writeFails(key)) throw StoreError(failure(what, sqlite3_errstr(SQLITE_FULL)));
        set.bindKey(key);
        bindValue(set.get());
        set.step(what);
        set.done();
    }

    Database db;
    Statement getInt, getString, hasKey, set, deleteAll, begin, commit, rollback;
    std::function<bool(std::string_view key)> writeFails;
    int transactionDepth = 0;
    uint64_t writes = 0;
};

Store Store::open(const fs::path& file) {
    sqlite3* opened = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(opened);
    if (rc != SQLITE_OK)
        throw StoreError("cannot open store file " + file.string() + ": " +
                         (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
    setCheckpointOnClose(db.get(), false);
    checkFileIsSoundStore(db.get(), file);
    configureDurability(db.get());
    setCheckpointOnClose(db.get(), true);
    return Store(std::make_unique<Connection>(std::move(db)));
}

Store::Store(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

int Store::getInt(std::string_view key) const {
    Statement& s = connection_->getInt;
    s.bindKey(key);
    int value = s.step("reading an integer") ? sqlite3_column_int(s.get(), 0) : 0;
    s.done();
    return value;
}

std::string Store::getString(std::string_view key) const {
    Statement& s = connection_->getString;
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
    Statement& s = connection_->hasKey;
    s.bindKey(key);
    bool found = s.step("looking up a key");
    s.done();
    return found;
}

void Store::setInt(std::string_view key, int value) {
    connection_->write(key, "writing an integer", [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
}

void Store::setString(std::string_view key, std::string_view value) {
    connection_->write(key, "writing a text", [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

void Store::deleteAll() {
    ++connection_->writes;
    Statement& s = connection_->deleteAll;
    s.step("erasing every key");
    s.done();
}

uint64_t Store::writes() const {
    return connection_->writes;
}

void Store::writeTogether(const std::function<void()>& writes) {
    Connection& c = *connection_;
    if (c.transactionDepth > 0) {
        writes();
        return;
    }
    c.begin.step("starting a transaction");
    c.begin.done();
    c.transactionDepth = 1;
    try {
        writes();
        c.commit.step("committing a transaction");
        c.commit.done();
    } catch (...) {
        c.transactionDepth = 0;
        // A failed COMMIT may already have ended the transaction; then there is nothing to roll back.
        if (!sqlite3_get_autocommit(c.db.get())) {
            sqlite3_step(c.rollback.get());
            c.rollback.done();
        }
        throw;
    }
    c.transactionDepth = 0;
}

void Store::failWritesWhen(std::function<bool(std::string_view key)> fails) {
    connection_->writeFails = std::move(fails);
}

} // namespace ok
