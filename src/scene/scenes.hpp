#pragma once
// The scenes of the game by build index: 0 the loading scene, 1 the game scene.
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace ok {

void buildLoadingScene(Scene& scene);
void buildGameScene(Scene& scene);

inline void registerScenes(Engine& engine) {
    engine.registerScene(0, "Loading", buildLoadingScene);
    engine.registerScene(1, "Game", buildGameScene);
}

} // namespace ok
