#include "service/db.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

// Round trips to the server are most of a request's cost here (each wakes the server and then this
// thread), so statements go out in the protocol's pipeline: a transaction's BEGIN travels with its
// first statement, a statement's first preparation with its first execution, a write that returns
// no rows waits to travel with the next statement that does (or the COMMIT), and a read-only
// transaction's COMMIT is sent without waiting (nothing it could report changes what was read); its
// answer is collected when the connection is next used. A held-back write that fails fails the
// statement it travels with, inside the same transaction, so the transaction fails as before.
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
        collect_unanswered_commit();
        if (in_transaction_ && returns_no_rows(sql)) {
            held_back_.push_back({std::string(sql), std::vector<Value>(params.begin(), params.end())});
            return {};
        }
        return send_waiting({Command{sql, params}});
    }

    void run_script(std::string_view sql) override {
        collect_unanswered_commit();
        // A script in a transaction runs inside it, after what was held back.
        if (pending_begin_ || !held_back_.empty()) send_waiting(std::nullopt);
        PgResult r(PQexec(conn_, std::string(sql).c_str()));
        check(r.get());
    }

    void begin(bool write) override {
        collect_unanswered_commit();
        // Readers see one snapshot for the whole transaction (a rank and its page agree);
        // writers lock the rows they change.
        pending_begin_ = write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY";
        read_only_ = !write;
        in_transaction_ = true;
    }
    void commit() override {
        in_transaction_ = false;
        if (pending_begin_ && held_back_.empty()) {
            pending_begin_ = nullptr; // nothing was sent
            return;
        }
        if (!read_only_ || !held_back_.empty()) {
            run("COMMIT", {});
            return;
        }
        std::vector<std::string> fresh;
        if (PQenterPipelineMode(conn_) && send({"COMMIT", {}}, fresh) && PQpipelineSync(conn_)) {
            commit_unanswered_ = true;
            return;
        }
        abandon_pipeline(fresh);
    }
    void rollback() override {
        in_transaction_ = false;
        pending_begin_ = nullptr;
        held_back_.clear(); // never sent
        collect_unanswered_commit();
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) run("ROLLBACK", {});
    }
    bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

  private:
    struct Command {
        std::string_view sql;
        std::span<const Value> params;
    };
    struct HeldBack {
        std::string sql;
        std::vector<Value> params;
    };

    // A write whose only answer is success or failure; held back inside a transaction only.
    static bool returns_no_rows(std::string_view sql) {
        bool writes = sql.starts_with("UPDATE ") || sql.starts_with("INSERT ") || sql.starts_with("DELETE ");
        return writes && sql.find("RETURNING") == std::string_view::npos;
    }

    // Sends a pending BEGIN, the writes held back and then `last` in one round trip; returns the
    // rows of `last`.
    Rows send_waiting(std::optional<Command> last) {
        std::vector<HeldBack> held = std::move(held_back_);
        held_back_.clear();
        std::vector<Command> commands;
        if (pending_begin_) commands.push_back({std::exchange(pending_begin_, nullptr), {}});
        for (const HeldBack& h : held)
            commands.push_back({h.sql, h.params});
        if (last) commands.push_back(*last);
        return send_and_collect(commands);
    }

    // Sends the commands in one round trip and returns the last one's rows; the first failure
    // is thrown once every answer has been read.
    Rows send_and_collect(const std::vector<Command>& commands) {
        std::vector<std::string> fresh; // statements prepared on the way, in the order sent
        bool sent = PQenterPipelineMode(conn_);
        for (const Command& c : commands)
            sent = sent && send(c, fresh);
        sent = sent && PQpipelineSync(conn_);
        if (!sent) abandon_pipeline(fresh);
        std::optional<DbError> error;
        auto succeeded = [&](const PgResult& r) {
            if (error) return false;
            try {
                check(r.get());
                return true;
            } catch (const DbError& e) {
                error = e;
                return false;
            }
        };
        Rows rows;
        std::size_t next_fresh = 0;
        for (const Command& c : commands) {
            if (next_fresh < fresh.size() && fresh[next_fresh] == c.sql) {
                // A preparation that failed, or never ran after an earlier failure, is sent again
                // next time.
                PgResult prepared(next_result());
                if (!succeeded(prepared)) statements_.erase(fresh[next_fresh]);
                ++next_fresh;
            }
            PgResult r(next_result());
            if (succeeded(r)) rows = rows_of(r.get());
        }
        read_until_sync();
        leave_pipeline();
        if (error) throw *error;
        return rows;
    }

    // Queues one statement, prepared on its first use (the preparation travels ahead of it).
    bool send(const Command& c, std::vector<std::string>& fresh) {
        auto it = statements_.find(c.sql);
        int n = static_cast<int>(c.params.size());
        if (it == statements_.end()) {
            it = statements_.emplace(std::string(c.sql), "s" + std::to_string(next_statement_++)).first;
            fresh.emplace_back(c.sql);
            if (!PQsendPrepare(conn_, it->second.c_str(), fresh.back().c_str(), n, nullptr)) return false;
        }
        const std::string& name = it->second;
        std::vector<std::string> texts(c.params.size());
        std::vector<const char*> pointers(c.params.size(), nullptr);
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            if (const auto* v = std::get_if<std::int64_t>(&c.params[i])) {
                texts[i] = std::to_string(*v);
                pointers[i] = texts[i].c_str();
            } else if (const auto* t = std::get_if<std::string>(&c.params[i])) {
                pointers[i] = t->c_str();
            }
        }
        return PQsendQueryPrepared(conn_, name.c_str(), n, pointers.data(), nullptr, nullptr, 0);
    }

    // One command's result; the null that ends its results is read too.
    PGresult* next_result() {
        PGresult* r = PQgetResult(conn_);
        if (r) PQclear(PQgetResult(conn_));
        return r;
    }

    // Reads what is left up to the pipeline's sync point. Two nulls in a row: nothing more comes
    // (a broken connection).
    void read_until_sync() {
        for (int nulls = 0; nulls < 2;) {
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                ++nulls;
                continue;
            }
            nulls = 0;
            bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) return;
        }
    }

    // A read-only transaction's COMMIT: its outcome changes nothing; a broken connection shows in
    // its status.
    void collect_unanswered_commit() {
        if (!std::exchange(commit_unanswered_, false)) return;
        read_until_sync();
        leave_pipeline();
    }

    void leave_pipeline() {
        if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
    }

    // Nothing could be sent: the statements prepared on the way (`fresh`) are not known to the server.
    [[noreturn]] void abandon_pipeline(const std::vector<std::string>& fresh) {
        for (const std::string& sql : fresh)
            statements_.erase(sql);
        leave_pipeline();
        throw DbError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }

    void check(PGresult* r) {
        ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        throw DbError("PostgreSQL: " + message, retryable_state(state));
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
    StatementCache<std::string> statements_;
    int next_statement_ = 0; // names are never reused, even after a failed preparation
    const char* pending_begin_ = nullptr;
    std::vector<HeldBack> held_back_; // writes of this transaction not sent yet
    bool read_only_ = false;
    bool in_transaction_ = false;
    bool commit_unanswered_ = false;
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
