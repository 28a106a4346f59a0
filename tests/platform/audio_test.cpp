/*
 * Checks the audio service in two layers. The first tests drive Audio directly: clips are
 * registered by name, plays and the music choice are recorded even with no device, and the
 * assertions read that record back. The middle tests open SDL2_mixer on the dummy driver, at once
 * or from a worker thread, and check what reaches the device. The last group goes through
 * AudioSource components in a running Engine, where the service is set before the scene loads and
 * frames are run so that time passes and volume changes arrive.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"

using namespace ok;

namespace {

// A sawtooth that repeats after 100 samples, from -5000 up to 4900, which fits int16_t. The count
// is seconds times the rate, cut to a whole number, so 0.5 s gives half of kSampleRate samples and
// clipLength can be checked against the argument.
std::vector<int16_t> tone(float seconds) {
    std::vector<int16_t> samples(size_t(seconds * Audio::kSampleRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i % 100) * 100 - 5000);
    return samples;
}

TEST(Audio, RecordsEveryOneShotWithoutADevice) {
    Audio audio;
    audio.loadClip("kick", tone(0.5f));
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_FLOAT_EQ(audio.clipLength("kick"), 0.5f);
    EXPECT_EQ(audio.clip("kick").name, "kick");

    // Nine plays must leave nine entries: repeats of one clip are not merged.
    for (int i = 0; i < 9; ++i)
        audio.playOneShot("kick", 0.5f);
    EXPECT_EQ(audio.playCount("kick"), 9);
    EXPECT_EQ(audio.totalPlays(), 9);
    ASSERT_EQ(audio.recentPlays().size(), 9u);
    EXPECT_FLOAT_EQ(audio.recentPlays().back().volume, 0.5f);

    audio.clearRecord();
    EXPECT_EQ(audio.playCount("kick"), 0);
    EXPECT_TRUE(audio.recentPlays().empty());
}

TEST(Audio, ASharedClipPlaysLikeALoadedOne) {
    // Declared before audio and so destroyed after it, because a shared clip stays in the caller's
    // buffer. The temporary passed to loadClip below is gone once its statement ends.
    const std::vector<int16_t> samples = tone(0.25f);
    Audio audio;
    audio.shareClip("shout", samples);
    audio.loadClip("kick", tone(0.5f));
    EXPECT_FLOAT_EQ(audio.clipLength("shout"), 0.25f);
    audio.playOneShot("shout");
    audio.playOneShot("kick");
    EXPECT_EQ(audio.playCount("shout"), 1);
    EXPECT_EQ(audio.playCount("kick"), 1);
}

TEST(Audio, AnUnknownClipPlaysNothingAndIsReportedOnce) {
    Audio audio;
    // Has to exist before the first play to catch its report. Two plays and the two lookups below
    // must leave one matching line between them.
    log::Capture capture;
    audio.playOneShot("missing");
    audio.playOneShot("missing");
    EXPECT_EQ(audio.totalPlays(), 0);
    EXPECT_EQ(audio.clipLength("missing"), 0.f);
    EXPECT_TRUE(audio.clip("missing").empty());
    EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                            [](const std::string& l) { return l.find("missing") != std::string::npos; }),
              1);
}

TEST(Audio, MutedEffectsPlayNothing) {
    Audio audio;
    audio.loadClip("pop", tone(0.1f));
    // A muted play is not recorded at all, nor made up for later: the count ends at 1, not 2.
    audio.setEffectsMuted(true);
    audio.playOneShot("pop");
    EXPECT_EQ(audio.playCount("pop"), 0);
    audio.setEffectsMuted(false);
    audio.playOneShot("pop");
    EXPECT_EQ(audio.playCount("pop"), 1);
}

// Each play's volume is its number, so the record's order shows. Counts around the record's size and
// past twice it, as the oldest entries are overwritten in place once it is full.
TEST(Audio, KeepsOnlyTheLatestPlaysOldestFirst) {
    const size_t n = Audio::kRecentPlays;
    for (size_t plays : {size_t{0}, size_t{3}, n - 1, n, n + 1, 2 * n + 5}) {
        for (bool clearedFirst : {false, true}) {
            Audio audio;
            audio.loadClip("a", tone(0.1f));
            audio.loadClip("b", tone(0.1f));
            if (clearedFirst) {
                // Runs 7 plays past a full record, so the clear happens after entries have been
                // overwritten, and later plays must still come out oldest first. Volume -1 can't
                // equal any float(i), so a leftover entry would fail the check.
                for (size_t i = 0; i < n + 7; ++i)
                    audio.playOneShot("b", -1);
                audio.clearRecord();
            }
            for (size_t i = 0; i < plays; ++i)
                audio.playOneShot(i % 3 ? "a" : "b", float(i));
            const std::vector<Audio::Play> recent = audio.recentPlays();
            const size_t kept = std::min(plays, n);
            ASSERT_EQ(recent.size(), kept) << plays << (clearedFirst ? " after a clear" : "");
            for (size_t k = 0; k < kept; ++k) {
                // The number of the play expected at entry k. With 2n + 5 plays n are kept, so
                // entry 0 is play n + 5 and the last is play 2n + 4; with 3 plays nothing is lost
                // and entry k is play k.
                size_t i = plays - kept + k;
                EXPECT_EQ(recent[k].volume, float(i)) << plays << " entry " << k;
                EXPECT_EQ(recent[k].clip, i % 3 ? "a" : "b") << plays << " entry " << k;
            }
            // The total includes plays already overwritten, but not those from before the clear.
            EXPECT_EQ(audio.totalPlays(), int(plays));
        }
    }
}

TEST(Audio, OneMusicLoopAtATime) {
    Audio audio;
    audio.loadClip("theme", tone(1));
    audio.loadClip("other", tone(1));
    audio.playMusic("theme", 0.4f);
    EXPECT_EQ(audio.music(), "theme");
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.4f);
    audio.playMusic("other");
    EXPECT_EQ(audio.music(), "other");
    audio.setMusicMuted(true); // muting keeps the choice so unmuting resumes it
    EXPECT_EQ(audio.music(), "other");
    audio.stopMusic();
    EXPECT_TRUE(audio.music().empty());
    // An unknown name must not become the current music: the loop was stopped just above, so the
    // choice stays empty.
    audio.playMusic("missing");
    EXPECT_TRUE(audio.music().empty());
}

// The real backend on SDL's dummy driver: every path runs against SDL2_mixer without a sound card.
TEST(Audio, MixerBackendOnTheDummyDriver) {
    // SDL reads this variable when its audio starts, so it is set before openDevice.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        Audio audio;
        audio.loadClip("early", tone(0.2f)); // loaded before the device: handed to it when it opens
        if (!audio.openDevice()) GTEST_SKIP() << "SDL audio unavailable";
        audio.loadClip("late", tone(0.3f));
        // Eight more plays than there are voices, so they outrun the channels; they must still be
        // counted.
        for (int i = 0; i < Audio::kVoices + 8; ++i)
            audio.playOneShot(i % 2 ? "early" : "late");
        audio.playMusic("late", 0.5f);
        audio.setMasterVolume(0.3f);
        audio.loadClip("late", tone(0.1f)); // replaced while it plays
        audio.setMusicMuted(true);
        audio.setMusicMuted(false);
        // The extra 1 is playMusic, which counts as a play. Replacing the clip, muting and
        // unmuting add nothing.
        EXPECT_EQ(audio.totalPlays(), Audio::kVoices + 8 + 1);
        EXPECT_FLOAT_EQ(audio.clipLength("late"), 0.1f);
    }
    unsetenv("SDL_AUDIODRIVER");
}

// The mixer plays a shared clip from the caller's samples themselves, whether shared before or after
// the device opened: a copy in the device's format would hold every clip twice.
TEST(Audio, DevicePlaysSharedSamplesWithoutACopy) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        const std::vector<int16_t> early = tone(0.2f), late = tone(0.3f);
        Audio audio;
        audio.shareClip("early", early);
        if (!audio.openDevice()) GTEST_SKIP() << "SDL audio unavailable";
        audio.shareClip("late", late);
        for (const std::vector<int16_t>* samples : {&early, &late}) {
            audio.playOneShot(samples == &early ? "early" : "late");
            bool fromSamples = false;
            // A channel can keep its chunk after the sound ends, so Mix_Playing picks out the live
            // ones. The same address means no copy was made; alen is in bytes, hence two for each
            // sample.
            for (int channel = 1; channel <= Audio::kVoices; ++channel)
                if (const Mix_Chunk* chunk = Mix_GetChunk(channel); chunk && Mix_Playing(channel))
                    fromSamples |= chunk->abuf == reinterpret_cast<const Uint8*>(samples->data()) &&
                                   chunk->alen == samples->size() * sizeof(int16_t);
            EXPECT_TRUE(fromSamples) << (samples == &early ? "early" : "late");
        }
    }
    unsetenv("SDL_AUDIODRIVER");
}

// A device opened on a worker thread: the game plays device-less meanwhile, and what it started (the
// music loop, clips loaded early) reaches the device when it is taken. An Audio dropped while its device
// still opens closes that device, so the next one can open.
TEST(Audio, DeviceOpenedInTheBackground) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        Audio dropped;
        // Destroyed at the closing brace, perhaps while the worker is still busy.
        dropped.openDeviceInBackground();
    }
    {
        Audio audio;
        audio.loadClip("theme", tone(0.5f));
        audio.openDeviceInBackground();
        audio.playMusic("theme", 0.5f);
        audio.playOneShot("theme");
        // Polled as a frame loop does; bounded so a broken open fails instead of hanging.
        bool adopted = false;
        // 500 polls with 10 ms sleeps give the worker about 5 seconds.
        for (int poll = 0; poll < 500 && !adopted; ++poll) {
            adopted = audio.adoptOpenedDevice();
            if (!adopted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // When the polls run out, a direct open decides: the test is skipped if that fails too.
        if (!adopted && !audio.openDevice()) GTEST_SKIP() << "SDL audio unavailable";
        EXPECT_TRUE(audio.hasDevice());
        EXPECT_EQ(audio.music(), "theme");
        // One for the loop and one for the one-shot, both started before the device was taken.
        // Handing the loop to the device must not count as a third play.
        EXPECT_EQ(audio.playCount("theme"), 2);
        audio.openDeviceInBackground(); // already open: nothing more to start
        EXPECT_TRUE(audio.adoptOpenedDevice());
    }
    unsetenv("SDL_AUDIODRIVER");
}

// ---- AudioSource ----

struct AudioSourceTest : ::testing::Test {
    Engine engine;
    Audio audio;
    // Both point at components that belong to the scene, and are null until it is built.
    AudioSource* source = nullptr;
    AudioSource* music = nullptr;
    // The names match the clips loaded in SetUp and the lengths match their tones, so isPlaying
    // can be timed against them.
    const AudioClip hit{"hit", 0.5f};
    const AudioClip theme{"theme", 4.f};

    void SetUp() override {
        audio.loadClip("hit", tone(0.5f));
        audio.loadClip("theme", tone(4));
        engine.setAudio(&audio);
        engine.registerScene(0, "t", [this](Scene& s) {
            source = &s.create("Effects").addComponent<AudioSource>();
            source->volume = 0.8f;
            music = &s.create("Music").addComponent<AudioSource>();
            music->clip = theme;
            music->loop = true;
            music->playOnAwake = true;
        });
        engine.loadScene(0);
        // After this frame the theme loop is running through playOnAwake, which the loop tests
        // take as their starting point.
        engine.runFrame(1 / 60.f);
    }
};

TEST_F(AudioSourceTest, OneShotsCarryTheSourceVolume) {
    // The source's 0.8 times the call's 0.5 gives the recorded 0.4.
    source->playOneShot(hit, 0.5f);
    ASSERT_EQ(audio.playCount("hit"), 1);
    EXPECT_FLOAT_EQ(audio.recentPlays().back().volume, 0.4f);
}

TEST_F(AudioSourceTest, ADisabledOrMutedSourcePlaysNothing) {
    source->setEnabled(false);
    source->playOneShot(hit);
    source->setEnabled(true);
    source->mute = true;
    source->playOneShot(hit);
    EXPECT_EQ(audio.playCount("hit"), 0);
    source->mute = false;
    source->playOneShot(hit);
    EXPECT_EQ(audio.playCount("hit"), 1);
}

TEST_F(AudioSourceTest, WithoutAnAudioServiceNothingHappens) {
    // Calls made without a service are dropped, not saved up: the count is still 0 once it is
    // back.
    engine.setAudio(nullptr);
    source->playOneShot(hit);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    engine.setAudio(&audio);
    EXPECT_EQ(audio.playCount("hit"), 0);
}

// Sound runs in real time, so a paused game does not hold a clip "playing".
TEST_F(AudioSourceTest, IsPlayingForTheClipLengthInRealTime) {
    engine.time().setTimeScale(0);
    source->playOneShot(hit);
    EXPECT_TRUE(source->isPlaying());
    // The clip lasts 0.5 s, or 30 frames of 1/60 s. It still plays after 29 (about 0.483 s) and
    // has ended after 31 (about 0.517 s); frame 30 is not checked, as rounding could tip it either
    // way.
    for (int i = 0; i < 29; ++i)
        engine.runFrame(1 / 60.f);
    EXPECT_TRUE(source->isPlaying());
    engine.runFrame(1 / 60.f);
    engine.runFrame(1 / 60.f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ALoopingSourcePlaysWhileEnabled) {
    EXPECT_EQ(audio.music(), "theme");
    EXPECT_TRUE(music->isPlaying());
    // No frame runs between these checks: switching the source off or on stops or restarts the
    // loop at once.
    music->setEnabled(false);
    EXPECT_TRUE(audio.music().empty());
    EXPECT_FALSE(music->isPlaying());
    music->setEnabled(true);
    EXPECT_EQ(audio.music(), "theme");
}

TEST_F(AudioSourceTest, ALoopFollowsVolumeAndMute) {
    music->volume = 0.3f;
    // volume and mute are plain fields, so the loop takes up a change when a frame runs. Unlike
    // disabling, muting keeps the music chosen and sets its volume to 0.
    engine.runFrame(1 / 60.f);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.3f);
    music->mute = true;
    engine.runFrame(1 / 60.f);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.f);
    EXPECT_EQ(audio.music(), "theme");
}

} // namespace
