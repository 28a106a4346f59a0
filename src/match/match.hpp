#pragma once
// What the rest of the game sees of the match controller on "MainObj": the mode and match-state flags,
// the scores, the goal and out routines others start, the match events, and the operations by which
// buttons and other components reach the match and its menus. The full controller (MainScript.hpp) is
// for its own folder and the scene builders.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

enum class Team { Blue, Red };

// What happened in a match, as the controller counts it.
struct MatchEvent {
    enum class Kind {
        BallGoal,   // the ball in the other team's goal
        PunchGoal,  // a forearm on the other team's forward's head
        Out,        // the ball left the pitch past a team's out trigger
        KnockDown,  // a player went down (a punch or a hard ball on the head)
        KeeperSave, // a keeper turned away a ball whose path would have entered his goal
    };
    Kind kind;
    Team team; // the scoring team, the out trigger's team, the knocked-down player's or the keeper's team
};

// The match's shared flags with the values a new game scene starts with.
struct MatchFlags {
    // ---- Mode flags ----
    bool _1player = false;
    bool _2players = false;
    bool _penaltymode = false;
    bool _cpuvscpumode = false;
    bool cpuMode = false;
    bool oneButtonMode = true;
    bool endlessMode = false;
    bool replayMode = false;
    bool keepersJump = false; // a team's button also makes its keeper jump

    // ---- Score and match state ----
    int blueTeamScore = 0;
    int redTeamScore = 0;
    int goalThreshold = 5;
    bool sira_Red = false;
    bool canGoal = true;
    bool canAutTrig = true;
    bool gameEndFlag = false;
    bool macBittimi = false;
    bool blueAttacking = false;
    bool redttacking = false;

    // ---- Flags the online client writes ----
    bool escCanClickable = true;             // the back key is honoured
    bool mpRoomEnterSpamFlag = true;         // a room may be entered
    bool firstRegistertoMultiplayer = false; // the registration screen is open
    bool inMultiOppSearching = false;        // the opponent search screen is open
    // ---- Screens that raise and clear these themselves (customisation, daily reward) ----
    bool redCostimizeEnable = false;  // the customise screen (or the red customise panel) is open
    bool blueCostimizeEnable = false; // the blue customise panel is open
    bool matchSettingsEnable = false; // the match-settings panel is in
    bool dailyRewardOpenFlag = false; // the daily reward panel is open (the start-up advert waits for it)
};

class Match : public Component, public MatchFlags {
  public:
    // A match (or the penalty entry) is on, as against the menus.
    bool matchRunning() const { return _1player || _2players || _penaltymode || _cpuvscpumode; }

    // Template of the burst shown where the ball collects a power-up.
    std::string takenObj;
    // While coins are flying the gold labels keep the old total; the gold itself is already stored.
    int goldLabelsHeld = 0;
    // The online end panel's figures: blue keeper, blue forward, red keeper, red forward (the online
    // client dresses them as the match's players).
    std::array<GameObject*, 4> dummiesForMPEnd{};
    // The online end panel's rematch button, made usable again for each new online match.
    GameObject* RematchRequestButton = nullptr;
    // Observers of the match events (the headless runner's report, tests).
    std::vector<std::function<void(const MatchEvent&)>> matchObservers;
    void notify(const MatchEvent& event) {
        for (auto& observer : matchObservers)
            observer(event);
    }

    // A point for a team: started as routines owned by the caller (the goal and head components).
    virtual Routine blueGoal_InFunction() = 0;
    virtual Routine redGoal_InFunction() = 0;
    // The same point when a forearm on a head scored it, so the events tell punches from ball goals.
    virtual Routine punchGoal_InFunction(Team scorer) = 0;
    // The ball out past a team's out trigger.
    virtual Routine blueAut_InFunction() = 0;
    virtual Routine redAut_InFunction() = 0;
    // Goals closed for a while after a ball goal; outs closed for a while after an out.
    virtual void goalFlagChangerTrigger() = 0;
    virtual void autFlagChangerTrigger() = 0;
    // A restart with red kicking off.
    virtual void nextRoundforRed() = 0;
};

