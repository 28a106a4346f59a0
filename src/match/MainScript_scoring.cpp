// Points, outs, the goal and out locks, the end of a match and the end panels' buttons.
#include "match/MainScript.hpp"

#include "match/GoldRewards.hpp"
#include "online/online.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

// Seconds between counting a point and acting on it: the match end, the replay and the next
// kick-off all wait in goal() for this.
constexpr float kGoalDisplay = 0.25f;
// Multiplies _timeScale rather than replacing it: with _timeScale at 1 the flash runs at 0.55.
constexpr float kGoalSlowMotion = 0.55f;
constexpr float kGoalLock = 5;
constexpr float kOutLock = 3.6f;
// Counted on the scorer's own points, not on the sum of both sides.
constexpr int kEndlessAdvertEvery = 7;
constexpr int kOnePlayerWinGold = 50;
// The scorers' stand bobs fast while they celebrate (seconds per half-bob).
constexpr float kCelebratingCrowd = 0.085f;
// A half-bob of 0.6 s is about seven times slower than the celebrating one.
constexpr float kCalmCrowd = 0.6f;

// The winner panel's pieces: where they slide in, and where they wait off screen.
constexpr Vec3 kBannerIn{0, 178, 0}, kBannerOut{0, 700, 0};
// In each pair only y differs, so the pieces slide straight up and down.
constexpr Vec3 kMenuEndIn{0, -244, 0}, kMenuEndOut{0, 803, 0};
constexpr Vec3 kRematchEndIn{0, -44, 0}, kRematchEndOut{0, 603, 0};
constexpr Vec3 kShareEndIn{0, -144, 0}, kShareEndOut{0, 701, 0};

// The operation that enters each online room, in the order of the room table.
constexpr OperationName kRoomEntries[] = {ApiClass_Ops::mpRoom_1, ApiClass_Ops::mpRoom_2,
                                          ApiClass_Ops::mpRoom_3};

} // namespace

// ---- Points ----

Routine MainScript::blueGoal_InFunction() {
    return goal(true, MatchEvent::Kind::BallGoal);
}
Routine MainScript::redGoal_InFunction() {
    return goal(false, MatchEvent::Kind::BallGoal);
}
Routine MainScript::punchGoal_InFunction(Team scorer) {
    return goal(scorer == Team::Blue, MatchEvent::Kind::PunchGoal);
}

