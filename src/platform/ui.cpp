/*
 * Fits a fixed-size canvas into the screen, finds which button lies under a point, and turns
 * pointers, pads and queued text edits into button operations. UiInput::update() drives it once
 * per call: pointers first, then pads, then text for the focused field. Pads go through the same
 * pointerDown() and pointerUp() as fingers, using ids of their own. Hit tests rest on
 * widgetsInDrawOrder(), read from back to front. UiInput keeps raw button pointers, and each
 * button's trackedBy_ points back, so whichever is destroyed first can clear the link. Colour
 * markup parsing and widget tweens follow.
 */
#include "platform/ui.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/engine.hpp"
#include "platform/input.hpp"

namespace ok {

// ---- canvas ----

CanvasFit CanvasFit::of(Vec2 screen) {
    CanvasFit fit;
    // The smaller ratio wins, so the whole canvas fits. On a screen wider than the canvas shape,
    // the height decides the scale and the spare width is split evenly left and right by origin.
    fit.scale = std::min(screen.x / kCanvasWidth, screen.y / kCanvasHeight);
    // Written as a negated test so that NaN is caught along with zero and negative scales;
    // toCanvas() divides by this value.
    if (!(fit.scale > 0)) fit.scale = 1;
    fit.size = {kCanvasWidth * fit.scale, kCanvasHeight * fit.scale};
    fit.origin = {(screen.x - fit.size.x) * 0.5f, (screen.y - fit.size.y) * 0.5f};
    return fit;
}

Vec2 CanvasFit::toCanvas(Vec2 screen) const {
    // Screen points count from the top left with y down, canvas points from the centre with y up.
    // The middle of the fitted area therefore becomes (0, 0), and toScreen() undoes the same steps
    // in reverse.
    Vec2 p = (screen - origin) * (1 / scale);
    return {p.x - kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - p.y};
}

Vec2 CanvasFit::toScreen(Vec2 canvas) const {
    return origin + Vec2{canvas.x + kCanvasWidth * 0.5f, kCanvasHeight * 0.5f - canvas.y} * scale;
}

// ---- widgets ----

float Widget::finalAlpha() const {
    // Fading a parent fades what is under it: a widget at 0.5 inside a panel at 0.5 comes out at
    // 0.25. Ancestors without a Widget are passed over and do not end the walk.
    float a = alpha * color.a;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const Widget* w = t->gameObject().getComponent<Widget>()) a *= w->alpha * w->color.a;
    return a;
}

bool Widget::toLocal(Vec2 canvasPoint, Vec2& local) const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    // A widget scaled to almost nothing on either axis cannot be divided by and cannot be hit;
    // `local` is left as it was.
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return false;
    Vec3 p = t.position();
    // Undoes the transform from the outside in: position first, then rotation, then scale. Another
    // order would give wrong points for widgets that are both turned and unevenly scaled.
    Vec3 v = t.rotation().inverse() * Vec3{canvasPoint.x - p.x, canvasPoint.y - p.y, 0};
    local = {v.x / s.x, v.y / s.y};
    return true;
}

bool Widget::contains(Vec2 canvasPoint) const {
    Vec2 local;
    // The size is centred on the widget's position and the edges count as inside: a width of 100
    // accepts local x from -50 to 50.
    return toLocal(canvasPoint, local) && std::fabs(local.x) <= size.x * 0.5f &&
           std::fabs(local.y) <= size.y * 0.5f;
}

std::vector<Widget*> widgetsInDrawOrder(const Scene& scene) {
    std::vector<Widget*> found;
    // An explicit stack walks the hierarchy depth first, parents before children. Roots and
    // children are pushed in reverse so that the first one is popped, and so drawn, first.
    std::vector<const GameObject*> stack;
    auto& objects = scene.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (!(*it)->transform().parent()) stack.push_back(*it);
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        // Skipping here also drops the whole subtree, because the children are pushed further
        // down. A disabled widget, by contrast, is left out alone and its children still count.
        if (o->destroyed() || !o->activeSelf()) continue;
        for (auto& c : o->components())
            if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) found.push_back(w);
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // The sort must be stable: widgets of equal depth keep their hierarchy order, which hit tests
    // and the default pad focus both depend on.
    std::stable_sort(found.begin(), found.end(),
                     [](const Widget* a, const Widget* b) { return a->depth < b->depth; });
    return found;
}

// ---- buttons ----