// The match controller's operations, as buttons and other components call them.
namespace MainScriptOps {
inline constexpr OperationName newRound{"MainScript.newRound"};
inline constexpr OperationName nextRoundforBlue{"MainScript.nextRoundforBlue"};
inline constexpr OperationName nextRoundforRed{"MainScript.nextRoundforRed"};
inline constexpr OperationName playersReset{"MainScript.playersReset"};
inline constexpr OperationName resetAllVariablesForStart{"MainScript.resetAllVariablesForStart"};
inline constexpr OperationName resetAllVariablesForQuit{"MainScript.resetAllVariablesForQuit"};
inline constexpr OperationName stopFunction{"MainScript.stopFunction"};
inline constexpr OperationName contiuneFunction{"MainScript.contiuneFunction"};
inline constexpr OperationName backButtonOutFunction{"MainScript.backButtonOutFunction"};
inline constexpr OperationName backButtonInFunction{"MainScript.backButtonInFunction"};
inline constexpr OperationName returnMenuinGame{"MainScript.returnMenuinGame"};
inline constexpr OperationName returnMenu_inGameWidgetsOutFunction{
    "MainScript.returnMenu_inGameWidgetsOutFunction"};
inline constexpr OperationName rematchButtonFunction_InGame{"MainScript.rematchButtonFunction_InGame"};
inline constexpr OperationName matchSettingsInitialize{"MainScript.matchSettingsInitialize"};
inline constexpr OperationName onePlayergo{"MainScript.onePlayergo"};
inline constexpr OperationName twoPlayersgo{"MainScript.twoPlayersgo"};
inline constexpr OperationName cpuvscpuPlayersgo{"MainScript.cpuvscpuPlayersgo"};
inline constexpr OperationName penaltyMode{"MainScript.penaltyMode"};
inline constexpr OperationName backButtonforMatchStartPanel{"MainScript.backButtonforMatchStartPanel"};
inline constexpr OperationName fakeBotJumperAfterSingle{"MainScript.fakeBotJumperAfterSingle"};
inline constexpr OperationName oneplayer_onebuttonIn{"MainScript.oneplayer_onebuttonIn"};
inline constexpr OperationName oneplayer_onebuttonOut{"MainScript.oneplayer_onebuttonOut"};
inline constexpr OperationName twoplayers_onebuttonIn{"MainScript.twoplayers_onebuttonIn"};
inline constexpr OperationName twoplayers_onebuttonOut{"MainScript.twoplayers_onebuttonOut"};
inline constexpr OperationName oneplayer_twobuttonsIn{"MainScript.oneplayer_twobuttonsIn"};
inline constexpr OperationName oneplayer_twobuttonsOut{"MainScript.oneplayer_twobuttonsOut"};
inline constexpr OperationName twoplayers_twobuttonsIn{"MainScript.twoplayers_twobuttonsIn"};
inline constexpr OperationName twoplayers_twobuttonsOut{"MainScript.twoplayers_twobuttonsOut"};
inline constexpr OperationName penaltyMode_oneButtonIn{"MainScript.penaltyMode_oneButtonIn"};
inline constexpr OperationName penaltyMode_oneButtonOut{"MainScript.penaltyMode_oneButtonOut"};
inline constexpr OperationName multiplayer_red_onebuttonIn{"MainScript.multiplayer_red_onebuttonIn"};
inline constexpr OperationName multiplayer_red_onebuttonOut{"MainScript.multiplayer_red_onebuttonOut"};
inline constexpr OperationName multiplayer_red_twobuttonsIn{"MainScript.multiplayer_red_twobuttonsIn"};
inline constexpr OperationName multiplayer_red_twobuttonsOut{"MainScript.multiplayer_red_twobuttonsOut"};
inline constexpr OperationName multiplayer_blue_onebuttonIn{"MainScript.multiplayer_blue_onebuttonIn"};
inline constexpr OperationName multiplayer_blue_onebuttonOut{"MainScript.multiplayer_blue_onebuttonOut"};
inline constexpr OperationName multiplayer_blue_twobuttonsIn{"MainScript.multiplayer_blue_twobuttonsIn"};
inline constexpr OperationName multiplayer_blue_twobuttonsOut{"MainScript.multiplayer_blue_twobuttonsOut"};
inline constexpr OperationName cpuvscpuIn{"MainScript.cpuvscpuIn"};
inline constexpr OperationName cpuvscpuOut{"MainScript.cpuvscpuOut"};
inline constexpr OperationName goalFlagChangerTrigger{"MainScript.goalFlagChangerTrigger"};
inline constexpr OperationName autFlagChangerTrigger{"MainScript.autFlagChangerTrigger"};
inline constexpr OperationName blueWins_InFunction{"MainScript.blueWins_InFunction"};
inline constexpr OperationName redWins_InFunction{"MainScript.redWins_InFunction"};
inline constexpr OperationName whoWins_OutFunction{"MainScript.whoWins_OutFunction"};
inline constexpr OperationName whoWins_OutFunctionforRematch{"MainScript.whoWins_OutFunctionforRematch"};
inline constexpr OperationName rematchButtonFunction_EndGame{"MainScript.rematchButtonFunction_EndGame"};
inline constexpr OperationName faceShare{"MainScript.faceShare"};
inline constexpr OperationName MultiGoNextMatch{"MainScript.MultiGoNextMatch"};
inline constexpr OperationName MultiEnds_OutFunction{"MainScript.MultiEnds_OutFunction"};
inline constexpr OperationName quitInMultiplayerGame{"MainScript.quitInMultiplayerGame"};
inline constexpr OperationName endlessToggleFunction{"MainScript.endlessToggleFunction"};
inline constexpr OperationName escapeButtonStatusEnable{"MainScript.escapeButtonStatusEnable"};
inline constexpr OperationName escapeButtonStatusDisable{"MainScript.escapeButtonStatusDisable"};
inline constexpr OperationName quitBackFunction{"MainScript.quitBackFunction"};
inline constexpr OperationName MultiEnds_InFunction{"MainScript.MultiEnds_InFunction"};

// The online area's panels, opened and closed by the match controller (their flags drive the Escape key).
inline constexpr OperationName serverErrorOccurredFirstIn{"MainScript.serverErrorOccurredFirstIn"};
inline constexpr OperationName firstconnectionErrorFirstIn{"MainScript.firstconnectionErrorFirstIn"};
inline constexpr OperationName MuliplayerMenuIn{"MainScript.MuliplayerMenuIn"};
inline constexpr OperationName insuffGoldOpen{"MainScript.insuffGoldOpen"};
// Gold: the rewarded video, its reward and the daily-reward panel.
inline constexpr OperationName admVidShow{"MainScript.admVidShow"};
inline constexpr OperationName scclaimgold{"MainScript.scclaimgold"};
inline constexpr OperationName dailyRewPanelClose{"MainScript.dailyRewPanelClose"};
inline constexpr OperationName openRoomsButtonIn{"MainScript.openRoomsButtonIn"};
inline constexpr OperationName openRoomsButtonOutMulti{"MainScript.openRoomsButtonOutMulti"};
inline constexpr OperationName openStartMatchButtonIn{"MainScript.openStartMatchButtonIn"};
inline constexpr OperationName openStartMatchButtonOut{"MainScript.openStartMatchButtonOut"};
inline constexpr OperationName netProblemMenuIn{"MainScript.netProblemMenuIn"};
inline constexpr OperationName netProblemMenuOut{"MainScript.netProblemMenuOut"};
inline constexpr OperationName openBigLeaderBoardButtonIn{"MainScript.openBigLeaderBoardButtonIn"};
inline constexpr OperationName RematchRequestMenuIn{"MainScript.RematchRequestMenuIn"};
// Settings switches and the camera.
inline constexpr OperationName musicToggleFunction{"MainScript.musicToggleFunction"};
inline constexpr OperationName effectToggleFunction{"MainScript.effectToggleFunction"};
inline constexpr OperationName replaysToggleFunction{"MainScript.replaysToggleFunction"};
inline constexpr OperationName keepersJumpToggleFunction{"MainScript.keepersJumpToggleFunction"};
inline constexpr OperationName twoButtonsToggleFunction{"MainScript.twoButtonsToggleFunction"};
inline constexpr OperationName ChangeCam{"MainScript.ChangeCam"};
inline constexpr OperationName CheckCam{"MainScript.CheckCam"};

// The menu panels' open and close operations.
inline constexpr OperationName settingsMenuIn{"MainScript.settingsMenuIn"};
inline constexpr OperationName settingsMenuOut{"MainScript.settingsMenuOut"};
inline constexpr OperationName MuliplayerMenuOut{"MainScript.MuliplayerMenuOut"};
inline constexpr OperationName leaderBoardFullMenuIn{"MainScript.leaderBoardFullMenuIn"};
inline constexpr OperationName leaderBoardFullMenuOut{"MainScript.leaderBoardFullMenuOut"};
inline constexpr OperationName RematchRequestMenuOut{"MainScript.RematchRequestMenuOut"};
inline constexpr OperationName connectionErrorFirstIn{"MainScript.connectionErrorFirstIn"};
inline constexpr OperationName connectionErrorFirstOut{"MainScript.connectionErrorFirstOut"};
inline constexpr OperationName firstconnectionErrorFirstOut{"MainScript.firstconnectionErrorFirstOut"};
inline constexpr OperationName serverErrorOccurredFirstOut{"MainScript.serverErrorOccurredFirstOut"};
inline constexpr OperationName openRoomsButtonOut{"MainScript.openRoomsButtonOut"};
inline constexpr OperationName openBigLeaderBoardButtonOut{"MainScript.openBigLeaderBoardButtonOut"};
inline constexpr OperationName findMatchRoom1{"MainScript.findMatchRoom1"};
inline constexpr OperationName areyousureexitButtonIn{"MainScript.areyousureexitButtonIn"};
inline constexpr OperationName areyousureexitButtonOut{"MainScript.areyousureexitButtonOut"};
inline constexpr OperationName firstRegisterOpen{"MainScript.firstRegisterOpen"};
inline constexpr OperationName firstRegisterClose{"MainScript.firstRegisterClose"};

// The cup screens' and gold panels' operations, registered by their own components.
inline constexpr OperationName amateurNeedClose{"MainScript.amateurNeedClose"};
inline constexpr OperationName blueWinsTournament_InFunction{"MainScript.blueWinsTournament_InFunction"};
inline constexpr OperationName chooseCountryClose{"MainScript.chooseCountryClose"};
inline constexpr OperationName FixturClose{"MainScript.FixturClose"};
inline constexpr OperationName inGoldPanelClose{"MainScript.inGoldPanelClose"};
inline constexpr OperationName inGoldPanelOpen{"MainScript.inGoldPanelOpen"};
inline constexpr OperationName insuffGold_formOpen{"MainScript.insuffGold_formOpen"};
inline constexpr OperationName dailyRewPanelOpen{"MainScript.dailyRewPanelOpen"};
inline constexpr OperationName insuffGold_formClose{"MainScript.insuffGold_formClose"};
inline constexpr OperationName insuffGoldClose{"MainScript.insuffGoldClose"};
inline constexpr OperationName redWinsTournament_InFunction{"MainScript.redWinsTournament_InFunction"};
inline constexpr OperationName seniorNeedClose{"MainScript.seniorNeedClose"};
inline constexpr OperationName tournamentCheck{"MainScript.tournamentCheck"};
inline constexpr OperationName tournamentSureQuitClose{"MainScript.tournamentSureQuitClose"};
inline constexpr OperationName tournamentSureQuitOpen{"MainScript.tournamentSureQuitOpen"};
inline constexpr OperationName youCantRestartClose{"MainScript.youCantRestartClose"};
inline constexpr OperationName youCantRestartOpen{"MainScript.youCantRestartOpen"};
// The cup screens' buttons.
inline constexpr OperationName tournament_1{"MainScript.tournament_1"};
inline constexpr OperationName tournament_2{"MainScript.tournament_2"};
inline constexpr OperationName tournament_3{"MainScript.tournament_3"};
inline constexpr OperationName pickCountry{"MainScript.pickCountry"};
inline constexpr OperationName fiksturstartmatch1{"MainScript.fiksturstartmatch1"};
inline constexpr OperationName fiksturstartmatch2{"MainScript.fiksturstartmatch2"};
inline constexpr OperationName fixturBack{"MainScript.fixturBack"};
inline constexpr OperationName getRewardClaimTournament{"MainScript.getRewardClaimTournament"};
// The end-of-match panel of a cup match.
inline constexpr OperationName getRewardAfterFirstLose{"MainScript.getRewardAfterFirstLose"};
inline constexpr OperationName getRewardAfterSecondWin{"MainScript.getRewardAfterSecondWin"};
inline constexpr OperationName getRewardAfterSecondLose{"MainScript.getRewardAfterSecondLose"};
inline constexpr OperationName startSecondMatchAfterFirstWin{"MainScript.startSecondMatchAfterFirstWin"};
inline constexpr OperationName backMenuafterWinGameButtonFunc{"MainScript.backMenuafterWinGameButtonFunc"};
inline constexpr OperationName tournamentSureQuitCloseLEAVEGAME{
    "MainScript.tournamentSureQuitCloseLEAVEGAME"};
} // namespace MainScriptOps

