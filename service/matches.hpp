#pragma once
// Online matches: a start recorded by "startGame", settled once by its result report, or marked as
// left when no report came in time.

#include "service/accounts.hpp"
#include "service/db.hpp"

#include <cstdint>
#include <optional>

namespace ok::service {

inline constexpr std::int64_t points_per_match = 25;

enum class MatchState : std::int64_t { open = 0, reported = 1, left = 2 };

struct MatchRecord {
    std::int64_t id = 0;
    std::int64_t opponent = 0;
    std::int64_t started_at = 0;
    MatchState state = MatchState::open;
    std::int64_t own_goals = 0;
    std::int64_t other_goals = 0;
};

std::int64_t record_match_start(Tx& tx, std::int64_t user, std::int64_t opponent, std::int64_t now);
// The newest open match of the player against the opponent started at or after `since`.
std::optional<MatchRecord> open_match_since(Tx& tx, std::int64_t user, std::int64_t opponent,
                                            std::int64_t since);
// The player's open match, the newest when older data holds several.
std::optional<MatchRecord> open_match(Tx& tx, std::int64_t user);
// The match of the player's last accepted report.
std::optional<MatchRecord> last_report(Tx& tx, std::int64_t user);
// Closes the match with its result; settle_report records it as the reporter's last report.
void mark_reported(Tx& tx, std::int64_t match_id, std::int64_t own_goals, std::int64_t other_goals);

// Whether the player has an open match started before `cutoff`.
bool has_abandoned_match(Tx& tx, std::int64_t user, std::int64_t cutoff);
// Marks the player's open matches started before `cutoff` as left and flags the leaver penalty.
void mark_leaver(Tx& tx, std::int64_t user, std::int64_t cutoff);
// Marks every player's open matches started before `cutoff` as left and flags their penalties.
void mark_all_leavers(Tx& tx, std::int64_t cutoff);
// Deletes a slice of settled matches started before `cutoff`; false once none are left.
bool forget_settled_matches(Tx& tx, std::int64_t cutoff);
// Takes the leaver penalty from a flagged (and row-locked) account and clears the flag.
void apply_penalty(Tx& tx, const Account& account);

// The winner gains 25 points and a win, the loser loses 25 points (not below 0) and gains a loss.
// Both accounts are row-locked by the caller.
void settle(Tx& tx, const Account& winner, const Account& loser);

// A player's report of match `match_id` against the computer playing `opponent`'s account: the
// reporter's points and record change, and the match becomes its last report; the opponent's only
// when it is a bot, since a real opponent's owner never played. Returns the reporter's new score.
std::int64_t settle_report(Tx& tx, const Account& reporter, const Account& opponent, bool reporter_won,
                           std::int64_t match_id);

} // namespace ok::service
