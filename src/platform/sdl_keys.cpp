#include "platform/sdl_keys.hpp"

#include <SDL.h>

namespace ok {

std::optional<Key> keyForSdlKeycode(int32_t code) {
    switch (code) {
    case SDLK_a:
        return Key::A;
    case SDLK_d:
        return Key::D;
    case SDLK_k:
        return Key::K;
    case SDLK_y:
        return Key::Y;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::Escape; // the phone's back key
    case SDLK_KP_PLUS:
        return Key::KeypadPlus;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_F11:
        return Key::F11;
    case SDLK_PAUSE:
        return Key::Pause;
    default:
        return std::nullopt;
    }
}

std::optional<Key> keyNamed(const std::string& sdlName) {
    // The name table needs no video or event system, so headless runs read names too.
    const SDL_Keycode code = SDL_GetKeyFromName(sdlName.c_str());
    if (code == SDLK_UNKNOWN) return std::nullopt;
    return keyForSdlKeycode(code);
}

} // namespace ok
