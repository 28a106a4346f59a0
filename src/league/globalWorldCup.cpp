/*
 * Drives a country league from a panel of buttons and labels. Requests for data go out through
 * `fetch`, and each reply lands in its own reader method, which checks the fields it needs before
 * it changes lists, labels or the store. The store carries the chosen country, the membership, the
 * session and whether a match is due today, and the button actions are gated on those values. The
 * day's match is a chain: `playTodayMatch` asks for a session, the reply starts the match,
 * `update` watches it, and `sendScore` posts the result with the stored session. HTTP callbacks
 * test the shared `alive_` flag before they touch the component.
 */
#include "league/globalWorldCup.hpp"

#include "league/league.hpp"
#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

#include <algorithm>

namespace ok {

namespace {

constexpr size_t kTopRows = 10;
// Must not exceed `kCountries`: `leagueReply` indexes this many rows without a further check.
constexpr size_t kTableRows = 11;
constexpr double kRefreshCooldown = 10.0;
constexpr double kBoxSeconds = 5.0;

// Exactly three capital ASCII letters: "BRA" passes, "bra" and "" do not. The code is joined to
// request addresses without escaping, so this test also keeps characters such as "&" out of them.
bool isCountryCode(std::string_view text) {
    return text.size() == 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Entries 0 to count-1 of an array reply, elements `columns` of each as text; nothing when any is
// missing, so a short or malformed reply changes nothing.
std::optional<std::vector<std::vector<std::string>>> rows(const JsonNode& reply, size_t count,
                                                          std::initializer_list<size_t> columns) {
    // Entries past `count` are ignored, so a longer reply still reads. Each inner row holds its
    // texts in the order of `columns`, not by their index in the reply.
    std::vector<std::vector<std::string>> out;
    for (size_t i = 0; i < count; ++i) {
        std::vector<std::string> row;
        for (size_t c : columns) {
            std::optional<std::string> text = reply.at(i).at(c).text();
            if (!text) return std::nullopt;
            row.push_back(*text);
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

// Binds the operation names that buttons and other components call, and the two routine names, to
// methods. `start` relies on this, as it starts `boxAlternation` by name.
void globalWorldCup::awake() {
    defineOperation(globalWorldCupOps::openWorldCupPanel, &globalWorldCup::openWorldCupPanel);
    defineOperation(globalWorldCupOps::closeWorldCupPanel, &globalWorldCup::closeWorldCupPanel);
    defineOperation(globalWorldCupOps::chooseCountryPanelOpen, &globalWorldCup::chooseCountryPanelOpen);
    defineOperation(globalWorldCupOps::chooseCountryPanelClose, &globalWorldCup::chooseCountryPanelClose);
    defineOperation(globalWorldCupOps::chooseCountry, &globalWorldCup::chooseCountry);
    defineOperation(globalWorldCupOps::joinToCup, &globalWorldCup::joinToCup);
    defineOperation(globalWorldCupOps::leaveToCup, &globalWorldCup::leaveToCup);
    defineOperation(globalWorldCupOps::refreshAllLists, &globalWorldCup::refreshAllLists);
    defineOperation(globalWorldCupOps::joinLeague, &globalWorldCup::joinLeague);
    defineOperation(globalWorldCupOps::getAllData, &globalWorldCup::getAllData);
    defineOperation(globalWorldCupOps::playTodayMatch, &globalWorldCup::playTodayMatch);
    defineRoutine(globalWorldCupRoutines::boxAlternation, &globalWorldCup::boxAlternation);
    defineRoutine(globalWorldCupRoutines::refreshCooldown, &globalWorldCup::refreshCooldown);
}

// Callbacks hold only a weak pointer to this flag, so a reply that comes later finds it false or
// gone and returns before it uses `this`.
void globalWorldCup::onDestroy() {
    *alive_ = false;
}

// The country list and the table load for everybody; the session, the match and the fixtures are
// asked for only when the store says the player has joined.
void globalWorldCup::start() {
    getAllCountries();
    getScoreBoard();
    startRoutine(globalWorldCupRoutines::boxAlternation);
    const bool member = store().getInt("isInTheCup") == 1;
    memberButtons(member);
    if (member) {
        fadePanel(currentMatchMenuWidget, 1, 0.5f);
        getAllData();
        log::info("welcome again bro");
    } else {
        fadePanel(currentMatchMenuWidget, 0, 0.25f);
    }
}

void globalWorldCup::update() {
    watchLeagueMatch();
}

// Read from the store at each call, so a newly chosen country counts from the next request on. The
// text may be no valid code yet; callers test it with `isCountryCode`.
std::string globalWorldCup::code() const {
    return store().getString("currentCountryIOC");
}

// ---- Panels and buttons ----

// Through the one panel helper: a panel faded out is deactivated, so its buttons (the country flags)
// take no presses meant for what lies beneath.
void globalWorldCup::fadePanel(Widget* widget, float alpha, float seconds) {
    if (!widget) return;
    // Only the sign of `alpha` matters here: any value above zero opens the panel, and zero closes
    // it.
    if (alpha > 0)
        panel::open(widget->gameObject(), widget, seconds);
    else
        panel::close(widget->gameObject(), widget, seconds, nullptr, seconds);
}

void globalWorldCup::setButton(Button* button, bool enabled) {
    if (!button) return;
    // Unscaled time lets the fade run even while the game's time scale is zero. The collider
    // switches at once, so a disabled button stops taking presses before its fade ends.
    fadeAlpha(*button, enabled ? 1.0f : 0.2f, 0.25f).setUpdateUnscaled(true);
    button->colliderEnabled = enabled;
}

// Joining and choosing a country are open to non-members only; leaving, refreshing and playing to
// members only. The two groups are always set together so that they stay opposite.
void globalWorldCup::memberButtons(bool member) {
    setButton(joinToCupButton, !member);
    setButton(yourCountryButton, !member);
    setButton(leaveToCupButton, member);
    setButton(refreshButton, member);
    setButton(playTodayButton, member);
}

void globalWorldCup::openWorldCupPanel() {
    fadePanel(worldCupMainPanel, 1, 0.15f);
    // The chooser opens by itself only the first time; the mark is set on showing, whether or not
    // a country is then picked.
    if (store().getInt("firstTimeChoose") == 0) {
        fadePanel(chooseCountryPanel, 1, 0.2f);
        store().setInt("firstTimeChoose", 1);
    }
}

void globalWorldCup::closeWorldCupPanel() {
    fadePanel(worldCupMainPanel, 0, 0.15f);
    fadePanel(chooseCountryPanel, 0, 0.2f);
}

void globalWorldCup::chooseCountryPanelOpen() {
    fadePanel(chooseCountryPanel, 1, 0.2f);
}

void globalWorldCup::chooseCountryPanelClose() {
    fadePanel(chooseCountryPanel, 0, 0.2f);
}

// Stores the choice and closes the chooser, but requests nothing and does not join; `joinToCup`
// loads the data for the stored code.
void globalWorldCup::chooseCountry(std::string koko) {
    if (!isCountryCode(koko)) {
        log::warn("chooseCountry: not a country code");
        return;
    }
    store().setString("currentCountryIOC", koko);
    log::info(koko);
    fadePanel(chooseCountryPanel, 0, 0.2f);
}

// Joining needs a chosen country: without one the chooser opens instead.
void globalWorldCup::joinToCup() {
    if (store().getInt("isInTheCup") != 0) return;
    if (!isCountryCode(code())) {
        chooseCountryPanelOpen();
        return;
    }
    log::info("u r in bro");
    getAllData();
    store().setInt("isInTheCup", 1);
    memberButtons(true);
    fadePanel(currentMatchMenuWidget, 1, 0.5f);
}

// The chosen country stays in the store, so joining again needs no new choice. A match flag left
// at 1 does no harm, as `playTodayMatch` tests membership first.
void globalWorldCup::leaveToCup() {
    store().setInt("isInTheCup", 0);
    if (yourStatusBar) yourStatusBar->text = "Choose Your Team !";
    memberButtons(false);
    fadePanel(currentMatchMenuWidget, 0, 0.25f);
}

// The refresh button asks again for the table and the day's match, then rests for 10 s.
void globalWorldCup::refreshAllLists() {
    // This flag holds the rest period by itself: `memberButtons(true)` may light the button again
    // within the 10 s, and a press is still ignored.
    if (!refreshClick) return;
    refreshClick = false;
    setButton(refreshButton, false);
    getScoreBoard();
    if (isCountryCode(code())) {
        getCurrentMatch();
        getMyTodayFixture();
    }
    startRoutine(globalWorldCupRoutines::refreshCooldown);
}

Routine globalWorldCup::refreshCooldown() {
    co_await wait(kRefreshCooldown);
    setButton(refreshButton, true);
    refreshClick = true;
}

// Switches the stored country and reloads its data; the membership flag and the member buttons
// stay as they are.
void globalWorldCup::joinLeague(std::string countryIOC) {
    if (!isCountryCode(countryIOC)) {
        log::warn("joinLeague: not a country code");
        return;
    }
    store().setString("currentCountryIOC", countryIOC);
    getAllData();
}

void globalWorldCup::getAllData() {
    // No continuation is passed, so the session is only stored. The requests below do not wait for
    // it.
    requestSession({});
    if (isCountryCode(code())) {
        getCurrentMatch();
        getMyTodayFixture();
    }
    getScoreBoard();
}

// Never ends by itself. The first swap comes 5 s after the start, and a full cycle of fixtures,
// then features, takes 10 s.
Routine globalWorldCup::boxAlternation() {
    for (;;) {
        co_await wait(kBoxSeconds);
        fadePanel(featuresWidget, 0, 0.3f);
        fadePanel(fullFixtureWidget, 1, 0.3f);
        co_await wait(kBoxSeconds);
        fadePanel(featuresWidget, 1, 0.3f);
        fadePanel(fullFixtureWidget, 0, 0.3f);
    }
}

// ---- Requests ----

void globalWorldCup::fetch(const std::string& path, Reader reader, const char* what) {
    HttpClient* http = engine().http();
    if (!http) return;
    // The request may outlast the component, so the callback holds a weak pointer and tests it
    // before using `this`.
    std::weak_ptr<bool> alive = alive_;
    // Copied into a string that the callback owns, so the log line does not depend on the caller's
    // pointer.
    std::string name = what;
    http->get(engine().serviceAddress() + path, [this, alive, reader, name](HttpResponse response) {
        auto live = alive.lock();
        if (!live || !*live) return;
        JsonParseResult parsed = parseJson(response.body);
        // A reader runs only when the transfer succeeded and the body is valid JSON. If the
        // transfer failed, its own error is logged rather than the parser's.
        if (!response.ok || !parsed) {
            log::info("league " + name + " failed: " + (response.ok ? parsed.error : response.error));
            return;
        }
        (this->*reader)(*parsed.document);
    });
}

void globalWorldCup::getAllCountries() {
    fetch("/export.php?countries", &globalWorldCup::countriesReply, "countries");
}

void globalWorldCup::getScoreBoard() {
    fetch("/export.php?league", &globalWorldCup::leagueReply, "league");
}

void globalWorldCup::getCurrentMatch() {
    // Tested here as well as in the callers, because this method is public and puts the code
    // straight into the address.
    if (!isCountryCode(code())) return;
    fetch("/export.php?now_playing&team=" + code(), &globalWorldCup::nowPlayingReply, "now_playing");
}

void globalWorldCup::getMyTodayFixture() {
    if (!isCountryCode(code())) return;
    fetch("/export.php?my_matches&team=" + code(), &globalWorldCup::myMatchesReply, "my_matches");
}

void globalWorldCup::requestSession(std::function<void()> then) {
    // There is one slot: a newer request replaces a continuation still waiting, even with an empty
    // one. It is filled before the request goes out, so it is ready whenever the reply arrives. A
    // failed reply leaves it in place until the next request overwrites it.
    afterSession_ = std::move(then);
    fetch("/export.php?start_match", &globalWorldCup::startMatchReply, "start_match");
}

void globalWorldCup::countriesReply(const JsonNode& reply) {
    // Column 0 is the name and column 1 the code; all 48 entries must be readable before the old
    // lists are cleared.
    auto read = rows(reply, kCountries, {0, 1});
    if (!read) {
        log::info("league countries: short or malformed reply");
        return;
    }
    countries.clear();
    countriesIOC.clear();
    for (auto& row : *read) {
        countries.push_back(row[0]);
        countriesIOC.push_back(row[1]);
    }
    // Buttons pair with countries by index, so the reply's order decides which flag each one
    // shows. The smaller size bounds the loop when the scene has fewer buttons than countries.
    for (size_t i = 0; i < std::min(countryButtons.size(), countriesIOC.size()); ++i) {
        Button* b = countryButtons[i];
        if (!b || !isCountryCode(countriesIOC[i])) continue;
        if (Transform* t = b->transform().find("CountryName"))
            if (auto* l = t->gameObject().getComponent<Label>()) l->text = countriesIOC[i];
        if (Transform* t = b->transform().find("Sprite"))
            if (auto* s = t->gameObject().getComponent<Sprite>()) s->spriteName = countriesIOC[i];
        b->gameObject().setName(countriesIOC[i]);
        // Replaces the button's whole action list, so repeated replies do not stack up calls. A
        // press then runs `chooseCountry` with this code as its argument.
        b->onClick = {{std::string(globalWorldCupOps::chooseCountry.text), countriesIOC[i]}};
    }
}

// Parsed first, then shown: a failed or short reply leaves the table as it was.
void globalWorldCup::leagueReply(const JsonNode& reply) {
    // All 48 rows are required although the labels show only the first 11, which also makes the
    // indexing below valid.
    auto read = rows(reply, kCountries, {0, 1});
    if (!read) {
        log::info("league table: short or malformed reply");
        return;
    }
    scoreBoardCountryNames.clear();
    scoreBoardCountryScores.clear();
    for (auto& row : *read) {
        scoreBoardCountryNames.push_back(row[0]);
        scoreBoardCountryScores.push_back(row[1]);
    }
    std::string top, table, points;
    // Nothing is sorted: the rank is the position in the reply. Row 1 reads "1. " and the name;
    // row 11 goes into the table but not the top ten. Names and points get one line each per row,
    // so the two labels stay level.
    for (size_t k = 1; k <= kTableRows; ++k) {
        const std::string line = std::to_string(k) + ". " + scoreBoardCountryNames[k - 1];
        if (k <= kTopRows) top += line + "\n";
        table += (k > 1 ? "\n" : "") + line;
        points += (k > 1 ? "\n" : "") + scoreBoardCountryScores[k - 1];
    }
    if (top10List) top10List->text = top;
    if (tableLabel) tableLabel->text = table;
    if (pointsLabel) pointsLabel->text = points;
}

// The session entitles its holder to submit a result: it is stored, never logged.
void globalWorldCup::startMatchReply(const JsonNode& reply) {
    std::optional<std::string> session = reply.at(0).text();
    if (!session || session->empty()) {
        log::info("league start_match: no session in the reply");
        return;
    }
    log::info("league session received");
    store().setString("sessionID", *session);
    // The slot is emptied before the call, so the continuation runs once, and a new one set during
    // the call is not lost. The session is already in the store by then.
    if (auto then = std::exchange(afterSession_, {})) then();
}

void globalWorldCup::nowPlayingReply(const JsonNode& reply) {
    std::optional<std::string> opponent = reply.at(0).text(), team = reply.at(1).text(),
                               when = reply.at(2).text();
    // 0 means the match is today and 1 that it is tomorrow. Any other number leaves labels, store
    // and opponent unchanged.
    std::optional<int> later = reply.at(3).integer();
    if (!opponent || !team || !when || !later) {
        log::info("league now_playing: short or malformed reply");
        return;
    }
    const std::string own = code();
    if (*later == 0) {
        // Slot order matters to the getters: opponent, team, time.
        currentMatchInfo = {*opponent, *team, *when};
        store().setInt("isTodayMatchAvailable", 1);
        if (yourStatusBar) yourStatusBar->text = own + " Vs. " + *opponent + "\n" + *when;
        if (currentMatchTimeonMenu) currentMatchTimeonMenu->text = *when;
    } else if (*later == 1) {
        // Slots 0 and 2 now hold whole sentences, so `getOpponentTeam` returns display text here.
        // The bare code is kept apart in `todayOpponent_`.
        currentMatchInfo = {"You're next match is tomorrow Vs. " + *opponent, *team,
                            "You have not more match today. Your next match is : " + *when};
        store().setInt("isTodayMatchAvailable", 0);
        if (yourStatusBar) yourStatusBar->text = currentMatchInfo[0];
        if (currentMatchTimeonMenu) currentMatchTimeonMenu->text = currentMatchInfo[2];
    } else {
        return;
    }
    // Set for tomorrow's match too, so it alone does not mean a match can be played;
    // `isTodayMatchAvailable` decides that.
    todayOpponent_ = *opponent;
    if (currentCountryName) currentCountryName->text = own;
    if (opponentCountryName) opponentCountryName->text = *opponent;
    if (currentCountryFlag) currentCountryFlag->spriteName = own;
    if (opponentCountryFlag) opponentCountryFlag->spriteName = *opponent;
}

void globalWorldCup::myMatchesReply(const JsonNode& reply) {
    // Seven rows of three texts are split into three parallel lists, where the same index means
    // the same match.
    auto read = rows(reply, kFixtures, {0, 1, 2});
    if (!read) {
        log::info("league my_matches: short or malformed reply");
        return;
    }
    todayFixtureMyOpponents.clear();
    todayFixtureMyTeam.clear();
    todayFixtureMyMatchTimes.clear();
    for (auto& row : *read) {
        todayFixtureMyOpponents.push_back(row[0]);
        todayFixtureMyTeam.push_back(row[1]);
        todayFixtureMyMatchTimes.push_back(row[2]);
    }
}

void globalWorldCup::sendScore(int cpuScore, int yourScore) {
    HttpClient* http = engine().http();
    if (!http || !isCountryCode(code())) return;
    // The computer's goals come first: a 3 to 1 win for the player is sent as "1-3". The session
    // is read at sending time, so the latest one stored is used.
    const FormFields form = {{"team", code()},
                             {"score", std::to_string(cpuScore) + "-" + std::to_string(yourScore)},
                             {"sess_id", store().getString("sessionID")}};
    std::weak_ptr<bool> alive = alive_;
    http->postForm(engine().serviceAddress() + "/import.php?send_score", form, [this, alive](HttpResponse r) {
        auto live = alive.lock();
        if (!live || !*live) return;
        JsonParseResult parsed = parseJson(r.body);
        std::optional<std::string> message = parsed ? parsed.document->at(0).text() : std::nullopt;
        log::info("league send_score: " + message.value_or(r.error.empty() ? "no message" : r.error));
        // Follows the response's ok flag alone; the message is only logged. The table is then
        // requested again whatever the outcome.
        lastScoreAccepted = r.ok;
        getScoreBoard();
    });
}

// ---- The day's match ----

// A fresh session first (it lasts two hours; the one from the panel's opening may be older), then a
// one-player match as the member's country against the day's opponent.
void globalWorldCup::playTodayMatch() {
    if (store().getInt("isInTheCup") != 1 || store().getInt("isTodayMatchAvailable") != 1) return;
    // The opponent is empty until a now_playing reply arrives, so this also stops a start before
    // that data is in.
    if (!isCountryCode(code()) || !isCountryCode(todayOpponent_) || leagueMatchRunning_) return;
    // Capturing `this` relies on `fetch`: the continuation runs only from a reader, and readers
    // run only while the component is alive.
    requestSession([this] { startLeagueMatch(); });
}

void globalWorldCup::startLeagueMatch() {
    Operations& ops = engine().operations();
    // Tested before anything changes, so without the start operation the panel stays open and no
    // match is marked as running.
    if (!ops.has(MainScriptOps::onePlayergo.text)) return;
    closeWorldCupPanel();
    store().setInt("isMultiplayer_", 0);
    if (badgeOwnFlag) badgeOwnFlag->spriteName = code();
    if (badgeOpponentFlag) badgeOpponentFlag->spriteName = todayOpponent_;
    if (badgeLabel) badgeLabel->text = code() + "  vs  " + todayOpponent_;
    if (leagueMatchBadge) leagueMatchBadge->gameObject().setActive(true);
    // From the next `update` on, a cleared `_1player` counts as a match left, so the operation
    // called below must have set it by then.
    leagueMatchRunning_ = true;
    log::info("league match " + code() + " vs " + todayOpponent_);
    ops.call(MainScriptOps::onePlayergo);
}

// The human plays blue, the computer red; the result goes out once, when the match has ended. A match
// left midway sends nothing.
void globalWorldCup::watchLeagueMatch() {
    if (!leagueMatchRunning_) return;
    // Looked up afresh on each frame, since the controller belongs to the scene. While none is
    // found the running mark stays, and the next frame tries again.
    Match* m = findComponent<Match>("MainObj");
    if (!m) return;
    // The end is tested before `_1player`, so a finished match still sends its result if that flag
    // has been cleared as well.
    if (m->gameEndFlag) {
        // Cleared before sending, so later frames return at the top and the result is not posted
        // twice.
        leagueMatchRunning_ = false;
        if (leagueMatchBadge) leagueMatchBadge->gameObject().setActive(false);
        sendScore(m->redTeamScore, m->blueTeamScore);
    } else if (!m->_1player) {
        leagueMatchRunning_ = false;
        if (leagueMatchBadge) leagueMatchBadge->gameObject().setActive(false);
        log::info("league match left; no result sent");
    }
}

} // namespace ok
