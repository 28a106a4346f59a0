#pragma once
// The power-ups of the game scene: the spawner on "SoccerBall" with its values, the fourteen pickup
// templates (named after their kinds), the burst template the match controller shows where the ball
// collects one, and the marks on each player that show a running effect. Every power-up value of the
// scene lives in powerups_scene.cpp.
#include "platform/scene.hpp"

namespace ok {

class Match;

// Call inside the scene's build batch, once "SoccerBall" and the four players exist.
void buildPowerUps(Scene& scene, Match& matchController);

} // namespace ok
