// The country league's requests over real HTTP: replies are arrays read by position.

#include "service_test_support.hpp"

#include "service/league.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ok::service::testing {
namespace {

constexpr std::int64_t hour = 3600;

class LeagueApi : public ::testing::Test {
  protected:
    // The service gets a reference to the database that store_ opens. SQLite needs no skip check
    // here, since only the PostgreSQL path of TestDatabase sets a skip reason.
    LeagueApi() : store_(Backend::sqlite), live_(*store_.get()) {}

    // Each result needs a session of its own, so tests call this once per score they want counted.
    // The checks are non-fatal because ASSERT macros work only in void functions; a reply without
    // a string at position 0 still ends the test through a JSON exception.
    std::string new_session() {
        HttpReply r = live_.get("/export.php?start_match");
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.body.is_array() && r.body[0].is_string()) << r.body.dump();
        return r.body[0].get<std::string>();
    }
    // The values go into the form body unencoded, which suits the plain codes, digits and
    // punctuation used here. The score reads computer first, player second.
    HttpReply send(const std::string& team, const std::string& score, const std::string& session) {
        return live_.post("/import.php?send_score",
                          "team=" + team + "&score=" + score + "&sess_id=" + session,
                          "application/x-www-form-urlencoded");
    }
    Json table() { return live_.get("/export.php?league").body; }
    // A code that is not in the table gives a null value. Indexing that yields null again, so a
    // comparison with a number fails the test instead of crashing it.
    Json row_of(const std::string& code) {
        for (const Json& row : table())
            if (row[2] == code) return row;
        return {};
    }

    // Must stay above live_: members are destroyed in reverse order, so the service stops before
    // its database goes.
    TestDatabase store_;
    LiveService live_;
};

TEST_F(LeagueApi, CountriesAndTableListAll48) {
    HttpReply countries = live_.get("/export.php?countries");
    ASSERT_EQ(countries.status, 200);
    ASSERT_TRUE(countries.body.is_array());
    ASSERT_EQ(countries.body.size(), 48u);
    // A repeated code would be dropped by the set, so a size of 48 proves the codes distinct.
    std::set<std::string> codes;
    for (const Json& entry : countries.body) {
        ASSERT_TRUE(entry[0].is_string() && entry[1].is_string()) << entry.dump();
        codes.insert(entry[1].get<std::string>());
    }
    EXPECT_EQ(codes.size(), 48u);

    Json t = table();
    ASSERT_EQ(t.size(), 48u);
    for (const Json& row : t) {
        EXPECT_TRUE(row[0].is_string());
        EXPECT_TRUE(row[1].is_number_integer());
    }
}

TEST_F(LeagueApi, ResultsCountForTheCountryOnceAndOrderTheTable) {
    Json fresh = send("TUR", "2-3", new_session()).body; // computer 2, player 3: a win
    EXPECT_EQ(fresh[1], 1) << fresh.dump();
    send("BRA", "1-1", new_session());
    // The computer scored 4 and the player 0, so this counts as a loss.
    send("ARG", "4-0", new_session());
    Json t = table();
    // A win gives 3 points, a draw 1 and a loss 0, so Turkey leads Brazil and Argentina.
    EXPECT_EQ(t[0][0], "Turkey");
    EXPECT_EQ(t[0][1], 3);
    EXPECT_EQ(row_of("BRA")[1], 1);
    EXPECT_EQ(row_of("ARG")[1], 0);
    EXPECT_EQ(row_of("ARG")[6], 1); // played and lost

    // A multipart form is read the same way.
    std::string session = new_session();
    // LiveService::post sends a ready-made body, so the multipart form needs a client of its own
    // on the same port.
    httplib::Client client("127.0.0.1", live_.port());
    client.set_tcp_nodelay(true);
    httplib::MultipartFormDataItems form = {
        {"team", "BRA", "", ""}, {"score", "0-2", "", ""}, {"sess_id", session, "", ""}};
    auto r = client.Post("/import.php?send_score", form);
    ASSERT_TRUE(r);
    EXPECT_EQ(Json::parse(r->body)[1], 1);
    // One point from the 1-1 draw plus three from this 0-2 win.
    EXPECT_EQ(row_of("BRA")[1], 4);
}

