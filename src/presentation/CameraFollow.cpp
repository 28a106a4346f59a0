#include "presentation/CameraFollow.hpp"

#include <algorithm>
#include <cmath>

#include "platform/time.hpp"

namespace ok {

void CameraFollow::start() {
    ball_ = find("SoccerBall");
}

// An exponential approach in game time: smooth whatever the frame rate, and still while paused.
void CameraFollow::update() {
    if (!ball_) return;
    const float ballZ = ball_->transform().position().z;
    const float step = 1 - std::exp(-time().deltaTime() / followTime);
    for (View& v : views) {
        if (!v.camera) continue;
        v.pan += (std::clamp(ballZ, -v.panLimit, v.panLimit) - v.pan) * step;
        v.camera->transform().setLocalPosition(v.rest + Vec3{0, 0, v.pan});
    }
}

} // namespace ok
