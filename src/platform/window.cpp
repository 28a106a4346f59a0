#include "platform/window.hpp"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/input.hpp"
#include "platform/sdl_keys.hpp"

namespace ok {

namespace {

std::optional<TextEdit::Kind> editFor(SDL_Keycode code) {
    switch (code) {
    case SDLK_BACKSPACE:
        return TextEdit::Kind::Backspace;
    case SDLK_DELETE:
        return TextEdit::Kind::Delete;
    case SDLK_LEFT:
        return TextEdit::Kind::Left;
    case SDLK_RIGHT:
        return TextEdit::Kind::Right;
    case SDLK_HOME:
        return TextEdit::Kind::Home;
    case SDLK_END:
        return TextEdit::Kind::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return TextEdit::Kind::Submit;
    default:
        return std::nullopt;
    }
}

// While a field takes text, letters and the space bar type instead of driving the players.
bool typingKey(Key key) {
    return key == Key::A || key == Key::D || key == Key::K || key == Key::Y || key == Key::Space;
}

std::string sdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

// Mesa's software rasteriser starts one thread per core, and a frame waits for its last tile. The game's
// own thread and the window server take turns on those cores, and a rasteriser thread they push
// aside holds the frame up: with one thread more than the cores, the others carry on meanwhile (on two
// cores the 99th-percentile frame drops by about a quarter). A value the user set is kept; other
// drivers ignore it.
void tuneSoftwareRasteriser() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    setenv("LP_NUM_THREADS", std::to_string(CPU_COUNT(&cores) + 1).c_str(), 0);
}

} // namespace

Window::Window(const WindowOptions& options) {
    tuneSoftwareRasteriser(); // before the driver is loaded
    // Touches are pointers of their own; SDL must not also turn them into mouse events (or back).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(sdlError("cannot start video"));
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        std::string error = sdlError("cannot open a window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError(error);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string error = sdlError("cannot create an OpenGL 3.3 core context");
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError(error);
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    SDL_StopTextInput();     // on only while an input field has the focus
    SDL_EnableScreenSaver(); // SDL turns it off by default; the game asks for that itself
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::pumpEvents(Input& input) {
    textEdits_.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_KEYDOWN:
            if (textInput_)
                if (auto edit = editFor(e.key.keysym.sym)) textEdits_.push_back({*edit, {}});
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreen_);
            if (auto key = keyForSdlKeycode(e.key.keysym.sym); key && !(textInput_ && typingKey(*key)))
                input.pressKey(*key);
            break;
        case SDL_KEYUP:
            // Releases always pass, so a key pressed before typing started is not left held.
            if (auto key = keyForSdlKeycode(e.key.keysym.sym)) input.releaseKey(*key);
            break;
        case SDL_TEXTINPUT:
            if (textInput_) textEdits_.push_back({TextEdit::Kind::Insert, e.text.text});
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                input.pointerPressed(0, {float(e.button.x), float(e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                input.pointerReleased(0, {float(e.button.x), float(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.pointerMoved(0, {float(e.motion.x), float(e.motion.y)});
            break;
        case SDL_CONTROLLERDEVICEADDED:
            pads_.plugged(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            pads_.unplugged(e.cdevice.which, input);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pads_.button(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, input);
            break;
        case SDL_FINGERDOWN:
            input.pointerPressed(pointerForFinger(e.tfinger.fingerId, true),
                                 fingerPosition(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (int id = pointerForFinger(e.tfinger.fingerId, false); id > 0)
                input.pointerMoved(id, fingerPosition(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (int id = pointerForFinger(e.tfinger.fingerId, false); id > 0) {
                input.pointerReleased(id, fingerPosition(e.tfinger.x, e.tfinger.y));
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        default:
            break;
        }
    }
}

// Pointer ids of fingers are small numbers from 1, reused once a finger lifts.
int Window::pointerForFinger(int64_t finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return 0;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

Vec2 Window::fingerPosition(float nx, float ny) const {
    Vec2 s = size();
    return {nx * s.x, ny * s.y};
}

void Window::setTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

void Window::keepAwake(bool on) {
    if (on == awake_) return;
    awake_ = on;
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace ok
