#include "platform/gamepads.hpp"

#include <SDL.h>

#include <algorithm>

namespace ok {

namespace {

std::optional<PadButton> padButtonFor(int sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
        return PadButton::Face;
    case SDL_CONTROLLER_BUTTON_B:
        return PadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
        return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadButton::Right;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<PadButton> padButtonNamed(const std::string& sdlName) {
    // A name table: it needs no controller layer, so headless runs read names too.
    return padButtonFor(SDL_GameControllerGetButtonFromString(sdlName.c_str()));
}

Gamepads::Gamepads() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); // without it the game is played as before, pads unread
}

Gamepads::~Gamepads() {
    for (const auto& [instance, pad] : pads_)
        SDL_GameControllerClose(SDL_GameControllerFromInstanceID(instance));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL reports the pads present at start-up as plugged in, and may report one twice.
void Gamepads::plugged(int deviceIndex) {
    const int slot = freeSlot();
    if (slot < 0 || pads_.count(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = {slot};
}

void Gamepads::unplugged(int32_t instance, Input& input) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    input.padUnplugged(it->second.slot);
    SDL_GameControllerClose(SDL_GameControllerFromInstanceID(instance));
    pads_.erase(it);
    // A pad that found every slot taken takes the one freed.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) plugged(i);
}

void Gamepads::button(int32_t instance, int sdlButton, bool down, Input& input) {
    auto it = pads_.find(instance);
    auto pressed = padButtonFor(sdlButton);
    if (it == pads_.end() || !pressed) return;
    Pad& pad = it->second;
    if (*pressed == PadButton::Face) {
        pad.facesHeld = std::max(0, pad.facesHeld + (down ? 1 : -1));
        if (pad.facesHeld != (down ? 1 : 0)) return; // only the first press and the last release count
    }
    if (down)
        input.padPressed(pad.slot, *pressed);
    else
        input.padReleased(pad.slot, *pressed);
}

int Gamepads::freeSlot() const {
    for (int slot = 0; slot < kMaxPads; ++slot)
        if (std::none_of(pads_.begin(), pads_.end(), [&](const auto& p) { return p.second.slot == slot; }))
            return slot;
    return -1;
}

} // namespace ok
