/*
 * Keeps a table of named sample clips and plays them through SDL2_mixer as one music loop and a
 * set of overlapping one-shots. The device is optional and may arrive late: clips, the wanted
 * music, volumes and play records are held without it, and useDevice brings the mixer up to date
 * once one opens. The mixer reads the clips' samples in place, so voices must be silent before a
 * clip's memory goes. AudioSource sits on top, sending its looping clip to the single music
 * channel and other clips to the one-shot voices, and tracking in unscaled time whether it still
 * counts as playing.
 */
#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/time.hpp"

namespace ok {

namespace {

constexpr int kMusicChannel = 0;
constexpr int kOneShotGroup = 1;

int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

} // namespace

struct Audio::Clip {
    std::vector<int16_t> owned;       // loaded samples
    std::span<const int16_t> samples; // the owned ones or a caller's; the device plays them as they are
    float length = 0;
    // Null until a device has prepared the clip, which is why the play paths test it before use.
    Mix_Chunk* chunk = nullptr;

    ~Clip() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

// The SDL2_mixer device: channel 0 carries the music loop, the others one-shots.
class Audio::Device {
  public:
    static std::unique_ptr<Device> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
            log::warn(std::string("no sound: ") + SDL_GetError());
            return nullptr;
        }
        // The mixer works in the clips' own format and the audio system converts its one mixed stream
        // for the hardware, so every clip plays from its samples as they are, with no copy in another
        // format (a stereo copy of every clip took twice their size again).
        if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) < 0) {
            log::warn(std::string("no sound: ") + Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        // One channel more than the voices: 0 is the music, and 1 to kVoices form the group that
        // one-shots are picked from, so a burst of effects cannot take over the music channel.
        Mix_AllocateChannels(kVoices + 1);
        Mix_ReserveChannels(1);
        Mix_GroupChannels(1, kVoices, kOneShotGroup);
        log::info("sound: " + std::to_string(kVoices) + " voices");
        return std::unique_ptr<Device>(new Device);
    }

    ~Device() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void prepare(Clip& clip) const {
        // The mixer only reads a chunk's data.
        auto* data = const_cast<Uint8*>(reinterpret_cast<const Uint8*>(clip.samples.data()));
        // The length is in bytes, so 1000 samples give 2000. The chunk only points at the samples;
        // freeing it later leaves them to their owner.
        clip.chunk = Mix_QuickLoad_RAW(data, static_cast<Uint32>(clip.samples.size() * sizeof(int16_t)));
    }

    // Takes a free one-shot voice, or the one that has played longest when all are busy.
    void play(Mix_Chunk* chunk, float volume) const {
        int channel = Mix_GroupAvailable(kOneShotGroup);
        if (channel < 0) {
            channel = Mix_GroupOldest(kOneShotGroup);
            Mix_HaltChannel(channel);
        }
        Mix_Volume(channel, mixerVolume(volume));
        Mix_PlayChannel(channel, chunk, 0);
    }

    void loop(Mix_Chunk* chunk, float volume) const {
        Mix_Volume(kMusicChannel, mixerVolume(volume));
        Mix_PlayChannel(kMusicChannel, chunk, -1);
    }
    void setLoopVolume(float volume) const { Mix_Volume(kMusicChannel, mixerVolume(volume)); }
    void stopLoop() const { Mix_HaltChannel(kMusicChannel); }

    void haltAll() const { Mix_HaltChannel(-1); }
    void halt(const Mix_Chunk* chunk) const {
        // Starts at channel 0 so that the music is covered too. Mix_GetChunk still returns a
        // channel's last chunk after it has finished, hence the Mix_Playing test first.
        for (int channel = 0; channel <= kVoices; ++channel)
            if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) Mix_HaltChannel(channel);
    }

  private:
    Device() = default;
};

// ---- Audio ----

Audio::Audio() = default;

Audio::~Audio() {
    // Waits for a background opening still in progress, so that its device is closed here as well.
    if (openingDevice_.valid()) device_ = openingDevice_.get(); // closed below with the others
    // Voices still point into the clips' data: silence them before the clips go.
    if (device_) device_->haltAll();
    clips_.clear();
    device_.reset();
}

