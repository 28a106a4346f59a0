/*
 * Keeps the rows of the matches table and turns match outcomes into score changes, all inside a
 * transaction the caller supplies. A row starts in state 0 and moves to 1 with a result or to 2
 * when it was left; only rows out of state 0 are deleted. Leaving a match costs nothing at once:
 * it flags the account, and apply_penalty takes the points later. New scores are computed from the
 * Account values passed in, not reread here, so those must be current.
 */
#include "service/matches.hpp"

#include <algorithm>

namespace ok::service {
namespace {

// record_of reads these columns by position, so a change of order here needs the same change
// there.
constexpr std::string_view match_columns = "id, opponent_id, started_at, state, own_goals, other_goals";

// A start stores no goals, so null goals read as 0; only the state tells an open match from a
// reported 0:0.
MatchRecord record_of(const Row& r) {
    return {r.integer(0),
            r.integer(1),
            r.integer(2),
            static_cast<MatchState>(r.integer(3)),
            r.is_null(4) ? 0 : r.integer(4),
            r.is_null(5) ? 0 : r.integer(5)};
}

std::optional<MatchRecord> first_record(const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    return record_of(rows[0]);
}

// Scores stop at zero: 60 becomes 35, but 10 becomes 0 rather than -15.
std::int64_t lowered(std::int64_t score) {
    return std::max<std::int64_t>(0, score - points_per_match);
}

} // namespace

std::int64_t record_match_start(Tx& tx, std::int64_t user, std::int64_t opponent, std::int64_t now) {
    return tx
        .query("INSERT INTO matches (user_id, opponent_id, started_at, state) VALUES ($1, $2, $3, 0) "
               "RETURNING id",
               user, opponent, now)
        .at(0)
        .integer(0);
}

// Queries on open matches name "state = 0" so that both databases use the partial index.
std::optional<MatchRecord> open_match_since(Tx& tx, std::int64_t user, std::int64_t opponent,
                                            std::int64_t since) {
    // The values bind by number, not by place in the text: $2 is the opponent although $3 comes
    // first. The id breaks ties between matches started at the same time.
    static const std::string sql = "SELECT " + std::string(match_columns) +
                                   " FROM matches WHERE user_id = $1 AND state = 0 AND started_at >= $3 "
                                   "AND opponent_id = $2 ORDER BY started_at DESC, id DESC LIMIT 1";
    return first_record(tx.query(sql, user, opponent, since));
}

std::optional<MatchRecord> open_match(Tx& tx, std::int64_t user) {
    static const std::string sql = "SELECT " + std::string(match_columns) +
                                   " FROM matches WHERE user_id = $1 AND state = 0 "
                                   "ORDER BY started_at DESC, id DESC LIMIT 1";
    return first_record(tx.query(sql, user));
}

std::optional<MatchRecord> last_report(Tx& tx, std::int64_t user) {
    // Without a last report the subquery yields null, which equals no id, so the result is empty.
    static const std::string sql =
        "SELECT " + std::string(match_columns) +
        " FROM matches WHERE id = (SELECT last_report FROM accounts WHERE id = $1)";
    return first_record(tx.query(sql, user));
}

// The row is found by id alone, whatever its state, so the caller must have picked an open match
// first.
void mark_reported(Tx& tx, std::int64_t match_id, std::int64_t own_goals, std::int64_t other_goals) {
    tx.query("UPDATE matches SET state = 1, own_goals = $2, other_goals = $3 WHERE id = $1", match_id,
             own_goals, other_goals);
}

bool has_abandoned_match(Tx& tx, std::int64_t user, std::int64_t cutoff) {
    return !tx.query("SELECT 1 FROM matches WHERE user_id = $1 AND state = 0 AND started_at < $2 LIMIT 1",
                     user, cutoff)
                .empty();
}

void mark_leaver(Tx& tx, std::int64_t user, std::int64_t cutoff) {
    // RETURNING shows whether this call closed anything. Three matches left together still set one
    // flag, hence one penalty.
    Rows left = tx.query("UPDATE matches SET state = 2 WHERE user_id = $1 AND state = 0 AND started_at < $2 "
                         "RETURNING id",
                         user, cutoff);
    if (!left.empty()) tx.query("UPDATE accounts SET penalty_pending = 1 WHERE id = $1", user);
}

void mark_all_leavers(Tx& tx, std::int64_t cutoff) {
    // Accounts are flagged first, because the subquery finds them by their open matches, which the
    // next statement closes.
    tx.query("UPDATE accounts SET penalty_pending = 1 WHERE id IN "
             "(SELECT user_id FROM matches WHERE state = 0 AND started_at < $1)",
             cutoff);
    tx.query("UPDATE matches SET state = 2 WHERE state = 0 AND started_at < $1", cutoff);
}

// Open matches stay however old they are, until they are marked as left. With 4500 rows to delete,
// three calls return true and the fourth false.
bool forget_settled_matches(Tx& tx, std::int64_t cutoff) {
    // In slices, so the writer is never held up for long.
    return !tx.query("DELETE FROM matches WHERE id IN (SELECT id FROM matches WHERE started_at < $1 AND "
                     "state <> 0 LIMIT 2000) RETURNING id",
                     cutoff)
                .empty();
}

// The passed account is not changed, so its score and flag are out of date afterwards. No loss is
// counted.
void apply_penalty(Tx& tx, const Account& account) {
    if (!account.penalty_pending) return;
    ranking::apply(tx, {{.account_id = account.id, .from = account.place(), .to = lowered(account.score)}});
    tx.query("UPDATE accounts SET penalty_pending = 0 WHERE id = $1", account.id);
}

namespace {

ranking::ScoreChange win_of(const Account& a) {
    return {.account_id = a.id, .from = a.place(), .to = a.score + points_per_match, .wins_added = 1};
}
ranking::ScoreChange loss_of(const Account& a) {
    return {.account_id = a.id, .from = a.place(), .to = lowered(a.score), .losses_added = 1};
}

} // namespace

std::int64_t settle_report(Tx& tx, const Account& reporter, const Account& opponent, bool reporter_won,
                           std::int64_t match_id) {
    // The reporter's change must stay first: both the report id and the returned score go through
    // front().
    std::vector<ranking::ScoreChange> changes{reporter_won ? win_of(reporter) : loss_of(reporter)};
    // The reporter's row is written once, the report with the result.
    changes.front().report = match_id;
    if (opponent.bot) changes.push_back(reporter_won ? loss_of(opponent) : win_of(opponent));
    ranking::apply(tx, changes);
    return changes.front().to;
}

void settle(Tx& tx, const Account& winner, const Account& loser) {
    // Points are not always conserved: 100 beating 10 gives 125 and 0.
    ranking::apply(tx, {win_of(winner), loss_of(loser)});
}

} // namespace ok::service
