#pragma once
// The sound objects of the game scene: "effectSource" (tag and name) with effectController,
// "effectSourceBall" (tag and name) with effectControllerBall, and "musicSource" with the music loop.
#include "platform/scene.hpp"

namespace ok {

class Match;

// `matchController` (the match controller on "MainObj") becomes effectControllerBall.m: its attack flags
// shorten the ball sounds' guards.
void buildEffects(Scene& scene, Match* matchController);

} // namespace ok
