#pragma once
// The ball's rules: speed caps and the minimum rolling speed every physics step, the shadow and the
// bounciness every frame, and on each contact who touched it, its sounds, the crit boosts, head
// knock-downs and the first-contact report to the computer opponent.
#include <optional>
#include <string>

#include "ball/ball.hpp"
#include "match/match.hpp"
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

// Whether a ball flying from `position` at `velocity` under `gravity` (m/s², downwards) crosses the
// defending team's goal mouth between its posts' heights: its path would enter that goal. Air drag
// and bounces are left out; the mouths are those of the normal-sized goals.
bool ballPathEntersGoal(Vec3 position, Vec3 velocity, Team defender, float gravity);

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
    void noteKeeperTouch(const std::string& tag);
    void judgeKeeperTouch();
    float gravity() const;
    void headHit(const GameObject& toucher);
    void reportFirstContact(const std::string& tag);
    void boostAlongAttack(Vec3 factors);
    void spinRandomly();
    GameObject* slotOfTag(const std::string& tag) const;
    void tellPowerUpsLastHit(const char* team);
    BallEffects* ballSounds() const;

    // The ball as the last physics step began, and the keeper whose touch during it met a ball bound
    // for his goal: the next step judges whether the touch turned it away (a save).
    Vec3 positionBeforeStep_;
    Vec3 velocityBeforeStep_;
    std::optional<Team> goalBoundKeeper_;
};

} // namespace ok
