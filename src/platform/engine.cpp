#include "platform/engine.hpp"

#include <stdexcept>

#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

namespace ok {

Engine::Engine(uint64_t seed) : random_(seed), presentationRandom_(presentationSeed(seed)) {}

Engine::~Engine() {
    loaded_.reset();
    scene_.reset();
}

Store& Engine::store() const {
    if (!store_) throw std::logic_error("no key-value store attached to the engine");
    return *store_;
}

void Engine::registerScene(int index, std::string name, SceneBuilder builder) {
    if (index >= static_cast<int>(scenes_.size())) scenes_.resize(index + 1);
    scenes_[index] = {std::move(name), std::move(builder)};
}

std::unique_ptr<Scene> Engine::build(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size()) || !scenes_[index].builder)
        throw std::out_of_range("no scene with build index " + std::to_string(index));
    auto scene = std::make_unique<Scene>(*this, scenes_[index].name);
    return scene;
}

std::unique_ptr<Scene> Engine::construct(int index) {
    auto scene = build(index);
    // The batch stays open until activation: nothing in the new scene wakes while the old one runs.
    scene->beginBatch();
    scenes_[index].builder(*scene);
    return scene;
}

void Engine::switchTo(std::unique_ptr<Scene> next, int index) {
    // Surviving objects move over before the old scene and everything else in it goes.
    // An object the new scene's builder made and kept is already there.
    for (GameObject* o : persistent_)
        if (!o->destroyed() && &o->scene() != next.get()) o->scene().moveTo(*o, *next);
    scene_ = std::move(next);
    sceneIndex_ = index;
    scene_->endBatch();
    log::info("scene " + scene_->name() + " started");
}

void Engine::loadScene(int index) {
    build(index); // validates the index at once
    pendingSyncLoad_ = index;
    if (!scene_) {
        pendingSyncLoad_ = -1;
        switchTo(construct(index), index);
    }
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    build(index);
    loaded_.reset();
    load_ = std::make_shared<SceneLoad>();
    load_->index = index;
    load_->allowSceneActivation = true;
    return load_;
}

void Engine::reloadScene() {
    if (sceneIndex_ >= 0) loadScene(sceneIndex_);
}

void Engine::keepAcrossLoads(GameObject& object) {
    if (object.transform().parent()) object.transform().setParent(nullptr, true);
    persistent_.push_back(&object);
}

void Engine::advanceLoads() {
    if (pendingSyncLoad_ >= 0) {
        int index = std::exchange(pendingSyncLoad_, -1);
        switchTo(construct(index), index);
        return;
    }
    if (!load_) return;
    // The scene is built in the frame after the request; activation then waits for permission.
    if (!loaded_) {
        loaded_ = construct(load_->index);
        if (preparer_) preparer_(*loaded_);
        load_->progress = 0.9f;
        return;
    }
    if (!load_->allowSceneActivation) return;
    auto load = std::move(load_);
    switchTo(std::move(loaded_), load->index);
    load->progress = 1.0f;
    load->isDone = true;
}

void Engine::runFrame(float unscaledDelta) {
    input_.beginFrame();
    if (frameHeld()) {
        hold_->heldFrame(unscaledDelta);
        return;
    }
    // Replies are handled on this thread, in completion order, before the frame's own work.
    if (http_) http_->poll();
    int steps = time_.beginFrame(unscaledDelta);
    if (!scene_) return;
    Scene& scene = *scene_;
    scene.runStarts();
    time_.enterFixedStep();
    for (int i = 0; i < steps; ++i)
        scene.fixedStep();
    time_.leaveFixedStep();
    scene.update();
    routines_.resumeFrame();
    scene.lateUpdate();
    scene.advanceTweens();
    routines_.resumeEndOfFrame();
    scene.flushDestroyed();
    advanceLoads();
}

} // namespace ok
