#include "planar/areaEffector.hpp"

#include "platform/physics2d.hpp"

namespace ok {

namespace {
// A ball entering an armed side loses most of its speed, and the side rests for a second.
constexpr float kSlowDown = 3.6f;
constexpr double kRestSeconds = 1;
} // namespace

void areaEffector::start() {
    rightEffect = true;
    leftEffect = true;
    rightFirstHit_inNewRound = false;
    leftFirstHit_inNewRound = false;
}

areaEffector::Side areaEffector::side() {
    const std::string& name = gameObject().name();
    if (name == "areaEffectorRight") return {&rightEffect, &rightFirstHit_inNewRound};
    if (name == "areaEffectorLeft") return {&leftEffect, &leftFirstHit_inNewRound};
    return {nullptr, nullptr};
}

void areaEffector::onTriggerEnter2D(Collider2D& other) {
    if (other.gameObject().name() != "Top") return;
    Side s = side();
    if (!s.effect || !*s.effect) return;
    if (!*s.firstHit) {
        *s.firstHit = true; // the first entry only arms the side
        return;
    }
    startRoutine(effectPause(s.effect));
    if (RigidBody2D* ball = other.attachedRigidbody()) ball->setVelocity(ball->velocity() * (1 / kSlowDown));
}

Routine areaEffector::effectPause(bool* effect) {
    *effect = false;
    co_await wait(kRestSeconds);
    *effect = true;
}

} // namespace ok
