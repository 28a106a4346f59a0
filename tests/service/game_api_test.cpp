// The game's endpoints over real HTTP on 127.0.0.1, with the exact reply members and JSON types the
// game reads. The flows that touch storage the most run on SQLite and on PostgreSQL.

#include "service_test_support.hpp"

#include "service/log.hpp"
#include "service/schema.hpp"
#include "service/token.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace ok::service::testing {
namespace {

// Sends requests to a live service and checks the replies together with what the database holds
// afterwards. GameFlow repeats its tests on both database backends, Api uses SQLite alone, and
// LimitedApi is Api with a tighter limit on failed tokens. A test has its own database and
// service, whose clock is moved by hand, so matches, hours and whole seasons pass at once. A
// device announces itself with openGame before saveName makes its account, and startGame must come
// before the gameData report of that match.
constexpr std::int64_t minute = 60;
constexpr std::int64_t day = 86400;
// Long enough for a real match between its start and its report.
constexpr std::int64_t match_length = minute;

// "status" must be a JSON integer: the game's strict reader refuses "1" or 1.0.
void expect_status(const HttpReply& r, int status) {
    // The HTTP status and the object check come first because the member lookups below need an
    // object. A fatal assertion here leaves only this helper, so the calling test still goes on to
    // its next line.
    ASSERT_EQ(r.status, 200) << r.body.dump();
    ASSERT_TRUE(r.body.is_object()) << r.body.dump();
    ASSERT_TRUE(r.body["status"].is_number_integer()) << r.body.dump();
    EXPECT_EQ(r.body["status"].get<int>(), status) << r.body.dump();
}

// A refusal the game can handle arrives as HTTP 200 with status 0 and a code. Malformed requests
// are different: they get a 4xx and are checked in their own test. A reply with no code compares
// as empty text and fails here.
void expect_refused(const HttpReply& r, const std::string& code) {
    expect_status(r, 0);
    EXPECT_EQ(r.body.value("code", ""), code) << r.body.dump();
}

// Members the game reads as text parsed into integers may be integers; strict integers must be.
std::int64_t integer(const Json& body, const char* member) {
    // These are non-fatal checks because gtest's fatal ones cannot be used in a function that
    // returns a value. A missing member yields -1, which no caller expects, so the caller's
    // comparison fails as well.
    EXPECT_TRUE(body.contains(member)) << member << " missing in " << body.dump();
    EXPECT_TRUE(body[member].is_number_integer()) << member << " in " << body.dump();
    return body.value(member, std::int64_t{-1});
}

class GameFlow : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // The database comes first because the service is built on it. Without a usable backend
        // the skip returns at once, leaving live_ null; gtest then does not run the test body, so
        // live() is not called.
        store_ = std::make_unique<TestDatabase>(GetParam());
        if (!store_->get()) GTEST_SKIP() << store_->skip_reason();
        live_ = std::make_unique<LiveService>(*store_->get());
    }
    LiveService& live() { return *live_; }

    // Keep this order: members are destroyed in reverse, so the service goes before the database
    // it was given.
    std::unique_ptr<TestDatabase> store_;
    std::unique_ptr<LiveService> live_;
};

TEST_P(GameFlow, RegistrationAndLoginFollowTheGameIdentityFlow) {
    std::string phone = live().next_phone();
    std::string device_token = request_token(phone);
    expect_status(live().game("openGame", {{"phone_id", phone}, {"hash", device_token}}), 1);
    // Opening the online area again before registering announces the same device again.
    expect_status(live().game("openGame", {{"phone_id", phone}, {"hash", device_token}}), 1);

    // The helper puts values into the address as written, so the name is percent-encoded here. The
    // board further down must show it decoded, with a plain space.
    HttpReply saved = live().game("saveName", {{"username", "Kettle%20King"}, {"hash", device_token}});
    expect_status(saved, 1);
    std::int64_t id = integer(saved.body, "user_id");
    // Registration changes the identity: the account key is the id, an underscore and the phone
    // number, so id 7 on phone P becomes 7_P. The token is then made from that key and no longer
    // from the phone number alone.
    std::string key = std::to_string(id) + "_" + phone;
    std::string token = request_token(key);
    expect_status(live().game("openGame", {{"phone_id", key}, {"hash", token}}), 1);

    HttpReply info =
        live().game("getMyInfo", {{"user_id", std::to_string(id)}, {"phone_id", phone}, {"hash", token}});
    expect_status(info, 1);
    EXPECT_EQ(integer(info.body, "user_status"), 0);
    EXPECT_EQ(integer(info.body, "score"), 1000);
    EXPECT_EQ(integer(info.body, "win"), 0);
    EXPECT_EQ(integer(info.body, "loss"), 0);
    // This is the only account in a new database, so it ranks first with the starting score of
    // 1000.
    EXPECT_EQ(integer(info.body, "position"), 1);

    HttpReply board =
        live().game("getBoard", {{"user_id", std::to_string(id)}, {"page", "1"}, {"hash", token}});
    expect_status(board, 1);
    EXPECT_EQ(integer(board.body, "page_count"), 1);
    ASSERT_EQ(board.body["users"].size(), 1u);
    const Json& row = board.body["users"][0];
    EXPECT_EQ(row["username"], "Kettle King");
    EXPECT_EQ(integer(row, "score"), 1000);
    EXPECT_EQ(integer(row, "win"), 0);
    EXPECT_EQ(integer(row, "loss"), 0);
    EXPECT_EQ(integer(row, "is_me"), 1);

    HttpReply season =
        live().game("getSeasonInfo", {{"user_id", std::to_string(id)}, {"phone_id", phone}, {"hash", token}});
    expect_status(season, 1);
    EXPECT_EQ(integer(season.body, "season"), 1);
    // Whole days are counted, rounded down: once part of the first of the season's 28 days is
    // used, 27 remain.
    EXPECT_EQ(integer(season.body, "days_left"), 27);

    // After registration only the account key's token opens the account.
    expect_refused(
        live().game("getMyInfo",
                    {{"user_id", std::to_string(id)}, {"phone_id", phone}, {"hash", device_token}}),
        "bad_token");
    // The token is correctly made for this key, so it passes as a token. The refusal comes from
    // there being no account with the next id.
    expect_refused(live().game("openGame", {{"phone_id", std::to_string(id + 1) + "_" + phone},
                                            {"hash", request_token(std::to_string(id + 1) + "_" + phone)}}),
                   "unknown_user");
}

