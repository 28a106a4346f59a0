#pragma once
// The leaderboard's order statistic. Accounts rank by score (higher first) and, within a score, by
// who reached it first. A rank is never found by counting the accounts above: `score_counts` holds
// the number of accounts at each score value, and `score_blocks` the number within each run of
// 1024 arrival positions of a score, both changed in the same transaction as the score itself. A
// rank is then a sum over the score values above, a sum over the blocks before the account's block,
// and a count inside one block.

#include "service/db.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ok::service::ranking {

inline constexpr std::int64_t block_size = 1024;
inline constexpr std::int64_t board_page_size = 10;

// Where an account stands: its score and its arrival position among the accounts at that score.
struct Place {
    std::int64_t score = 0;
    std::int64_t pos = 0;
};

struct ScoreChange {
    std::int64_t account_id = 0;
    Place from;
    std::int64_t to = 0;
};

struct BoardRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t score = 0;
    std::int64_t wins = 0;
    std::int64_t losses = 0;
};

// Places a new account at `score`; returns its arrival position there.
std::int64_t enter(Tx& tx, std::int64_t score);

// Whether an account whose score does not change keeps its place (a result) or arrives again
// after the others (a season's turn, which orders every score anew).
enum class SameScore { stays, arrives_again };

// Moves accounts to new scores and stores their new places; of two accounts reaching the same score
// here, the earlier in `changes` arrives first. The caller holds the accounts' row locks; score rows
// are then taken in ascending score order, so concurrent writers never deadlock.
void apply(Tx& tx, std::vector<ScoreChange> changes, SameScore same = SameScore::stays);

// 1 for the first place.
std::int64_t rank_of(Tx& tx, Place place);

std::int64_t account_count(Tx& tx);

std::int64_t page_count(std::int64_t accounts);

struct BoardPage {
    std::vector<BoardRow> rows;
    std::int64_t page_count = 1;
};

// A leaderboard page (1-based) and how many there are; no rows outside 1..page_count.
BoardPage page(Tx& tx, std::int64_t page_number);

} // namespace ok::service::ranking
