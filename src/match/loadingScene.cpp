#include "match/loadingScene.hpp"

#include <cstdio>

#include "platform/log.hpp"

namespace ok {

namespace {
// The engine's default number format: shortest form, "0" and "0.9" rather than "0.000000".
std::string formatProgress(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}
} // namespace

void loadingScene::awake() {
    defineRoutine(loadingSceneRoutines::progressRoutine, &loadingScene::progressRoutine);
}

void loadingScene::start() {
    startRoutine(loader());
    startRoutine(loadingSceneRoutines::progressRoutine);
}

Routine loadingScene::loader() {
    operation_ = engine().loadSceneAsync(kGameSceneIndex);
    operation_->allowSceneActivation = false;
    asyncflag = true;
    auto op = operation_;
    // Named, not written inside the co_await: GCC 12 destroys a capturing lambda written there twice
    // when the routine dies mid-wait (here, when the game scene replaces this one), freeing the load.
    auto loaded = [op] { return op->isDone; };
    co_await waitUntil(loaded);
}

Routine loadingScene::progressRoutine() {
    co_await wait(0.02);
    if (!operation_) co_return;
    std::string text = "% " + formatProgress(operation_->progress);
    if (loadingText) loadingText->text = text;
    log::info("loading " + text);
    if (operation_->progress == 0.9f)
        operation_->allowSceneActivation = true;
    else
        startRoutine(loadingSceneRoutines::progressRoutine);
}

} // namespace ok
