// The main menu: opening the customise screen for a mode, the ready and start buttons, the name labels
// and the arrows.
#include "match/MainMenuScript.hpp"

#include "customization/customization.hpp"
#include "match/MainScript.hpp"
#include "platform/engine.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

constexpr float kCustomizeFadeIn = 0.1f;
constexpr double kSpamPause = 1.5;
constexpr double kArrowsShown = 5.25;

// Arrows 0 and 1 point at the red players, 2 and 3 at the blue ones.
enum ArrowTeam { kArrowsRed = 0, kArrowsBlue = 1, kArrowsBoth = 2 };

// The order matters: twoPlayerStart reads these keys by index. Each name is the confirmed outfit's
// key, and the same name with "2" added holds the browsed one.
constexpr const char* kSlots[] = {"sira_bluepivot", "sira_blueguard", "sira_redpivot", "sira_redguard"};

using Operation = void (MainMenuScript::*)();
// Holds the operations that take no argument. arrowActivatorTrig takes a team, so it does not fit
// this pointer type and awake registers it separately.
constexpr std::pair<OperationName, Operation> kOperations[] = {
    {MainMenuScriptOps::onePlayerStart, &MainMenuScript::onePlayerStart},
    {MainMenuScriptOps::twoPlayerStart, &MainMenuScript::twoPlayerStart},
    {MainMenuScriptOps::cpuvscpuPlayerStart, &MainMenuScript::cpuvscpuPlayerStart},
    {MainMenuScriptOps::readyToGoMatchSettingsScreen, &MainMenuScript::readyToGoMatchSettingsScreen},
    {MainMenuScriptOps::StartAfterMatchSettings, &MainMenuScript::StartAfterMatchSettings},
    {MainMenuScriptOps::onePlayergo, &MainMenuScript::onePlayergo},
    {MainMenuScriptOps::twoPlayersgo, &MainMenuScript::twoPlayersgo},
    {MainMenuScriptOps::cpuvscpuPlayersgo, &MainMenuScript::cpuvscpuPlayersgo},
    {MainMenuScriptOps::penaltyMode, &MainMenuScript::penaltyMode},
    {MainMenuScriptOps::turnToMainMenu, &MainMenuScript::turnToMainMenu},
    {MainMenuScriptOps::arrowActivatorStop, &MainMenuScript::arrowActivatorStop},
    {MainMenuScriptOps::dailyAc, &MainMenuScript::dailyAc},
    {MainMenuScriptOps::closeDailyFull, &MainMenuScript::closeDailyFull},
};

} // namespace

void MainMenuScript::awake() {
    for (auto [name, fn] : kOperations)
        defineOperation(name, fn);
    defineOperation(MainMenuScriptOps::arrowActivatorTrig, &MainMenuScript::arrowActivatorTrig);
    defineRoutine(MainMenuScriptRoutines::readyToGoMatchSettingsScreenSpamFlagNum,
                  &MainMenuScript::readyToGoMatchSettingsScreenSpamFlagNum);
    defineRoutine(MainMenuScriptRoutines::StartAfterMatchSettingsSpamFlagNum,
                  &MainMenuScript::StartAfterMatchSettingsSpamFlagNum);
    defineRoutine(MainMenuScriptRoutines::arrowActivator, &MainMenuScript::arrowActivator);
    defineRoutine(MainMenuScriptRoutines::claimclaim, &MainMenuScript::claimclaim);
    defineRoutine(MainMenuScriptRoutines::goldSpriteTurner, &MainMenuScript::goldSpriteTurner);
}

void MainMenuScript::start() {
    // Stays null when the scene has no "MainObj" with a MainScript, so the methods that use m
    // check it first.
    m = findComponent<MainScript>("MainObj");
    startRoutine(MainMenuScriptRoutines::goldSpriteTurner);
}

// ---- Opening the customise screen ----

void MainMenuScript::onePlayerStart() {
    openCustomizeScreen("1", 0, true);
}

