#pragma once
// The screens around the match: the main menu on "MainMenuButtonsPanel" with MainMenuScript, the
// settings panel, the quit confirmation, the online area's panels (shells the online client fills),
// the customise screen and the match-settings panel with the Customization component on "MainObj".
// Every layout value and price lives in menus.cpp, online_panels.cpp and customize_screen.cpp.
#include "platform/scene.hpp"

namespace ok {

class MainScript;
struct Stadium;

// Call inside the scene's build batch after buildHud().
void buildMenus(Scene& scene, MainScript& main, const Stadium& stadium);
void buildOnlinePanels(Scene& scene, GameObject& root, MainScript& main);
// Call after buildMenus(): the screens take the menu's gold label and start buttons.
void buildCustomizeScreens(Scene& scene, MainScript& main);

} // namespace ok
