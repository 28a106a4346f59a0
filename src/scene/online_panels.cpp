// The two online dialogs the match controller owns: no connection, and leaving an online match. The
// online area's own panels (rooms, boards, registration) are built with the online client.
#include "match/MainScript.hpp"
#include "platform/ui.hpp"
#include "scene/menus.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

// Between the settings panel's 60 and the quit question's 70 in menus.cpp, so the quit question
// still shows on top.
constexpr int kDepthOnline = 62;
constexpr Vec2 kCardSize{760, 480};
constexpr Vec3 kTitlePos{0, 190, 0};
// A 64-unit close button here reaches x 372 and y 232, eight units inside the card's edges at 380
// and 240.
constexpr Vec3 kClosePos{340, 200, 0};
constexpr Vec3 kMessagePos{0, 20, 0};
constexpr Vec3 kConfirmPos{0, -140, 0};
constexpr Vec2 kConfirmSize{240, 70};

struct OnlineDialog {
    const char* object;
    const char* widget; // faded
    const char* title;
    const char* message;
    // Says which MainScript member receives the finished panel, so one loop can fill a different
    // pointer per row.
    GameObject* MainScript::*field;
    OperationName close;
    // Rows that stop after close leave this null, and the loop then adds no confirming button.
    const char* confirmCaption = nullptr; // a confirming button, where the dialog has one
    OperationName confirm{};
};

const OnlineDialog kOnlinePanels[] = {
    {"networkErrorPanelObj", "networkErrorPanel", "NO CONNECTION", "Check your internet connection.",
     &MainScript::networkErrorPanelObj, MainScriptOps::connectionErrorFirstOut},
    {"areyousureexitPanelObj", "areyousureexit", "LEAVE THE MATCH?", "", &MainScript::areyousureexitPanelObj,
     MainScriptOps::areyousureexitButtonOut, "LEAVE", MainScriptOps::quitInMultiplayerGame},
};

} // namespace

void buildOnlinePanels(Scene& scene, GameObject& root, MainScript& main) {
    for (const OnlineDialog& dialog : kOnlinePanels) {
        Widget& panel = addPanel(scene, dialog.object, dialog.widget, root, kCardSize, kDepthOnline, 0.6f);
        GameObject& p = panel.gameObject();
        addLabel(scene, "title", &p, kTitlePos, dialog.title, 40, kDepthOnline + 1).color = kTitleInk;
        // Looks at the first character, so message must be non-null; an empty one adds no label.
        if (*dialog.message)
            addLabel(scene, "message", &p, kMessagePos, dialog.message, 28, kDepthOnline + 1).size.x = 700;
        bindClick(addFaceButton(scene, "closeButton", &p, kClosePos, {64, 64}, kDepthOnline + 1, nullptr,
                                "iconClose"),
                  dialog.close);
        if (dialog.confirmCaption)
            bindClick(addFaceButton(scene, "confirmButton", &p, kConfirmPos, kConfirmSize, kDepthOnline + 1,
                                    dialog.confirmCaption),
                      dialog.confirm);
        // Writes through the row's member pointer. The panel is hidden in the same step, so it
        // stays off until something opens it.
        main.*dialog.field = &hidden(panelObject(panel));
    }
}

} // namespace ok