void Button::press() {
    pressed_ = true;
    fire(onPress);
}

void Button::release(bool over) {
    // A release without a press before it does nothing. The flag is cleared before any binding
    // runs, so a nested release() stops here too.
    if (!pressed_) return;
    pressed_ = false;
    fire(onRelease);
    // The order is fixed: onRelease fires wherever the pointer ended, then clicked() and onClick
    // follow if it ended over the button.
    if (over) {
        clicked();
        fire(onClick);
    }
}

void Button::onDestroy() {
    // trackedBy_ is set while a UiInput holds a pointer to this button; forget() removes those
    // pointers before they dangle.
    if (trackedBy_) trackedBy_->forget(this);
}

void Button::fire(const std::vector<Binding>& bindings, const Value* replacement) {
    // Copy: an operation may rebind this button.
    auto copy = bindings;
    for (const auto& b : copy) {
        // The replacement goes to bindings that carry no argument of their own; a binding with a
        // fixed argument keeps it. A submitted text field passes its text this way.
        bool useReplacement = replacement && std::holds_alternative<std::monostate>(b.argument);
        engine().operations().call(b.operation, useReplacement ? *replacement : b.argument);
    }
}

void Toggle::set(bool on) {
    // Setting the current state again fires nothing. On a real change isOn is updated first, so
    // onChange operations see the new state.
    if (on == isOn) return;
    isOn = on;
    fire(onChange);
}

// ---- text entry ----

size_t utf8Length(std::string_view text) {
    // Counts the bytes that start a character, skipping continuation bytes (10xxxxxx). The bytes
    // 61 c3 a9 hold two characters.
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
}

// Turns a character index into a byte offset. In the bytes 61 c3 a9, index 1 gives 1 and index 2
// gives 3, the end; an index past the end also gives the text's size.
size_t utf8Offset(std::string_view text, size_t characters) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) continue;
        if (characters == 0) return i;
        --characters;
    }
    return text.size();
}

namespace {
// The code point of the UTF-8 sequence text[0..length): enough to tell control characters apart.
char32_t codePoint(std::string_view sequence) {
    // Decoding matters because C1 controls take two bytes: c2 85 becomes (2 << 6) | 5 = 0x85, a
    // control, while c3 a9 becomes 0xe9, a letter. The cast through unsigned char stops bytes
    // above 0x7f from turning negative.
    const auto byte = [&](size_t i) { return char32_t(static_cast<unsigned char>(sequence[i])); };
    if (sequence.size() == 2) return (byte(0) & 0x1f) << 6 | (byte(1) & 0x3f);
    if (sequence.size() == 3) return (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
    if (sequence.size() == 4)
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3f) << 12 | (byte(2) & 0x3f) << 6 | (byte(3) & 0x3f);
    return sequence.empty() ? 0 : byte(0);
}
} // namespace

// The C0 and C1 control characters and DEL: the online service refuses names that hold them.
bool isControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

void InputField::focus() {
    focused_ = true;
    // The caret counts characters, not bytes, and starts after the last one. utf8Offset() converts
    // it wherever the text itself is edited.
    caret_ = utf8Length(text);
}

void InputField::apply(const TextEdit& edit) {
    size_t length = utf8Length(text);
    // `text` may have become shorter since the last edit, so the caret is pulled back into range
    // before it is used.
    caret_ = std::min(caret_, length);
    switch (edit.kind) {
    case TextEdit::Kind::Insert: {
        std::string insert;
        // The comparison keeps the unsigned subtraction from wrapping when the text is already at
        // or over the limit. With a limit of 10 and 8 characters present, two more fit; dropped
        // control characters use up no room.
        size_t room = characterLimit > length ? characterLimit - length : 0;
        // Keep whole characters only, and no control characters.
        for (size_t i = 0, n = 0; i < edit.text.size() && n < room;) {
            // Asks for the start of the second character in what remains, which is where the
            // current one ends; adding i makes it an offset into the whole edit.
            size_t next = utf8Offset(std::string_view(edit.text).substr(i), 1) + i;
            if (!isControlCharacter(codePoint(std::string_view(edit.text).substr(i, next - i)))) {
                insert.append(edit.text, i, next - i);
                ++n;
            }
            i = next;
        }
        text.insert(utf8Offset(text, caret_), insert);
        caret_ += utf8Length(insert);
        break;
    }
    case TextEdit::Kind::Backspace:
        if (caret_ == 0) break;
        // Backspace is a step left followed by Delete at the new caret, hence the fall through.
        --caret_;
        [[fallthrough]];
    case TextEdit::Kind::Delete: {
        if (caret_ >= length) break;
        size_t from = utf8Offset(text, caret_);
        // Erases from this character's first byte to the next one's, so a multibyte character goes
        // as a whole. The caret stays where it is.
        text.erase(from, utf8Offset(text, caret_ + 1) - from);
        break;
    }
    case TextEdit::Kind::Left:
        if (caret_ > 0) --caret_;
        break;
    case TextEdit::Kind::Right:
        if (caret_ < length) ++caret_;
        break;
    case TextEdit::Kind::Home:
        caret_ = 0;
        break;
    case TextEdit::Kind::End:
        caret_ = length;
        break;
    case TextEdit::Kind::Submit: {
        // The text is captured and the field blurred before onSubmit fires, so an operation that
        // changes the field does not alter the value being submitted.
        Value value = text;
        blur();
        fire(onSubmit, &value);
        break;
    }
    }
}

