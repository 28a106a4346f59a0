#pragma once
// The main menu on "MainMenuButtonsPanel": the mode buttons, the path through the customise and
// match-settings screens to a match, the name labels, the arrows over the human's players and the way
// back to the menu. The match starts themselves are the match controller's.
#include <array>
#include <vector>

#include "match/match.hpp"
#include "platform/scene.hpp"

namespace ok {

class Button;
class Label;
class MainScript;
class Outfits;
class Sprite;
class Widget;

namespace MainMenuScriptRoutines {
inline constexpr RoutineName readyToGoMatchSettingsScreenSpamFlagNum{
    "readyToGoMatchSettingsScreenSpamFlagNum"};
inline constexpr RoutineName StartAfterMatchSettingsSpamFlagNum{"StartAfterMatchSettingsSpamFlagNum"};
inline constexpr RoutineName arrowActivator{"arrowActivator"};
inline constexpr RoutineName claimclaim{"claimclaim"};
inline constexpr RoutineName goldSpriteTurner{"goldSpriteTurner"};
} // namespace MainMenuScriptRoutines

class MainMenuScript : public Component {
  public:
    // ---- Scene references ----
    GameObject* blueCustPanel = nullptr; // the customise screen
    GameObject* _1playerStartButton = nullptr;
    GameObject* _2playersStartButton = nullptr;

    // ---- The daily reward and the gold icons ----
    Widget* Canvas_ = nullptr;          // the daily-reward canvas, faded as a group
    std::vector<Button*> canvasButtons; // respond to presses only while the canvas is shown
    Label* dailyrewLabelAmounthtext1 = nullptr;
    Label* dailyrewLabelAmounthtext2 = nullptr;
    std::array<Sprite*, 7> goldSpriteObj{}; // the turning gold-coin icons

    bool startMatchButtonSpamFlag = true;
    bool readyToGoButtonSpamFlag = true;

    void onePlayerStart();
    void twoPlayerStart();
    void cpuvscpuPlayerStart();
    void readyToGoMatchSettingsScreen();
    void StartAfterMatchSettings();
    void onePlayergo();
    void twoPlayersgo();
    void cpuvscpuPlayersgo();
    void penaltyMode();
    void turnToMainMenu();
    void arrowActivatorTrig(int team);
    void arrowActivatorStop();

    Routine readyToGoMatchSettingsScreenSpamFlagNum();
    Routine StartAfterMatchSettingsSpamFlagNum();
    Routine arrowActivator(int team);

    void dailyAc();
    void closeDailyFull();
    Routine claimclaim(int GoldAmounth);
    Routine goldSpriteTurner();

    void awake() override;
    void start() override;

  private:
    void openCustomizeScreen(const char* startStatus, int customizePanel, bool onePlayerPath);
    void copyConfirmedIntoBrowsed();
    void setNameLabels();
    void showArrows(bool red, bool blue);
    void setText(const char* labelName, const std::string& text);
    void call(OperationName name, const Value& arg = {});
    Outfits* outfits() const;
    void fadeCanvas(float alpha, float seconds, bool responds);

    MainScript* m = nullptr;
};

} // namespace ok
