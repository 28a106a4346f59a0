/*
 * Keeps every frame in one flat array, objects_ poses to a slot. newest_ steps through the slots
 * and wraps, while count_ stops growing once the ring is full.
 */
#include "presentation/PoseRecording.hpp"

#include <cassert>

namespace ok {

void PoseRecording::reset(size_t objectCount, size_t capacity) {
    objects_ = objectCount;
    capacity_ = capacity;
    poses_.assign(objectCount * capacity, Pose{});
    poses_.shrink_to_fit();
    count_ = 0;
    newest_ = 0;
}

std::span<Pose> PoseRecording::beginFrame() {
    if (capacity_ == 0) return {};
    newest_ = count_ == 0 ? 0 : (newest_ + 1) % capacity_;
    if (count_ < capacity_) ++count_;
    return {poses_.data() + newest_ * objects_, objects_};
}

std::span<const Pose> PoseRecording::frameBack(size_t back) const {
    assert(back < count_);
    // Adding capacity_ first keeps the unsigned subtraction from wrapping: capacity 5, newest_ 1
    // and back 3 give slot 3.
    const size_t slot = (newest_ + capacity_ - back) % capacity_;
    return {poses_.data() + slot * objects_, objects_};
}

Pose blend(const Pose& a, const Pose& b, float t) {
    return {lerp(a.position, b.position, t), slerp(a.rotation, b.rotation, t)};
}

} // namespace ok
