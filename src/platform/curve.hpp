#pragma once
// Keyframed animation curves, evaluated like the editors' curves that UI slides are drawn with: cubic
// Hermite segments between keys, each key with its own incoming and outgoing slope. Outside the key
// range the curve holds its first or last value; an empty curve is 0 everywhere.
#include <vector>

namespace ok {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key (value per unit time)
    float outTangent = 0; // slope leaving the key; an infinite one makes the segment a step
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // An S-shaped curve from (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1.
    static AnimationCurve constant(float t0, float t1, float v);

    // Inserts a key, keeping the keys ordered by time (a key at an existing time replaces it).
    void addKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    float evaluate(float time) const;

  private:
    std::vector<Keyframe> keys_;
};

} // namespace ok
