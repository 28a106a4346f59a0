// The online area's panels as the match controller opens and closes them. Their contents (rooms,
// leaderboards, registration) belong to the online client; here each is a titled card with a way out.
#include "match/MainScript.hpp"
#include "platform/ui.hpp"
#include "scene/menus.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

constexpr int kDepthOnline = 62;
constexpr Vec2 kCardSize{760, 480};
constexpr Vec3 kTitlePos{0, 190, 0};
constexpr Vec3 kClosePos{340, 200, 0};
constexpr Vec3 kMessagePos{0, 20, 0};

struct OnlinePanelSpec {
    const char* object;
    const char* widget; // faded; the panel object itself where empty
    const char* title;
    const char* message;
    GameObject* MainScript::*field;
    OperationName close;
};

const OnlinePanelSpec kOnlinePanels[] = {
    {"MuliplayerMenuPanel", "MultiplayerPanel", "ONLINE", "", &MainScript::MuliplayerMenuPanel,
     MainScriptOps::MuliplayerMenuOut},
    {"leaderBoardFullPanel", "LeaderBoardFull", "LEADERBOARD", "", &MainScript::leaderBoardFullPanel,
     MainScriptOps::leaderBoardFullMenuOut},
    {"MultiRematchRequestPanel", "RematchRequestPanel", "REMATCH", "", &MainScript::MultiRematchRequestPanel,
     MainScriptOps::RematchRequestMenuOut},
    {"netProblemDetectedPanel", "netProblemDetected", "CONNECTION LOST", "",
     &MainScript::netProblemDetectedPanel, MainScriptOps::netProblemMenuOut},
    {"networkErrorPanelObj", "networkErrorPanel", "NO CONNECTION", "Check your internet connection.",
     &MainScript::networkErrorPanelObj, MainScriptOps::connectionErrorFirstOut},
    {"firstnetworkErrorPanelObj", "firstnetworkErrorPanel", "NO CONNECTION",
     "Check your internet connection.", &MainScript::firstnetworkErrorPanelObj,
     MainScriptOps::firstconnectionErrorFirstOut},
    {"ServerErrorOccurredObj", "ServerErrorOccurred", "SERVER ERROR", "Please try again later.",
     &MainScript::ServerErrorOccurredObj, MainScriptOps::serverErrorOccurredFirstOut},
    {"joinRoomPanelObj", "joinRoomPanel", "ROOMS", "", &MainScript::joinRoomPanelObj,
     MainScriptOps::openRoomsButtonOut},
    {"startingMultiplayerMatchObj", "startingMultiplayerMatch", "SEARCHING", "",
     &MainScript::startingMultiplayerMatchObj, MainScriptOps::openStartMatchButtonOut},
    {"areyousureexitPanelObj", "areyousureexit", "LEAVE THE MATCH?", "", &MainScript::areyousureexitPanelObj,
     MainScriptOps::areyousureexitButtonOut},
    {"firstRegisterScreenPanelObj", "", "REGISTER", "", &MainScript::firstRegisterScreenPanel,
     MainScriptOps::firstRegisterClose},
};

} // namespace

void buildOnlinePanels(Scene& scene, GameObject& root, MainScript& main) {
    for (const OnlinePanelSpec& spec : kOnlinePanels) {
        const bool ownWidget = *spec.widget == 0;
        Widget& panel = addPanel(scene, spec.object, ownWidget ? "firstRegisterScreenPanel" : spec.widget,
                                 root, kCardSize, kDepthOnline, 0.6f);
        GameObject& p = panel.gameObject();
        addLabel(scene, "title", &p, kTitlePos, spec.title, 40, kDepthOnline + 1).color = kTitleInk;
        if (*spec.message)
            addLabel(scene, "message", &p, kMessagePos, spec.message, 28, kDepthOnline + 1).size.x = 700;
        bindClick(addFaceButton(scene, "closeButton", &p, kClosePos, {64, 64}, kDepthOnline + 1, nullptr,
                                "iconClose"),
                  spec.close);
        // The registration panel fades itself: the panel object is the faded widget's own.
        main.*spec.field = ownWidget ? &hidden(p) : &hidden(panelObject(panel));
    }
}

} // namespace ok
