#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, and the event pump that feeds the
// engine's input. The mouse is pointer 0; touch fingers are pointers 1, 2, ... while they are down.
// F11 switches fullscreen. Typed text is kept as text edits for the focused input field. Game pads
// plugged in, pulled out and pressed reach the input by slot (see platform/gamepads.hpp).
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gamepads.hpp"
#include "platform/math.hpp"
#include "platform/ui.hpp"

struct SDL_Window;

namespace ok {

class Input;

class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Orvand Kettle";
    int width = 1280; // landscape 16:9
    int height = 720;
    bool vsync = true;
    bool hidden = false; // for tests that render without showing anything
};

class Window {
  public:
    explicit Window(const WindowOptions& options = {}); // throws WindowError
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event: keys, pointers and pads go to `input`, typed text to textEdits().
    void pumpEvents(Input& input);
    bool closeRequested() const { return closeRequested_; }
    // Text edits gathered by the last pumpEvents().
    const std::vector<TextEdit>& textEdits() const { return textEdits_; }
    void setTextInput(bool on);

    Vec2 size() const;                                // in pointer units
    void drawableSize(int& width, int& height) const; // in pixels
    void setFullscreen(bool on);
    void keepAwake(bool on); // no screen saver or display sleep while on
    bool fullscreen() const { return fullscreen_; }
    void swap();

  private:
    int pointerForFinger(int64_t finger, bool create);
    Vec2 fingerPosition(float nx, float ny) const;

    Gamepads pads_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closeRequested_ = false;
    bool fullscreen_ = false;
    bool textInput_ = false;
    bool awake_ = false;
    std::vector<TextEdit> textEdits_;
    std::map<int64_t, int> fingers_; // SDL finger id -> pointer id
};

} // namespace ok
