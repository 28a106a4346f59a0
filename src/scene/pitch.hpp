#pragma once
// The pitch: ground, walls, the two goals with their crossbars and trigger volumes, the out-of-play
// zones, the stuck-player guard "bugControl", and the ball "SoccerBall" with its shadow and rules.
// Every pitch and ball value of the scene lives in pitch.cpp.
#include "platform/scene.hpp"

namespace ok {

class Match;

// Builds the pitch objects. Call inside the scene's build batch.
void buildPitch(Scene& scene);

// The end walls' upper part, "PitchEndHigh", above the stuck-player guard: only a ball lifted by the
// power-ups reaches it. Built inactive and last: the power-ups switch it on while their cycle runs, so a
// match without them keeps the physics world, and its seeded play, as it was.
void buildHighEndWalls(Scene& scene);

// Points the ball rules at the four players and the stuck-player guard at the match controller.
// Call once the players ("BluePlayer1" ... "RedPlayer2") exist.
void connectPitch(Scene& scene, Match* match);

} // namespace ok
