/*
 * Answers the game's requests: a name is looked up in a table, and its handler reads the
 * parameters, asks to be admitted, checks the caller's token and builds a reply. Refusals and
 * waits mostly travel as exceptions up to handle(), which turns them into replies and reports the
 * identity outcome to the failure limiter. Handlers call admit() before they touch the database,
 * so a caller who must wait costs no query. New devices, accounts, matches and presence marks are
 * charged to budgets before they are written, and keep() follows once the write has returned.
 */
#include "service/game_api.hpp"

#include "service/matches.hpp"
#include "service/nickname.hpp"
#include "service/ranking.hpp"
#include "service/token.hpp"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace ok::service {
namespace {

// Eighteen digits is the longest run that fits a signed 64-bit integer whatever the digits are;
// nineteen nines would overflow.
constexpr int id_digits = 18;

// A refusal the game sees as status 0. Identity refusals also count towards the limits on guessing.
struct Refused {
    std::string code;
    std::string message;
    // Left false for refusals about names, opponents or results. If a claim was admitted, handle()
    // then records a passed check, because the caller's identity held.
    bool identity = false;
};

Refused identity_refused(std::string code, std::string message) {
    return {std::move(code), std::move(message), true};
}

// A request turned away before its work is done: a 429 with Retry-After.
struct TurnedAway {
    std::string code;
    std::string message;
    std::int64_t retry_after = 1;
};

TurnedAway over_budget(Budget& budget, const std::string& key, const std::string& what) {
    return {"over_budget", "too many " + what + " for now; wait", budget.retry_after(key)};
}

// When the charge fails, the longer of the two waits is reported, since a retry after the shorter
// one could still be refused by the other budget. With 40 s left for the device and 300 s for the
// address, the caller is told 300; a tie reports the device.
void spend_or_wait(Spending& spending, Budget& device_budget, const std::string& device,
                   Budget& address_budget, const std::string& address, const std::string& what) {
    if (spending.spend_both(device_budget, device, address_budget, address)) return;
    TurnedAway by_device = over_budget(device_budget, device, what);
    TurnedAway by_address = over_budget(address_budget, address, what);
    throw by_device.retry_after >= by_address.retry_after ? by_device : by_address;
}

std::string phone_param(const Params& p) {
    const std::string& phone = p.text("phone_id", 6);
    if (!valid_phone(phone))
        throw BadRequest(400, "bad_parameter", "parameter 'phone_id' must be a six-digit device number");
    return phone;
}

// The token is recomputed from the key, so the exact key text matters: a bare device number and an
// account key of the same device are different inputs.
void check_token(const std::string& key, const std::string& hash) {
    if (!same_secret(request_token(key), hash))
        throw identity_refused("bad_token", "the token does not match");
}

// The account behind `id`, when `hash` is its token and `phone` (when given) its device.
Account authenticate(Tx& tx, std::int64_t id, const std::string* phone, const std::string& hash) {
    std::optional<Account> account = find_account(tx, id);
    // Bots have rows in the accounts table but cannot be logged into; they get the same answer as
    // an id that does not exist.
    if (!account || account->bot) throw identity_refused("unknown_user", "no such player");
    // Callers whose request carries no device number pass a null phone, and then the token alone
    // has to prove the account.
    if (phone && *phone != account->phone)
        throw identity_refused("phone_mismatch", "the device does not own this account");
    check_token(account->key(), hash);
    return *account;
}

// Each entry is an array of id, name and score, read by column position, so the queries that feed
// this must select those three columns in that order.
Json candidate_entries(const Rows& rows) {
    Json users = Json::array();
    for (const Row& r : rows)
        users.push_back(Json::array({r.integer(0), r.text(1), r.integer(2)}));
    return users;
}

} // namespace

// One request's identity check: turned away unchecked while its account, device or address must
// wait, and its outcome counted once the request is answered.
class GameApi::Attempt {
  public:
    Attempt(FailureLimiter& limiter, const std::string& client) : limiter_(limiter), client_(client) {}

