/*
 * Runs a daily league between countries: it works out who meets whom on each day, hands out
 * one-use match sessions and adds reported scores to a season table. Requests enter through
 * handle, which picks a method by action name; the fixture replies are computed from the clock and
 * the stored epoch day alone, while sessions and results live in the database. A result needs two
 * calls in order, start_match for a session and then send_score to spend it. start must run before
 * any of this, since every day, kickoff and season is counted from epoch_day_.
 */
#include "service/league.hpp"

#include "service/meta.hpp"
#include "service/token.hpp"

#include <algorithm>
#include <ctime>
#include <vector>

namespace ok::service {
namespace {

constexpr std::int64_t day_seconds = 86400;
constexpr int fixtures_listed = 7;

// A country's position here is its team number in opponent_of, so reordering or inserting entries
// changes the fixtures. Stored results are keyed by code and do not depend on the order.
const std::array<Country, country_count> all_countries = {{
    {"ARG", "Argentina"},   {"AUS", "Australia"},     {"AUT", "Austria"},     {"BEL", "Belgium"},
    {"BRA", "Brazil"},      {"BUL", "Bulgaria"},      {"CAN", "Canada"},      {"CHI", "Chile"},
    {"CHN", "China"},       {"COL", "Colombia"},      {"CRO", "Croatia"},     {"CZE", "Czechia"},
    {"DEN", "Denmark"},     {"EGY", "Egypt"},         {"ESP", "Spain"},       {"FIN", "Finland"},
    {"FRA", "France"},      {"GBR", "Great Britain"}, {"GER", "Germany"},     {"GHA", "Ghana"},
    {"GRE", "Greece"},      {"HUN", "Hungary"},       {"IND", "India"},       {"IRI", "Iran"},
    {"IRL", "Ireland"},     {"ISL", "Iceland"},       {"ITA", "Italy"},       {"JPN", "Japan"},
    {"KOR", "South Korea"}, {"MAR", "Morocco"},       {"MEX", "Mexico"},      {"NED", "Netherlands"},
    {"NGR", "Nigeria"},     {"NOR", "Norway"},        {"NZL", "New Zealand"}, {"PER", "Peru"},
    {"POL", "Poland"},      {"POR", "Portugal"},      {"ROU", "Romania"},     {"RSA", "South Africa"},
    {"SEN", "Senegal"},     {"SRB", "Serbia"},        {"SUI", "Switzerland"}, {"SWE", "Sweden"},
    {"TUR", "Turkey"},      {"UKR", "Ukraine"},       {"URU", "Uruguay"},     {"USA", "United States"},
}};

// The match is exact and case-sensitive, so "arg" is refused. Callers may index all_countries with
// the returned code's country_index without checking for -1.
std::string team_param(const Params& p) {
    const std::string& code = p.text("team", 3);
    if (country_index(code) < 0)
        throw BadRequest(400, "bad_parameter", "parameter 'team' must be a country code");
    return code;
}

// The zero defaults are the standing of a country with no result yet. table_reply fills rows by
// position, so the field order must stay in step with its SELECT.
struct TableRow {
    int country = 0;
    std::int64_t played = 0, won = 0, drawn = 0, lost = 0, goals_for = 0, goals_against = 0, points = 0;
};

// "a-b": one or two digits either side.
bool parse_score(std::string_view s, std::int64_t& first, std::int64_t& second) {
    // Splits at the first dash: "2-3" gives first = 2 and second = 3. On false the outputs are not
    // to be used, as the first half may have been parsed before the second failed.
    std::size_t dash = s.find('-');
    return dash != std::string_view::npos && parse_digits(s.substr(0, dash), 2, first) &&
           parse_digits(s.substr(dash + 1), 2, second);
}

} // namespace

const std::array<Country, country_count>& countries() {
    return all_countries;
}

int country_index(std::string_view code) {
    for (int i = 0; i < country_count; ++i)
        if (all_countries[i].code == code) return i;
    return -1;
}

// Round-robin by the circle method: two turning teams meet when their numbers add up to 2 * r
// modulo circle, and the team equal to r, which would meet itself, plays the fixed last one. With
// 48 countries, round 50 gives r = 3: team 3 meets 47, team 5 meets 1, and team 10 gets -4,
// wrapped to 43. The pairing is mutual only while circle is odd, so country_count must be even.
int opponent_of(int team, std::int64_t round) {
    constexpr int circle = country_count - 1; // one country stays put while the others turn
    // The remainder of a negative number is negative in C++, so adding circle keeps r in range for
    // days before the epoch day: round -1 gives circle - 1.
    int r = static_cast<int>(((round % circle) + circle) % circle);
    if (team == circle) return r;
    if (team == r) return circle;
    return ((2 * r - team) % circle + circle) % circle;
}

League::League(Database& db, const Clock& clock, LeagueRules rules)
    : db_(db), clock_(clock), rules_(rules), sessions_per_address_(clock, rules.sessions_per_address) {}

// Offers the current day as the epoch day and uses whatever value meta_init returns.
void League::start() {
    epoch_day_ = meta_init(db_, "league_epoch_day", clock_.now() / day_seconds);
}

// Must list the same actions as handle; a name added only there would be served by handle but
// denied here.
bool League::knows(std::string_view action) const {
    for (std::string_view a :
         {"countries", "league", "start_match", "now_playing", "my_matches", "send_score"})
        if (a == action) return true;
    return false;
}

Reply League::handle(std::string_view action, const Params& params, const std::string& client) {
    if (action == "countries") return countries_reply();
    if (action == "league") return table_reply();
    if (action == "start_match") return start_match(client);
    if (action == "now_playing") return now_playing(params);
    if (action == "my_matches") return my_matches(params);
    if (action == "send_score") return send_score(params);
    return error_reply(404, "unknown_endpoint", "no such league request");
}

// Day 0 is the epoch day, and days change at midnight UTC, whatever the kickoff time.
std::int64_t League::today() const {
    return clock_.now() / day_seconds - epoch_day_;
}

std::int64_t League::season() const {
    // Seasons count from 1, and a clock set before the epoch day still falls in season 1 instead
    // of giving zero or less.
    return std::max<std::int64_t>(0, today()) / rounds_per_season + 1;
}

// The closing second already counts as over: with a kickoff at 72000 seconds and a window of 7200,
// the day ends at 22:00:00 UTC.
bool League::day_over(std::int64_t day) const {
    std::int64_t kickoff = (epoch_day_ + day) * day_seconds + rules_.kickoff_seconds;
    return clock_.now() >= kickoff + rules_.match_window_seconds;
}

std::string League::kickoff_text(std::int64_t day) const {
    std::time_t t = static_cast<std::time_t>((epoch_day_ + day) * day_seconds + rules_.kickoff_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &tm);
    return text;
}

Reply League::countries_reply() const {
    Json list = Json::array();
    for (const Country& c : all_countries)
        list.push_back(Json::array({c.name, c.code}));
    return {200, list};
}

Reply League::table_reply() {
    // Every country starts with an empty row, so those without a result this season are listed
    // too.
    std::vector<TableRow> table(country_count);
    for (int i = 0; i < country_count; ++i)
        table[i].country = i;
    db_.read([&](Tx& tx) {
        Rows rows = tx.query("SELECT team, played, won, drawn, lost, goals_for, goals_against, points "
                             "FROM league_results WHERE season = $1",
                             season());
        for (const Row& r : rows) {
            int i = country_index(r.text(0));
            // A stored code that is no longer in the country list is left out of the table.
            if (i < 0) continue;
            table[i] = {i,
                        r.integer(1),
                        r.integer(2),
                        r.integer(3),
                        r.integer(4),
                        r.integer(5),
                        r.integer(6),
                        r.integer(7)};
        }
    });
    // Ranks by points, goal difference, goals scored, then name. On equal points, 5-3 and 4-2 both
    // give +2, so the five goals rank first. The name settles full ties, as std::sort does not
    // keep the order of equal rows.
    std::sort(table.begin(), table.end(), [](const TableRow& a, const TableRow& b) {
        if (a.points != b.points) return a.points > b.points;
        if (a.goals_for - a.goals_against != b.goals_for - b.goals_against)
            return a.goals_for - a.goals_against > b.goals_for - b.goals_against;
        if (a.goals_for != b.goals_for) return a.goals_for > b.goals_for;
        return all_countries[a.country].name < all_countries[b.country].name;
    });
    Json list = Json::array();
    for (const TableRow& row : table) {
        const Country& c = all_countries[row.country];
        // Clients read these values by position; points come second here, unlike in the query.
        list.push_back(Json::array({c.name, row.points, c.code, row.played, row.won, row.drawn, row.lost,
                                    row.goals_for, row.goals_against}));
    }
    return {200, list};
}

Reply League::start_match(const std::string& client) {
    Spending spending;
    if (!spending.spend(sessions_per_address_, client)) {
        Reply r = error_reply(429, "over_budget", "too many league sessions from this address for now; wait");
        // Becomes the Retry-After header of the reply when it is above zero.
        r.retry_after = sessions_per_address_.retry_after(client);
        return r;
    }
    // The client gets this text and send_score reads it back through hex32, so its length and that
    // check have to change together.
    std::string session = random_hex(16);
    // Only a digest is kept: the identifier is what entitles its holder to send a result.
    db_.write([&](Tx& tx) {
        tx.query("INSERT INTO league_sessions (digest, expires_at, used) VALUES ($1, $2, 0)",
                 sha256_hex(session), clock_.now() + rules_.session_seconds);
    });
    // Reached only when the insert did not throw, so the spending is not confirmed for a session
    // that was never stored.
    spending.keep();
    return {200, Json::array({session, rules_.session_seconds})};
}

Reply League::now_playing(const Params& p) const {
    std::string team = team_param(p);
    int index = country_index(team);
    std::int64_t day = today();
    // Once today's match window has closed, the next day's fixture is shown, and the last value of
    // the reply tells the client so with a 1.
    bool tomorrow = day_over(day);
    if (tomorrow) ++day;
    std::string opponent(all_countries[opponent_of(index, day)].code);
    return {200, Json::array({opponent, team, kickoff_text(day), tomorrow ? 1 : 0})};
}

Reply League::my_matches(const Params& p) const {
    std::string team = team_param(p);
    int index = country_index(team);
    // Starts at the same day now_playing shows, so the first entry is always the current or next
    // match.
    std::int64_t first = today() + (day_over(today()) ? 1 : 0);
    Json list = Json::array();
    for (std::int64_t day = first; day < first + fixtures_listed; ++day)
        list.push_back(Json::array({all_countries[opponent_of(index, day)].code, team, kickoff_text(day)}));
    return {200, list};
}

Reply League::send_score(const Params& p) {
    std::string team = team_param(p);
    std::int64_t cpu_goals = 0, player_goals = 0;
    // The computer's goals come first: "2-3" is a win for the player. All parameters are checked
    // before the session is claimed, so a mistyped score does not use it up.
    if (!parse_score(p.text("score", 5), cpu_goals, player_goals))
        throw BadRequest(400, "bad_parameter", "parameter 'score' must look like 2-3");
    const std::string& session = p.hex32("sess_id");
    std::string digest = sha256_hex(session);
    std::int64_t now = clock_.now();
    std::string refused = db_.write([&](Tx& tx) -> std::string {
        // Claiming the session and counting the result commit together, so a result counts once.
        Rows claimed =
            tx.query("UPDATE league_sessions SET used = 1 WHERE digest = $1 AND used = 0 AND expires_at > $2 "
                     "RETURNING digest",
                     digest, now);
        // No row came back, so nothing was claimed; the second query only finds the reason. A
        // session both used and expired is reported as used.
        if (claimed.empty()) {
            Rows known = tx.query("SELECT used FROM league_sessions WHERE digest = $1", digest);
            if (known.empty()) return "unknown session";
            return known[0].integer(0) ? "session already used" : "session expired";
        }
        // Exactly one of the three is 1. For "2-3", won = 1 gives 3 points with 3 goals for and 2
        // against; "2-2" gives drawn = 1 and 1 point.
        std::int64_t won = player_goals > cpu_goals, drawn = player_goals == cpu_goals,
                     lost = player_goals < cpu_goals;
        // The first result of a team in a season inserts its row, later ones add to it. The season
        // is the one running when the score arrives, not when the session was started.
        tx.query("INSERT INTO league_results (season, team, played, won, drawn, lost, goals_for, "
                 "goals_against, points) "
                 "VALUES ($1, $2, 1, $3, $4, $5, $6, $7, $8) ON CONFLICT (season, team) DO UPDATE SET "
                 "played = league_results.played + 1, won = league_results.won + excluded.won, "
                 "drawn = league_results.drawn + excluded.drawn, lost = league_results.lost + excluded.lost, "
                 "goals_for = league_results.goals_for + excluded.goals_for, "
                 "goals_against = league_results.goals_against + excluded.goals_against, "
                 "points = league_results.points + excluded.points",
                 season(), team, won, drawn, lost, player_goals, cpu_goals, 3 * won + drawn);
        return {};
    });
    // A refused session is still HTTP 200; the client tells the outcomes apart by the second
    // value, 0 or 1.
    if (!refused.empty()) return {200, Json::array({refused, 0})};
    return {200, Json::array({"result saved", 1})};
}

void League::forget_expired_sessions() {
    // The exact opposite of the expiry test in send_score, so a session that can still be claimed
    // is not deleted. Used sessions stay until they expire, and sending one again after its
    // removal is answered "unknown session" instead of "session already used".
    db_.write([&](Tx& tx) { tx.query("DELETE FROM league_sessions WHERE expires_at <= $1", clock_.now()); });
}

} // namespace ok::service