bool Audio::openDevice() {
    if (device_) return true;
    // Joins an opening already under way instead of starting a second one, blocking until it is
    // done. get() leaves the future invalid, so after a failure a later call can try again.
    useDevice(openingDevice_.valid() ? openingDevice_.get() : Device::open());
    return device_ != nullptr;
}

void Audio::openDeviceInBackground() {
    if (device_ || openingDevice_.valid()) return;
    // The explicit async policy matters: a deferred task would never report ready to the
    // zero-second poll in adoptOpenedDevice.
    openingDevice_ = std::async(std::launch::async, [] { return Device::open(); });
}

bool Audio::adoptOpenedDevice() {
    if (openingDevice_.valid() &&
        openingDevice_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        useDevice(openingDevice_.get());
    return device_ != nullptr;
}

// Clips registered and music started before the device are handed to it now.
void Audio::useDevice(std::unique_ptr<Device> device) {
    // A null device means opening failed; the clips stay registered without chunks and the game
    // runs silently.
    device_ = std::move(device);
    if (!device_) return;
    for (auto& [name, clip] : clips_)
        device_->prepare(*clip);
    applyMusicVolume();
    if (!music_.empty() && !musicMuted_)
        if (const Clip* c = findClip(music_); c && c->chunk)
            device_->loop(c->chunk, musicVolume_ * masterVolume_);
}

void Audio::loadClip(std::string name, std::vector<int16_t> samples) {
    auto clip = std::make_unique<Clip>();
    clip->owned = std::move(samples);
    // The span views the vector's buffer, which stays put because the Clip lives on the heap and
    // only its pointer is moved into the table.
    clip->samples = clip->owned;
    add(std::move(name), std::move(clip));
}

// Nothing is copied, so the caller's samples must outlive the clip's place in the table.
void Audio::shareClip(std::string name, std::span<const int16_t> samples) {
    auto clip = std::make_unique<Clip>();
    clip->samples = samples;
    add(std::move(name), std::move(clip));
}

void Audio::add(std::string name, std::unique_ptr<Clip> clip) {
    // Seconds, as the samples are mono: kSampleRate / 2 samples last 0.5 s.
    clip->length = static_cast<float>(clip->samples.size()) / kSampleRate;
    if (device_) device_->prepare(*clip);
    auto& slot = clips_[std::move(name)];
    // A clip already under this name is about to be destroyed by the assignment below, so channels
    // playing its chunk are halted first.
    if (slot && device_) device_->halt(slot->chunk);
    slot = std::move(clip);
}

const Audio::Clip* Audio::findClip(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second.get();
}

bool Audio::hasClip(std::string_view name) const {
    return findClip(name) != nullptr;
}

float Audio::clipLength(std::string_view name) const {
    const Clip* clip = findClip(name);
    return clip ? clip->length : 0.f;
}

AudioClip Audio::clip(std::string_view name) const {
    const Clip* clip = findClip(name);
    return clip ? AudioClip{std::string(name), clip->length} : AudioClip{};
}

void Audio::playOneShot(std::string_view name, float volume) {
    // Muted effects return before the record, so they are not counted as plays.
    if (effectsMuted_) return;
    const Clip* clip = findClip(name);
    if (!clip) {
        // Once a name: a missing clip is a scene mistake, not worth a line per play.
        if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
            reportedMissing_.emplace_back(name);
            log::warn("no sound clip named " + std::string(name));
        }
        return;
    }
    // Recorded even with no device, and at the requested volume, before the master volume is
    // applied.
    record(name, volume);
    if (device_ && clip->chunk) device_->play(clip->chunk, volume * masterVolume_);
}

void Audio::playMusic(std::string_view name, float volume) {
    const Clip* clip = findClip(name);
    if (!clip) {
        log::warn("no music clip named " + std::string(name));
        return;
    }
    // Remembered even when muted or without a device, so that unmuting or useDevice can start the
    // loop later.
    music_ = name;
    musicVolume_ = volume;
    record(name, volume);
    if (device_ && clip->chunk && !musicMuted_) device_->loop(clip->chunk, volume * masterVolume_);
}