    // The claim is stored only after the wait check has let it through. A request turned away here
    // leaves claim_ empty, so neither passed() nor failed() could count it.
    void admit(Claim claim) {
        if (std::int64_t wait = limiter_.wait_before_check(client_, claim); wait > 0)
            throw TurnedAway{"too_many_failures", "too many refused identity checks; wait", wait};
        claim_ = std::move(claim);
    }
    const std::string& client() const { return client_; }
    void passed() {
        if (claim_) limiter_.record_success(client_, *claim_);
    }
    void failed() {
        if (claim_) limiter_.record_failure(client_, *claim_);
    }

  private:
    FailureLimiter& limiter_;
    // A reference to the string given to handle(), which outlives the Attempt because that is a
    // local of handle().
    const std::string& client_;
    std::optional<Claim> claim_;
};

// Names are matched exactly, so the order of entries does not matter and "getUsers" cannot catch
// "getUsers2". A new endpoint also needs the array size raised here and in the class.
const std::array<GameApi::Endpoint, 11> GameApi::endpoints = {{
    {"openGame", &GameApi::open_game},
    {"saveName", &GameApi::save_name},
    {"getBoard", &GameApi::get_board},
    {"getMyInfo", &GameApi::get_my_info},
    {"getSeasonInfo", &GameApi::get_season_info},
    {"penalty", &GameApi::penalty},
    {"getOnlineCount", &GameApi::get_online_count},
    {"getUsers2", &GameApi::get_users_near},
    {"getUsers", &GameApi::get_users_any},
    {"startGame", &GameApi::start_game},
    {"gameData", &GameApi::game_data},
}};

GameApi::GameApi(Database& db, const Clock& clock, Random& random, Seasons& seasons, FailureLimiter& limiter,
                 ranking::RankIndex& ranks, GameRules rules)
    : db_(db), clock_(clock), random_(random), seasons_(seasons), limiter_(limiter), ranks_(ranks),
      rules_(rules), new_devices_per_address_(clock, rules.allowances.new_devices_per_address),
      new_accounts_per_device_(clock, rules.allowances.new_accounts_per_device),
      new_accounts_per_address_(clock, rules.allowances.new_accounts_per_address),
      match_starts_per_account_(clock, rules.allowances.match_starts_per_account),
      match_starts_per_address_(clock, rules.allowances.match_starts_per_address),
      presence_per_device_(clock, rules.allowances.presence_per_device),
      presence_per_address_(clock, rules.allowances.presence_per_address) {}

bool GameApi::knows(std::string_view endpoint) const {
    return std::any_of(endpoints.begin(), endpoints.end(),
                       [&](const Endpoint& e) { return e.name == endpoint; });
}

Reply GameApi::handle(std::string_view endpoint, const Params& params, const std::string& client) {
    auto it = std::find_if(endpoints.begin(), endpoints.end(),
                           [&](const Endpoint& e) { return e.name == endpoint; });
    if (it == endpoints.end()) return error_reply(404, "unknown_endpoint", "no such endpoint");
    Attempt attempt(limiter_, client);
    try {
        Reply reply = (this->*(it->handler))(params, attempt);
        // Reached for refusals that a handler returns instead of throwing, as game_data does, so
        // those count as a passed identity check too.
        attempt.passed();
        return reply;
    } catch (const Refused& r) {
        // A refusal for another reason than identity means the token was accepted, or that no
        // claim had been admitted yet, in which case passed() does nothing.
        r.identity ? attempt.failed() : attempt.passed();
        return refusal(r.code, r.message);
    } catch (const TurnedAway& t) {
        // No outcome is recorded for a request turned away, even if its token had matched before a
        // budget ran out. BadRequest and storage errors leave handle() uncaught and are not
        // recorded either.
        Reply r = error_reply(429, t.code, t.message);
        r.retry_after = t.retry_after;
        return r;
    }
}