TEST_P(GameFlow, ResultCountsOncePerStartedMatch) {
    Player a = live().register_player("Alpha");
    Player b = live().register_player("Bravo");
    expect_refused(live().game_data(a, b.id, 5, 2), "no_open_match");

    HttpReply started = live().start_game(a, b.id);
    expect_status(started, 1);
    live().clock.advance(match_length);
    HttpReply report = live().game_data(a, b.id, 5, 2);
    expect_status(report, 1);
    // A win is worth 25 points here: 1000 becomes 1025. The reply already carries the new score.
    EXPECT_EQ(integer(report.body, "score"), 1025);
    // The game's runner repeats a request whose reply it missed: the same report changes nothing.
    expect_status(live().game_data(a, b.id, 5, 2), 1);
    // Only an identical report is taken as a repeat. 5 to 1 after 5 to 2 is a new result, and the
    // one started match is already used up.
    expect_refused(live().game_data(a, b.id, 5, 1), "no_open_match");

    // The reporter played the computer under Bravo's name: Bravo's owner never played, so only the
    // reporter's points and record change.
    HttpReply info_a = live().my_info(a), info_b = live().my_info(b);
    EXPECT_EQ(integer(info_a.body, "score"), 1025);
    EXPECT_EQ(integer(info_a.body, "win"), 1);
    EXPECT_EQ(integer(info_a.body, "position"), 1);
    EXPECT_EQ(integer(info_b.body, "score"), 1000);
    EXPECT_EQ(integer(info_b.body, "loss"), 0);
    EXPECT_EQ(integer(info_b.body, "position"), 2);

    // A given-up match is reported 0 to 5.
    expect_status(live().start_game(b, a.id), 1);
    live().clock.advance(match_length);
    expect_status(live().game_data(b, a.id, 0, 5), 1);
    // Bravo reports this one, so Bravo drops from 1000 to 975. Alpha is only the named opponent
    // and stays at 1025 in spite of the 5 to 0.
    EXPECT_EQ(integer(live().my_info(b).body, "score"), 975);
    EXPECT_EQ(integer(live().my_info(a).body, "score"), 1025);
}

// Bots are the exception to the rule that only the reporter's record changes. No person owns the
// account, so the result is booked on both sides: Alpha falls to 975 while the bot gains 25 points
// and a win.
TEST_P(GameFlow, AResultAgainstABotMovesTheBotToo) {
    live().service().bots().seed(1);
    Player a = live().register_player("Alpha");
    const std::int64_t bot = store_->get()->read(
        [](Tx& tx) { return tx.query("SELECT id FROM accounts WHERE is_bot = 1")[0].integer(0); });
    auto botRecord = [&] {
        return store_->get()->read([&](Tx& tx) {
            Rows r = tx.query("SELECT score, wins FROM accounts WHERE id = $1", bot);
            return std::make_pair(r[0].integer(0), r[0].integer(1));
        });
    };
    // Read before the match because a seeded bot need not start at 1000 points or without wins.
    // The check at the end is therefore on the difference.
    const auto before = botRecord();
    expect_status(live().start_game(a, bot), 1);
    live().clock.advance(match_length);
    expect_status(live().game_data(a, bot, 2, 5), 1);
    EXPECT_EQ(integer(live().my_info(a).body, "score"), 975);
    EXPECT_EQ(botRecord(), std::make_pair(before.first + 25, before.second + 1));
}

