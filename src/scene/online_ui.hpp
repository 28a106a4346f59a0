#pragma once
// The online area's screens: the persistent "Online Root" with the online client, the reachability
// glue and every online panel (connecting, registration, logging in, the multiplayer menu, rooms, the
// opponent search, the full leaderboard, the network-problem, rematch and error dialogs, and the
// country league), plus the online entries the game scene's own panels carry.
#include "platform/scene.hpp"

namespace ok {

// Builds "Online Root" unless the scene being replaced already carries it (it survives scene loads,
// so a reload keeps exactly one client). Call inside the game scene's build batch.
void buildOnlineRoot(Scene& scene);

// The buttons of the online end panel: next match, rematch request, menu. Call after buildHud.
void buildOnlineEntries(Scene& scene);

} // namespace ok
