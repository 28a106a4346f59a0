// The match controller's lifecycle, frame checks, starts and restarts, pause and resume, and leaving a
// match. Mode starts are in MainScript_modes.cpp, scoring in MainScript_scoring.cpp, the Escape key in
// MainScript_menus.cpp.
#include "match/MainScript.hpp"

#include <algorithm>
#include <utility>

#include "ads/ads.hpp"
#include "ball/ball.hpp"
#include "online/online.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "players/players.hpp"
#include "powerups/powerups.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

// Every restart puts the forwards here; the crossing check relies on these z values.
constexpr Vec3 kBlueForwardStart{0, 0.36f, -3};
constexpr Vec3 kRedForwardStart{0, 0.36f, 3};
constexpr float kCrossingMargin = 1.5f;
// Game seconds two computers may stay crossed, or a computer's forward stay near one spot, before the
// restart puts them back.
constexpr float kComputersCrossedPatience = 30;
constexpr float kStuckPatience = 20;
// Measured from the spot where the watch last took its anchor, not from the previous frame, so a
// slow drift that adds up to more than this also counts as movement.
constexpr float kStuckRadius = 1.0f;

// Where the pause panel's buttons rest while it is open, and where they wait off screen.
constexpr Vec3 kResumeIn{0, 97, 0}, kRematchIn{0, 0, 0}, kMenuIn{0, -100, 0};
// The buttons travel different distances in the same time, so they move at different speeds: 440
// units for resume, 638 for rematch and 840 for menu.
constexpr Vec3 kResumeOut{0, 537, 0}, kRematchOut{0, 638, 0}, kMenuOut{0, 740, 0};

using Operation = void (MainScript::*)();