// Scores one point and, after the display, carries out what it leads to. The score is raised
// before the first wait, so a second point in the same frame already meets the new score in the
// check below.
Routine MainScript::goal(bool blue, MatchEvent::Kind kind) {
    // Two points can land inside one goal display (both forwards punching in the same frame): the first
    // one to reach the limit decides the match, and points after it do not count.
    if (blueTeamScore >= goalThreshold || redTeamScore >= goalThreshold) co_return;
    // A reference, so the increment below reaches the member that the other routines check.
    int& score = blue ? blueTeamScore : redTeamScore;

    setCrowdSpeed(blue, kCelebratingCrowd);
    goalWidgetEnable = true;
    // Fixed before the increment and kept across the wait: with a goalThreshold of 5, the point
    // that finds the score at 4 is the deciding one, and later points cannot change that.
    const bool deciding = score + 1 == goalThreshold;
    // In a normal match each counted point plays the goal sounds, and the deciding one adds
    // PlaymacSonu(). In endless mode the deciding point stays without goal sounds.
    if (!endlessMode) {
        playGoalSounds(blue);
        if (deciding) {
            if (auto* fx = effects()) fx->PlaymacSonu();
            macBittimi = true;
        }
    } else if (!deciding) {
        playGoalSounds(blue);
    }

    ++score;
    store().setInt(blue ? "blueScorePref" : "redScorePref", score);
    showScore(blue ? blueScoreStatusLabel : redScoreStatusLabel, score);
    notify({kind, blue ? Team::Blue : Team::Red});
    // Runs beside this routine, so the flash does not lengthen the wait below.
    startRoutine(blue ? MainScriptRoutines::blueScoredPunch : MainScriptRoutines::redScoredPunch);

    co_await wait(kGoalDisplay);
    // Offline only: an online opponent's game would play on meanwhile.
    if (replayMode && store().getInt("isMultiplayer_") == 0)
        if (InstantReplay* replay = instantReplayOf(*this)) replay->playGoal(blue, kGoalDisplay);

    // Only this point's own routine ends the match, once, whatever other points the display saw.
    if (!endlessMode && !deciding) sira_Red = blue; // the conceding side kicks off next
    if (!endlessMode && deciding) {
        // Started before the panel but shown after it: endAdvert() waits first, and nothing from
        // here to the end of goal() waits again.
        startRoutine(endAdvert());
        gameEndFlag = true;
        // 0 is an offline match and 1 an online one. Another value still marks the match as ended
        // but opens no end panel.
        switch (store().getInt("isMultiplayer_")) {
        case 0:
            decidingGoalOffline(blue);
            break;
        case 1:
            MultiEnds_InFunction(blue ? 1 : 0);
            break;
        default:
            break;
        }
    }
    if (endlessMode && deciding) {
        startRoutine(endAdvert());
        gameEndFlag = true;
        // Endless mode goes straight to the winner panel, with no cup result and no gold.
        blue ? blueWins_InFunction() : redWins_InFunction();
    }
    // A side's score of 7, 14 or 21 shows an advert; the deciding point is left out because it has
    // started its own above.
    if (endlessMode && !deciding && score % kEndlessAdvertEvery == 0) startRoutine(endAdvert());
    if (gameEndFlag) stopPowerUps();

    goalWidgetEnable = false;
    log::debug(blue ? "blue goal" : "red goal");
    setCrowdSpeed(blue, kCalmCrowd);
}

// Does nothing when the scene has no Crowds on that object, so goal() can call it without a check.
void MainScript::setCrowdSpeed(bool blue, float speed) {
    if (auto* crowds = findComponent<Crowds>("PluginDeposu"))
        (blue ? crowds->blueCrowdSpeed : crowds->redCrowdSpeed) = speed;
}

void MainScript::playGoalSounds(bool blue) {
    if (auto* ball = ballEffects()) ball->PlayBasket();
    if (auto* fx = effects()) blue ? fx->playBoxBlueHurt() : fx->playBoxRedHurt();
}

// A cup result goes to Tournament, which opens the fixture in place of the winner panel. Other
// offline matches get the winner panel here.
void MainScript::decidingGoalOffline(bool blue) {
    const bool tournament = store().getInt("isThisTournamentMatch") != 0;
    if (tournament)
        // The human plays blue in a cup: blue's deciding goal is the human's win.
        callOperation(blue ? MainScriptOps::redWinsTournament_InFunction
                           : MainScriptOps::blueWinsTournament_InFunction);
    else
        blue ? blueWins_InFunction() : redWins_InFunction();
    // Paid only for blue's win in a one-player match outside a cup; a cup pays through its own
    // reward claim.
    if (blue && _1player && !_2players && !tournament)
        startRoutine(MainScriptRoutines::gainGoldAnim, kOnePlayerWinGold);
}

// The short wait lets the caller finish setting up the end panel before the advert is asked for.
Routine MainScript::endAdvert() {
    co_await wait(0.05);
    showIntAd();
}

// ---- Goal flash ----

Routine MainScript::blueScoredPunch() {
    // The tint belongs to the side that conceded, so blue's point flashes redHurt.
    return scoredFlash(redHurt);
}
Routine MainScript::redScoredPunch() {
    return scoredFlash(blueHurt);
}