TEST_P(GameFlow, LeaverIsPenalisedAtTheNextLogin) {
    Player a = live().register_player("Runner");
    Player b = live().register_player("Stayer");
    expect_status(live().start_game(a, b.id), 1);
    // 29 minutes after the start the match is still open and the player is not flagged; at 31
    // minutes it counts as left. The two readings put the limit between them, so a change to that
    // limit must move both steps.
    live().clock.advance(29 * minute);
    EXPECT_EQ(integer(live().my_info(a).body, "user_status"), 0);
    live().clock.advance(2 * minute);
    HttpReply flagged = live().my_info(a);
    expect_status(flagged, 1);
    EXPECT_EQ(integer(flagged.body, "user_status"), 1);
    expect_refused(live().game_data(a, b.id, 5, 0), "no_open_match"); // too late to count

    // The penalty costs the same 25 points as a defeat and clears the flag. With the flag gone a
    // second request finds nothing to charge, which is what makes repeating it harmless. The
    // opponent gains nothing from the leaver.
    expect_status(live().penalty(a), 1);
    HttpReply after = live().my_info(a);
    EXPECT_EQ(integer(after.body, "user_status"), 0);
    EXPECT_EQ(integer(after.body, "score"), 975);
    // A repeated penalty request takes nothing more.
    expect_status(live().penalty(a), 1);
    EXPECT_EQ(integer(live().my_info(a).body, "score"), 975);
    EXPECT_EQ(integer(live().my_info(b).body, "score"), 1000);
}

// The last argument puts the backend's name into each test's name in place of an index. Gtest
// accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Backends, GameFlow, ::testing::Values(Backend::sqlite, Backend::postgresql),
                         [](const auto& info) { return backend_name(info.param); });

// The remaining behaviour does not depend on the database: SQLite only.
class Api : public ::testing::Test {
  protected:
    // The configuration is a parameter so that a derived fixture can change the limits before the
    // service starts.
    explicit Api(ServiceConfig config = quiet_config())
        : store_(Backend::sqlite), live_(std::make_unique<LiveService>(*store_.get(), config)) {}
    LiveService& live() { return *live_; }

    // Checks the shape of each entry while collecting ids: an array of exactly an integer id, a
    // text name and an integer score. The game reads these by position, so an added or reordered
    // element would break it.
    std::vector<std::int64_t> candidate_ids(const HttpReply& r) {
        std::vector<std::int64_t> ids;
        for (const Json& entry : r.body["users"]) {
            EXPECT_TRUE(entry.is_array() && entry.size() == 3) << entry.dump();
            EXPECT_TRUE(entry[0].is_number_integer());
            EXPECT_TRUE(entry[1].is_string());
            EXPECT_TRUE(entry[2].is_number_integer());
            ids.push_back(entry[0].get<std::int64_t>());
        }
        return ids;
    }

    HttpReply near(const Player& p) {
        return live().game("getUsers2",
                           {{"user_id", std::to_string(p.id)}, {"score_limit", "200"}, {"hash", p.token}});
    }
    // Asking for a count has a side effect: it also marks the asking device as online in that
    // room.
    HttpReply online(const Player& p, int room) {
        return live().game("getOnlineCount",
                           {{"room_id", std::to_string(room)}, {"phone_id", p.phone}, {"hash", p.token}});
    }

    // The constructor builds the service from this database, and members are initialised in
    // declaration order whatever the initialiser list says. Swapping these two would hand the
    // service a database that does not exist yet.
    TestDatabase store_;
    std::unique_ptr<LiveService> live_;
};

TEST_F(Api, EveryIdentityCheckRefusesAWrongToken) {
    Player p = live().register_player("Target");
    Player other = live().register_player("Other");
    // The wrong token is another player's real one, so it has the right form and gets as far as
    // the identity check. A mangled token would be turned down earlier as a bad parameter.
    std::string id = std::to_string(p.id), wrong = other.token;
    // Apart from the identity, the parameters are well formed, so each refusal comes from the
    // identity check. Two requests name no user: saveName and getUsers are given tokens for
    // numbers that no device here announced.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> requests = {
        {"openGame", {{"phone_id", p.key}, {"hash", wrong}}},
        {"saveName", {{"username", "Someone"}, {"hash", request_token("999998")}}},
        {"getBoard", {{"user_id", id}, {"page", "1"}, {"hash", wrong}}},
        {"getMyInfo", {{"user_id", id}, {"phone_id", p.phone}, {"hash", wrong}}},
        {"getSeasonInfo", {{"user_id", id}, {"phone_id", p.phone}, {"hash", wrong}}},
        {"penalty", {{"user_id", id}, {"phone_id", p.phone}, {"hash", wrong}}},
        {"getOnlineCount", {{"room_id", "1"}, {"phone_id", p.phone}, {"hash", wrong}}},
        {"getUsers2", {{"user_id", id}, {"score_limit", "200"}, {"hash", wrong}}},
        {"getUsers", {{"hash", request_token("nobody")}}},
        {"startGame",
         {{"user_id", id}, {"other_user", std::to_string(other.id)}, {"phone_id", p.phone}, {"hash", wrong}}},
        {"gameData",
         {{"user_ids", id + "," + std::to_string(other.id)},
          {"baskets", "5,0"},
          {"phone_id", p.phone},
          {"hash", wrong}}},
        // Right token, but another device's number.
        {"getMyInfo", {{"user_id", id}, {"phone_id", other.phone}, {"hash", p.token}}},
        {"getBoard", {{"user_id", "987654"}, {"page", "1"}, {"hash", p.token}}},
    };
    for (const auto& [endpoint, params] : requests) {
        HttpReply r = live().game(endpoint, params);
        SCOPED_TRACE(endpoint);
        expect_status(r, 0);
        EXPECT_TRUE(r.body["code"].is_string());
        // Each failure below the limit: reset it so the table does not trip the limiter.
        live().clock.advance(60);
    }
}

