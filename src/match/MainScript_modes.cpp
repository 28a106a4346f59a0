// Match starts, the ten control-button sets, the endless switch and the scripted presses.
#include "match/MainScript.hpp"

#include <vector>

#include "customization/customization.hpp"
#include "online/online.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/random.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "players/players.hpp"

namespace ok {

namespace {

// The control sets in the order of MainScript.controlButtons, by the widget each one fades.
enum ControlSet {
    // Values run from 0 and index both controlButtons and kControlSetWidgets, so a new set must go
    // in at the same place in all three. For example, kCpuVsCpu is 9 and fades the tenth name,
    // "cpuvscpuModeButtons".
    kOnePlayerOneButton,
    kTwoPlayersOneButton,
    kOnePlayerTwoButtons,
    kTwoPlayersTwoButtons,
    kPenalty,
    kOnlineRedOneButton,
    kOnlineRedTwoButtons,
    kOnlineBlueOneButton,
    kOnlineBlueTwoButtons,
    kCpuVsCpu,
    // Stays last, so that it equals the number of sets: it sizes the name table and ends the loop
    // in hideAllControlSets.
    kControlSetCount
};

// A set added to the enum without a name here would leave a null pointer at the end of the table.
constexpr const char* kControlSetWidgets[kControlSetCount] = {
    "onePlayer_oneButtonMode",       "twoPlayers_oneButtonMode",      "onePlayer_twoButtonsMode",
    "twoPlayers_TwoButtonsMode",     "penaltyMode_oneButtonMode",     "multiplayer_RedoneButtonMode",
    "multiplayer_RedtwoButtonsMode", "multiplayer_BlueoneButtonMode", "multiplayer_BluetwoButtonsMode",
    "cpuvscpuModeButtons",
};

constexpr float kControlSetFade = 0.1f;
constexpr float kMenuFade = 0.1f;

} // namespace

// ---- Match starts ----

void MainScript::onePlayergo() {
    callOperation(CustomizationOps::MatchSettingsPanelPanelOut);
    // 0 starts a local match and 1 an online one. With any other value no match starts: only the
    // settings panel is closed and the kicks are released.
    const int online = store().getInt("isMultiplayer_");
    if (online == 0) {
        if (store().getInt("isThisTournamentMatch") == 1 && endlessMode) switchEndlessOffForGood();
        callOperation(CustomizationOps::successcloseCustomize);
        requestIntAd();
        fadeMainMenu(0, kMenuFade);
        showControlSet(oneButtonMode ? kOnePlayerOneButton : kOnePlayerTwoButtons);
        _1player = true;
        _2players = _penaltymode = false;
        newRound();
        cpuMode = true;

        // Exactly one of the two flags must be 1 for the status to change: 1 and 0 store 1, 0 and
        // 1 store 2. With both set or both clear the earlier status stays.
        const int match1 = store().getInt("turnuvaReadymatch1Start");
        const int match2 = store().getInt("turnuvaReadymatch2Start");
        if (match1 == 1 && match2 == 0)
            store().setInt("tournamentMatchStatus", 1);
        else if (match2 == 1 && match1 == 0)
            store().setInt("tournamentMatchStatus", 2);

        if (store().getInt("isThisTournamentMatch") != 0) {
            callOperation(CustomizationOps::randomCustFormsTournament);
            log::debug("blueRandomCust Tournament");
        } else {
            callOperation(CustomizationOps::randomCustFormsNormal);
            log::debug("blueRandomCust");
        }
    } else if (online == 1) {
        callOperation(ApiClass_Ops::startnetworkControl);
        // Done before the side is read, so endless is off even when the side turns out to be
        // neither 0 nor 1.
        if (endlessMode) switchEndlessOffForGood();
        switch (store().getInt("currentSide")) {
        case 0:
            callOperation(CustomizationOps::successcloseCustomize);
            requestIntAd();
            fadeMainMenu(0, kMenuFade);
            showControlSet(oneButtonMode ? kOnlineRedOneButton : kOnlineRedTwoButtons);
            break;
        case 1:
            requestIntAd();
            fadeMainMenu(0, kMenuFade);
            showControlSet(oneButtonMode ? kOnlineBlueOneButton : kOnlineBlueTwoButtons);
            break;
        default:
            // With an unknown side the menu stays up and no round begins. The early return skips
            // the release at the end of the function, so the kicks are released here.
            releaseBothKicks();
            return;
        }
        _1player = true;
        _2players = _penaltymode = false;
        newRound();
        cpuMode = true;
    }
    // No kick held in the menu carries into the match.
    releaseBothKicks();
}

void MainScript::twoPlayersgo() {
    callOperation(CustomizationOps::MatchSettingsPanelPanelOut);
    // The computer match has its own start, which also releases the kicks. Past this test
    // _cpuvscpumode is known to be false, so the flags set below need not clear it.
    if (_cpuvscpumode) {
        cpuvscpuPlayersgo();
        return;
    }
    callOperation(CustomizationOps::successcloseCustomize);
    requestIntAd();
    fadeMainMenu(0, kMenuFade);
    showControlSet(oneButtonMode ? kTwoPlayersOneButton : kTwoPlayersTwoButtons);
    _2players = true;
    _1player = _penaltymode = false;
    newRound();
    releaseBothKicks();
}

void MainScript::cpuvscpuPlayersgo() {
    callOperation(CustomizationOps::successcloseCustomize);
    requestIntAd();
    fadeMainMenu(0, kMenuFade);
    showControlSet(kCpuVsCpu);
    // With both player flags off, showRunningControlSet finds only the computer set to show. The
    // mode flag is set again below, so this start also works when it isn't reached through
    // twoPlayersgo.
    _2players = _1player = _penaltymode = false;
    _cpuvscpumode = true;
    cpuMode = true;
    newRound();
    releaseBothKicks();
}

// Penalty mode shows its controls but starts no match: the ball's goals stay closed.
void MainScript::penaltyMode() {
    fadeMainMenu(0, kMenuFade);
    showControlSet(kPenalty);
    _penaltymode = true;
    _1player = _2players = false;
}

void MainScript::backButtonforMatchStartPanel() {
    callOperation(CustomizationOps::MatchSettingsPanelPanelOut);
    // The stored "sira_customizePanel" picks the screen: 0 or 1 the one-player start, 2 or 3 the
    // two-player start. Another value opens neither, yet the settings flag is still cleared.
    backToCustomizeScreen();
    matchSettingsEnable = false;
}

void MainScript::fadeMainMenu(float alpha, float seconds) {
    Widget* menu = widget("MainMenuButtonsPanel");
    // Without a content object only the widget's alpha is faded. With one, alpha merely chooses
    // between opening and closing: any value above 0 opens.
    if (!MainMenuContent) {
        fade(menu, alpha, seconds);
    } else if (alpha > 0) {
        panel::open(*MainMenuContent, menu, seconds);
    } else {
        panel::close(*MainMenuContent, menu, seconds, nullptr, seconds);
    }
}

// ---- Endless switch ----

void MainScript::endlessToggleFunction() {
    // Stored 0 is off and any other value counts as on, so a press on a stored 1 writes 0. The
    // store, the sprite and endlessMode change together, which lets restoreEndlessSwitch bring
    // back the same state at start-up.
    const bool turnOn = store().getInt("endlessToggleStatus") == 0;
    store().setInt("endlessToggleStatus", turnOn ? 1 : 0);
    drawSwitch("endlessToggleSprite", turnOn);
    endlessMode = turnOn;
}

// A tournament or online match is always played to 5: the stored endless choice is turned off.
void MainScript::switchEndlessOffForGood() {
    setActive(settingsPanel, true);
    // This flips the stored value instead of clearing it, so callers test endlessMode first: with
    // 0 stored, the call would write 1 and turn endless on.
    endlessToggleFunction();
    setActive(settingsPanel, false);
}

void MainScript::drawSwitch(std::string_view sprite, bool on) {
    // Off is drawn as double size and fully transparent, so the sprite grows while it fades out
    // and shrinks back to size 1 when switched on.
    scaleTo(sprite, on ? Vec3{1, 1, 1} : Vec3{2, 2, 2}, 0.1f);
    fade(sprite, on ? 1.f : 0.f, 0.1f);
}

// ---- Control sets ----

void MainScript::showControlSet(int index) {
    // A set beyond the end of controlButtons is neither activated nor faded. Only the upper end is
    // checked; callers pass ControlSet values, which start at 0.
    if (index >= static_cast<int>(controlButtons.size())) return;
    setActive(controlButtons[index], true);
    fade(kControlSetWidgets[index], 1, kControlSetFade);
}

// A hidden set stays active: leaving a match switches all ten off a little later.
void MainScript::hideControlSet(int index) {
    fade(kControlSetWidgets[index], 0, kControlSetFade);
}

void MainScript::hideAllControlSets() {
    for (int i = 0; i < kControlSetCount; ++i)
        hideControlSet(i);
}

void MainScript::showRunningControlSet() {
    // Each mode flag is tested on its own, not as an alternative to the others, so two flags left
    // on would show two sets. oneButtonMode is read at the call, so a control choice changed since
    // the start takes effect here.
    if (_1player) showControlSet(oneButtonMode ? kOnePlayerOneButton : kOnePlayerTwoButtons);
    if (_2players) showControlSet(oneButtonMode ? kTwoPlayersOneButton : kTwoPlayersTwoButtons);
    if (_penaltymode) showControlSet(kPenalty);
    if (_cpuvscpumode) showControlSet(kCpuVsCpu);
}

void MainScript::oneplayer_onebuttonIn() {
    // An online match sets _1player too but plays with the online sets, so the local set is held
    // back here.
    if (store().getInt("isMultiplayer_") != 0) return;
    showControlSet(kOnePlayerOneButton);
}
void MainScript::oneplayer_onebuttonOut() {
    hideControlSet(kOnePlayerOneButton);
}
void MainScript::twoplayers_onebuttonIn() {
    showControlSet(kTwoPlayersOneButton);
}
void MainScript::twoplayers_onebuttonOut() {
    hideControlSet(kTwoPlayersOneButton);
}
void MainScript::oneplayer_twobuttonsIn() {
    showControlSet(kOnePlayerTwoButtons);
}
void MainScript::oneplayer_twobuttonsOut() {
    hideControlSet(kOnePlayerTwoButtons);
}
void MainScript::twoplayers_twobuttonsIn() {
    showControlSet(kTwoPlayersTwoButtons);
}
void MainScript::twoplayers_twobuttonsOut() {
    hideControlSet(kTwoPlayersTwoButtons);
}
void MainScript::penaltyMode_oneButtonIn() {
    showControlSet(kPenalty);
}
void MainScript::penaltyMode_oneButtonOut() {
    hideControlSet(kPenalty);
}
void MainScript::multiplayer_red_onebuttonIn() {
    showControlSet(kOnlineRedOneButton);
}
void MainScript::multiplayer_red_onebuttonOut() {
    hideControlSet(kOnlineRedOneButton);
}
void MainScript::multiplayer_red_twobuttonsIn() {
    showControlSet(kOnlineRedTwoButtons);
}
void MainScript::multiplayer_red_twobuttonsOut() {
    hideControlSet(kOnlineRedTwoButtons);
}
void MainScript::multiplayer_blue_onebuttonIn() {
    showControlSet(kOnlineBlueOneButton);
}
void MainScript::multiplayer_blue_onebuttonOut() {
    hideControlSet(kOnlineBlueOneButton);
}
void MainScript::multiplayer_blue_twobuttonsIn() {
    showControlSet(kOnlineBlueTwoButtons);
}
void MainScript::multiplayer_blue_twobuttonsOut() {
    hideControlSet(kOnlineBlueTwoButtons);
}
void MainScript::cpuvscpuIn() {
    showControlSet(kCpuVsCpu);
}
void MainScript::cpuvscpuOut() {
    hideControlSet(kCpuVsCpu);
}

// ---- Scripted presses ----

void MainScript::fakeBotJumperAfterSingle() {
    // Scripted presses belong to local play; with any other stored value the routine isn't
    // started.
    if (store().getInt("isMultiplayer_") == 0) startRoutine(MainScriptRoutines::fakeBotJumperAfterSingleNum);
}

Routine MainScript::fakeBotJumperAfterSingleNum() {
    co_await wait(random().range(0.3f, 1.5f));
    // Left empty when neither case below applies; the routine then only waits and presses nothing.
    std::vector<bool> presses; // in order; true presses red
    if (_cpuvscpumode) {
        // A draw of 1 puts red first and gives {true, false}; any other draw gives {false, true}.
        // Either way both sides press once.
        const bool redFirst = random().range(0, 2) == 1;
        presses = {redFirst, !redFirst};
    } else {
        const int path = store().getInt("sira_customizePanel");
        // In the one-player paths only blue is pressed, and only when a nickname is stored.
        if ((path == 0 || path == 1) && !store().getString("myUserNickName").empty()) presses = {false};
    }
    for (size_t i = 0; i < presses.size(); ++i) {
        // The gap comes only between presses, so the second side follows the first. With two
        // presses the waits add up to between 0.9 and 3.06: 0.3 to 1.5 at the start, 0 to 0.32 for
        // each hold, 0.1 to 0.42 between them and 0.5 at the end.
        if (i > 0) co_await wait(random().range(0.1f, 0.42f));
        scriptedKick(presses[i], true);
        co_await wait(random().range(0.f, 0.32f));
        // Each hold is paired with its release before the next press begins, so the two sides are
        // not held at once by this routine.
        scriptedKick(presses[i], false);
    }
    co_await wait(0.5);
}

void MainScript::scriptedKick(bool red, bool hold) {
    // The two-player one-button controls are pressed whatever the match mode or oneButtonMode,
    // since they give each side a single button.
    const KickButton& button = red ? PlayerButtonControlsOps::twoplayersRed_onebuttonmode
                                   : PlayerButtonControlsOps::twoplayersBlue_onebuttonmode;
    callOperation(hold ? button.hold : button.release);
}

} // namespace ok
