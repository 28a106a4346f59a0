// Abuse within the game's own protocol: guessing a device number, one client spoiling its address,
// instant results, floods of writes and names that impersonate. All over real HTTP on 127.0.0.1,
// on the service's manual clock.

#include "service_test_support.hpp"

#include "service/accounts.hpp"
#include "service/log.hpp"
#include "service/schema.hpp"
#include "service/token.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ok::service::testing {
namespace {

// The guesses must not meet a number a test really registered: one equal to victim.phone would be
// accepted and upset the count of refused checks.
std::string guess_phone(int i) {
    return std::to_string(300000 + i);
}

// Some replies are JSON arrays, and a body that failed to parse is no object either. value() would
// throw on those, so -1 stands for "no status" and lets the assertion fail with a readable
// message.
int status_of(const HttpReply& r) {
    return r.body.is_object() ? r.body.value("status", -1) : -1;
}

class Integrity : public ::testing::Test {
  protected:
    // The service keeps using the database it is given, so store_ is declared before live_: it is
    // built first and destroyed last.
    explicit Integrity(ServiceConfig config = quiet_config())
        : store_(Backend::sqlite), live_(std::make_unique<LiveService>(*store_.get(), config)) {}
    LiveService& live() { return *live_; }

    // Reads the database directly, past HTTP, so a test can check what was stored and not only
    // what was answered. The query must yield a row whose first column is an integer, as COUNT(*)
    // does.
    std::int64_t count_of(const std::string& sql) {
        return store_.get()->read([&](Tx& tx) { return tx.query(sql).at(0).integer(0); });
    }
    // Asking for the count is also a write: it records the caller's device as present in the room,
    // and has an allowance of its own.
    HttpReply online(const Player& p, int room) {
        return live().game("getOnlineCount",
                           {{"room_id", std::to_string(room)}, {"phone_id", p.phone}, {"hash", p.token}});
    }

    TestDatabase store_;
    std::unique_ptr<LiveService> live_;
};

// Runs in two phases against one account: an impatient guesser that ignores Retry-After, then a
// patient one that obeys it. The checked counter runs through both, so the lockout is measured on
// the account's whole history.
TEST_F(Integrity, GuessesAtOneAccountFromManyAddressesAreSlowedThenRefused) {
    std::vector<std::string> lines;
    // Set before the victim registers, so the search for the device number below covers the lines
    // of the registration too. The sink writes into the local lines and must be removed before
    // that vector goes.
    log::set_sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Player victim = live().register_player("Victim");
    int guesses = 0, checked = 0;
    // One guess of the device number from each of 50 loopback addresses in turn.
    auto guess = [&] {
        // The token is correctly made for the guessed key, so the device number is the only thing
        // wrong with the request. With the right number it would be let in.
        std::string phone = guess_phone(guesses), key = std::to_string(victim.id) + "_" + phone;
        HttpReply r = live().get_from("127.0.0." + std::to_string(2 + guesses++ % 50),
                                      game_target("getMyInfo", {{"user_id", std::to_string(victim.id)},
                                                                {"phone_id", phone},
                                                                {"hash", request_token(key)}}));
        // A 429 means the guess was turned away unchecked. Another status means the service
        // compared the token and refused it with status 0, and just these count as checks.
        if (r.status != 429) {
            EXPECT_EQ(status_of(r), 0) << r.body.dump();
            ++checked;
        }
        return r;
    };
    // A guess a second: after three free ones, each must wait twice as long as the last.
    for (int i = 0; i < 50; ++i) {
        HttpReply r = guess();
        if (r.status == 429) {
            EXPECT_GT(r.retry_after, 0);
        }
        live().clock.advance(1);
    }
    // Suppose the first wait is one second: checks then fall at 0, 1, 2, 3, 5, 9, 17 and 33 s,
    // eight in all, and the next one, at 65 s, lies past the loop's 50 seconds.
    EXPECT_LE(checked, 8);
    // A guesser that waits as told is locked out at its tenth refused check.
    std::int64_t wait = 0;
    // Ends once a reply asks for ten minutes or more. The cap of 200 guesses stops the loop if a
    // lockout never comes, and the assertions below then fail instead of the test hanging.
    while (wait < 10 * 60 && guesses < 200) {
        HttpReply r = guess();
        wait = r.retry_after;
        // Moves the clock by just what the reply asked for, so the next guess comes at the first
        // moment it is allowed.
        live().clock.advance(wait);
    }
    log::set_sink({});
    // Ten in total, over both phases and fifty addresses: a change of address gave the guesser no
    // new checks.
    EXPECT_EQ(checked, 10);
    EXPECT_GE(wait, 10 * 60);
    // The lockout is logged once, not again for each guess refused while it lasts.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("locked") != std::string::npos; }),
              1);
    // Id and device number together form the key the token is made from, so a log line with the
    // number would hand its reader the account.
    for (const std::string& l : lines)
        EXPECT_EQ(l.find(victim.phone), std::string::npos) << l;
}