// The first id in user_ids is the reporter, and the phone number and token must belong to it. Many
// rows have more than one thing wrong, and the expected code shows which check runs first. No
// match is started at all, so no_open_match appears only when everything before it passed.
TEST_F(Api, AResultReportChecksItsReporterBeforeTheRest) {
    Player low = live().register_player("Lower");
    Player high = live().register_player("Higher");
    std::string l = std::to_string(low.id), h = std::to_string(high.id), nobody = "987654";
    struct Case {
        const char* what;
        std::string user_ids;
        // A reference, so the players must outlive the table; both are locals declared above it.
        const Player& as;
        std::string hash;
        std::string baskets;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"a wrong token from the higher id", h + "," + l, high, low.token, "5,0", "bad_token"},
        {"a wrong token against nobody", l + "," + nobody, low, high.token, "5,0", "bad_token"},
        {"another device's number", h + "," + l, low, high.token, "5,0", "phone_mismatch"},
        {"no such reporter", nobody + "," + l, low, low.token, "5,0", "unknown_user"},
        {"against themselves", l + "," + l, low, low.token, "5,0", "same_user"},
        {"a draw", h + "," + l, high, high.token, "3,3", "invalid_result"},
        {"no such opponent", l + "," + nobody, low, low.token, "5,0", "unknown_opponent"},
        {"no match started", h + "," + l, high, high.token, "5,0", "no_open_match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_refused(live().game("gameData", {{"user_ids", c.user_ids},
                                                {"baskets", c.baskets},
                                                {"phone_id", c.as.phone},
                                                {"hash", c.hash}}),
                       c.code);
        live().clock.advance(60); // keeps the refusals below the guess limiter
    }
}

class LimitedApi : public Api {
  protected:
    // Static because it runs to produce the argument for the base constructor, before there is an
    // object to call it on.
    static ServiceConfig limited() {
        ServiceConfig c = quiet_config();
        c.guesses.address_burst = 3;
        c.guesses.address_drain_seconds = 30;
        return c;
    }
    LimitedApi() : Api(limited()) {}
};

// Three wrong tokens are still answered as bad tokens and use up the allowance. The fourth request
// gets a 429 whatever its token, and 30 seconds later the right one is answered again. Registering
// the player beforehand uses none of the allowance.
TEST_F(LimitedApi, RepeatedFailuresFromOneAddressAreTurnedAwayForAWhile) {
    Player p = live().register_player("Guessed");
    for (int i = 0; i < 3; ++i)
        expect_refused(
            live().my_info(Player{p.name, p.phone, p.id, p.key, request_token("guess" + std::to_string(i))}),
            "bad_token");
    HttpReply blocked = live().my_info(p); // even the right token waits now
    // Unlike an ordinary refusal this is a real HTTP error, but its body keeps the integer status
    // that the game's reader insists on.
    EXPECT_EQ(blocked.status, 429);
    EXPECT_EQ(blocked.body["code"], "too_many_failures");
    EXPECT_TRUE(blocked.body["status"].is_number_integer());
    live().clock.advance(30);
    expect_status(live().my_info(p), 1);
}

