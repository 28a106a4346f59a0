// Rooms and their online counts, the opponent search, the found-player sequence, the result report
// and the rematch request.
#include "online/ApiClass_.hpp"

#include "customization/customization.hpp"
#include "match/match.hpp"
#include "online/online.hpp"
#include "online/service_address.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

#include <algorithm>
#include <charconv>

namespace ok {

namespace {

// With the exclusive upper bound used in getOpponentUsers, these two limits give a draw of 20, 21,
// 22, 23 or 24.
constexpr int kCycledCandidatesFrom = 20; // above this online count, 20 to 24 candidates cycle
constexpr int kCycledCandidatesTo = 24;

// A team's two figures: player 1 the keeper, player 2 the forward; blue first.
struct FigureNames {
    const char* keeper;
    const char* forward;
};
constexpr FigureNames kPreviewFigures[] = {{"mpBluePlayer1Dummy", "mpBluePlayer2Dummy"},
                                           {"mpRedPlayer1Dummy", "mpRedPlayer2Dummy"}};
constexpr FigureNames kMatchPlayers[] = {{"BluePlayer1", "BluePlayer2"}, {"RedPlayer1", "RedPlayer2"}};
// The search screen's figures wear outfit 1 until the cycle of candidates reaches them.
constexpr int kWaitingOutfit = 1;

// Index shared by kPreviewFigures and kMatchPlayers, and doubled in dressMatchTeams for the end
// panel's figures, so blue has to stay first in all of them.
size_t teamIndex(bool blueTeam) {
    return blueTeam ? 0 : 1;
}

// A reply without a readable code gives an empty string, so a log line can be built from any
// refusal.
std::string codeOf(const JsonNode& reply) {
    return reply.member("code").text().value_or("");
}

} // namespace

// Side 1 is blue and every other stored value counts as red. The side is read from the store at
// each call, so a new draw of currentSide takes effect at once for labels, outfits and the end
// panel.
bool ApiClass_::playerIsBlue() const {
    return store().getInt("currentSide") == 1;
}

// ---- Online counts ----

void ApiClass_::getHourlyOnlineCount() {
    // The three requests are independent and their replies may come in any order: the number in
    // the handler name ties each reply to its room. Rooms count from 1 here and from 0 in
    // onlineCounts.
    for (int room = 1; room <= 3; ++room)
        request("getOnlineCount",
                {{"room_id", std::to_string(room), AddressPart::Kind::Digits},
                 {"phone_id", store().getString("phone_id"), AddressPart::Kind::Device},
                 {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
                "getHourlyOnlineCountNum_" + std::to_string(room));
}

// Keeps one room's count for the label and for getOpponentUsers, which uses it as the upper limit
// of candidates. A refused or unreadable reply leaves the previous label and count in place.
void ApiClass_::onlineCountReply(int room, const JsonNode& reply) {
    const std::string number = std::to_string(room + 1);
    std::optional<int> status = reply.member("status").integer();
    if (status != 1) {
        // A reply with no integer status is dropped without a log line; only a real refusal is
        // logged.
        if (status) log::info("Room Online Root sayıları gelirken olustu. Error = " + codeOf(reply));
        return;
    }
    log::info("Room Online Root " + number + " sayısı başarılı şekilde geldi.");
    std::optional<std::string> text = reply.member("online_count").text();
    std::optional<int> count = parsedInt(reply.member("online_count"));
    if (!count) {
        log::warn("getOnlineCount: abandoned at online_count");
        return;
    }
    setText("ONLINECOUNT_" + number, *text + " Online");
    onlineCounts[static_cast<size_t>(room)] = *count;
}

// ---- Entering a room and the search ----

void ApiClass_::enterRoom(int room) {
    Match* m = match();
    // Entry needs a connection, a match controller, a free spam flag and no multiplayer session in
    // progress. The flag is taken below and isMultiplayer_ is set once candidates arrive, so a
    // second press during a search does nothing.
    if (!online() || !m || !m->mpRoomEnterSpamFlag || store().getInt("isMultiplayer_") != 0) return;
    log::info("mp room 1");
    const OnlineRoom& r = kOnlineRooms[static_cast<size_t>(room)];
    // This compares against the room's entry amount and takes nothing. The fee is a separate
    // value, checked and subtracted in startGameApi.
    if (store().getInt("currentGold_") < r.entry) {
        callMain(MainScriptOps::insuffGoldOpen);
        return;
    }
    // getOpponentUsers and startGameApi look the room up again through this stored id, so it must
    // be written before the request goes out.
    store().setString("lastJoinedRoomId", std::string(r.id));
    // The counter is raised before use, so the first search is 1 and 0 stays free to mean no
    // search. Numbers are not reused, which lets a late reply or a sleeping routine tell that its
    // search has been replaced.
    activeSearch_ = ++searchCounter_;
    searchConfirmed_ = false;
    roomOfSearch_ = room;
    request("getUsers2",
            {{"user_id", store().getString("myUserID"), AddressPart::Kind::Digits},
             {"score_limit", "200", AddressPart::Kind::Digits},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "getOpponentUsers", activeSearch_, [this] { searchFailed("no candidates arrived"); });
    m->mpRoomEnterSpamFlag = false;
}

// Starts a search without going through a room: there is no gold check and lastJoinedRoomId is
// left as it was, so the reply is handled with whichever room was stored last. The side drawn here
// is drawn again when the candidates arrive.
void ApiClass_::sideDestiny() {
    store().setInt("currentSide", random().range(0, 2));
    activeSearch_ = ++searchCounter_;
    searchConfirmed_ = false;
    roomOfSearch_ = -1;
    startRoutine(ApiClass_Routines::searchingAnimation);
    showPreviewFigures(true);
    request("getUsers", {{"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "getOpponentUsers", activeSearch_, [this] { searchFailed("no candidates arrived"); });
}

// Turns the candidate list into a chosen opponent and asks the service to start the match. It
// settles how many candidates to show, copies them, draws the opponent and its outfits, sends
// startGame, then opens the search screen. The fee waits for startGameApi.
void ApiClass_::getOpponentUsers(const JsonNode& reply) {
    log::info("mac baslatilmaya calısılıyor");
    if (reply.member("status").integer() != 1) {
        log::info("rakip oyuncu datalari gelirken sorun oldu");
        searchFailed("the candidate search was refused");
        return;
    }
    const JsonNode users = reply.member("users");
    const size_t received = users.count().value_or(0);
    log::info("rakip oyuncu datalari geldi. Count = " + std::to_string(received));

    // The pointer's distance from the start of kOnlineRooms is the room's index, the same index
    // onlineCounts uses. With an unknown room id, oppCount keeps its value from the previous
    // search.
    const OnlineRoom* room = onlineRoom(store().getString("lastJoinedRoomId"));
    if (room) {
        int rule = onlineCounts[static_cast<size_t>(room - kOnlineRooms.data())];
        // Example: 57 online may draw 22, and if 9 users arrived oppCount becomes 9. With 5 online
        // and 50 users, it is 5. A count of 0, which is also the value before any count has
        // arrived, ends the search below.
        if (rule > kCycledCandidatesFrom)
            rule = random().range(kCycledCandidatesFrom, kCycledCandidatesTo + 1);
        // Never more candidates than arrived, so no entry is read that is not there.
        oppCount = std::min(rule, static_cast<int>(std::min<size_t>(received, OnlineClient::kOpponentSlots)));
    }
    // Repeats the limit for the path without a known room, where oppCount is left over from an
    // earlier search and may exceed this reply.
    oppCount = std::min(oppCount, static_cast<int>(received));
    if (oppCount <= 0) {
        searchFailed("no candidate to meet");
        return;
    }
    // Read every candidate first: a malformed entry leaves the lists as they were.
    std::vector<std::array<std::string, 3>> read;
    for (int i = 0; i < oppCount; ++i) {
        const JsonNode entry = users.at(static_cast<size_t>(i));
        std::optional<std::string> id = entry.at(0).text(), name = entry.at(1).text(),
                                   score = entry.at(2).text();
        // The id must be digits because it goes into the startGame address and later into the
        // gameData pair. Name and score are only displayed, so they just have to be readable as
        // text.
        if (!id || !isDigits(*id) || !name || !score) {
            log::warn("getOpponentUsers: abandoned at candidate " + std::to_string(i));
            searchFailed("a candidate entry is malformed");
            return;
        }
        read.push_back({*id, *name, *score});
    }
    for (int i = 0; i < oppCount; ++i) {
        opponentId[static_cast<size_t>(i)] = read[static_cast<size_t>(i)][0];
        opponentName[static_cast<size_t>(i)] = read[static_cast<size_t>(i)][1];
        opponentScores[static_cast<size_t>(i)] = read[static_cast<size_t>(i)][2];
    }
    // Drawn before the request because the chosen id is part of it. The same index later selects
    // the name, score and outfits shown, and the opponent id in the result report.
    selectedOpponentHomeArrayId = random().range(0, oppCount);
    // The outfits are cosmetic and use the presentation generator, so these draws do not advance
    // the one that picks opponent and side. The loop also stops at the 24 entries the outfit lists
    // hold.
    if (Outfits* outfits = findComponent<Outfits>("MainObj"))
        for (int i = 0; i < std::min<int>(oppCount, static_cast<int>(oppFoundedForms1.size())); ++i) {
            oppFoundedForms1[static_cast<size_t>(i)] = presentationRandom().range(0, outfits->outfitCount());
            oppFoundedForms2[static_cast<size_t>(i)] = presentationRandom().range(0, outfits->outfitCount());
        }
    // confirmedSequence reads this count back to know how many candidates to cycle through.
    store().setInt("WhichOppFound_", oppCount);

    request("startGame",
            {{"user_id", store().getString("myUserID"), AddressPart::Kind::Digits},
             {"other_user", opponentId[static_cast<size_t>(selectedOpponentHomeArrayId)],
              AddressPart::Kind::Digits},
             {"phone_id", store().getString("phone_id"), AddressPart::Kind::Device},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "startGameApi", activeSearch_, [this] { searchFailed("the match start was not confirmed"); });

    callMain(MainScriptOps::openRoomsButtonOutMulti);
    callMain(MainScriptOps::openStartMatchButtonIn);
    if (Match* m = match()) m->inMultiOppSearching = true;
    show("searchCancelButton", true);
    store().setInt("isMultiplayer_", 1);
    store().setInt("whichMultiplayer", 1);
    // Gives 0 or 1. It has to be settled before showOwnSide and the background colour below, since
    // both depend on playerIsBlue.
    store().setInt("currentSide", random().range(0, 2));
    // sideDestiny may already have started this animation; stopping it first keeps two copies from
    // running on the same label.
    stopRoutine(ApiClass_Routines::searchingAnimation);
    startRoutine(ApiClass_Routines::searchingAnimation);
    showPreviewFigures(true);
    showOwnSide();
    if (Widget* bg = widget("startingMultiplayerMatchBackground_"))
        bg->color = playerIsBlue() ? Color{52 / 255.0f, 164 / 255.0f, 201 / 255.0f, 1}
                                   : Color{227 / 255.0f, 56 / 255.0f, 56 / 255.0f, 1};
}

// A search that cannot go on closes: the rooms can be entered again and no gold has been taken.
void ApiClass_::searchFailed(std::string_view why) {
    // A failure that arrives after the search was left or has led into a match does nothing, so it
    // cannot open the error panel or reset the multiplayer state.
    if (activeSearch_ == 0) return;
    log::info(std::string("search ended: ") + std::string(why));
    closeSearch();
    callMain(MainScriptOps::serverErrorOccurredFirstIn);
}

// The player can leave only until startGameApi confirms. After that the fee is taken and the match
// is recorded, so the search has to run through to the match.
void ApiClass_::cancelSearch() {
    if (activeSearch_ == 0 || searchConfirmed_) return;
    log::info("search left");
    closeSearch();
}

// Common end of a failed or abandoned search. Clearing activeSearch_ makes confirmedSequence
// return after its current wait and leaves pending replies of this search without a current
// search. The room flag and isMultiplayer_ are released so that enterRoom accepts a press again.
void ApiClass_::closeSearch() {
    activeSearch_ = 0;
    searchConfirmed_ = false;
    stopRoutine(ApiClass_Routines::searchingAnimation);
    stopRoutine(ApiClass_Routines::playerFoundAnimation);
    Match* m = match();
    // Tested before the flag is cleared: the panel slides out only if getOpponentUsers had brought
    // it in. A search that failed earlier has no panel to close.
    if (m && m->inMultiOppSearching) callMain(MainScriptOps::openStartMatchButtonOut);
    if (m) {
        m->inMultiOppSearching = false;
        m->mpRoomEnterSpamFlag = true;
    }
    store().setInt("isMultiplayer_", 0);
}

void ApiClass_::showOwnSide() {
    const std::string own = playerIsBlue() ? "Blue" : "Red";
    const std::string nick = store().getString("myUserNickName");
    setPair(own + "NickSearchingPlayer_mp", nick);
    setPair(own + "Rank_mp", store().getString("myCurrentMultiplayerScore"));
    showMatchName(own, nick);
    dressPreview(playerIsBlue(), ownOutfits());
}

// Fills the side opposite the player's with candidate index, which must be below oppCount. Only
// labels and figures change; the opponent already drawn stays the same.
void ApiClass_::showCandidate(int index) {
    const std::string other = playerIsBlue() ? "Red" : "Blue";
    const size_t i = static_cast<size_t>(index);
    setPair(other + "NickSearchingPlayer_mp", opponentName[i]);
    showMatchName(other, opponentName[i]);
    setPair(other + "Rank_mp", opponentScores[i]);
    dressPreview(!playerIsBlue(), candidateOutfits(index));
}

// The match's name label over a team ("Blue" or "Red"): the online match is played under the names.
void ApiClass_::showMatchName(const std::string& team, const std::string& name) {
    if (Label* l = findComponent<Label>("playerinfo_" + team)) l->text = name;
}

// ---- Outfits ----

// The player's team wears its confirmed outfits as the customise screen puts them on: the pivot slot
// on the forward, the guard slot on the keeper.
ApiClass_::TeamOutfits ApiClass_::ownOutfits() const {
    // The order follows TeamOutfits, keeper before forward. Swapping the two values would dress
    // each figure in the other's outfit.
    return {store().getInt("sira_blueguard"), store().getInt("sira_bluepivot")};
}

ApiClass_::TeamOutfits ApiClass_::candidateOutfits(int index) const {
    const size_t i = static_cast<size_t>(index);
    // Candidates beyond the outfit lists wear outfit 0 instead of reading past the end.
    if (i >= oppFoundedForms1.size()) return {0, 0};
    return {oppFoundedForms1[i], oppFoundedForms2[i]};
}

// Either figure may be null and is then skipped, so a scene or panel that lacks one still gets the
// other dressed.
void ApiClass_::dressPair(GameObject* keeper, GameObject* forward, bool blueTeam, TeamOutfits outfits) {
    const Outfits* catalogue = findComponent<Outfits>("MainObj");
    if (!catalogue) return;
    if (keeper) catalogue->dressFigure(*keeper, blueTeam, outfits.keeper);
    if (forward) catalogue->dressFigure(*forward, blueTeam, outfits.forward);
}

void ApiClass_::dressPreview(bool blueTeam, TeamOutfits outfits) {
    const FigureNames& names = kPreviewFigures[teamIndex(blueTeam)];
    dressPair(part(names.keeper), part(names.forward), blueTeam, outfits);
}

void ApiClass_::showPreviewFigures(bool shown) {
    for (const FigureNames& names : kPreviewFigures)
        for (const char* name : {names.keeper, names.forward})
            show(name, shown);
}

// The match's players and the end panel's figures: the player's team in its outfits, the other in
// the drawn opponent's.
void ApiClass_::dressMatchTeams() {
    const TeamOutfits own = ownOutfits();
    const TeamOutfits opponent = candidateOutfits(selectedOpponentHomeArrayId);
    Match* m = match();
    for (bool blueTeam : {true, false}) {
        const TeamOutfits outfits = blueTeam == playerIsBlue() ? own : opponent;
        const FigureNames& players = kMatchPlayers[teamIndex(blueTeam)];
        dressPair(find(players.keeper), find(players.forward), blueTeam, outfits);
        if (m) {
            // The end panel's figures lie in the order blue keeper, blue forward, red keeper, red
            // forward. Blue therefore starts at 0 and red at 2.
            const size_t first = 2 * teamIndex(blueTeam);
            dressPair(m->dummiesForMPEnd[first], m->dummiesForMPEnd[first + 1], blueTeam, outfits);
        }
    }
}

// The service has recorded the match: only now is the fee taken.
void ApiClass_::startGameApi(const JsonNode& reply) {
    std::optional<int> status = reply.member("status").integer();
    if (status != 1) {
        log::info("oyun baslarken sorun olustu + Error = " + codeOf(reply));
        searchFailed("the match start was refused");
        return;
    }
    const OnlineRoom* room = onlineRoom(store().getString("lastJoinedRoomId"));
    const int gold = store().getInt("currentGold_");
    // The gold is read again because the check in enterRoom was made before two round trips to the
    // service. Without a known room there is no fee, and the match goes on without a charge.
    if (room && gold < room->fee) {
        searchFailed("not enough gold left for the fee");
        return;
    }
    log::info("Oyun baslatilmak için hazır. Rakip random şekilde seçilmeye çalışılıyor.");
    // From here cancelSearch refuses, which is why the cancel button is hidden with it.
    searchConfirmed_ = true;
    show("searchCancelButton", false);
    if (room) {
        store().setInt("currentGold_", gold - room->fee);
        if (Effects* fx = effectsOf(*this)) fx->PlayClick();
    }
    // Marks that one result is owed. The score is kept as it stands now so that endGameApi can
    // work out the change once the service returns the new one.
    reportPending_ = true;
    scoreBeforeReport_ = myCurrentlyScore;
    // The reset blanks the labels and outfits of both teams, so showOwnSide must come after it to
    // put the player's own side back. The other side stays blank until the first candidate is
    // shown.
    resetAllData();
    showOwnSide();
    startRoutine(confirmedSequence(activeSearch_));
}

void ApiClass_::resetAllData() {
    if (Match* m = match()) m->escCanClickable = false;
    for (const char* name :
         {"RedNickSearchingPlayer_mp", "RedRank_mp", "BlueNickSearchingPlayer_mp", "BlueRank_mp"})
        setPair(name, "");
    for (bool blueTeam : {true, false})
        dressPreview(blueTeam, {kWaitingOutfit, kWaitingOutfit});
    setRematchButton(true);
}

// Plays the reveal and then starts the match. It carries its own search number and compares it
// after every wait, so a sequence whose search has ended stops before touching the screen. With 3
// candidates the drawn opponent appears after 3 x 0.2 + 0.25 = 0.85 seconds, with 24 after 5.05.
Routine ApiClass_::confirmedSequence(std::uint64_t search) {
    const int cycled = store().getInt("WhichOppFound_");
    for (int i = 0; i < cycled; ++i) {
        co_await wait(0.2);
        if (search != activeSearch_) co_return;
        showCandidate(i);
        if (Effects* fx = effectsOf(*this)) fx->PlayClick();
    }
    co_await wait(0.25);
    if (search != activeSearch_) co_return;
    if (Effects* fx = effectsOf(*this)) fx->PlayClick();
    // The cycle always ends on the last candidate, so the drawn opponent has to be shown again to
    // be the one that stays.
    showCandidate(selectedOpponentHomeArrayId);
    showOwnSide();
    stopRoutine(ApiClass_Routines::searchingAnimation);
    startRoutine(ApiClass_Routines::playerFoundAnimation);
    log::info("Rakip bulundu Random.Range(3f, 5f) daha bekle. Son hazirliklar.");
    co_await wait(random().range(3.0f, 6.0f));
    if (search != activeSearch_) co_return;
    stopRoutine(ApiClass_Routines::playerFoundAnimation);
    setPair("searchingPlayer_mp", "MATCH STARTING.  ");
    log::info("Oyun baslatildi!! Rakip id = " + opponentId[static_cast<size_t>(selectedOpponentHomeArrayId)]);
    // The search ends here without closeSearch, because that would set isMultiplayer_ back to 0
    // just as the online match begins. With the number cleared, late failures and cancel presses
    // no longer reach this match.
    activeSearch_ = 0;
    showPreviewFigures(false);
    callMain(MainScriptOps::openStartMatchButtonOut);
    if (Match* m = match()) m->inMultiOppSearching = false;
    callMain(MainScriptOps::onePlayergo);
    engine().operations().callIfPresent(MainMenuScriptOps::arrowActivatorTrig, store().getInt("currentSide"));
    dressMatchTeams();
}

// ---- The result report ----

void ApiClass_::endGameFunction(int isnormal) {
    const int side = store().getInt("currentSide");
    if (side != 0 && side != 1) return;
    if (!reportPending_) {
        log::debug("endGameFunction: no confirmed online match to report");
        return;
    }
    // Cleared before sending, so a second call for the same match, for instance from another way
    // of leaving it, reports nothing.
    reportPending_ = false;
    std::string goals = "0,5";
    if (isnormal == 0) {
        Match* m = match();
        if (!m) return;
        // The player's goals come first whichever side was played. With blue 3 and red 2, a red
        // player sends "2,3".
        const int own = side == 1 ? m->blueTeamScore : m->redTeamScore;
        const int other = side == 1 ? m->redTeamScore : m->blueTeamScore;
        goals = std::to_string(own) + "," + std::to_string(other);
    }
    // Same order as the goals, player before opponent. The service can only match scores to users
    // if both pairs keep it.
    const std::string pair =
        store().getString("myUserID") + "," + opponentId[static_cast<size_t>(selectedOpponentHomeArrayId)];
    // The search number is 0 because the search was over before the match began; the report must
    // not depend on one still being current.
    request("gameData",
            {{"user_ids", pair, AddressPart::Kind::DigitPair},
             {"baskets", goals, AddressPart::Kind::DigitPair},
             {"phone_id", store().getString("phone_id"), AddressPart::Kind::Device},
             {"hash", store().getString("currentHash"), AddressPart::Kind::Token}},
            "endGameApi", 0, [this] { showPointsChange(std::nullopt); });
}

void ApiClass_::endGameApi(const JsonNode& reply) {
    std::optional<int> status = reply.member("status").integer();
    if (status != 1) {
        log::info("oyun biterken sorun olustu. Error = " + codeOf(reply));
        showPointsChange(std::nullopt);
        return;
    }
    log::info("oyun basarili sekilde bitti");
    stopnetworkControl();
    std::optional<int> score = parsedInt(reply.member("score"));
    if (!score) {
        showPointsChange(std::nullopt);
        return;
    }
    // Updated before showPointsChange, which prints this value as the new total. The stored text
    // copy is what showOwnSide puts on the rank label in the next search.
    myCurrentlyScore = *score;
    store().setString("myCurrentMultiplayerScore", std::to_string(*score));
    showPointsChange(*score - scoreBeforeReport_);
}

// The online end panel's own row shows the change the service made, or that it made none.
void ApiClass_::showPointsChange(std::optional<int> change) {
    const std::string base = std::string("EndMulti") + (playerIsBlue() ? "Left" : "Right") + "Rank_mp";
    std::string text;
    if (!change)
        text = std::to_string(myCurrentlyScore) + " [ff0000](not counted)[-]";
    else if (*change >= 0)
        text = std::to_string(myCurrentlyScore) + "[00ff00] + " + std::to_string(*change) + "[-]";
    else
        text = std::to_string(myCurrentlyScore) + "[ff0000] - " + std::to_string(-*change) + "[-]";
    lastPointsText = text;
    // The label and its twin with the S suffix must carry the same text. Either may be absent;
    // lastPointsText keeps the line regardless.
    for (const std::string& name : {base, base + "S"})
        if (GameObject* o = find(name))
            if (auto* l = o->getComponent<Label>()) l->text = text;
}

// ---- Rematch request: always declined after a few seconds ----

void ApiClass_::MultiRematchRequestIncoming() {
    startRoutine(rematchRequest());
}

// Switches both the collider and the opacity, so a button that cannot be pressed also looks faded.
// Without a match controller or button it does nothing.
void ApiClass_::setRematchButton(bool usable) {
    Match* m = match();
    GameObject* o = m ? m->RematchRequestButton : nullptr;
    if (!o) return;
    if (auto* b = o->getComponent<Button>()) {
        b->colliderEnabled = usable;
        b->color = Color{1, 1, 1, usable ? 1.0f : 0.5f};
    }
}

Routine ApiClass_::rematchRequest() {
    // Draws 3 to 9 whole seconds, always fewer than the 10 the counter starts from. With 4, the
    // player sees 10, 9, 8, 7, 6 and then the refusal, so the countdown never reaches 0.
    const int waitSeconds = random().range(3, 10);
    int counter = 10;
    setText("RematchRequestLabel", "Your rematch request pending.");
    setText("RematchRequestCounter", "10.");
    show("RematchRequestLabel", true);
    show("RematchRequestCounter", true);
    // The back button stays hidden while the request is pending and returns together with the
    // result.
    show("RematchRequestBackButton", false);
    show("RematchResultLabel", false);
    setRematchButton(true);
    for (int i = 0; i < waitSeconds; ++i) {
        co_await wait(1.0);
        setText("RematchRequestCounter", std::to_string(--counter) + ".");
    }
    show("RematchRequestLabel", false);
    show("RematchRequestCounter", false);
    setText("RematchResultLabel", "The opponent has declined your rematch request.");
    show("RematchResultLabel", true);
    show("RematchRequestBackButton", true);
    // The request has been answered, so the button is switched off; resetAllData enables it again
    // when the next match is confirmed.
    setRematchButton(false);
}

void ApiClass_::RematchRequestCanceledButton() {
    callMain(MainScriptOps::RematchRequestMenuOut);
    setRematchButton(false);
}

} // namespace ok