// The pointer type admits members without parameters that return nothing. An operation with an
// argument has to be registered on its own in awake(), and a routine goes through defineRoutine().
constexpr std::pair<OperationName, Operation> kOperations[] = {
    {MainScriptOps::newRound, &MainScript::newRound},
    {MainScriptOps::nextRoundforBlue, &MainScript::nextRoundforBlue},
    {MainScriptOps::nextRoundforRed, &MainScript::nextRoundforRed},
    {MainScriptOps::playersReset, &MainScript::playersReset},
    {MainScriptOps::resetAllVariablesForStart, &MainScript::resetAllVariablesForStart},
    {MainScriptOps::resetAllVariablesForQuit, &MainScript::resetAllVariablesForQuit},
    {MainScriptOps::stopFunction, &MainScript::stopFunction},
    {MainScriptOps::contiuneFunction, &MainScript::contiuneFunction},
    {MainScriptOps::backButtonOutFunction, &MainScript::backButtonOutFunction},
    {MainScriptOps::backButtonInFunction, &MainScript::backButtonInFunction},
    {MainScriptOps::returnMenuinGame, &MainScript::returnMenuinGame},
    {MainScriptOps::returnMenu_inGameWidgetsOutFunction, &MainScript::returnMenu_inGameWidgetsOutFunction},
    {MainScriptOps::rematchButtonFunction_InGame, &MainScript::rematchButtonFunction_InGame},
    {MainScriptOps::matchSettingsInitialize, &MainScript::matchSettingsInitialize},
    {MainScriptOps::onePlayergo, &MainScript::onePlayergo},
    {MainScriptOps::twoPlayersgo, &MainScript::twoPlayersgo},
    {MainScriptOps::cpuvscpuPlayersgo, &MainScript::cpuvscpuPlayersgo},
    {MainScriptOps::penaltyMode, &MainScript::penaltyMode},
    {MainScriptOps::backButtonforMatchStartPanel, &MainScript::backButtonforMatchStartPanel},
    {MainScriptOps::fakeBotJumperAfterSingle, &MainScript::fakeBotJumperAfterSingle},
    {MainScriptOps::oneplayer_onebuttonIn, &MainScript::oneplayer_onebuttonIn},
    {MainScriptOps::oneplayer_onebuttonOut, &MainScript::oneplayer_onebuttonOut},
    {MainScriptOps::twoplayers_onebuttonIn, &MainScript::twoplayers_onebuttonIn},
    {MainScriptOps::twoplayers_onebuttonOut, &MainScript::twoplayers_onebuttonOut},
    {MainScriptOps::oneplayer_twobuttonsIn, &MainScript::oneplayer_twobuttonsIn},
    {MainScriptOps::oneplayer_twobuttonsOut, &MainScript::oneplayer_twobuttonsOut},
    {MainScriptOps::twoplayers_twobuttonsIn, &MainScript::twoplayers_twobuttonsIn},
    {MainScriptOps::twoplayers_twobuttonsOut, &MainScript::twoplayers_twobuttonsOut},
    {MainScriptOps::penaltyMode_oneButtonIn, &MainScript::penaltyMode_oneButtonIn},
    {MainScriptOps::penaltyMode_oneButtonOut, &MainScript::penaltyMode_oneButtonOut},
    {MainScriptOps::multiplayer_red_onebuttonIn, &MainScript::multiplayer_red_onebuttonIn},
    {MainScriptOps::multiplayer_red_onebuttonOut, &MainScript::multiplayer_red_onebuttonOut},
    {MainScriptOps::multiplayer_red_twobuttonsIn, &MainScript::multiplayer_red_twobuttonsIn},
    {MainScriptOps::multiplayer_red_twobuttonsOut, &MainScript::multiplayer_red_twobuttonsOut},
    {MainScriptOps::multiplayer_blue_onebuttonIn, &MainScript::multiplayer_blue_onebuttonIn},
    {MainScriptOps::multiplayer_blue_onebuttonOut, &MainScript::multiplayer_blue_onebuttonOut},
    {MainScriptOps::multiplayer_blue_twobuttonsIn, &MainScript::multiplayer_blue_twobuttonsIn},
    {MainScriptOps::multiplayer_blue_twobuttonsOut, &MainScript::multiplayer_blue_twobuttonsOut},
    {MainScriptOps::cpuvscpuIn, &MainScript::cpuvscpuIn},
    {MainScriptOps::cpuvscpuOut, &MainScript::cpuvscpuOut},
    {MainScriptOps::goalFlagChangerTrigger, &MainScript::goalFlagChangerTrigger},
    {MainScriptOps::autFlagChangerTrigger, &MainScript::autFlagChangerTrigger},
    {MainScriptOps::blueWins_InFunction, &MainScript::blueWins_InFunction},
    {MainScriptOps::redWins_InFunction, &MainScript::redWins_InFunction},
    {MainScriptOps::whoWins_OutFunction, &MainScript::whoWins_OutFunction},
    {MainScriptOps::whoWins_OutFunctionforRematch, &MainScript::whoWins_OutFunctionforRematch},
    {MainScriptOps::rematchButtonFunction_EndGame, &MainScript::rematchButtonFunction_EndGame},
    {MainScriptOps::faceShare, &MainScript::faceShare},
    {MainScriptOps::MultiGoNextMatch, &MainScript::MultiGoNextMatch},
    {MainScriptOps::MultiEnds_OutFunction, &MainScript::MultiEnds_OutFunction},
    {MainScriptOps::quitInMultiplayerGame, &MainScript::quitInMultiplayerGame},
    {MainScriptOps::endlessToggleFunction, &MainScript::endlessToggleFunction},
    {MainScriptOps::escapeButtonStatusEnable, &MainScript::escapeButtonStatusEnable},
    {MainScriptOps::escapeButtonStatusDisable, &MainScript::escapeButtonStatusDisable},
    {MainScriptOps::quitBackFunction, &MainScript::quitBackFunction},
    {MainScriptOps::musicToggleFunction, &MainScript::musicToggleFunction},
    {MainScriptOps::effectToggleFunction, &MainScript::effectToggleFunction},
    {MainScriptOps::replaysToggleFunction, &MainScript::replaysToggleFunction},
    {MainScriptOps::keepersJumpToggleFunction, &MainScript::keepersJumpToggleFunction},
    {MainScriptOps::twoButtonsToggleFunction, &MainScript::twoButtonsToggleFunction},
    {MainScriptOps::ChangeCam, &MainScript::ChangeCam},
    {MainScriptOps::CheckCam, &MainScript::CheckCam},
    {MainScriptOps::settingsMenuIn, &MainScript::settingsMenuIn},
    {MainScriptOps::settingsMenuOut, &MainScript::settingsMenuOut},
    {MainScriptOps::leaderBoardFullMenuIn, &MainScript::leaderBoardFullMenuIn},
    {MainScriptOps::connectionErrorFirstIn, &MainScript::connectionErrorFirstIn},
    {MainScriptOps::connectionErrorFirstOut, &MainScript::connectionErrorFirstOut},
    {MainScriptOps::findMatchRoom1, &MainScript::findMatchRoom1},
    {MainScriptOps::areyousureexitButtonIn, &MainScript::areyousureexitButtonIn},
    {MainScriptOps::areyousureexitButtonOut, &MainScript::areyousureexitButtonOut},
    {MainScriptOps::firstRegisterOpen, &MainScript::firstRegisterOpen},
    // The online area's panels (MainScript_online.cpp).
    {MainScriptOps::serverErrorOccurredFirstIn, &MainScript::serverErrorOccurredFirstIn},
    {MainScriptOps::serverErrorOccurredFirstOut, &MainScript::serverErrorOccurredFirstOut},
    {MainScriptOps::firstconnectionErrorFirstIn, &MainScript::firstconnectionErrorFirstIn},
    {MainScriptOps::firstconnectionErrorFirstOut, &MainScript::firstconnectionErrorFirstOut},
    {MainScriptOps::MuliplayerMenuIn, &MainScript::MuliplayerMenuIn},
    {MainScriptOps::MuliplayerMenuOut, &MainScript::MuliplayerMenuOut},
    {MainScriptOps::firstRegisterClose, &MainScript::firstRegisterClose},
    {MainScriptOps::insuffGoldOpen, &MainScript::insuffGoldOpen},
    {MainScriptOps::insuffGoldClose, &MainScript::insuffGoldClose},
    {MainScriptOps::openRoomsButtonIn, &MainScript::openRoomsButtonIn},
    {MainScriptOps::openRoomsButtonOut, &MainScript::openRoomsButtonOut},
    {MainScriptOps::openRoomsButtonOutMulti, &MainScript::openRoomsButtonOutMulti},
    {MainScriptOps::openStartMatchButtonIn, &MainScript::openStartMatchButtonIn},
    {MainScriptOps::openStartMatchButtonOut, &MainScript::openStartMatchButtonOut},
    {MainScriptOps::netProblemMenuIn, &MainScript::netProblemMenuIn},
    {MainScriptOps::netProblemMenuOut, &MainScript::netProblemMenuOut},
    {MainScriptOps::openBigLeaderBoardButtonIn, &MainScript::openBigLeaderBoardButtonIn},
    {MainScriptOps::openBigLeaderBoardButtonOut, &MainScript::openBigLeaderBoardButtonOut},
    {MainScriptOps::leaderBoardFullMenuOut, &MainScript::leaderBoardFullMenuOut},
    {MainScriptOps::RematchRequestMenuIn, &MainScript::RematchRequestMenuIn},
    {MainScriptOps::RematchRequestMenuOut, &MainScript::RematchRequestMenuOut},
};

} // namespace

