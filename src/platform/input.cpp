/*
 * Gathers key, pad and pointer changes as they arrive and turns them into one steady state per
 * frame. Feeding sets source bits and pending flags or queues pointer events, while the down, held
 * and up values that readers see change in beginFrame. Pad buttons with a mirrored key feed that
 * key through the same press and release. Feed first, then call beginFrame once, then read.
 */
#include "platform/input.hpp"

#include <algorithm>

namespace ok {

void Input::press(KeyState& s, unsigned source) {
    // The first source starts a down: with Escape held by the keyboard (1), B on pad 0 makes
    // sources 3 and gives no second down.
    if (s.sources == 0) s.pendingDown = true;
    s.sources |= source;
}

void Input::release(KeyState& s, unsigned source) {
    // Ignoring a source that isn't holding lets padUnplugged release all buttons without false
    // ups.
    if (!(s.sources & source)) return;
    s.sources &= ~source;
    if (s.sources == 0) s.pendingUp = true;
}

// A tap shorter than a frame still gives one down and, a frame later, one up.
void Input::advance(KeyState& s) {
    s.down = s.pendingDown;
    s.up = s.pendingUp && !s.pendingDown;
    s.held = s.sources != 0 || s.pendingDown;
    s.pendingDown = false;
    // An up held back by a down in this frame stays pending for the next. If the key was released
    // and pressed again between frames, it is dropped, or a held key would later report an up.
    if (s.up || s.sources != 0) s.pendingUp = false;
}

void Input::pressKey(Key key) {
    press(keys_[static_cast<int>(key)], kItself);
}

void Input::releaseKey(Key key) {
    release(keys_[static_cast<int>(key)], kItself);
}

Input::KeyState* Input::mirroredKey(PadButton b) {
    if (b == PadButton::B) return &keys_[static_cast<int>(Key::Escape)];
    if (b == PadButton::Start) return &keys_[static_cast<int>(Key::Pause)];
    return nullptr;
}

void Input::padPressed(int slot, PadButton button) {
    if (slot < 0 || slot >= kMaxPads) return;
    press(pads_[slot][static_cast<int>(button)], kItself);
    if (KeyState* key = mirroredKey(button)) press(*key, padSource(slot));
}

void Input::padReleased(int slot, PadButton button) {
    if (slot < 0 || slot >= kMaxPads) return;
    release(pads_[slot][static_cast<int>(button)], kItself);
    if (KeyState* key = mirroredKey(button)) release(*key, padSource(slot));
}

void Input::padUnplugged(int slot) {
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        padReleased(slot, static_cast<PadButton>(b));
}

const Input::KeyState& Input::padState(int slot, PadButton b) const {
    static const KeyState none;
    return slot >= 0 && slot < kMaxPads ? pads_[slot][static_cast<int>(b)] : none;
}

bool Input::anyPadDown() const {
    return std::ranges::any_of(pads_, [](const PadStates& pad) {
        return std::ranges::any_of(pad, [](const KeyState& s) { return s.down; });
    });
}

void Input::pointerPressed(int id, Vec2 position) {
    pending_.push_back({id, position, PointerEvent::Press});
}
void Input::pointerMoved(int id, Vec2 position) {
    pending_.push_back({id, position, PointerEvent::Move});
}
void Input::pointerReleased(int id, Vec2 position) {
    pending_.push_back({id, position, PointerEvent::Release});
}

void Input::beginFrame() {
    for (auto& s : keys_)
        advance(s);
    for (auto& pad : pads_)
        for (auto& s : pad)
            advance(s);
    // A released pointer stays listed for one frame so that its up can be read.
    std::erase_if(pointers_, [](const Pointer& p) { return p.up; });
    for (auto& p : pointers_)
        p.down = false;
    std::vector<PointerEvent> deferred;
    for (const auto& e : pending_) {
        auto it =
            std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == e.id; });
        if (e.kind == PointerEvent::Press) {
            if (it == pointers_.end()) pointers_.push_back({e.id, e.position, true, true, false});
            continue;
        }
        if (it == pointers_.end()) continue;
        it->position = e.position;
        if (e.kind == PointerEvent::Release) {
            if (it->down) {
                // Pressed and released within one frame: report the release next frame.
                deferred.push_back(e);
                continue;
            }
            it->held = false;
            it->up = true;
        }
    }
    // Deferred releases go ahead of whatever is fed next; by then down is cleared, so they take
    // effect.
    pending_ = std::move(deferred);
}

} // namespace ok
