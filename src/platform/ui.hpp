#pragma once
// UI widgets on a virtual 1280 x 720 canvas (origin at the centre, y up). A widget's place is its
// object's position in canvas units (UI objects sit at the top of the hierarchy or under other UI
// objects, so a child's local position is relative to its panel); its drawn alpha is its own times
// its parents' alphas.
//
// A widget is the rectangle `size` centred on its object, scaled and turned with the object. Widgets
// draw in order of `depth` (higher on top); equal depths draw in hierarchy order, parents first.
// Buttons take presses through `UiInput`, one component of the scene that turns the frame's pointers
// into presses and releases of the topmost button under each pointer, and game pads' presses into
// the same presses at a button's centre.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"
#include "platform/tween.hpp"

namespace ok {

constexpr float kCanvasWidth = 1280;
constexpr float kCanvasHeight = 720;

// How the canvas sits in a screen of another size: scaled uniformly to fit, centred, bars beside it.
struct CanvasFit {
    float scale = 1; // screen units per canvas unit
    Vec2 origin;     // screen position of the canvas's top-left corner (screen origin top-left)
    Vec2 size;       // screen size of the canvas
    static CanvasFit of(Vec2 screen);
    Vec2 toCanvas(Vec2 screen) const; // screen point (origin top-left, y down) to canvas point
    Vec2 toScreen(Vec2 canvas) const; // and back
};

class Widget : public Component {
  public:
    float alpha = 1;
    Color color = Color::white(); // tint; its alpha multiplies `alpha`
    Vec2 size{100, 40};
    int depth = 0; // higher draws on top
    // A panel's backdrop: presses on it reach no button beneath it (buttons on top of it still work).
    bool blocksPresses = false;

    // Alpha as drawn: own alpha and tint times every ancestor widget's.
    float finalAlpha() const;
    // The canvas point under `canvasPoint` in this widget's own frame (centre at 0), or false when the
    // widget is squashed flat (a scale of 0 on x or y) and covers nothing.
    bool toLocal(Vec2 canvasPoint, Vec2& local) const;
    bool contains(Vec2 canvasPoint) const;
};

class Label : public Widget {
  public:
    enum class Align { Left, Center, Right };
    std::string text; // may carry colour markup (tinted by `color`, white shows as is) and line breaks
    float fontSize = 28;
    Align align = Align::Center;
    bool wrap = false;   // break lines at spaces to fit `size.x`
    bool shadow = false; // a soft dark copy behind the text, for labels over the pitch
};

class Sprite : public Widget {
  public:
    std::string spriteName; // a registered texture; empty draws a plain rectangle in `color`
    bool flipX = false;
};

// A bar filled from the left. The fill is the Sprite on the child object "Overlay" when there is one
// (so its colour can be faded), cut to `value` of the bar's width; else a rectangle in `fillColor`.
// The bar itself draws as a rectangle in `color`.
class ProgressBar : public Widget {
  public:
    float value = 1; // 0 to 1
    Color fillColor = Color::rgb(0x33dd55);
};

class UiInput;

// A pressable area. Presses and releases call operations by name; a held press is one press and one
// release. Hit-testing respects `colliderEnabled` and the object's active state, not its alpha.
class Button : public Widget {
  public:
    struct Binding {
        std::string operation;
        Value argument;
    };
    bool colliderEnabled = true;
    // The pad slot whose face buttons hold this button as a finger on it does, while nothing covers
    // it (a team's kick button); -1: none.
    int padSlot = -1;
    std::vector<Binding> onPress;
    std::vector<Binding> onRelease;
    std::vector<Binding> onClick; // release over the button after a press on it

    void press();
    void release(bool over);
    bool pressed() const { return pressed_; }

    void onDestroy() override;

  protected:
    virtual void clicked() {}
    void fire(const std::vector<Binding>& bindings, const Value* replacement = nullptr);

  private:
    friend class UiInput;
    bool pressed_ = false;
    UiInput* trackedBy_ = nullptr; // the input that holds or focuses this button, told when it dies
};

// An on/off switch drawn with one of two sprites; a click flips it and calls `onChange`.
class Toggle : public Button {
  public:
    bool isOn = false;
    std::string onSprite, offSprite; // empty: a plain rectangle, dimmed when off
    std::vector<Binding> onChange;

    void set(bool on); // calls onChange only when the state changes
    const std::string& currentSprite() const { return isOn ? onSprite : offSprite; }

  protected:
    void clicked() override { set(!isOn); }
};

// One editing step of typed text, from the window's text input.
struct TextEdit {
    enum class Kind { Insert, Backspace, Delete, Left, Right, Home, End, Submit };
    Kind kind = Kind::Insert;
    std::string text; // Insert: UTF-8
};

// A one-line text entry (a nickname). A press focuses it; typed text goes to the focused field. The
// caret counts characters (code points), not bytes; `characterLimit` caps the characters. Control
// characters are refused. The placeholder is only drawn: `text` stays empty until something is typed.
class InputField : public Button {
  public:
    std::string text;
    std::string placeholder; // shown dimmed while the text is empty
    size_t characterLimit = 16;
    float fontSize = 28;
    Color textColor = Color::rgb(0x202020);
    Label::Align align = Label::Align::Left;
    // Called on Return; a binding without an argument receives the field's text.
    std::vector<Binding> onSubmit;

