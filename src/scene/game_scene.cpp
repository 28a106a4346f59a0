#include "match/MainScript.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "scene/economy.hpp"
#include "scene/effects_scene.hpp"
#include "scene/hud.hpp"
#include "scene/menus.hpp"
#include "scene/online_ui.hpp"
#include "scene/pitch.hpp"
#include "scene/powerups_scene.hpp"
#include "scene/ragdoll.hpp"
#include "scene/replay_scene.hpp"
#include "scene/scenes.hpp"
#include "scene/stadium.hpp"
#include "scene/tournament_screens.hpp"

namespace ok {

namespace {
constexpr const char* kPlayers[] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
} // namespace

// The whole game scene. Each area builds its own objects with its own scene values; this function only
// fixes the order (what must exist before what) and connects the areas once everything is there.
void buildGameScene(Scene& scene) {
    MainScript& match = buildHud(scene); // "MainObj", "PluginDeposu", "ControlButtonsPanel" and the widgets
    const Stadium stadium = buildStadium(scene);
    buildPitch(scene);
    for (const char* name : kPlayers) {
        RagdollSpec player = ragdollSpecFor(name);
        player.energyBar = hudEnergyBar(scene, name);
        buildRagdoll(scene, player);
    }
    buildEffects(scene, &match);
    buildMenus(scene, match, stadium); // after the players: the arrows ride on them
    buildCustomizeScreens(scene, match);
    buildEconomy(scene, match);
    buildTournamentScreens(scene, match);
    buildOnlineRoot(scene);
    buildOnlineEntries(scene);
    buildHighEndWalls(scene);
    buildPowerUps(scene, match);
    buildReplay(scene); // after the ball and the players it records
    connectPitch(scene, &match);
    connectHud(scene);
}

} // namespace ok
