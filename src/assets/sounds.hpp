#pragma once
// The game's sounds, synthesised by code: whistles, whooshes, punches, shouts, kicks, bounces, the
// post, the net and the crowd, pops, coins, clicks, and a music loop. Deterministic (seeded noise),
// mono 16-bit PCM at 44100 Hz.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"

namespace ok {

constexpr int kSoundRate = 44100;

struct Clip {
    std::string name;
    std::vector<int16_t> samples;
    float length() const { return float(samples.size()) / float(kSoundRate); }
};

// Every clip by name. Effects: "click", "multiClick", "jump", "landing", "legSwoosh", "whoosh1" … 3,
// "whooshFast1" … 3, "punch1" … 3, "punchDry1" … 3, "headPunch", "redShout1" … 3, "blueShout1" … 3,
// "redHurt1" … 3, "blueHurt1" … 3, "whistleShort", "whistleFinal", "popAppear", "popTake", "bigWin",
// "coinSpend", "launcherHit", "ballKick", "ballBounce1" … 3, "ballGround", "post", "goalNet",
// "matchOver". Music: "music", a 16 s loop.
class SoundLibrary {
  public:
    // Synthesised on first use, once for the process.
    static const SoundLibrary& instance();

    const Clip* get(std::string_view name) const;
    const std::vector<Clip>& clips() const { return clips_; }

    SoundLibrary(); // synthesises everything; prefer instance()

  private:
    std::vector<Clip> clips_;
};

// Scene content's handle on a clip of the library: its name and length; empty for an unknown name.
AudioClip soundClip(std::string_view name);
// Hands every clip of the library to the audio service, which plays them from the library itself.
void registerSounds(Audio& audio);

} // namespace ok
