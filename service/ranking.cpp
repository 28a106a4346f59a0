#include "service/ranking.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace ok::service::ranking {
namespace {

// Takes `count` accounts out of one block of a score. Neither statement's answer is needed, so on
// PostgreSQL both travel with the next statement that has one.
void leave(Tx& tx, std::int64_t score, std::int64_t block, std::int64_t count) {
    tx.query("UPDATE score_blocks SET n = n - $3 WHERE score = $1 AND block = $2", score, block, count);
    tx.query("DELETE FROM score_blocks WHERE score = $1 AND block = $2 AND n = 0", score, block);
}

// Adds `count` accounts at a score; returns the first of their consecutive arrival positions.
std::int64_t arrive(Tx& tx, std::int64_t score, std::int64_t count) {
    // next_pos less the count just added is the first new position: from 1020, ten arrivals get
    // 1020 to 1029 and leave next_pos at 1030. The statement also locks the score's row until the
    // transaction ends, so concurrent arrivals get separate ranges.
    Rows r = tx.query("INSERT INTO score_counts (score, n, next_pos) VALUES ($1, $2, $2) "
                      "ON CONFLICT (score) DO UPDATE SET n = score_counts.n + excluded.n, "
                      "next_pos = score_counts.next_pos + excluded.n RETURNING next_pos - $2",
                      score, count);
    std::int64_t first = r.at(0).integer(0);
    for (std::int64_t pos = first; pos < first + count;) {
        std::int64_t block = pos / block_size;
        // Cuts the range at block borders: positions 1020 to 1029 add 4 to block 0 and 6 to block
        // 1.
        std::int64_t in_block = std::min(first + count, (block + 1) * block_size) - pos;
        tx.query("INSERT INTO score_blocks (score, block, n) VALUES ($1, $2, $3) "
                 "ON CONFLICT (score, block) DO UPDATE SET n = score_blocks.n + excluded.n",
                 score, block, in_block);
        pos += in_block;
    }
    return first;
}

// Columns are read by number, so a query passed here must select id, name, score, wins and losses
// in that order.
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

// Numbered from the counter row, whose lock the transaction holds to its commit: a snapshot that
// sees an entry sees every entry before it. On PostgreSQL both statements travel with the
// transaction's next one that returns rows, so the lock is held for moments only.
void log_change(Tx& tx, std::optional<Place> from, Place to) {
    Value score_from, pos_from; // none for a new account
    if (from) {
        score_from = from->score;
        pos_from = from->pos;
    }
    tx.query("UPDATE meta SET value = value + 1 WHERE key = 'rank_version'");
    tx.query(
        "INSERT INTO rank_changes (version, score_from, pos_from, score_to, pos_to) VALUES ((SELECT value "
        "FROM meta WHERE key = 'rank_version'), $1, $2, $3, $4)",
        score_from, pos_from, to.score, to.pos);
}

std::int64_t latest_change(Tx& tx) {
    return tx.query("SELECT COALESCE(MAX(version), 0) FROM rank_changes").at(0).integer(0);
}

// Log entries kept for copies that fell behind; one further behind loads every place again.
constexpr std::int64_t kept_changes = 200'000;
// Changes a copy can undo for a request whose snapshot is older than the copy.
constexpr std::size_t recent_kept = 4096;

} // namespace

std::int64_t enter(Tx& tx, std::int64_t score) {
    std::int64_t pos = arrive(tx, score, 1);
    log_change(tx, std::nullopt, {score, pos});
    return pos;
}

void apply(Tx& tx, std::vector<ScoreChange> changes, SameScore same) {
    auto moves = [same](const ScoreChange& c) {
        return same == SameScore::arrives_again || c.from.score != c.to;
    };
    std::erase_if(changes, [&](const ScoreChange& c) {
        return !moves(c) && c.wins_added == 0 && c.losses_added == 0 && !c.report;
    });
    // The count rows each score needs, visited in ascending score order (the lock order), leaving
    // before arriving; changes of one score are counted together, so a large batch costs a few
    // statements a score and one a change.
    struct ScoreWork {
        std::map<std::int64_t, std::int64_t> leaving_per_block;
        std::vector<std::size_t> arriving;
    };
    std::map<std::int64_t, ScoreWork> scores;
    std::vector<Place> new_place(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        new_place[i] = changes[i].from;
        if (!moves(changes[i])) continue;
        ++scores[changes[i].from.score].leaving_per_block[changes[i].from.pos / block_size];
        scores[changes[i].to].arriving.push_back(i);
    }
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
            new_place[change] = {score, pos++};
    }
    // One write a row: on PostgreSQL each row version costs an entry in every index over a changed
    // column, and the leaderboard's index covers both the place and the record.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const ScoreChange& c = changes[i];
        tx.query("UPDATE accounts SET score = $1, score_pos = $2, wins = wins + $3, losses = losses + $4, "
                 "last_report = COALESCE($6, last_report) WHERE id = $5",
                 new_place[i].score, new_place[i].pos, c.wins_added, c.losses_added, c.account_id,
                 c.report ? Value{*c.report} : Value{});
        if (moves(c)) log_change(tx, c.from, new_place[i]);
    }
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
    // Rounds up, with at least one page: 0 and 10 accounts give 1 page, 11 give 2.
    return std::max<std::int64_t>(1, (accounts + board_page_size - 1) / board_page_size);
}