// Makes the component's methods reachable by name. start() already starts startInit by its name,
// so the registration has to happen here, before it.
void MainScript::awake() {
    time().setTargetFrameRate(60);

    for (auto [name, fn] : kOperations)
        defineOperation(name, fn);
    // Takes the winning team as an int, so its type does not fit the table above.
    defineOperation(MainScriptOps::MultiEnds_InFunction, &MainScript::MultiEnds_InFunction);

    // A routine declared in the header but left out of this list cannot be started through its
    // RoutineName.
    defineRoutine(MainScriptRoutines::startInit, &MainScript::startInit);
    defineRoutine(MainScriptRoutines::playerresetupdatechanger, &MainScript::playerresetupdatechanger);
    defineRoutine(MainScriptRoutines::blueScoredPunch, &MainScript::blueScoredPunch);
    defineRoutine(MainScriptRoutines::redScoredPunch, &MainScript::redScoredPunch);
    defineRoutine(MainScriptRoutines::goalFlagChanger, &MainScript::goalFlagChanger);
    defineRoutine(MainScriptRoutines::autFlagChanger, &MainScript::autFlagChanger);
    defineRoutine(MainScriptRoutines::gainGoldAnim, &MainScript::gainGoldAnim);
    defineRoutine(MainScriptRoutines::gainGoldAnimMultiEnds, &MainScript::gainGoldAnimMultiEnds);
    defineRoutine(MainScriptRoutines::quitFunction, &MainScript::quitFunction);
    defineRoutine(MainScriptRoutines::fakeBotJumperAfterSingleNum, &MainScript::fakeBotJumperAfterSingleNum);
}

void MainScript::start() {
    time().setScreenNeverSleeps(true);

    // Assigning fresh base objects overwrites just the flag parts of this component. The scene
    // references and _timeScale lie outside them and keep their values. A flag added to either
    // struct with an initial value is restored here without further work.
    static_cast<MatchFlags&>(*this) = MatchFlags{};
    static_cast<MainScriptFlags&>(*this) = MainScriptFlags{};

    // Opening the game scene never resumes an online or tournament match.
    for (const char* key :
         {"isMultiplayer_", "isThisTournamentMatch", "turnuvaReadymatch1Start", "turnuvaReadymatch2Start"})
        store().setInt(key, 0);

    // Appends observers to the players, so it belongs in a step that runs once: a second call
    // would report each knock-down twice.
    watchKnockDowns();
    backButtonInFunction(); // the menu shows no pause button
    setGoalEnable(false);   // nothing scores while the menu is shown
    // The stored switches are not applied yet when start() returns, because the routine waits a
    // tenth of a second before it reads them.
    startRoutine(MainScriptRoutines::startInit);
    time().setTimeScale(_timeScale);
}

