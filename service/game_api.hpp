#pragma once
// The endpoints under "/games/Orvand_Kettle/import/": identity, statistics, leaderboard, season,
// online counts, candidate opponents, match start and result.

#include "service/accounts.hpp"
#include "service/clock.hpp"
#include "service/db.hpp"
#include "service/failure_limiter.hpp"
#include "service/params.hpp"
#include "service/reply.hpp"
#include "service/seasons.hpp"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace ok::service {

struct GameRules {
    // A started match without a report after this long marks its player as a leaver.
    std::int64_t leaver_seconds = 30 * 60;
    // A second "startGame" for the same pair this soon is the game's retry of the first one.
    std::int64_t restart_seconds = 120;
    // A device counts as online in a room for this long after asking for the room's count.
    std::int64_t online_seconds = 60 * 60;
    // Room counts are recomputed at most this often.
    std::int64_t count_cache_seconds = 5;
};

inline constexpr int candidate_list_size = 30;
inline constexpr int room_count = 3;

class GameApi {
  public:
    GameApi(Database& db, const Clock& clock, Seasons& seasons, FailureLimiter& limiter, GameRules rules);

    bool knows(std::string_view endpoint) const;
    // Answers one request; throws BadRequest for malformed parameters and DbError when storage fails.
    Reply handle(std::string_view endpoint, const Params& params, const std::string& client);

  private:
    Reply open_game(const Params& p);
    Reply save_name(const Params& p);
    Reply get_board(const Params& p);
    Reply get_my_info(const Params& p);
    Reply get_season_info(const Params& p);
    Reply penalty(const Params& p);
    Reply get_online_count(const Params& p);
    Reply get_users_near(const Params& p);
    Reply get_users_any(const Params& p);
    Reply start_game(const Params& p);
    Reply game_data(const Params& p);

    std::int64_t online_count(int room);
    std::int64_t compute_online_count(int room, std::int64_t now);
    void note_presence(int room, const std::string& phone, std::int64_t now);

    using Handler = Reply (GameApi::*)(const Params&);
    struct Endpoint {
        std::string_view name;
        Handler handler;
    };
    static const std::array<Endpoint, 11> endpoints;

    Database& db_;
    const Clock& clock_;
    Seasons& seasons_;
    FailureLimiter& limiter_;
    GameRules rules_;

    struct CachedCount {
        std::int64_t value = 0;
        std::int64_t computed_at = 0;
        bool valid = false;
    };
    std::mutex counts_mutex_;
    std::array<CachedCount, room_count + 1> counts_{};
};

} // namespace ok::service
