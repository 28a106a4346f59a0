#pragma once
// The poses of a fixed list of objects, one frame of them a physics step, in a ring that keeps the
// newest `capacity` frames: the oldest frame is overwritten, and nothing is allocated after reset().
#include <cstddef>
#include <span>
#include <vector>

#include "platform/draw_override.hpp"

namespace ok {

class PoseRecording {
  public:
    void reset(size_t objectCount, size_t capacity);
    void clear() { count_ = 0; }

    // The slot of a new newest frame, to fill with one pose an object in list order.
    std::span<Pose> beginFrame();

    size_t frames() const { return count_; }
    size_t capacity() const { return capacity_; }
    size_t objectCount() const { return objects_; }
    // The frame `back` frames before the newest (0 is the newest); back < frames().
    std::span<const Pose> frameBack(size_t back) const;
    size_t bytes() const { return poses_.capacity() * sizeof(Pose); }

  private:
    std::vector<Pose> poses_;
    size_t objects_ = 0;
    size_t capacity_ = 0;
    size_t count_ = 0;
    size_t newest_ = 0; // ring slot of the newest frame
};

// A pose between two recorded ones: positions straight between them, turns along the shorter arc.
Pose blend(const Pose& a, const Pose& b, float t);

} // namespace ok