Routine MainScript::startInit() {
    co_await wait(0.1);
    callOperation(MainScriptOps::tournamentCheck);
    // On the first start the defaults are two buttons on and replays off. They are written before
    // the switches are restored below, and firstStartStatus then becomes 1 so that later starts
    // keep the player's own choices.
    if (store().getInt("firstStartStatus") == 0) {
        store().setInt("twoButtonsToggleStatus", 1);
        store().setInt("replaysToggleStatus", 0);
        store().setInt("firstStartStatus", 1);
    }
    // The switch sprites are found by name, so the settings panel is active while they are drawn. It is
    // switched on only for this: an invisible panel at start-up would take the menu's presses.
    const bool settingsWereOpen = settingsOpenFlag;
    setActive(settingsPanel, true);
    restoreSoundSwitches();
    restoreEndlessSwitch();
    restoreControlAndReplaySwitches();
    // The flag was read after the wait, so a settings panel the player opened in that first tenth
    // of a second stays open.
    if (!settingsWereOpen) setActive(settingsPanel, false);
    CheckCam();
    // Comes after the switches are restored, so that the limit follows the restored endless
    // setting.
    goalThreshold = endlessMode ? 500 : 5;
}

void MainScript::update() {
    // A development reset: the whole store goes. Only when the game was started for development.
    if (engine().developmentKeys() && input().keyDown(Key::KeypadPlus)) store().deleteAll();
    // Runs before the Escape key is handled, so a restart for crossed forwards is already under
    // way when that key changes the state in the same frame.
    crossingCheck();
    if (escapeButtonStatusEnabled && !netProblemDetectFlag) escapeDispatch();
    // Worked out anew each frame, so code that changes endlessMode need not touch the limit; it
    // follows by the next update at the latest.
    goalThreshold = endlessMode ? 500 : 5;
}

// Catches the blue forward having got past the red one: every restart puts them back in order.
// Computer matches are checked too: left alone, crossed forwards camp at the wrong goals for minutes.
void MainScript::crossingCheck() {
    // Penalty mode is not among the modes checked, and a missing forward ends the check before its
    // position is read.
    if (!(_1player || _2players || _cpuvscpumode) || !blue2 || !red2) return;
    // Only z counts; how far apart the forwards are sideways makes no difference. Right after a
    // restart the difference is -3 - 3 = -6, far below the margin, so a restart ends the crossing.
    const bool crossed = blue2->transform().position().z > red2->transform().position().z + kCrossingMargin;
    // With a person playing, one crossed frame is enough for a restart. The patience timers below
    // serve computer matches alone.
    if (!_cpuvscpumode) {
        if (crossed) nextRoundforRed();
        return;
    }
    // Two computers only camp once crossed, or wedge a forward somewhere it cannot leave; a moment past
    // each other or a short scramble is play, so they get a while to sort it out on their own.
    const float dt = time().deltaTime();
    // The time has to be unbroken: 29 seconds crossed followed by one frame in order starts again
    // from zero.
    crossedFor_ = crossed ? crossedFor_ + dt : 0;
    // When blue is already stuck, the || skips red's watch for this frame. That loses nothing,
    // since both watches are cleared below in that case.
    const bool stuck = stillFor(blueStill_, blue2->transform().position(), dt) ||
                       stillFor(redStill_, red2->transform().position(), dt);
    if (crossedFor_ >= kComputersCrossedPatience || stuck) {
        // Cleared before the restart; otherwise the old totals would still be over their limits on
        // the next frame and could trigger restart after restart.
        crossedFor_ = 0;
        // An empty watch has its anchor at the origin. The forwards restart about 3.02 units from
        // there, beyond the radius of 1, so the next check takes their real position as the new
        // anchor.
        blueStill_ = redStill_ = {};
        nextRoundforRed();
    }
}

// A forward that stays within a small circle of one spot for too long is stuck.
bool MainScript::stillFor(StillWatch& watch, Vec3 position, float dt) {
    // With the anchor at z = 3, a move to 3.6 keeps the count running, while a further move to 4.2
    // is 1.2 away and makes that place the new anchor with zero seconds.
    if ((position - watch.anchor).length() > kStuckRadius) {
        watch = {position, 0};
        return false;
    }
    watch.seconds += dt;
    // Stays true on later frames while the forward does not move away, so the caller must clear
    // the watch once it has acted.
    return watch.seconds >= kStuckPatience;
}

// Players that are not found by name are skipped. The observers hold a plain pointer to this
// controller, so it has to live as long as the players can call them.
void MainScript::watchKnockDowns() {
    for (auto [name, team] : {std::pair{"BluePlayer1", Team::Blue}, std::pair{"BluePlayer2", Team::Blue},
                              std::pair{"RedPlayer1", Team::Red}, std::pair{"RedPlayer2", Team::Red}})
        if (auto* player = findComponent<Player>(name))
            player->knockDownObservers.push_back([this, team = team](Player&) {
                // The team is that of the player who carries the observer, the one knocked down,
                // and not the side that caused it.
                notify({MatchEvent::Kind::KnockDown, team});
            });
}

