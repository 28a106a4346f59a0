#pragma once
// The instant replay: "ReplayObj" with its recorder and player, and the "REPLAY" tag it shows.
#include "platform/scene.hpp"

namespace ok {

// After the players and the ball exist: their whole hierarchies are what a replay draws.
void buildReplay(Scene& scene);

} // namespace ok
