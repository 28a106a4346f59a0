#pragma once
// Per-frame keyboard and pointer state. A window feeds it from SDL events; headless runs and tests feed
// it by code. Presses and releases that arrive between two frames show up in the next frame.
#include <array>
#include <vector>

#include "platform/math.hpp"

namespace ok {

enum class Key { A, D, K, Y, Space, Right, Left, Escape, KeypadPlus, Return, F11, Count };

struct Pointer {
    int id = 0;
    Vec2 position;     // window pixels, origin top-left
    bool down = false; // pressed this frame
    bool held = false;
    bool up = false; // released this frame
};

class Input {
  public:
    // Feeding.
    void pressKey(Key key);
    void releaseKey(Key key);
    void pointerPressed(int id, Vec2 position);
    void pointerMoved(int id, Vec2 position);
    void pointerReleased(int id, Vec2 position);
    // Turns what was fed since the last frame into this frame's state.
    void beginFrame();

    // Reading.
    bool key(Key k) const { return state(k).held; }
    bool keyDown(Key k) const { return state(k).down; }
    bool keyUp(Key k) const { return state(k).up; }
    const std::vector<Pointer>& pointers() const { return pointers_; }

  private:
    struct KeyState {
        bool held = false, down = false, up = false;
        bool pendingDown = false, pendingUp = false, physical = false;
    };
    const KeyState& state(Key k) const { return keys_[static_cast<int>(k)]; }
    struct PointerEvent {
        int id;
        Vec2 position;
        enum { Press, Move, Release } kind;
    };
    std::array<KeyState, static_cast<int>(Key::Count)> keys_{};
    std::vector<Pointer> pointers_;
    std::vector<PointerEvent> pending_;
};

} // namespace ok
