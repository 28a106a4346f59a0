/*
 * Runs jobs as transactions over a pool of connections and decodes result cells. Each attempt
 * borrows a connection, begins, runs the job and commits; a retryable error rolls back and starts
 * over, so a job can run more than once and should keep its effects inside the transaction. The
 * idle list, the open count and the limit are shared under pool_mutex_, and a thread that finds no
 * connection waits for a release or a deadline.
 */
#include "service/db.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

namespace ok::service {

bool Row::is_null(std::size_t col) const {
    return std::holds_alternative<std::monostate>(cells_.at(col));
}

std::int64_t Row::integer(std::size_t col) const {
    const Value& v = cells_.at(col);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // PostgreSQL hands every value over as text.
        std::int64_t out = 0;
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be a number: "12a" is refused, as are an empty string and a null.
        if (ec == std::errc{} && end == s->data() + s->size()) return out;
    }
    throw DbError("column " + std::to_string(col) + " is not an integer");
}

std::string Row::text(std::size_t col) const {
    const Value& v = cells_.at(col);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    // Null reads as an empty string here, so only is_null can tell the two apart.
    return {};
}

std::unique_ptr<Database> Database::open(const std::string& url) {
    if (url.starts_with("sqlite:")) return open_sqlite(url.substr(7));
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return open_postgresql(url);
    throw DbError("unsupported database address (use sqlite:PATH or postgresql://...)");
}

void Database::transact(bool write, const Job& job) {
    for (int attempt = 1;; ++attempt) {
        Lease lease(*this, acquire());
        Connection& c = *lease;
        try {
            c.begin(write);
            Tx tx(c);
            job(tx);
            c.commit();
            return;
        } catch (const DbError& e) {
            // Rolls back before the error leaves, so the connection is not handed on with a
            // transaction open.
            rollback_quietly(c);
            if (!e.retryable() || attempt == max_attempts) throw;
        } catch (...) {
            rollback_quietly(c);
            throw;
        }
        back_off(attempt);
    }
}

namespace {

constexpr auto connection_wait = std::chrono::seconds(2);
constexpr auto after_refused_connection = std::chrono::seconds(1);

} // namespace

std::size_t Database::limit_connections(std::size_t wanted) {
    std::lock_guard lock(pool_mutex_);
    // At least one connection is allowed, since with a limit of zero acquire could never open any.
    limit_ = std::max<std::size_t>(1, std::min(wanted, server_connection_limit()));
    return limit_;
}

std::size_t Database::connection_limit() {
    std::lock_guard lock(pool_mutex_);
    return limit_;
}

void Database::keep(std::unique_ptr<Connection> c) {
    std::lock_guard lock(pool_mutex_);
    ++open_;
    idle_.push_back(std::move(c));
}

std::unique_ptr<Connection> Database::acquire() {
    std::unique_lock lock(pool_mutex_);
    auto deadline = std::chrono::steady_clock::now() + connection_wait;
    for (;;) {
        // An idle connection is preferred, then a new one below the limit, then waiting. The loop
        // checks all of this again after each wake-up, because another thread may have taken the
        // connection first.
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        auto now = std::chrono::steady_clock::now();
        if (open_ < limit_ && now >= no_new_until_) {
            if (auto c = connect_or_wait(lock)) return c;
            continue;
        }
        if (now >= deadline)
            throw DbError("all " + std::to_string(open_) + " database connections stayed busy");
        // Below the limit, the wait also ends when new connections may be tried again. At the
        // limit only a release can help.
        auto until = open_ < limit_ ? std::min(deadline, no_new_until_) : deadline;
        returned_.wait_until(lock, until);
    }
}

// Opens a connection outside the lock; null when the database refused it but this pool has others
// to wait for.
std::unique_ptr<Connection> Database::connect_or_wait(std::unique_lock<std::mutex>& lock) {
    // Counted before unlocking, so that threads connecting at the same time cannot pass the limit
    // together. A failure takes the count back.
    ++open_;
    lock.unlock();
    try {
        auto c = connect();
        lock.lock();
        return c;
    } catch (const DbError&) {
        lock.lock();
        --open_;
        // With nothing open there is no connection to wait for, so the caller gets the error at
        // once.
        if (open_ == 0) throw;
        no_new_until_ = std::chrono::steady_clock::now() + after_refused_connection;
        return nullptr;
    }
}

void Database::release(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(pool_mutex_);
        if (c && c->healthy())
            idle_.push_back(std::move(c));
        else
            --open_;
    }
    // Also wakes a waiter when the connection was dropped, because the freed slot lets it open a
    // new one.
    returned_.notify_one();
}

void Database::rollback_quietly(Connection& c) {
    try {
        c.rollback();
    } catch (const DbError&) {
        // The transaction is lost either way; a broken session is dropped by the pool.
    }
}

void Database::back_off(int attempt) {
    // The pause grows with the square of the attempt: 1, 4, then 9 milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt * attempt));
}

} // namespace ok::service
