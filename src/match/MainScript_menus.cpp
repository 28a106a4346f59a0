// The Escape (back) key, the main menu's quit confirmation and the switches restored at start-up.
#include "match/MainScript.hpp"

#include "customization/customization.hpp"
#include "online/online.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

namespace ok {

// The first row whose condition holds is the only one considered in a frame; its action runs when
// Escape (a pad's B too) was pressed in this frame.
void MainScript::escapeDispatch() {
    const bool escape = input().keyDown(Key::Escape);
    auto row = [&](bool condition, OperationName operation, const char* debugLine) {
        if (!condition) return false;
        if (escape) {
            if (debugLine) log::debug(debugLine);
            callOperation(operation);
        }
        return true;
    };

    if (row(firstRegistertoMultiplayer, MainScriptOps::firstRegisterClose, "firstRegisterClose")) return;
    if (row(inClickGoldOpenFlag, MainScriptOps::inGoldPanelClose, "inGoldPanelClose")) return;
    if (row(insufficientGoldFormOpenFlag, MainScriptOps::insuffGold_formClose, "insuffGold_formClose"))
        return;
    if (row(insufficientGoldOpenFlag, MainScriptOps::insuffGoldClose, "insuffGoldClose")) return;
    if (row(dailyRewardOpenFlag && dailyRewardcanClosable, MainMenuScriptOps::closeDailyFull,
            "dailyRewardOpenFlag"))
        return;
    if (row(youcantrestartFlag, MainScriptOps::youCantRestartClose, "youCantRestartClose")) return;
    if (row(tournamentSureQuitFlag, MainScriptOps::tournamentSureQuitClose, "tournamentSureQuitClose"))
        return;
    // The tournament screens are skipped while a one-player match (a cup match) is on.
    if (row(inNeedCompleteAmateur && !_1player, MainScriptOps::amateurNeedClose, "amateurNeedClose")) return;
    if (row(inNeedCompleteSenior && !_1player, MainScriptOps::seniorNeedClose, "seniorNeedClose")) return;
    if (inFixtureOpenFlag && !_1player) {
        if (escape) {
            log::debug("FixturClose");
            callOperation(MainScriptOps::FixturClose);
            callOperation(MainMenuScriptOps::playerTournamentMode);
        }
        return;
    }
    if (row(inSelectCountryOpenFlag && !_1player, MainScriptOps::chooseCountryClose, "chooseCountryClose"))
        return;
    if (row(tournamentOpenFlag && !_1player, MainMenuScriptOps::closeTournamentModeScreen,
            "tournamentOpenFlag"))
        return;
    if (redCostimizeEnable) {
        if (escape) callOperation(CustomizationOps::closeCustomize);
        // Y is a development key: it would take the browsed outfits without the start button.
        if (engine().developmentKeys() && input().keyDown(Key::Y))
            callOperation(CustomizationOps::successcloseCustomize);
        return;
    }
    if (matchSettingsEnable) {
        if (escape) {
            callOperation(CustomizationOps::MatchSettingsPanelPanelOut);
            backToCustomizeScreen();
        }
        return;
    }
    if (row(settingsOpenFlag, MainScriptOps::settingsMenuOut, nullptr)) return;
    if (row(leaderBoardFullFlag, MainScriptOps::leaderBoardFullMenuOut, nullptr)) return;
    if (row(multiRematchRequestFlag, MainScriptOps::RematchRequestMenuOut, nullptr)) return;
    if (row(inMultiOppSearching, ApiClass_Ops::cancelSearch, "cancelSearch")) return;
    if (row(multiplayerOpenFlag, MainScriptOps::MuliplayerMenuOut, nullptr)) return;
    if (row(connectionErrorOpenFlag, MainScriptOps::connectionErrorFirstOut, nullptr)) return;
    if (row(firstconnectionErrorOpenFlag, MainScriptOps::firstconnectionErrorFirstOut, nullptr)) return;
    if (row(serverErrorOccurred, MainScriptOps::serverErrorOccurredFirstOut, nullptr)) return;
    if (row(joinRoomFlag, MainScriptOps::openRoomsButtonOut, nullptr)) return;
    if (row(areyousureexitPanel, MainScriptOps::areyousureexitButtonOut, nullptr)) return;
    if (row(inBigLeaderBoardFlag, MainScriptOps::openBigLeaderBoardButtonOut, nullptr)) return;
    if (matchRunning()) {
        // The pause key (a pad's Start) pauses and resumes as Escape does in a match. A pause always
        // resumes (one taken during a goal display froze that display with time), but a new one is not
        // taken during the goal display or after the deciding goal.
        if (!escape && !input().keyDown(Key::Pause)) return;
        if (stoppedFlag) {
            contiuneFunction();
        } else if (!gameEndFlag && !goalWidgetEnable) {
            stopFunction();
        }
        return;
    }
    if (!escape) return;
    if (!quitFlag && escCanClickable) {
        openQuitConfirmation();
    } else if (quitFlag) {
        log::debug("App quit");
        engine().requestQuit();
    }
}

void MainScript::backToCustomizeScreen() {
    switch (store().getInt("sira_customizePanel")) {
    case 0:
    case 1:
        callOperation(MainMenuScriptOps::onePlayerStart);
        break;
    case 2:
    case 3:
        callOperation(MainMenuScriptOps::twoPlayerStart);
        break;
    default:
        break;
    }
}

void MainScript::escapeButtonStatusEnable() {
    escapeButtonStatusEnabled = true;
}
void MainScript::escapeButtonStatusDisable() {
    escapeButtonStatusEnabled = false;
}

// ---- Quit confirmation ----

void MainScript::openQuitConfirmation() {
    reopen(quitPanelObj);
    setText("quittimercounter", "3");
    startRoutine(MainScriptRoutines::quitFunction);
}

// A second Escape within the countdown quits.
Routine MainScript::quitFunction() {
    fade("quitPanel", 1, 0.3f);
    quitFlag = true;
    co_await wait(1.4);
    setText("quittimercounter", "2");
    co_await wait(2);
    setText("quittimercounter", "1");
    co_await wait(2);
    setText("quittimercounter", "0");
    co_await wait(1);
    quitFlag = false;
    fade("quitPanel", 0, 0.35f);
    deactivateLater(quitPanelObj);
}

void MainScript::quitBackFunction() {
    stopRoutine(MainScriptRoutines::quitFunction);
    fade("quitPanel", 0, 0.3f);
    // Switched off once faded, so its invisible button takes no presses.
    deactivateLater(quitPanelObj);
    quitFlag = false;
    log::debug("quit iptal edildi");
}

// ---- Switch restored at start-up ----

void MainScript::restoreEndlessSwitch() {
    endlessMode = store().getInt("endlessToggleStatus") != 0;
    drawSwitch("endlessToggleSprite", endlessMode);
}

} // namespace ok
