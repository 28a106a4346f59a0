/*
 * Animates values over time: easing formulas, curves through waypoints, and a pool of tweens that
 * a per-frame update moves along. Each factory wraps its target in a Driver, stores it in a pool
 * slot and returns a handle of weak pointer, slot and generation, so calls on a dead tween do
 * nothing. The update spends a tween's delay, has the driver read its start value once, then turns
 * position into loop progress, eases it and hands it to the driver. Setters and callbacks may kill
 * or add tweens midway, so killed slots are freed only after the pass.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace ok {

// ---- easing ----

namespace {

// Four arcs of one parabola. Since k equals d * d, each arc touches 1 exactly where the next
// begins: at t = 1/d, 2/d and 2.5/d, and the last one ends on 1 at t = 1.
float outBounce(float t) {
    constexpr float k = 7.5625f, d = 2.75f;
    if (t < 1 / d) return k * t * t;
    // For t = 0.5 this arc applies: t becomes about -0.045, and the result is 0.0156 + 0.75 =
    // 0.766.
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

} // namespace

// Input outside 0..1 is clamped and the ends come back exactly, but in between the Back eases
// leave the 0..1 range, so drivers must accept progress below 0 or above 1.
float evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float back = 1.70158f;           // about 10% overshoot
    constexpr float backInOut = back * 1.525f; // the same overshoot on each half
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // Both halves meet at 0.5; t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InOutSine:
        return 0.5f * (1 - std::cos(kPi * t));
    case Ease::InBack:
        return t * t * ((back + 1) * t - back);
    case Ease::OutBack: {
        // InBack mirrored, with u running from -1 to 0. At t = 0.5 the result is already about
        // 1.088, past the target, before it settles back to 1.
        float u = t - 1;
        return u * u * ((back + 1) * u + back) + 1;
    }
    case Ease::InOutBack: {
        // u runs over 0..2, and the second half is shifted to -1..0. Both formulas give 0.5 at u =
        // 1, so the halves join without a jump.
        float u = 2 * t;
        if (u < 1) return 0.5f * u * u * ((backInOut + 1) * u - backInOut);
        u -= 2;
        return 0.5f * (u * u * ((backInOut + 1) * u + backInOut) + 2);
    }
    case Ease::OutBounce:
        return outBounce(t);
    }
    return t;
}

// ---- paths ----

Path::Path(std::vector<Vec3> points, PathType type, int resolution)
    : points_(std::move(points)), type_(type),
      samplesPerSegment_(type == PathType::Linear ? 1 : std::max(1, resolution)) {
    if (points_.empty()) return;
    // Running distances along the curve, measured in straight pieces between samples. Three points
    // at 10 samples per segment give 20 samples and 21 lengths, with point 1 at index 10. A single
    // point gives no samples, so curvePoint(), which needs two points, is not called.
    size_t samples = (points_.size() - 1) * samplesPerSegment_;
    lengths_.reserve(samples + 1);
    lengths_.push_back(0);
    Vec3 previous = points_.front();
    for (size_t k = 1; k <= samples; ++k) {
        Vec3 p = curvePoint(static_cast<float>(k) / samplesPerSegment_);
        lengths_.push_back(lengths_.back() + (p - previous).length());
        previous = p;
    }
}

// Needs at least two points. With points at 0 and 10, index -1 gives -10 and index 2 gives 20.
Vec3 Path::controlPoint(long i) const {
    long last = static_cast<long>(points_.size()) - 1;
    // Beyond either end the curve continues straight, mirroring the neighbouring point.
    if (i < 0) return points_[0] * 2.0f - points_[1];
    if (i > last) return points_[last] * 2.0f - points_[last - 1];
    return points_[i];
}

// u counts segments: 1.25 is a quarter of the way from point 1 to point 2 in curve parameter,
// which is not the same as a quarter of the distance.
Vec3 Path::curvePoint(float u) const {
    long segments = static_cast<long>(points_.size()) - 1;
    // At the very end u equals the segment count; staying in the last segment with s = 1 keeps i +
    // 1 a valid index.
    long i = std::min(static_cast<long>(u), segments - 1);
    float s = u - static_cast<float>(i);
    Vec3 p1 = points_[i], p2 = points_[i + 1];
    if (type_ == PathType::Linear) return lerp(p1, p2, s);
    Vec3 p0 = controlPoint(i - 1), p3 = controlPoint(i + 2);
    float s2 = s * s, s3 = s2 * s;
    // A Catmull-Rom spline: it passes through p1 at s = 0 and p2 at s = 1, and its slope at each
    // is half the difference of the two neighbours, so adjoining segments meet smoothly.
    return (p1 * 2.0f + (p2 - p0) * s + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * s2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * s3) *
           0.5f;
}

// Takes a fraction of the distance, not of the point count, so steady progress gives steady speed
// however unevenly the points are spaced.
Vec3 Path::pointAt(float fraction) const {
    if (points_.empty()) return {};
    if (fraction <= 0 || length() <= 0) return points_.front();
    if (fraction >= 1) return points_.back();
    float target = fraction * length();
    // Finds the last sample at or before the target. With lengths 0, 3, 10 and fraction 0.5 the
    // target is 5, k is 1, and the point lies 2/7 of the way through that sample.
    size_t k = std::upper_bound(lengths_.begin(), lengths_.end(), target) - lengths_.begin() - 1;
    float span = lengths_[k + 1] - lengths_[k];
    float inSample = span > 0 ? (target - lengths_[k]) / span : 0;
    return curvePoint((static_cast<float>(k) + inSample) / samplesPerSegment_);
}

// The inverse of pointAt() for a waypoint: the share of the distance covered on reaching it. The
// index is not checked and must name an existing point.
float Path::fractionAt(size_t pointIndex) const {
    if (length() <= 0) return 0;
    return lengths_[pointIndex * samplesPerSegment_] / length();
}

// ---- tween state ----

namespace detail {

// What a tween drives: reads its start when the tween starts, then applies eased progress.
struct Driver {
    virtual ~Driver() = default;
    // Runs once in a tween's life, even across restarts, and before the first apply().
    virtual void start() = 0;
    virtual void apply(float progress) = 0;
};

// One reusable slot. The generation goes up at each death and survives every reset, so a handle to
// an earlier tween cannot match a later one in the same slot.
struct TweenState {
    uint32_t generation = 0;
    bool alive = false;
    bool started = false; // start values read
    bool playing = false;
    bool backwards = false;
    bool completed = false; // reached the end playing forward, and not moved since
    bool unscaled = false;
    bool autoKill = true;
    Ease ease = kDefaultEase;
    // When set, takes the place of `ease`.
    std::optional<AnimationCurve> curve;
    float duration = 0;
    float delay = 0;
    // Counts down before the start; `delay` keeps the full value so a restart can wait again.
    double delayLeft = 0;
    // With a duration of 2 and 3 loops, position 5 is halfway through the third loop.
    double position = 0; // seconds into the loops
    int loops = 1;       // < 0: forever
    LoopType loopType = LoopType::Restart;
    // Only compared by address, in killLinked().
    const GameObject* link = nullptr;
    std::unique_ptr<Driver> driver;
    std::function<void()> onComplete;
};

struct TweenPool {
    // Frame deltas summed in floats land a hair short of the duration; this much short counts as there.
    static constexpr double kEndSlack = 1e-6;

    explicit TweenPool(Engine& e) : engine(e) {}

    Engine& engine;
    std::deque<TweenState> slots; // a deque keeps states in place while callbacks add tweens
    std::vector<uint32_t> order;  // live slots in creation order
    std::vector<uint32_t> freeSlots;
    // Killed tweens still listed in `order` until reap(); activeCount() subtracts them.
    size_t deadInOrder = 0;
    bool updating = false;

    TweenState* find(uint32_t slot, uint32_t generation) {
        if (slot >= slots.size()) return nullptr;
        TweenState& s = slots[slot];
        return s.alive && s.generation == generation ? &s : nullptr;
    }

    // A reused slot is reset except for its generation, and a negative duration becomes 0. The
    // driver is not started here, so nothing is read from the target yet.
    uint32_t add(std::unique_ptr<Driver> driver, float duration, const GameObject* link) {
        uint32_t slot;
        if (freeSlots.empty()) {
            slot = static_cast<uint32_t>(slots.size());
            slots.emplace_back();
        } else {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        TweenState& s = slots[slot];
        uint32_t generation = s.generation;
        s = TweenState{};
        s.generation = generation;
        s.alive = true;
        s.playing = true;
        s.duration = std::max(0.0f, duration);
        s.link = link;
        s.driver = std::move(driver);
        order.push_back(slot);
        return slot;
    }

    static bool finite(const TweenState& s) { return s.loops >= 0; }
    // Meaningful only for finite tweens; endless ones hold a negative loop count.
    static double total(const TweenState& s) { return static_cast<double>(s.duration) * s.loops; }

    // Linear progress through the current loop, with yoyo loops running back.
    static float progress(const TweenState& s) {
        // A tween without length is at its end from the first step; this also keeps the divisions
        // below away from zero.
        if (s.duration <= 0) return 1;
        double d = s.duration;
        double loop, local;
        // With duration 2 and 3 loops, position 6 must read as the end of loop index 2. The plain
        // division below would give loop 3 at local time 0 and show the start value.
        if (s.completed || (finite(s) && s.position >= total(s))) {
            // At the end of the last loop, or of the current one for endless loops.
            loop = finite(s) ? s.loops - 1 : std::round(s.position / d) - 1;
            local = d;
        } else {
            loop = std::floor(s.position / d);
            local = s.position - loop * d;
        }
        float f = static_cast<float>(local / d);
        // Loops with an odd index run back, so a yoyo of two loops ends on its start value.
        if (s.loopType == LoopType::Yoyo && static_cast<long>(loop) % 2 == 1) f = 1 - f;
        return f;
    }

    // Progress is stretched over the curve's own time span: for a curve from 0.5 to 1.5, progress
    // 0.5 reads it at 1.0.
    static float eased(const TweenState& s, float f) {
        if (!s.curve) return evaluate(s.ease, f);
        float start = s.curve->startTime();
        return s.curve->evaluate(start + f * (s.curve->endTime() - start));
    }

    // Does nothing before the start, as the driver has no start value to work from yet.
    static void apply(TweenState& s) {
        if (s.started) s.driver->apply(eased(s, progress(s)));
    }

    static void startIfNeeded(TweenState& s) {
        if (s.started) return;
        // Set before the driver runs, so a getter that reaches this tween again cannot start it
        // twice.
        s.started = true;
        s.driver->start();
    }

    // Handles stop matching at once, but the driver and callback stay in the slot until reap(),
    // since one of them may be the code that is running.
    void markDead(TweenState& s) {
        if (!s.alive) return;
        s.alive = false;
        ++s.generation;
        ++deadInOrder;
    }

    static void callOnComplete(TweenState& s) {
        if (!s.onComplete) return;
        auto fn = s.onComplete; // the callback may replace the tween's own callback
        fn();
    }

    // At the end playing forward: the last value, then onComplete (after death, for auto-kill ones).
    void finish(TweenState& s) {
        // An endless tween goes to the end of its current loop: with duration 2, position 5
        // becomes 6.
        s.position = finite(s) ? total(s) : (std::floor(s.position / s.duration) + 1) * s.duration;
        // An endless tween of zero duration gets no usable number from the division above.
        if (s.duration <= 0) s.position = 0;
        // Must precede apply(): it makes progress() read the position as the end of a loop, not
        // the start of the next.
        s.completed = true;
        apply(s);
        // The setter may have killed the tween, in which case onComplete is not called.
        if (!s.alive) return;
        // Cleared before the callback, so a restart() made from onComplete of a kept tween holds.
        s.playing = false;
        s.backwards = false;
        if (s.autoKill) markDead(s);
        callOnComplete(s);
    }

    // A plain kill leaves the value where it is and calls nothing. With `complete`, the tween
    // jumps to its end and onComplete runs, unless it already stands completed, so the callback is
    // not repeated.
    void kill(TweenState& s, bool complete) {
        if (!complete || s.completed) {
            markDead(s);
            return;
        }
        // A tween still in its delay must read its start first, or the final value would not be
        // applied.
        startIfNeeded(s);
        if (!s.alive) return;
        // Makes finish() kill the tween even if it was set to stay alive.
        s.autoKill = true;
        finish(s);
    }

    void advance(TweenState& s, double dt) {
        // With a time scale of 0, scaled tweens get dt = 0 and hold still, delay included.
        if (!s.playing || dt <= 0) return;
        // Running back skips the delay and stops at 0 with the tween still alive and no
        // onComplete.
        if (s.backwards) {
            s.position -= dt;
            if (s.position <= kEndSlack) {
                s.position = 0;
                s.playing = false;
            }
            apply(s);
            return;
        }
        if (s.delayLeft > 0) {
            s.delayLeft -= dt;
            if (s.delayLeft > kEndSlack) return;
            // With 0.010 s of delay left and a 0.016 s frame, the tween gets 0.006 s.
            dt = std::max(0.0, -s.delayLeft); // the rest of the frame counts towards the tween
            s.delayLeft = 0;
        }
        // Read only after the delay, so changes made to the target while waiting are taken into
        // account.
        startIfNeeded(s);
        if (!s.alive) return;
        s.position += dt;
        // Endless tweens do not finish here; only a completing kill ends them. For finite ones,
        // finish() drops the time past the end.
        if (finite(s) && s.position >= total(s) - kEndSlack)
            finish(s);
        else
            apply(s);
    }

    // Back to the start, delay included; the start value is shown at once if the tween has begun.
    static void toStart(TweenState& s, bool play) {
        // `started` is kept, so a restart begins from the value first read, not from where the
        // target stands now. Clearing `completed` lets onComplete run again at the next end.
        s.position = 0;
        s.delayLeft = s.delay;
        s.playing = play;
        s.backwards = false;
        s.completed = false;
        apply(s);
    }

    // Frees the slots of killed tweens; only between passes, so no callback of theirs is running.
    void reap() {
        if (deadInOrder == 0) return;
        // Resetting the slot releases the driver and callback. The remaining tweens keep their
        // creation order, and so their update order.
        std::erase_if(order, [this](uint32_t slot) {
            TweenState& s = slots[slot];
            if (s.alive) return false;
            uint32_t generation = s.generation;
            s = TweenState{};
            s.generation = generation;
            freeSlots.push_back(slot);
            return true;
        });
        deadInOrder = 0;
    }
};

} // namespace detail

// ---- drivers ----

namespace {

using detail::Driver;

template <class T> T mix(T a, T b, float t) {
    return lerp(a, b, t);
}
// Chosen over the template for rotations, which need spherical interpolation.
Quat mix(Quat a, Quat b, float t) {
    return slerp(a, b, t);
}

template <class T> struct ValueDriver final : Driver {
    std::function<T()> getter; // empty: `from` is fixed
    std::function<void(T)> setter;
    T from{}, to{};

    void start() override {
        if (getter) from = getter();
    }
    // The ends pass the stored values themselves, so the target lands on them without rounding
    // error.
    void apply(float p) override { setter(p == 1 ? to : p == 0 ? from : mix(from, to, p)); }
};

// `from` counts only when the getter is empty; otherwise start() overwrites it.
template <class T>
std::unique_ptr<Driver> valueDriver(std::function<T()> getter, std::function<void(T)> setter, T from, T to) {
    auto d = std::make_unique<ValueDriver<T>>();
    d->getter = std::move(getter);
    d->setter = std::move(setter);
    d->from = from;
    d->to = to;
    return d;
}

// A rotation whose forward axis points along `forward`, with its up axis as near world up as it can be.
Quat lookRotation(Vec3 forward) {
    // Builds right, up and forward axes as a rotation matrix, then converts it to a quaternion
    // stored x, y, z, w.
    Vec3 f = forward.normalized();
    Vec3 r = Vec3::up().cross(f);
    if (r.length() < 1e-6f) r = Vec3::right(); // looking straight up or down
    r = r.normalized();
    Vec3 u = f.cross(r);
    float trace = r.x + u.y + f.z;
    // Each branch divides by four times a component known to be large, which keeps the division
    // accurate. A positive trace means w is above 0.5; for forward +z the trace is 3, s is 4 and w
    // is 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        return Quat{(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s}.normalized();
    }
    if (r.x > u.y && r.x > f.z) {
        float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
        return Quat{0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s}.normalized();
    }
    // Facing -z comes here: right is -x, up is +y, s is 4, and the result is y = 1, a half turn
    // about the up axis.
    if (u.y > f.z) {
        float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
        return Quat{(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s}.normalized();
    }
    float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
    return Quat{(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s}.normalized();
}

// Draws its random numbers only in start() and plans the whole shake there; apply() merely
// interpolates. A restarted shake therefore repeats the same movement.
struct ShakeDriver final : Driver {
    Transform& target;
    Random& random;
    float duration;
    Vec3 strength;
    int vibrato;
    float randomness;
    bool snapping, fadeOut;
    Vec3 origin;
    std::vector<Vec3> offsets; // where each swing ends, relative to the origin; the last is zero
    std::vector<float> ends;   // progress at which each swing ends

    ShakeDriver(Transform& t, Random& r, float d, Vec3 s, int v, float rnd, bool snap, bool fade)
        : target(t), random(r), duration(d), strength{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)},
          vibrato(v), randomness(std::clamp(rnd, 0.0f, 180.0f)), snapping(snap), fadeOut(fade) {}

    void start() override {
        origin = target.localPosition();
        // At least one swing out and one back to the origin; two also keeps the fade below from
        // dividing by zero. Vibrato 10 over 0.5 s gives 5 swings.
        int swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
        planTiming(swings);
        float angle = random.range(0.0f, 360.0f);
        for (int i = 0; i < swings - 1; ++i) {
            // Each swing heads roughly back the way the last one came, turned a little out of the plane.
            if (i > 0) angle = angle - 180 + random.range(-randomness, randomness);
            Quat turn = Quat::axisAngle(Vec3::up(), random.range(-randomness, randomness));
            Vec3 dir = turn * Vec3{std::cos(angle * kDeg2Rad), std::sin(angle * kDeg2Rad), 0};
            // With 5 swings, the four that move outwards have sizes 1, 0.75, 0.5 and 0.25.
            float size = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(swings - 1) : 1;
            Vec3 offset{dir.x * strength.x * size, dir.y * strength.y * size, dir.z * strength.z * size};
            // Only the swing ends are rounded; positions between them stay fractional.
            if (snapping) offset = {std::round(offset.x), std::round(offset.y), std::round(offset.z)};
            offsets.push_back(offset);
        }
        offsets.push_back({});
    }

    // Fading swings also slow down: swing i takes time in proportion to i + 1.
    void planTiming(int swings) {
        // Three fading swings sum to 6 and end at 1/6, 1/2 and 1.
        float sum = 0;
        for (int i = 0; i < swings; ++i)
            sum += fadeOut ? static_cast<float>(i + 1) : 1;
        float at = 0;
        for (int i = 0; i < swings; ++i) {
            at += (fadeOut ? static_cast<float>(i + 1) : 1) / sum;
            ends.push_back(at);
        }
        // Removes the rounding error of the sum, so every progress below 1 falls inside a swing.
        ends.back() = 1;
    }

    void apply(float p) override {
        // The origin is set exactly at both ends, and also for an ease that overshoots them.
        if (p <= 0 || p >= 1) {
            target.setLocalPosition(origin);
            return;
        }
        // With ends 1/6, 1/2 and 1, progress 1/3 picks swing 1 and lies halfway between offsets 0
        // and 1.
        size_t k = std::upper_bound(ends.begin(), ends.end(), p) - ends.begin();
        k = std::min(k, ends.size() - 1);
        float begin = k == 0 ? 0 : ends[k - 1];
        Vec3 from = k == 0 ? Vec3{} : offsets[k - 1];
        // An absolute position: other changes to the local position during the shake are
        // overwritten.
        target.setLocalPosition(origin + lerp(from, offsets[k], (p - begin) / (ends[k] - begin)));
    }
};

// The path is built in start() because its first point is wherever the target stands by then.
struct PathDriver final : Driver {
    static constexpr float kLookAhead = 0.01f;

    Transform& target;
    bool local;
    std::vector<Vec3> waypoints;
    PathType type;
    bool orient;
    int resolution;
    std::optional<Path> path;

    PathDriver(Transform& t, bool l, std::vector<Vec3> w, PathType ty, bool o, int r)
        : target(t), local(l), waypoints(std::move(w)), type(ty), orient(o), resolution(r) {}

    Vec3 position() const { return local ? target.localPosition() : target.position(); }

    void start() override {
        std::vector<Vec3> points{position()};
        for (Vec3 w : waypoints)
            if (w != points.back()) points.push_back(w); // a repeated point would bend the curve at it
        path.emplace(std::move(points), type, resolution);
    }

    void apply(float p) override {
        // pointAt() clamps, so an ease that overshoots rests at the path's end instead of leaving
        // it.
        Vec3 at = path->pointAt(p);
        if (local)
            target.setLocalPosition(at);
        else
            target.setPosition(at);
        if (orient) face(p, at);
    }

    // Looks along the path a hundredth ahead, or back when that would pass the end: at 0.995 the
    // direction runs from 0.985 to 0.995. Where the two points coincide, the rotation is left as
    // it is.
    void face(float p, Vec3 at) {
        Vec3 dir =
            p + kLookAhead <= 1 ? path->pointAt(p + kLookAhead) - at : at - path->pointAt(p - kLookAhead);
        if (dir.length() < 1e-6f) return;
        if (local)
            target.setLocalRotation(lookRotation(dir));
        else
            target.setRotation(lookRotation(dir));
    }
};

} // namespace

// ---- handle ----

template <class F> void Tween::with(F&& fn) const {
    // The lock keeps the pool alive until fn returns. If the pool or the tween is gone, fn is
    // skipped, and setters can still be chained.
    auto pool = pool_.lock();
    if (!pool) return;
    if (detail::TweenState* s = pool->find(slot_, generation_)) fn(*pool, *s);
}

void Tween::kill(bool complete) {
    with([&](detail::TweenPool& p, detail::TweenState& s) { p.kill(s, complete); });
}

// Also true for a tween waiting in its delay, paused, or finished with auto-kill off.
bool Tween::isActive() const {
    bool active = false;
    with([&](detail::TweenPool&, detail::TweenState&) { active = true; });
    return active;
}

bool Tween::isPlaying() const {
    bool playing = false;
    with([&](detail::TweenPool&, detail::TweenState& s) { playing = s.playing; });
    return playing;
}

Tween& Tween::setEase(Ease ease) {
    with([&](detail::TweenPool&, detail::TweenState& s) {
        s.ease = ease;
        // A curve left in place would win over the new ease.
        s.curve.reset();
    });
    return *this;
}

Tween& Tween::setCurve(const AnimationCurve& curve) {
    with([&](detail::TweenPool&, detail::TweenState& s) { s.curve = curve; });
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    with([&](detail::TweenPool&, detail::TweenState& s) {
        s.delay = std::max(0.0f, seconds);
        // Once the tween has started, a new delay takes effect only at the next restart() or
        // rewind().
        if (!s.started) s.delayLeft = s.delay;
    });
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    with([&](detail::TweenPool&, detail::TweenState& s) {
        // Zero loops count as one, and any negative number means endless.
        s.loops = loops == 0 ? 1 : loops < 0 ? -1 : loops;
        s.loopType = type;
    });
    return *this;
}

Tween& Tween::setUpdateUnscaled(bool unscaled) {
    with([&](detail::TweenPool&, detail::TweenState& s) { s.unscaled = unscaled; });
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    with([&](detail::TweenPool&, detail::TweenState& s) { s.autoKill = autoKill; });
    return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
    with([&](detail::TweenPool&, detail::TweenState& s) { s.onComplete = std::move(fn); });
    return *this;
}

Tween& Tween::setLink(const GameObject& object) {
    with([&](detail::TweenPool&, detail::TweenState& s) { s.link = &object; });
    return *this;
}

void Tween::restart() {
    with([](detail::TweenPool& p, detail::TweenState& s) { p.toStart(s, true); });
}

// Leaves the tween paused at its start; playForward() then waits out the delay again.
void Tween::rewind() {
    with([](detail::TweenPool& p, detail::TweenState& s) { p.toStart(s, false); });
}

void Tween::playForward() {
    with([](detail::TweenPool&, detail::TweenState& s) {
        // A finished tween stays at its end; restart() or playBackwards() is needed to move it.
        if (s.completed) return;
        s.backwards = false;
        s.playing = true;
    });
}

void Tween::playBackwards() {
    with([](detail::TweenPool&, detail::TweenState& s) {
        s.backwards = true;
        s.completed = false;
        // At position 0 there is nothing to run back through.
        s.playing = s.position > 0;
    });
}

// ---- manager ----

Tweens::Tweens(Engine& engine) : pool_(std::make_shared<detail::TweenPool>(engine)) {}
Tweens::~Tweens() = default;

void Tweens::update() {
    detail::TweenPool& p = *pool_;
    if (p.updating) return; // a callback running a frame of its own would advance tweens twice
    p.updating = true;
    Time& time = p.engine.time();
    double scaled = time.deltaTime(), real = time.unscaledDeltaTime();
    // Tweens made during the pass are appended past `count` and wait for the next frame.
    size_t count = p.order.size();
    // Goes by index because callbacks may append to `order` and move its storage.
    for (size_t i = 0; i < count; ++i) {
        detail::TweenState& s = p.slots[p.order[i]];
        if (s.alive) p.advance(s, s.unscaled ? real : scaled);
    }
    p.updating = false;
    p.reap();
}

// Leaves values as they are and calls no onComplete. It only marks the tweens, so it can run in
// the middle of an update.
void Tweens::killLinked(const GameObject& o) {
    detail::TweenPool& p = *pool_;
    for (uint32_t slot : p.order) {
        detail::TweenState& s = p.slots[slot];
        if (s.alive && s.link == &o) p.markDead(s);
    }
}

size_t Tweens::activeCount() const {
    return pool_->order.size() - pool_->deadInOrder;
}

Tween Tweens::add(std::unique_ptr<detail::Driver> driver, float duration, const GameObject* link) {
    uint32_t slot = pool_->add(std::move(driver), duration, link);
    return Tween(pool_, slot, pool_->slots[slot].generation);
}

Tween Tweens::to(std::function<float()> getter, std::function<void(float)> setter, float end,
                 float duration) {
    // The 0 is a placeholder that the getter replaces when the tween starts; the overloads below
    // do the same.
    return add(valueDriver<float>(std::move(getter), std::move(setter), 0, end), duration, nullptr);
}

Tween Tweens::to(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration) {
    return add(valueDriver<Vec3>(std::move(getter), std::move(setter), {}, end), duration, nullptr);
}

Tween Tweens::to(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                 float duration) {
    return add(valueDriver<Color>(std::move(getter), std::move(setter), {}, end), duration, nullptr);
}

Tween Tweens::to(std::function<Quat()> getter, std::function<void(Quat)> setter, Quat end, float duration) {
    return add(valueDriver<Quat>(std::move(getter), std::move(setter), {}, end), duration, nullptr);
}

Tween Tweens::value(float from, float to, float duration, std::function<void(float)> setter) {
    // An empty getter keeps `from` fixed. The setter is not called until the first update that
    // moves the tween.
    return add(valueDriver<float>({}, std::move(setter), from, to), duration, nullptr);
}

Tween Tweens::move(Transform& t, Vec3 end, float duration) {
    // The lambdas hold a reference to the transform, so the tween must not run after it is gone;
    // the link to its game object lets killLinked() end it.
    return add(valueDriver<Vec3>([&t] { return t.position(); }, [&t](Vec3 p) { t.setPosition(p); }, {}, end),
               duration, &t.gameObject());
}

Tween Tweens::moveLocal(Transform& t, Vec3 end, float duration) {
    return add(valueDriver<Vec3>([&t] { return t.localPosition(); }, [&t](Vec3 p) { t.setLocalPosition(p); },
                                 {}, end),
               duration, &t.gameObject());
}

Tween Tweens::rotate(Transform& t, Vec3 eulerEnd, float duration) {
    // The angles become one orientation up front, so whole extra turns in them are lost.
    return add(valueDriver<Quat>([&t] { return t.rotation(); }, [&t](Quat q) { t.setRotation(q); }, {},
                                 Quat::euler(eulerEnd)),
               duration, &t.gameObject());
}

Tween Tweens::rotateLocal(Transform& t, Vec3 eulerEnd, float duration) {
    return add(valueDriver<Quat>([&t] { return t.localRotation(); }, [&t](Quat q) { t.setLocalRotation(q); },
                                 {}, Quat::euler(eulerEnd)),
               duration, &t.gameObject());
}

Tween Tweens::scale(Transform& t, Vec3 end, float duration) {
    return add(
        valueDriver<Vec3>([&t] { return t.localScale(); }, [&t](Vec3 s) { t.setLocalScale(s); }, {}, end),
        duration, &t.gameObject());
}

Tween Tweens::shakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    auto driver = std::make_unique<ShakeDriver>(t, pool_->engine.presentationRandom(), duration, strength,
                                                vibrato, randomness, snapping, fadeOut);
    // The driver plans its own timing and fading; the default ease would distort both.
    return add(std::move(driver), duration, &t.gameObject()).setEase(Ease::Linear);
}

Tween Tweens::shakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    return shakePosition(t, duration, Vec3{strength, strength, strength}, vibrato, randomness, snapping,
                         fadeOut);
}

Tween Tweens::path(Transform& t, std::vector<Vec3> waypoints, float duration, PathType type,
                   bool orientToPath, int resolution) {
    return add(std::make_unique<PathDriver>(t, false, std::move(waypoints), type, orientToPath, resolution),
               duration, &t.gameObject());
}

Tween Tweens::pathLocal(Transform& t, std::vector<Vec3> waypoints, float duration, PathType type,
                        bool orientToPath, int resolution) {
    // `true` makes the driver read and write local position, and local rotation when oriented; the
    // waypoints are then in the parent's space.
    return add(std::make_unique<PathDriver>(t, true, std::move(waypoints), type, orientToPath, resolution),
               duration, &t.gameObject());
}

} // namespace ok
