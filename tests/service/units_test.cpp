// The service's pure pieces: the game's token, input parsing, nicknames, the league calendar, the
// failure limiter and the command line.

#include "service/accounts.hpp"
#include "service/budget.hpp"
#include "service/client_address.hpp"
#include "service/failure_limiter.hpp"
#include "service/league.hpp"
#include "service/log.hpp"
#include "service/nickname.hpp"
#include "service/options.hpp"
#include "service/params.hpp"
#include "service/router.hpp"
#include "service/seasons.hpp"
#include "service/sweep.hpp"
#include "service/token.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace ok::service {
namespace {

// Checks the parts of the service that work without a database or a socket, many of them by
// walking a table of inputs whose failure message names the case. Refusals take several forms:
// reading parameters throws BadRequest, nicknames, keys and addresses answer with an optional, and
// option parsing returns an int in place of Options. The limiter and the budget read a
// ManualClock, so long waits cost no real time. The log sink and XDG_DATA_HOME belong to the whole
// process, so the tests that change them put them back.
TEST(RequestToken, IsLastHalfOfKeyDigestThenFirstHalfOfReversedKeyDigest) {
    // Reference values computed independently with Python's hashlib.
    EXPECT_EQ(request_token("123456"), "be56e057f20f883ec33367701511b4f6");
    // The key is digested whole, with the id and the underscore, so one device number gives a
    // different token for each account.
    EXPECT_EQ(request_token("7_123456"), "b3f01b539b177b78c5938020104dcee5");
}

// Each refusal catches a different shortcut: a comparison that stops before the last character,
// one that covers only the shorter length, and one that takes an empty value as a match.
TEST(RequestToken, SameSecretComparesWholeValues) {
    std::string token = request_token("123456");
    EXPECT_TRUE(same_secret(token, token));
    std::string last_differs = token;
    // Picks a digit that surely differs from the present one, whatever the token ends in.
    last_differs.back() = last_differs.back() == '0' ? '1' : '0';
    EXPECT_FALSE(same_secret(token, last_differs));
    EXPECT_FALSE(same_secret(token, token.substr(0, 31)));
    EXPECT_FALSE(same_secret(token, ""));
}

TEST(PercentDecode, DecodesTheGameEncodingAndRefusesBrokenEscapes) {
    const std::string what = "parameter 'username'";
    EXPECT_EQ(percent_decode("Ali%20Veli", what), "Ali Veli");
    EXPECT_EQ(percent_decode("a+b", what), "a b");
    EXPECT_EQ(percent_decode("x%26y%3Dz", what), "x&y=z");
    EXPECT_EQ(percent_decode("%C5%9F", what), "\xC5\x9F");
    // Covers an escape cut off after no digit or one, and a bad first or second digit. `%00` is
    // well formed but refused all the same, so no decoded value can contain a NUL byte.
    for (const char* broken : {"%", "%2", "%zz", "abc%4", "%g1", "%00"}) {
        try {
            percent_decode(broken, what);
            ADD_FAILURE() << broken << " was decoded";
        } catch (const BadRequest& e) {
            EXPECT_EQ(e.code(), "bad_encoding");
            // The caller's description must appear in the message, so that a client learns which
            // parameter was at fault.
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    }
}

TEST(Params, ParsesAndValidatesEachKindOfValue) {
    // `empty=` and the bare `flag` are both legal to parse. A value is judged only when a reader
    // such as `digits` asks for it.
    Params p = Params::parse("user_id=12&page=-3&pair=4,5&hash=" + request_token("1") + "&empty=&flag");
    // The second argument is the most digits allowed. Eighteen always fit in a signed 64-bit
    // integer, so the conversion cannot overflow; the 19-digit case below is refused for its
    // length.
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
    // `%2B12` decodes to `+12`, which many number parsers would accept. `%31%` starts with a valid
    // digit but fails in decoding, so it reports the encoding and not the number. A repeated name
    // is refused instead of letting the first or last value win, and hashes must be in lower case.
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
            // Parsing and reading share the try block, so a case passes whichever of the two
            // throws, as long as the code matches.
            c.read(Params::parse(c.query));
            ADD_FAILURE() << c.query << " was accepted";
        } catch (const BadRequest& e) {
            EXPECT_EQ(e.code(), c.code) << c.query;
            EXPECT_EQ(e.http_status(), 400);
        }
    }
}

