#pragma once
// The local cup's screens: the cup screen, the country pick, the fixture and its confirmations. Every
// layout value lives in tournament_screens.cpp.
#include "platform/scene.hpp"

namespace ok {

class MainScript;

// Call after buildHud() ("MainObj" holds the cup's component) and buildMenus().
void buildTournamentScreens(Scene& scene, MainScript& main);

} // namespace ok
