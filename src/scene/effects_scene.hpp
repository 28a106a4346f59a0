#pragma once
// The sound objects of the game scene: "effectSource" (tag and name) with effectController,
// "effectSourceBall" (tag and name) with effectControllerBall, and "musicSource" with the music loop.
#include "platform/scene.hpp"

namespace ok {

// Sets effectControllerBall.m from "MainObj" when that object already carries its MainScript.
void buildEffects(Scene& scene);

} // namespace ok
