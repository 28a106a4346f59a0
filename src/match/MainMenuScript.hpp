#pragma once
// The main menu on "MainMenuButtonsPanel": the mode buttons, the path through the customise and
// match-settings screens to a match, the name labels, the arrows over the human's players and the way
// back to the menu. The match starts themselves are the match controller's.
#include <vector>

#include "match/match.hpp"
#include "platform/scene.hpp"

namespace ok {

class MainScript;
class Outfits;

namespace MainMenuScriptRoutines {
inline constexpr RoutineName readyToGoMatchSettingsScreenSpamFlagNum{
    "readyToGoMatchSettingsScreenSpamFlagNum"};
inline constexpr RoutineName StartAfterMatchSettingsSpamFlagNum{"StartAfterMatchSettingsSpamFlagNum"};
inline constexpr RoutineName arrowActivator{"arrowActivator"};
} // namespace MainMenuScriptRoutines

class MainMenuScript : public Component {
  public:
    // ---- Scene references ----
    GameObject* blueCustPanel = nullptr; // the customise screen
    GameObject* _1playerStartButton = nullptr;
    GameObject* _2playersStartButton = nullptr;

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

    MainScript* m = nullptr;
};

} // namespace ok