// ---- pointer input ----

namespace {
Button* topButtonAt(const std::vector<Widget*>& drawn, Vec2 canvasPoint) {
    // Goes from front to back and stops at the first widget that catches the point. A widget with
    // blocksPresses yields null, shielding the buttons behind it, while a button with its collider
    // off and no blocksPresses lets the press through.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        auto* b = dynamic_cast<Button*>(*it);
        const bool catches = (b && b->colliderEnabled) || (*it)->blocksPresses;
        if (catches && (*it)->contains(canvasPoint)) return b && b->colliderEnabled ? b : nullptr;
    }
    return nullptr;
}
} // namespace

Button* UiInput::buttonAt(Vec2 canvasPoint) const {
    return topButtonAt(widgetsInDrawOrder(scene()), canvasPoint);
}

void UiInput::update() {
    CanvasFit fit = CanvasFit::of(screenSize);
    for (const Pointer& p : input().pointers()) {
        // Down is handled before up, so a tap that starts and ends within one update still gives a
        // press and a release. Any pointer press also ends pad navigation.
        if (p.down) {
            padNavigating_ = padFocusChosen_ = false;
            setPadFocus(nullptr);
            pointerDown(p.id, fit.toCanvas(p.position));
        }
        if (p.up) pointerUp(p.id, fit.toCanvas(p.position));
    }
    padPresses();
    // A field that was hidden or disabled loses the focus before text is handed out, so it
    // receives none of it.
    if (focused_ && !focused_->isActiveAndEnabled()) setFocus(nullptr);
    // The queue is emptied even when no field has the focus, so old typing does not land in a
    // field focused later.
    auto edits = std::move(pendingText_);
    pendingText_.clear();
    if (focused_)
        for (const auto& e : edits) {
            focused_->apply(e);
            // An edit can take the focus away, as Submit does; the edits left in this batch are
            // then dropped.
            if (!focused_->focused()) {
                setFocus(nullptr);
                break;
            }
        }
}

void UiInput::pointerDown(int id, Vec2 canvas) {
    Button* hit = buttonAt(canvas);
    // Runs for every press: one that misses, or hits a button that is not a text field, passes
    // null and takes the focus off the current field.
    setFocus(dynamic_cast<InputField*>(hit));
    if (!hit || held_.count(id)) return;
    // Must be worked out before this pointer is recorded, or the button would always look held
    // already. A second finger on a held button is remembered but does not press it again.
    bool alreadyHeld = std::any_of(held_.begin(), held_.end(), [&](auto& h) { return h.second == hit; });
    held_[id] = hit;
    // Tracking comes before press(), so that if an onPress operation destroys the button, forget()
    // is reached and held_ keeps no stale pointer.
    track(hit);
    if (!alreadyHeld) hit->press();
}

void UiInput::pointerUp(int id, Vec2 canvas) {
    auto it = held_.find(id);
    if (it == held_.end()) return;
    Button* button = it->second;
    held_.erase(it);
    track(button);
    // The last pointer to let go releases the button. With two fingers on it, lifting the first
    // ends here, and the position of the second decides whether it counts as a click.
    bool stillHeld = std::any_of(held_.begin(), held_.end(), [&](auto& h) { return h.second == button; });
    if (stillHeld) return;
    bool over = button->gameObject().activeInHierarchy() && button->contains(canvas);
    button->release(over);
}