// Fades the tint up to 0.7 and back to 0, each over hurtSpeed, with slow motion during the first
// half. Both speeds are worked out from _timeScale and not from the current scale, so overlapping
// flashes do not multiply into 0.55 * 0.55.
Routine MainScript::scoredFlash(Widget* tint) {
    // Read once, so that the slowing and the restoring below take the same branch even if the
    // stored value changes during the wait.
    const bool offline = store().getInt("isMultiplayer_") == 0;
    fade(tint, 0.7f, hurtSpeed);
    if (offline) time().setTimeScale(_timeScale * kGoalSlowMotion);
    co_await wait(hurtSpeed);
    fade(tint, 0, hurtSpeed);
    if (offline) time().setTimeScale(_timeScale);
}

// ---- Locks ----

void MainScript::goalFlagChangerTrigger() {
    startRoutine(MainScriptRoutines::goalFlagChanger);
}

void MainScript::autFlagChangerTrigger() {
    startRoutine(MainScriptRoutines::autFlagChanger);
}

// While canGoal is false, quitInMultiplayerGame() also ignores the press.
Routine MainScript::goalFlagChanger() {
    canGoal = false;
    co_await wait(kGoalLock);
    canGoal = true;
}

// The 3.6 s outlast the 1.8 + 1.1 = 2.9 s that aut() takes to reach the next round, so a lock
// started together with an out is still on when play resumes.
Routine MainScript::autFlagChanger() {
    canAutTrig = false;
    co_await wait(kOutLock);
    canAutTrig = true;
}

// ---- Outs ----

Routine MainScript::blueAut_InFunction() {
    return aut(true);
}
Routine MainScript::redAut_InFunction() {
    return aut(false);
}

// Plays one out from the whistle to the next round. The side passed in picks both the sprite and
// the nextRound function.
Routine MainScript::aut(bool blue) {
    notify({MatchEvent::Kind::Out, blue ? Team::Blue : Team::Red});
    if (auto* fx = effects()) fx->PlayhakemDudukKisa();
    backButtonOutFunction();
    setActive(AutPanelObj, true);
    if (GameObject* o = find("autSprite"))
        if (auto* s = o->getComponent<Sprite>()) s->spriteName = blue ? "blueAut" : "redAut";
    fade("AutPanel", 1, 0.1f);
    scaleTo("autSprite", {1, 1, 1}, 0.2f);

    co_await wait(1.8);
    // Shrinking to zero also prepares the next out, whose sprite then grows from nothing again.
    scaleTo("autSprite", {0, 0, 0}, 0.2f);
    fade("AutPanel", 0, 0.1f);
    // Deactivating at once would cut off the fade that has just started.
    deactivateLater(AutPanelObj);

    co_await wait(1.1);
    backButtonInFunction();
    blue ? nextRoundforBlue() : nextRoundforRed();
}

// ---- Winner panel ----

void MainScript::blueWins_InFunction() {
    winsPanel("BlueWins");
}
void MainScript::redWins_InFunction() {
    winsPanel("RedWins");
}

// The panel is activated before its pieces start to move. Both results share everything but the
// banner, which takes 1 s to arrive against 0.9 s for the buttons.
void MainScript::winsPanel(const char* banner) {
    setActive(endgamePanel, true);
    fade("EndGamePanel", 1, 0.7f);
    slide(banner, kBannerIn, 1, easeCurveIn);
    slide("menuButtonEndGame", kMenuEndIn, 0.9f, easeCurveIn);
    slide("rematchButtonEndGame", kRematchEndIn, 0.9f, easeCurveIn);
    slide("fbShareButtonEndGame", kShareEndIn, 0.9f, easeCurveIn);
    backButtonOutFunction();
}

// Sends out both banners, since it is not told which one was shown; the other is normally waiting
// there already. The time scale is reset too, in case a goal's slow motion is still on.
void MainScript::slideEndPanelOut() {
    time().setTimeScale(_timeScale);
    fade("EndGamePanel", 0, 0.3f);
    slide("BlueWins", kBannerOut, 0.4f, easeCurveOut);
    slide("RedWins", kBannerOut, 0.4f, easeCurveOut);
    slide("menuButtonEndGame", kMenuEndOut, 0.4f, easeCurveOut);
    slide("rematchButtonEndGame", kRematchEndOut, 0.4f, easeCurveOut);
    slide("fbShareButtonEndGame", kShareEndOut, 0.4f, easeCurveOut);
}