TEST_F(Api, NicknamesAreUniqueRegardlessOfCaseAndArriveWhole) {
    Player p = live().register_player("Ali & Ayşe 1");
    HttpReply board = live().board(p, "1");
    EXPECT_EQ(board.body["users"][0]["username"], "Ali & Ayşe 1");

    std::string phone = live().next_phone(), token = request_token(phone);
    expect_status(live().game("openGame", {{"phone_id", phone}, {"hash", token}}), 1);
    // The comparison must fold letters outside ASCII too: İ matches i and Ş matches ş. Folding
    // only A to Z would let this second device take the same nickname.
    expect_refused(live().game("saveName", {{"username", url_encode("ALİ & AYŞE 1")}, {"hash", token}}),
                   "name_taken");
    // Sixteen characters pass, seventeen are refused.
    expect_refused(live().game("saveName", {{"username", std::string(17, 'q')}, {"hash", token}}),
                   "bad_name");
    HttpReply sixteen = live().game("saveName", {{"username", std::string(16, 'q')}, {"hash", token}});
    expect_status(sixteen, 1);
    // The game repeats a registration whose reply it missed: same device, same name, same account.
    HttpReply again = live().game("saveName", {{"username", std::string(16, 'Q')}, {"hash", token}});
    expect_status(again, 1);
    // The repeat came in capitals and still found the first account, so the name is compared with
    // case folded here too. Without this rule a lost reply would leave the player facing
    // name_taken for their own name.
    EXPECT_EQ(again.body["user_id"], sixteen.body["user_id"]);
}

// Names the player typed that the rules refuse are the game's to show: a refusal with its code, the
// reason in the message, and no account made.
TEST_F(Api, NicknameProblemsAreRefusalsTheGameShows) {
    std::string phone = live().next_phone(), token = request_token(phone);
    expect_status(live().game("openGame", {{"phone_id", phone}, {"hash", token}}), 1);
    // The texts are sent exactly as written, already percent-encoded, so control characters and
    // broken bytes reach the service's decoder. For example, %E0%A4 begins a three-byte UTF-8
    // character and stops after two bytes. The reason is a fragment looked for in the message, not
    // the whole message.
    const struct {
        std::string sent; // as it goes into the address
        std::string reason;
    } cases[] = {
        {"", "empty"},
        {"%20Kettle", "space"},
        {"Kettle%20", "space"},
        {"Ket%01tle", "control"},
        {"Ket%09tle", "control"},
        {"Ket%0Atle", "control"},
        {"Ket%7Ftle", "control"},
        {"Ket%E2%80%8Btle", "invisible"},
        {"%E0%A4", "UTF-8"},
        {std::string(17, 'k'), "16 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        HttpReply r = live().game("saveName", {{"username", c.sent}, {"hash", token}});
        EXPECT_EQ(r.status, 200);
        expect_refused(r, "bad_name");
        EXPECT_NE(r.body.value("message", "").find(c.reason), std::string::npos) << r.body.dump();
    }
    // None of them spent the device's allowance of new accounts.
    for (int i = 0; i < 3; ++i)
        expect_status(live().game("saveName", {{"username", "Kettle" + std::to_string(i)}, {"hash", token}}),
                      1);
}

// The request carries no phone number, so the service can know the device only by its token. That
// token must have been announced through openGame first.
TEST_F(Api, RegistrationNeedsAnAnnouncedDevice) {
    expect_refused(live().game("saveName", {{"username", "Ghost"}, {"hash", request_token("555555")}}),
                   "unknown_device");
}

TEST_F(Api, BoardPagesHoldTenRowsInRankOrderAndMarkThePlayer) {
    // 24 bots and one player make 25 rows: two pages of 10 and one of 5. Changing the number of
    // bots changes the page count, the size of the last page and the outside page 4 below.
    live().service().bots().seed(24);
    Player p = live().register_player("Me");
    HttpReply info = live().my_info(p);
    std::int64_t position = integer(info.body, "position");
    // Higher than the scores on the board, so the first row passes. It is carried across pages, so
    // the order must also hold from the last row of one page to the first of the next.
    std::int64_t previous_score = 1'000'000;
    int rows_seen = 0, my_rows = 0;
    for (int page = 1; page <= 3; ++page) {
        HttpReply r = live().board(p, std::to_string(page));
        expect_status(r, 1);
        EXPECT_EQ(integer(r.body, "page_count"), 3);
        const Json& users = r.body["users"];
        EXPECT_EQ(users.size(), page < 3 ? 10u : 5u);
        for (std::size_t i = 0; i < users.size(); ++i) {
            std::int64_t score = integer(users[i], "score");
            EXPECT_LE(score, previous_score);
            previous_score = score;
            ++rows_seen;
            if (integer(users[i], "is_me") == 1) {
                ++my_rows;
                EXPECT_EQ(rows_seen, position); // the game shows rank (page * 10 - 9 + row)
            }
        }
    }
    EXPECT_EQ(my_rows, 1);
    // A page outside the range is a good request with an empty list, not a refusal.
    for (const char* outside : {"0", "-1", "4", "999999999"}) {
        HttpReply r = live().board(p, outside);
        expect_status(r, 1);
        EXPECT_TRUE(r.body["users"].empty()) << outside;
    }
}

TEST_F(Api, CandidatesAreTheNearestOthersAndNeverThePlayer) {
    live().service().bots().seed(80);
    Player p = live().register_player("Seeker");
    HttpReply r = near(p);
    expect_status(r, 1);
    std::vector<std::int64_t> ids = candidate_ids(r);
    ASSERT_EQ(ids.size(), 30u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), p.id), 0);
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), 30u);
    // Within 200 points first; overall the 30 nearest scores.
    std::int64_t worst_distance = 0;
    // Once an entry more than 200 points away has been seen, no nearer one may follow. Distances
    // of 50, 180, 260 and 90 would fail at the 90.
    bool beyond = false;
    for (const Json& entry : r.body["users"]) {
        // 1000 is the score of the newly registered player, so this is the distance from the one
        // asking.
        std::int64_t distance = std::abs(entry[2].get<std::int64_t>() - 1000);
        if (distance > 200) {
            beyond = true;
        } else {
            EXPECT_FALSE(beyond) << "a near candidate after a far one";
        }
        worst_distance = std::max(worst_distance, distance);
    }
    // Looks for nearer accounts that the list left out, by counting everyone strictly closer than
    // the farthest entry. Equal distances are not counted, since either of two equally distant
    // accounts may fill the last place.
    store_.get()->read([&](Tx& tx) {
        Rows closer = tx.query("SELECT COUNT(*) FROM accounts WHERE id <> $1 AND ABS(score - 1000) < $2",
                               p.id, worst_distance);
        EXPECT_LE(closer.at(0).integer(0), 30);
    });

    // This request sends only the token, yet its owner must still be missing from the list, so the
    // service has to work out who is asking from the token.
    HttpReply any = live().game("getUsers", {{"hash", p.token}});
    expect_status(any, 1);
    std::vector<std::int64_t> any_ids = candidate_ids(any);
    EXPECT_EQ(any_ids.size(), 30u);
    EXPECT_EQ(std::count(any_ids.begin(), any_ids.end(), p.id), 0);
}