TEST_F(LeagueApi, SessionsAreSingleUseAndExpireAfterTwoHours) {
    std::string session = new_session();
    EXPECT_EQ(send("TUR", "0-1", session).body[1], 1);
    Json again = send("TUR", "0-1", session).body;
    EXPECT_EQ(again[0], "session already used");
    EXPECT_EQ(again[1], 0);
    EXPECT_EQ(row_of("TUR")[1], 3);

    std::string late = new_session();
    // One second past the two hours, with the session never used, so age alone causes the refusal.
    live_.clock.advance(2 * hour + 1);
    EXPECT_EQ(send("TUR", "0-1", late).body[0], "session expired");
    // Thirty-two characters get as far as the session lookup, whereas a value like "short" is
    // answered with status 400.
    EXPECT_EQ(send("TUR", "0-1", std::string(32, 'a')).body[0], "unknown session");
    // Still the three points of the first win: neither the reuse nor the two later refusals added
    // any.
    EXPECT_EQ(row_of("TUR")[1], 3);
}

TEST_F(LeagueApi, MalformedResultsAreRefusedWithoutUsingTheSession) {
    std::string session = new_session();
    // Wrong separator, three digits, a missing first number, a missing second number, nothing at
    // all, and letters.
    for (const char* score : {"2:3", "123-1", "-1", "2-", "", "a-b"})
        EXPECT_EQ(send("TUR", score, session).status, 400) << score;
    EXPECT_EQ(send("XXX", "1-0", session).status, 400);
    EXPECT_EQ(send("TUR", "1-0", "short").status, 400);
    // A 1-0 score is a loss for the player, so the 1 in the reply means that the result was
    // counted, not that it was won.
    EXPECT_EQ(send("TUR", "1-0", session).body[1], 1); // still unused
}

TEST_F(LeagueApi, TodaysMatchGivesWayToTomorrowsAfterItsWindow) {
    // The clock starts at midnight UTC: kick-off is at 18:00 and the match window closes at 20:00.
    HttpReply now = live_.get("/export.php?now_playing&team=TUR");
    ASSERT_EQ(now.status, 200);
    ASSERT_EQ(now.body.size(), 4u);
    EXPECT_TRUE(now.body[3].is_number_integer());
    EXPECT_EQ(now.body[3], 0);
    EXPECT_EQ(now.body[1], "TUR");
    EXPECT_EQ(now.body[2], "2026-01-01 18:00 UTC");
    std::string opponent = now.body[0];
    // The opponent's fixture names this country back.
    EXPECT_EQ(live_.get("/export.php?now_playing&team=" + opponent).body[0], "TUR");

    HttpReply week = live_.get("/export.php?my_matches&team=TUR");
    ASSERT_EQ(week.body.size(), 7u);
    EXPECT_EQ(week.body[0][0], opponent);
    // Read before the clock moves, because the list later drops today's match and this entry
    // becomes its first.
    std::string tomorrow = week.body[1][0];

    // Exactly 20:00, the closing moment itself, already belongs to the next match.
    live_.clock.advance(20 * hour);
    HttpReply later = live_.get("/export.php?now_playing&team=TUR");
    EXPECT_EQ(later.body[3], 1);
    EXPECT_EQ(later.body[0], tomorrow);
    EXPECT_EQ(later.body[2], "2026-01-02 18:00 UTC");
    EXPECT_EQ(live_.get("/export.php?my_matches&team=TUR").body[0][0], tomorrow);
}

TEST_F(LeagueApi, ANewLeagueSeasonStartsWithAnEmptyTable) {
    send("TUR", "0-1", new_session());
    // Counts one day per round, each 24 * 3600 = 86400 seconds. The row is still listed
    // afterwards, with 0 points instead of the 3 just won.
    live_.clock.advance(static_cast<std::int64_t>(rounds_per_season) * 24 * hour);
    EXPECT_EQ(row_of("TUR")[1], 0);
}

} // namespace
} // namespace ok::service::testing