// Serves two forms of "phone_id": a bare device number, which is put on record, and an account
// key, which is checked against its account and confirms it.
Reply GameApi::open_game(const Params& p, Attempt& attempt) {
    const std::string& raw_key = p.text("phone_id", 32);
    const std::string& hash = p.hex32("hash");
    std::optional<AccountKey> key = parse_account_key(raw_key);
    if (!key)
        throw BadRequest(400, "bad_parameter",
                         "parameter 'phone_id' must be a device number or an account key");
    attempt.admit({key->user_id, key->phone, hash});
    // This proves that the token belongs to the key as sent and needs no database. For an account
    // key, authenticate() below also compares the token with the key of the stored account.
    check_token(raw_key, hash);
    std::int64_t now = clock_.now();
    if (!key->user_id) {
        bool known = db_.read([&](Tx& tx) { return device_known(tx, key->phone); });
        // A device already on record is answered without a charge, so opening the game repeatedly
        // does not use up the address's allowance for new devices.
        if (known) return success();
        Spending spending;
        if (!spending.spend(new_devices_per_address_, attempt.client()))
            throw over_budget(new_devices_per_address_, attempt.client(), "new devices from this address");
        db_.write([&](Tx& tx) { record_device(tx, key->phone, now); });
        spending.keep();
        return success();
    }
    Account account = db_.read([&](Tx& tx) { return authenticate(tx, *key->user_id, &key->phone, hash); });
    // Confirming ends the grace for repeated "saveName" requests: save_name hands an existing
    // account back only while it is unconfirmed.
    if (!account.confirmed) db_.write([&](Tx& tx) { confirm_account(tx, account.id); });
    return success();
}

Reply GameApi::save_name(const Params& p, Attempt& attempt) {
    const std::string& name = p.text("username", max_nickname_chars * 4);
    // A name the player typed is the game's to show as refused, not malformed input.
    if (auto problem = nickname_problem(name)) throw Refused{"bad_name", *problem};
    const std::string& hash = p.hex32("hash");
    // No account exists yet and the request names no device, so the token is the whole claim.
    attempt.admit({std::nullopt, {}, hash});
    auto [phone, holder] = db_.read([&](Tx& tx) {
        std::optional<std::string> device = device_of_token(tx, hash);
        // Thrown before the name is looked up, so a device that has not announced itself does not
        // learn whether a name is in use.
        if (!device) throw identity_refused("unknown_device", "this device has not announced itself");
        return std::make_pair(*device, find_account_by_name(tx, name));
    });
    // The game repeats a request whose reply was lost; the same device asking again for the name it
    // was just given gets the same account.
    if (holder && holder->phone == phone && !holder->confirmed) return success({{"user_id", holder->id}});
    // This also covers the device's own account once it is confirmed. Refusing here, before the
    // charge, keeps a taken name from costing any allowance.
    if (holder) throw Refused{"name_taken", "this nickname is taken"};
    Spending spending;
    spend_or_wait(spending, new_accounts_per_device_, phone, new_accounts_per_address_, attempt.client(),
                  "new accounts");
    std::int64_t id = db_.write([&](Tx& tx) {
        // The earlier lookup ran in a separate transaction, so another request may have taken the
        // name since. Checking again in the transaction that creates the account covers that gap,
        // and also catches lookalike names.
        if (name_taken(tx, name))
            throw Refused{"name_taken", "this nickname or one that looks the same is taken"};
        NewAccount account;
        account.name = name;
        account.phone = phone;
        return create_account(tx, account, clock_.now());
    });
    // Skipped when the write throws, for example on a name taken in the meantime.
    spending.keep();
    return success({{"user_id", id}});
}

Reply GameApi::get_board(const Params& p, Attempt& attempt) {
    std::int64_t id = p.digits("user_id", id_digits);
    std::int64_t page = p.signed_digits("page", 9);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, {}, hash});
    return db_.read([&](Tx& tx) {
        // The result is dropped; the call is made for its exceptions. Sharing the transaction with
        // the page read means a refused caller gets no rows.
        authenticate(tx, id, nullptr, hash);
        ranking::BoardPage board = ranks_.page(tx, page);
        Json users = Json::array();
        for (const ranking::BoardRow& row : board.rows)
            users.push_back({{"username", row.name},
                             {"score", row.score},
                             {"win", row.wins},
                             {"loss", row.losses},
                             {"is_me", row.id == id ? 1 : 0}});
        return success({{"users", std::move(users)}, {"page_count", board.page_count}});
    });
}