// The limit is inclusive, and a longer value is refused, not cut short.
TEST(Params, TextIsBoundedInBytes) {
    Params p = Params::parse("username=" + std::string(65, 'a'));
    EXPECT_THROW(p.text("username", 64), BadRequest);
    EXPECT_EQ(p.text("username", 65).size(), 65u);
}

// Only requests that never write may run on the I/O threads: a write waiting for the database's
// lock would hold up every connection of its thread.
TEST(Router, TellsReadOnlyRequestsFromThoseThatMayWrite) {
    struct Case {
        std::string_view method, target;
        bool reads_only;
    };
    const Case cases[] = {
        {"GET", "/health", true},
        {"GET", "/health?x=1", true},
        {"POST", "/health", false},
        {"GET", "/games/Orvand_Kettle/import/getMyInfo&user_id=1&phone_id=100001&hash=x", true},
        {"GET", "/games/Orvand_Kettle/import/getBoard&page=1", true},
        {"GET", "/games/Orvand_Kettle/import/getUsers2&user_id=1", true},
        {"GET", "/games/Orvand_Kettle/import/getUsers&hash=x", true},
        {"GET", "/games/Orvand_Kettle/import/getSeasonInfo&user_id=1", true},
        {"GET", "/games/Orvand_Kettle/import/getMyInfoX&user_id=1", false},
        {"GET", "/games/Orvand_Kettle/import/gameData&user_ids=1,2", false},
        {"GET", "/games/Orvand_Kettle/import/startGame&user_id=1", false},
        {"GET", "/games/Orvand_Kettle/import/openGame&phone_id=100001", false},
        {"GET", "/games/Orvand_Kettle/import/saveName&username=a", false},
        {"GET", "/games/Orvand_Kettle/import/penalty&user_id=1", false},
        {"GET", "/games/Orvand_Kettle/import/getOnlineCount&room_id=1", false},
        {"GET", "/export.php?countries", false},
        {"POST", "/games/Orvand_Kettle/import/getBoard&page=1", false},
        {"GET", "/healthz", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Router::reads_only(c.method, c.target), c.reads_only) << c.method << " " << c.target;
}

TEST(Nickname, AcceptsOneToSixteenCharactersOfCleanText) {
    struct Case {
        std::string name;
        bool ok;
    };
    // Length is counted in characters: sixteen two-byte letters take 32 bytes and pass, while
    // seventeen plain ones fail. The three byte sequences marked below are not valid UTF-8 and
    // must be refused, not repaired. `&` and `=` are ordinary characters in a name once it has
    // been decoded.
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

// The names are written as UTF-8 bytes, so the test does not depend on how the compiler reads the
// source file.
TEST(Nickname, KeyFoldsLetterCaseAcrossScripts) {
    EXPECT_EQ(name_key("KettleKing"), name_key("kettleking"));
    EXPECT_EQ(name_key("\xC3\x84RGER"), name_key("\xC3\xA4rger")); // Ärger
    // The literal is split because a hex escape takes in every hex digit that follows: `\x9EE`
    // would be read as a single value too large for a char.
    EXPECT_EQ(name_key("AY\xC5\x9E"
                       "E"),
              name_key("ay\xC5\x9F"
                       "e")); // AYŞE / ayşe
    EXPECT_EQ(name_key("\xD0\x98\xD0\x92\xD0\x90\xD0\x9D"),
              name_key("\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD")); // ИВАН
    EXPECT_NE(name_key("ali"), name_key("alı"));             // dotless i is its own letter
}

TEST(Nickname, RefusesInvisibleReorderingUnassignedAndMisplacedCharacters) {
    struct Case {
        std::string name;
        bool ok;
        const char* why;
    };
    // Combining marks are limited, not banned: two different marks on one letter pass, as
    // decomposed Vietnamese needs, but the same mark twice or four in a stack do not. A space is
    // fine between words and refused at either end.
    const Case cases[] = {
        {"ab\u200Bc", false, "zero-width space"},
        {"\u202Eabc", false, "right-to-left override"},
        {"\u2066abc\u2069", false, "bidirectional isolate"},
        {"\uFEFFabc", false, "byte order mark"},
        {"ab\u00ADc", false, "soft hyphen"},
        {"ab\u2028c", false, "line separator"},
        {"ab\xEF\xBF\xBF", false, "U+FFFF, a noncharacter"},
        {"ab\u0378", false, "unassigned"},
        {"ab\uE000", false, "private use"},
        {"a\u00A0b", false, "no-break space"},
        {"a\u3164b", false, "Hangul filler, default-ignorable"},
        {"abc ", false, "trailing space"},
        {" abc", false, "leading space"},
        {"\u0301abc", false, "a mark with nothing under it"},
        {"a\u0301\u0301", false, "the same mark twice"},
        {"a\u0300\u0301\u0302\u0303", false, "a stack of four marks"},
        {"Ali Veli", true, "inner space"},
        {"Ayşe", true, "Turkish"},
        {"Οδυσσεύς", true, "Greek with final sigma"},
        {"Ґанна Қазақ", true, "Ukrainian and Kazakh letters"},
        {"Ștefan", true, "Romanian"},
        {"Nguyễn Thị", true, "Vietnamese"},
        {"Nguye\u0302\u0303n", true, "Vietnamese, decomposed"},
        {"ǅemal", true, "a digraph letter"},
        {"किंग", true, "Devanagari vowel sign and nasal mark"},
    };
    // Reports the reason and not the name, since many of these names are invisible or would
    // disturb the output.
    for (const Case& c : cases)
        EXPECT_EQ(!nickname_problem(c.name).has_value(), c.ok) << c.why;
}

TEST(Nickname, KeysMatchAcrossCaseAndCompatibilityFormsInEveryScript) {
    // Lower-casing alone would not be enough. Final sigma has to fold into the ordinary one, ß
    // into ss, full-width letters into plain ones, and composed and decomposed spellings into one
    // form. Standard full case folding turns İ into an i with a combining dot, so that dot has to
    // go as well.
    const std::pair<std::string, std::string> same[] = {
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"}, // final sigma
        {"ΆΓΓΕΛΟΣ", "άγγελος"},   // accented capital
        {"ҐАННА", "ґанна"},
        {"ҚАЗАҚ", "қазақ"},
        {"ȘTEFAN", "ștefan"},
        {"NGUYỄN", "nguyễn"},
        {"Nguye\u0302\u0303n", "nguyễn"}, // composed or not
        {"ǄEMAL", "ǆemal"},
        {"ǅemal", "ǆemal"},         // digraph in all three cases
        {"ALİ", "ali"},             // Turkish dotted capital
        {"ｋｅｔｔｌｅ", "kettle"}, // full-width forms
        {"STRASSE", "straße"},
    };
    for (const auto& [a, b] : same)
        EXPECT_EQ(name_key(a), name_key(b)) << a << " / " << b;
    EXPECT_NE(name_key("ali"), name_key("alı")); // dotless i is its own letter
}

TEST(Nickname, SkeletonsMatchNamesThatOnlyLookAlike) {
    const std::pair<std::string, std::string> alike[] = {
        {"p\u0430ypal", "paypal"}, // Cyrillic а
        {"PАYPAL", "paypal"},      // Cyrillic А, and another case
        {"KettIeKing", "KettleKing"}, {"rnoon", "moon"}, {"b0b", "bob"},
    };
    for (const auto& [a, b] : alike)
        EXPECT_EQ(name_skeleton(a), name_skeleton(b)) << a << " / " << b;
    // A visible difference must survive. The cedilla in Ayşe keeps it apart from Ayse, so two
    // people may hold the two names.
    for (const auto& [a, b] : {std::pair<std::string, std::string>{"Ayşe", "Ayse"}, {"alpha", "bravo"}})
        EXPECT_NE(name_skeleton(a), name_skeleton(b)) << a << " / " << b;
}

// A device number is six digits and does not start with zero. Without the id and underscore in
// front, `user_id` stays empty, which is how callers tell the two kinds of key apart.
TEST(AccountKey, IsADeviceNumberOrIdUnderscoreDeviceNumber) {
    auto device = parse_account_key("123456");
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->user_id);
    auto account = parse_account_key("42_654321");
    ASSERT_TRUE(account);
    EXPECT_EQ(*account->user_id, 42);
    EXPECT_EQ(account->phone, "654321");
    // Half a key is refused whole: `42_` does not count as an id alone, nor `_123456` as a device
    // number.
    for (const char* bad :
         {"", "12345", "1234567", "012345", "_123456", "42_", "42_12345", "4a_123456", "42_123456_1"})
        EXPECT_FALSE(parse_account_key(bad)) << bad;
}

// With 48 countries each round has 24 matches, and there are 48 * 47 / 2 = 1128 pairs. Two
// meetings for each pair make 2256 matches, which fill 94 rounds.
TEST(LeagueCalendar, DoubleRoundRobinWithOneMatchADayForEveryCountry) {
    std::map<std::pair<int, int>, int> meetings;
    for (int round = 0; round < rounds_per_season; ++round) {
        std::set<int> playing;
        for (int team = 0; team < country_count; ++team) {
            int other = opponent_of(team, round);
            ASSERT_NE(other, team);
            // The pairing must be its own inverse: if A plays B in a round, asking for B's
            // opponent must give A.
            ASSERT_EQ(opponent_of(other, round), team) << "round " << round;
            playing.insert(team);
            // Both sides of a match come by in the inner loop, so it is counted only from the
            // lower index. Otherwise each pair would show 4 meetings.
            if (team < other) ++meetings[{team, other}];
        }
        EXPECT_EQ(playing.size(), static_cast<std::size_t>(country_count));
    }
    EXPECT_EQ(meetings.size(), static_cast<std::size_t>(country_count * (country_count - 1) / 2));
    for (const auto& [pair, n] : meetings)
        EXPECT_EQ(n, 2) << pair.first << " v " << pair.second;
}

TEST(LeagueCalendar, CountriesHaveDistinctIocCodes) {
    // Sets drop duplicates, so a size of 48 proves the number of countries and their distinctness
    // at once.
    std::set<std::string_view> codes, names;
    for (const Country& c : countries()) {
        EXPECT_EQ(c.code.size(), 3u);
        codes.insert(c.code);
        names.insert(c.name);
    }
    EXPECT_EQ(codes.size(), 48u);
    EXPECT_EQ(names.size(), 48u);
    // The index is the country's place in the table, so inserting or moving an entry ahead of TUR
    // changes it.
    EXPECT_EQ(country_index("TUR"), 44);
    EXPECT_EQ(country_index("XXX"), -1);
}

// Sets the address limits and leaves the account rules at their defaults, still in force. Tests of
// the account rules pass a burst of 1000 so that the address limit stays out of the way.
GuessRules address_only(int burst, std::int64_t drain) {
    GuessRules r;
    r.address_burst = burst;
    r.address_drain_seconds = drain;
    return r;
}

// The bucket holds three failures and loses one every 10 seconds. A wait of 0 means the check may
// go ahead. After 10 seconds there is room for exactly one more guess, and the failure that
// follows fills the bucket again.
TEST(FailureLimiter, AnAddressOverItsBurstWaitsUntilTheBucketDrains) {
    ManualClock clock(1000);
    FailureLimiter limiter(clock, address_only(3, 10));
    // A claim names an account id, a device number and a token. This one has neither id nor
    // number, so only the address can be held to account for it.
    const Claim guess{std::nullopt, {}, "guess"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(limiter.wait_before_check("10.0.0.1", guess), 0);
        limiter.record_failure("10.0.0.1", guess);
    }
    EXPECT_GT(limiter.wait_before_check("10.0.0.1", guess), 0);
    EXPECT_EQ(limiter.wait_before_check("10.0.0.2", guess), 0);
    clock.advance(10);
    EXPECT_EQ(limiter.wait_before_check("10.0.0.1", guess), 0);
    limiter.record_failure("10.0.0.1", guess);
    EXPECT_GT(limiter.wait_before_check("10.0.0.1", guess), 0);
}

// People behind one shared address should not be shut out by somebody else's guessing. The success
// is recorded before the bucket fills, and from then on that claim is exempt at this address.
// `other_account` carries the same token under another id and still waits, so the token alone
// earns nothing.
TEST(FailureLimiter, AFullAddressStillServesCredentialsThatPassedThere) {
    ManualClock clock(1000);
    FailureLimiter limiter(clock, address_only(3, 60));
    const Claim honest{7, "123456", "t"}, other_account{8, {}, "t"};
    limiter.record_failure("10.0.0.1", {std::nullopt, {}, "bad"});
    limiter.record_success("10.0.0.1", honest);
    for (int i = 0; i < 5; ++i)
        limiter.record_failure("10.0.0.1", {std::nullopt, {}, "bad" + std::to_string(i)});
    EXPECT_EQ(limiter.wait_before_check("10.0.0.1", honest), 0);
    EXPECT_GT(limiter.wait_before_check("10.0.0.1", other_account), 0);
    EXPECT_GT(limiter.wait_before_check("10.0.0.1", {std::nullopt, {}, "bad9"}), 0);
}

TEST(FailureLimiter, AnAccountsChecksWaitLongerAfterEachFailureThenLockFromAnyAddress) {
    ManualClock clock(1000);
    GuessRules rules = address_only(1000, 1);
    FailureLimiter limiter(clock, rules);
    const Claim target{42, {}, "t"};
    // Each try comes from a new address, so whatever wait appears must come from the account's own
    // count.
    auto from = [](int i) { return "10.0." + std::to_string(i) + ".1"; };
    std::vector<std::int64_t> waits;
    int i = 0;
    // Records the wait before each try and then sits it out, so no guess comes early. The first
    // four tries see no wait; the fourth failure brings 2 seconds, and the wait doubles up to 64
    // before the tenth. The tenth failure locks the account.
    for (; i < rules.lock_failures; ++i) {
        std::int64_t wait = limiter.wait_before_check(from(i), target);
        waits.push_back(wait);
        clock.advance(wait);
        limiter.record_failure(from(i), target);
    }
    // Three free tries, then 2, 4, 8, ... seconds between tries.
    EXPECT_EQ(waits, (std::vector<std::int64_t>{0, 0, 0, 0, 2, 4, 8, 16, 32, 64}));
    EXPECT_EQ(limiter.wait_before_check(from(99), target), rules.lock_seconds);
    EXPECT_EQ(limiter.wait_before_check(from(99), {43, {}, "t"}), 0); // other accounts are not held up
    // A lock that has run out permits a check but does not clear the count, which is why a single
    // further failure locks the account again at once.
    clock.advance(rules.lock_seconds);
    EXPECT_EQ(limiter.wait_before_check(from(99), target), 0);
    limiter.record_failure(from(99), target); // one guess a lock from now on
    EXPECT_EQ(limiter.wait_before_check(from(100), target), rules.lock_seconds);
    // The count is dropped only after the forget time has passed on top of the lock.
    clock.advance(rules.lock_seconds + rules.forget_seconds);
    limiter.record_failure(from(101), target); // forgotten: a fresh start
    EXPECT_EQ(limiter.wait_before_check(from(101), target), 0);
}

// The account ids and addresses all differ; only the device number repeats, so it alone can build
// up the count. The later check names no account at all and must still wait.
TEST(FailureLimiter, ADeviceNumberIsCountedLikeAnAccountAndLockedWithoutNamingIt) {
    std::vector<std::string> lines;
    // The sink holds a reference to `lines`, so it has to be replaced before this test returns.
    log::set_sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    ManualClock clock(1000);
    GuessRules rules = address_only(1000, 1);
    FailureLimiter limiter(clock, rules);
    for (int i = 0; i < rules.lock_failures; ++i) {
        // Longer than the longest wait before a lock, 64 seconds, yet short enough that the
        // earlier failures still count.
        clock.advance(100);
        limiter.record_failure("10.0.0." + std::to_string(i), {std::int64_t{i}, "654321", "t"});
    }
    log::set_sink({});
    EXPECT_GT(limiter.wait_before_check("10.9.9.9", {std::nullopt, "654321", "t"}), 0);
    ASSERT_EQ(lines.size(), 1u); // one lock, logged once
    EXPECT_EQ(lines[0].find("654321"), std::string::npos) << lines[0];
}

// A burst of three, then one unit every 60 seconds, kept separately for each key. The refused
// attempt at 59 seconds costs nothing and does not restart the wait: one second later a unit is
// there, and only one.
TEST(Budget, SpendsABurstThenOneUnitARefill) {
    ManualClock clock(1000);
    Budget budget(clock, {3, 60});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(budget.spend("a"));
    EXPECT_FALSE(budget.spend("a"));
    EXPECT_EQ(budget.retry_after("a"), 60);
    EXPECT_TRUE(budget.spend("b"));
    clock.advance(59);
    EXPECT_FALSE(budget.spend("a"));
    clock.advance(1);
    EXPECT_TRUE(budget.spend("a"));
    EXPECT_FALSE(budget.spend("a"));
    // Both or neither: a unit taken from the first is given back when the second has none.
    Budget other(clock, {1, 60});
    EXPECT_TRUE(other.spend("x"));
    EXPECT_FALSE(spend_both(budget, "c", other, "x"));
    // Three spends succeed only if the failed pair returned its unit to "c"; otherwise the third
    // would be refused.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(budget.spend("c"));
}

TEST(SweepSchedule, WaitsForTheTableToDoubleSinceTheLastSweep) {
    struct Case {
        std::size_t left_by_sweep, not_yet, due;
    };
    const Case cases[] = {
        {0, 100, 101},  // never under the threshold
        {30, 100, 101}, // a sweep that freed most entries
        {80, 160, 161}, // one that freed few: twice what it left
        {1000, 2000, 2001},
    };
    for (const Case& c : cases) {
        SweepSchedule schedule(100);
        EXPECT_FALSE(schedule.due(100));
        EXPECT_TRUE(schedule.due(101));
        schedule.swept(c.left_by_sweep);
        EXPECT_FALSE(schedule.due(c.not_yet)) << c.left_by_sweep;
        EXPECT_TRUE(schedule.due(c.due)) << c.left_by_sweep;
    }
}

TEST(Budget, ForgetsRefilledKeysOnceManyAreHeld) {
    ManualClock clock(1000);
    Budget budget(clock, {2, 60});
    const int keys = 25000;
    for (int i = 0; i < keys; ++i)
        ASSERT_TRUE(budget.spend("k" + std::to_string(i)));
    // Still spent, so still held, and each keeps its allowance.
    EXPECT_EQ(budget.tracked_keys(), static_cast<std::size_t>(keys));
    EXPECT_TRUE(budget.spend("k7"));
    EXPECT_FALSE(budget.spend("k7"));
    // Once refilled they are forgotten as new keys come.
    clock.advance(120);
    for (int i = 0; i < keys; ++i)
        ASSERT_TRUE(budget.spend("n" + std::to_string(i)));
    EXPECT_LT(budget.tracked_keys(), static_cast<std::size_t>(keys) + 10000);
    EXPECT_TRUE(budget.spend("k7"));
}

// Each proxy appends the address it saw, so the list is trustworthy only from its right end.
// Reading from there, entries that are themselves proxies are skipped and the first other address
// is the client.
TEST(ClientAddress, ForwardedForCountsOnlyBehindATrustedProxy) {
    const std::vector<std::string> proxies = {"10.0.0.1", "::1"};
    struct Case {
        std::string peer, forwarded, client;
    };
    // A header that cannot be read falls back to the peer. An IPv6 client keeps only its first
    // four groups, because one subscriber usually controls a whole /64 and could otherwise change
    // address at will.
    const Case cases[] = {
        {"192.0.2.7", "", "192.0.2.7"},
        {"192.0.2.7", "198.51.100.1", "192.0.2.7"},             // not a proxy we trust: header ignored
        {"10.0.0.1", "198.51.100.1", "198.51.100.1"},           // behind the proxy
        {"10.0.0.1", "6.6.6.6, 198.51.100.1", "198.51.100.1"},  // the client's own entry is not believed
        {"10.0.0.1", "198.51.100.1, 10.0.0.1", "198.51.100.1"}, // through the proxy twice
        {"10.0.0.1", "junk", "10.0.0.1"},                       // a header the proxy did not write
        {"10.0.0.1", "", "10.0.0.1"},
        {"::ffff:10.0.0.1", " 198.51.100.2 ", "198.51.100.2"}, // IPv4 peer on an IPv6 socket
        {"::1", "2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},  // IPv6 by its /64
        {"2001:db8:1:2::9", "", "2001:db8:1:2::/64"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client_address(c.peer, c.forwarded, proxies), c.client) << c.peer << " / " << c.forwarded;
    EXPECT_EQ(canonical_address("::FFFF:1.2.3.4"), "1.2.3.4");
    // Some parsers read a three-part address as a short form of IPv4; here it is refused, and so
    // is a host name.
    EXPECT_FALSE(canonical_address("1.2.3"));
    EXPECT_FALSE(canonical_address("host.example"));
}

// The distance from 1000 is halved and rounded towards zero, so both sides round towards the
// start: 1025 gives 1000 + 12 = 1012 and 975 gives 1000 - 12 = 988. Averaging with 1000 in
// integers would give 987 for the second.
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
    // An IPv6 host needs brackets, since its own colons would hide where the port begins. They are
    // removed from the result.
    EXPECT_TRUE(parse_listen("[::1]:9000", host, port));
    EXPECT_EQ(host, "::1");
    // The host may not be left out, the port must fit in 16 bits, and nothing may follow its
    // digits.
    for (const char* bad : {"", "8686", ":8686", "host:", "host:65536", "host:80a"})
        EXPECT_FALSE(parse_listen(bad, host, port)) << bad;
}

TEST(Options, DefaultsAndFlags) {
    const char* none[] = {"orvand-service"};
    // `std::get` throws if parsing returned an exit code instead, which fails the test. The count
    // of 1 covers the program name alone, so no flag is given.
    auto defaults = std::get<Options>(parse_options(1, none));
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 8686);
    EXPECT_EQ(defaults.seed_bots, 300);
    EXPECT_EQ(defaults.database, default_database_url());

    const char* args[] = {"orvand-service", "--listen", "0.0.0.0:9001", "--db", "postgresql://db/orvand",
                          "--seed-bots",    "12",       "--log-level",  "debug"};
    // The count includes the program name: one name and four flags with a value each make 9.
    auto o = std::get<Options>(parse_options(9, args));
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.port, 9001);
    EXPECT_EQ(o.database, "postgresql://db/orvand");
    EXPECT_EQ(o.seed_bots, 12);
    EXPECT_EQ(o.log_level, LogLevel::debug);

    const char* bad_level[] = {"orvand-service", "--log-level", "loud"};
    // The int is the exit status to leave with. It must not be zero here, because zero would tell
    // the shell that the bad value was accepted.
    EXPECT_NE(std::get<int>(parse_options(3, bad_level)), 0);
}

