#pragma once
// The game pads the window's event pump reads through SDL's game-controller layer. Each pad plugged in
// takes the lowest free slot (the first plays blue, the second red); one pulled out lets go of all it
// held and frees its slot for the next, or for a pad that found every slot taken.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/input.hpp"

namespace ok {

// A pad button by the name SDL's game-controller layer gives it ("a", "b", "start", "dpup"); none for
// an unknown name or a button the game does not read.
std::optional<PadButton> padButtonNamed(const std::string& sdlName);

class Gamepads {
  public:
    Gamepads(); // starts SDL's game-controller layer; pads already in show up as plugged in
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // SDL's device index of a pad plugged in, and its joystick instance id in the other events.
    void plugged(int deviceIndex);
    void unplugged(int32_t instance, Input& input);
    void button(int32_t instance, int sdlButton, bool down, Input& input);

  private:
    struct Pad {
        int slot = 0;
        int facesHeld = 0; // A, X and Y are one button to the game: held while any of them is
    };
    int freeSlot() const;
    std::map<int32_t, Pad> pads_; // by joystick instance id
};

} // namespace ok