Reply GameApi::get_my_info(const Params& p, Attempt& attempt) {
    std::int64_t id = p.digits("user_id", id_digits);
    std::string phone = phone_param(p);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, phone, hash});
    // Matches are judged against this one moment in both the check and the marking below. With the
    // default 1800 s and a clock at 10000, the cutoff is 8200.
    std::int64_t cutoff = clock_.now() - rules_.leaver_seconds;
    // Kept as a function because it may run twice: once to read the figures and detect an
    // abandoned match, and again after that match has been marked.
    auto info = [&] {
        return db_.read([&](Tx& tx) {
            Account a = authenticate(tx, id, &phone, hash);
            bool left = has_abandoned_match(tx, id, cutoff);
            Json members = {{"user_status", a.penalty_pending ? 1 : 0},
                            {"username", a.name},
                            {"win", a.wins},
                            {"loss", a.losses},
                            {"score", a.score},
                            {"position", ranks_.rank_of(tx, a.place())}};
            return std::make_pair(left, members);
        });
    };
    auto [left, members] = info();
    if (left) {
        // The first read cannot write, so the marking takes its own transaction. The figures are
        // then read again, so the reply shows the account as it stands after the marking.
        db_.write([&](Tx& tx) { mark_leaver(tx, id, cutoff); });
        members = info().second;
    }
    return success(std::move(members));
}

Reply GameApi::get_season_info(const Params& p, Attempt& attempt) {
    std::int64_t id = p.digits("user_id", id_digits);
    std::string phone = phone_param(p);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, phone, hash});
    // Only the exceptions matter here; the season itself does not depend on the player.
    db_.read([&](Tx& tx) { authenticate(tx, id, &phone, hash); });
    Seasons::Info season = seasons_.current();
    return success({{"season", season.number}, {"days_left", season.days_left}});
}

Reply GameApi::penalty(const Params& p, Attempt& attempt) {
    std::int64_t id = p.digits("user_id", id_digits);
    std::string phone = phone_param(p);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, phone, hash});
    db_.write([&](Tx& tx) {
        authenticate(tx, id, &phone, hash);
        // The penalty is applied to the account as returned by lock_accounts(), not to the copy
        // authenticate() read before the lock, which may be out of date by now. at(0) throws if no
        // row came back.
        apply_penalty(tx, lock_accounts(tx, {id}).at(0));
    });
    return success();
}

Reply GameApi::get_online_count(const Params& p, Attempt& attempt) {
    std::int64_t room = p.digits("room_id", 1);
    // The room later indexes counts_, which has room_count + 1 slots with slot 0 unused, so this
    // range check must stay ahead of online_count().
    if (room < 1 || room > room_count)
        throw BadRequest(400, "bad_parameter", "parameter 'room_id' must be 1, 2 or 3");
    std::string phone = phone_param(p);
    const std::string& hash = p.hex32("hash");
    attempt.admit({std::nullopt, phone, hash});
    // The game sends the token of its account key once registered, of the bare device number before.
    db_.read([&](Tx& tx) {
        // A registered device fails this comparison and goes on to the loop, which tries the key
        // of each account held by the device.
        if (same_secret(request_token(phone), hash) && device_known(tx, phone)) return;
        for (const Account& a : accounts_of_phone(tx, phone))
            if (same_secret(request_token(a.key()), hash)) return;
        throw identity_refused("bad_token", "the token does not match this device");
    });
    // Marked before counting, so a count computed now includes the caller if the mark was stored.
    // A cached count may lag behind by a few seconds.
    note_presence(static_cast<int>(room), phone, attempt.client(), clock_.now());
    return success({{"online_count", online_count(static_cast<int>(room))}});
}

