#include "app/app.hpp"

#include "app/match_runner.hpp"

#include "assets/sounds.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/fatal_error.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "scene/scenes.hpp"

namespace ok {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;

int runHeadless(Engine& engine, const Options& options) {
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        engine.runFrame(kHeadlessFrame);
        if (engine.quitRequested()) break;
    }
    return 0;
}
} // namespace

int runWindowed(Engine& engine, const Options& options); // app_window.cpp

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
    // Services are declared before the engine so that they outlive every scene.
    Audio audio;
    if (!options.headless) audio.openDevice();
    registerSounds(audio);
    // The online client's own budget (30 s of game time an attempt, frozen while paused) decides when
    // a request has waited too long; the transfer limit only keeps a forgotten request from living on.
    HttpClient http(HttpOptions{std::chrono::minutes(10)});
    Engine engine(options.seed);
    engine.setServiceAddress(options.service);
    engine.setStore(&store);
    engine.setAudio(&audio);
    engine.setHttp(&http);
    registerScenes(engine);
    try {
        if (!options.headless) {
            engine.loadScene(0);
            return runWindowed(engine, options);
        }
        if (!options.mode.empty()) return runMatch(engine, options);
        engine.loadScene(0);
        return runHeadless(engine, options);
    } catch (const FatalError& e) {
        // A write that cannot be kept (a full disk, say), wherever it happened, routines included: the
        // game stops rather than play on and lose progress quietly.
        printError(e.what());
        return 2;
    }
}

} // namespace ok
