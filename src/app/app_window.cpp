// The windowed frame loop: real frame times, input from the window, one engine frame, the picture,
// the swap. Also the two ways to look at the game without a person: a PNG of one frame and a JSON
// line of frame times and memory at exit.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>

#include "app/frame_time_summary.hpp"
#include "app/match_runner.hpp"
#include "app/options.hpp"
#include "app/pictures.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/input_script.hpp"
#include "platform/memory.hpp"
#include "platform/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "platform/window.hpp"

namespace ok {

namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program starts, before main(), so the first-frame time covers the whole start-up.
const Clock::time_point kProcessStart = Clock::now();

constexpr int kDefaultFrameRate = 60;
constexpr int kGameSceneIndex = 1;
constexpr float kScreenshotFrame = 1.0f / 60.0f;

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Frame times of a run. The first frame (shader compiling, first uploads) is reported on its own, and
// so is the slowest frame that first showed a scene loaded later (the game after the loading screen).
class FrameTimes {
  public:
    // The end of the first frame in which the game scene (its main menu) is up and takes presses.
    void gameSceneUp(Clock::time_point end) {
        if (!interactiveMs_) interactiveMs_ = millisecondsBetween(kProcessStart, end);
    }

    // `held`: the frame was an instant replay's, which draws a recording while the match stands still.
    // `inMatch`: a --mode run's match had been started (the menu, with a first start's panels, comes
    // before it).
    void add(Clock::time_point start, Clock::time_point end, bool showsNewScene, bool held, bool inMatch) {
        if (!firstFrameMs_) {
            firstFrameMs_ = millisecondsBetween(kProcessStart, end);
            return;
        }
        double ms = millisecondsBetween(start, end);
        summary_.add(ms);
        if (held) held_.add(ms);
        if (inMatch) match_.add(ms);
        if (showsNewScene) sceneFirstFrameMs_ = std::max(sceneFirstFrameMs_, ms);
    }

    // What a drawn frame asked of the GL.
    void addDraws(const RenderStats& stats) {
        drawCalls_.add(stats.drawCalls);
        uiDrawCalls_.add(stats.uiDrawCalls);
        textureBinds_.add(stats.textureBinds);
    }

    std::string json() const {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        char line[640];
        std::snprintf(
            line, sizeof line,
            "{\"frame_ms_median\":%.3f,\"frame_ms_p99\":%.3f,\"frame_ms_max\":%.3f,\"rss_peak_mb\":%.1f,"
            "\"rss_end_mb\":%.1f,"
            "\"first_frame_ms\":%.1f,\"scene_first_frame_ms\":%.1f,\"interactive_ms\":%.1f,"
            "\"replay_frames\":%ld,\"replay_frame_ms_median\":%.3f,\"replay_frame_ms_p99\":%.3f,"
            "\"draw_calls_median\":%d,\"draw_calls_max\":%d,\"ui_draw_calls_median\":%d,"
            "\"texture_binds_median\":%d,\"match_frames\":%ld,\"match_frame_ms_median\":%.3f,"
            "\"match_frame_ms_p99\":%.3f}",
            summary_.percentile(0.5), summary_.percentile(0.99), summary_.max(), usage.ru_maxrss / 1024.0,
            residentBytes() / 1048576.0, firstFrameMs_.value_or(0), sceneFirstFrameMs_,
            interactiveMs_.value_or(0), held_.count(), held_.percentile(0.5), held_.percentile(0.99),
            drawCalls_.percentile(0.5), drawCalls_.max(), uiDrawCalls_.percentile(0.5),
            textureBinds_.percentile(0.5), match_.count(), match_.percentile(0.5), match_.percentile(0.99));
        return line;
    }

