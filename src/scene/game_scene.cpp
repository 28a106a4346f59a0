#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "scene/scenes.hpp"

namespace ok {

void buildGameScene(Scene& scene) {
    scene.create("MainObj");
}

} // namespace ok
