// Clips of known lengths for the sound tests, registered with a device-less audio service that counts
// what plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace ok {

inline AudioClip registerClip(Audio& audio, const std::string& name, float seconds) {
    audio.loadClip(name, std::vector<int16_t>(size_t(seconds * Audio::kSampleRate), 1000));
    return audio.clip(name);
}

} // namespace ok
