#pragma once
// Audio: clips registered by name (mono 16-bit PCM at 44100 Hz), one-shots on many voices, one music
// loop. The sound device is reached through SDL2_mixer; without a device (headless runs, tests) the
// same calls only record what would have played. AudioSource is the component that plays through it.
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene.hpp"

namespace ok {

// A clip as scene content refers to it: the registered name and its length in seconds.
struct AudioClip {
    std::string name;
    float length = 0;
    bool empty() const { return name.empty(); }
};

class Audio {
  public:
    static constexpr int kSampleRate = 44100;
    // Voices for one-shots: one effect may start nine copies at once while others still ring.
    static constexpr int kVoices = 32;
    static constexpr size_t kRecentPlays = 256;

    struct Play {
        std::string clip;
        float volume;
    };

    Audio(); // no device: nothing is heard, plays are recorded
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the sound device; on failure logs why and keeps working without one.
    bool openDevice();
    // Opening a device can take a tenth of a second (driver probing): this starts it on a worker thread
    // so the window opens meanwhile. Until adoptOpenedDevice() takes it the game plays device-less.
    // Start it after the window: SDL's video start-up sets hints the audio start-up reads.
    void openDeviceInBackground();
    // Takes the device once the worker has opened it (never waits); true when a device is in use.
    bool adoptOpenedDevice();
    bool hasDevice() const { return device_ != nullptr; }

    void loadClip(std::string name, std::vector<int16_t> samples);
    // Plays the caller's samples without a copy: they must outlive this Audio (a library kept for the
    // whole process).
    void shareClip(std::string name, std::span<const int16_t> samples);
    bool hasClip(std::string_view name) const;
    float clipLength(std::string_view name) const; // 0 for an unknown clip
    AudioClip clip(std::string_view name) const;   // empty for an unknown clip

    void playOneShot(std::string_view clip, float volume = 1);
    // One looping clip at a time; starting another replaces it.
    void playMusic(std::string_view clip, float volume = 1);
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    void stopMusic();
    const std::string& music() const { return music_; }

    // Master switches over everything the game plays.
    void setEffectsMuted(bool muted) { effectsMuted_ = muted; }
    bool effectsMuted() const { return effectsMuted_; }
    void setMusicMuted(bool muted);
    bool musicMuted() const { return musicMuted_; }
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    // What was started (with or without a device), for tests and diagnostics.
    int playCount(std::string_view clip) const;
    int totalPlays() const { return totalPlays_; }
    std::vector<Play> recentPlays() const; // the last kRecentPlays, oldest first
    void clearRecord();

  private:
    struct Clip;
    class Device;
    void add(std::string name, std::unique_ptr<Clip> clip);
    const Clip* findClip(std::string_view name) const;
    void record(std::string_view clip, float volume);
    void applyMusicVolume();
    void useDevice(std::unique_ptr<Device> device);

    std::unique_ptr<Device> device_;
    std::future<std::unique_ptr<Device>> openingDevice_;
    std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
    std::unordered_map<std::string, int> counts_;
    // A ring of the last kRecentPlays: once full, the oldest entry is overwritten in place, so a play
    // moves no other entry and reuses the storage of the one it replaces.
    std::vector<Play> recent_;
    size_t oldestRecent_ = 0;
    std::vector<std::string> reportedMissing_;
    int totalPlays_ = 0;
    std::string music_;
    float musicVolume_ = 1;
    float masterVolume_ = 1;
    bool effectsMuted_ = false;
    bool musicMuted_ = false;
};

// A sound source on an object. Disabled or muted, it plays nothing; with no audio service it does nothing.
// A looping source plays its clip as the music loop while it is enabled.
class AudioSource : public Component {
  public:
    AudioClip clip;
    float volume = 1;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;

    void playOneShot(const AudioClip& oneShot, float volumeScale = 1);
    void play();
    void stop();
    // A loop plays until stopped; anything else for its length in real time, as sound ignores the time scale.
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

  private:
    bool audible() const;
    float heardVolume() const { return mute ? 0.f : volume; }
    Audio* audio() const;

    double playingUntil_ = -1;
    float sentMusicVolume_ = -1;
};

} // namespace ok
