#pragma once
// The country league: 48 countries, a double round-robin season of 94 match days (each country
// plays once a day at the same time), a table of results sent by players for their countries, and
// single-use session identifiers for those results.

#include "service/budget.hpp"
#include "service/clock.hpp"
#include "service/db.hpp"
#include "service/params.hpp"
#include "service/reply.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ok::service {

struct Country {
    std::string_view code; // IOC code
    std::string_view name;
};

inline constexpr int country_count = 48;
inline constexpr int rounds_per_season = 2 * (country_count - 1);

const std::array<Country, country_count>& countries();
// The index of `code` in countries(), or -1.
int country_index(std::string_view code);

// The opponent of `team` on match day `round` (0-based, any value): the circle method, every pair
// meeting once in each half of the season.
int opponent_of(int team, std::int64_t round);

struct LeagueRules {
    std::int64_t kickoff_seconds = 18 * 3600; // after midnight UTC
    std::int64_t match_window_seconds = 2 * 3600;
    std::int64_t session_seconds = 2 * 3600;
    // Sessions one address may take: a league match lasts a minute or more, so a family playing
    // side by side stays inside it.
    Allowance sessions_per_address{20, 60};
};

class League {
  public:
    League(Database& db, const Clock& clock, LeagueRules rules);
    void start();

    bool knows(std::string_view action) const;
    // Answers "/export.php?<action>&..." (GET) and "/import.php?send_score" (POST, form fields in
    // `params`) from the client at `client` (its address). Throws BadRequest for malformed input.
    Reply handle(std::string_view action, const Params& params, const std::string& client);

    std::int64_t season() const;
    // Removes expired sessions, used or not.
    void forget_expired_sessions();

  private:
    Reply countries_reply() const;
    Reply table_reply();
    Reply start_match(const std::string& client);
    Reply now_playing(const Params& p) const;
    Reply my_matches(const Params& p) const;
    Reply send_score(const Params& p);

    std::int64_t today() const;
    bool day_over(std::int64_t day) const;
    std::string kickoff_text(std::int64_t day) const;

    Database& db_;
    const Clock& clock_;
    LeagueRules rules_;
    Budget sessions_per_address_;
    std::int64_t epoch_day_ = 0;
};

} // namespace ok::service
