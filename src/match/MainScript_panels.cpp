// The settings switches, the camera choice and the menu panels' open and close operations.
#include "match/MainScript.hpp"

#include "online/online.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/panel.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

constexpr float kSettingsFade = 0.1f;
constexpr float kErrorFade = 0.3f;

void enableSource(GameObject* o, bool enable) {
    if (!o) return;
    if (auto* source = o->getComponent<AudioSource>()) source->setEnabled(enable);
}

// Flips a stored 0/1 switch: 1 if it was 0, else 0. Returns the value it had.
int flipStored(Store& store, const char* key) {
    const int was = store.getInt(key);
    store.setInt(key, was == 0 ? 1 : 0);
    return was;
}

} // namespace

// ---- Switches ----

void MainScript::musicToggleFunction() {
    const bool on = flipStored(store(), "musicToggleStatus") != 0;
    drawSwitch("musicToggleSprite", on);
    enableSource(find("musicSource"), on);
}

void MainScript::effectToggleFunction() {
    const bool on = flipStored(store(), "effectToggleStatus") != 0;
    drawSwitch("effectsToggleSprite", on);
    enableSource(findWithTag("effectSource"), on);
    enableSource(findWithTag("effectSourceBall"), on);
}

void MainScript::replaysToggleFunction() {
    const int next = store().getInt("replaysToggleStatus") != 1 ? 1 : 0;
    store().setInt("replaysToggleStatus", next);
    drawSwitch("replaysToggleSprite", next == 1);
    setReplayMode(next == 1);
}

void MainScript::setReplayMode(bool on) {
    replayMode = on;
    if (InstantReplay* replay = instantReplayOf(*this)) replay->setRecording(on);
}

void MainScript::keepersJumpToggleFunction() {
    const bool on = flipStored(store(), "keepersJumpToggleStatus") == 0;
    drawSwitch("keepersJumpToggleSprite", on);
    keepersJump = on;
}

// Stored 1 is one-button control; the switch is drawn on for two-button control.
void MainScript::twoButtonsToggleFunction() {
    const int was = flipStored(store(), "twoButtonsToggleStatus");
    drawSwitch("twoButtonsToggleSprite", was != 0);
    oneButtonMode = was == 0;
}

// The scene draws the music and effects switches as on; only those that are off change.
void MainScript::restoreSoundSwitches() {
    auto drawOff = [this](std::string_view spriteName) {
        if (Widget* w = widget(spriteName)) {
            w->alpha = 0;
            w->transform().setLocalScale(w->transform().localScale() + Vec3{1, 1, 1});
        }
    };
    const bool musicOn = store().getInt("musicToggleStatus") == 0;
    enableSource(find("musicSource"), musicOn);
    if (!musicOn) drawOff("musicToggleSprite");

    const bool effectsOn = store().getInt("effectToggleStatus") == 0;
    enableSource(findWithTag("effectSource"), effectsOn);
    enableSource(findWithTag("effectSourceBall"), effectsOn);
    if (!effectsOn) drawOff("effectsToggleSprite");
}

// The switches the start-up could leave as the scene draws them are restored too, so that a
// choice made in the settings survives a restart.
void MainScript::restoreControlAndReplaySwitches() {
    oneButtonMode = store().getInt("twoButtonsToggleStatus") != 0;
    drawSwitch("twoButtonsToggleSprite", !oneButtonMode);
    setReplayMode(store().getInt("replaysToggleStatus") == 1);
    drawSwitch("replaysToggleSprite", replayMode);
    keepersJump = store().getInt("keepersJumpToggleStatus") == 1;
    drawSwitch("keepersJumpToggleSprite", keepersJump);
}

// ---- Camera ----

void MainScript::CheckCam() {
    switch (store().getInt("currentCam_")) {
    case 0:
        activateCamera(cam1_);
        break;
    case 1:
        activateCamera(cam2_);
        break;
    case 2:
        activateCamera(cam3_);
        break;
    default:
        break;
    }
}

void MainScript::ChangeCam() {
    const int current = store().getInt("currentCam_");
    if (current < 0 || current > 2) return;
    const int next = (current + 1) % 3;
    store().setInt("currentCam_", next);
    activateCamera(next == 0 ? cam1_ : next == 1 ? cam2_ : cam3_);
}

void MainScript::activateCamera(GameObject* camera) {
    for (GameObject* c : {cam1_, cam2_, cam3_})
        if (c) c->setActive(c == camera);
    if (camera && soundSources_) soundSources_->transform().setPosition(camera->transform().position());
    setText("cameraChoiceLabel", "CAMERA " + std::to_string(store().getInt("currentCam_") % 3 + 1));
}

// ---- Panels ----

void MainScript::openPanel(GameObject* object, std::string_view faded, float seconds, bool* flag) {
    if (!object) return;
    panel::open(*object, nullptr, 0, flag);
    Widget* w = faded.empty() ? object->getComponent<Widget>() : widget(faded);
    if (w) panel::fade(*w, 1, seconds);
}

void MainScript::closePanel(GameObject* object, std::string_view faded, float seconds, bool* flag) {
    if (!object) return;
    Widget* w = faded.empty() ? object->getComponent<Widget>() : widget(faded);
    panel::close(*object, w, seconds, flag);
}

void MainScript::settingsMenuIn() {
    openPanel(settingsPanel, "SettingsPanel", kSettingsFade, &settingsOpenFlag);
}
void MainScript::settingsMenuOut() {
    closePanel(settingsPanel, "SettingsPanel", kSettingsFade, &settingsOpenFlag);
}

// The full leaderboard is the online client's board screen.
void MainScript::leaderBoardFullMenuIn() {
    openBigLeaderBoardButtonIn();
}

void MainScript::connectionErrorFirstIn() {
    openPanel(networkErrorPanelObj, "networkErrorPanel", kErrorFade, &connectionErrorOpenFlag);
}
// The game starts over from its first frame.
void MainScript::connectionErrorFirstOut() {
    engine().reloadScene();
}

// The online screens need a verified connection; without one the connection-error panel opens.
bool MainScript::onlineReachable() {
    if (store().getString("netStatus_") == "NetVerified") return true;
    connectionErrorFirstIn();
    return false;
}

void MainScript::findMatchRoom1() {
    onlineReachable();
}

void MainScript::areyousureexitButtonIn() {
    openPanel(areyousureexitPanelObj, "areyousureexit", kErrorFade, &areyousureexitPanel);
}
void MainScript::areyousureexitButtonOut() {
    closePanel(areyousureexitPanelObj, "areyousureexit", kErrorFade, &areyousureexitPanel);
}

// The registration screen is the online client's root panel.
void MainScript::firstRegisterOpen() {
    openOnlinePanel("OnlineRootPanel", firstRegistertoMultiplayer);
}

} // namespace ok