void UiInput::forget(Button* button) {
    std::erase_if(held_, [&](auto& h) { return h.second == button; });
    if (focused_ == button) focused_ = nullptr;
    if (padFocus_ == button) padFocus_ = nullptr;
    button->trackedBy_ = nullptr;
}

void UiInput::onDestroy() {
    // The buttons may outlive this component, so their back pointers are cleared; otherwise a
    // button destroyed later would call forget() on a dead object.
    for (auto& [id, button] : held_)
        button->trackedBy_ = nullptr;
    if (focused_) focused_->trackedBy_ = nullptr;
    if (padFocus_) padFocus_->trackedBy_ = nullptr;
    held_.clear();
    focused_ = nullptr;
    padFocus_ = nullptr;
}

void UiInput::track(Button* button) {
    // Recomputes the link from all three places that can hold a button, so it must be called after
    // each change to them. A text field that is released but still focused stays tracked.
    bool held = std::any_of(held_.begin(), held_.end(), [&](auto& h) { return h.second == button; });
    button->trackedBy_ = held || focused_ == button || padFocus_ == button ? this : nullptr;
}

void UiInput::setFocus(InputField* field) {
    if (focused_ == field) return;
    // focused_ changes before track(old) runs, because track() reads it to decide whether the old
    // field is still in use.
    if (InputField* old = std::exchange(focused_, field)) {
        old->blur();
        track(old);
    }
    if (field) {
        field->focus();
        track(field);
    }
}

// ---- game pads ----

namespace {

// Each pad presses as a pointer of its own, clear of the mouse (0) and the fingers (1, 2, ...).
int padPointer(int slot) {
    // Slot 0 becomes pointer -1 and slot 1 becomes -2.
    return -1 - slot;
}

Vec2 centreOf(const Widget& w) {
    const Vec3 p = w.transform().position();
    return {p.x, p.y};
}

bool onCanvas(Vec2 p) {
    return std::fabs(p.x) <= kCanvasWidth / 2 && std::fabs(p.y) <= kCanvasHeight / 2;
}

// A button faded this far is not there to the eye, so the focus skips it.
constexpr float kVisibleAlpha = 0.05f;
// Moving the focus, a step sideways counts this many steps ahead: the next button in a column beats a
// nearer one off to the side.
constexpr float kSidewaysCost = 2;

// How far `to` lies from `from` in a d-pad direction; none when it does not lie ahead.
std::optional<float> distanceAhead(Vec2 from, Vec2 to, Vec2 direction) {
    const Vec2 d = to - from;
    // The dot product gives the distance ahead, the cross product below the distance sideways.
    // Moving up, a button at (0, 150) costs 150 and one at (60, 80) costs 80 + 2 * 60 = 200, so
    // the first wins although it is farther away.
    const float ahead = d.x * direction.x + d.y * direction.y;
    // Also rules out the focused button itself, whose distance is 0.
    if (ahead < 1) return std::nullopt;
    return ahead + kSidewaysCost * std::fabs(d.x * direction.y - d.y * direction.x);
}

// A face press clicks the focus, so it rests only on buttons a click does something to (not one that
// only reacts to being held, as a team's does), that a finger could press at their centre, seen and on
// the canvas.
bool takesClicks(const Button& b) {
    return !b.onClick.empty() || dynamic_cast<const Toggle*>(&b) || dynamic_cast<const InputField*>(&b);
}

bool focusable(const Button& b, const std::vector<Widget*>& drawn) {
    const Vec2 centre = centreOf(b);
    // The cheap tests come first; the hit test at the centre then rejects buttons that are covered
    // or have their collider off.
    return takesClicks(b) && b.finalAlpha() > kVisibleAlpha && onCanvas(centre) &&
           topButtonAt(drawn, centre) == &b;
}

constexpr std::pair<PadButton, Vec2> kPadMoves[] = {{PadButton::Up, {0, 1}},
                                                    {PadButton::Down, {0, -1}},
                                                    {PadButton::Left, {-1, 0}},
                                                    {PadButton::Right, {1, 0}}};

} // namespace