    bool focused() const { return focused_; }
    size_t caret() const { return caret_; }
    void focus();
    void blur() { focused_ = false; }
    void apply(const TextEdit& edit);

  private:
    bool focused_ = false;
    size_t caret_ = 0;
};

// Turns the frame's pointers into button presses. Put one in the scene (the windowed loop makes one
// named "UiInput" when the scene has none). Each pointer that goes down presses the topmost button
// under it; that button is released when the same pointer goes up, wherever it is then: onRelease
// always, onClick only when the pointer is still over the button. Several pointers hold several
// buttons at once; a button held by two pointers is released when the last lets go.
//
// Game pads work the same path, as a pointer each at a button's centre. A pad's face button holds the
// button of its slot (`Button::padSlot`) while nothing covers it; else it clicks the pads' focus: one of
// the buttons that take clicks and that a pointer could reach at their centre, which the d-pad moves to
// the nearest such button in its direction. The first d-pad or face press only shows the focus, on the
// first such button in drawing order; until the player moves it, the focus follows the first one (a
// panel opening, closing or sliding in). While a team's button is reachable (in play) there is no
// focus. A pointer press puts it away.
class UiInput : public Component {
  public:
    static constexpr const char* kObjectName = "UiInput";

    Vec2 screenSize{kCanvasWidth, kCanvasHeight}; // the window's size in pointer units

    void update() override;
    void onDestroy() override;

    // The topmost button (by depth, then draw order) under a canvas point, or none when nothing is
    // there or a widget that blocks presses lies above every button there.
    Button* buttonAt(Vec2 canvasPoint) const;
    // Text typed since the last frame, applied to the focused field in the next update.
    void queueText(TextEdit edit) { pendingText_.push_back(std::move(edit)); }
    InputField* focusedField() const { return focused_; }
    bool wantsText() const { return focused_ != nullptr; }
    // The button the pads' face buttons click, drawn with a ring; none until a pad asks for it.
    Button* padFocus() const { return padFocus_; }

    // The scene's input, made when missing.
    static UiInput& ensure(Scene& scene);

  private:
    friend class Button;
    void pointerDown(int id, Vec2 canvas);
    void pointerUp(int id, Vec2 canvas);
    void forget(Button* button);
    void setFocus(InputField* field);
    void track(Button* button); // keeps the button's back pointer in step with held_ and the focuses
    void padPresses();
    void padFace(int slot, bool down);
    void movePadFocus(Vec2 direction);
    void showPadFocus();
    void keepPadFocus();
    void setPadFocus(Button* button);
    static constexpr int kAnySlot = -1;
    // Both read the scene's widgets in drawing order (`drawn`), made once by the caller.
    static Button* teamButton(int slot, const std::vector<Widget*>& drawn);
    static std::vector<Button*> padReachable(const std::vector<Widget*>& drawn);

    std::map<int, Button*> held_; // pointer id -> the button it holds down
    InputField* focused_ = nullptr;
    Button* padFocus_ = nullptr;
    bool padNavigating_ = false;  // a pad showed the focus and no pointer has put it away since
    bool padFocusChosen_ = false; // the player moved the focus where it is
    std::vector<TextEdit> pendingText_;
};

// The active, enabled widgets of a scene in the order they draw (the last is on top).
std::vector<Widget*> widgetsInDrawOrder(const Scene& scene);

// Colour markup: "[rrggbb]" starts a colour, "[rrggbbaa]" one with its own alpha (times the base's),
// "[-]" returns to the previous one (nesting). Anything else in brackets is plain text. The result joins
// neighbouring text of one colour into one run.
struct ColoredRun {
    std::string text;
    Color color;
    bool operator==(const ColoredRun&) const = default;
};
std::vector<ColoredRun> parseColorMarkup(std::string_view text, Color base);
// The text without its colour markup.
std::string stripColorMarkup(std::string_view text);

// UTF-8 helpers for text entry.
bool isControlCharacter(char32_t c); // U+0000 to U+001F and U+007F to U+009F
size_t utf8Length(std::string_view text);
size_t utf8Offset(std::string_view text, size_t characters); // byte offset of a character index

// Widget tweens, linked to the widget's object. Chain setUpdateUnscaled(true) for panels that must
// move while the game is paused.
Tween fadeAlpha(Widget& widget, float to, float seconds);
Tween fadeColor(Widget& widget, Color to, float seconds);
Tween moveWidget(Widget& widget, Vec2 to, float seconds); // local position, z kept
Tween scaleWidget(Widget& widget, Vec3 to, float seconds);

} // namespace ok
