#pragma once
// Scripted input for tests and for anyone checking the game without a person: a text file of lines
//   FRAME click X Y       a press and release at canvas point (X, Y) (1280 x 720, origin at the centre, y up)
//   FRAME key NAME        a tap of the key SDL calls NAME ("Escape", "A", "Keypad +")
//   FRAME pad SLOT NAME   a tap of the button SDL's game-controller layer calls NAME ("a", "b", "start",
//                         "dpup", ...) on the pad in SLOT (0 plays blue, 1 red)
//   FRAME type TEXT       TEXT typed into the focused input field, as a keyboard's text input arrives
//   FRAME shot FILE.png   a picture of that frame (window runs only)
// FRAME counts the program's frames from 1. Blank lines and lines starting with '#' are skipped. The
// presses go into the engine's input exactly as a person's mouse, keyboard and pads do.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/ui.hpp"

namespace ok {

class InputScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ScriptStep {
    enum class Kind { Click, Key, Pad, Type, Shot };
    long frame = 0;
    Kind kind = Kind::Click;
    Vec2 canvas;                           // Click
    Key key = Key::A;                      // Key
    int padSlot = 0;                       // Pad
    PadButton padButton = PadButton::Face; // Pad
    std::string text;                      // Type
    std::string file;                      // Shot
};

class InputScript {
  public:
    // Throws InputScriptError naming the file and line of the first bad line.
    static InputScript load(const std::filesystem::path& file);
    static InputScript parse(std::string_view text, const std::string& origin = "input script");

    // Feeds the clicks and keys of `frame` into `input`; `screen` is the window's size in pointer units
    // (the canvas is letterboxed into it as it is drawn).
    void feed(long frame, Input& input, Vec2 screen) const;
    // Hands the text typed at `frame` to the scene's UI input, after the frame's own typing.
    void type(long frame, UiInput& ui) const;
    // The pictures to take after `frame` is drawn.
    std::vector<std::string> shotsAt(long frame) const;
    long lastFrame() const { return steps_.empty() ? 0 : steps_.back().frame; }
    const std::vector<ScriptStep>& steps() const { return steps_; }

  private:
    std::vector<ScriptStep> steps_; // in frame order
};

} // namespace ok
