#include "service/ranking.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace ok::service::ranking {
namespace {

// Takes `count` accounts out of one block of a score.
void leave(Tx& tx, std::int64_t score, std::int64_t block, std::int64_t count) {
    Rows left = tx.query("UPDATE score_blocks SET n = n - $3 WHERE score = $1 AND block = $2 RETURNING n",
                         score, block, count);
    if (!left.empty() && left[0].integer(0) == 0)
        tx.query("DELETE FROM score_blocks WHERE score = $1 AND block = $2 AND n = 0", score, block);
}

// Adds `count` accounts at a score; returns the first of their consecutive arrival positions.
std::int64_t arrive(Tx& tx, std::int64_t score, std::int64_t count) {
    Rows r = tx.query("INSERT INTO score_counts (score, n, next_pos) VALUES ($1, $2, $2) "
                      "ON CONFLICT (score) DO UPDATE SET n = score_counts.n + excluded.n, "
                      "next_pos = score_counts.next_pos + excluded.n RETURNING next_pos - $2",
                      score, count);
    std::int64_t first = r.at(0).integer(0);
    for (std::int64_t pos = first; pos < first + count;) {
        std::int64_t block = pos / block_size;
        std::int64_t in_block = std::min(first + count, (block + 1) * block_size) - pos;
        tx.query("INSERT INTO score_blocks (score, block, n) VALUES ($1, $2, $3) "
                 "ON CONFLICT (score, block) DO UPDATE SET n = score_blocks.n + excluded.n",
                 score, block, in_block);
        pos += in_block;
    }
    return first;
}

std::vector<BoardRow> board_rows(Rows rows) {
    std::vector<BoardRow> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({r.integer(0), r.text(1), r.integer(2), r.integer(3), r.integer(4)});
    return out;
}

// The place of the account at 0-based `index` in rank order, found by walking the count tables
// (`scores`: the scores held, highest first, with their account counts).
std::optional<Place> place_at(Tx& tx, const Rows& scores, std::int64_t index) {
    for (const Row& s : scores) {
        std::int64_t n = s.integer(1);
        if (index >= n) {
            index -= n;
            continue;
        }
        std::int64_t score = s.integer(0);
        Rows blocks = tx.query("SELECT block, n FROM score_blocks WHERE score = $1 ORDER BY block", score);
        for (const Row& b : blocks) {
            std::int64_t bn = b.integer(1);
            if (index >= bn) {
                index -= bn;
                continue;
            }
            std::int64_t block_start = b.integer(0) * block_size;
            // Stepped to from the block's nearer end, as a rank is counted.
            Rows at = index < bn / 2
                          ? tx.query("SELECT score_pos FROM accounts WHERE score = $1 AND score_pos >= $2 "
                                     "ORDER BY score_pos LIMIT 1 OFFSET $3",
                                     score, block_start, index)
                          : tx.query("SELECT score_pos FROM accounts WHERE score = $1 AND score_pos < $2 "
                                     "ORDER BY score_pos DESC LIMIT 1 OFFSET $3",
                                     score, block_start + block_size, bn - 1 - index);
            if (at.empty()) return std::nullopt;
            return Place{score, at[0].integer(0)};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::int64_t enter(Tx& tx, std::int64_t score) {
    return arrive(tx, score, 1);
}

void apply(Tx& tx, std::vector<ScoreChange> changes, SameScore same) {
    if (same == SameScore::stays)
        std::erase_if(changes, [](const ScoreChange& c) { return c.from.score == c.to; });
    // The count rows each score needs, visited in ascending score order (the lock order), leaving
    // before arriving; changes of one score are counted together, so a large batch costs a few
    // statements a score and one a change.
    struct ScoreWork {
        std::map<std::int64_t, std::int64_t> leaving_per_block;
        std::vector<std::size_t> arriving;
    };
    std::map<std::int64_t, ScoreWork> scores;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ++scores[changes[i].from.score].leaving_per_block[changes[i].from.pos / block_size];
        scores[changes[i].to].arriving.push_back(i);
    }
    std::vector<std::int64_t> new_pos(changes.size());
    for (const auto& [score, work] : scores) {
        // The score's count row first, then its blocks: every writer locks them in that order.
        std::int64_t leaving = 0;
        for (const auto& [block, count] : work.leaving_per_block)
            leaving += count;
        if (leaving > 0) tx.query("UPDATE score_counts SET n = n - $2 WHERE score = $1", score, leaving);
        for (const auto& [block, count] : work.leaving_per_block)
            leave(tx, score, block, count);
        if (work.arriving.empty()) continue;
        std::int64_t pos = arrive(tx, score, static_cast<std::int64_t>(work.arriving.size()));
        for (std::size_t change : work.arriving)
            new_pos[change] = pos++;
    }
    for (std::size_t i = 0; i < changes.size(); ++i)
        tx.query("UPDATE accounts SET score = $1, score_pos = $2 WHERE id = $3", changes[i].to, new_pos[i],
                 changes[i].account_id);
}

std::int64_t rank_of(Tx& tx, Place place) {
    std::int64_t block = place.pos / block_size;
    std::int64_t block_start = block * block_size;
    // Above a place: the higher scores, the blocks of its score before its own, and inside its own
    // block, counted from the nearer end (half the block at most), those before it, or the block's
    // count less those from it on.
    static const std::string higher =
        "SELECT (SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE score > $1)";
    static const std::string before_it =
        higher + " + (SELECT COALESCE(SUM(n), 0) FROM score_blocks WHERE score = $1 AND block < $2)" +
        " + (SELECT COUNT(*) FROM accounts WHERE score = $1 AND score_pos >= $3 AND score_pos < $4)";
    static const std::string through_block_less_after_it =
        higher + " + (SELECT COALESCE(SUM(n), 0) FROM score_blocks WHERE score = $1 AND block <= $2)" +
        " - (SELECT COUNT(*) FROM accounts WHERE score = $1 AND score_pos >= $3 AND score_pos < $4)";
    Rows r =
        place.pos - block_start < block_size / 2
            ? tx.query(before_it, place.score, block, block_start, place.pos)
            : tx.query(through_block_less_after_it, place.score, block, place.pos, block_start + block_size);
    return r.at(0).integer(0) + 1;
}

std::int64_t account_count(Tx& tx) {
    return tx.query("SELECT COALESCE(SUM(n), 0) FROM score_counts").at(0).integer(0);
}

std::int64_t page_count(std::int64_t accounts) {
    return std::max<std::int64_t>(1, (accounts + board_page_size - 1) / board_page_size);
}

BoardPage page(Tx& tx, std::int64_t page_number) {
    // One read of the score counts gives both the page count and the way to the page.
    Rows scores = tx.query("SELECT score, n FROM score_counts WHERE n > 0 ORDER BY score DESC");
    std::int64_t accounts = 0;
    for (const Row& s : scores)
        accounts += s.integer(1);
    BoardPage out{{}, page_count(accounts)};
    if (page_number < 1 || page_number > out.page_count) return out;
    std::optional<Place> first = place_at(tx, scores, (page_number - 1) * board_page_size);
    if (!first) return out;
    std::vector<BoardRow>& rows = out.rows;
    rows = board_rows(tx.query("SELECT id, name, score, wins, losses FROM accounts "
                               "WHERE score = $1 AND score_pos >= $2 ORDER BY score_pos LIMIT $3",
                               first->score, first->pos, board_page_size));
    if (static_cast<std::int64_t>(rows.size()) < board_page_size) {
        auto more =
            board_rows(tx.query("SELECT id, name, score, wins, losses FROM accounts WHERE score < $1 "
                                "ORDER BY score DESC, score_pos ASC LIMIT $2",
                                first->score, board_page_size - static_cast<std::int64_t>(rows.size())));
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return out;
}

} // namespace ok::service::ranking
