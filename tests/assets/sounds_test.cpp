/*
 * Checks the game's sound clips as raw 16-bit samples: that they come out the same each time, are
 * neither silent nor overdriven, and stay in range when several copies sound together. Loudness is
 * judged by root mean square and headroom by the largest sample. Most tests read the shared
 * library; the first builds two of its own to compare, and the last follows the clips through
 * registration into the audio system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "assets/sounds.hpp"
#include "platform/audio.hpp"

using namespace ok;

namespace {

// Squares are taken and summed as double, so long clips cannot overflow. An empty clip would
// divide 0 by 0, so callers make sure there are samples first.
double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

int peak(const std::vector<int16_t>& samples) {
    int p = 0;
    // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
    for (int16_t s : samples)
        p = std::max(p, std::abs(int(s)));
    return p;
}

TEST(Sounds, TheSameSamplesEveryTime) {
    SoundLibrary first, second;
    ASSERT_EQ(first.clips().size(), second.clips().size());
    for (size_t i = 0; i < first.clips().size(); ++i) {
        EXPECT_EQ(first.clips()[i].name, second.clips()[i].name);
        EXPECT_EQ(first.clips()[i].samples, second.clips()[i].samples) << first.clips()[i].name;
    }
}

TEST(Sounds, EveryClipIsAudibleAndDoesNotClip) {
    for (const Clip& clip : SoundLibrary::instance().clips()) {
        ASSERT_FALSE(clip.samples.empty()) << clip.name;
        EXPECT_GT(rms(clip.samples), 400) << clip.name;
        EXPECT_LT(peak(clip.samples), 32700) << clip.name;
        EXPECT_GT(clip.length(), 0.01f) << clip.name;
        EXPECT_LT(clip.length(), 20.f) << clip.name;
        // Starts and ends near silence, so no clip begins or stops on a click (the music wraps instead).
        if (clip.name != "music") {
            EXPECT_LT(std::abs(int(clip.samples.front())), 200) << clip.name;
            EXPECT_LT(std::abs(int(clip.samples.back())), 200) << clip.name;
        }
    }
}

// Copies of one operation start on the same frame and add up: their sum must still fit.
TEST(Sounds, TheCopiesPlayedAtOnceStayBelowFullScale) {
    struct Case {
        const char* clip;
        int copies;
    };
    // The count is how many copies may start on one frame. Identical copies peak together, so the
    // sum is peak times copies: for coinSpend, 32767 / 9 allows a peak of at most 3640.
    const Case cases[] = {
        {"coinSpend", 9},   {"whooshFast1", 5}, {"whooshFast3", 5},  {"redHurt1", 4},  {"blueHurt2", 4},
        {"launcherHit", 4}, {"redShout1", 3},   {"blueShout3", 3},   {"popAppear", 3}, {"popTake", 3},
        {"multiClick", 3},  {"punch2", 3},      {"punchDry1", 3},    {"whoosh2", 3},   {"whistleFinal", 2},
        {"post", 2},        {"ballKick", 1},    {"whistleShort", 1}, {"bigWin", 1},
    };
    for (const Case& c : cases) {
        const Clip* clip = SoundLibrary::instance().get(c.clip);
        ASSERT_NE(clip, nullptr) << c.clip;
        EXPECT_LE(peak(clip->samples) * c.copies, 32767) << c.clip;
    }
}

TEST(Sounds, TheMusicLoopsSeamlessly) {
    const Clip* music = SoundLibrary::instance().get("music");
    ASSERT_NE(music, nullptr);
    // Sixteen seconds to within one sample.
    EXPECT_NEAR(music->length(), 16.f, 1.f / kSoundRate);
    // The last sample is followed by the first when the music wraps, so a large step between them
    // would be heard as a click.
    EXPECT_LT(std::abs(int(music->samples.back()) - int(music->samples.front())), 3000);
    // Something plays in every second of it.
    size_t second = kSoundRate;
    // Only whole seconds are measured; the condition keeps the slice inside the clip and skips a
    // shorter rest.
    for (size_t s = 0; s + second <= music->samples.size(); s += second) {
        std::vector<int16_t> part(music->samples.begin() + long(s),
                                  music->samples.begin() + long(s + second));
        EXPECT_GT(rms(part), 800) << "second " << s / second;
    }
}

TEST(Sounds, ShoutsOfTheTwoTeamsSoundDifferent) {
    const SoundLibrary& library = SoundLibrary::instance();
    EXPECT_NE(library.get("redShout1")->samples, library.get("blueShout1")->samples);
    EXPECT_NE(library.get("redShout1")->samples, library.get("redShout2")->samples);
}

TEST(Sounds, RegisterLoadsEveryClipWithItsLength) {
    Audio audio;
    registerSounds(audio);
    for (const Clip& clip : SoundLibrary::instance().clips()) {
        ASSERT_TRUE(audio.hasClip(clip.name)) << clip.name;
        EXPECT_FLOAT_EQ(audio.clipLength(clip.name), clip.length());
        AudioClip handle = soundClip(clip.name);
        EXPECT_EQ(handle.name, clip.name);
        EXPECT_FLOAT_EQ(handle.length, clip.length());
    }
    // An unknown name gives an empty handle instead of failing.
    EXPECT_TRUE(soundClip("nope").empty());
}

} // namespace
