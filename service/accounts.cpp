/*
 * Reads and writes accounts and devices with SQL on a transaction the caller already holds, so
 * nothing here commits. The account lookups share one column list and one row decoder. Creating an
 * account reads the current season, enters the score in the ranking, inserts the row and then, for
 * a player, adds a token digest that depends on the new id. Tokens are stored and searched as
 * SHA-256 digests, so a lookup hashes its input first. The phone and key checks at the end work on
 * text alone.
 */
#include "service/accounts.hpp"

#include "service/nickname.hpp"
#include "service/params.hpp"
#include "service/token.hpp"

#include <algorithm>

namespace ok::service {
namespace {

// account_of reads these columns by position. Adding or moving one here means changing its indexes
// too, or fields silently take each other's values.
constexpr std::string_view account_columns =
    "id, name, phone_id, is_bot, score, score_pos, wins, losses, penalty_pending, confirmed";

Account account_of(const Row& r) {
    Account a;
    a.id = r.integer(0);
    a.name = r.text(1);
    a.phone = r.is_null(2) ? std::string{} : r.text(2);
    a.bot = r.integer(3) != 0;
    a.score = r.integer(4);
    a.pos = r.integer(5);
    a.wins = r.integer(6);
    a.losses = r.integer(7);
    a.penalty_pending = r.integer(8) != 0;
    a.confirmed = r.integer(9) != 0;
    return a;
}

std::optional<Account> first_account(const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    return account_of(rows[0]);
}

std::string select_accounts(std::string_view where) {
    return "SELECT " + std::string(account_columns) + " FROM accounts WHERE " + std::string(where);
}

// The season a new account's score belongs to: the last one every account was moved to. The shared
// lock waits out a turn's slice in progress, so an account is never created unseen by the turn.
std::int64_t season_of_new_account(Tx& tx) {
    // Only PostgreSQL gets the FOR SHARE suffix, since SQLite has no row locks and does not accept
    // that syntax.
    static const std::string sql = "SELECT value FROM meta WHERE key = 'season_applied'";
    Rows r = tx.query(tx.dialect() == Dialect::postgresql ? sql + " FOR SHARE" : sql);
    // Without a season_applied row the account goes into season 1.
    return r.empty() ? 1 : r[0].integer(0);
}

} // namespace

std::optional<Account> find_account(Tx& tx, std::int64_t id) {
    static const std::string sql = select_accounts("id = $1");
    return first_account(tx.query(sql, id));
}

std::vector<Account> lock_accounts(Tx& tx, std::vector<std::int64_t> ids) {
    // Two transactions locking the same accounts take them in the same order, so neither holds a
    // row the other needs first. The result follows this order, not the caller's: ids {9, 4} come
    // back as 4, then 9. An id with no account is left out, so the result can be shorter than the
    // input.
    std::sort(ids.begin(), ids.end());
    std::vector<Account> out;
    const std::string sql = select_accounts("id = $1") + std::string(tx.for_update());
    for (std::int64_t id : ids)
        if (auto a = first_account(tx.query(sql, id))) out.push_back(*a);
    return out;
}

std::optional<Account> find_account_by_token(Tx& tx, const std::string& token) {
    static const std::string sql = select_accounts("token_digest = $1");
    return first_account(tx.query(sql, sha256_hex(token)));
}

std::optional<Account> find_account_by_name(Tx& tx, const std::string& name) {
    // Older names have their first rule's key in name_key and the current one in name_fold; newer
    // names have the current one in both.
    static const std::string sql = select_accounts("name_fold = $1 OR name_key = $1 LIMIT 1");
    return first_account(tx.query(sql, name_key(name)));
}

// The skeleton query runs only when the folded name is free. It catches a name whose key differs
// but whose skeleton equals that of an existing one.
bool name_taken(Tx& tx, const std::string& name) {
    return find_account_by_name(tx, name) ||
           !tx.query("SELECT 1 FROM accounts WHERE name_skeleton = $1 LIMIT 1", name_skeleton(name)).empty();
}

std::vector<Account> accounts_of_phone(Tx& tx, const std::string& phone) {
    static const std::string sql = select_accounts("phone_id = $1 ORDER BY id");
    std::vector<Account> out;
    for (const Row& r : tx.query(sql, phone))
        out.push_back(account_of(r));
    return out;
}

std::int64_t create_account(Tx& tx, const NewAccount& a, std::int64_t now) {
    // Read before the ranking is touched: on PostgreSQL the shared lock then lasts until the
    // transaction ends and covers both the ranking entry and the insert.
    std::int64_t season = season_of_new_account(tx);
    std::int64_t pos = ranking::enter(tx, a.score);
    std::string key = name_key(a.name);
    // Thirteen columns take twelve parameters because $2 fills both name_key and name_fold. Bots
    // get a null phone_id, so a search by phone does not find them.
    Rows r = tx.query(
        "INSERT INTO accounts (name, name_key, name_fold, name_skeleton, phone_id, is_bot, bot_room, score, "
        "score_pos, wins, losses, created_at, season) VALUES ($1, $2, $2, $3, $4, $5, $6, $7, $8, $9, $10, "
        "$11, "
        "$12) RETURNING id",
        a.name, key, name_skeleton(a.name), a.bot ? Value{} : Value{a.phone}, a.bot ? 1 : 0, a.bot_room,
        a.score, pos, a.wins, a.losses, now, season);
    std::int64_t id = r.at(0).integer(0);
    // The token is made from the account key, such as "17_123456" for id 17, and the id is known
    // only after the insert. That is why the digest needs a second statement.
    if (!a.bot) {
        Account created;
        created.id = id;
        created.phone = a.phone;
        tx.query("UPDATE accounts SET token_digest = $1 WHERE id = $2",
                 sha256_hex(request_token(created.key())), id);
    }
    return id;
}

void confirm_account(Tx& tx, std::int64_t id) {
    tx.query("UPDATE accounts SET confirmed = 1 WHERE id = $1", id);
}

bool device_known(Tx& tx, const std::string& phone) {
    return !tx.query("SELECT 1 FROM devices WHERE phone_id = $1", phone).empty();
}

void record_device(Tx& tx, const std::string& phone, std::int64_t now) {
    // A device's token comes from the bare phone id, without an account id. Recording a known
    // phone again changes nothing, so first_seen keeps the time of the first call.
    tx.query("INSERT INTO devices (phone_id, token_digest, first_seen) VALUES ($1, $2, $3) "
             "ON CONFLICT (phone_id) DO NOTHING",
             phone, sha256_hex(request_token(phone)), now);
}

std::optional<std::string> device_of_token(Tx& tx, const std::string& token) {
    Rows r = tx.query("SELECT phone_id FROM devices WHERE token_digest = $1", sha256_hex(token));
    if (r.empty()) return std::nullopt;
    return r[0].text(0);
}

bool valid_phone(std::string_view phone) {
    std::int64_t n = 0;
    // The size test must stay first, because phone[0] may not be read from an empty view.
    return phone.size() == 6 && phone[0] != '0' && parse_digits(phone, 6, n);
}

std::optional<AccountKey> parse_account_key(std::string_view key) {
    // Splits at the first underscore: "42_123456" gives id 42 and phone 123456, while "1_2_123456"
    // fails because "2_123456" is no phone. A bare "123456" gives a key without an id.
    std::size_t underscore = key.find('_');
    if (underscore == std::string_view::npos) {
        if (!valid_phone(key)) return std::nullopt;
        return AccountKey{std::nullopt, std::string(key)};
    }
    std::int64_t id = 0;
    std::string_view phone = key.substr(underscore + 1);
    // Eighteen digits always fit a signed 64-bit integer, whose largest value has nineteen.
    if (!parse_digits(key.substr(0, underscore), 18, id) || !valid_phone(phone)) return std::nullopt;
    return AccountKey{id, std::string(phone)};
}

} // namespace ok::service
