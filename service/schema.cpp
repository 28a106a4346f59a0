#include "service/schema.hpp"

#include "service/nickname.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace ok::service {
namespace {

// Each migration is applied once, in order; a released migration is never edited, only followed.
// "{id}" stands for each database's auto-numbered key; "{clustered}" stores a SQLite table inside its
// primary key, so the rank's range sums read one b-tree.
struct Migration {
    std::string_view sql;
    // Work SQL cannot do, run after the statements in the same transaction.
    void (*then)(Tx&) = nullptr;
};

// Names registered under the first, letter-case-only rule keep their rows, even where two of them
// now fold or look alike: only new names are held to the new keys.
void fold_existing_names(Tx& tx) {
    for (const Row& r : tx.query("SELECT id, name FROM accounts"))
        tx.query("UPDATE accounts SET name_fold = $1, name_skeleton = $2 WHERE id = $3", name_key(r.text(1)),
                 name_skeleton(r.text(1)), r.integer(0));
}

const std::vector<Migration> migrations = {
    {R"(
CREATE TABLE meta (key TEXT PRIMARY KEY, value BIGINT NOT NULL);
CREATE TABLE devices (
  phone_id TEXT PRIMARY KEY,
  token_digest TEXT NOT NULL UNIQUE,
  first_seen BIGINT NOT NULL
);
CREATE TABLE accounts (
  id {id},
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  phone_id TEXT,
  token_digest TEXT UNIQUE,
  is_bot BIGINT NOT NULL DEFAULT 0,
  bot_room BIGINT NOT NULL DEFAULT 0,
  score BIGINT NOT NULL,
  score_pos BIGINT NOT NULL,
  wins BIGINT NOT NULL DEFAULT 0,
  losses BIGINT NOT NULL DEFAULT 0,
  penalty_pending BIGINT NOT NULL DEFAULT 0,
  confirmed BIGINT NOT NULL DEFAULT 0,
  last_report BIGINT,
  created_at BIGINT NOT NULL
);
CREATE INDEX accounts_rank ON accounts (score DESC, score_pos ASC);
CREATE INDEX accounts_phone ON accounts (phone_id);
CREATE INDEX accounts_bots ON accounts (is_bot, bot_room);
CREATE TABLE score_counts (score BIGINT PRIMARY KEY, n BIGINT NOT NULL, next_pos BIGINT NOT NULL){clustered};
CREATE TABLE score_blocks (
  score BIGINT NOT NULL, block BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (score, block)
){clustered};
CREATE TABLE matches (
  id {id},
  user_id BIGINT NOT NULL,
  opponent_id BIGINT NOT NULL,
  started_at BIGINT NOT NULL,
  state BIGINT NOT NULL DEFAULT 0,
  own_goals BIGINT,
  other_goals BIGINT
);
CREATE INDEX matches_open ON matches (user_id, started_at) WHERE state = 0;
CREATE INDEX matches_started ON matches (started_at);
CREATE TABLE room_presence (
  room BIGINT NOT NULL, phone_id TEXT NOT NULL, last_seen BIGINT NOT NULL, PRIMARY KEY (room, phone_id)
);
CREATE INDEX room_presence_seen ON room_presence (room, last_seen);
CREATE TABLE league_sessions (digest TEXT PRIMARY KEY, expires_at BIGINT NOT NULL, used BIGINT NOT NULL);
CREATE TABLE league_results (
  season BIGINT NOT NULL,
  team TEXT NOT NULL,
  played BIGINT NOT NULL, won BIGINT NOT NULL, drawn BIGINT NOT NULL, lost BIGINT NOT NULL,
  goals_for BIGINT NOT NULL, goals_against BIGINT NOT NULL, points BIGINT NOT NULL,
  PRIMARY KEY (season, team)
);
)"},
    {R"(
ALTER TABLE accounts ADD COLUMN name_fold TEXT;
ALTER TABLE accounts ADD COLUMN name_skeleton TEXT;
CREATE INDEX accounts_name_fold ON accounts (name_fold);
CREATE INDEX accounts_name_skeleton ON accounts (name_skeleton);
CREATE INDEX league_sessions_expiry ON league_sessions (expires_at);
)",
     &fold_existing_names},
    // The season each account's score belongs to, so a season's turn can move the accounts a slice
    // at a time and each exactly once; accounts already there belong to the last season turned.
    {R"(
ALTER TABLE accounts ADD COLUMN season BIGINT NOT NULL DEFAULT 1;
UPDATE accounts SET season = (SELECT value FROM meta WHERE key = 'season_applied')
  WHERE EXISTS (SELECT 1 FROM meta WHERE key = 'season_applied' AND value <> 1);
CREATE INDEX accounts_season ON accounts (season, score DESC, score_pos ASC);
)"},
    // Leaderboard pages and opponent lists read accounts in rank order: with the columns they show in
    // the rank's index, they read that index alone rather than one table row an account. The entry
    // moves with every score change anyway, so the wider index costs a result little.
    {R"(
CREATE INDEX accounts_rank_rows ON accounts (score DESC, score_pos ASC, name, wins, losses);
DROP INDEX accounts_rank;
)"},
    // Every place change in commit order, which instances follow to keep a copy of the places in
    // memory (old entries are dropped). Writers number them from one counter, whose row lock puts
    // the numbers in commit order.
    {R"(
CREATE TABLE rank_changes (
  version BIGINT PRIMARY KEY,
  score_from BIGINT, pos_from BIGINT, score_to BIGINT NOT NULL, pos_to BIGINT NOT NULL
);
INSERT INTO meta (key, value) VALUES ('rank_version', 0);
)"},
};

std::string for_dialect(std::string_view text, Dialect dialect) {
    const std::string_view id = dialect == Dialect::sqlite
                                    ? "INTEGER PRIMARY KEY"
                                    : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    const std::string_view clustered = dialect == Dialect::sqlite ? " WITHOUT ROWID" : "";
    std::string out(text);
    for (auto [name, value] :
         {std::pair{std::string_view("{id}"), id}, std::pair{std::string_view("{clustered}"), clustered}})
        for (std::size_t at; (at = out.find(name)) != std::string::npos;)
            out.replace(at, name.size(), value);
    return out;
}

int current_version(Tx& tx) {
    Rows rows = tx.query("SELECT MAX(version) FROM schema_version");
    return rows.empty() || rows[0].is_null(0) ? 0 : static_cast<int>(rows[0].integer(0));
}

} // namespace

void migrate(Database& db, int up_to_version) {
    db.write([&](Tx& tx) {
        if (tx.dialect() == Dialect::postgresql) {
            // Instances starting together take turns; the loser finds the work done.
            tx.query("SELECT pg_advisory_xact_lock(7269001)");
        }
        tx.connection().run_script("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT PRIMARY KEY)");
        int last = std::min(up_to_version, static_cast<int>(migrations.size()));
        for (int v = current_version(tx); v < last; ++v) {
            tx.connection().run_script(for_dialect(migrations[v].sql, tx.dialect()));
            if (migrations[v].then) migrations[v].then(tx);
            tx.query("INSERT INTO schema_version (version) VALUES ($1)", v + 1);
        }
    });
}

int schema_version(Database& db) {
    return db.read([](Tx& tx) { return current_version(tx); });
}

} // namespace ok::service