void MainScript::whoWins_OutFunction() {
    slideEndPanelOut();
    returnMenuinGame();
    backButtonInFunction();
}

// Like whoWins_OutFunction() but without returning to the menu, because a new round follows.
void MainScript::whoWins_OutFunctionforRematch() {
    slideEndPanelOut();
    backButtonInFunction();
}

void MainScript::rematchButtonFunction_EndGame() {
    // Comes before the cup check, so the kicks are released even when the rematch is refused.
    releaseBothKicks();
    if (store().getInt("isThisTournamentMatch") != 0) {
        callOperation(MainScriptOps::youCantRestartOpen);
        return;
    }
    deactivateLater(endgamePanel);
    requestIntAd();
    whoWins_OutFunctionforRematch();
    backButtonInFunction();
    // Last, once the end panel has been sent away.
    newRound();
}

void MainScript::faceShare() {}

// ---- Gold for a win ----

// The gold is stored with the result, before the coins fly: a game stopped in between keeps it.
Routine MainScript::gainGoldAnim(int amount) {
    GoldRewards* gold = payGold(amount);
    co_await wait(0.65);
    if (gold) gold->flyCoins(gold->endGameWinSprite, amount);
}

// Differs from gainGoldAnim() only in the sprite handed to flyCoins().
Routine MainScript::gainGoldAnimMultiEnds(int amount) {
    GoldRewards* gold = payGold(amount);
    co_await wait(0.65);
    if (gold) gold->flyCoins(gold->endGameMultiWinSprite, amount);
}

// Without a GoldRewards component the amount is added to the stored total directly, so 120 and a
// win of 50 give 170. The null returned then tells the callers to skip the coins.
GoldRewards* MainScript::payGold(int amount) {
    GoldRewards* gold = gameObject().getComponent<GoldRewards>();
    if (gold)
        gold->credit(amount);
    else
        store().setInt("currentGold_", store().getInt("currentGold_") + amount);
    return gold;
}

// ---- Online end ----

void MainScript::MultiEnds_InFunction(int winnerTeam) {
    // Called before the checks below, so the end is reported even when no verdict can be shown.
    // The 0 marks a match played out; quitInMultiplayerGame() passes 1.
    callOperation(ApiClass_Ops::endGameFunction, 0);
    if (winnerTeam != 0 && winnerTeam != 1) return;

    setActive(MultiEndGamePanel, true);
    for (GameObject* d : dummiesForMPEnd)
        setActive(d, true);
    fade("MultiEndGamePanel", 1, 0.7f);
    backButtonOutFunction();

    // Uses the same code as winnerTeam: 1 is blue and 0 is red. If blue decides the match,
    // winnerTeam is 1 and a player with side 1 has won.
    const int side = store().getInt("currentSide");
    if (side != 0 && side != 1) return;
    const bool won = winnerTeam == side;
    if (won) {
        // The prize comes from the room last joined; an id that matches no room pays nothing.
        if (const OnlineRoom* room = onlineRoom(store().getString("lastJoinedRoomId")))
            startRoutine(MainScriptRoutines::gainGoldAnimMultiEnds, room->prize);
    }
    const char* verdict = won ? "VICTORY" : "DEFEAT";
    setText("MpEndStatusText_", verdict);
    setText("MpEndStatusText_S", verdict);
    if (Label* l = label("MpEndStatusText_")) l->color = won ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
    if (Widget* bg = widget("EndMultiplayerMatchBackground_"))
        bg->color = won ? Color{0.15294118f, 0.9254902f, 0.09019608f, 1}
                        : Color{0.9137255f, 0.08627451f, 0.08627451f, 1};

    setText("LeftLastStatusEndMatch", std::to_string(blueTeamScore));
    setText("RightLastStatusEndMatch", std::to_string(redTeamScore));

    // Side 1 is blue, whose score stands on the left, so the nickname lands beside the player's
    // own score.
    const char* humanSide = side == 1 ? "Left" : "Right";
    const std::string nick = store().getString("myUserNickName");
    setText(std::string("EndMulti") + humanSide + "NickSearchingPlayer_mp", nick);
    setText(std::string("EndMulti") + humanSide + "NickSearchingPlayer_mpS", nick);
    showEndPanelRanks();
}

