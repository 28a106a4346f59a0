#pragma once
// The engine: the services every component reaches, the scenes by build index, and the frame loop.
// Per frame: input, the due physics steps, every component's frame work, routines, late work, tweens,
// end-of-frame waits, destruction and scene switches. Rendering is the caller's, after runFrame().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/operations.hpp"
#include "platform/random.hpp"
#include "platform/routine.hpp"
#include "platform/time.hpp"

namespace ok {

class Scene;
class Store;
class HttpClient;
class Audio;

// Takes whole frames from the game: while holding() answers true, a frame runs heldFrame() after its
// input and nothing else, so no physics step, component work, routine, tween or scene load runs and
// neither clock moves. What the game holds is exactly as it was when the hold ends.
class FrameHold {
  public:
    virtual bool holding() const = 0;
    virtual void heldFrame(float unscaledDelta) = 0;

  protected:
    ~FrameHold() = default;
};

using SceneBuilder = std::function<void(Scene&)>;
using ScenePreparer = std::function<void(const Scene&)>;

// A scene being loaded in the background. Progress stops at 0.9 until activation is allowed.
struct SceneLoad {
    int index = 0;
    float progress = 0;
    bool allowSceneActivation = true;
    bool isDone = false;
};

class Engine {
  public:
    explicit Engine(uint64_t seed = 1);
    ~Engine();

    Time& time() { return time_; }
    Input& input() { return input_; }
    // Play: the ball, the players, the computer, match flow. Presentation: clips, sparks, vehicles,
    // camera shake; drawing from it never changes a match.
    Random& random() { return random_; }
    Random& presentationRandom() { return presentationRandom_; }
    RoutineScheduler& routines() { return routines_; }
    Operations& operations() { return operations_; }

    // Services the application provides; a missing one is a programming error when used.
    void setStore(Store* store) { store_ = store; }
    Store& store() const;
    void setHttp(HttpClient* http) { http_ = http; }
    HttpClient* http() const { return http_; }
    void setAudio(Audio* audio) { audio_ = audio; }
    Audio* audio() const { return audio_; }
    // Scheme and host of the game's online service; every request path is appended to it.
    void setServiceAddress(std::string address) { serviceAddress_ = std::move(address); }
    const std::string& serviceAddress() const { return serviceAddress_; }

    // Scenes by build index.
    void registerScene(int index, std::string name, SceneBuilder builder);
    void loadScene(int index); // replaces the current scene before the next frame's work
    std::shared_ptr<SceneLoad> loadSceneAsync(int index);
    void reloadScene();
    Scene& scene() const { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    int sceneIndex() const { return sceneIndex_; }
    // Called with a scene loaded in the background as soon as it is built, while the current scene
    // still shows: the window's renderer draws it unseen there, so its first shown frame is not slowed
    // by first uses (and the frame after it does not take all that time in physics steps at once).
    void setScenePreparer(ScenePreparer preparer) { preparer_ = std::move(preparer); }
    // Objects that survive scene loads (their scene changes, they stay alive).
    void keepAcrossLoads(class GameObject& object);

    // Development keys (wiping the store and the like) act only when the program was started for
    // development; otherwise they do nothing.
    void setDevelopmentKeys(bool on) { developmentKeys_ = on; }
    bool developmentKeys() const { return developmentKeys_; }

    void runFrame(float unscaledDelta);
    // One hold at a time; its owner clears it (with nullptr) before it dies.
    void setFrameHold(FrameHold* hold) { hold_ = hold; }
    FrameHold* frameHold() const { return hold_; }
    bool frameHeld() const { return hold_ && hold_->holding(); }
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

  private:
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::unique_ptr<Scene> build(int index);
    std::unique_ptr<Scene> construct(int index);
    void advanceLoads();
    void switchTo(std::unique_ptr<Scene> next, int index);

    Time time_;
    Input input_;
    Random random_;
    Random presentationRandom_;
    RoutineScheduler routines_{time_};
    Operations operations_;
    Store* store_ = nullptr;
    HttpClient* http_ = nullptr;
    Audio* audio_ = nullptr;
    std::string serviceAddress_;
    std::vector<SceneEntry> scenes_;
    std::unique_ptr<Scene> scene_;
    int sceneIndex_ = -1;
    std::shared_ptr<SceneLoad> load_;
    std::unique_ptr<Scene> loaded_; // built, waiting for activation
    ScenePreparer preparer_;
    int pendingSyncLoad_ = -1;
    std::vector<class GameObject*> persistent_;
    FrameHold* hold_ = nullptr;
    bool quit_ = false;
    bool developmentKeys_ = false;
};

} // namespace ok
