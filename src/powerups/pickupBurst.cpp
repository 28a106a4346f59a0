/*
 * Drives a short grow-and-fade by age: scale and alpha are worked out afresh from the saved start
 * values, not from the previous frame.
 */
#include "powerups/pickupBurst.hpp"

#include <algorithm>

#include "platform/renderer.hpp"
#include "platform/time.hpp"

namespace ok {

void pickupBurst::start() {
    baseScale_ = transform().localScale();
    if (auto* sprite = gameObject().getComponent<SpriteRenderer>()) baseAlpha_ = sprite->color.a;
    transform().setLocalScale(baseScale_ * startScale);
}

void pickupBurst::update() {
    age_ += time().deltaTime();
    // Leaving here also keeps a zero lifetime out of the division below.
    if (age_ >= lifetime) {
        scene().destroy(gameObject());
        return;
    }
    const float t = std::clamp(age_ / lifetime, 0.f, 1.f);
    // With the default values, halfway through gives 0.6 + 1.6 * 0.5 = 1.4 times the scale, at
    // half the alpha.
    transform().setLocalScale(baseScale_ * (startScale + (endScale - startScale) * t));
    if (auto* sprite = gameObject().getComponent<SpriteRenderer>()) sprite->color.a = baseAlpha_ * (1 - t);
}

} // namespace ok