TEST_F(Api, OnlineCountsNeverPromiseMoreCandidatesThanComeBack) {
    for (int bots : {0, 3, 12, 40, 300}) {
        SCOPED_TRACE(bots);
        // Each number of bots gets its own database and service, because accounts from an earlier
        // round would change the counts. The local service takes the place of the fixture's inside
        // the loop and is destroyed before its database.
        TestDatabase fresh(Backend::sqlite);
        LiveService live(*fresh.get());
        live.service().bots().seed(bots);
        Player p = live.register_player("Counter");
        live.register_player("Friend");
        std::int64_t total = 0;
        for (int room = 1; room <= 3; ++room) {
            HttpReply count =
                live.game("getOnlineCount",
                          {{"room_id", std::to_string(room)}, {"phone_id", p.phone}, {"hash", p.token}});
            expect_status(count, 1);
            std::int64_t n = integer(count.body, "online_count");
            total += n;
            std::size_t listed =
                live.game("getUsers2",
                          {{"user_id", std::to_string(p.id)}, {"score_limit", "200"}, {"hash", p.token}})
                    .body["users"]
                    .size();
            // The game takes min(count, 20..24) entries.
            EXPECT_GE(static_cast<std::int64_t>(listed), n > 20 ? 24 : n) << "room " << room;
        }
        // With this many bots, the three rooms together must report at least as many online as
        // there are bots.
        if (bots == 300) {
            EXPECT_GE(total, 300);
        }
    }
}

TEST_F(Api, DevicesAskingForARoomCountAsOnlineThereForAnHour) {
    live().service().bots().seed(40);
    Player p = live().register_player("Watcher");
    auto count = [&](int room) { return integer(online(p, room).body, "online_count"); };
    // The baseline is read the same way as the later counts, by the watcher asking. The watcher's
    // own request thus affects each reading alike, and the differences come from the visitor.
    std::int64_t alone = count(2);
    Player q = live().register_player("Visitor");
    expect_status(online(q, 2), 1);
    live().clock.advance(10); // past the count's cache
    EXPECT_EQ(count(2), alone + 1);
    live().clock.advance(61 * minute);
    EXPECT_EQ(count(2), alone); // the visitor's hour is over; the watcher just asked again
}

TEST_F(Api, BotsPlayMatchesAmongThemselves) {
    live().service().bots().seed(20);
    // Sums over the bots alone. A match between two of them adds one win and one loss to these
    // totals, so ten matches move each sum by exactly ten.
    auto totals = [&] {
        return store_.get()->read([](Tx& tx) {
            Rows r = tx.query("SELECT SUM(wins), SUM(losses), SUM(score) FROM accounts WHERE is_bot = 1");
            return std::make_tuple(r[0].integer(0), r[0].integer(1), r[0].integer(2));
        });
    };
    auto [wins, losses, score] = totals();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(live().service().bots().play_match());
    auto [wins_after, losses_after, score_after] = totals();
    EXPECT_EQ(wins_after - wins, 10);
    EXPECT_EQ(losses_after - losses, 10);
    EXPECT_LE(std::abs(score_after - score), 10 * 25); // points move between bots, floors aside
    // Seeding again up to the same number adds nobody.
    EXPECT_EQ(live().service().bots().seed(20), 0);
}