void MainMenuScript::twoPlayerStart() {
    // The confirmed outfits are loaded into the fields before the four dressing operations are
    // called. Without an Outfits component the loading is skipped, but the calls are still tried.
    if (Outfits* o = outfits()) {
        o->sira_bluepivot = store().getInt(kSlots[0]);
        o->sira_blueguard = store().getInt(kSlots[1]);
        o->sira_redpivot = store().getInt(kSlots[2]);
        o->sira_redguard = store().getInt(kSlots[3]);
    }
    for (OperationName dress : {CustomizationOps::bluepivotStart, CustomizationOps::blueguardStart,
                                CustomizationOps::redpivotStart, CustomizationOps::redguardStart})
        call(dress);
    openCustomizeScreen("2", 2, false);
}

// The computer match follows the two-player path from here on.
void MainMenuScript::cpuvscpuPlayerStart() {
    // This also stores customise panel 2, so the start button later takes the twoPlayersgo branch.
    // The mode flag set below is what tells setNameLabels that this is a computer match.
    twoPlayerStart();
    if (!m) return;
    // The other modes are cleared first, so only the computer mode is left set among these four
    // flags.
    m->_1player = m->_2players = m->_penaltymode = false;
    m->_cpuvscpumode = true;
}

void MainMenuScript::openCustomizeScreen(const char* startStatus, int customizePanel, bool onePlayerPath) {
    if (Outfits* o = outfits()) o->currentStartStatus = startStatus;
    // This number outlives the screen: StartAfterMatchSettings and setNameLabels read it back,
    // taking 0 or 1 as the one-player path and 2 or 3 as the two-player path.
    store().setInt("sira_customizePanel", customizePanel);
    // Done before openCustomize is called, so the browsed keys already match the confirmed ones
    // when the screen opens.
    copyConfirmedIntoBrowsed();
    if (blueCustPanel) panel::open(*blueCustPanel, blueCustPanel->getComponent<Widget>(), kCustomizeFadeIn);
    call(CustomizationOps::openCustomize);
    // The two start buttons get opposite states, so the screen offers only the one for the chosen
    // path.
    if (_1playerStartButton) _1playerStartButton->setActive(onePlayerPath);
    if (_2playersStartButton) _2playersStartButton->setActive(!onePlayerPath);
}

// The screen starts from the confirmed outfits: whatever was browsed last time is gone.
void MainMenuScript::copyConfirmedIntoBrowsed() {
    // The four copies are grouped so that the browsed set is stored as a whole. For example, a
    // value of 7 under "sira_redguard" is written to "sira_redguard2".
    store().writeTogether([&] {
        for (const char* slot : kSlots)
            store().setInt(std::string(slot) + "2", store().getInt(slot));
    });
}

// ---- Ready and start ----

void MainMenuScript::readyToGoMatchSettingsScreen() {
    if (!readyToGoButtonSpamFlag) return;
    // In a multiplayer game the press changes no screen here; it only starts the pause on the
    // button.
    if (store().getInt("isMultiplayer_") == 0) {
        call(CustomizationOps::successcloseCustomize);
        call(CustomizationOps::MatchSettingsPanelPanelIn);
    }
    startRoutine(MainMenuScriptRoutines::readyToGoMatchSettingsScreenSpamFlagNum);
}

Routine MainMenuScript::readyToGoMatchSettingsScreenSpamFlagNum() {
    // The flag drops before the first wait, so it is already false when startRoutine returns and a
    // quick second press is ignored. The button works again after 1.5 s.
    readyToGoButtonSpamFlag = false;
    co_await wait(kSpamPause);
    readyToGoButtonSpamFlag = true;
}

void MainMenuScript::StartAfterMatchSettings() {
    if (!startMatchButtonSpamFlag) return;
    call(CustomizationOps::successcloseCustomize);
    // The stored path picks the match start. A value outside 0 to 3 starts no match, though the
    // customise screen has been closed and the button pause still runs.
    switch (store().getInt("sira_customizePanel")) {
    case 0:
    case 1:
        onePlayergo();
        break;
    case 2:
    case 3:
        twoPlayersgo();
        break;
    default:
        break;
    }
    // Multiplayer names are left alone here; only local matches get the fixed labels and arrows.
    if (store().getInt("isMultiplayer_") == 0) setNameLabels();
    startRoutine(MainMenuScriptRoutines::StartAfterMatchSettingsSpamFlagNum);
}