// ---- Starting and restarting play ----

void MainScript::newRound() {
    // The daily offer belongs to the menu: a match started straight away (--mode) closes it.
    if (dailyRewardOpenFlag) callOperation(MainScriptOps::dailyRewPanelClose);
    // Leaves the mode flags alone, so a mode start sets them before calling newRound(), and a
    // rematch simply keeps the mode being played.
    resetAllVariablesForStart();
    backButtonInFunction(); // every start and rematch shows the pause button the menu hid
    startRoutine(MainScriptRoutines::playerresetupdatechanger);
    // Done here without asking cpuMode, unlike the restarts after a goal, which leave the opponent
    // alone when that flag is off.
    restartOpponent(10);
    restartPowerUps();
}

// Every match starts with a clear pitch and no effect left over from the last one; pickups appear only
// when the match-settings switch is on (0), and never in penalty mode, which plays no match.
void MainScript::restartPowerUps() {
    // Comes before the conditions, so the pitch is cleared even when the switch or penalty mode
    // means that no spawning follows.
    stopPowerUps();
    PowerUps* spawner = powerUps();
    if (spawner && !_penaltymode && store().getInt("powerUpStatus_") == 0) spawner->startpowerUpSpawn();
}

// The end of a match, or leaving it: no new pickups, the pitch cleared, every value back to normal.
void MainScript::stopPowerUps() {
    if (PowerUps* spawner = powerUps()) {
        // Spawning stops before the reset, so that no new pickup is started on a pitch that has
        // just been cleared.
        spawner->stoppowerUpSpawn();
        spawner->fullReset();
    }
}

// The opponent is reset before its two delay routines start, and both get the same argument.
// Callers pass 10 for a new round and for nextRoundforRed(), and 0.5 for nextRoundforBlue().
void MainScript::restartOpponent(float kickOffArgument) {
    Opponent* opponent = ai();
    if (!opponent) return;
    opponent->resetVariables();
    opponent->startRoutine(Player_AIRoutines::startDelay, kickOffArgument);
    opponent->startRoutine(Player_AIRoutines::startDelay_, kickOffArgument);
}

// Prepares the state for play but keeps the mode flags and the stored online and tournament keys,
// which resetAllVariablesForQuit() clears. That difference lets a rematch continue in the same
// mode.
void MainScript::resetAllVariablesForStart() {
    canGoal = true;
    // The ball carries its own switch beside canGoal. The menu turned it off, so without this call
    // it would stay off in the new match.
    setGoalEnable(true);
    canAutTrig = true;
    gameEndFlag = stoppedFlag = quitFlag = goalWidgetEnable = macBittimi = false;
    escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = canClickBack = true;
    settingsOpenFlag = redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = false;
    leaderBoardFullFlag = multiRematchRequestFlag = multiplayerOpenFlag = connectionErrorOpenFlag = false;
    joinRoomFlag = firstconnectionErrorOpenFlag = areyousureexitPanel = inMultiOppSearching = false;
    inBigLeaderBoardFlag = serverErrorOccurred = false;

    // The labels do not follow the numbers by themselves, so each change of the score has to be
    // written to them as well.
    blueTeamScore = redTeamScore = 0;
    showScore(blueScoreStatusLabel, 0);
    showScore(redScoreStatusLabel, 0);
    fade("playerinfo_Blue", 1, 0.05f);
    fade("playerinfo_Red", 1, 0.05f);
    // Each match starts with blue as the attacking side; leaving a match clears both flags.
    blueAttacking = true;
    redttacking = false;
}

// Puts the forwards back in place without touching the score, the flags or the computer opponent.
void MainScript::playersReset() {
    startRoutine(MainScriptRoutines::playerresetupdatechanger);
}

// Looks up both forwards by name and treats each on its own, so a missing one does not keep the
// other from being reset. BluePlayer1 and RedPlayer1 are not touched.
Routine MainScript::playerresetupdatechanger() {
    GameObject* red = find("RedPlayer2");
    GameObject* blue = find("BluePlayer2");
    if (red)
        if (auto* player = red->getComponent<Player>()) player->resetPlayerPhysicsValues();
    if (blue)
        if (auto* player = blue->getComponent<Player>()) player->resetPlayerPhysicsValues();
    if (blue) blue->transform().setPosition(kBlueForwardStart);
    if (red) red->transform().setPosition(kRedForwardStart);
    // Nothing follows this wait, but a function returning Routine needs a co_await or co_return to
    // be a coroutine at all.
    co_await endOfFrame();
}

