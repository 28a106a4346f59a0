/*
 * Curves are built through addKey, the one place that writes keys_, so the keys stay sorted with a
 * single key per time. evaluate depends on that order: it binary-searches for the segment around a
 * time and passes its two keys to hermite.
 */
#include "platform/curve.hpp"

#include <algorithm>
#include <cmath>

namespace ok {

namespace {

// Slopes are per unit time while s runs from 0 to 1, hence the factor span. Flat keys (0, 0) and
// (1, 10) at time 0.25 give h01 = 0.15625, so 1.5625.
float hermite(const Keyframe& a, const Keyframe& b, float time) {
    float span = b.time - a.time;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * a.outTangent * span + h01 * b.value + h11 * b.inTangent * span;
}

bool earlier(const Keyframe& k, float time) {
    return k.time < time;
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys)
        addKey(k);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // With t0 == t1 the second key replaces the first, leaving one key worth v1.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
    return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

void AnimationCurve::addKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time, earlier);
    if (at != keys_.end() && at->time == key.time)
        *at = key;
    else
        keys_.insert(at, key);
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key later than `time`; the segment runs from the key before it.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The two range checks guarantee a key on both sides of the time.
    return hermite(*(next - 1), *next, time);
}

} // namespace ok
