#pragma once
// One storage interface over SQLite and PostgreSQL. Every statement goes through `Tx::query`, which
// prepares it once per connection and binds its parameters; SQL is written once, with `$1`-style
// placeholders, and runs unchanged on both databases.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ok::service {

enum class Dialect { sqlite, postgresql };

using Value = std::variant<std::monostate, std::int64_t, std::string>;

class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& what, bool retryable = false)
        : std::runtime_error(what), retryable_(retryable) {}
    // A conflict between concurrent transactions (busy database, deadlock, serialization failure):
    // running the whole transaction again is expected to succeed.
    bool retryable() const { return retryable_; }

  private:
    bool retryable_;
};

class Row {
  public:
    explicit Row(std::vector<Value> cells) : cells_(std::move(cells)) {}
    bool is_null(std::size_t col) const;
    std::int64_t integer(std::size_t col) const;
    std::string text(std::size_t col) const;

  private:
    std::vector<Value> cells_;
};

using Rows = std::vector<Row>;

// One session with the database, used by one thread at a time.
class Connection {
  public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    virtual Rows run(std::string_view sql, std::span<const Value> params) = 0;
    // Fixed schema text without parameters (migrations only).
    virtual void run_script(std::string_view sql) = 0;
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // False once the session is broken; the pool then drops it.
    virtual bool healthy() const = 0;
};

// Prepared statements of one connection, looked up by their SQL text without copying it.
struct SqlTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
};
template <class Statement>
using StatementCache = std::unordered_map<std::string, Statement, SqlTextHash, std::equal_to<>>;

class Tx {
  public:
    explicit Tx(Connection& connection) : connection_(connection) {}

    template <class... Args> Rows query(std::string_view sql, const Args&... args) {
        std::array<Value, sizeof...(Args)> values{to_value(args)...};
        return connection_.run(sql, values);
    }
    Dialect dialect() const { return connection_.dialect(); }
    // Row locks are PostgreSQL's; SQLite holds the whole database for a writer already.
    std::string_view for_update() const { return dialect() == Dialect::postgresql ? " FOR UPDATE" : ""; }
    Connection& connection() { return connection_; }

  private:
    template <class T> static Value to_value(const T& v) {
        if constexpr (std::is_same_v<T, Value>)
            return v;
        else if constexpr (std::is_integral_v<T>)
            return Value{static_cast<std::int64_t>(v)};
        else if constexpr (std::is_same_v<T, std::nullptr_t>)
            return Value{};
        else
            return Value{std::string(v)};
    }

    Connection& connection_;
};

class Database {
  public:
    // "sqlite:PATH" or a libpq URI ("postgresql://..." or "postgres://...").
    static std::unique_ptr<Database> open(const std::string& url);
    virtual ~Database() = default;

    virtual Dialect dialect() const = 0;
    // A short name for logs that never carries credentials.
    virtual std::string describe() const = 0;

    // Keeps at most `wanted` connections open (the request threads and the service's own work),
    // fewer when the database allows fewer; returns the limit. A transaction finding them all busy
    // waits for one (up to connection_wait, then fails), and so does one the database refuses a
    // new connection while this pool has others.
    std::size_t limit_connections(std::size_t wanted);
    std::size_t connection_limit();

    // Runs f(Tx&) in a read-only transaction that sees one snapshot; returns f's result.
    template <class F> auto read(F&& f) { return run(false, std::forward<F>(f)); }
    // Runs f(Tx&) in a write transaction and returns f's result once it is committed. A conflict
    // may run f again from the start, so f keeps its effects inside the transaction. Write
    // transactions do not nest.
    template <class F> auto write(F&& f) { return run(true, std::forward<F>(f)); }

  protected:
    using Job = std::function<void(Tx&)>;

    virtual std::unique_ptr<Connection> connect() = 0;
    // The most connections the database accepts from this service, all instances together.
    virtual std::size_t server_connection_limit() const { return SIZE_MAX; }
    // Puts a connection made at start into the pool.
    void keep(std::unique_ptr<Connection> c);
    // Runs one write job to its commit; by default in its own transaction on a pooled connection.
    virtual void run_write(const Job& job) { transact(true, job); }

    // Runs a job in a transaction on a pooled connection, retrying conflicts.
    void transact(bool write, const Job& job);
    static void rollback_quietly(Connection& c);
    static void back_off(int attempt);
    static constexpr int max_attempts = 6;

  private:
    template <class F> auto run(bool write, F&& f) {
        using Result = std::invoke_result_t<F&, Tx&>;
        if constexpr (std::is_void_v<Result>) {
            Job job = [&f](Tx& tx) { f(tx); };
            write ? run_write(job) : transact(false, job);
        } else {
            std::optional<Result> result;
            Job job = [&](Tx& tx) { result = f(tx); };
            write ? run_write(job) : transact(false, job);
            return std::move(*result);
        }
    }

    class Lease {
      public:
        Lease(Database& db, std::unique_ptr<Connection> c) : db_(db), c_(std::move(c)) {}
        Lease(const Lease&) = delete;
        ~Lease() { db_.release(std::move(c_)); }
        Connection& operator*() { return *c_; }

      private:
        Database& db_;
        std::unique_ptr<Connection> c_;
    };

    std::unique_ptr<Connection> acquire();
    void release(std::unique_ptr<Connection> c);

    std::unique_ptr<Connection> connect_or_wait(std::unique_lock<std::mutex>& lock);

    std::mutex pool_mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
    std::size_t limit_ = 4;
    // After the database refused a connection, the pool makes do with those it has until then.
    std::chrono::steady_clock::time_point no_new_until_;
};

// How SQLite's log is kept short: copied into the database file beside the writer every interval,
// and started over once it holds more than restart_frames pages (1 KiB each).
struct SqliteLogRules {
    std::chrono::milliseconds checkpoint_interval{1000};
    std::int64_t restart_frames = 32768;
};

std::unique_ptr<Database> open_sqlite(const std::string& path, SqliteLogRules rules = {});
std::unique_ptr<Database> open_postgresql(const std::string& uri);

} // namespace ok::service
