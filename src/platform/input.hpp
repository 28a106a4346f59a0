#pragma once
// Per-frame keyboard, pointer and game-pad state. A window feeds it from SDL events; headless runs and
// tests feed it by code. Presses and releases that arrive between two frames show up in the next frame.
#include <array>
#include <vector>

#include "platform/math.hpp"

namespace ok {

enum class Key { A, D, K, Y, Space, Right, Left, Escape, KeypadPlus, Return, F11, Pause, Count };

// A game pad's buttons as the game reads them: Face is any face button but B; B is the back key and
// Start the pause key, so they also hold Key::Escape and Key::Pause.
enum class PadButton { Face, B, Start, Up, Down, Left, Right, Count };
// Pads are told apart by slot, from 0: the first pad plugged in plays blue, the second red.
constexpr int kMaxPads = 4;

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
    void padPressed(int slot, PadButton button);
    void padReleased(int slot, PadButton button);
    // A pad pulled out lets go of everything it held.
    void padUnplugged(int slot);
    // Turns what was fed since the last frame into this frame's state.
    void beginFrame();

    // Reading.
    bool key(Key k) const { return state(k).held; }
    bool keyDown(Key k) const { return state(k).down; }
    bool keyUp(Key k) const { return state(k).up; }
    const std::vector<Pointer>& pointers() const { return pointers_; }
    bool pad(int slot, PadButton b) const { return padState(slot, b).held; }
    bool padDown(int slot, PadButton b) const { return padState(slot, b).down; }
    bool padUp(int slot, PadButton b) const { return padState(slot, b).up; }
    bool anyPadDown() const;

  private:
    // Held while any of its sources holds it: the key or pad button itself (bit 0), or a pad whose B or
    // Start stands for the key (bit 1 + slot).
    struct KeyState {
        bool held = false, down = false, up = false;
        bool pendingDown = false, pendingUp = false;
        unsigned sources = 0;
    };
    using PadStates = std::array<KeyState, static_cast<int>(PadButton::Count)>;
    static constexpr unsigned kItself = 1;
    static unsigned padSource(int slot) { return 2u << slot; }
    static void press(KeyState& s, unsigned source);
    static void release(KeyState& s, unsigned source);
    static void advance(KeyState& s);
    const KeyState& state(Key k) const { return keys_[static_cast<int>(k)]; }
    const KeyState& padState(int slot, PadButton b) const;
    KeyState* mirroredKey(PadButton b);
    struct PointerEvent {
        int id;
        Vec2 position;
        enum { Press, Move, Release } kind;
    };
    std::array<KeyState, static_cast<int>(Key::Count)> keys_{};
    std::array<PadStates, kMaxPads> pads_{};
    std::vector<Pointer> pointers_;
    std::vector<PointerEvent> pending_;
};

} // namespace ok