// The main menu's operations.
namespace MainMenuScriptOps {
inline constexpr OperationName onePlayerStart{"MainMenuScript.onePlayerStart"};
inline constexpr OperationName twoPlayerStart{"MainMenuScript.twoPlayerStart"};
inline constexpr OperationName cpuvscpuPlayerStart{"MainMenuScript.cpuvscpuPlayerStart"};
inline constexpr OperationName readyToGoMatchSettingsScreen{"MainMenuScript.readyToGoMatchSettingsScreen"};
inline constexpr OperationName StartAfterMatchSettings{"MainMenuScript.StartAfterMatchSettings"};
inline constexpr OperationName onePlayergo{"MainMenuScript.onePlayergo"};
inline constexpr OperationName twoPlayersgo{"MainMenuScript.twoPlayersgo"};
inline constexpr OperationName cpuvscpuPlayersgo{"MainMenuScript.cpuvscpuPlayersgo"};
inline constexpr OperationName penaltyMode{"MainMenuScript.penaltyMode"};
inline constexpr OperationName turnToMainMenu{"MainMenuScript.turnToMainMenu"};
inline constexpr OperationName arrowActivatorStop{"MainMenuScript.arrowActivatorStop"};
inline constexpr OperationName arrowActivatorTrig{"MainMenuScript.arrowActivatorTrig"};
inline constexpr OperationName dailyAc{"MainMenuScript.dailyAc"};
inline constexpr OperationName closeDailyFull{"MainMenuScript.closeDailyFull"};
// The cup screen.
inline constexpr OperationName closeTournamentModeScreen{"MainMenuScript.closeTournamentModeScreen"};
inline constexpr OperationName playerTournamentMode{"MainMenuScript.playerTournamentMode"};
} // namespace MainMenuScriptOps

} // namespace ok
