// The service's pure pieces: the game's token, input parsing, nicknames, the league calendar, the
// failure limiter and the command line.

#include "service/accounts.hpp"
#include "service/failure_limiter.hpp"
#include "service/league.hpp"
#include "service/nickname.hpp"
#include "service/options.hpp"
#include "service/params.hpp"
#include "service/seasons.hpp"
#include "service/token.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace ok::service {
namespace {

TEST(RequestToken, IsLastHalfOfKeyDigestThenFirstHalfOfReversedKeyDigest) {
    // Reference values computed independently with Python's hashlib.
    EXPECT_EQ(request_token("123456"), "be56e057f20f883ec33367701511b4f6");
    EXPECT_EQ(request_token("7_123456"), "b3f01b539b177b78c5938020104dcee5");
}

TEST(RequestToken, SameSecretComparesWholeValues) {
    std::string token = request_token("123456");
    EXPECT_TRUE(same_secret(token, token));
    std::string last_differs = token;
    last_differs.back() = last_differs.back() == '0' ? '1' : '0';
    EXPECT_FALSE(same_secret(token, last_differs));
    EXPECT_FALSE(same_secret(token, token.substr(0, 31)));
    EXPECT_FALSE(same_secret(token, ""));
}

TEST(PercentDecode, DecodesTheGameEncodingAndRefusesBrokenEscapes) {
    EXPECT_EQ(percent_decode("Ali%20Veli"), "Ali Veli");
    EXPECT_EQ(percent_decode("a+b"), "a b");
    EXPECT_EQ(percent_decode("x%26y%3Dz"), "x&y=z");
    EXPECT_EQ(percent_decode("%C5%9F"), "\xC5\x9F");
    for (const char* broken : {"%", "%2", "%zz", "abc%4", "%g1", "%00"})
        EXPECT_THROW(percent_decode(broken), BadRequest) << broken;
}

TEST(Params, ParsesAndValidatesEachKindOfValue) {
    Params p = Params::parse("user_id=12&page=-3&pair=4,5&hash=" + request_token("1") + "&empty=&flag");
    EXPECT_EQ(p.digits("user_id", 18), 12);
    EXPECT_EQ(p.signed_digits("page", 9), -3);
    EXPECT_EQ(p.digit_pair("pair", 3), (std::pair<std::int64_t, std::int64_t>{4, 5}));
    EXPECT_EQ(p.hex32("hash"), request_token("1"));
    EXPECT_TRUE(p.has("flag"));

    auto user_id = [](const Params& q) { q.digits("user_id", 18); };
    auto pair = [](const Params& q) { q.digit_pair("pair", 3); };
    auto hash = [](const Params& q) { q.hex32("hash"); };
    auto page = [](const Params& q) { q.signed_digits("page", 9); };
    struct Case {
        const char* query;
        std::function<void(const Params&)> read;
        const char* code;
    };
    const Case refused[] = {
        {"user_id=", user_id, "bad_parameter"},
        {"user_id=12a", user_id, "bad_parameter"},
        {"user_id=%2B12", user_id, "bad_parameter"},
        {"user_id=1234567890123456789", user_id, "bad_parameter"},
        {"other=1", user_id, "missing_parameter"},
        {"user_id=1&user_id=2", user_id, "duplicate_parameter"},
        {"user_id=%31%", user_id, "bad_encoding"},
        {"pair=4", pair, "bad_parameter"},
        {"pair=4,", pair, "bad_parameter"},
        {"pair=4,5,6", pair, "bad_parameter"},
        {"hash=ABCDEF0123456789ABCDEF0123456789", hash, "bad_parameter"},
        {"hash=abc", hash, "bad_parameter"},
        {"page=--1", page, "bad_parameter"},
        {"page=-", page, "bad_parameter"},
    };
    for (const Case& c : refused) {
        try {
            c.read(Params::parse(c.query));
            ADD_FAILURE() << c.query << " was accepted";
        } catch (const BadRequest& e) {
            EXPECT_EQ(e.code(), c.code) << c.query;
            EXPECT_EQ(e.http_status(), 400);
        }
    }
}

TEST(Params, TextIsBoundedInBytes) {
    Params p = Params::parse("username=" + std::string(65, 'a'));
    EXPECT_THROW(p.text("username", 64), BadRequest);
    EXPECT_EQ(p.text("username", 65).size(), 65u);
}

TEST(Nickname, AcceptsOneToSixteenCharactersOfCleanText) {
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"a", true},
        {std::string(16, 'x'), true},
        {std::string(17, 'x'), false},
        {"\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F\xC5\x9F"
         "\xC5\x9F"
         "\xC5\x9F\xC5\x9F\xC5\x9F",
         true}, // 16 two-byte letters
        {"", false},
        {"   ", false},
        {"Ali Veli", true},
        {"tab\there", false},
        {"\xC5", false},         // truncated sequence
        {"\xC0\xAF", false},     // overlong slash
        {"\xED\xA0\x80", false}, // surrogate
        {"a&b=c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!nickname_problem(c.name).has_value(), c.ok) << c.name;
}

TEST(Nickname, KeyFoldsLetterCaseAcrossScripts) {
    EXPECT_EQ(name_key("KettleKing"), name_key("kettleking"));
    EXPECT_EQ(name_key("\xC3\x84RGER"), name_key("\xC3\xA4rger")); // Ärger
    EXPECT_EQ(name_key("AY\xC5\x9E"
                       "E"),
              name_key("ay\xC5\x9F"
                       "e")); // AYŞE / ayşe
    EXPECT_EQ(name_key("\xD0\x98\xD0\x92\xD0\x90\xD0\x9D"),
              name_key("\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD")); // ИВАН
    EXPECT_NE(name_key("ali"), name_key("alı"));             // dotless i is its own letter
}

TEST(AccountKey, IsADeviceNumberOrIdUnderscoreDeviceNumber) {
    auto device = parse_account_key("123456");
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->user_id);
    auto account = parse_account_key("42_654321");
    ASSERT_TRUE(account);
    EXPECT_EQ(*account->user_id, 42);
    EXPECT_EQ(account->phone, "654321");
    for (const char* bad :
         {"", "12345", "1234567", "012345", "_123456", "42_", "42_12345", "4a_123456", "42_123456_1"})
        EXPECT_FALSE(parse_account_key(bad)) << bad;
}

