#pragma once
// The match controller on "MainObj": which mode is played, whether a match runs, is paused or over, the
// score and its limit, the kick-off side, pause and resume, goals, outs and the end of a match, and the
// engine's time scale. Other components read its public flags and start its goal and out routines.
//
// Other subsystems see it through match/match.hpp. Screens that other components own (customise, match
// settings, tournament, online, shop, adverts) are reached by their operations' names; while no
// component has registered such an operation the call only writes a debug line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "match/match.hpp"
#include "platform/curve.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class Ball;
class BallEffects;
class Button;
class Effects;
class GoldRewards;
class Label;
class OnlineClient;
class Opponent;
class PowerUps;
class Sprite;
class Widget;

// The routines this component starts and stops by name.
namespace MainScriptRoutines {
inline constexpr RoutineName startInit{"startInit"};
inline constexpr RoutineName playerresetupdatechanger{"playerresetupdatechanger"};
inline constexpr RoutineName blueScoredPunch{"blueScoredPunch"};
inline constexpr RoutineName redScoredPunch{"redScoredPunch"};
inline constexpr RoutineName goalFlagChanger{"goalFlagChanger"};
inline constexpr RoutineName autFlagChanger{"autFlagChanger"};
inline constexpr RoutineName gainGoldAnim{"gainGoldAnim"};
inline constexpr RoutineName gainGoldAnimMultiEnds{"gainGoldAnimMultiEnds"};
inline constexpr RoutineName quitFunction{"quitFunction"};
inline constexpr RoutineName fakeBotJumperAfterSingleNum{"fakeBotJumperAfterSingleNum"};
} // namespace MainScriptRoutines

// The controller's own flags with the values it starts with: its start-up restores all of them at once.
struct MainScriptFlags {
    // ---- Match state (the mode flags and the score are on the Match face) ----
    bool goalWidgetEnable = false;
    bool stoppedFlag = false;
    bool canClickBack = true;
    std::string weatherStatus_;

    // ---- Panel flags (menus, online, tournament, gold) ----
    bool quitFlag = false;
    bool settingsOpenFlag = false;
    bool leaderBoardFullFlag = false;
    bool multiRematchRequestFlag = false;
    bool multiplayerOpenFlag = false;
    bool netProblemDetectFlag = false;
    bool connectionErrorOpenFlag = false;
    bool firstconnectionErrorOpenFlag = false;
    bool serverErrorOccurred = false;
    bool joinRoomFlag = false;
    bool inBigLeaderBoardFlag = false;
    bool areyousureexitPanel = false;
    bool inClickGoldOpenFlag = false;
    bool insufficientGoldFormOpenFlag = false;
    bool insufficientGoldOpenFlag = false;
    bool dailyRewardcanClosable = true;
    bool youcantrestartFlag = false;
    bool tournamentSureQuitFlag = false;
    bool inNeedCompleteAmateur = false;
    bool inNeedCompleteSenior = false;
    bool inFixtureOpenFlag = false;
    bool inSelectCountryOpenFlag = false;
    bool tournamentOpenFlag = false;
    bool escapeButtonStatusEnabled = true;
    bool canClaimGold = true;
    bool multiRematchSpamFlag = true;
};

class MainScript : public Match, public MainScriptFlags {
  public:
    float _timeScale = 1; // scene: the normal time scale
    float hurtSpeed = 0.25f;

    // ---- Scene references ----
    GameObject* _Top = nullptr; // the ball "SoccerBall"
    GameObject* blue2 = nullptr;
    GameObject* red2 = nullptr;
    std::vector<Label*> blueScoreStatusLabel;
    std::vector<Label*> redScoreStatusLabel;
    std::vector<Button*> backButtons;
    std::vector<GameObject*> controlButtons; // the ten control sets, in the order of their show operations
    GameObject* ingamePanel = nullptr;
    GameObject* endgamePanel = nullptr;
    GameObject* MainMenuButtonsPanel_ = nullptr;
    // The menu's buttons: switched off while the menu is faded out, so a match takes no menu presses.
    GameObject* MainMenuContent = nullptr;
    GameObject* settingsPanel = nullptr;
    GameObject* OnlinePanel = nullptr;
    GameObject* rainObj = nullptr;
    GameObject* snowObj = nullptr;
    GameObject* quitPanelObj = nullptr;
    // Panels of the online area and its error dialogs; the online client fills them.
    GameObject* networkErrorPanelObj = nullptr;
    GameObject* areyousureexitPanelObj = nullptr;
    // The three cameras (exactly one active) and the object the audio listener follows.
    GameObject* cam1_ = nullptr;
    GameObject* cam2_ = nullptr;
    GameObject* cam3_ = nullptr;
    GameObject* soundSources_ = nullptr;
    AnimationCurve easeCurveIn;
    AnimationCurve easeCurveOut;
    Widget* blueHurt = nullptr;
    Widget* redHurt = nullptr;
    GameObject* AutPanelObj = nullptr;
    GameObject* MultiEndGamePanel = nullptr;
    std::vector<GameObject*> arrowIcons; // 0 and 1 over the red players, 2 and 3 over the blue ones

