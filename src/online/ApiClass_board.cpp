// Leaderboards, the player's statistics, the season and the leaver penalty.
#include "online/ApiClass_.hpp"

#include "online/service_address.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

#include <charconv>
#include <cmath>

namespace ok {

namespace {

// Rows are numbered from 0, so the short board fills nick_0 to nick_6 and puan_0 to puan_6.
constexpr int kShortBoardRows = 7;
constexpr int kFullBoardRows = 10;

// The bracketed code switches the label's colour and [-] switches it back, so text appended after
// the result keeps its normal colour.
std::string gold(const std::string& text) {
    return "[ffcc00]" + text + "[-]";
}

} // namespace

void ApiClass_::requestBoardPage(int page, std::string handler) {
    // A page below 1 (before the first statistics reply) is sent as it is; the service answers it.
    request("getBoard",
            {{"user_id", store().getString("myUserID"), AddressPart::Kind::Digits},
             {"page", std::to_string(page), AddressPart::Kind::Encoded},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            std::move(handler));
}

void ApiClass_::updateLastInfoStatus() {
    requestStatistics();
}

void ApiClass_::leaderBoard(const JsonNode& reply) {
    shortBoard(reply, true);
}

void ApiClass_::leaderBoard_2(const JsonNode& reply) {
    shortBoard(reply, false);
}

// Both short board handlers end here and differ only in what they log. A missing status is an
// empty optional, which also compares unequal to 1, so it is refused like a failure and then told
// apart for the log.
void ApiClass_::shortBoard(const JsonNode& reply, bool logged) {
    std::optional<int> status = reply.member("status").integer();
    if (status != 1) {
        if (logged && status) log::info("leaderboard gelirken fail oldu.");
        if (!status) log::warn("leaderBoard: the reply has no integer status");
        return;
    }
    if (logged) log::info("leaderboard geldi");
    const JsonNode users = reply.member("users");
    for (int r = 0; r < kShortBoardRows; ++r) {
        const JsonNode row = users.at(static_cast<size_t>(r));
        std::optional<std::string> name = row.member("username").text();
        std::optional<std::string> score = row.member("score").text();
        // Rows are written as they are read. If row 5 lacks a name or a score, rows 0 to 4 already
        // show the new reply, rows 5 and 6 keep their old text and lastPage is not updated.
        if (!name || !score) {
            log::warn("leaderBoard: abandoned at row " + std::to_string(r));
            return;
        }
        setText("nick_" + std::to_string(r), *name);
        setText("puan_" + std::to_string(r), *score);
    }
    // This count is the upper limit for LeaderBoardFullStartNext; the full board's own handler
    // does not set it.
    if (std::optional<int> pages = parsedInt(reply.member("page_count")))
        lastPage = *pages;
    else
        log::warn("leaderBoard: abandoned at page_count");
}

void ApiClass_::getMyInfo(const JsonNode& reply) {
    if (reply.member("status").integer() != 1) return;
    log::info("getMyInfo geldi");
    std::optional<int> userStatus = reply.member("user_status").integer();
    if (!userStatus) {
        log::warn("getMyInfo: abandoned at user_status");
        return;
    }
    const std::vector<AddressPart> identity = {
        {"user_id", store().getString("myUserID"), AddressPart::Kind::Digits},
        {"phone_id", store().getString("phone_id"), AddressPart::Kind::Device},
        {"hash", store().getString("currentHash"), AddressPart::Kind::Token}};
    // With status 0 the figures are shown at once. With status 1 they are left alone, because the
    // penalty is about to change them; givePenaltyForLeavers fetches them again afterwards. Any
    // other value does nothing.
    if (*userStatus == 0) {
        log::info("sorun yok. Success login");
        // Unreadable statistics end the chain here, so the season is not requested either.
        if (!fillStatistics(reply)) return;
        request("getSeasonInfo", identity, "getSeasonInfo");
    } else if (*userStatus == 1) {
        log::info("daha once macdan kacmis. -25 penalty");
        request("penalty", identity, "givePenaltyForLeavers");
        request("getSeasonInfo", identity, "getSeasonInfo");
    }
}

void ApiClass_::getMyInfo_2(const JsonNode& reply) {
    // This handler ignores user_status, so the refresh after a penalty cannot ask for another
    // penalty.
    if (reply.member("status").integer() == 1) fillStatistics(reply);
}

// All figures are read before the first is shown, so the win, loss, score and rank lines change
// together or not at all. The nickname comes from the store and is set either way.
bool ApiClass_::fillStatistics(const JsonNode& reply) {
    std::optional<std::string> win = reply.member("win").text();
    std::optional<std::string> loss = reply.member("loss").text();
    std::optional<std::string> scoreText = reply.member("score").text();
    // Score and position are read twice: the text is shown as the service wrote it, the number is
    // kept for calculation. A parsed number implies that its text exists, so testing the number is
    // enough.
    std::optional<int> score = parsedInt(reply.member("score"));
    std::optional<std::string> positionText = reply.member("position").text();
    std::optional<int> position = parsedInt(reply.member("position"));
    setText("myNick", store().getString("myUserNickName"));
    if (!win || !loss || !score || !position) {
        log::warn("getMyInfo: abandoned while filling the statistics");
        return false;
    }
    setText("myWinCount", "WIN: " + gold(*win));
    setText("myLossCount", "LOSS: " + gold(*loss));
    setText("myinfoPoint", "POINT: " + gold(*scoreText));
    store().setString("myCurrentMultiplayerScore", *scoreText);
    myCurrentlyScore = *score;
    setText("myinfoRanking", "RANK: " + gold(*positionText));
    // LeaderBoardFullStart works out its opening page from this rank.
    myCurrentlyRank = *position;
    return true;
}

void ApiClass_::getSeasonInfo(const JsonNode& reply) {
    if (reply.member("status").integer() != 1) return;
    std::optional<std::string> season = reply.member("season").text();
    std::optional<int> daysLeft = reply.member("days_left").integer();
    if (!season || !daysLeft) {
        log::warn("getSeasonInfo: abandoned");
        return;
    }
    setText("whichSeason", "SEASON " + gold(*season));
    // One is added so that the current day counts: a days_left of 0 shows 1, and 4 shows 5.
    setText("howManyDaysLeft", gold(std::to_string(*daysLeft + 1)));
}

void ApiClass_::givePenaltyForLeavers(const JsonNode& reply) {
    if (reply.member("status").integer() != 1) {
        log::info("ceza verilirken sorun oluştu.");
        return;
    }
    log::info("ceza başarıyla verildi.");
    // The figures on screen predate the penalty, so they are fetched again only once the service
    // has confirmed it.
    startRoutine(refreshAfterPenalty());
}

Routine ApiClass_::refreshAfterPenalty() {
    co_await nextFrame();
    request("getMyInfo",
            {{"user_id", store().getString("myUserID"), AddressPart::Kind::Digits},
             {"phone_id", store().getString("phone_id"), AddressPart::Kind::Device},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "getMyInfo_2");
    // Page 1 is the page the short board shows, and leaderBoard_2 fills the same rows without the
    // log lines.
    requestBoardPage(1, "leaderBoard_2");
}

// ---- The full leaderboard ----

void ApiClass_::LeaderBoardFullStart() {
    // Opens the board on the player's own page: rank 10 gives page 1 and rank 11 gives page 2.
    // Without the cast, the integer division would turn 11 / 10 into 1 before rounding up.
    currentPage = static_cast<int>(std::ceil(static_cast<double>(myCurrentlyRank) / kFullBoardRows));
    requestBoardPage(currentPage, "FullleaderBoard");
}

void ApiClass_::LeaderBoardFullStartNext() {
    if (currentPage == lastPage) return;
    // The page number changes before the request goes out, because the reply handler takes its
    // heading and its ranks from currentPage and not from the reply.
    requestBoardPage(++currentPage, "FullleaderBoard");
}

void ApiClass_::LeaderBoardFullStartPrev() {
    if (currentPage == 1) return;
    requestBoardPage(--currentPage, "FullleaderBoard");
}

void ApiClass_::FullleaderBoard(const JsonNode& reply) {
    std::optional<int> status = reply.member("status").integer();
    if (status != 1) {
        if (status) log::info("fullboard gelirken fail oldu.");
        return;
    }
    log::info("Full Leaderboard geldi");
    setText("LPage", "PAGE [FBC000FF]" + std::to_string(currentPage) + ".[-]");
    auto column = [](const char* stem, int r) { return std::string(stem) + std::to_string(r); };
    // Every row first gets placeholder text, so a reply that is abandoned halfway leaves
    // "Loading..." in the remaining rows and not the previous page's players.
    for (int r = 0; r < kFullBoardRows; ++r) {
        setText(column("Lobjs", r), "[ff0000]" + std::to_string(r) + ".[-]");
        setText(column("LNobjs", r), "Loading...");
        for (const char* stem : {"LSobjs", "LWobjs", "LLobjs"})
            setText(column(stem, r), "0");
    }
    const JsonNode users = reply.member("users");
    // A missing list counts as 0 and a longer one is cut to the ten rows the screen has. With 4
    // users, rows 0 to 3 are shown and rows 4 to 9 hidden.
    const int n = static_cast<int>(std::min<size_t>(users.count().value_or(0), kFullBoardRows));
    for (int r = 0; r < kFullBoardRows; ++r)
        for (const char* stem : {"Lobjs", "LNobjs", "LSobjs", "LWobjs", "LLobjs"})
            show(column(stem, r), r < n);
    for (int r = 0; r < n; ++r) {
        const JsonNode row = users.at(static_cast<size_t>(r));
        std::optional<std::string> name = row.member("username").text();
        std::optional<std::string> score = row.member("score").text();
        std::optional<std::string> win = row.member("win").text();
        std::optional<std::string> loss = row.member("loss").text();
        std::optional<int> isMe = row.member("is_me").integer();
        if (!name || !score || !win || !loss || !isMe) {
            log::warn("FullleaderBoard: abandoned at row " + std::to_string(r));
            return;
        }
        // Ranks follow from the page and the row: page 1, row 0 gives 10 - 9 + 0 = 1, and page 3,
        // row 4 gives 30 - 9 + 4 = 25.
        const int rank = currentPage * kFullBoardRows - 9 + r;
        const bool me = *isMe == 1;
        // The player's own row is green. The closing tag is added only where a tag was opened; the
        // rank has a colour in both cases and so always closes it.
        const std::string open = me ? "[00ff00]" : "", close = me ? "[-]" : "";
        setText(column("Lobjs", r), (me ? "[00ff00]" : "[ffffff]") + std::to_string(rank) + ".[-]");
        setText(column("LNobjs", r), open + *name + close);
        setText(column("LSobjs", r), open + *score + close);
        setText(column("LWobjs", r), open + *win + close);
        setText(column("LLobjs", r), open + *loss + close);
    }
}

} // namespace ok