namespace {

// The page's rows, from its first place on.
std::vector<BoardRow> rows_from(Tx& tx, Place first) {
    std::vector<BoardRow> rows =
        board_rows(tx.query("SELECT id, name, score, wins, losses FROM accounts "
                            "WHERE score = $1 AND score_pos >= $2 ORDER BY score_pos LIMIT $3",
                            first.score, first.pos, board_page_size));
    if (static_cast<std::int64_t>(rows.size()) < board_page_size) {
        auto more =
            board_rows(tx.query("SELECT id, name, score, wins, losses FROM accounts WHERE score < $1 "
                                "ORDER BY score DESC, score_pos ASC LIMIT $2",
                                first.score, board_page_size - static_cast<std::int64_t>(rows.size())));
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// Index of a page's first row; nothing for a page outside 1..page_count.
std::optional<std::int64_t> first_index(std::int64_t page_number, std::int64_t pages) {
    if (page_number < 1 || page_number > pages) return std::nullopt;
    return (page_number - 1) * board_page_size;
}

} // namespace

BoardPage page(Tx& tx, std::int64_t page_number) {
    // One read of the score counts gives both the page count and the way to the page.
    Rows scores = tx.query("SELECT score, n FROM score_counts WHERE n > 0 ORDER BY score DESC");
    std::int64_t accounts = 0;
    for (const Row& s : scores)
        accounts += s.integer(1);
    BoardPage out{{}, page_count(accounts)};
    std::optional<std::int64_t> index = first_index(page_number, out.page_count);
    if (!index) return out;
    if (std::optional<Place> first = place_at(tx, scores, *index)) out.rows = rows_from(tx, *first);
    return out;
}

// Places by score, highest first; within a score, the positions held in each block of
// `block_size` positions, in order. Scores sit side by side in one array: a rank walks the higher
// ones, and new score values are rare.
class RankIndex::Places {
  public:
    void add(Place p) {
        auto it = find(p.score);
        if (it == scores_.end() || it->score != p.score) {
            Score fresh;
            fresh.score = p.score;
            it = scores_.insert(it, std::move(fresh));
        }
        Score& s = *it;
        std::size_t b = block_of(p.pos);
        if (b >= s.blocks.size()) s.blocks.resize(b + 1);
        std::vector<std::int64_t>& block = s.blocks[b];
        block.insert(std::upper_bound(block.begin(), block.end(), p.pos), p.pos);
        ++s.count;
        ++total_;
    }

    // False when the place is not held: the copy no longer matches the database.
    bool remove(Place p) {
        auto it = find(p.score);
        std::size_t b = block_of(p.pos);
        if (it == scores_.end() || it->score != p.score || b >= it->blocks.size()) return false;
        std::vector<std::int64_t>& block = it->blocks[b];
        auto at = std::lower_bound(block.begin(), block.end(), p.pos);
        if (at == block.end() || *at != p.pos) return false;
        block.erase(at);
        --total_;
        if (--it->count == 0) scores_.erase(it);
        return true;
    }

    std::int64_t size() const { return total_; }

    // The place at 0-based `index` in rank order.
    std::optional<Place> at(std::int64_t index) const {
        for (const Score& s : scores_) {
            if (index >= s.count) {
                index -= s.count;
                continue;
            }
            for (const std::vector<std::int64_t>& block : s.blocks) {
                const auto held = static_cast<std::int64_t>(block.size());
                if (index < held) return Place{s.score, block[static_cast<std::size_t>(index)]};
                index -= held;
            }
        }
        return std::nullopt;
    }

    // The accounts ranked before `p`.
    std::int64_t before(Place p) const {
        std::int64_t n = 0;
        auto it = scores_.begin();
        for (; it != scores_.end() && it->score > p.score; ++it)
            n += it->count;
        if (it == scores_.end() || it->score != p.score) return n;
        std::size_t b = std::min(block_of(p.pos), it->blocks.size());
        for (std::size_t earlier = 0; earlier < b; ++earlier)
            n += static_cast<std::int64_t>(it->blocks[earlier].size());
        if (b < it->blocks.size()) {
            const std::vector<std::int64_t>& block = it->blocks[b];
            n += std::lower_bound(block.begin(), block.end(), p.pos) - block.begin();
        }
        return n;
    }

  private:
    struct Score {
        std::int64_t score = 0;
        std::int64_t count = 0;
        std::vector<std::vector<std::int64_t>> blocks;
    };

    static std::size_t block_of(std::int64_t pos) { return static_cast<std::size_t>(pos / block_size); }

    // The first score not above `score`.
    std::vector<Score>::iterator find(std::int64_t score) {
        return std::partition_point(scores_.begin(), scores_.end(),
                                    [&](const Score& s) { return s.score > score; });
    }

    std::vector<Score> scores_;
    std::int64_t total_ = 0;
};

RankIndex::RankIndex() = default;
RankIndex::~RankIndex() = default;

std::int64_t RankIndex::rank_of(Tx& tx, Place place) {
    if (std::optional<std::int64_t> rank = rank_in_memory(tx, place)) return *rank;
    return ranking::rank_of(tx, place);
}

BoardPage RankIndex::page(Tx& tx, std::int64_t page_number) {
    std::int64_t version = latest_change(tx);
    struct Found {
        BoardPage page;
        std::optional<Place> first;
    };
    // The copy does not go back in time for a page: an older snapshot counts in the database.
    std::optional<Found> found = read_copy(tx, version, [&]() -> std::optional<Found> {
        if (!places_ || version != version_) return std::nullopt;
        Found f{{{}, page_count(places_->size())}, std::nullopt};
        if (std::optional<std::int64_t> index = first_index(page_number, f.page.page_count))
            f.first = places_->at(*index);
        return f;
    });
    if (!found) return ranking::page(tx, page_number);
    if (found->first) found->page.rows = rows_from(tx, *found->first);
    return std::move(found->page);
}

std::optional<std::int64_t> RankIndex::rank_in_memory(Tx& tx, Place place) {
    std::int64_t version = latest_change(tx);
    return read_copy(tx, version, [&] { return rank_from_copy(place, version); });
}

// `read` of the copy as it is, under the shared lock; when that finds nothing, once more with the copy
// brought up to `version` if it is behind (another request may have brought it there meanwhile).
template <class Read> auto RankIndex::read_copy(Tx& tx, std::int64_t version, Read read) -> decltype(read()) {
    {
        std::shared_lock lock(mutex_);
        if (auto found = read()) return found;
    }
    std::lock_guard lock(mutex_);
    if (!places_ || (version > version_ && !catch_up(tx, version))) return std::nullopt;
    return read();
}

// The copy at `version`: as it is, or with its latest changes undone when `version` is a little
// older; nothing when the copy is older still, or newer.
std::optional<std::int64_t> RankIndex::rank_from_copy(Place place, std::int64_t version) const {
    if (!places_ || version > version_ || version_ - version > static_cast<std::int64_t>(recent_.size()))
        return std::nullopt;
    auto before = [&](Place x) {
        return x.score > place.score || (x.score == place.score && x.pos < place.pos);
    };
    std::int64_t above = places_->before(place);
    for (auto it = recent_.end() - (version_ - version); it != recent_.end(); ++it)
        above += (it->from && before(*it->from) ? 1 : 0) - (before(it->to) ? 1 : 0);
    return above + 1;
}

bool RankIndex::catch_up(Tx& tx, std::int64_t version) {
    Rows changes = tx.query("SELECT score_from, pos_from, score_to, pos_to FROM rank_changes "
                            "WHERE version > $1 AND version <= $2 ORDER BY version",
                            version_, version);
    // Entries are numbered without gaps: fewer means the log's old part is gone.
    bool followed = static_cast<std::int64_t>(changes.size()) == version - version_;
    for (std::size_t i = 0; followed && i < changes.size(); ++i) {
        const Row& c = changes[i];
        Change change{std::nullopt, {c.integer(2), c.integer(3)}};
        if (!c.is_null(0)) change.from = Place{c.integer(0), c.integer(1)};
        followed = !change.from || places_->remove(*change.from);
        if (!followed) break;
        places_->add(change.to);
        recent_.push_back(change);
        if (recent_.size() > recent_kept) recent_.pop_front();
    }
    if (!followed) {
        places_.reset();
        recent_.clear();
        return false;
    }
    version_ = version;
    return true;
}

void RankIndex::refresh(Database& db) {
    bool loaded = db.read([&](Tx& tx) {
        std::int64_t version = latest_change(tx);
        std::lock_guard lock(mutex_);
        return places_ && (version <= version_ || catch_up(tx, version));
    });
    if (!loaded)
        db.read([&](Tx& tx) {
            std::int64_t version = latest_change(tx);
            auto fresh = std::make_unique<Places>();
            for (const Row& r : tx.query("SELECT score, score_pos FROM accounts"))
                fresh->add({r.integer(0), r.integer(1)});
            std::lock_guard lock(mutex_);
            if (!places_ || version_ < version) {
                places_ = std::move(fresh);
                version_ = version;
                recent_.clear();
            }
        });
    forget_old_changes(db);
}

void RankIndex::forget_old_changes(Database& db) {
    bool too_many = db.read([](Tx& tx) {
        Rows r = tx.query("SELECT COALESCE(MAX(version) - MIN(version), 0) FROM rank_changes");
        return r.at(0).integer(0) >= kept_changes;
    });
    if (too_many)
        db.write([](Tx& tx) {
            tx.query("DELETE FROM rank_changes WHERE version <= (SELECT MAX(version) FROM rank_changes) - $1",
                     kept_changes);
        });
}

} // namespace ok::service::ranking