// Also serves as the neutral restart of crossingCheck(), so it must not change the score or assume
// that a goal was scored.
void MainScript::nextRoundforRed() {
    if (cpuMode) restartOpponent(10);
    startRoutine(MainScriptRoutines::playerresetupdatechanger);
}

// Differs from the red restart only in the opponent's argument, 0.5 instead of 10; the forwards go
// to the same places.
void MainScript::nextRoundforBlue() {
    if (cpuMode) restartOpponent(0.5f);
    startRoutine(MainScriptRoutines::playerresetupdatechanger);
}

// ---- Back/pause buttons ----

void MainScript::backButtonOutFunction() {
    for (Button* b : backButtons) {
        if (!b) continue;
        fade(b, 0, 0.2f);
        // Fading leaves the button's object active, so without this an invisible button would
        // still take presses.
        b->colliderEnabled = false;
    }
    // Makes stopFunction() refuse an offline pause until backButtonInFunction() allows it again,
    // so a game already paused is not paused a second time.
    canClickBack = false;
}

// The pause button shows only while a match runs: over the menu it would pause nothing.
void MainScript::backButtonInFunction() {
    // Visibility and collider follow the same answer. The method may be called at any time, but a
    // caller that changes the match state has to do so first, or the button shows the old state.
    const bool live = matchRunning();
    for (Button* b : backButtons) {
        if (!b) continue;
        fade(b, live ? 1 : 0, 0.2f);
        b->colliderEnabled = live;
    }
    // Set even when no match runs; stopFunction() then turns the press away through its own
    // matchRunning() check.
    canClickBack = true;
}

// ---- Pause and resume ----

void MainScript::stopFunction() {
    if (!matchRunning()) return; // nothing to pause in the menus
    // A resume shortly before has scheduled this panel's deactivation, which would otherwise hide
    // the pause buttons while the game stands still.
    reopen(ingamePanel);
    const int online = store().getInt("isMultiplayer_");
    if (online == 0 && canClickBack) {
        if (auto* fx = effects()) fx->PlayClick();
        // The scale stays at 0 until contiuneFunction() or returnMenu_inGameWidgetsOutFunction()
        // restores it, so each way out of the pause has to go through one of them.
        time().setTimeScale(0);
        stoppedFlag = true;
        fade("InGamePanel", 1, 0.4f);
        backButtonOutFunction();
        hideAllControlSets();
        slidePauseButtons(kResumeIn, kRematchIn, kMenuIn, easeCurveIn);
        fade("playerinfo_Blue", 0, 0.2f);
        fade("playerinfo_Red", 0, 0.2f);
    } else if (online == 1 && canGoal) {
        // An online match is never paused: it offers to leave instead.
        callOperation(MainScriptOps::areyousureexitButtonIn);
        if (auto* fx = effects()) fx->PlayClick();
    }
}

// Undoes stopFunction() step by step; the in-game rematch uses it too, to end the pause before a
// new round.
void MainScript::contiuneFunction() {
    deactivateLater(ingamePanel);
    // Goes back to the scene's configured scale, which need not be 1.
    time().setTimeScale(_timeScale);
    // Cleared before the pause button is brought back below, so that step sees the match as no
    // longer paused.
    stoppedFlag = false;
    fade("InGamePanel", 0, 0.3f);
    backButtonInFunction();
    slidePauseButtons(kResumeOut, kRematchOut, kMenuOut, easeCurveOut);
    showRunningControlSet();
    fade("playerinfo_Blue", 1, 0.2f);
    fade("playerinfo_Red", 1, 0.2f);
}

void MainScript::slidePauseButtons(Vec3 resume, Vec3 rematch, Vec3 menu, const AnimationCurve& curve) {
    slide("resumeButton", resume, 0.4f, curve);
    slide("rematchButton", rematch, 0.4f, curve);
    slide("menuButton", menu, 0.4f, curve);
}

void MainScript::rematchButtonFunction_InGame() {
    // Sent before the tournament check, so both kick buttons are let go even when the rematch is
    // then refused.
    releaseBothKicks();
    if (store().getInt("isThisTournamentMatch") != 0) {
        // The early return leaves the pause panel and the time scale as they are, so the
        // tournament match can still be resumed.
        callOperation(MainScriptOps::youCantRestartOpen);
        return;
    }
    deactivateLater(endgamePanel);
    deactivateLater(ingamePanel);
    // Ends the pause first, so that newRound() starts its routines with the normal time scale.
    contiuneFunction();
    newRound();

    // Depends on the stored panel number: 0 and 1 name the sides and give 1, while 2 and 3 blank
    // both names and give 2. Any other number returns before the arrows are triggered, leaving the
    // names as they were.
    int arrowTeam = 0;
    switch (store().getInt("sira_customizePanel")) {
    case 0:
    case 1: {
        setText("playerinfo_Red", "CPU");
        const std::string nick = store().getString("myUserNickName");
        // A player without a stored nickname appears as YOU.
        setText("playerinfo_Blue", nick.empty() ? "YOU" : nick);
        arrowTeam = 1;
        break;
    }
    case 2:
    case 3:
        setText("playerinfo_Red", "");
        setText("playerinfo_Blue", "");
        arrowTeam = 2;
        break;
    default:
        return;
    }
    setActive(MainMenuButtonsPanel_, true);
    callOperation(MainMenuScriptOps::arrowActivatorTrig, arrowTeam);
}