Routine MainMenuScript::StartAfterMatchSettingsSpamFlagNum() {
    startMatchButtonSpamFlag = false;
    co_await wait(kSpamPause);
    startMatchButtonSpamFlag = true;
}

void MainMenuScript::setNameLabels() {
    // Tested before the path, because a computer match also stores path 2 and would otherwise be
    // labelled as two teams and get arrows over both.
    if (m && m->_cpuvscpumode) {
        setText("playerinfo_Red", "CPU");
        setText("playerinfo_Blue", "CPU");
        return;
    }
    const int path = store().getInt("sira_customizePanel");
    if (path == 0 || path == 1) {
        // A player without a stored nickname appears as "YOU". On this path the human has the blue
        // team, so only the blue arrows are shown.
        const std::string nick = store().getString("myUserNickName");
        setText("playerinfo_Blue", nick.empty() ? "YOU" : nick);
        setText("playerinfo_Red", "CPU");
        arrowActivatorTrig(kArrowsBlue);
    } else if (path == 2 || path == 3) {
        setText("playerinfo_Red", "RED TEAM");
        setText("playerinfo_Blue", "BLUE TEAM");
        arrowActivatorTrig(kArrowsBoth);
    }
}

// ---- Match starts: the match controller's ----

void MainMenuScript::onePlayergo() {
    // This and the next three methods only forward to the match controller's operation, so menu
    // buttons and StartAfterMatchSettings reach a match the same way.
    call(MainScriptOps::onePlayergo);
}
void MainMenuScript::twoPlayersgo() {
    call(MainScriptOps::twoPlayersgo);
}
void MainMenuScript::cpuvscpuPlayersgo() {
    call(MainScriptOps::cpuvscpuPlayersgo);
}
void MainMenuScript::penaltyMode() {
    call(MainScriptOps::penaltyMode);
}

void MainMenuScript::turnToMainMenu() {
    if (!m) return;
    m->fadeMainMenu(1, kCustomizeFadeIn);
    m->_1player = m->_2players = m->_penaltymode = false;
}

// ---- Arrows ----

void MainMenuScript::arrowActivatorTrig(int team) {
    // The earlier run must be stopped, or its pending hide would cut the new arrows short:
    // triggered at 0 s and again at 4 s, the old run would hide them at 5.25 s instead of 9.25 s.
    stopRoutine(MainMenuScriptRoutines::arrowActivator);
    showArrows(false, false);
    startRoutine(MainMenuScriptRoutines::arrowActivator, team);
}

Routine MainMenuScript::arrowActivator(int team) {
    // For kArrowsBoth both tests are true. A team value outside the enum shows no arrows at all.
    showArrows(team == kArrowsRed || team == kArrowsBoth, team == kArrowsBlue || team == kArrowsBoth);
    co_await wait(kArrowsShown);
    showArrows(false, false);
}

void MainMenuScript::arrowActivatorStop() {
    stopRoutine(MainMenuScriptRoutines::arrowActivator);
    // A stopped routine never reaches its own hide, so the arrows must be switched off here.
    showArrows(false, false);
}

void MainMenuScript::showArrows(bool red, bool blue) {
    if (!m) return;
    // Every icon is set on each call, so showing one team also hides the other. Empty slots are
    // skipped.
    for (size_t i = 0; i < m->arrowIcons.size(); ++i)
        if (GameObject* arrow = m->arrowIcons[i]) arrow->setActive(i < 2 ? red : blue);
}

// ---- Helpers ----

void MainMenuScript::setText(const char* labelName, const std::string& text) {
    // A label that is not in the scene is skipped, so callers need not check which labels exist.
    if (Label* l = findComponent<Label>(labelName)) l->text = text;
}

// Screens whose component is not in the scene leave only a debug line.
void MainMenuScript::call(OperationName name, const Value& arg) {
    engine().operations().callIfPresent(name, arg);
}

Outfits* MainMenuScript::outfits() const {
    return findComponent<Outfits>("MainObj");
}

} // namespace ok
