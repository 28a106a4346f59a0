// The online area's screens lie over the main menu: a press on an open screen where it has no button of
// its own must not reach the menu's buttons beneath.
#include <gtest/gtest.h>

#include "online_game.hpp"

namespace ok::testing {
namespace {

// A press and release at a canvas point, as the mouse gives them in a window of the canvas's size.
void clickAt(OnlineGame& game, Vec2 canvas) {
    UiInput::ensure(game.engine().scene());
    const Vec2 window{canvas.x + kCanvasWidth / 2, kCanvasHeight / 2 - canvas.y};
    game.engine().input().pointerPressed(0, window);
    game.frame();
    game.engine().input().pointerReleased(0, window);
    game.frame();
}

TEST(OnlineScreens, AnOpenScreenOrDialogKeepsPressesFromTheMenuBeneath) {
    OnlineGame game(test::refusingUrl());
    // The menu's one-player button (under every screen and dialog card) and its settings gear (outside the
    // dialogs' cards, under their shade).
    const Vec2 onePlayer{-220, 110}, gear{584, 312};
    GameObject& settings = game.object("SettingsPanel");
    for (const char* screen :
         {"MultiplayerMenuPanel", "RoomsPanel", "LeaderBoardFullPanel", "StartMatchPanel", "serverErrorPanel",
          "firstConnectionErrorPanel", "insuffGoldPanel", "netProblemPanel", "RematchRequestPanel"}) {
        SCOPED_TRACE(screen);
        GameObject& panel = game.object(screen);
        panel.setActive(true);
        panel.getComponent<Widget>()->alpha = 1;
        for (Vec2 at : {onePlayer, gear})
            clickAt(game, at);
        EXPECT_FALSE(game.match().redCostimizeEnable) << "the press reached the menu's one-player button";
        EXPECT_FALSE(settings.activeSelf()) << "the press reached the menu's settings gear";
        panel.setActive(false);
    }
    clickAt(game, gear);
    EXPECT_TRUE(settings.activeSelf()) << "with the screens closed the gear opens the settings";
    game.engine().operations().call(MainScriptOps::settingsMenuOut);
    for (int i = 0; i < 60; ++i)
        game.frame();
    clickAt(game, onePlayer);
    EXPECT_TRUE(game.match().redCostimizeEnable)
        << "with the screens closed the same press starts one player";
}

} // namespace
} // namespace ok::testing
