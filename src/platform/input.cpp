/*
 * Turns key and pointer events that arrive at arbitrary times into one steady state per frame. Key
 * calls set flags and pointer calls queue events; beginFrame() consumes both, so it must run
 * before the frame's state is read.
 */
#include "platform/input.hpp"

#include <algorithm>

namespace ok {

void Input::pressKey(Key key) {
    auto& s = keys_[static_cast<int>(key)];
    // A repeated press of a key that is already down gives no second down.
    if (!s.physical) s.pendingDown = true;
    s.physical = true;
}

void Input::releaseKey(Key key) {
    auto& s = keys_[static_cast<int>(key)];
    if (s.physical) s.pendingUp = true;
    s.physical = false;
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
    for (auto& s : keys_) {
        // A tap shorter than a frame still gives one down and, a frame later, one up.
        s.down = s.pendingDown;
        s.up = s.pendingUp && !s.pendingDown;
        s.held = s.physical || s.pendingDown;
        s.pendingDown = false;
        // An up hidden by this frame's down waits for the next frame, unless the key is physically
        // down again.
        if (s.up || s.physical) s.pendingUp = false;
    }
    // A released pointer stays listed for one frame with up set, then goes.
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
        // Moves and releases of an id that isn't pressed are ignored.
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
    // Deferred releases lead the next frame's queue, ahead of newer events.
    pending_ = std::move(deferred);
}

} // namespace ok
