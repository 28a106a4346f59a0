#include "app/app.hpp"

#include "app/match_runner.hpp"
#include "app/pictures.hpp"

#include <functional>
#include <future>

#include "assets/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/fatal_error.hpp"
#include "platform/http.hpp"
#include "platform/input_script.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "scene/scenes.hpp"

namespace ok {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;

// Without a window the canvas is the screen: scripted clicks land where they would in a 1280 x 720 window.
int runHeadless(Engine& engine, const Options& options, const InputScript* script) {
    for (long frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
        if (script) {
            script->feed(frame, engine.input(), {kCanvasWidth, kCanvasHeight});
            if (!script->shotsAt(frame).empty()) log::debug("input script: no window, no screenshot");
        }
        if (engine.hasScene()) {
            UiInput& ui = UiInput::ensure(engine.scene());
            if (script) script->type(frame, ui);
        }
        engine.runFrame(kHeadlessFrame);
        if (engine.quitRequested()) break;
    }
    return 0;
}

log::Level logLevelNamed(const std::string& name) {
    if (name == "error") return log::Level::Error;
    if (name == "warn") return log::Level::Warn;
    if (name == "debug") return log::Level::Debug;
    return log::Level::Info;
}
} // namespace

// app_window.cpp; loads the first scene once the window is up and `beforeFirstScene` has run.
int runWindowed(Engine& engine, const Options& options, const InputScript* script,
                std::future<std::vector<PackedPicture>> pictures,
                const std::function<void()>& beforeFirstScene);

int runGame(const Options& options) {
    std::optional<Store> store;
    try {
        std::optional<std::filesystem::path> dir;
        if (!options.dataDir.empty()) dir = options.dataDir;
        store.emplace(Store::open(resolveDataDir(dir) / kStoreFileName));
    } catch (const StoreError& e) {
        printError(e.what());
        return 2;
    }
    return runGame(options, *store);
}

int runGame(const Options& options, Store& store) {
    log::setMinimumLevel(logLevelNamed(options.logLevel));
    std::optional<InputScript> script;
    try {
        if (!options.inputScript.empty()) script.emplace(InputScript::load(options.inputScript));
    } catch (const InputScriptError& e) {
        printError(std::string("--input-script: ") + e.what());
        return 2;
    }
    // The clips and pictures are drawn by code. They are made on worker threads while the window opens,
    // so the main menu is up sooner; the libraries are built once and only read.
    auto clips = std::async(std::launch::async, [] { SoundLibrary::instance(); });
    std::future<std::vector<PackedPicture>> pictures;
    if (!options.headless) pictures = std::async(std::launch::async, drawPackedPictures);
    // Services are declared before the engine so that they outlive every scene.
    Audio audio; // a window run opens its device once the window is up
    // Before the first scene, whose parts look their clips up; a window run opens its window first.
    auto registerClips = [&clips, &audio] {
        clips.wait();
        registerSounds(audio);
    };
    // The online client's own budget (30 s of game time an attempt, frozen while paused) decides when
    // a request has waited too long; the transfer limit only keeps a forgotten request from living on.
    HttpClient http(HttpOptions{std::chrono::minutes(10)});
    Engine engine(options.seed);
    engine.setServiceAddress(options.service);
    engine.setStore(&store);
    engine.setAudio(&audio);
    engine.setHttp(&http);
    engine.setDevelopmentKeys(options.dev);
    registerScenes(engine);
    const InputScript* scripted = script ? &*script : nullptr;
    try {
        if (!options.headless)
            return runWindowed(engine, options, scripted, std::move(pictures), registerClips);
        registerClips();
        if (!options.mode.empty()) return runMatch(engine, options);
        engine.loadScene(0);
        return runHeadless(engine, options, scripted);
    } catch (const FatalError& e) {
        // A write that cannot be kept (a full disk, say), wherever it happened, routines included: the
        // game stops rather than play on and lose progress quietly.
        printError(e.what());
        return 2;
    }
}

} // namespace ok