Reply GameApi::get_users_near(const Params& p, Attempt& attempt) {
    std::int64_t id = p.digits("user_id", id_digits);
    std::int64_t limit = p.digits("score_limit", 9);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, {}, hash});
    return db_.read([&](Tx& tx) {
        Account me = authenticate(tx, id, nullptr, hash);
        // Equal scores belong to this half, which is why the player must be excluded here; the
        // other half takes strictly lower scores and cannot contain them. Each half may fetch a
        // full list, because the other may be empty.
        Rows above = tx.query("SELECT id, name, score FROM accounts WHERE score >= $1 AND id <> $2 "
                              "ORDER BY score ASC, score_pos DESC LIMIT $3",
                              me.score, id, candidate_list_size);
        Rows below = tx.query("SELECT id, name, score FROM accounts WHERE score < $1 "
                              "ORDER BY score DESC, score_pos ASC LIMIT $2",
                              me.score, candidate_list_size);
        Rows nearest;
        std::size_t a = 0, b = 0;
        while (nearest.size() < candidate_list_size && (a < above.size() || b < below.size())) {
            // Merges the two halves by distance from the player's score, ties going to the higher
            // side. For a score of 100 with 104 and 120 above and 97 and 90 below, the order is
            // 97, 104, 90, 120. Testing b first keeps below[b] from being read past its end.
            bool take_above = b == below.size() || (a < above.size() && above[a].integer(2) - me.score <=
                                                                            me.score - below[b].integer(2));
            nearest.push_back(take_above ? above[a++] : below[b++]);
        }
        // Those within the limit come first, in random order, so a search does not always offer
        // the same opponents; the rest follow by distance.
        auto within_end = std::partition_point(nearest.begin(), nearest.end(), [&](const Row& r) {
            // partition_point does a binary search, so it relies on the merge having left the rows
            // in order of growing distance.
            return std::abs(r.integer(2) - me.score) <= limit;
        });
        // With a limit of 5 in the example above, 97 and 104 may swap places while 90 and 120 keep
        // theirs.
        std::shuffle(nearest.begin(), within_end, random_);
        return success({{"users", candidate_entries(nearest)}});
    });
}

Reply GameApi::get_users_any(const Params& p, Attempt& attempt) {
    const std::string& hash = p.hex32("hash");
    attempt.admit({std::nullopt, {}, hash});
    return db_.read([&](Tx& tx) {
        std::optional<Account> me = find_account_by_token(tx, hash);
        // The token may be that of an account or of a device that has no account yet; either is
        // enough to see candidates.
        if (!me && !device_of_token(tx, hash))
            throw identity_refused("unknown_token", "no player has this token");
        // Without an account there is nobody to leave out, and 0 lies below the range from which
        // the start is drawn.
        std::int64_t self = me ? me->id : 0;
        Rows last = tx.query("SELECT MAX(id) FROM accounts");
        // MAX over an empty table yields one row holding NULL, hence the null test. The range
        // below is then raised to 1..1, since the distribution requires its lower bound not to
        // exceed its upper one.
        std::int64_t max_id = last.empty() || last[0].is_null(0) ? 0 : last[0].integer(0);
        std::int64_t start =
            std::uniform_int_distribution<std::int64_t>(1, std::max<std::int64_t>(1, max_id))(random_);
        Rows picked =
            tx.query("SELECT id, name, score FROM accounts WHERE id >= $1 AND id <> $2 ORDER BY id LIMIT $3",
                     start, self, candidate_list_size);
        if (picked.size() < candidate_list_size) {
            // Wraps round to the lowest ids to fill the list. With ids 1 to 40, start 25 and self
            // 30, the first query gives 15 rows and this one adds ids 1 to 15. The conditions on
            // start do not overlap, so no account appears twice.
            Rows wrapped = tx.query(
                "SELECT id, name, score FROM accounts WHERE id < $1 AND id <> $2 ORDER BY id LIMIT $3", start,
                self, candidate_list_size - static_cast<std::int64_t>(picked.size()));
            picked.insert(picked.end(), wrapped.begin(), wrapped.end());
        }
        return success({{"users", candidate_entries(picked)}});
    });
}