TEST_F(Integrity, AnHonestClientSharingAnAddressWithABadTokenKeepsBeingServed) {
    Player honest = live().register_player("Honest");
    Player target = live().register_player("Target");
    int served = 0, abuser_turned_away = 0;
    for (int i = 0; i < 40; ++i) {
        // The abuser: one bad token every 5 s, from the same address.
        Player forged = target;
        // Keeps the target's id and number but sends a different wrong token each round, so no
        // forged request repeats an earlier one.
        forged.token = request_token("forged" + std::to_string(i));
        HttpReply bad = live().my_info(forged);
        if (bad.status == 429) ++abuser_turned_away;
        // Sent right after the bad token with no time between, when a limit on the address as a
        // whole would hit the honest player hardest.
        if (status_of(live().my_info(honest)) == 1) ++served;
        live().clock.advance(5);
    }
    EXPECT_EQ(served, 40);
    // Shows that limiting was at work: without it, 40 honest replies out of 40 would prove
    // nothing.
    EXPECT_GT(abuser_turned_away, 20);
}

TEST_F(Integrity, AnInstantReportIsRefusedAndChangesNoScore) {
    Player farmer = live().register_player("Farmer");
    Player prey = live().register_player("Prey");
    // The clock stands still through all 45 rounds, so each report comes zero seconds after its
    // start.
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(status_of(live().start_game(farmer, prey.id)), 1);
        HttpReply r = live().game_data(farmer, prey.id, 5, 0);
        EXPECT_EQ(r.body.value("code", ""), "too_soon") << r.body.dump();
    }
    EXPECT_EQ(live().my_info(farmer).body["score"], 1000);
    EXPECT_EQ(live().my_info(prey).body["score"], 1000);
    // The start repeated within two minutes was the same match all along; after a real match's
    // length its report counts.
    live().clock.advance(15);
    EXPECT_EQ(status_of(live().game_data(farmer, prey.id, 5, 0)), 1);
    // One 5-0 win over an opponent of equal score brings 25 points. Had one of the 45 refused
    // reports counted as well, the score would not be 1025.
    EXPECT_EQ(live().my_info(farmer).body["score"], 1025);
    EXPECT_EQ(count_of("SELECT COUNT(*) FROM matches"), 1);
}

TEST_F(Integrity, AnAccountHasOneOpenMatchAndANewStartLeavesIt) {
    Player a = live().register_player("Starter");
    Player b = live().register_player("First");
    Player c = live().register_player("Second");
    HttpReply first = live().start_game(a, b.id);
    EXPECT_EQ(live().start_game(a, b.id).body["match_id"], first.body["match_id"]); // the game's retry
    // Thirty seconds is still inside the two minutes in which a repeated start returns the same
    // match, so the new match_id comes from the new opponent and not from the time passed.
    live().clock.advance(30);
    EXPECT_NE(live().start_game(a, c.id).body["match_id"], first.body["match_id"]);
    EXPECT_EQ(count_of("SELECT COUNT(*) FROM matches WHERE state = 0"), 1);
    EXPECT_EQ(live().my_info(a).body["user_status"], 1); // the first match counts as left
    // Thirty seconds is also long enough for a report to count, so the refusal is for the
    // abandoned match and not for haste.
    EXPECT_EQ(live().game_data(a, b.id, 5, 0).body.value("code", ""), "no_open_match");
}

// The clock does not move while the 500 requests run, so nothing refills: 20 sessions are issued
// and the other 480 requests get 429.
TEST_F(Integrity, LeagueSessionFloodStaysWithinItsBudgetAndTheTableWithIt) {
    std::vector<std::string> sessions;
    int refused = 0;
    for (int i = 0; i < 500; ++i) {
        HttpReply r = live().get("/export.php?start_match");
        if (r.status == 429)
            ++refused;
        else
            sessions.push_back(r.body[0].get<std::string>());
    }
    EXPECT_EQ(sessions.size(), 20u);
    EXPECT_EQ(refused, 480);
    // Spends each session on one 5-0 win for the same team. At three points a win, 20 sessions
    // give the 60 checked below, so the session budget caps what one address can add to the table.
    for (const std::string& s : sessions)
        live().post("/import.php?send_score", "team=TUR&score=0-5&sess_id=" + s,
                    "application/x-www-form-urlencoded");
    Json top = live().get("/export.php?league").body[0];
    EXPECT_EQ(top[2], "TUR");
    EXPECT_EQ(top[1], 60); // twenty wins, no more
    // Unused sessions go with their two hours; another address has its own budget.
    EXPECT_EQ(live().get_from("127.0.0.9", "/export.php?start_match").status, 200);
    live().clock.advance(2 * 3600 + 1);
    live().service().maintain();
    EXPECT_EQ(count_of("SELECT COUNT(*) FROM league_sessions"), 0);
}

