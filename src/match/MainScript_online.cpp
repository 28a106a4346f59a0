// The online area's panels as the match controller opens and closes them, through the one panel helper:
// each sets or clears its open flag (the Escape key reads them) and fades the panel in or out. The
// panels are children of the persistent "Online Root".
#include "match/MainScript.hpp"

#include "online/online.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"

namespace ok {

namespace {

constexpr float kPanelFade = 0.3f;

bool isOnline(const Store& store) {
    return store.getString("netStatus_") == "NetVerified";
}

} // namespace

GameObject* MainScript::onlinePanel(std::string_view name) const {
    GameObject* root = find("Online Root");
    Transform* panel = root ? root->transform().find(name) : nullptr;
    return panel ? &panel->gameObject() : nullptr;
}

void MainScript::openOnlinePanel(std::string_view name, bool& flag) {
    flag = true;
    openPanel(onlinePanel(name), {}, kPanelFade, &flag);
}

void MainScript::closeOnlinePanel(std::string_view name, bool& flag) {
    flag = false;
    closePanel(onlinePanel(name), {}, kPanelFade, &flag);
}

void MainScript::serverErrorOccurredFirstIn() {
    openOnlinePanel("serverErrorPanel", serverErrorOccurred);
}
void MainScript::serverErrorOccurredFirstOut() {
    closeOnlinePanel("serverErrorPanel", serverErrorOccurred);
}

void MainScript::firstconnectionErrorFirstIn() {
    openOnlinePanel("firstConnectionErrorPanel", firstconnectionErrorOpenFlag);
}
void MainScript::firstconnectionErrorFirstOut() {
    closeOnlinePanel("firstConnectionErrorPanel", firstconnectionErrorOpenFlag);
}

void MainScript::MuliplayerMenuIn() {
    if (!isOnline(store())) {
        firstconnectionErrorFirstIn();
        return;
    }
    openOnlinePanel("MultiplayerMenuPanel", multiplayerOpenFlag);
}

// Leaving the online area closes whatever of it is still open.
void MainScript::MuliplayerMenuOut() {
    closeOnlinePanel("MultiplayerMenuPanel", multiplayerOpenFlag);
    if (GameObject* root = onlinePanel("OnlineRootPanel")) deactivateLater(root);
    escCanClickable = true;
}

void MainScript::firstRegisterClose() {
    closeOnlinePanel("OnlineRootPanel", firstRegistertoMultiplayer);
    escCanClickable = true;
}

void MainScript::insuffGoldOpen() {
    openOnlinePanel("insuffGoldPanel", insufficientGoldOpenFlag);
}
void MainScript::insuffGoldClose() {
    closeOnlinePanel("insuffGoldPanel", insufficientGoldOpenFlag);
}

void MainScript::openRoomsButtonIn() {
    if (!isOnline(store())) {
        firstconnectionErrorFirstIn();
        return;
    }
    openOnlinePanel("RoomsPanel", joinRoomFlag);
    callOperation(ApiClass_Ops::getHourlyOnlineCount);
}
void MainScript::openRoomsButtonOut() {
    closeOnlinePanel("RoomsPanel", joinRoomFlag);
}
// The room panel gives way to the search screen: the multiplayer menu closes with it.
void MainScript::openRoomsButtonOutMulti() {
    closeOnlinePanel("RoomsPanel", joinRoomFlag);
    closeOnlinePanel("MultiplayerMenuPanel", multiplayerOpenFlag);
}

void MainScript::openStartMatchButtonIn() {
    openOnlinePanel("StartMatchPanel", inMultiOppSearching);
}
// The search screen closes into the match, or back to the rooms when the search was left.
void MainScript::openStartMatchButtonOut() {
    const bool toMatch = store().getInt("isMultiplayer_") == 1;
    closeOnlinePanel("StartMatchPanel", inMultiOppSearching);
    if (toMatch) {
        if (GameObject* root = onlinePanel("OnlineRootPanel")) deactivateLater(root);
    } else {
        openOnlinePanel("MultiplayerMenuPanel", multiplayerOpenFlag);
    }
}

void MainScript::netProblemMenuIn() {
    openOnlinePanel("netProblemPanel", netProblemDetectFlag);
}
void MainScript::netProblemMenuOut() {
    closeOnlinePanel("netProblemPanel", netProblemDetectFlag);
}

void MainScript::openBigLeaderBoardButtonIn() {
    if (!isOnline(store())) {
        firstconnectionErrorFirstIn();
        return;
    }
    openOnlinePanel("LeaderBoardFullPanel", inBigLeaderBoardFlag);
    leaderBoardFullFlag = true;
    callOperation(ApiClass_Ops::LeaderBoardFullStart);
}
void MainScript::openBigLeaderBoardButtonOut() {
    leaderBoardFullFlag = false;
    closeOnlinePanel("LeaderBoardFullPanel", inBigLeaderBoardFlag);
}
void MainScript::leaderBoardFullMenuOut() {
    openBigLeaderBoardButtonOut();
}

void MainScript::RematchRequestMenuIn() {
    openOnlinePanel("RematchRequestPanel", multiRematchRequestFlag);
    callOperation(ApiClass_Ops::MultiRematchRequestIncoming);
}
void MainScript::RematchRequestMenuOut() {
    closeOnlinePanel("RematchRequestPanel", multiRematchRequestFlag);
    for (GameObject* d : dummiesForMPEnd)
        setActive(d, true);
}

} // namespace ok
