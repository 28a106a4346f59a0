#pragma once
// The ball's rules: speed caps and the minimum rolling speed every physics step, the shadow and the
// bounciness every frame, and on each contact who touched it, its sounds, the crit boosts, head
// knock-downs and the first-contact report to the computer opponent.
#include <string>

#include "ball/ball.hpp"
#include "platform/math.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"

namespace ok {

class BallEffects;
class Match;
class Opponent;
class PowerUps;

// The routines this component starts and stops by name.
namespace ballStartRoutines {
inline constexpr RoutineName ballMinZSyncNum{"ballMinZSyncNum"};
} // namespace ballStartRoutines

class ballStart : public Ball {
  public:
    std::string balllastHitTagName;
    bool ilkVurus = true;
    bool ilkCarpis = true;
    bool topYereCarpti = false;
    bool cezaSahasiIcinde = false;
    float maxBallYVelo = 12.5f;
    float maxBallZVelo = 12.5f;
    float minBallZVelo = 5.5f;
    float kafaPunchForce = 7;
    float ballShowTorque = 400;
    bool externalEffectsStriker = false;
    bool externalEffectsGK = true;
    float ballGamePlayMass = 1.25f;
    RigidBody* r = nullptr;
    Match* m = nullptr;
    Opponent* p = nullptr;
    PowerUps* u = nullptr;
    Vec3 gkCritShootVector;
    Vec3 strikerCritShootVector;
    Transform* _ballShadow = nullptr;
    GameObject* blue1 = nullptr;
    GameObject* blue2 = nullptr;
    GameObject* red1 = nullptr;
    GameObject* red2 = nullptr;
    PhysicMaterial* pmat = nullptr;
    bool ballMinZSync = true;
    bool ballCanMinZSync = true;

    // Suspends the minimum-speed rule for 0.2 s unless a suspension is already running.
    void ballMinZSyncFunc();
    // Hands the ball to scene bindings: no longer moved by physics.
    void startFade();
    Routine ballMinZSyncNum();

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onCollisionEnter(const Collision& collision) override;

  private:
    void applySpeedCaps();
    void applyMinimumSpeed();
    bool ballBetweenPlayers() const;
    void recordToucherTeam(const GameObject& toucher);
    void landOnGround();
    void strikerCritShot(const GameObject& toucher);
    void keeperClearance(const GameObject& toucher);
    void headHit(const GameObject& toucher);
    void reportFirstContact(const std::string& tag);
    void boostAlongAttack(Vec3 factors);
    void spinRandomly();
    GameObject* slotOfTag(const std::string& tag) const;
    void tellPowerUpsLastHit(const char* team);
    BallEffects* ballSounds() const;
};

} // namespace ok