// ---- Leaving a match ----

void MainScript::returnMenuinGame() {
    if (store().getInt("isThisTournamentMatch") != 0) {
        // Leaving a tournament match needs a confirmation first, so nothing is reset and no advert
        // is shown on this path.
        callOperation(MainScriptOps::tournamentSureQuitOpen);
        return;
    }
    setActive(MainMenuButtonsPanel_, true);
    deactivateLater(ingamePanel);
    if (!macBittimi) showIntAd(); // the deciding goal has already shown one
    fadeMainMenu(1, 0.55f);
    // The mode flags are still set at this point, so the pause button may be faded in again here.
    // resetAllVariablesForQuit() clears them and settles the button once more, which hides it.
    returnMenu_inGameWidgetsOutFunction();
    hideAllControlSets();
    resetAllVariablesForQuit();
}

void MainScript::returnMenu_inGameWidgetsOutFunction() {
    // The panel has to be active for its fade and its sliding buttons to be seen, also when this
    // is called as an operation of its own.
    setActive(ingamePanel, true);
    // A match is usually left from the pause, where the scale is 0; without this the menu would
    // inherit a frozen game.
    time().setTimeScale(_timeScale);
    fade("InGamePanel", 0, 0.35f);
    backButtonInFunction();
    slidePauseButtons(kResumeOut, kRematchOut, kMenuOut, easeCurveOut);
}

// Returns everything to the menu state: unlike the reset for a start, it also drops the mode, the
// online and tournament keys and the player names.
void MainScript::resetAllVariablesForQuit() {
    setActive(MainMenuButtonsPanel_, true);
    callOperation(MainMenuScriptOps::arrowActivatorStop);

    _1player = _2players = _penaltymode = _cpuvscpumode = cpuMode = goalWidgetEnable = false;
    quitFlag = gameEndFlag = macBittimi = stoppedFlag = false;
    canGoal = canAutTrig = canClickBack = escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = true;
    // canGoal goes back to true just above, so it is the ball's own switch that keeps the menu
    // from scoring.
    setGoalEnable(false);
    // Clears the name held in memory only. The stored choice remains, and
    // matchSettingsInitialize() reads it again.
    weatherStatus_.clear();
    matchSettingsEnable = redCostimizeEnable = blueCostimizeEnable = settingsOpenFlag = false;
    leaderBoardFullFlag = multiRematchRequestFlag = multiplayerOpenFlag = connectionErrorOpenFlag = false;
    firstconnectionErrorOpenFlag = areyousureexitPanel = serverErrorOccurred = joinRoomFlag = false;
    inBigLeaderBoardFlag = false;

    // The same keys that start() clears. Left at 1, isMultiplayer_ would make the next offline
    // match offer to leave instead of pausing.
    for (const char* key :
         {"isMultiplayer_", "isThisTournamentMatch", "turnuvaReadymatch1Start", "turnuvaReadymatch2Start"})
        store().setInt(key, 0);

    blueTeamScore = redTeamScore = 0;
    showScore(blueScoreStatusLabel, 0);
    showScore(redScoreStatusLabel, 0);
    setText("playerinfo_Red", "");
    setText("playerinfo_Blue", "");

    setActive(OnlinePanel, true);
    clearOpponentLists();

    // Takes in every control set, whichever mode was played, so no set has to be remembered as the
    // current one.
    for (GameObject* set : controlButtons)
        deactivateLater(set);
    backButtonInFunction(); // no match now: hides the pause button
    blueAttacking = redttacking = false;
    if (Opponent* opponent = ai()) opponent->resetVariables();
    stopPowerUps();
}

// ---- Weather ----

void MainScript::clearOpponentLists() {
    OnlineClient* client = online();
    if (!client) return;
    // Empties the entries but keeps the lists' lengths, so existing indexes stay valid. The
    // smaller of length and slot count bounds the loop: a short list is not overrun, and entries
    // past the slots are kept.
    for (auto* list : {&client->opponentName, &client->opponentId, &client->opponentScores})
        for (size_t i = 0; i < std::min<size_t>(list->size(), OnlineClient::kOpponentSlots); ++i)
            (*list)[i].clear();
}