void UiInput::padPresses() {
    // Checks the focus against the current widgets first, so the presses below do not act on a
    // button that has since been covered or hidden.
    keepPadFocus();
    for (int slot = 0; slot < kMaxPads; ++slot) {
        if (input().padDown(slot, PadButton::Face)) padFace(slot, true);
        if (input().padUp(slot, PadButton::Face)) padFace(slot, false);
        for (const auto& [button, direction] : kPadMoves)
            if (input().padDown(slot, button)) movePadFocus(direction);
    }
}

void UiInput::padFace(int slot, bool down) {
    const int id = padPointer(slot);
    if (!down) {
        // The release is placed at the button's own centre, so it still lands on a button that has
        // moved since the press.
        if (auto it = held_.find(id); it != held_.end()) pointerUp(id, centreOf(*it->second));
        return;
    }
    // The slot's own team button takes priority over the focus. With neither to press, the first
    // press just brings the focus up and clicks nothing.
    Button* target = teamButton(slot, widgetsInDrawOrder(scene()));
    if (!target && !padFocus_) {
        showPadFocus();
        return;
    }
    pointerDown(id, centreOf(target ? *target : *padFocus_));
}

void UiInput::movePadFocus(Vec2 direction) {
    // The first direction press shows the focus without moving it, so the player sees where it
    // starts.
    if (!padFocus_) {
        showPadFocus();
        return;
    }
    const Vec2 from = centreOf(*padFocus_);
    Button* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Button* b : padReachable(widgetsInDrawOrder(scene()))) {
        auto distance = distanceAhead(from, centreOf(*b), direction);
        // The strict comparison lets the button drawn earlier win a tie. When nothing lies ahead,
        // the focus stays put.
        if (distance && *distance < bestDistance) {
            best = b;
            bestDistance = *distance;
        }
    }
    if (!best) return;
    setPadFocus(best);
    padFocusChosen_ = true;
}

void UiInput::showPadFocus() {
    padNavigating_ = true;
    keepPadFocus();
}

// Once shown, the focus stays on something reachable. Until the player moves it, it is the first
// reachable button in drawing order (a panel draws its buttons in the order it lays them out), so it
// follows panels as they open, close and slide in. In play (a team's button reachable) the pads play
// and there is no focus, until a panel covers the team buttons.
void UiInput::keepPadFocus() {
    if (!padNavigating_) return;
    const std::vector<Widget*> drawn = widgetsInDrawOrder(scene());
    const std::vector<Button*> reachableNow =
        teamButton(kAnySlot, drawn) ? std::vector<Button*>{} : padReachable(drawn);
    // A focus the player chose holds while it is reachable. Once it is not, the choice is
    // forgotten and the first reachable button takes over.
    if (padFocusChosen_ && std::ranges::find(reachableNow, padFocus_) != reachableNow.end()) return;
    padFocusChosen_ = false;
    setPadFocus(reachableNow.empty() ? nullptr : reachableNow.front());
}

void UiInput::setPadFocus(Button* button) {
    if (padFocus_ == button) return;
    // The exchange comes first for the same reason as in setFocus(): track(old) must see the new
    // padFocus_.
    if (Button* old = std::exchange(padFocus_, button)) track(old);
    if (button) track(button);
}

std::vector<Button*> UiInput::padReachable(const std::vector<Widget*>& drawn) {
    std::vector<Button*> found;
    for (Widget* w : drawn)
        if (auto* b = dynamic_cast<Button*>(w); b && focusable(*b, drawn)) found.push_back(b);
    return found;
}

// The topmost button of the slot (or of any) that a finger could press at its centre.
Button* UiInput::teamButton(int slot, const std::vector<Widget*>& drawn) {
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if (auto* b = dynamic_cast<Button*>(*it); b && b->padSlot >= 0 &&
                                                  (slot == kAnySlot || b->padSlot == slot) &&
                                                  topButtonAt(drawn, centreOf(*b)) == b)
            return b;
    return nullptr;
}

UiInput& UiInput::ensure(Scene& scene) {
    // Reuses the UiInput on the object found under this name, so repeated calls do not pile up
    // components that would each handle the same input.
    if (GameObject* o = scene.findAny(kObjectName))
        if (auto* input = o->getComponent<UiInput>()) return *input;
    return scene.create(kObjectName).addComponent<UiInput>();
}

// ---- colour markup ----

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour tag: "[rrggbb]", or "[rrggbbaa]" with an alpha of its own.
struct ColorTag {
    unsigned rgb = 0;
    float alpha = 1;   // times the base colour's alpha
    size_t length = 0; // 0: no tag
};