TEST(Options, MatchLengthRulesLeaveRoomForAReport) {
    struct Case {
        std::vector<const char*> args;
        int min_match, leaver; // expected; -1: the command line is refused
    };
    const Case cases[] = {
        {{}, 15, 1800},
        {{"--leaver-seconds", "60"}, 15, 60},
        {{"--min-match-seconds", "0", "--leaver-seconds", "1"}, 0, 1},
        {{"--min-match-seconds", "20", "--leaver-seconds", "21"}, 20, 21},
        {{"--leaver-seconds", "15"}, -1, -1}, // no report could ever count
        {{"--leaver-seconds", "10"}, -1, -1},
        {{"--leaver-seconds", "0"}, -1, -1},
        {{"--leaver-seconds", "-5"}, -1, -1},
        {{"--leaver-seconds", "soon"}, -1, -1},
        {{"--leaver-seconds", "999999999"}, -1, -1},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"orvand-service"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        auto parsed = parse_options(static_cast<int>(argv.size()), argv.data());
        if (c.leaver < 0) {
            ASSERT_TRUE(std::holds_alternative<int>(parsed)) << shown;
            EXPECT_NE(std::get<int>(parsed), 0) << shown;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << shown;
        EXPECT_EQ(std::get<Options>(parsed).min_match_seconds, c.min_match) << shown;
        EXPECT_EQ(std::get<Options>(parsed).leaver_seconds, c.leaver) << shown;
    }
}

TEST(Options, DefaultDatabaseFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the environment changes, because `setenv` may invalidate the pointer that
    // `getenv` returned.
    std::string restore = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(default_database_url(), "sqlite:/data/xdg/orvand-kettle/service.db");
    unsetenv("XDG_DATA_HOME");
    // Makes sure HOME is set, since building the expected string from a null pointer would be
    // undefined.
    setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
    EXPECT_EQ(default_database_url(),
              "sqlite:" + std::string(getenv("HOME")) + "/.local/share/orvand-kettle/service.db");
    // A variable that was not set at the start stays unset. The checks above are EXPECTs, which do
    // not return on failure, so this line runs even after one fails.
    if (saved) setenv("XDG_DATA_HOME", restore.c_str(), 1);
}

} // namespace
} // namespace ok::service
