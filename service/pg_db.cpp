/*
 * Implements the Connection and Database interfaces on libpq. PgDatabase opens one connection at
 * start and reads from it how many the server allows. A PgConnection prepares each distinct SQL
 * text on first use and runs it by name afterwards, sending parameters and receiving cells as
 * text. Failed results become DbError, marked when a fresh attempt may succeed.
 */
#include "service/db.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace ok::service {
namespace {

// Conflicts between concurrent transactions that a fresh attempt resolves: serialization failures,
// deadlocks, and a unique key taken by a concurrent insert (the retry's own check then sees it).
bool retryable_state(const char* state) {
    // Without an SQLSTATE, as when the connection is lost, the error does not count as retryable.
    std::string_view s = state ? state : "";
    return s == "40001" || s == "40P01" || s == "23505";
}

// Owns one libpq result and clears it on leaving the scope, also when check throws. Copying is
// barred because two owners would clear it twice; a null result is fine, as PQclear ignores it.
class PgResult {
  public:
    explicit PgResult(PGresult* r) : r_(r) {}
    PgResult(const PgResult&) = delete;
    ~PgResult() { PQclear(r_); }
    PGresult* get() const { return r_; }

  private:
    PGresult* r_;
};

// One libpq connection with the statements prepared on it. It takes no lock, so two threads must
// not use it at the same time.
class PgConnection final : public Connection {
  public:
    explicit PgConnection(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The message is copied before PQfinish frees the memory it lives in. PQfinish is
            // called here because the destructor does not run when the constructor throws.
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw DbError("cannot connect to PostgreSQL: " + message);
        }
        // Without this libpq prints server notices on standard error.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~PgConnection() override { PQfinish(conn_); }

    Dialect dialect() const override { return Dialect::postgresql; }

    Rows run(std::string_view sql, std::span<const Value> params) override {
        const std::string& name = prepared(sql, static_cast<int>(params.size()));
        std::vector<std::string> texts(params.size());
        // A pointer left null sends SQL NULL. texts gets its full size up front because pointers
        // refers into its strings, and growing it could move them.
        std::vector<const char*> pointers(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                pointers[i] = texts[i].c_str();
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                pointers[i] = s->c_str();
            }
        }
        PgResult r(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), pointers.data(),
                                  nullptr, nullptr, 0));
        check(r.get());
        return rows_of(r.get());
    }

    void run_script(std::string_view sql) override {
        // PQexec takes several statements separated by semicolons, which a prepared statement
        // cannot hold.
        PgResult r(PQexec(conn_, std::string(sql).c_str()));
        check(r.get());
    }

    void begin(bool write) override {
        // Readers see one snapshot for the whole transaction (a rank and its page agree);
        // writers lock the rows they change.
        run(write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY", {});
    }
    void commit() override { run("COMMIT", {}); }
    void rollback() override {
        // A failed statement leaves the transaction open in an error state, which is not idle, so
        // ROLLBACK is still sent. With no transaction open, nothing is.
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) run("ROLLBACK", {});
    }
    bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

  private:
    // The SQL text is the key, so values belong in parameters: text with values built in would
    // prepare a new statement for each. Names run "s0", "s1" and stay unique because entries are
    // never removed. The returned reference survives later insertions, as an unordered_map does
    // not move its elements.
    const std::string& prepared(std::string_view sql, int param_count) {
        auto it = statements_.find(std::string(sql));
        if (it != statements_.end()) return it->second;
        std::string name = "s" + std::to_string(statements_.size());
        PgResult r(PQprepare(conn_, name.c_str(), std::string(sql).c_str(), param_count, nullptr));
        check(r.get());
        return statements_.emplace(std::string(sql), name).first->second;
    }

    void check(PGresult* r) {
        // libpq gives a null result when it could not send the command or ran out of memory; that
        // counts as a fatal error.
        ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        throw DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn_), retryable_state(state));
    }

    // Integers arrive as strings of digits too, since run asks for text results. SQL NULL becomes
    // a default Value, which keeps it apart from an empty string.
    static Rows rows_of(PGresult* r) {
        Rows rows;
        int n = PQntuples(r), cols = PQnfields(r);
        rows.reserve(n);
        for (int i = 0; i < n; ++i) {
            std::vector<Value> cells;
            cells.reserve(cols);
            for (int c = 0; c < cols; ++c) {
                if (PQgetisnull(r, i, c))
                    cells.emplace_back();
                else
                    cells.emplace_back(std::string(PQgetvalue(r, i, c), PQgetlength(r, i, c)));
            }
            rows.emplace_back(std::move(cells));
        }
        return rows;
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> statements_;
};

class PgDatabase final : public Database {
  public:
    // Connecting once at start reports a wrong address before the service listens.
    explicit PgDatabase(std::string uri) : uri_(std::move(uri)) {
        auto probe = connect();
        server_limit_ = read_connection_limit(*probe);
        // Comes after the limit is read, because the move leaves probe empty.
        keep(std::move(probe));
    }
    Dialect dialect() const override { return Dialect::postgresql; }
    std::string describe() const override { return "postgresql"; }

  protected:
    std::unique_ptr<Connection> connect() override { return std::make_unique<PgConnection>(uri_); }
    std::size_t server_connection_limit() const override { return server_limit_; }

  private:
    // The connections this role may hold: max_connections less those kept for superusers (unless
    // it is one) and the role's own limit when it has one.
    static std::size_t read_connection_limit(Connection& c) {
        // A rolconnlimit of -1 means the role has no limit of its own. With max_connections 100, 3
        // reserved and a role limit of 20, an ordinary role gets min(97, 20) = 20.
        Rows r = c.run("SELECT current_setting('max_connections')::bigint - CASE WHEN r.rolsuper THEN 0 "
                       "ELSE current_setting('superuser_reserved_connections')::bigint END, r.rolconnlimit "
                       "FROM pg_roles r WHERE r.rolname = current_user",
                       {});
        if (r.empty()) return SIZE_MAX;
        std::int64_t limit = r[0].integer(0), role_limit = r[0].integer(1);
        if (role_limit >= 0) limit = std::min(limit, role_limit);
        // The floor of 1 also keeps a negative difference from becoming a huge unsigned number.
        return static_cast<std::size_t>(std::max<std::int64_t>(1, limit));
    }

    std::string uri_;
    std::size_t server_limit_ = SIZE_MAX;
};

} // namespace

// Throws DbError when the server cannot be reached, since the constructor already connects.
std::unique_ptr<Database> open_postgresql(const std::string& uri) {
    return std::make_unique<PgDatabase>(uri);
}

} // namespace ok::service