TEST_F(Integrity, OneDeviceCannotFloodAccountsNorOneAddressTheOnlineCount) {
    live().service().bots().seed(40);
    Player watcher = live().register_player("Watcher");
    std::int64_t before = online(watcher, 1).body["online_count"];

    // Registrations from one device: its first names, then it waits.
    std::string phone = live().next_phone(), token = request_token(phone);
    live().game("openGame", {{"phone_id", phone}, {"hash", token}});
    int created = 0;
    for (int i = 0; i < 200; ++i) {
        // Each name is new, so a refusal cannot come from a clash of names and the three created
        // accounts measure the device's budget.
        HttpReply r = live().game("saveName", {{"username", "Flood" + std::to_string(i)}, {"hash", token}});
        if (status_of(r) == 1) ++created;
        if (r.status == 429) {
            EXPECT_EQ(r.body["code"], "over_budget");
        }
    }
    EXPECT_EQ(created, 3);

    // Announced device numbers asking for a room's count.
    for (int i = 0; i < 300; ++i) {
        // Each of the 300 numbers comes with its proper token, so a limit has to come from the
        // shared address and not from a failed check.
        std::string p = guess_phone(i);
        live().game("openGame", {{"phone_id", p}, {"hash", request_token(p)}});
        live().game("getOnlineCount", {{"room_id", "1"}, {"phone_id", p}, {"hash", request_token(p)}});
    }
    live().clock.advance(10); // past the count's cache
    std::int64_t after = online(watcher, 1).body["online_count"];
    EXPECT_LE(after - before, 10) << before << " -> " << after;
    // Two devices are there by right, the watcher's and the one that flooded names. The flood of
    // 300 may add ten more at most, which also bounds the rise in the online count.
    EXPECT_LE(count_of("SELECT COUNT(*) FROM devices"), 2 + 10);
}

// The counterpart to the flood tests: limits tight enough for those must still let six players
// through. Each round sends 18 counts, 6 starts, 6 reports and one session request from one
// address.
TEST_F(Integrity, AFamilyOnOneConnectionIsServedThroughout) {
    live().service().bots().seed(30);
    std::vector<Player> family;
    for (const char* name : {"Mum", "Dad", "Ada", "Bo", "Cy", "Dee"})
        family.push_back(live().register_player(name));
    for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < family.size(); ++i) {
            const Player& me = family[i];
            for (int room = 1; room <= 3; ++room)
                EXPECT_EQ(status_of(online(me, room)), 1);
            // Opponents form a ring, Mum against Dad and so on to Dee against Mum, so each member
            // starts one match and is the opponent in another. That every report is accepted shows
            // that being picked as an opponent does not close one's own match.
            EXPECT_EQ(status_of(live().start_game(me, family[(i + 1) % family.size()].id)), 1);
        }
        live().clock.advance(90);
        for (std::size_t i = 0; i < family.size(); ++i)
            EXPECT_EQ(status_of(live().game_data(family[i], family[(i + 1) % family.size()].id, 5, 3)), 1);
        EXPECT_EQ(live().get("/export.php?start_match").status, 200);
    }
}

