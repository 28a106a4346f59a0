#include "presentation/FPSDisplay.hpp"

#include "platform/renderer.hpp"

namespace ok {

namespace {
constexpr float kRandomness = 10; // degrees each swing may turn away from the reverse of the last
}

void FPSDisplay::ShakeCam() {
    shake(1.35f, 1, 12);
}

void FPSDisplay::ShakeCamDirek() {
    shake(0.2f, 0.5f, 6);
}

// A shake returns the rig to where it started. A goal and a knock-out can come within one shake, so
// the running one is finished first (which puts the rig back) and the new one starts from rest;
// otherwise the camera would stay off by the first shake's offset for good.
void FPSDisplay::shake(float duration, float strength, int vibrato) {
    shake_.kill(true);
    shake_ = scene().tweens().shakePosition(transform(), duration, Vec3{strength, strength, strength},
                                            vibrato, kRandomness, false);
}

Vec3 FPSDisplay::cameraPosition() const {
    if (auto* camera = gameObject().getComponentInChildren<Camera>()) return camera->transform().position();
    return transform().position();
}

void FPSDisplay::update() {
    if (soundSource) soundSource->transform().setPosition(cameraPosition());
}

} // namespace ok