Reply GameApi::start_game(const Params& p, Attempt& attempt) {
    std::int64_t id = p.digits("user_id", id_digits);
    std::int64_t other = p.digits("other_user", id_digits);
    std::string phone = phone_param(p);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, phone, hash});
    std::int64_t now = clock_.now();
    Spending spending; // a rerun of the transaction does not spend again
    std::int64_t match_id = db_.write([&](Tx& tx) {
        authenticate(tx, id, &phone, hash);
        if (other == id) throw Refused{"same_user", "a player cannot meet themselves"};
        if (!find_account(tx, other)) throw Refused{"unknown_opponent", "no such opponent"};
        std::optional<MatchRecord> open = open_match(tx, id);
        // A repeated start returns the same match before anything is charged. With the default 120
        // s, a match started at 1000 is handed back up to and including 1120; at 1121 a new one is
        // begun.
        if (open && open->opponent == other && open->started_at >= now - rules_.restart_seconds)
            return open->id;
        if (spending.empty())
            spend_or_wait(spending, match_starts_per_account_, std::to_string(id), match_starts_per_address_,
                          attempt.client(), "match starts");
        // One open match an account: starting another leaves the open one.
        if (open) mark_leaver(tx, id, now + 1);
        // Shares the transaction with the marking of the old match, so leaving one and starting
        // the next are committed together.
        return record_match_start(tx, id, other, now);
    });
    spending.keep();
    return success({{"match_id", match_id}});
}

Reply GameApi::game_data(const Params& p, Attempt& attempt) {
    // The first number of each pair belongs to the reporter, the second to the opponent; the token
    // is checked against the first id.
    auto [id, other] = p.digit_pair("user_ids", id_digits);
    auto [own_goals, other_goals] = p.digit_pair("baskets", 3);
    std::string phone = phone_param(p);
    const std::string& hash = p.hex32("hash");
    attempt.admit({id, phone, hash});
    std::int64_t now = clock_.now();
    // Refusals decided after the match lookup are returned in this struct, not thrown, so the
    // transaction ends normally. That matters for an expired match, whose leaver mark has to be
    // stored although the report is refused.
    struct Outcome {
        std::optional<Refused> refused;
        Json members;
    };
    Outcome outcome = db_.write([&](Tx& tx) -> Outcome {
        // The reporter is checked before any row is locked, so a wrong token holds up nobody.
        authenticate(tx, id, &phone, hash);
        if (other == id) throw Refused{"same_user", "a player cannot meet themselves"};
        if (own_goals == other_goals) throw Refused{"invalid_result", "a match has a winner"};
        std::vector<Account> pair = lock_accounts(tx, {id, other});
        if (pair.size() != 2) throw Refused{"unknown_opponent", "no such opponent"};
        // Chosen by id, so nothing here depends on the order in which lock_accounts() returns the
        // rows.
        const Account& me = pair[0].id == id ? pair[0] : pair[1];
        const Account& them = pair[0].id == id ? pair[1] : pair[0];
        std::optional<MatchRecord> match = open_match_since(tx, id, other, 0);
        if (!match) {
            // The game's runner repeats a request whose reply it missed: the same report again
            // changes nothing and is answered as before.
            std::optional<MatchRecord> last = last_report(tx, id);
            // Opponent and both goal counts must agree with the last report. The score sent back
            // is the player's current one, not a stored copy of the first answer.
            if (last && last->opponent == other && last->own_goals == own_goals &&
                last->other_goals == other_goals)
                return {std::nullopt, {{"match_id", last->id}, {"score", me.score}, {"replayed", 1}}};
            return {Refused{"no_open_match", "no started match awaits this result"}, {}};
        }
        // The boundary itself still counts: with the default 1800 s and a clock at 10000, a match
        // started at 8200 is accepted and one started at 8199 has expired.
        if (match->started_at < now - rules_.leaver_seconds) {
            mark_leaver(tx, id, now - rules_.leaver_seconds);
            return {Refused{"match_expired", "the match was left unreported for too long"}, {}};
        }
        // The match stays open: a later report of it may still count, and an abandoned one ends
        // as left.
        if (now - match->started_at < rules_.min_match_seconds)
            return {Refused{"too_soon", "no match can have been played since its start"}, {}};
        mark_reported(tx, match->id, own_goals, other_goals);
        // Works on the locked accounts in the same transaction as the report mark, so the score
        // cannot be settled without the report being recorded.
        std::int64_t score = settle_report(tx, me, them, own_goals > other_goals, match->id);
        return {std::nullopt, {{"match_id", match->id}, {"score", score}}};
    });
    if (outcome.refused) return refusal(outcome.refused->code, outcome.refused->message);
    return success(std::move(outcome.members));
}

