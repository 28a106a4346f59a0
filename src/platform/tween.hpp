#pragma once
// Tweens: values driven from where they are to a target over a time, once a frame, after routines.
//
// Rules the game relies on:
// - A tween reads its start value (getter, transform) when it starts playing: at its first advance
//   after its delay, not when it is made.
// - Tweens advance in creation order. One made while tweens are advancing (from a setter or an
//   onComplete) gets its first advance in the next frame; one made elsewhere in a frame gets that
//   frame's advance, with the frame's full delta.
// - At the end the setter receives the exact end value (when the ease ends at 1, as every Ease does).
// - A finished tween is killed unless setAutoKill(false) keeps it for restart, rewind or playing
//   backwards. Killing is safe from inside any callback; handles to dead tweens are no-ops, and so are
//   handles that outlive their scene's tweens.
// - Transform tweens are linked to the transform's object, so they die when it is destroyed.
// - The default ease is OutQuad (kDefaultEase); shakes use Linear so that vibrato stays per second.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/curve.hpp"
#include "platform/math.hpp"

namespace ok {

class Engine;
class GameObject;
class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, InBack, OutBack, InOutBack, OutBounce };
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for linear progress t; 0 maps to exactly 0 and 1 to exactly 1 (the Back eases pass
// beyond both ends in between).
float evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };
enum class PathType { Linear, CatmullRom };

// A polyline or Catmull-Rom curve through every point, walked at an even speed: `pointAt(f)` is the
// point a fraction f of the path's length from the start, measured on `resolution` samples a segment.
class Path {
  public:
    Path(std::vector<Vec3> points, PathType type, int resolution = 10);
    Vec3 pointAt(float fraction) const;
    float length() const { return lengths_.empty() ? 0 : lengths_.back(); }
    // The fraction at which the path passes through points[i].
    float fractionAt(size_t pointIndex) const;

  private:
    Vec3 curvePoint(float u) const; // u in [0, segments]: segment index plus the position inside it
    Vec3 controlPoint(long i) const;

    std::vector<Vec3> points_;
    PathType type_;
    int samplesPerSegment_;
    std::vector<float> lengths_; // path length up to each sample
};

namespace detail {
struct TweenPool;
struct Driver;
} // namespace detail

// A handle to one tween. Cheap to copy; empty, killed and finished handles do nothing when used.
class Tween {
  public:
    Tween() = default;

    void kill(bool complete = false); // complete: jump to the end and call onComplete first
    bool isActive() const;            // not killed (a finished keep-alive tween is still active)
    bool isPlaying() const;           // active, and running (its delay included) rather than paused

    Tween& setEase(Ease ease);
    Tween& setCurve(const AnimationCurve& curve);                  // eases by the curve over its key range
    Tween& setDelay(float seconds);                                // before the first play only
    Tween& setLoops(int loops, LoopType type = LoopType::Restart); // -1 repeats forever
    Tween& setUpdateUnscaled(bool unscaled); // real time: runs while the time scale is 0
    Tween& setAutoKill(bool autoKill);
    Tween& onComplete(std::function<void()> fn);
    Tween& setLink(const GameObject& object);

    // For keep-alive tweens (setAutoKill(false)).
    void restart();       // back to the start (delay included) and play forward
    void rewind();        // back to the start (delay included) and pause
    void playForward();   // from where it is towards the end
    void playBackwards(); // from where it is towards the start; pauses there

  private:
    friend class Tweens;
    Tween(std::weak_ptr<detail::TweenPool> pool, uint32_t slot, uint32_t generation)
        : pool_(std::move(pool)), slot_(slot), generation_(generation) {}
    template <class F> void with(F&& fn) const;

    std::weak_ptr<detail::TweenPool> pool_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class Tweens {
  public:
    explicit Tweens(Engine& engine);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    void update();                        // once a frame, after routines
    void killLinked(const GameObject& o); // the object is being destroyed
    size_t activeCount() const;

    // From the getter's value at the start to `end`.
    Tween to(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    Tween to(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
    Tween to(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
    Tween to(std::function<Quat()> getter, std::function<void(Quat)> setter, Quat end,
             float duration); // slerp
    // From `from` to `to`, whatever the setter's target holds.
    Tween value(float from, float to, float duration, std::function<void(float)> setter);

    Tween move(Transform& t, Vec3 end, float duration);
    Tween moveLocal(Transform& t, Vec3 end, float duration);
    Tween rotate(Transform& t, Vec3 eulerEnd, float duration); // the shortest turn to that rotation
    Tween rotateLocal(Transform& t, Vec3 eulerEnd, float duration);
    Tween scale(Transform& t, Vec3 end, float duration); // local scale

    // Shakes the local position around where it starts and puts it back there at the end. Each
    // offset stays within `strength` on every axis. `vibrato`: swings a second; `randomness`: degrees
    // (0 to 180) by which each swing may turn away from the reverse of the previous one; `snapping`:
    // offsets in whole units; `fadeOut`: swings shrink towards the end. The swings draw from the
    // presentation stream: a shake is a look, and the camera is all that shakes.
    Tween shakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                        bool snapping = false, bool fadeOut = true);
    Tween shakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                        bool snapping = false, bool fadeOut = true);

    // From the position at the start through every waypoint, at an even speed. `orientToPath` turns the
    // object to face along the path (forward along it, up as near world up as it can be).
    Tween path(Transform& t, std::vector<Vec3> waypoints, float duration,
               PathType type = PathType::CatmullRom, bool orientToPath = false, int resolution = 10);
    Tween pathLocal(Transform& t, std::vector<Vec3> waypoints, float duration,
                    PathType type = PathType::CatmullRom, bool orientToPath = false, int resolution = 10);

  private:
    Tween add(std::unique_ptr<detail::Driver> driver, float duration, const GameObject* link);

    std::shared_ptr<detail::TweenPool> pool_;
};

} // namespace ok