void Audio::setMusicVolume(float volume) {
    musicVolume_ = volume;
    applyMusicVolume();
}

void Audio::stopMusic() {
    music_.clear();
    if (device_) device_->stopLoop();
}

void Audio::setMusicMuted(bool muted) {
    // Without this, repeating the unmuted state would restart the loop from its beginning.
    if (muted == musicMuted_) return;
    musicMuted_ = muted;
    if (!device_) return;
    const Clip* clip = findClip(music_);
    if (muted || !clip || !clip->chunk)
        device_->stopLoop();
    else
        device_->loop(clip->chunk, musicVolume_ * masterVolume_);
}

void Audio::setMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.f, 1.f);
    // Reaches only the music; one-shots already sounding keep the volume they started with.
    applyMusicVolume();
}

void Audio::applyMusicVolume() {
    if (device_) device_->setLoopVolume(musicVolume_ * masterVolume_);
}

void Audio::record(std::string_view clip, float volume) {
    ++totalPlays_;
    ++counts_[std::string(clip)];
    if (recent_.size() < kRecentPlays) {
        recent_.push_back({std::string(clip), volume});
        return;
    }
    // Once full, the list is a ring: the oldest entry is overwritten and the index moves on,
    // wrapping to 0 at the end.
    Play& oldest = recent_[oldestRecent_];
    oldest.clip = clip;
    oldest.volume = volume;
    oldestRecent_ = (oldestRecent_ + 1) % kRecentPlays;
}

std::vector<Audio::Play> Audio::recentPlays() const {
    // Oldest first: with oldestRecent_ at 3, entries 3 to the end come before 0 to 2. Until the
    // ring is full the index is 0, so the second part is empty.
    std::vector<Play> inOrder(recent_.begin() + static_cast<std::ptrdiff_t>(oldestRecent_), recent_.end());
    inOrder.insert(inOrder.end(), recent_.begin(),
                   recent_.begin() + static_cast<std::ptrdiff_t>(oldestRecent_));
    return inOrder;
}

int Audio::playCount(std::string_view clip) const {
    auto it = counts_.find(std::string(clip));
    return it == counts_.end() ? 0 : it->second;
}

void Audio::clearRecord() {
    counts_.clear();
    recent_.clear();
    oldestRecent_ = 0;
    totalPlays_ = 0;
}

// ---- AudioSource ----

Audio* AudioSource::audio() const {
    return engine().audio();
}

bool AudioSource::audible() const {
    return isActiveAndEnabled() && !mute && audio() != nullptr;
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
    if (oneShot.empty() || !audible()) return;
    audio()->playOneShot(oneShot.name, volume * volumeScale);
    // The later end wins: a 3 s clip started at 10 s runs to 13, and a 1 s clip at 11 s would end
    // at 12, so 13 stays.
    playingUntil_ = std::max(playingUntil_, time().unscaledTime() + oneShot.length);
}

void AudioSource::play() {
    if (!loop) {
        playOneShot(clip);
        return;
    }
    // Unlike audible(), this leaves out mute, so a muted loop still becomes the current music and
    // update() can adjust its volume afterwards.
    if (clip.empty() || !isActiveAndEnabled() || !audio()) return;
    sentMusicVolume_ = heardVolume();
    audio()->playMusic(clip.name, sentMusicVolume_);
}

void AudioSource::stop() {
    playingUntil_ = -1;
    // Stops the music only while it is this source's clip, leaving alone a different one started
    // since.
    if (loop && audio() && audio()->music() == clip.name) audio()->stopMusic();
}

bool AudioSource::isPlaying() const {
    if (loop) return isActiveAndEnabled() && audio() && !clip.empty() && audio()->music() == clip.name;
    return time().unscaledTime() < playingUntil_;
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

// Follows a change of volume or mute on a playing loop.
void AudioSource::update() {
    // isPlaying() keeps a source whose loop has been replaced by another clip from changing that
    // clip's volume.
    if (loop && heardVolume() != sentMusicVolume_ && isPlaying()) {
        sentMusicVolume_ = heardVolume();
        audio()->setMusicVolume(sentMusicVolume_);
    }
}

} // namespace ok