TEST_F(Integrity, NamesThatImpersonateAreRefusedAndOthersAccepted) {
    for (const char* existing :
         {"paypal", "Ayşe", "ΟΔΥΣΣΕΥΣ", "Ґанна", "Ștefan", "Nguyễn", "ǅemal", "KettleKing"})
        live().register_player(existing);
    std::string phone = live().next_phone(), token = request_token(phone);
    live().game("openGame", {{"phone_id", phone}, {"hash", token}});
    // A refused name still travels as HTTP 200 with a code in the body, so a 429 in http would
    // mean that a budget, not the name rule, had answered.
    struct Case {
        std::string name;
        int http;
        std::string code; // empty: accepted
    };
    const std::vector<Case> cases = {
        {"p\u0430ypal", 200, "name_taken"}, // Cyrillic а
        {"AYŞE", 200, "name_taken"},
        {"οδυσσευς", 200, "name_taken"}, // final sigma folds
        {"ґАННА", 200, "name_taken"},
        {"ȘTEFAN", 200, "name_taken"},
        {"NGUYỄN", 200, "name_taken"},
        {"ǆemal", 200, "name_taken"},
        {"KettIeKing", 200, "name_taken"},
        {"pay\u200Bpal", 200, "bad_name"},
        {"\u202Epaypal", 200, "bad_name"},
        {"\uFEFFpaypal", 200, "bad_name"},
        {"pay\u00ADpal", 200, "bad_name"},
        {"pay\u2028pal", 200, "bad_name"},
        {"paypal\xEF\xBF\xBF", 200, "bad_name"},
        {"\u0301paypal", 200, "bad_name"},
        {"paypal ", 200, "bad_name"},
        {"Ayşegül", 200, ""},
        {"Οδυσσέας", 200, ""},
    };
    for (const Case& c : cases) {
        // The client sends targets as written, so names outside ASCII have to be percent-encoded
        // here.
        HttpReply r = live().game("saveName", {{"username", url_encode(c.name)}, {"hash", token}});
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.status, c.http) << r.body.dump();
        EXPECT_EQ(r.body.value("code", ""), c.code) << r.body.dump();
        live().clock.advance(8 * 3600); // the device's account budget refills
    }
}

TEST_F(Integrity, ForwardedForIsBelievedOnlyFromATrustedProxy) {
    // Counts how many of 25 requests get a session. As 25 exceeds the budget of 20, the result
    // tells a fresh budget (20) from a spent one (0).
    auto sessions_from = [](LiveService& live, const std::string& forwarded) {
        int issued = 0;
        for (int i = 0; i < 25; ++i)
            issued += live.get_from("127.0.0.1", "/export.php?start_match", {"X-Forwarded-For: " + forwarded})
                          .status == 200;
        return issued;
    };
    // Untrusted: every header is the same loopback client.
    EXPECT_EQ(sessions_from(live(), "203.0.113.1"), 20);
    // Zero, because the changed header opened no new budget: the first call had already spent the
    // one for 127.0.0.1.
    EXPECT_EQ(sessions_from(live(), "203.0.113.2"), 0);

    ServiceConfig behind_proxy = quiet_config();
    behind_proxy.trusted_proxies = {"127.0.0.1"};
    TestDatabase other(Backend::sqlite);
    LiveService proxied(*other.get(), behind_proxy);
    EXPECT_EQ(sessions_from(proxied, "203.0.113.1"), 20);
    EXPECT_EQ(sessions_from(proxied, "203.0.113.2"), 20);
    EXPECT_EQ(sessions_from(proxied, "198.51.100.7, 203.0.113.2"), 0); // a client's own entry is not believed
}

TEST_F(Integrity, TheOpponentShuffleFollowsTheServiceSeed) {
    // Builds a new database and service on each call, so nothing carries over and equal lists can
    // only come from an equal seed.
    auto candidates = [] {
        TestDatabase db(Backend::sqlite);
        LiveService live(*db.get());
        live.service().bots().seed(60);
        Player p = live.register_player("Seeker");
        return live
            .game("getUsers2", {{"user_id", std::to_string(p.id)}, {"score_limit", "500"}, {"hash", p.token}})
            .body["users"]
            .dump();
    };
    EXPECT_EQ(candidates(), candidates());
}

// Names registered under the first rule stay, even those the new keys would now refuse.
class NameMigration : public ::testing::TestWithParam<Backend> {};