TEST_F(Api, MaintenanceSettlesUnreportedMatchesAsLeftAndForgetsOldOnes) {
    Player a = live().register_player("Old");
    Player b = live().register_player("Timer");
    expect_status(live().start_game(a, b.id), 1);
    live().clock.advance(match_length);
    expect_status(live().game_data(a, b.id, 5, 1), 1);
    expect_status(live().start_game(b, a.id), 1); // never reported
    // Gives the number of stored matches and how many of them are still open, which is state 0.
    auto matches = [&] {
        return store_.get()->read([](Tx& tx) {
            Rows r = tx.query("SELECT COUNT(*), (SELECT COUNT(*) FROM matches WHERE state = 0) FROM matches");
            return std::make_pair(r[0].integer(0), r[0].integer(1));
        });
    };
    // Run straight away, maintenance must change nothing: one match is reported and the other is
    // too young to count as left.
    live().service().maintain();
    EXPECT_EQ(matches(), std::make_pair(std::int64_t{2}, std::int64_t{1}));
    live().clock.advance(2 * 3600);
    live().service().maintain();
    EXPECT_EQ(matches(), std::make_pair(std::int64_t{2}, std::int64_t{0})); // left, not open
    live().clock.advance(8 * day);
    live().service().maintain();
    EXPECT_EQ(matches().first, 0);
    // The match rows are gone by now, so the flag that leads to the penalty must be kept apart
    // from them. Clearing old matches does not let a leaver off.
    EXPECT_EQ(integer(live().my_info(b).body, "user_status"), 1); // the left match still counts
}

TEST_F(Api, ASeasonTurnShowsInSeasonInfoAndScores) {
    Player a = live().register_player("Winner");
    Player b = live().register_player("Loser");
    expect_status(live().start_game(a, b.id), 1);
    live().clock.advance(match_length);
    expect_status(live().game_data(a, b.id, 5, 4), 1);
    // A season lasts 28 days, so this lands three hours into the second one.
    live().clock.advance(28 * day + 3 * 3600);
    // The turn runs on the maintenance thread, never inside a request.
    EXPECT_EQ(integer(live().my_info(a).body, "score"), 1025);
    live().service().maintain();
    HttpReply season = live().game(
        "getSeasonInfo", {{"user_id", std::to_string(a.id)}, {"phone_id", a.phone}, {"hash", a.token}});
    EXPECT_EQ(integer(season.body, "season"), 2);
    EXPECT_EQ(integer(season.body, "days_left"), 27); // three hours in: 27 whole days and some hours left
    // The turn pulls scores towards 1000: of the 25 points above it, 12 remain. A score of exactly
    // 1000 stays where it is.
    EXPECT_EQ(integer(live().my_info(a).body, "score"), 1012);
    EXPECT_EQ(integer(live().my_info(b).body, "score"), 1000); // the opponent's owner never played
}