    // ---- Match flow ----
    void newRound();
    void nextRoundforBlue();
    void nextRoundforRed() override;
    void playersReset();
    void resetAllVariablesForStart();
    void resetAllVariablesForQuit();
    void stopFunction();
    void contiuneFunction();
    void backButtonOutFunction();
    void backButtonInFunction();
    void returnMenuinGame();
    void returnMenu_inGameWidgetsOutFunction();
    void rematchButtonFunction_InGame();
    void matchSettingsInitialize();

    // ---- Match starts and control sets ----
    void onePlayergo();
    void twoPlayersgo();
    void cpuvscpuPlayersgo();
    void penaltyMode();
    void backButtonforMatchStartPanel();
    void fakeBotJumperAfterSingle();
    void oneplayer_onebuttonIn();
    void oneplayer_onebuttonOut();
    void twoplayers_onebuttonIn();
    void twoplayers_onebuttonOut();
    void oneplayer_twobuttonsIn();
    void oneplayer_twobuttonsOut();
    void twoplayers_twobuttonsIn();
    void twoplayers_twobuttonsOut();
    void penaltyMode_oneButtonIn();
    void penaltyMode_oneButtonOut();
    void multiplayer_red_onebuttonIn();
    void multiplayer_red_onebuttonOut();
    void multiplayer_red_twobuttonsIn();
    void multiplayer_red_twobuttonsOut();
    void multiplayer_blue_onebuttonIn();
    void multiplayer_blue_onebuttonOut();
    void multiplayer_blue_twobuttonsIn();
    void multiplayer_blue_twobuttonsOut();
    void cpuvscpuIn();
    void cpuvscpuOut();

    // ---- Scoring, outs and the end of a match ----
    Routine blueGoal_InFunction() override;
    Routine redGoal_InFunction() override;
    Routine punchGoal_InFunction(Team scorer) override;
    Routine blueAut_InFunction() override;
    Routine redAut_InFunction() override;
    void goalFlagChangerTrigger() override;
    void autFlagChangerTrigger() override;
    void blueWins_InFunction();
    void redWins_InFunction();
    void whoWins_OutFunction();
    void whoWins_OutFunctionforRematch();
    void rematchButtonFunction_EndGame();
    void faceShare();
    void MultiEnds_InFunction(int winnerTeam);
    void MultiGoNextMatch();
    void MultiEnds_OutFunction();
    void quitInMultiplayerGame();

    // ---- Online panels ----
    void serverErrorOccurredFirstIn();
    void serverErrorOccurredFirstOut();
    void firstconnectionErrorFirstIn();
    void firstconnectionErrorFirstOut();
    void MuliplayerMenuIn();
    void MuliplayerMenuOut();
    void firstRegisterClose();
    void insuffGoldOpen();
    void insuffGoldClose();
    void openRoomsButtonIn();
    void openRoomsButtonOut();
    void openRoomsButtonOutMulti();
    void openStartMatchButtonIn();
    void openStartMatchButtonOut();
    void netProblemMenuIn();
    void netProblemMenuOut();
    void openBigLeaderBoardButtonIn();
    void openBigLeaderBoardButtonOut();
    void leaderBoardFullMenuOut();
    void RematchRequestMenuIn();
    void RematchRequestMenuOut();