TEST_P(NameMigration, KeepsEveryExistingNameAndFoldsItForNewOnes) {
    TestDatabase store(GetParam());
    // Without PostgreSQL on the machine there is no database to open, and the case is skipped
    // instead of failing.
    if (!store.get()) GTEST_SKIP() << store.skip_reason();
    Database& db = *store.get();
    // Stops at schema version 1, so the rows below go in as an old installation would hold them,
    // with hand-written keys and no fold.
    migrate(db, 1);
    // Under the first rule these did not clash: final sigma and a Cyrillic look-alike.
    for (auto [name, key] : {std::pair{"ΟΔΥΣΣΕΥΣ", "οδυσσευσ"},
                             {"οδυσσευς", "οδυσσευς"},
                             {"paypal", "paypal"},
                             {"p\u0430ypal", "p\u0430ypal"}})
        db.write([&](Tx& tx) {
            tx.query("INSERT INTO accounts (name, name_key, score, score_pos, created_at) VALUES ($1, $2, "
                     "1000, 0, 0)",
                     name, key);
        });
    migrate(db);
    EXPECT_EQ(schema_version(db), 5);
    db.read([&](Tx& tx) {
        // All four rows keep a place and gain a fold, although the pairs clash under the new rule.
        // The migration must not reject or drop a row for that.
        EXPECT_EQ(tx.query("SELECT COUNT(*) FROM accounts WHERE name_fold IS NOT NULL").at(0).integer(0), 4);
        EXPECT_TRUE(name_taken(tx, "Οδυσσευς"));
        EXPECT_TRUE(name_taken(tx, "PAYPAL"));
        EXPECT_FALSE(name_taken(tx, "Odysseus"));
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, NameMigration, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         [](const auto& info) { return backend_name(info.param); });

// Allowances of one unit: a unit that did not come back shows on the retry.
ServiceConfig one_unit_budgets() {
    ServiceConfig c = quiet_config();
    // The test never moves the clock, so no unit refills. A second write can only succeed if the
    // first one's unit was given back.
    const Allowance one{1, 3600};
    WriteAllowances& a = c.game.allowances;
    a.new_devices_per_address = a.new_accounts_per_device = a.match_starts_per_account =
        a.presence_per_device = one;
    c.league.sessions_per_address = one;
    return c;
}

class OneUnitBudgets : public Integrity {
  protected:
    OneUnitBudgets() : Integrity(one_unit_budgets()) {}
    // Storage refuses every new row of `table` while the trigger stands, as a full disk would.
    void fail_inserts(const std::string& table) {
        // RAISE inside a trigger is SQLite's own syntax, which fits because the base fixture opens
        // a SQLite store. The table name is pasted into the SQL, so pass only literal names.
        store_.get()->write([&](Tx& tx) {
            tx.connection().run_script("CREATE TRIGGER fail_" + table + " BEFORE INSERT ON " + table +
                                       " BEGIN SELECT RAISE(ABORT, 'storage failed'); END");
        });
    }
    // The trigger is part of the schema and outlives the connection's transaction, so each
    // fail_inserts() needs its heal() before the table can take rows again.
    void heal(const std::string& table) {
        store_.get()->write([&](Tx& tx) { tx.connection().run_script("DROP TRIGGER fail_" + table); });
    }
};

TEST_F(OneUnitBudgets, AWriteThatFailsOnStorageGivesItsUnitBack) {
    // Each write comes from an address of its own, so the per-address allowances stay apart.
    const std::string phone = live().next_phone();
    const std::string unnamed = live().next_phone();
    live().get_from("127.0.0.21",
                    game_target("openGame", {{"phone_id", unnamed}, {"hash", request_token(unnamed)}}));
    const Player host = live().register_player("Host", "127.0.0.22");
    const Player guest = live().register_player("Guest", "127.0.0.23");
    struct Case {
        const char* table;
        std::string source;
        std::string target;
    };
    // The matches and room_presence cases both use the host from 127.0.0.22. They do not disturb
    // each other, since one draws on the account's match starts and the other on the device's
    // presence.
    const Case cases[] = {
        {"devices", "127.0.0.20",
         game_target("openGame", {{"phone_id", phone}, {"hash", request_token(phone)}})},
        {"accounts", "127.0.0.21",
         game_target("saveName", {{"username", "Newcomer"}, {"hash", request_token(unnamed)}})},
        {"matches", "127.0.0.22",
         game_target("startGame", {{"user_id", std::to_string(host.id)},
                                   {"other_user", std::to_string(guest.id)},
                                   {"phone_id", host.phone},
                                   {"hash", host.token}})},
        {"room_presence", "127.0.0.22",
         game_target("getOnlineCount", {{"room_id", "1"}, {"phone_id", host.phone}, {"hash", host.token}})},
        {"league_sessions", "127.0.0.24", "/export.php?start_match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string rows = std::string("SELECT COUNT(*) FROM ") + c.table;
        const std::int64_t before = count_of(rows);
        fail_inserts(c.table);
        EXPECT_EQ(live().get_from(c.source, c.target).status, 503);
        heal(c.table);
        // Repeats the very same request from the same address. Had the failed write kept its unit,
        // this would be answered 429.
        HttpReply retry = live().get_from(c.source, c.target);
        EXPECT_EQ(retry.status, 200) << retry.body.dump();
        EXPECT_EQ(count_of(rows), before + 1) << "the retry's write was made";
    }
}

} // namespace
} // namespace ok::service::testing
