#pragma once
// The match's on-screen interface and its controller objects: score labels, name labels, goal tints,
// the out panel, the winner and online end panels, the pause panel, the back/pause buttons, the ten
// control-button sets with their buttons bound by operation name, and the forwards' energy bars, all
// on the 1280 x 720 canvas (origin at the centre, y up). Every layout value lives in hud.cpp.
#include <string_view>

#include "platform/scene.hpp"

namespace ok {

class MainScript;
class ProgressBar;

// Builds the widgets, puts MainScript on "MainObj", Player_AI on "PluginDeposu" and
// PlayerButtonControls on "ControlButtonsPanel" (each object made when missing) with their scene
// values, and points MainScript at the widgets. Call inside the scene's build batch, before the
// ragdolls (the forwards take their energy bars from hudEnergyBar()).
MainScript& buildHud(Scene& scene);

// The energy bar of a forward ("BluePlayer2" or "RedPlayer2"); null for keepers or before buildHud.
ProgressBar* hudEnergyBar(Scene& scene, std::string_view forwardName);

// Points MainScript at the forwards, the ball and the weather objects once they exist.
void connectHud(Scene& scene);

} // namespace ok
