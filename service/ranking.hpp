#pragma once
// The leaderboard's order statistic. Accounts rank by score (higher first) and, within a score, by
// who reached it first. A rank is never found by counting the accounts above: `score_counts` holds
// the number of accounts at each score value, and `score_blocks` the number within each run of
// 1024 arrival positions of a score, both changed in the same transaction as the score itself. A
// rank is then a sum over the score values above, a sum over the blocks before the account's block,
// and a count inside one block.
//
// Every place change is also appended to `rank_changes`, numbered in commit order, so each
// instance can keep a copy of all places in memory, follow the log in the snapshot a request reads,
// and answer a rank without counting in the database.

#include "service/db.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <shared_mutex>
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

// A move to a new score, the wins and losses the same result adds to the account's record, and
// the match whose report it is (the account's last report from then on).
struct ScoreChange {
    std::int64_t account_id = 0;
    Place from;
    std::int64_t to = 0;
    std::int64_t wins_added = 0;
    std::int64_t losses_added = 0;
    std::optional<std::int64_t> report = std::nullopt;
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

// Moves accounts to new scores and stores their new places (and records, and reports); of two accounts
// reaching the same score here, the earlier in `changes` arrives first. Each account's row is written once,
// its record with its place. The caller holds the accounts' row locks; score rows are then taken in ascending
// score order, so concurrent writers never deadlock.
void apply(Tx& tx, std::vector<ScoreChange> changes, SameScore same = SameScore::stays);

// 1 for the first place, counted in the database.
std::int64_t rank_of(Tx& tx, Place place);

std::int64_t account_count(Tx& tx);

std::int64_t page_count(std::int64_t accounts);

struct BoardPage {
    std::vector<BoardRow> rows;
    std::int64_t page_count = 1;
};

// A leaderboard page (1-based) and how many there are; no rows outside 1..page_count.
BoardPage page(Tx& tx, std::int64_t page_number);

// Every account's place held in memory, in step with the database through `rank_changes`. The
// database stays the source of truth: a request whose snapshot is a little older than the copy is
// answered by undoing the copy's latest changes in the sum; one the copy cannot match (far older,
// or past the log's kept part) is counted in the database instead.
class RankIndex {
  public:
    RankIndex();
    ~RankIndex();

    // 1 for the first place, as `tx` sees the places.
    std::int64_t rank_of(Tx& tx, Place place);
    // The rank from the copy alone; nothing when the copy cannot match this snapshot.
    std::optional<std::int64_t> rank_in_memory(Tx& tx, Place place);
    // A leaderboard page as `tx` sees the places, its first place found in the copy when the copy
    // holds this snapshot.
    BoardPage page(Tx& tx, std::int64_t page_number);
    // Off the request path: loads the copy (every account's place) when it is missing or has fallen
    // behind the kept log, follows the log otherwise, and drops log entries no copy should need.
    void refresh(Database& db);

  private:
    class Places;
    // Brings the copy to `version` from the log; false when the log no longer holds the way there.
    bool catch_up(Tx& tx, std::int64_t version);
    template <class Read> auto read_copy(Tx& tx, std::int64_t version, Read read) -> decltype(read());
    static void forget_old_changes(Database& db);

    std::shared_mutex mutex_; // shared while ranking, alone while the copy changes
    struct Change {
        std::optional<Place> from;
        Place to;
    };
    std::optional<std::int64_t> rank_from_copy(Place place, std::int64_t version) const;

    std::unique_ptr<Places> places_; // null until loaded, or once it cannot follow the log
    std::int64_t version_ = 0;       // the last log entry the copy holds
    std::deque<Change> recent_;      // the copy's latest changes, the newest last
};

} // namespace ok::service::ranking