  private:
    FrameTimeSummary summary_;
    FrameTimeSummary held_;
    FrameTimeSummary match_;
    std::optional<double> firstFrameMs_;
    double sceneFirstFrameMs_ = 0;
    std::optional<double> interactiveMs_;
    CountSummary drawCalls_, uiDrawCalls_, textureBinds_;
};

// Hands the window's pointer size and typed text to the scene's UI input.
void feedUi(Engine& engine, const Window& window) {
    if (!engine.hasScene()) return;
    UiInput& ui = UiInput::ensure(engine.scene());
    ui.screenSize = window.size();
    for (const TextEdit& e : window.textEdits())
        ui.queueText(e);
}

// The renderer keeps the packed pixels only until each upload.
void registerPictures(Renderer& renderer, std::vector<PackedPicture> pictures) {
    for (PackedPicture& p : pictures)
        renderer.registerTexture(p.name, p.width, p.height, std::move(p.rgba));
}

bool wantsText(Engine& engine) {
    return engine.hasScene() && UiInput::ensure(engine.scene()).wantsText();
}

// Keeps to the target frame rate when the swap does not wait for the display.
void waitForNextFrame(Engine& engine, Clock::time_point frameStart) {
    int fps = engine.time().targetFrameRate() > 0 ? engine.time().targetFrameRate() : kDefaultFrameRate;
    std::this_thread::sleep_until(frameStart + std::chrono::microseconds(1000000 / fps));
}

// Writes the pictures a script asks for after `frame`; false (with a message) when one cannot be written.
bool writeScriptShots(const InputScript* script, long frame, const Renderer& renderer, int width,
                      int height) {
    if (!script) return true;
    for (const std::string& file : script->shotsAt(frame)) {
        try {
            writePng(file, width, height, renderer.readPixels(width, height));
        } catch (const std::runtime_error& e) {
            std::cerr << "orvand-kettle: " << e.what() << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int runWindowed(Engine& engine, const Options& options, const InputScript* script,
                std::future<std::vector<PackedPicture>> pictures,
                const std::function<void()>& beforeFirstScene) {
    std::optional<Window> window;
    std::optional<Renderer> renderer;
    try {
        window.emplace(WindowOptions{});
        releaseCodePages(); // the GL driver has started: most of its code ran once, for that
        if (Audio* audio = engine.audio()) audio->openDeviceInBackground();
        renderer.emplace(RendererOptions{});
    } catch (const WindowError& e) {
        std::cerr << "orvand-kettle: " << e.what() << " (--headless runs without a window)\n";
        return 1;
    } catch (const RendererError& e) {
        std::cerr << "orvand-kettle: " << e.what() << "\n";
        return 1;
    }
    beforeFirstScene();
    engine.loadScene(0);
    registerPictures(*renderer, pictures.get());
    // A scene loaded in the background is drawn unseen once the loading screen's frame is on show (it
    // cannot be activated before the next engine frame).
    const Scene* toPrepare = nullptr;
    engine.setScenePreparer([&toPrepare](const Scene& next) { toPrepare = &next; });
    // The preparer points into this call.
    struct ForgetPreparer {
        Engine& engine;
        ~ForgetPreparer() { engine.setScenePreparer(nullptr); }
    } forgetPreparer{engine};

    const bool screenshot = !options.screenshot.empty();
    const long screenshotFrame = std::max(1L, options.atFrame);
    // A window opens on the main menu; --mode skips it and starts that match.
    std::optional<MatchStarter> starter;
    if (!options.mode.empty()) starter.emplace(options);
    FrameTimes times;
    Clock::time_point previous = Clock::now();
    long frame = 0;
    int shownScene = -1;
    for (;;) {
        ++frame;
        Clock::time_point start = Clock::now();
        // A screenshot or a script sees fixed moments of game time, whatever the machine's speed.
        const bool fixedFrames = screenshot || script;
        float delta = fixedFrames ? kScreenshotFrame : float(millisecondsBetween(previous, start) / 1000.0);
        previous = start;

        if (Audio* audio = engine.audio()) audio->adoptOpenedDevice();
        window->pumpEvents(engine.input());
        if (window->closeRequested()) engine.requestQuit();
        if (script) script->feed(frame, engine.input(), window->size());
        feedUi(engine, *window);
        if (script && engine.hasScene()) script->type(frame, UiInput::ensure(engine.scene()));
        const bool held = engine.frameHeld();
        const bool inMatch = starter && starter->started();
        engine.runFrame(delta);
        if (starter) starter->afterFrame(engine);
        window->setTextInput(wantsText(engine));
        window->keepAwake(engine.time().screenNeverSleeps());

        int width = 0, height = 0;
        window->drawableSize(width, height);
        bool showsNewScene = engine.hasScene() && engine.sceneIndex() != shownScene && shownScene >= 0;
        if (engine.hasScene()) {
            renderer->render(engine.scene(), engine.time(), width, height);
            times.addDraws(renderer->stats());
            shownScene = engine.sceneIndex();
        }
        bool done = engine.quitRequested() || (options.frames >= 0 && frame >= options.frames);
        if (!writeScriptShots(script, frame, *renderer, width, height)) return 1;
        if (screenshot && frame == screenshotFrame) {
            try {
                writePng(options.screenshot, width, height, renderer->readPixels(width, height));
            } catch (const std::runtime_error& e) {
                std::cerr << "orvand-kettle: " << e.what() << "\n";
                return 1;
            }
            done = true;
        }
        window->swap();
        const Clock::time_point end = Clock::now();
        times.add(start, end, showsNewScene, held, inMatch);
        if (engine.sceneIndex() == kGameSceneIndex) times.gameSceneUp(end);
        if (toPrepare) {
            renderer->prepare(*std::exchange(toPrepare, nullptr), engine.time(), width, height);
            releaseCodePages();      // and the shaders the scene needs are compiled
            previous = Clock::now(); // the loading screen stood still meanwhile: no time to catch up
        }
        if (done) break;

        if (!fixedFrames) waitForNextFrame(engine, start);
    }
    if (options.perfReport) std::cout << times.json() << std::endl;
    if (screenshot && frame < screenshotFrame) {
        std::cerr << "orvand-kettle: the run ended before frame " << screenshotFrame
                  << ", no screenshot written\n";
        return 1;
    }
    return 0;
}

} // namespace ok