TEST_F(Api, MalformedRequestsGetAClearJsonErrorAndA4xx) {
    Player p = live().register_player("Prober");
    std::string id = std::to_string(p.id), t = p.token;
    // The game joins its parameters to the endpoint name with & and no question mark. The row with
    // getBoard? therefore counts as an unknown endpoint, although its parameters are fine.
    const std::string g = "/games/Orvand_Kettle/import/";
    struct Case {
        std::string target;
        int status;
        std::string code;
    };
    // A fault in form is reported as such before identity is looked at: a token one character
    // short is a bad parameter, not a bad token. The same goes for a user id too large for 64
    // bits. A known action sent with the wrong method gives 405, while one asked of the wrong
    // script gives 404.
    const std::vector<Case> cases = {
        {g + "getBoard&user_id=" + id + "&hash=" + t, 400, "missing_parameter"},
        {g + "getBoard&user_id=12x&page=1&hash=" + t, 400, "bad_parameter"},
        {g + "getBoard&user_id=" + id + "&page=1.5&hash=" + t, 400, "bad_parameter"},
        {g + "getBoard&user_id=" + id + "&page=1&hash=" + t.substr(1), 400, "bad_parameter"},
        {g + "getBoard&user_id=" + id + "&page=1&page=2&hash=" + t, 400, "duplicate_parameter"},
        {g + "getBoard&user_id=99999999999999999999&page=1&hash=" + t, 400, "bad_parameter"},
        {g + "getMyInfo&user_id=" + id + "&phone_id=12345&hash=" + t, 400, "bad_parameter"},
        {g + "saveName&username=ab%2&hash=" + t, 400, "bad_encoding"},
        {g + "saveName&username=%zzab&hash=" + t, 400, "bad_encoding"},
        {g + "saveName&username=" + std::string(300, 'a') + "&hash=" + t, 400, "too_long"},
        {g + "openGame&phone_id=12_34&hash=" + t, 400, "bad_parameter"},
        {g + "getOnlineCount&room_id=4&phone_id=" + p.phone + "&hash=" + t, 400, "bad_parameter"},
        {g + "gameData&user_ids=" + id + "&baskets=5,0&phone_id=" + p.phone + "&hash=" + t, 400,
         "bad_parameter"},
        {g + "gameData&user_ids=" + id + ",2&baskets=5000,0&phone_id=" + p.phone + "&hash=" + t, 400,
         "bad_parameter"},
        {g + "getBoard?user_id=" + id + "&page=1&hash=" + t, 404, "unknown_endpoint"},
        {g + "dropTables&user_id=1", 404, "unknown_endpoint"},
        {g, 404, "unknown_endpoint"},
        {"/games/Other_Game/import/getBoard&user_id=1", 404, "unknown_endpoint"},
        {"/", 404, "unknown_endpoint"},
        {"/export.php?drop_league", 404, "unknown_endpoint"},
        {"/export.php?now_playing", 400, "missing_parameter"},
        {"/export.php?now_playing&team=tur", 400, "bad_parameter"},
        {"/export.php?my_matches&team=XYZ", 400, "bad_parameter"},
        {"/export.php?send_score&team=TUR", 404, "unknown_endpoint"},
        {"/import.php?send_score", 405, "method_not_allowed"},
        {g + "getBoard&user_id=1&page=1&hash=" + t + "&pad=" + std::string(2100, 'x'), 414, "too_long"},
    };
    for (const Case& c : cases) {
        HttpReply r = live().get(c.target);
        // Shortened because some targets run to thousands of characters.
        SCOPED_TRACE(c.target.substr(0, 120));
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        ASSERT_TRUE(r.body.is_object());
        EXPECT_TRUE(r.body["status"].is_number_integer());
        EXPECT_EQ(r.body["status"], 0);
        EXPECT_EQ(r.body.value("code", ""), c.code);
        EXPECT_TRUE(r.body["error"].is_string());
        // Every error names its parameter, broken encodings too.
        if (c.target.find("username=") != std::string::npos) {
            EXPECT_NE(r.body.value("error", "").find("'username'"), std::string::npos) << r.body.dump();
        }
    }
    EXPECT_EQ(live().post(g + "getBoard&user_id=1&page=1&hash=" + t, "", "text/plain").status, 405);
    // Malformed input never counts as a guessed token.
    expect_status(live().my_info(p), 1);
}

TEST_F(Api, GarbageOnTheSocketGetsAnErrorAndTheServiceCarriesOn) {
    // Sent over a plain socket because an HTTP client would not produce such requests. They are a
    // line that is not HTTP, an oversized header, an oversized body and an oversized address.
    const std::vector<std::string> garbage = {
        "NONSENSE\r\n\r\n",
        "GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(10000, 'a') + "\r\n\r\n",
        "POST /import.php?send_score HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\n"
        "Content-Length: 20000\r\n\r\n" +
            std::string(20000, 'a'),
        "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
    };
    for (const std::string& bytes : garbage) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(live().port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // With this flag, writing to a connection the service has already closed returns an error.
        // Otherwise the signal raised would end the whole test program.
        ASSERT_GT(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), 0);
        char buffer[4096] = {};
        ssize_t n = recv(fd, buffer, sizeof buffer - 1, 0);
        close(fd);
        // recv gives 0 for a closed connection and -1 for an error. Both become empty text, so a
        // service that hangs up without answering fails the next check.
        std::string head(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        EXPECT_TRUE(head.starts_with("HTTP/1.1 4")) << head.substr(0, 80);
    }
    expect_status(live().get("/health"), 1);
}

TEST_F(Api, TokensNeverReachTheLog) {
    std::vector<std::string> lines;
    log::set_level(LogLevel::debug);
    // The sink refers to a local list, so it must be taken out again before the test ends. That
    // happens before the first fatal assertion, which could otherwise leave it behind for later
    // tests.
    log::set_sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    Player p = live().register_player("Quiet");
    live().board(p, "1");
    live().my_info(p);
    live().get(
        game_target("getBoard", {{"user_id", std::to_string(p.id)}, {"page", "x"}, {"hash", p.token}}));
    live().get(game_target("nosuch", {{"hash", p.token}}));
    // The token is glued to the endpoint name, where no parameter called hash marks it. Hiding
    // only that parameter's value would not keep this one out of the log.
    live().get("/games/Orvand_Kettle/import/getBoard" + p.token);
    log::set_sink({});
    log::set_level(LogLevel::info);
    // Without captured lines the loop below would pass having checked nothing.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(p.token), std::string::npos) << line;
        // The token made from the phone number alone, as used before registration, must stay out
        // of the log as well.
        EXPECT_EQ(line.find(request_token(p.phone)), std::string::npos) << line;
    }
}

TEST_F(Api, HealthAnswersWhileTheDatabaseDoes) {
    HttpReply r = live().get("/health");
    expect_status(r, 1);
    // This number has to change together with the schema whenever a new version is added.
    EXPECT_EQ(schema_version(*store_.get()), 5);
}

} // namespace
} // namespace ok::service::testing
