// The match controller's lifecycle, frame checks, starts and restarts, pause and resume, and leaving a
// match. Mode starts are in MainScript_modes.cpp, scoring in MainScript_scoring.cpp, the Escape key in
// MainScript_menus.cpp.
#include "match/MainScript.hpp"

#include <utility>

#include "ball/ballStart.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "players/PlayerButtonControls.hpp"
#include "players/PlayerController2.hpp"
#include "players/Player_AI.hpp"
#include "presentation/effectController.hpp"
#include "presentation/effectControllerBall.hpp"

namespace ok {

namespace {

// Every restart puts the forwards here; the crossing check relies on these z values.
constexpr Vec3 kBlueForwardStart{0, 0.36f, -3};
constexpr Vec3 kRedForwardStart{0, 0.36f, 3};
constexpr float kCrossingMargin = 1.5f;

// Where the pause panel's buttons rest while it is open, and where they wait off screen.
constexpr Vec3 kResumeIn{0, 97, 0}, kRematchIn{0, 0, 0}, kMenuIn{0, -100, 0};
constexpr Vec3 kResumeOut{0, 537, 0}, kRematchOut{0, 638, 0}, kMenuOut{0, 740, 0};

using Operation = void (MainScript::*)();

constexpr std::pair<const char*, Operation> kOperations[] = {
    {"newRound", &MainScript::newRound},
    {"nextRoundforBlue", &MainScript::nextRoundforBlue},
    {"nextRoundforRed", &MainScript::nextRoundforRed},
    {"playersReset", &MainScript::playersReset},
    {"resetAllVariablesForStart", &MainScript::resetAllVariablesForStart},
    {"resetAllVariablesForQuit", &MainScript::resetAllVariablesForQuit},
    {"stopFunction", &MainScript::stopFunction},
    {"contiuneFunction", &MainScript::contiuneFunction},
    {"backButtonOutFunction", &MainScript::backButtonOutFunction},
    {"backButtonInFunction", &MainScript::backButtonInFunction},
    {"returnMenuinGame", &MainScript::returnMenuinGame},
    {"returnMenu_inGameWidgetsOutFunction", &MainScript::returnMenu_inGameWidgetsOutFunction},
    {"rematchButtonFunction_InGame", &MainScript::rematchButtonFunction_InGame},
    {"matchSettingsInitialize", &MainScript::matchSettingsInitialize},
    {"onePlayergo", &MainScript::onePlayergo},
    {"twoPlayersgo", &MainScript::twoPlayersgo},
    {"cpuvscpuPlayersgo", &MainScript::cpuvscpuPlayersgo},
    {"penaltyMode", &MainScript::penaltyMode},
    {"backButtonforMatchStartPanel", &MainScript::backButtonforMatchStartPanel},
    {"fakeBotJumperAfterSingle", &MainScript::fakeBotJumperAfterSingle},
    {"oneplayer_onebuttonIn", &MainScript::oneplayer_onebuttonIn},
    {"oneplayer_onebuttonOut", &MainScript::oneplayer_onebuttonOut},
    {"twoplayers_onebuttonIn", &MainScript::twoplayers_onebuttonIn},
    {"twoplayers_onebuttonOut", &MainScript::twoplayers_onebuttonOut},
    {"oneplayer_twobuttonsIn", &MainScript::oneplayer_twobuttonsIn},
    {"oneplayer_twobuttonsOut", &MainScript::oneplayer_twobuttonsOut},
    {"twoplayers_twobuttonsIn", &MainScript::twoplayers_twobuttonsIn},
    {"twoplayers_twobuttonsOut", &MainScript::twoplayers_twobuttonsOut},
    {"penaltyMode_oneButtonIn", &MainScript::penaltyMode_oneButtonIn},
    {"penaltyMode_oneButtonOut", &MainScript::penaltyMode_oneButtonOut},
    {"multiplayer_red_onebuttonIn", &MainScript::multiplayer_red_onebuttonIn},
    {"multiplayer_red_onebuttonOut", &MainScript::multiplayer_red_onebuttonOut},
    {"multiplayer_red_twobuttonsIn", &MainScript::multiplayer_red_twobuttonsIn},
    {"multiplayer_red_twobuttonsOut", &MainScript::multiplayer_red_twobuttonsOut},
    {"multiplayer_blue_onebuttonIn", &MainScript::multiplayer_blue_onebuttonIn},
    {"multiplayer_blue_onebuttonOut", &MainScript::multiplayer_blue_onebuttonOut},
    {"multiplayer_blue_twobuttonsIn", &MainScript::multiplayer_blue_twobuttonsIn},
    {"multiplayer_blue_twobuttonsOut", &MainScript::multiplayer_blue_twobuttonsOut},
    {"cpuvscpuIn", &MainScript::cpuvscpuIn},
    {"cpuvscpuOut", &MainScript::cpuvscpuOut},
    {"goalFlagChangerTrigger", &MainScript::goalFlagChangerTrigger},
    {"autFlagChangerTrigger", &MainScript::autFlagChangerTrigger},
    {"blueWins_InFunction", &MainScript::blueWins_InFunction},
    {"redWins_InFunction", &MainScript::redWins_InFunction},
    {"whoWins_OutFunction", &MainScript::whoWins_OutFunction},
    {"whoWins_OutFunctionforRematch", &MainScript::whoWins_OutFunctionforRematch},
    {"rematchButtonFunction_EndGame", &MainScript::rematchButtonFunction_EndGame},
    {"faceShare", &MainScript::faceShare},
    {"MultiGoNextMatch", &MainScript::MultiGoNextMatch},
    {"MultiEnds_OutFunction", &MainScript::MultiEnds_OutFunction},
    {"quitInMultiplayerGame", &MainScript::quitInMultiplayerGame},
    {"endlessToggleFunction", &MainScript::endlessToggleFunction},
    {"escapeButtonStatusEnable", &MainScript::escapeButtonStatusEnable},
    {"escapeButtonStatusDisable", &MainScript::escapeButtonStatusDisable},
    {"quitBackFunction", &MainScript::quitBackFunction},
};

} // namespace

void MainScript::awake() {
    time().setTargetFrameRate(60);

    for (auto [name, fn] : kOperations)
        defineOperation(std::string("MainScript.") + name, fn);
    defineOperation("MainScript.MultiEnds_InFunction", &MainScript::MultiEnds_InFunction);

    defineRoutine("startInit", &MainScript::startInit);
    defineRoutine("panelDeaktif", &MainScript::panelDeaktif);
    defineRoutine("playerresetupdatechanger", &MainScript::playerresetupdatechanger);
    defineRoutine("blueScoredPunch", &MainScript::blueScoredPunch);
    defineRoutine("redScoredPunch", &MainScript::redScoredPunch);
    defineRoutine("goalFlagChanger", &MainScript::goalFlagChanger);
    defineRoutine("autFlagChanger", &MainScript::autFlagChanger);
    defineRoutine("gainGoldAnim", &MainScript::gainGoldAnim);
    defineRoutine("gainGoldAnimMultiEnds", &MainScript::gainGoldAnimMultiEnds);
    defineRoutine("quitFunction", &MainScript::quitFunction);
    defineRoutine("fakeBotJumperAfterSingleNum", &MainScript::fakeBotJumperAfterSingleNum);
}

void MainScript::start() {
    time().setScreenNeverSleeps(true);

    _1player = _2players = _penaltymode = _cpuvscpumode = replayMode = gameEndFlag = false;
    cpuMode = sira_Red = macBittimi = stoppedFlag = goalWidgetEnable = endlessMode = false;
    oneButtonMode = canGoal = canAutTrig = canClickBack = escCanClickable = true;
    quitFlag = settingsOpenFlag = redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = false;
    leaderBoardFullFlag = multiRematchRequestFlag = multiplayerOpenFlag = netProblemDetectFlag = false;
    connectionErrorOpenFlag = firstconnectionErrorOpenFlag = serverErrorOccurred = joinRoomFlag = false;
    inMultiOppSearching = inBigLeaderBoardFlag = areyousureexitPanel = firstRegistertoMultiplayer = false;
    inClickGoldOpenFlag = insufficientGoldFormOpenFlag = insufficientGoldOpenFlag = dailyRewardOpenFlag =
        false;
    youcantrestartFlag = tournamentSureQuitFlag = inNeedCompleteAmateur = inNeedCompleteSenior = false;
    inFixtureOpenFlag = inSelectCountryOpenFlag = tournamentOpenFlag = false;
    dailyRewardcanClosable = escapeButtonStatusEnabled = canClaimGold = multiRematchSpamFlag = true;
    mpRoomEnterSpamFlag = true;
    weatherStatus_.clear();

    // Opening the game scene never resumes an online or tournament match.
    for (const char* key :
         {"isMultiplayer_", "isThisTournamentMatch", "turnuvaReadymatch1Start", "turnuvaReadymatch2Start"})
        store().setInt(key, 0);

    setGoalEnable(false); // nothing scores while the menu is shown
    startRoutine("startInit");
    time().setTimeScale(_timeScale);
}

Routine MainScript::startInit() {
    co_await wait(0.1);
    callOperation("MainScript.tournamentCheck");
    if (store().getInt("firstStartStatus") == 0) {
        store().setInt("twoButtonsToggleStatus", 1);
        store().setInt("replaysToggleStatus", 0);
        store().setInt("firstStartStatus", 1);
    }
    restoreSoundSwitches();
    restoreEndlessSwitch();
    goalThreshold = endlessMode ? 500 : 5;
    // The settings panel stays active until now: the switch sprites above are found by name.
    deactivateLater(settingsPanel);
}

void MainScript::update() {
    if (developmentResetKey && input().keyDown(Key::KeypadPlus)) store().deleteAll();
    crossingCheck();
    if (escapeButtonStatusEnabled && !netProblemDetectFlag) escapeDispatch();
    goalThreshold = endlessMode ? 500 : 5;
}

// Catches the blue forward having got past the red one: every restart puts them back in order.
void MainScript::crossingCheck() {
    if (!(_1player || _2players) || !blue2 || !red2) return;
    if (blue2->transform().position().z > red2->transform().position().z + kCrossingMargin) nextRoundforRed();
}

bool MainScript::inMatch() const {
    return _1player || _2players || _penaltymode || _cpuvscpumode;
}

// ---- Starting and restarting play ----

void MainScript::newRound() {
    resetAllVariablesForStart();
    startRoutine("playerresetupdatechanger");
    restartOpponent(10);
}

void MainScript::restartOpponent(float kickOffArgument) {
    Player_AI* opponent = ai();
    if (!opponent) return;
    opponent->resetVariables();
    opponent->startRoutine("startDelay", kickOffArgument);
    opponent->startRoutine("startDelay_", kickOffArgument);
}

void MainScript::resetAllVariablesForStart() {
    canGoal = true;
    setGoalEnable(true);
    canAutTrig = true;
    gameEndFlag = stoppedFlag = quitFlag = goalWidgetEnable = macBittimi = false;
    escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = canClickBack = true;
    settingsOpenFlag = redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = false;
    leaderBoardFullFlag = multiRematchRequestFlag = multiplayerOpenFlag = connectionErrorOpenFlag = false;
    joinRoomFlag = firstconnectionErrorOpenFlag = areyousureexitPanel = inMultiOppSearching = false;
    inBigLeaderBoardFlag = serverErrorOccurred = false;

    blueTeamScore = redTeamScore = 0;
    showScore(blueScoreStatusLabel, 0);
    showScore(redScoreStatusLabel, 0);
    fade("playerinfo_Blue", 1, 0.05f);
    fade("playerinfo_Red", 1, 0.05f);
    blueAttacking = true;
    redttacking = false;
}

void MainScript::playersReset() {
    startRoutine("playerresetupdatechanger");
}

Routine MainScript::playerresetupdatechanger() {
    GameObject* red = find("RedPlayer2");
    GameObject* blue = find("BluePlayer2");
    if (red)
        if (auto* pc = red->getComponent<PlayerController2>()) pc->resetPlayerPhysicsValues();
    if (blue)
        if (auto* pc = blue->getComponent<PlayerController2>()) pc->resetPlayerPhysicsValues();
    if (blue) blue->transform().setPosition(kBlueForwardStart);
    if (red) red->transform().setPosition(kRedForwardStart);
    co_await endOfFrame();
}

void MainScript::nextRoundforRed() {
    if (cpuMode) restartOpponent(10);
    startRoutine("playerresetupdatechanger");
}

void MainScript::nextRoundforBlue() {
    if (cpuMode) restartOpponent(0.5f);
    startRoutine("playerresetupdatechanger");
}

// ---- Back/pause buttons ----

void MainScript::backButtonOutFunction() {
    for (Button* b : backButtons) {
        if (!b) continue;
        fade(b, 0, 0.2f);
        b->colliderEnabled = false;
    }
    canClickBack = false;
}

void MainScript::backButtonInFunction() {
    for (Button* b : backButtons) {
        if (!b) continue;
        fade(b, 1, 0.2f);
        b->colliderEnabled = true;
    }
    canClickBack = true;
}

// ---- Pause and resume ----

void MainScript::stopFunction() {
    setActive(ingamePanel, true);
    const int online = store().getInt("isMultiplayer_");
    if (online == 0 && canClickBack) {
        if (auto* fx = effects()) fx->PlayClick();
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
        callOperation("MainScript.areyousureexitButtonIn");
        if (auto* fx = effects()) fx->PlayClick();
    }
}

void MainScript::contiuneFunction() {
    deactivateLater(ingamePanel);
    time().setTimeScale(_timeScale);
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
    releaseBothKicks();
    if (store().getInt("isThisTournamentMatch") != 0) {
        callOperation("MainScript.youCantRestartOpen");
        return;
    }
    deactivateLater(endgamePanel);
    deactivateLater(ingamePanel);
    contiuneFunction();
    newRound();

    int arrowTeam = 0;
    switch (store().getInt("sira_customizePanel")) {
    case 0:
    case 1: {
        setText("playerinfo_Red", "CPU");
        const std::string nick = store().getString("myUserNickName");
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
    callOperation("MainMenuScript.arrowActivatorTrig", arrowTeam);
}

// ---- Leaving a match ----

void MainScript::returnMenuinGame() {
    if (store().getInt("isThisTournamentMatch") != 0) {
        callOperation("MainScript.tournamentSureQuitOpen");
        return;
    }
    setActive(MainMenuButtonsPanel_, true);
    deactivateLater(ingamePanel);
    if (!macBittimi) showIntAd(); // the deciding goal has already shown one
    fade("MainMenuButtonsPanel", 1, 0.55f);
    returnMenu_inGameWidgetsOutFunction();
    hideAllControlSets();
    resetAllVariablesForQuit();
}

void MainScript::returnMenu_inGameWidgetsOutFunction() {
    setActive(ingamePanel, true);
    time().setTimeScale(_timeScale);
    fade("InGamePanel", 0, 0.35f);
    backButtonInFunction();
    slidePauseButtons(kResumeOut, kRematchOut, kMenuOut, easeCurveOut);
}

void MainScript::resetAllVariablesForQuit() {
    setActive(MainMenuButtonsPanel_, true);
    callOperation("MainMenuScript.arrowActivatorStop");

    _1player = _2players = _penaltymode = _cpuvscpumode = cpuMode = goalWidgetEnable = false;
    quitFlag = gameEndFlag = macBittimi = stoppedFlag = false;
    canGoal = canAutTrig = canClickBack = escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = true;
    setGoalEnable(false);
    weatherStatus_.clear();
    matchSettingsEnable = redCostimizeEnable = blueCostimizeEnable = settingsOpenFlag = false;
    leaderBoardFullFlag = multiRematchRequestFlag = multiplayerOpenFlag = connectionErrorOpenFlag = false;
    firstconnectionErrorOpenFlag = areyousureexitPanel = serverErrorOccurred = joinRoomFlag = false;
    inBigLeaderBoardFlag = false;

    for (const char* key :
         {"isMultiplayer_", "isThisTournamentMatch", "turnuvaReadymatch1Start", "turnuvaReadymatch2Start"})
        store().setInt(key, 0);

    blueTeamScore = redTeamScore = 0;
    showScore(blueScoreStatusLabel, 0);
    showScore(redScoreStatusLabel, 0);
    setText("playerinfo_Red", "");
    setText("playerinfo_Blue", "");

    setActive(OnlinePanel, true);
    callOperation("ApiClass_.clearOpponentLists"); // the 50 opponent names, ids and scores

    for (GameObject* set : controlButtons)
        deactivateLater(set);
    blueAttacking = redttacking = false;
    if (Player_AI* opponent = ai()) opponent->resetVariables();
}

// ---- Weather ----

void MainScript::matchSettingsInitialize() {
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
    default:
        break;
    }
}

// ---- Small helpers ----

Routine MainScript::panelDeaktif(GameObject* panel) {
    co_await wait(0.3);
    if (panel) panel->setActive(false);
}

void MainScript::deactivateLater(GameObject* panel) {
    if (panel) startRoutine("panelDeaktif", panel);
}

void MainScript::setActive(GameObject* o, bool active) {
    if (o) o->setActive(active);
}

Widget* MainScript::widget(std::string_view name) const {
    GameObject* o = find(name);
    return o ? o->getComponent<Widget>() : nullptr;
}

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

void MainScript::slide(std::string_view name, Vec3 to, float seconds, const AnimationCurve& curve) {
    Widget* w = widget(name);
    if (!w) return;
    Tween t = scene().tweens().moveLocal(w->transform(), to, seconds).setUpdateUnscaled(true);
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

void MainScript::callOperation(std::string_view name, const Value& arg) {
    Operations& ops = engine().operations();
    if (ops.has(name))
        ops.call(name, arg);
    else
        log::debug(std::string(name) + ": not in this build yet");
}

effectController* MainScript::effects() const {
    GameObject* o = findWithTag("effectSource");
    return o ? o->getComponent<effectController>() : nullptr;
}

effectControllerBall* MainScript::ballEffects() const {
    GameObject* o = findWithTag("effectSourceBall");
    return o ? o->getComponent<effectControllerBall>() : nullptr;
}

Player_AI* MainScript::ai() const {
    return findComponent<Player_AI>("PluginDeposu");
}

ballStart* MainScript::ballRules() const {
    return _Top ? _Top->getComponent<ballStart>() : nullptr;
}

void MainScript::setGoalEnable(bool enable) {
    if (ballStart* b = ballRules()) b->goalEnable = enable;
}

void MainScript::releaseBothKicks() {
    if (auto* controls = findComponent<PlayerButtonControls>("ControlButtonsPanel")) {
        controls->twoplayersRed_onebuttonmodeKickRelease();
        controls->twoplayersBlue_onebuttonmodeKickRelease();
    }
}

void MainScript::showIntAd() {
    callOperation("adsManager.showIntAd");
}
void MainScript::requestIntAd() {
    callOperation("adsManager.requestIntAd");
}

} // namespace ok