ColorTag colorTag(std::string_view s) {
    for (size_t digits : {8u, 6u}) {
        // The length test guards the indexing after it. The closing bracket must sit right after
        // the digits, so the eight-digit and six-digit forms cannot be confused.
        if (s.size() < digits + 2 || s[0] != '[' || s[digits + 1] != ']') continue;
        unsigned long value = 0;
        bool hex = true;
        for (size_t i = 1; i <= digits && hex; ++i) {
            int d = hexDigit(s[i]);
            hex = d >= 0;
            value = value * 16 + unsigned(std::max(d, 0));
        }
        if (!hex) continue;
        if (digits == 6) return {unsigned(value), 1, digits + 2};
        // The low byte is the alpha and the rest the colour: "[ff800080]" gives rgb ff8000, alpha
        // 128/255 and length 10.
        return {unsigned(value >> 8), float(value & 0xff) / 255.0f, digits + 2};
    }
    return {};
}

constexpr std::string_view kPopTag = "[-]";

template <class OnText, class OnColor, class OnPop>
void scanMarkup(std::string_view text, OnText onText, OnColor onColor, OnPop onPop) {
    // `start` marks the beginning of plain text not yet reported, `i` the scan position. For
    // "a[ff0000]b[-]" the callbacks are text "a", colour, text "b", pop; empty pieces are not
    // reported.
    size_t start = 0, i = 0;
    auto flush = [&] {
        if (i > start) onText(text.substr(start, i - start));
    };
    while (i < text.size()) {
        if (text[i] != '[') {
            ++i;
            continue;
        }
        std::string_view rest = text.substr(i);
        if (ColorTag tag = colorTag(rest); tag.length > 0) {
            flush();
            onColor(tag);
            start = i += tag.length;
        } else if (rest.starts_with(kPopTag)) {
            flush();
            onPop();
            start = i += kPopTag.size();
        } else {
            // A bracket that opens no known tag is ordinary text and stays in the output.
            ++i;
        }
    }
    flush();
}
} // namespace

std::vector<ColoredRun> parseColorMarkup(std::string_view text, Color base) {
    std::vector<ColoredRun> runs;
    // The bottom entry is the base colour and is not popped, so surplus "[-]" tags are harmless. A
    // tag's alpha multiplies the base alpha, not that of the tag around it.
    std::vector<Color> stack{base};
    scanMarkup(
        text,
        [&](std::string_view piece) {
            // Joins neighbours of equal colour, so "a[ff0000][-]b" yields the single run "ab".
            if (!runs.empty() && runs.back().color == stack.back())
                runs.back().text += piece;
            else
                runs.push_back({std::string(piece), stack.back()});
        },
        [&](const ColorTag& tag) { stack.push_back(Color::rgb(tag.rgb, base.a * tag.alpha)); },
        [&] {
            if (stack.size() > 1) stack.pop_back();
        });
    return runs;
}

std::string stripColorMarkup(std::string_view text) {
    std::string plain;
    // Uses the same scanner as parseColorMarkup(), so both agree on what counts as a tag.
    scanMarkup(
        text, [&](std::string_view piece) { plain += piece; }, [](const ColorTag&) {}, [] {});
    return plain;
}

// ---- tweens ----

Tween fadeAlpha(Widget& widget, float to, float seconds) {
    // The callbacks hold a raw widget pointer; the link to its object ends the tween when that
    // object is destroyed, before the pointer can be used again.
    Widget* w = &widget;
    return widget.scene()
        .tweens()
        .to([w] { return w->alpha; }, [w](float a) { w->alpha = a; }, to, seconds)
        .setLink(widget.gameObject());
}

Tween fadeColor(Widget& widget, Color to, float seconds) {
    Widget* w = &widget;
    return widget.scene()
        .tweens()
        .to([w] { return w->color; }, [w](Color c) { w->color = c; }, to, seconds)
        .setLink(widget.gameObject());
}

Tween moveWidget(Widget& widget, Vec2 to, float seconds) {
    Transform& t = widget.transform();
    // The z of the moment of the call becomes the end value, so a move in the plane keeps the
    // widget's z.
    return widget.scene().tweens().moveLocal(t, {to.x, to.y, t.localPosition().z}, seconds);
}

Tween scaleWidget(Widget& widget, Vec3 to, float seconds) {
    return widget.scene().tweens().scale(widget.transform(), to, seconds);
}

} // namespace ok