void GameApi::note_presence(int room, const std::string& phone, const std::string& client, std::int64_t now) {
    // Refreshing the mark at most once a minute keeps the count's reads from turning into writes.
    bool fresh = db_.read([&](Tx& tx) {
        Rows r =
            tx.query("SELECT last_seen FROM room_presence WHERE room = $1 AND phone_id = $2", room, phone);
        // With the clock at 1000, a mark from 941 is still fresh and one from 940 is renewed.
        return !r.empty() && r[0].integer(0) > now - 60;
    });
    // Past its budget a device still gets the count; it is just not counted itself.
    Spending spending;
    // The test of fresh comes first, so a device with a recent mark is not charged.
    if (fresh || !spending.spend_both(presence_per_device_, phone, presence_per_address_, client)) return;
    db_.write([&](Tx& tx) {
        // One row per room and device: the conflict clause turns a second insert, including one
        // from a parallel request, into an update of the time.
        tx.query("INSERT INTO room_presence (room, phone_id, last_seen) VALUES ($1, $2, $3) "
                 "ON CONFLICT (room, phone_id) DO UPDATE SET last_seen = excluded.last_seen",
                 room, phone, now);
    });
    spending.keep();
}

std::int64_t GameApi::online_count(int room) {
    std::int64_t now = clock_.now();
    {
        std::lock_guard lock(counts_mutex_);
        const CachedCount& c = counts_[room];
        // The valid flag tells an unfilled slot from a real count of zero. With the default 5 s, a
        // count computed at 100 is reused through 104.
        if (c.valid && now - c.computed_at < rules_.count_cache_seconds) return c.value;
    }
    // Computed without holding the mutex, so a slow query does not block readers of other rooms.
    // Two requests may compute the same room at once; the later store wins.
    std::int64_t value = compute_online_count(room, now);
    std::lock_guard lock(counts_mutex_);
    counts_[room] = {value, now, true};
    return value;
}

std::int64_t GameApi::compute_online_count(int room, std::int64_t now) {
    return db_.read([&](Tx& tx) {
        std::int64_t devices =
            tx.query("SELECT COUNT(*) FROM room_presence WHERE room = $1 AND last_seen >= $2", room,
                     now - rules_.online_seconds)
                .at(0)
                .integer(0);
        std::int64_t bots = tx.query("SELECT COUNT(*) FROM accounts WHERE is_bot = 1 AND bot_room = $1", room)
                                .at(0)
                                .integer(0);
        // The game takes up to 24 candidates when the count is above 20, else exactly the count, and
        // gives up when fewer come back: never promise more than a candidate list can hold.
        std::int64_t listable = std::min<std::int64_t>(candidate_list_size, ranking::account_count(tx) - 1);
        std::int64_t count = devices + bots;
        // With enough accounts to fill a request for 24, the count needs no cap and may exceed the
        // list size.
        if (listable >= 24) return count;
        // The cap of 20 keeps the game from asking for 24 when fewer exist. With 12 accounts and a
        // count of 50, 11 are listable and 11 is returned; with 23 accounts, 22 are listable and
        // 20 is returned. An empty table gives -1 listable, raised to 0.
        return std::min({count, std::max<std::int64_t>(0, listable), std::int64_t{20}});
    });
}

} // namespace ok::service
