/*
 * Launches the ball on contact and then locks itself until recharge() ends. A hit passes the
 * canShoot and name checks, plays the sound, pushes the ball, tints the sprite redColor and starts
 * the wait; recharge() then restores the tint and canShoot together.
 */
#include "planar/shooterShoot.hpp"

#include "platform/physics2d.hpp"
#include "platform/renderer.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {
constexpr Vec2 kLeftLaunch{260, 350};
constexpr Vec2 kRightLaunch{-260, 350};
// Four overlapping plays: the hoop rings loud.
constexpr int kHoopSoundCopies = 4;
constexpr double kRechargeSeconds = 1;
} // namespace

void shooterShoot::start() {
    canShoot = true;
    tint(greenColor);
}

void shooterShoot::tint(Color color) {
    Transform* sprite = transform().find("New Sprite");
    if (!sprite) return;
    if (auto* r = sprite->gameObject().getComponent<SpriteRenderer>()) r->color = color;
}

void shooterShoot::onCollisionEnter2D(const Collision2D& collision) {
    if (!canShoot || !collision.gameObject || collision.gameObject->name() != "Top") return;
    if (Effects* effects = effectsOf(*this))
        for (int i = 0; i < kHoopSoundCopies; ++i)
            effects->PotayaCarpma();
    // Falls back on the object's own body when the collision carries none.
    RigidBody2D* ball =
        collision.rigidbody ? collision.rigidbody : collision.gameObject->getComponent<RigidBody2D>();
    // Any name other than shooterLeft gets the right-hand launch, with x = -260.
    if (ball) ball->addForce(gameObject().name() == "shooterLeft" ? kLeftLaunch : kRightLaunch);
    tint(redColor);
    canShoot = false;
    startRoutine(recharge());
}

Routine shooterShoot::recharge() {
    co_await wait(kRechargeSeconds);
    tint(greenColor);
    canShoot = true;
}

} // namespace ok
