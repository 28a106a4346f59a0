#include "platform/time.hpp"

#include <algorithm>

namespace ok {

int Time::beginFrame(float unscaledDelta) {
    unscaledDelta = std::clamp(unscaledDelta, 0.0f, kMaximumDelta);
    ++frameCount_;
    unscaledDelta_ = unscaledDelta;
    unscaledTime_ += unscaledDelta;
    deltaTime_ = unscaledDelta * timeScale_;
    time_ += deltaTime_;
    accumulator_ += deltaTime_;
    int steps = 0;
    // A small tolerance keeps 1/60 s frames from drifting a step late through rounding.
    while (accumulator_ >= kFixedStep - 1e-7) {
        accumulator_ -= kFixedStep;
        ++steps;
    }
    if (accumulator_ < 0) accumulator_ = 0;
    return steps;
}

} // namespace ok
