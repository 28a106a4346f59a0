/*
 * Builds a 1280 x 720 canvas holding one label of font size 40, and hands that label to the
 * loadingScene component on a separate object.
 */
#include "match/loadingScene.hpp"
#include "scene/scenes.hpp"

namespace ok {

void buildLoadingScene(Scene& scene) {
    GameObject& canvas = scene.create("LoadingCanvas");
    canvas.addComponent<Widget>().size = {1280, 720};
    GameObject& text = scene.create("loadingText", &canvas);
    auto& label = text.addComponent<Label>();
    label.fontSize = 40;
    GameObject& loader = scene.create("LoadingScene");
    loader.addComponent<loadingScene>().loadingText = &label;
}

} // namespace ok