    // ---- Menus: the Escape key and the quit confirmation ----
    // ---- Menus: switches, camera, panels, the Escape key and the quit confirmation ----
    void musicToggleFunction();
    void effectToggleFunction();
    void replaysToggleFunction();
    void keepersJumpToggleFunction();
    void twoButtonsToggleFunction();
    void endlessToggleFunction();
    void ChangeCam();
    void CheckCam();
    void settingsMenuIn();
    void settingsMenuOut();
    void leaderBoardFullMenuIn();
    void connectionErrorFirstIn();
    void connectionErrorFirstOut();
    void findMatchRoom1();
    void areyousureexitButtonIn();
    void areyousureexitButtonOut();
    void firstRegisterOpen();
    void escapeButtonStatusEnable();
    void escapeButtonStatusDisable();
    void quitBackFunction();

    // The main menu faded in or out; out, its buttons are switched off after the fade.
    void fadeMainMenu(float alpha, float seconds);

    // ---- Routines ----
    Routine startInit();
    Routine playerresetupdatechanger();
    Routine blueScoredPunch();
    Routine redScoredPunch();
    Routine goalFlagChanger();
    Routine autFlagChanger();
    Routine gainGoldAnim(int amount);
    Routine gainGoldAnimMultiEnds(int amount);
    Routine quitFunction();
    Routine fakeBotJumperAfterSingleNum();

    void awake() override;
    void start() override;
    void update() override;

  private:
    Routine goal(bool blue, MatchEvent::Kind kind);
    Routine aut(bool blue);
    Routine scoredFlash(Widget* tint);
    Routine endAdvert();
    void playGoalSounds(bool blue);
    void setCrowdSpeed(bool blue, float speed);
    void decidingGoalOffline(bool blue);
    void winsPanel(const char* banner);
    GoldRewards* payGold(int amount);
    void slideEndPanelOut();
    void showScore(const std::vector<Label*>& labels, int score);

    // Frame steps.
    void watchKnockDowns();
    void crossingCheck();
    struct StillWatch {
        Vec3 anchor;
        float seconds = 0;
    };
    static bool stillFor(StillWatch& watch, Vec3 position, float dt);
    float crossedFor_ = 0; // game seconds the forwards have been past each other
    StillWatch blueStill_, redStill_;
    void escapeDispatch();
    void backToCustomizeScreen();
    void restoreSoundSwitches();
    void restoreEndlessSwitch();
    void restoreControlAndReplaySwitches();
    void setReplayMode(bool on); // the match's switch, and whether the replay need record
    void activateCamera(GameObject* camera);
    void openPanel(GameObject* object, std::string_view faded, float seconds, bool* flag);
    void closePanel(GameObject* object, std::string_view faded, float seconds, bool* flag);
    bool onlineReachable();
    void openQuitConfirmation();
    void slidePauseButtons(Vec3 resume, Vec3 rematch, Vec3 menu, const AnimationCurve& curve);

    // Mode starts.
    void releaseBothKicks();
    void switchEndlessOffForGood();
    void showRunningControlSet();
    void hideAllControlSets();
    void showControlSet(int index);
    void drawSwitch(std::string_view sprite, bool on);
    void scriptedKick(bool red, bool hold);
    void hideControlSet(int index);

    // The online area's panels: children of the persistent "Online Root".
    GameObject* onlinePanel(std::string_view name) const;
    void openOnlinePanel(std::string_view name, bool& flag);
    void closeOnlinePanel(std::string_view name, bool& flag);

    // Widgets by name and their tweens.
    Widget* widget(std::string_view name) const;
    Label* label(std::string_view name) const;
    void fade(std::string_view name, float alpha, float seconds);
    void fade(Widget* w, float alpha, float seconds);
    void slide(std::string_view name, Vec3 to, float seconds, const AnimationCurve& curve);
    void scaleTo(std::string_view name, Vec3 to, float seconds);
    void setText(std::string_view name, const std::string& text);
    void deactivateLater(GameObject* panel);
    void setActive(GameObject* o, bool active);
    void reopen(GameObject* o);

    // Collaborators.
    void callOperation(OperationName name, const Value& arg = {});
    Effects* effects() const;
    BallEffects* ballEffects() const;
    Opponent* ai() const;
    OnlineClient* online() const;
    Ball* ballRules() const;
    PowerUps* powerUps() const;
    void clearOpponentLists();
    void showEndPanelRanks();
    void setGoalEnable(bool enable);
    void restartOpponent(float kickOffArgument);
    void restartPowerUps();
    void stopPowerUps();
    void showIntAd();
    void requestIntAd();
};

} // namespace ok
