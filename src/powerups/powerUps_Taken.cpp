/*
 * Turns the ball's entry into the trigger into a collected pickup. The sound and the burst come
 * first, whatever the spawner answers; only when collect() accepts the pickup is it destroyed and
 * are the observers told. A refused pickup stays in the scene.
 */
#include "powerups/powerUps_Taken.hpp"

#include "match/match.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "powerups/powerUps_.hpp"
#include "presentation/presentation.hpp"

namespace ok {

// Found at once: a pickup may meet the ball in the physics step before its first frame.
void powerUps_Taken::awake() {
    m = findComponent<Match>("MainObj");
    u = findComponent<powerUps_>("SoccerBall");
}

void powerUps_Taken::onTriggerEnter(Collider& other) {
    GameObject& ball = other.gameObject();
    if (ball.name() != "SoccerBall") return;
    log::debug("Ball triggered to powerup.");
    if (auto* fx = effectsOf(*this)) fx->playPopTake();
    showBurst(ball.transform().position());
    if (!u || !u->collect(thisPowerUp, gameObject().name())) return;
    // Copied before destroy(), so the observers get the name and team without needing the pickup.
    const PowerUpTaken taken{gameObject().name(), u->lastHit};
    scene().destroy(gameObject());
    for (auto& observer : u->takenObservers)
        observer(taken);
}

void powerUps_Taken::showBurst(Vec3 at) {
    if (!m || m->takenObj.empty() || !scene().hasPrefab(m->takenObj)) return;
    scene().instantiate(m->takenObj, at, Quat::identity()).setActive(true);
}

} // namespace ok
