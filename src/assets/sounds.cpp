/*
 * Synthesises the game's sound effects and music from arithmetic at start-up, with no audio files.
 * Tones, filtered noise and formant voices are mixed additively into a growing float buffer. Small
 * helpers stack these into thumps, clangs, crowds and whistles, and one function per clip arranges
 * them. A recipe table pairs each clip name with such a function and a count of simultaneous
 * copies, and the finishing step turns the buffer into 16-bit samples at a level derived from that
 * count. The library's constructor runs the table once, after which clips are looked up by name or
 * handed to the audio object together.
 */
#include "assets/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <utility>

namespace ok {

namespace {

constexpr float kRate = float(kSoundRate);
constexpr float kPerSample = 1.f / kRate;
constexpr float kTwoPi = 6.28318530718f;

using Buffer = std::vector<float>;

// Rounds to the nearest sample and treats negative times as zero, since converting a negative
// float to an unsigned type is undefined.
size_t toSamples(float seconds) {
    return size_t(std::max(0.f, seconds) * kRate + 0.5f);
}

// xorshift32: cheap, and the same numbers on every machine.
class Noise {
  public:
    // A state of zero would stay zero through every shift and xor, so a zero seed is replaced by
    // 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float next() { // -1 to 1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Reading the 32 bits as signed and dividing by 2^31 spreads them evenly around zero, so
        // the noise has no offset.
        return float(int32_t(state_)) / 2147483648.f;
    }
    // Maps -1 to lo and 1 to hi. It takes one number from the same stream as next(), so adding or
    // removing a call changes all the noise drawn after it in that clip.
    float between(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

  private:
    uint32_t state_;
};

// FNV-1a hash of the clip name. Renaming a clip therefore also changes its noise, while adding
// other clips to the table leaves it alone.
uint32_t seedOf(std::string_view name) {
    uint32_t h = 2166136261u;
    // The cast to uint8_t below keeps the hash equal whether char is signed or unsigned on the
    // platform.
    for (char c : name)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// The usual second-order filter (RBJ cookbook), in transposed direct form II.
class Biquad {
  public:
    enum class Kind { LowPass, HighPass, BandPass };

    // Replaces the coefficients but leaves z1_ and z2_ alone, so the cutoff can move in the middle
    // of a sound without restarting the filter, which would click. q must be above zero because
    // alpha divides by it.
    void set(Kind kind, float frequency, float q) {
        // The upper limit stays below half the sample rate, where sin(w) would reach zero and the
        // filter would lose its damping. Sweeps that ask for more are held at the limit.
        float w = kTwoPi * std::clamp(frequency, 10.f, kRate * 0.45f) / kRate;
        float cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        float a0 = 1 + alpha;
        switch (kind) {
        case Kind::LowPass:
            b0_ = (1 - cw) / 2, b1_ = 1 - cw, b2_ = (1 - cw) / 2;
            break;
        case Kind::HighPass:
            b0_ = (1 + cw) / 2, b1_ = -(1 + cw), b2_ = (1 + cw) / 2;
            break;
        case Kind::BandPass:
            // With these values the gain at the centre frequency is 1 whatever q is, so narrowing
            // a band doesn't make its centre louder.
            b0_ = alpha, b1_ = 0, b2_ = -alpha;
            break;
        }
        // Dividing everything by a0 here saves a division per sample in process().
        b0_ /= a0, b1_ /= a0, b2_ /= a0;
        a1_ = -2 * cw / a0, a2_ = (1 - alpha) / a0;
    }
    float process(float x) {
        float y = b0_ * x + z1_;
        // z1_ needs the old z2_, so these two updates can't be swapped.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    // The starting coefficients pass the input through unchanged until set() is called.
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

constexpr int kFilterUpdate = 32; // samples between coefficient updates of a sweeping filter

// Attack ramp, exponential decay (0: none) and a release ramp into the end, stepped sample by sample
// so that no exponential is computed per sample.
class Envelope {
  public:
    // Attack and release last at least one sample, which avoids dividing by zero. decay is the
    // time in which the level falls to 1/e, about 37 %. perAttack_ reads attack_, so attack_ has
    // to stay declared before it.
    Envelope(size_t samples, float attack, float decay, float release)
        : samples_(samples), attack_(std::max<size_t>(1, toSamples(attack))),
          perAttack_(1.f / float(attack_)), perRelease_(1.f / float(std::max<size_t>(1, toSamples(release)))),
          decayStep_(decay > 0 ? std::exp(-1.f / (decay * kRate)) : 1.f) {}
    // Call at most once per sample of the sound: samples_ - i_ is unsigned and would wrap to a
    // huge number past the end, bringing the sound back at full level.
    float next() {
        // The first sample is at zero level, so a sound starts without a step.
        float a = i_ < attack_ ? float(i_) * perAttack_ : 1.f;
        // Decay begins once the attack is over, so a slow attack still reaches full level.
        if (i_ >= attack_) level_ *= decayStep_;
        // A release longer than the whole sound lowers it from the first sample: 0.006 s with a
        // 0.01 s release starts at a factor of 0.6 and falls from there.
        float r = std::min(1.f, float(samples_ - i_) * perRelease_);
        ++i_;
        return a * level_ * r;
    }

  private:
    size_t samples_, attack_;
    float perAttack_, perRelease_;
    float decayStep_;
    float level_ = 1;
    size_t i_ = 0;
};

// Phases advance by less than a turn a sample, so one subtraction keeps them in [0, 1).
float wrap01(float v) {
    return v >= 1.f ? v - 1.f : v;
}

// sin(2 pi phase) for phase in [0, 1), within 0.1 %: a parabola with one correction step.
float fastSine(float phase) {
    // At phase 0.125, x is -0.5 and y is 0.75, and the correction gives 0.7078 where the true sine
    // is 0.7071. At 0.25 both steps give exactly 1.
    float x = phase < 0.5f ? phase * 4 - 1 : phase * 4 - 3; // -1 to 1 across each half turn
    float y = (phase < 0.5f ? 1.f : -1.f) * (1 - x * x);
    return 0.225f * (y * std::abs(y) - y) + y;
}

// Unlike std::vector::reserve this changes the size. New samples are zero because the add
// functions mix with +=, and a buffer that is already long enough keeps its length.
void reserve(Buffer& out, size_t end) {
    if (out.size() < end) out.resize(end, 0.f);
}

enum class Wave { Sine, Triangle, Square, Saw };

float waveAt(Wave wave, float phase, float duty) {
    switch (wave) {
    case Wave::Sine:
        return fastSine(phase);
    case Wave::Triangle:
        // Starts at 1, reaches -1 at half a turn and returns.
        return 4 * std::abs(phase - 0.5f) - 1;
    case Wave::Square:
        // duty is the share of each turn spent high. 0.5 is a plain square, while 0.25 and 0.125
        // give the thinner pulses used in the music.
        return phase < duty ? 1.f : -1.f;
    case Wave::Saw:
        return 2 * phase - 1;
    }
    return 0;
}

// Times are in seconds and frequencies in hertz. The designated initialisers used throughout must
// follow the declaration order, so reordering fields here breaks the callers. from must not be
// zero, since the glide divides by it.
struct Tone {
    float start = 0, length = 0.1f;
    float from = 440, to = 440; // glides exponentially
    Wave wave = Wave::Sine;
    float duty = 0.5f;
    float amp = 1, attack = 0.002f, decay = 0, release = 0.01f;
    float wobbleHz = 0, vibrato = 0, tremolo = 0; // vibrato as a frequency ratio, tremolo as a depth
};

// Mixes one tone into the buffer, growing it when the tone ends later than anything before. Layers
// can be added in whatever order suits, because each carries its own start time.
void add(Buffer& out, const Tone& tone) {
    size_t first = toSamples(tone.start), n = toSamples(tone.length);
    reserve(out, first + n);
    Envelope envelope(n, tone.attack, tone.decay, tone.release);
    // The n-th root of the whole ratio, multiplied in once per sample, makes equal times cover
    // equal musical intervals. From 240 to 720 Hz the halfway pitch is about 416 Hz, not 480. The
    // max avoids dividing by zero for an empty tone.
    float glide = std::pow(tone.to / tone.from, 1.f / float(std::max<size_t>(n, 1)));
    float frequency = tone.from;
    float phase = 0, wobblePhase = 0;
    for (size_t i = 0; i < n; ++i) {
        float wobble = 0;
        if (tone.wobbleHz > 0) {
            wobble = fastSine(wobblePhase);
            wobblePhase = wrap01(wobblePhase + tone.wobbleHz * kPerSample);
        }
        // Adding up the phase, rather than computing it from the time, keeps the wave continuous
        // while glide and vibrato change the frequency.
        phase = wrap01(phase + frequency * (1 + tone.vibrato * wobble) * kPerSample);
        // Tremolo only lowers the level: with a depth of 0.55 the factor moves between 1 and 0.45.
        // Without a wobble the depth should stay 0, or it would simply make the tone quieter.
        float level = tone.amp * envelope.next() * (1 - tone.tremolo * (0.5f + 0.5f * wobble));
        out[first + i] += level * waveAt(tone.wave, phase, tone.duty);
        frequency *= glide;
    }
}

// Filtered noise with a cutoff that glides from `from` to `to`.
struct Hiss {
    // from must be above zero, as the sweep raises to / from to a power. The filter defaults to a
    // band pass.
    float start = 0, length = 0.1f;
    Biquad::Kind filter = Biquad::Kind::BandPass;
    float from = 1000, to = 1000, q = 1;
    float amp = 1, attack = 0.001f, decay = 0, release = 0.01f;
};

void add(Buffer& out, const Hiss& hiss, Noise& noise) {
    size_t first = toSamples(hiss.start), n = toSamples(hiss.length);
    reserve(out, first + n);
    Biquad filter;
    Envelope envelope(n, hiss.attack, hiss.decay, hiss.release);
    for (size_t i = 0; i < n; ++i) {
        // Cosines and powers are costly, so the sweep moves in small steps. The test is true at i
        // = 0, which sets the filter before its first sample.
        if (i % kFilterUpdate == 0)
            filter.set(hiss.filter, hiss.from * std::pow(hiss.to / hiss.from, float(i) / float(n)), hiss.q);
        out[first + i] += hiss.amp * envelope.next() * filter.process(noise.next());
    }
}

struct Vowel {
    float f1, f2, f3;
};
// Formant centres in hertz. The first two do most to tell the vowels apart.
constexpr Vowel kA{800, 1200, 2500}, kE{500, 1800, 2500}, kI{300, 2300, 3000}, kO{500, 900, 2400},
    kU{350, 750, 2300}, kUh{620, 1100, 2400};

// A shouted syllable: a buzzing glottal source through three formant filters, after a breathy "h".
struct Voice {
    // aspirate is the time in seconds before the voice sets in, breath the noise that remains
    // under it, and grit a random variation of the pitch from sample to sample. Keep grit below 1
    // so the phase still moves forwards.
    float start = 0, length = 0.3f;
    float pitchFrom = 150, pitchTo = 120;
    Vowel from = kA, to = kA;
    float amp = 1, breath = 0.15f, aspirate = 0.04f, grit = 0;
    float attack = 0.02f, release = 0.08f;
};

// Builds one source signal and runs it through three parallel band passes whose sum is the vowel.
// Pitch glides exponentially, while the formants move from one vowel to the other.
void add(Buffer& out, const Voice& voice, Noise& noise) {
    size_t first = toSamples(voice.start), n = toSamples(voice.length);
    reserve(out, first + n);
    Biquad formant[3];
    // Higher formants are quieter, as in a real voice.
    const float gains[3] = {1.f, 0.55f, 0.25f};
    const float bandwidths[3] = {90, 110, 150};
    const float from[3] = {voice.from.f1, voice.from.f2, voice.from.f3};
    const float to[3] = {voice.to.f1, voice.to.f2, voice.to.f3};
    Envelope envelope(n, voice.attack, 0, voice.release);
    float glide = std::pow(voice.pitchTo / voice.pitchFrom, 1.f / float(std::max<size_t>(n, 1)));
    float pitch = voice.pitchFrom;
    float phase = 0;
    size_t aspirate = toSamples(voice.aspirate), onset = toSamples(0.02f);
    for (size_t i = 0; i < n; ++i) {
        if (i % kFilterUpdate == 0)
            for (int f = 0; f < 3; ++f) {
                float centre = lerp(from[f], to[f], float(i) / float(n));
                // Frequency over bandwidth is the filter's q: 800 Hz with a 90 Hz band gives about
                // 8.9, narrow enough to ring like a vocal resonance.
                formant[f].set(Biquad::Kind::BandPass, centre, centre / bandwidths[f]);
            }
        phase = wrap01(phase + pitch * (1 + voice.grit * noise.next()) * kPerSample);
        pitch *= glide;
        // Silent until the "h" is over, then rising over 0.02 s. The comparison comes first
        // because i - aspirate is unsigned and would wrap.
        float voiced = i < aspirate ? 0.f : std::min(1.f, float(i - aspirate) / float(onset));
        // A falling sawtooth stands for the vocal cords. As it comes in, the noise drops to the
        // breath level: with the default breath from 0.75 to 0.15.
        float source = voiced * (1 - 2 * phase) + (voice.breath + (1 - voiced) * 0.6f) * noise.next();
        float sum = 0;
        for (int f = 0; f < 3; ++f)
            sum += gains[f] * formant[f].process(source);
        out[first + i] += voice.amp * envelope.next() * sum;
    }
}

// A metallic strike: inharmonic partials that die away at their own rates.
void addClang(Buffer& out, float start, float base, const std::vector<std::pair<float, float>>& partials,
              float amp, float decay) {
    // Higher partials die sooner, as in struck metal. Each runs for five decay times, when under 1
    // % is left. For base 440, decay 0.3 and ratio 2.57 that is 1131 Hz, decaying in 0.117 s and
    // lasting 0.58 s.
    for (auto [ratio, level] : partials)
        add(out, Tone{.start = start,
                      .length = decay / ratio * 5,
                      .from = base * ratio,
                      .to = base * ratio,
                      .amp = amp * level,
                      .attack = 0.0005f,
                      .decay = decay / ratio,
                      .release = 0.02f});
}

// A low body thump: a sine falling in pitch with a quick burst of muffled noise.
void addThump(Buffer& out, float start, float from, float to, float length, float amp, Noise& noise,
              float noiseCutoff = 1500) {
    // With a decay of a third of the length, about 5 % of the level is left at the end for the
    // short release to remove.
    add(out, Tone{.start = start,
                  .length = length,
                  .from = from,
                  .to = to,
                  .amp = amp,
                  .attack = 0.001f,
                  .decay = length / 3,
                  .release = 0.02f});
    // The noise marks the impact and is gone after a third of the thump, while its cutoff drops an
    // octave. For a 0.2 s thump it lasts 0.067 s.
    add(out,
        Hiss{.start = start,
             .length = length / 3,
             .filter = Biquad::Kind::LowPass,
             .from = noiseCutoff,
             .to = noiseCutoff / 2,
             .q = 0.7f,
             .amp = amp * 0.8f,
             .decay = length / 10},
        noise);
}

// A falling square blip gives the click its pitch, and a much shorter burst of high noise gives it
// a hard edge.
void addClick(Buffer& out, float start, float frequency, Noise& noise) {
    add(out, Tone{.start = start,
                  .length = 0.025f,
                  .from = frequency,
                  .to = frequency * 0.8f,
                  .wave = Wave::Square,
                  .amp = 0.7f,
                  .attack = 0.0005f,
                  .decay = 0.006f,
                  .release = 0.005f});
    add(out,
        Hiss{.start = start,
             .length = 0.006f,
             .filter = Biquad::Kind::HighPass,
             .from = 4000,
             .to = 4000,
             .q = 0.7f,
             .amp = 0.6f},
        noise);
}

// Many voices far away, rising and falling, with applause over them.
void addCrowd(Buffer& out, float start, float length, float amp, Noise& noise) {
    // Short crowds swell for a third of their length and longer ones for 0.4 s, so a long cheer
    // still starts promptly.
    float swell = std::min(0.4f, length / 3);
    for (float centre : {450.f, 900.f, 1600.f})
        add(out,
            Hiss{.start = start,
                 .length = length,
                 .from = centre,
                 .to = centre * 1.1f,
                 .q = 1.2f,
                 .amp = amp * 0.8f,
                 .attack = swell,
                 .decay = length / 2,
                 .release = length / 3},
            noise);
    // A few single voices make the noise bands sound like people. Each starts within the first 30
    // % and lasts at most 70 % of the length, so none outlasts the crowd.
    for (int i = 0; i < 5; ++i) {
        float at = start + noise.between(0, length * 0.3f);
        float pitch = noise.between(190, 380);
        Vowel vowel = (i % 3 == 0) ? kO : (i % 3 == 1 ? kA : kE);
        add(out,
            Voice{.start = at,
                  .length = length * noise.between(0.5f, 0.7f),
                  .pitchFrom = pitch,
                  .pitchTo = pitch * noise.between(0.9f, 1.15f),
                  .from = vowel,
                  .to = vowel,
                  .amp = amp * 0.12f,
                  .breath = 0.4f,
                  .aspirate = 0,
                  .attack = 0.15f,
                  .release = 0.4f},
            noise);
    }
    // About 90 claps a second, each a 12 ms noise burst with its own place, colour and loudness: a
    // 2.5 s crowd gets 225.
    int claps = int(length * 90);
    for (int i = 0; i < claps; ++i) {
        float at = start + noise.between(0, length * 0.9f);
        float centre = noise.between(1200, 2600);
        add(out,
            Hiss{.start = at,
                 .length = 0.012f,
                 .from = centre,
                 .to = centre,
                 .q = 1.5f,
                 .amp = amp * 0.5f * noise.between(0.3f, 1),
                 .decay = 0.004f,
                 .release = 0.003f},
            noise);
    }
}

// The 31 Hz wobble imitates the pea in a referee's whistle: it moves the pitch by 2 % and dips the
// level to 45 %.
void addWhistle(Buffer& out, float start, float length, Noise& noise) {
    add(out, Tone{.start = start,
                  .length = length,
                  .from = 2950,
                  .to = 2900,
                  .amp = 1,
                  .attack = 0.015f,
                  .release = 0.05f,
                  .wobbleHz = 31,
                  .vibrato = 0.02f,
                  .tremolo = 0.55f});
    // An octave above the first tone with the same wobble settings. Change both together, or the
    // two drift apart and stop sounding like one whistle.
    add(out, Tone{.start = start,
                  .length = length,
                  .from = 5900,
                  .to = 5800,
                  .amp = 0.12f,
                  .attack = 0.015f,
                  .release = 0.05f,
                  .wobbleHz = 31,
                  .vibrato = 0.02f,
                  .tremolo = 0.55f});
    add(out,
        Hiss{.start = start,
             .length = length,
             .filter = Biquad::Kind::HighPass,
             .from = 3500,
             .to = 3500,
             .q = 0.7f,
             .amp = 0.12f,
             .attack = 0.01f,
             .release = 0.05f},
        noise);
}

// ---- the clips ----

Buffer click(Noise& n) {
    Buffer b;
    addClick(b, 0, 1800, n);
    return b;
}

// Three clicks 0.05 s apart at 1500, 1850 and 2200 Hz.
Buffer multiClick(Noise& n) {
    Buffer b;
    for (int i = 0; i < 3; ++i)
        addClick(b, 0.05f * float(i), 1500 + 350 * float(i), n);
    return b;
}

Buffer jump(Noise& n) {
    Buffer b;
    add(b,
        Tone{.length = 0.2f, .from = 240, .to = 720, .wave = Wave::Triangle, .amp = 0.8f, .release = 0.06f});
    add(b,
        Hiss{.length = 0.16f,
             .from = 800,
             .to = 2200,
             .q = 1.5f,
             .amp = 0.5f,
             .attack = 0.03f,
             .release = 0.08f},
        n);
    return b;
}

Buffer landing(Noise& n) {
    Buffer b;
    addThump(b, 0, 110, 50, 0.16f, 1, n, 900);
    return b;
}

// Fades in over the first 40 % and out over the last 50 %, so it is loudest just before the
// middle. As finish() rescales every clip, an amp matters relative to the other layers of the same
// clip, not as a final volume.
Buffer swoosh(Noise& n, float from, float to, float length, float q) {
    Buffer b;
    add(b,
        Hiss{.length = length,
             .from = from,
             .to = to,
             .q = q,
             .amp = 1,
             .attack = length * 0.4f,
             .release = length * 0.5f},
        n);
    return b;
}

// Higher variants start with a lower, duller thump and a higher knock: 150, 138 and 126 Hz against
// 280, 300 and 320 Hz.
Buffer punch(Noise& n, int variant) {
    Buffer b;
    float v = float(variant);
    addThump(b, 0, 150 - 12 * v, 55, 0.2f, 1, n, 2600 - 300 * v);
    add(b, Tone{.length = 0.05f,
                .from = 280 + 20 * v,
                .to = 150,
                .wave = Wave::Triangle,
                .amp = 0.35f,
                .decay = 0.015f});
    return b;
}

// Has no low thump; the crack of high noise carries it, with a brief falling tone for some weight.
Buffer punchDry(Noise& n, int variant) {
    Buffer b;
    float v = float(variant);
    add(b,
        Hiss{.length = 0.045f,
             .filter = Biquad::Kind::HighPass,
             .from = 1500 + 350 * v,
             .to = 1200,
             .q = 0.8f,
             .amp = 1,
             .decay = 0.009f},
        n);
    add(b, Tone{.length = 0.09f, .from = 190 + 15 * v, .to = 90, .amp = 0.7f, .decay = 0.022f});
    return b;
}

Buffer headPunch(Noise& n) {
    // Starts from the first punch and lays a ringing tone over it 0.01 s later, so the blow is
    // heard before the ring. The ring extends the clip from 0.2 to 0.31 s.
    Buffer b = punch(n, 0);
    add(b, Tone{.start = 0.01f, .length = 0.3f, .from = 740, .to = 640, .amp = 0.6f, .decay = 0.07f});
    add(b, Tone{.start = 0.01f,
                .length = 0.1f,
                .from = 1480,
                .to = 1300,
                .wave = Wave::Triangle,
                .amp = 0.2f,
                .decay = 0.025f});
    return b;
}

// Attack shouts: a short "hah", "hyah" or "hoh"; red's voices sit lower than blue's.
Buffer shout(Noise& n, float basePitch, int variant) {
    // variant indexes this table directly and must be 0 to 2. Several threads may get here at
    // once; the language makes sure a local static is initialised once.
    static const std::pair<Vowel, Vowel> vowels[] = {{kA, kA}, {kI, kA}, {kO, kO}};
    Buffer b;
    float length = 0.28f + 0.04f * float(variant);
    add(b,
        Voice{.length = length,
              .pitchFrom = basePitch * 1.2f,
              .pitchTo = basePitch * 0.88f,
              .from = vowels[variant].first,
              .to = vowels[variant].second,
              .amp = 1,
              .breath = 0.18f,
              .aspirate = 0.045f,
              .grit = 0.02f,
              .attack = 0.01f,
              .release = 0.1f},
        n);
    return b;
}

// Hurt groans after conceding: "ugh", "oof", "argh", falling in pitch.
Buffer hurt(Noise& n, float basePitch, int variant) {
    // As in shout(), variant must be 0 to 2. The vowels close towards the end, and the pitch falls
    // much further: a base of 135 goes from about 182 to 95 Hz.
    static const std::pair<Vowel, Vowel> vowels[] = {{kUh, kU}, {kO, kU}, {kA, kUh}};
    Buffer b;
    float length = 0.4f + 0.05f * float(variant);
    add(b,
        Voice{.length = length,
              .pitchFrom = basePitch * 1.35f,
              .pitchTo = basePitch * 0.7f,
              .from = vowels[variant].first,
              .to = vowels[variant].second,
              .amp = 1,
              .breath = 0.22f,
              .aspirate = 0.03f,
              .grit = 0.06f,
              .attack = 0.015f,
              .release = 0.15f},
        n);
    return b;
}

Buffer whistleShort(Noise& n) {
    Buffer b;
    addWhistle(b, 0, 0.45f, n);
    return b;
}

// The final whistle: two short blasts and a long one.
Buffer whistleFinal(Noise& n) {
    Buffer b;
    // Each start leaves 0.12 s of silence after the blast before, so changing a length means
    // moving the later starts as well.
    addWhistle(b, 0, 0.3f, n);
    addWhistle(b, 0.42f, 0.3f, n);
    addWhistle(b, 0.84f, 0.95f, n);
    return b;
}

// Uses no noise, but takes the parameter so that it fits the recipe table's function type.
Buffer popAppear(Noise&) {
    Buffer b;
    add(b, Tone{.length = 0.08f, .from = 320, .to = 1400, .amp = 1, .attack = 0.001f, .release = 0.025f});
    add(b, Tone{.start = 0.06f, .length = 0.12f, .from = 1800, .to = 1800, .amp = 0.3f, .decay = 0.03f});
    return b;
}

Buffer popTake(Noise&) {
    Buffer b;
    add(b, Tone{.length = 0.06f, .from = 500, .to = 1600, .amp = 1, .attack = 0.001f, .release = 0.02f});
    // A rising C major chord up to the octave, 0.045 s between notes. Each lasts 0.2 s, so they
    // overlap into a chime.
    float notes[] = {1047, 1319, 1568, 2093};
    for (int i = 0; i < 4; ++i)
        add(b, Tone{.start = 0.05f + 0.045f * float(i),
                    .length = 0.2f,
                    .from = notes[i],
                    .to = notes[i],
                    .wave = Wave::Triangle,
                    .amp = 0.5f,
                    .decay = 0.07f});
    return b;
}

// "Ba-ding" and a sparkle: gold won.
Buffer bigWin(Noise&) {
    Buffer b;
    add(b,
        Tone{.length = 0.08f, .from = 988, .to = 988, .wave = Wave::Square, .amp = 0.5f, .release = 0.01f});
    // Begins exactly where the first note ends, so the two are heard as one figure.
    add(b, Tone{.start = 0.08f,
                .length = 0.6f,
                .from = 1319,
                .to = 1319,
                .wave = Wave::Square,
                .amp = 0.5f,
                .decay = 0.22f});
    float sparkle[] = {2093, 2637, 3136, 4186, 3136, 4186};
    for (int i = 0; i < 6; ++i)
        add(b, Tone{.start = 0.15f + 0.06f * float(i),
                    .length = 0.25f,
                    .from = sparkle[i],
                    .to = sparkle[i],
                    .amp = 0.35f,
                    .decay = 0.06f});
    return b;
}

// Coins clinking onto a counter, then the till's ring: gold spent.
Buffer coinSpend(Noise& n) {
    Buffer b;
    // The random delay of up to 0.02 s is shorter than the 0.055 s spacing, so the coins sound
    // uneven but keep their order. The last one starts by 0.295 s, before the ring at 0.34 s.
    for (int i = 0; i < 6; ++i) {
        float base = n.between(2000, 2300);
        addClang(b, 0.055f * float(i) + n.between(0, 0.02f), base,
                 {{1, 1}, {1.62f, 0.6f}, {2.33f, 0.4f}, {3.01f, 0.25f}}, 0.6f * n.between(0.6f, 1), 0.12f);
    }
    add(b, Tone{.start = 0.34f, .length = 0.45f, .from = 2637, .to = 2637, .amp = 0.5f, .decay = 0.15f});
    add(b, Tone{.start = 0.34f, .length = 0.45f, .from = 3520, .to = 3520, .amp = 0.4f, .decay = 0.12f});
    return b;
}

// The launcher's ball against the metal hoop.
Buffer launcherHit(Noise& n) {
    Buffer b;
    addThump(b, 0, 120, 60, 0.12f, 0.8f, n);
    addClang(b, 0, 440, {{1, 1}, {2.57f, 0.5f}, {4.25f, 0.3f}, {6.02f, 0.2f}}, 0.6f, 0.3f);
    return b;
}

Buffer post(Noise& n) {
    Buffer b;
    addThump(b, 0, 140, 70, 0.1f, 0.7f, n);
    // A higher base and a longer decay than the launcher's hoop. The lowest partial sets the
    // clip's length: five times 0.5 s, or 2.5 s.
    addClang(b, 0, 1180, {{1, 1}, {2.5f, 0.55f}, {3.73f, 0.35f}, {5.17f, 0.2f}}, 0.8f, 0.5f);
    return b;
}

Buffer ballKick(Noise& n) {
    Buffer b;
    addThump(b, 0, 170, 65, 0.14f, 1, n, 2200);
    add(b, Hiss{.length = 0.03f, .from = 1800, .to = 1500, .q = 0.8f, .amp = 0.6f, .decay = 0.008f}, n);
    add(b,
        Tone{.length = 0.05f, .from = 430, .to = 300, .wave = Wave::Triangle, .amp = 0.3f, .decay = 0.02f});
    return b;
}

// variant raises both the pitch and the noise cutoff: 135, 160 and 185 Hz with 1200, 1400 and 1600
// Hz.
Buffer ballBounce(Noise& n, int variant) {
    Buffer b;
    addThump(b, 0, 135 + 25 * float(variant), 60, 0.11f, 1, n, 1200 + 200 * float(variant));
    return b;
}

Buffer ballGround(Noise& n) {
    Buffer b;
    addThump(b, 0, 95, 45, 0.16f, 1, n, 600);
    add(b, Hiss{.length = 0.06f, .from = 3000, .to = 2500, .q = 1, .amp = 0.12f, .decay = 0.02f}, n);
    return b;
}

// The ball hits the net, then the crowd goes up.
Buffer goalNet(Noise& n) {
    Buffer b;
    add(b,
        Hiss{
            .length = 0.5f, .from = 5000, .to = 1500, .q = 1.5f, .amp = 0.7f, .attack = 0.02f, .decay = 0.2f},
        n);
    // Starts while the net is still rustling, which makes the clip 2.2 s long.
    addCrowd(b, 0.1f, 2.1f, 1, n);
    return b;
}

Buffer matchOver(Noise& n) {
    Buffer b;
    addCrowd(b, 0, 2.5f, 1, n);
    return b;
}

// ---- the music ----

float midiFrequency(int note) {
    // Note 69 is 440 Hz and every 12 notes double the frequency, so 60 gives about 261.6 Hz and 81
    // gives 880 Hz.
    return 440.f * std::pow(2.f, float(note - 69) / 12.f);
}

// A cheerful 16 s chiptune loop: C, G, Am, F, C, G, F, G at 120 beats a minute. Tails that run past
// the end are folded onto the start, so the loop has no seam.
Buffer music(Noise& n) {
    // Eight bars of 2 s fill the 16 s. The chords, the melody and the bar loop each have to cover
    // all eight, so a change of length touches all of them.
    constexpr float kEighth = 0.25f, kSixteenth = 0.125f, kBar = 2.f, kLength = 16.f;
    struct Chord {
        int root;
        int tones[3];
    };
    static const Chord chords[8] = {{36, {60, 64, 67}}, {43, {55, 59, 62}}, {45, {57, 60, 64}},
                                    {41, {53, 57, 60}}, {36, {60, 64, 67}}, {43, {55, 59, 62}},
                                    {41, {53, 57, 60}}, {43, {55, 59, 62}}};
    // Pairs of MIDI note and length in eighths, with note 0 as a rest. Each row adds up to 8
    // eighths, which keeps the melody in step with the chords.
    static const std::vector<std::pair<int, int>> melody = {
        {76, 1}, {79, 1}, {84, 1}, {79, 1}, {76, 1}, {74, 1}, {72, 2},          // C
        {74, 1}, {71, 1}, {74, 1}, {79, 2}, {77, 1}, {74, 2},                   // G
        {72, 1}, {76, 1}, {81, 1}, {76, 1}, {84, 1}, {83, 1}, {81, 2},          // Am
        {81, 1}, {77, 1}, {81, 1}, {84, 2}, {81, 1}, {79, 2},                   // F
        {76, 1}, {79, 1}, {84, 1}, {88, 1}, {86, 1}, {84, 1}, {79, 1}, {76, 1}, // C
        {74, 1}, {79, 1}, {83, 1}, {86, 1}, {83, 1}, {79, 1}, {74, 1}, {71, 1}, // G
        {72, 1}, {77, 1}, {81, 1}, {84, 1}, {81, 1}, {77, 1}, {81, 1}, {84, 1}, // F
        {83, 2}, {86, 2}, {79, 3}, {0, 1},                                      // G
    };
    Buffer b;
    float t = 0;
    for (auto [note, eighths] : melody) {
        float length = float(eighths) * kEighth;
        // A rest adds no sound but still moves the time on below.
        if (note)
            add(b, Tone{.start = t,
                        .length = length - 0.02f,
                        .from = midiFrequency(note),
                        .to = midiFrequency(note),
                        .wave = Wave::Square,
                        .duty = 0.25f,
                        .amp = 0.3f,
                        .attack = 0.005f,
                        .decay = 0.6f,
                        .release = 0.03f,
                        .wobbleHz = 5.5f,
                        .vibrato = 0.004f});
        t += length;
    }
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& chord = chords[bar];
        float barStart = float(bar) * kBar;
        // Semitones above the root: octave jumps, with one fifth near the end of the bar to lead
        // into the next.
        static const int bassSteps[8] = {0, 12, 0, 12, 0, 12, 7, 12};
        for (int i = 0; i < 8; ++i) {
            float f = midiFrequency(chord.root + bassSteps[i]);
            add(b, Tone{.start = barStart + float(i) * kEighth,
                        .length = kEighth - 0.02f,
                        .from = f,
                        .to = f,
                        .wave = Wave::Triangle,
                        .amp = 0.45f,
                        .attack = 0.003f,
                        .release = 0.03f});
        }
        // Indexes into the chord's three tones, so the pattern runs low, middle, high, middle. It
        // plays an octave up and quietly to stay behind the melody.
        static const int arpeggio[4] = {0, 1, 2, 1};
        for (int i = 0; i < 16; ++i) {
            float f = midiFrequency(chord.tones[arpeggio[i % 4]] + 12);
            add(b, Tone{.start = barStart + float(i) * kSixteenth,
                        .length = 0.1f,
                        .from = f,
                        .to = f,
                        .wave = Wave::Square,
                        .duty = 0.125f,
                        .amp = 0.08f,
                        .decay = 0.06f});
        }
        for (int beat = 0; beat < 4; ++beat) {
            float at = barStart + float(beat) * 0.5f;
            // Beats 0 and 2 get a bass drum, a sine dropping from 150 to 45 Hz. Beats 1 and 3 get
            // a snare made of noise and a short knock.
            if (beat % 2 == 0)
                add(b,
                    Tone{.start = at, .length = 0.16f, .from = 150, .to = 45, .amp = 0.9f, .decay = 0.05f});
            else {
                add(b,
                    Hiss{.start = at,
                         .length = 0.13f,
                         .from = 1800,
                         .to = 1600,
                         .q = 0.7f,
                         .amp = 0.7f,
                         .decay = 0.04f},
                    n);
                add(b, Tone{.start = at,
                            .length = 0.06f,
                            .from = 200,
                            .to = 160,
                            .wave = Wave::Triangle,
                            .amp = 0.3f,
                            .decay = 0.02f});
            }
            // A hi-hat on each beat and halfway to the next, louder on the offbeat to give the
            // rhythm its bounce.
            for (float offbeat : {0.f, 0.25f})
                add(b,
                    Hiss{.start = at + offbeat,
                         .length = 0.05f,
                         .filter = Biquad::Kind::HighPass,
                         .from = 7000,
                         .to = 7000,
                         .q = 0.7f,
                         .amp = offbeat > 0 ? 0.3f : 0.18f,
                         .decay = 0.014f},
                    n);
        }
    }
    size_t loop = toSamples(kLength);
    // Has to run before the resize, which would cut the tails off. With the present notes the last
    // sound ends at about 15.98 s, so there is nothing to fold, and the resize instead fills the
    // loop up to exactly 16 s.
    for (size_t i = loop; i < b.size(); ++i)
        b[i - loop] += b[i];
    b.resize(loop, 0.f);
    return b;
}

// ---- assembling ----

constexpr float kMixPeak = 0.8f;   // what the copies of one operation add up to at most
constexpr float kMusicPeak = 0.5f; // under the effects

// `copies` is how many of the clip start on the same frame (the effect operations' copies, or a
// caller that plays it several times in a row), so their sum stays below full scale.
struct ClipRecipe {
    // The name is both the key for lookups and the source of the noise seed. copies must be at
    // least 1, since peak() divides by it.
    std::string name;
    int copies;
    std::function<Buffer(Noise&)> make;
    bool loops = false;
    // Three copies get about 0.27 each, so even if their peaks coincide they reach 0.8. A looping
    // clip ignores copies.
    float peak() const { return loops ? kMusicPeak : kMixPeak / float(copies); }
};

std::vector<ClipRecipe> recipes() {
    constexpr float kRedVoice = 135, kBlueVoice = 185;
    std::vector<ClipRecipe> r = {
        {"click", 1, click},
        {"multiClick", 3, multiClick},
        {"jump", 1, jump},
        {"landing", 1, landing},
        {"legSwoosh", 1, [](Noise& n) { return swoosh(n, 700, 2200, 0.22f, 2); }},
        {"headPunch", 1, headPunch},
        {"whistleShort", 1, whistleShort},
        {"whistleFinal", 2, whistleFinal},
        {"popAppear", 3, popAppear},
        {"popTake", 3, popTake},
        {"bigWin", 1, bigWin},
        {"coinSpend", 9, coinSpend},
        {"launcherHit", 4, launcherHit},
        {"ballKick", 1, ballKick},
        {"ballGround", 1, ballGround},
        {"post", 2, post},
        {"goalNet", 1, goalNet},
        {"matchOver", 1, matchOver},
        {"music", 1, music, true},
    };
    // Names count from 1 and variants from 0, so "punch1" is made by punch(n, 0).
    for (int v = 0; v < 3; ++v) {
        std::string k = std::to_string(v + 1);
        float fv = float(v);
        // These lambdas run later on other threads, when v and fv are gone, so they must capture
        // by value.
        r.push_back({"whoosh" + k, 3, [=](Noise& n) {
                         return swoosh(n, 500 + 100 * fv, 1800 + 300 * fv, 0.25f + 0.03f * fv, 1.8f);
                     }});
        r.push_back({"whooshFast" + k, 5, [=](Noise& n) {
                         return swoosh(n, 1200 + 200 * fv, 3500 + 300 * fv, 0.13f + 0.02f * fv, 2.5f);
                     }});
        r.push_back({"punch" + k, 3, [=](Noise& n) { return punch(n, v); }});
        r.push_back({"punchDry" + k, 3, [=](Noise& n) { return punchDry(n, v); }});
        r.push_back({"redShout" + k, 3, [=](Noise& n) { return shout(n, kRedVoice, v); }});
        r.push_back({"blueShout" + k, 3, [=](Noise& n) { return shout(n, kBlueVoice, v); }});
        r.push_back({"redHurt" + k, 4, [=](Noise& n) { return hurt(n, kRedVoice, v); }});
        r.push_back({"blueHurt" + k, 4, [=](Noise& n) { return hurt(n, kBlueVoice, v); }});
        r.push_back({"ballBounce" + k, 1, [=](Noise& n) { return ballBounce(n, v); }});
    }
    return r;
}

// Scales to the recipe's peak and ends with a short fade so no clip stops on a click.
Clip finish(const ClipRecipe& recipe, Buffer buffer) {
    // Loops are left out because a fade at their end would be heard as a dip at every repeat.
    if (!recipe.loops) {
        // The minimum keeps the loop inside clips shorter than the fade, including empty ones.
        size_t fade = std::min(buffer.size(), toSamples(0.004f));
        for (size_t i = 0; i < fade; ++i)
            buffer[buffer.size() - 1 - i] *= float(i) / float(fade);
    }
    // Measured after the fade, so the loudest remaining sample lands on the recipe's peak.
    float peak = 0;
    for (float s : buffer)
        peak = std::max(peak, std::abs(s));
    // A silent buffer gets a gain of zero rather than a division by zero.
    float gain = peak > 0 ? recipe.peak() / peak : 0.f;
    Clip clip{recipe.name, {}};
    clip.samples.reserve(buffer.size());
    // Scaling by 32767 makes 1 and -1 both fit in 16 bits, and the clamp keeps a value outside
    // that range from overflowing.
    for (float s : buffer)
        clip.samples.push_back(int16_t(std::lround(std::clamp(s * gain, -1.f, 1.f) * 32767.f)));
    return clip;
}

} // namespace

// Each clip has its own noise stream, so they are synthesised in parallel batches (the start-up waits
// for them) and come out the same in the same order.
SoundLibrary::SoundLibrary() {
    constexpr size_t kBatches = 4;
    // The worker threads read this list by reference, so it has to outlive them. It is declared
    // before the futures and so destroyed after them, and futures from std::async wait for their
    // task when destroyed.
    const std::vector<ClipRecipe> all = recipes();
    auto synthesise = [&all](size_t first, size_t end) {
        std::vector<Clip> out;
        for (size_t i = first; i < end; ++i) {
            Noise noise(seedOf(all[i].name));
            out.push_back(finish(all[i], all[i].make(noise)));
        }
        return out;
    };
    std::vector<std::future<std::vector<Clip>>> batches;
    // Multiplying before dividing spreads the remainder and leaves no gaps. The 46 recipes split
    // at 0, 11, 23, 34 and 46.
    for (size_t b = 0; b < kBatches; ++b)
        batches.push_back(std::async(std::launch::async, synthesise, all.size() * b / kBatches,
                                     all.size() * (b + 1) / kBatches));
    // Results are collected after every batch has been launched; waiting inside the launch loop
    // would run them one after another. Going through the futures in order keeps the order of the
    // recipes, and get() passes on an exception thrown in a batch.
    for (auto& batch : batches)
        for (Clip& clip : batch.get())
            clips_.push_back(std::move(clip));
}

const SoundLibrary& SoundLibrary::instance() {
    // Built on the first call, which therefore waits for the whole synthesis. Later calls return
    // the same object, and simultaneous first calls still build it once.
    static const SoundLibrary library;
    return library;
}

// A linear search for an exact match, with null for an unknown name. The pointer refers to an
// element of clips_, so it is valid as long as the library is.
const Clip* SoundLibrary::get(std::string_view name) const {
    for (const Clip& clip : clips_)
        if (clip.name == name) return &clip;
    return nullptr;
}

AudioClip soundClip(std::string_view name) {
    const Clip* clip = SoundLibrary::instance().get(name);
    // An unknown name gives a default AudioClip rather than an error, so a misspelt name doesn't
    // show up here.
    return clip ? AudioClip{clip->name, clip->length()} : AudioClip{};
}

// Hands over the clips in recipe order. If nothing has used the library yet, this call also
// triggers the synthesis.
void registerSounds(Audio& audio) {
    for (const Clip& clip : SoundLibrary::instance().clips())
        audio.shareClip(clip.name, clip.samples);
}

} // namespace ok