TEST(LeagueCalendar, DoubleRoundRobinWithOneMatchADayForEveryCountry) {
    std::map<std::pair<int, int>, int> meetings;
    for (int round = 0; round < rounds_per_season; ++round) {
        std::set<int> playing;
        for (int team = 0; team < country_count; ++team) {
            int other = opponent_of(team, round);
            ASSERT_NE(other, team);
            ASSERT_EQ(opponent_of(other, round), team) << "round " << round;
            playing.insert(team);
            if (team < other) ++meetings[{team, other}];
        }
        EXPECT_EQ(playing.size(), static_cast<std::size_t>(country_count));
    }
    EXPECT_EQ(meetings.size(), static_cast<std::size_t>(country_count * (country_count - 1) / 2));
    for (const auto& [pair, n] : meetings)
        EXPECT_EQ(n, 2) << pair.first << " v " << pair.second;
}

TEST(LeagueCalendar, CountriesHaveDistinctIocCodes) {
    std::set<std::string_view> codes, names;
    for (const Country& c : countries()) {
        EXPECT_EQ(c.code.size(), 3u);
        codes.insert(c.code);
        names.insert(c.name);
    }
    EXPECT_EQ(codes.size(), 48u);
    EXPECT_EQ(names.size(), 48u);
    EXPECT_EQ(country_index("TUR"), 44);
    EXPECT_EQ(country_index("XXX"), -1);
}

TEST(FailureLimiter, BlocksAfterABurstAndRecoversAsTheBucketDrains) {
    ManualClock clock(1000);
    FailureLimiter limiter(clock, 3, 10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(limiter.blocked("10.0.0.1"));
        limiter.record_failure("10.0.0.1");
    }
    EXPECT_TRUE(limiter.blocked("10.0.0.1"));
    EXPECT_FALSE(limiter.blocked("10.0.0.2"));
    EXPECT_GT(limiter.retry_after("10.0.0.1"), 0);
    clock.advance(10);
    EXPECT_FALSE(limiter.blocked("10.0.0.1"));
    limiter.record_failure("10.0.0.1");
    EXPECT_TRUE(limiter.blocked("10.0.0.1"));
}

TEST(Season, TurnMovesScoresHalfwayTowardsTheStart) {
    EXPECT_EQ(score_after_turn(1000), 1000);
    EXPECT_EQ(score_after_turn(1400), 1200);
    EXPECT_EQ(score_after_turn(600), 800);
    EXPECT_EQ(score_after_turn(1025), 1012);
    EXPECT_EQ(score_after_turn(975), 988);
    EXPECT_EQ(score_after_turn(0), 500);
}

TEST(Options, ListenAddressNeedsHostAndPort) {
    std::string host;
    int port = 0;
    EXPECT_TRUE(parse_listen("127.0.0.1:8686", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8686);
    EXPECT_TRUE(parse_listen("[::1]:9000", host, port));
    EXPECT_EQ(host, "::1");
    for (const char* bad : {"", "8686", ":8686", "host:", "host:65536", "host:80a"})
        EXPECT_FALSE(parse_listen(bad, host, port)) << bad;
}

TEST(Options, DefaultsAndFlags) {
    const char* none[] = {"orvand-service"};
    auto defaults = std::get<Options>(parse_options(1, none));
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 8686);
    EXPECT_EQ(defaults.seed_bots, 300);
    EXPECT_EQ(defaults.database, default_database_url());

    const char* args[] = {"orvand-service", "--listen", "0.0.0.0:9001", "--db", "postgresql://db/orvand",
                          "--seed-bots",    "12",       "--log-level",  "debug"};
    auto o = std::get<Options>(parse_options(9, args));
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 9001);
    EXPECT_EQ(o.database, "postgresql://db/orvand");
    EXPECT_EQ(o.seed_bots, 12);
    EXPECT_EQ(o.log_level, LogLevel::debug);

    const char* bad_level[] = {"orvand-service", "--log-level", "loud"};
    EXPECT_NE(std::get<int>(parse_options(3, bad_level)), 0);
}

TEST(Options, DefaultDatabaseFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    std::string restore = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(default_database_url(), "sqlite:/data/xdg/orvand-kettle/service.db");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
    EXPECT_EQ(default_database_url(),
              "sqlite:" + std::string(getenv("HOME")) + "/.local/share/orvand-kettle/service.db");
    if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
}

} // namespace
} // namespace ok::service