// The rank labels (and their twins), and the drawn opponent's side, from the online client's lists.
void MainScript::showEndPanelRanks() {
    OnlineClient* client = online();
    // Without the client the rank labels keep the text they had.
    if (!client) return;
    const bool humanLeft = store().getInt("currentSide") == 1;
    const char* human = humanLeft ? "Left" : "Right";
    const char* other = humanLeft ? "Right" : "Left";
    // Each text has a twin label whose name ends in S, such as EndMultiLeftRank_mp and
    // EndMultiLeftRank_mpS; writing only one would leave them different.
    auto setPair = [&](const std::string& base, const std::string& text) {
        setText(base, text);
        setText(base + "S", text);
    };
    // The points change is the service's answer to the report; the client writes it when it comes.
    setPair(std::string("EndMulti") + human + "Rank_mp", std::to_string(client->myCurrentlyScore) + " ...");
    const int drawn = client->selectedOpponentHomeArrayId;
    // Gives an empty text for an index outside the list: with three names, -1 and 3 both do. The
    // bounds are checked per list, as names and scores may differ in length.
    auto entry = [&](const std::vector<std::string>& list) {
        return drawn >= 0 && drawn < static_cast<int>(list.size()) ? list[static_cast<size_t>(drawn)]
                                                                   : std::string();
    };
    setPair(std::string("EndMulti") + other + "NickSearchingPlayer_mp", entry(client->opponentName));
    setPair(std::string("EndMulti") + other + "Rank_mp", entry(client->opponentScores));
}

void MainScript::MultiGoNextMatch() {
    setActive(OnlinePanel, true);
    const OnlineRoom* room = onlineRoom(store().getString("lastJoinedRoomId"));
    if (!room) return;
    // The exact entry fee is enough. The check comes before the match is left, so a player short
    // of gold keeps the end panel.
    if (store().getInt("currentGold_") < room->entry) {
        callOperation(MainScriptOps::inGoldPanelOpen);
        return;
    }
    for (GameObject* d : dummiesForMPEnd)
        setActive(d, false);
    returnMenuinGame();
    backButtonInFunction();
    callOperation(ApiClass_Ops::updateLastInfoStatus);
    fade("MultiEndGamePanel", 0, 0.3f);
    // The pointer's distance from the start of kOnlineRooms is the room's index: the second room
    // gives 1 and so mpRoom_2. This holds only while kRoomEntries has the same order and length as
    // that table.
    callOperation(kRoomEntries[room - kOnlineRooms.data()]);
}

void MainScript::MultiEnds_OutFunction() {
    for (GameObject* d : dummiesForMPEnd)
        setActive(d, false);
    escCanClickable = true;
    returnMenuinGame();
    backButtonInFunction();
    fade("MultiEndGamePanel", 0, 0.3f);
    callOperation(ApiClass_Ops::startFake);
    // Deferred so that the fade above can be seen.
    deactivateLater(MultiEndGamePanel);
}

void MainScript::quitInMultiplayerGame() {
    // A press during the lock after a goal is ignored, so quitting cannot cut into a point being
    // settled.
    if (!canGoal) return;
    callOperation(ApiClass_Ops::endGameFunction, 1);
    returnMenuinGame();
    callOperation(MainScriptOps::areyousureexitButtonOut);
    if (auto* fx = effects()) fx->PlayClick();
}

} // namespace ok
