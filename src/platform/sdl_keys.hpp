#pragma once
// The game's keys by SDL's key codes and key names ("Escape", "A", "Keypad +"), shared by the window's
// event pump and scripted input, so a scripted key is the same key a person presses.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/input.hpp"

namespace ok {

std::optional<Key> keyForSdlKeycode(int32_t keycode);
// A key by the name SDL gives it; none for an unknown name or a key the game does not use.
std::optional<Key> keyNamed(const std::string& sdlName);

} // namespace ok
