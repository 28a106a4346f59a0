#pragma once
// The endpoints under "/games/Orvand_Kettle/import/": identity, statistics, leaderboard, season,
// online counts, candidate opponents, match start and result.

#include "service/accounts.hpp"
#include "service/budget.hpp"
#include "service/clock.hpp"
#include "service/db.hpp"
#include "service/failure_limiter.hpp"
#include "service/params.hpp"
#include "service/random.hpp"
#include "service/ranking.hpp"
#include "service/reply.hpp"
#include "service/seasons.hpp"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ok::service {

// Writes anyone can ask for, each limited per address and per device (or account). A family's
// devices on one connection stay well inside every one of them.
struct WriteAllowances {
    // A device number seen for the first time ("openGame").
    Allowance new_devices_per_address{10, 6 * 60};
    // A new account ("saveName").
    Allowance new_accounts_per_device{3, 8 * 3600};
    Allowance new_accounts_per_address{10, 60 * 60};
    // A new match ("startGame"; the game's retry of a start is the same match and free).
    Allowance match_starts_per_account{10, 60};
    Allowance match_starts_per_address{60, 10};
    // A device's online mark in a room ("getOnlineCount"; refreshed at most once a minute a room).
    Allowance presence_per_device{9, 20};
    Allowance presence_per_address{48, 10};
};

struct GameRules {
    // A started match without a report after this long marks its player as a leaver.
    std::int64_t leaver_seconds = 30 * 60;
    // A second "startGame" for the same pair this soon is the game's retry of the first one.
    std::int64_t restart_seconds = 120;
    // A result reported sooner after its start than the shortest real match does not count. The game
    // sends "startGame" at least 3.25 s before kick-off (the candidates' cycle and a 3 to 6 s
    // "player found" wait), and the fastest of 2,000 headless matches (seeds 1 to 1000, computer
    // against computer and one player) ended after 15.7 s of play, so no real match reports in under
    // 18.9 s; 15 s leaves room for a player quicker than the computer and for whole-second clocks.
    std::int64_t min_match_seconds = 15;
    // A device counts as online in a room for this long after asking for the room's count.
    std::int64_t online_seconds = 60 * 60;
    // Room counts are recomputed at most this often.
    std::int64_t count_cache_seconds = 5;
    WriteAllowances allowances;
};

inline constexpr int candidate_list_size = 30;
inline constexpr int room_count = 3;

class GameApi {
  public:
    GameApi(Database& db, const Clock& clock, Random& random, Seasons& seasons, FailureLimiter& limiter,
            ranking::RankIndex& ranks, GameRules rules);

    bool knows(std::string_view endpoint) const;
    // Answers one request from the client at `client` (its address); throws BadRequest for malformed
    // parameters and DbError when storage fails.
    Reply handle(std::string_view endpoint, const Params& params, const std::string& client);

  private:
    class Attempt;

    Reply open_game(const Params& p, Attempt& attempt);
    Reply save_name(const Params& p, Attempt& attempt);
    Reply get_board(const Params& p, Attempt& attempt);
    Reply get_my_info(const Params& p, Attempt& attempt);
    Reply get_season_info(const Params& p, Attempt& attempt);
    Reply penalty(const Params& p, Attempt& attempt);
    Reply get_online_count(const Params& p, Attempt& attempt);
    Reply get_users_near(const Params& p, Attempt& attempt);
    Reply get_users_any(const Params& p, Attempt& attempt);
    Reply start_game(const Params& p, Attempt& attempt);
    Reply game_data(const Params& p, Attempt& attempt);

    std::int64_t online_count(int room);
    std::int64_t compute_online_count(int room, std::int64_t now);
    void note_presence(int room, const std::string& phone, const std::string& client, std::int64_t now);

    using Handler = Reply (GameApi::*)(const Params&, Attempt&);
    struct Endpoint {
        std::string_view name;
        Handler handler;
    };
    static const std::array<Endpoint, 11> endpoints;

    Database& db_;
    const Clock& clock_;
    Random& random_;
    Seasons& seasons_;
    FailureLimiter& limiter_;
    ranking::RankIndex& ranks_;
    GameRules rules_;

    Budget new_devices_per_address_;
    Budget new_accounts_per_device_;
    Budget new_accounts_per_address_;
    Budget match_starts_per_account_;
    Budget match_starts_per_address_;
    Budget presence_per_device_;
    Budget presence_per_address_;

    struct CachedCount {
        std::int64_t value = 0;
        std::int64_t computed_at = 0;
        bool valid = false;
    };
    std::mutex counts_mutex_;
    std::array<CachedCount, room_count + 1> counts_{};
};

} // namespace ok::service