void MainScript::matchSettingsInitialize() {
    // Each known value sets both objects, so changing from rain to snow also switches the rain
    // off.
    switch (store().getInt("weatherStatus_")) {
    case 0:
        weatherStatus_.clear();
        setActive(rainObj, false);
        setActive(snowObj, false);
        break;
    case 1:
        weatherStatus_ = "rain";
        setActive(rainObj, true);
        setActive(snowObj, false);
        break;
    case 2:
        weatherStatus_ = "snow";
        setActive(rainObj, false);
        setActive(snowObj, true);
        break;
    // An unknown stored value leaves the weather as it was.
    default:
        break;
    }
}

// ---- Small helpers ----

void MainScript::deactivateLater(GameObject* panel) {
    if (panel) panel::deactivateAfter(*panel);
}

void MainScript::setActive(GameObject* o, bool active) {
    if (o) o->setActive(active);
}

// Opening a panel again: a deactivation still pending from its last close must not switch it off.
void MainScript::reopen(GameObject* o) {
    if (o) panel::open(*o, nullptr, 0);
}

// Gives null both when the object is missing and when it has no Widget. The tween helpers then do
// nothing, so a wrong name shows up as a missing animation, not as an error.
Widget* MainScript::widget(std::string_view name) const {
    GameObject* o = find(name);
    return o ? o->getComponent<Widget>() : nullptr;
}

// Null for a missing object or one without a Label; setText() then drops the text.
Label* MainScript::label(std::string_view name) const {
    GameObject* o = find(name);
    return o ? o->getComponent<Label>() : nullptr;
}

// Interface tweens run in real time: the pause panel has to move while the game stands still.
void MainScript::fade(Widget* w, float alpha, float seconds) {
    if (w) fadeAlpha(*w, alpha, seconds).setUpdateUnscaled(true);
}

void MainScript::fade(std::string_view name, float alpha, float seconds) {
    fade(widget(name), alpha, seconds);
}

// The target is a local position, relative to the widget's parent.
void MainScript::slide(std::string_view name, Vec3 to, float seconds, const AnimationCurve& curve) {
    Widget* w = widget(name);
    if (!w) return;
    Tween t = scene().tweens().moveLocal(w->transform(), to, seconds).setUpdateUnscaled(true);
    // An empty curve leaves the tween with its own default easing.
    if (!curve.empty()) t.setCurve(curve);
}

void MainScript::scaleTo(std::string_view name, Vec3 to, float seconds) {
    if (Widget* w = widget(name)) scaleWidget(*w, to, seconds).setUpdateUnscaled(true);
}

void MainScript::setText(std::string_view name, const std::string& text) {
    if (Label* l = label(name)) l->text = text;
}

void MainScript::showScore(const std::vector<Label*>& labels, int score) {
    for (Label* l : labels)
        if (l) l->text = std::to_string(score);
}

// Screens whose component is not in the scene leave only a debug line.
void MainScript::callOperation(OperationName name, const Value& arg) {
    // The argument is empty by default, which suits operations without parameters.
    engine().operations().callIfPresent(name, arg);
}

Effects* MainScript::effects() const {
    return effectsOf(*this);
}

BallEffects* MainScript::ballEffects() const {
    return ballEffectsOf(*this);
}

// Searched for by object name on each call and not kept, so callers have to check for null every
// time.
Opponent* MainScript::ai() const {
    return findComponent<Opponent>("PluginDeposu");
}

OnlineClient* MainScript::online() const {
    return findComponent<OnlineClient>("Online Root");
}

// The rules sit on the ball's object, so an unassigned _Top gives null here, and in powerUps() as
// well.
Ball* MainScript::ballRules() const {
    return _Top ? _Top->getComponent<Ball>() : nullptr;
}

PowerUps* MainScript::powerUps() const {
    return _Top ? _Top->getComponent<PowerUps>() : nullptr;
}

void MainScript::setGoalEnable(bool enable) {
    // Without a ball the request is dropped and not remembered, so it has to be made again once
    // there is one.
    if (Ball* b = ballRules()) b->goalEnable = enable;
}

// Sends the release of the two-player, one-button controls for both sides, whichever control set
// is in use.
void MainScript::releaseBothKicks() {
    callOperation(PlayerButtonControlsOps::twoplayersRed_onebuttonmode.release);
    callOperation(PlayerButtonControlsOps::twoplayersBlue_onebuttonmode.release);
}

void MainScript::showIntAd() {
    callOperation(adsManagerOps::showIntAd);
}
void MainScript::requestIntAd() {
    callOperation(adsManagerOps::requestIntAd);
}

} // namespace ok
