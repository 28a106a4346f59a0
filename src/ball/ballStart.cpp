/*
 * Applies the ball's rules: speed limits, bounce, shadow, and what a touch by the ground, a post
 * or a player's body part sets off. Contacts and physics steps work in turn: onCollisionEnter may
 * note a keeper's touch of a goal-bound ball, and the next fixedUpdate judges it, caps the speed
 * and stores the path that later touches are compared with. The minimum speed along z waits until
 * the ball has landed and ilkVurus is cleared by a player's touch. Results go out to the match,
 * the opponent logic, the players and the power-up spawner.
 */
#include "ball/ballStart.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "match/match.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "players/players.hpp"
#include "powerups/powerups.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {

constexpr std::string_view kBlueKeeper = "player1_1";
constexpr std::string_view kBlueForward = "player1_2";
constexpr std::string_view kRedKeeper = "player2_1";
constexpr std::string_view kRedForward = "player2_2";

// Touches by these right-leg joints pause the minimum speed for a moment; other body parts leave
// it in force.
constexpr std::array<std::string_view, 4> kBlueKickingLegs = {
    "BluePlayer1UpperLeg_Right_jnt", "BluePlayer1LowerLeg_Right_jnt", "BluePlayer2UpperLeg_Right_jnt",
    "BluePlayer2LowerLeg_Right_jnt"};
constexpr std::array<std::string_view, 4> kRedKickingLegs = {
    "RedPlayer1UpperLeg_Right_jnt", "RedPlayer1LowerLeg_Right_jnt", "RedPlayer2UpperLeg_Right_jnt",
    "RedPlayer2LowerLeg_Right_jnt"};

// Penalty bands: near either goal the ball may roll as slowly as it likes.
constexpr float kPenaltyBandZ = 4.5f;
constexpr float kMaxSpin = 25;
constexpr float kShadowSlide = 0.65f;
constexpr float kShadowHeight = 0.02f;
// A ball hanging high and slow is about to drop: let it bounce livelier then.
constexpr float kHighBallHeight = 0.52f;
constexpr float kSlowRise = 1;
constexpr float kHighBounce = 0.98f;
constexpr float kNormalBounce = 0.86f;
// A keeper clears only while his forward is near enough to take up the ball.
constexpr float kKeeperReach = 5;
// The goal mouths of the normal-sized goals (the pitch's goals): their planes and heights.
constexpr float kBlueMouthZ = -7.49f, kRedMouthZ = 7.38f;
constexpr float kMouthBottom = 1.3f, kMouthTop = 3.2f;

bool isBlueTag(std::string_view tag) {
    return tag == kBlueKeeper || tag == kBlueForward;
}
bool isRedTag(std::string_view tag) {
    return tag == kRedKeeper || tag == kRedForward;
}
bool isPlayerTag(std::string_view tag) {
    return isBlueTag(tag) || isRedTag(tag);
}

template <size_t N> bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    for (auto n : names)
        if (n == name) return true;
    return false;
}

// Empty for forwards, the ground and everything else, so noteKeeperTouch can drop those contacts
// at once.
std::optional<Team> keeperTeam(std::string_view tag) {
    if (tag == kBlueKeeper) return Team::Blue;
    if (tag == kRedKeeper) return Team::Red;
    return std::nullopt;
}

Player* controllerOf(GameObject* player) {
    return player ? player->getComponent<Player>() : nullptr;
}

} // namespace

// The body is fetched here because start already sets its spin limit, and the routine is defined
// here so that ballMinZSyncFunc can start it by its id.
void ballStart::awake() {
    r = gameObject().getComponent<RigidBody>();
    defineRoutine(ballStartRoutines::ballMinZSyncNum, &ballStart::ballMinZSyncNum);
}

void ballStart::start() {
    m = findComponent<Match>("MainObj");
    p = findComponent<Opponent>("PluginDeposu");
    u = gameObject().getComponent<PowerUps>();
    if (r) r->setMaxAngularVelocity(kMaxSpin);
}

// A kick that comes while the flag is down starts no second pause, so quick touches don't stretch
// the 0.2 seconds.
void ballStart::ballMinZSyncFunc() {
    if (ballMinZSync) startRoutine(ballStartRoutines::ballMinZSyncNum);
}

Routine ballStart::ballMinZSyncNum() {
    ballMinZSync = false;
    co_await wait(0.2);
    ballMinZSync = true;
}

void ballStart::startFade() {
    if (r) r->setIsKinematic(true);
}

// ---- every physics step ----

bool ballPathEntersGoal(Vec3 position, Vec3 velocity, Team defender, float gravity) {
    const float mouthZ = defender == Team::Blue ? kBlueMouthZ : kRedMouthZ;
    const float towards = defender == Team::Blue ? -velocity.z : velocity.z;
    const float ahead = defender == Team::Blue ? position.z - mouthZ : mouthZ - position.z;
    // A ball moving away from the goal or already past its plane can't enter. The test also keeps
    // the division below from seeing zero.
    if (towards <= 0 || ahead < 0) return false;
    // Time to the mouth's plane at constant z speed, then the height of a free fall at that time.
    // With blue defending, z -5.49, z speed -10, height 2, no vertical speed and gravity 10: 2 /
    // 10 = 0.2 s, height 2 - 0.2 = 1.8, which lies between 1.3 and 3.2. Sideways position and
    // bounces on the way don't count.
    const float t = ahead / towards;
    const float height = position.y + velocity.y * t - 0.5f * gravity * t * t;
    return height >= kMouthBottom && height <= kMouthTop;
}

void ballStart::fixedUpdate() {
    if (!r) return;
    // Comes first, so the touch is judged by the velocity it left behind, before the caps below
    // can change it.
    judgeKeeperTouch();
    applySpeedCaps();
    positionBeforeStep_ = transform().position();
    velocityBeforeStep_ = r->velocity();
    ballCanMinZSync = ballBetweenPlayers();
    if (!topYereCarpti || ilkVurus || !ballCanMinZSync) return;
    applyMinimumSpeed();
}

// Only rising speed is capped on y, while z is capped both ways and x not at all. The velocity is
// read again before each test so that a later cap keeps what an earlier one wrote.
void ballStart::applySpeedCaps() {
    Vec3 v = r->velocity();
    if (v.y >= maxBallYVelo) r->setVelocity({v.x, maxBallYVelo, v.z});
    v = r->velocity();
    if (v.z >= maxBallZVelo) r->setVelocity({v.x, v.y, maxBallZVelo});
    v = r->velocity();
    if (v.z <= -maxBallZVelo) r->setVelocity({v.x, v.y, -maxBallZVelo});
}

// True when neither end of the line of players, measured along z, leaves the ball outside. Empty
// slots are skipped; with no players both flags stay true and the result is false. A ball level
// with a player counts as between, since it is neither ahead of nor behind him.
bool ballStart::ballBetweenPlayers() const {
    float z = transform().position().z;
    bool aheadOfAll = true, behindAll = true;
    for (GameObject* player : {blue1, blue2, red1, red2}) {
        if (!player) continue;
        float pz = player->transform().position().z;
        aheadOfAll = aheadOfAll && z > pz;
        behindAll = behindAll && z < pz;
    }
    return !(aheadOfAll || behindAll);
}

void ballStart::applyMinimumSpeed() {
    float z = transform().position().z;
    // Updated before the early return, so the flag is current even when the speed is left alone.
    cezaSahasiIcinde = z <= -kPenaltyBandZ || z >= kPenaltyBandZ;
    Vec3 v = r->velocity();
    if (std::fabs(v.z) > minBallZVelo || cezaSahasiIcinde || !ballMinZSync) return;
    // Keeps the direction of travel; a ball with exactly zero z speed takes the positive branch.
    r->setVelocity({v.x, v.y, v.z < 0 ? -minBallZVelo : minBallZVelo});
}

// ---- every frame ----

void ballStart::update() {
    Vec3 pos = transform().position();
    if (_ballShadow) {
        // The shadow slides further off as the ball rises: at height 2 it lies 1.3 lower on both x
        // and z, and at height 0 right under the ball.
        _ballShadow->setPosition({pos.x - kShadowSlide * pos.y, kShadowHeight, pos.z - kShadowSlide * pos.y});
        // A power-up grows or shrinks the ball; its shadow keeps its size.
        Vec3 size = transform().localScale();
        _ballShadow->setLocalScale({size.x, 1, size.z});
    }
    if (pmat && r) {
        // The speed test is signed, so a falling ball counts as slow. At height 1, a ball falling
        // at 6 gets 0.98, while one rising at 3 gets 0.86.
        bool highAndSlow = pos.y > kHighBallHeight && r->velocity().y < kSlowRise;
        pmat->bounciness = highAndSlow ? kHighBounce : kNormalBounce;
    }
}

// ---- contacts ----

void ballStart::onCollisionEnter(const Collision& collision) {
    // The tag tells which player or surface was touched, the name which body part. The order below
    // matters, as several steps read flags or the last tag before the end of this method changes
    // them.
    if (!collision.gameObject || !r) return;
    const GameObject& toucher = *collision.gameObject;
    const std::string& tag = toucher.tag();
    const std::string& name = toucher.name();

    recordToucherTeam(toucher);
    if (tag == "Ground") landOnGround();
    if (externalEffectsStriker) strikerCritShot(toucher);
    if (externalEffectsGK) keeperClearance(toucher);
    noteKeeperTouch(tag);
    if (isPlayerTag(tag) && ilkVurus) ilkVurus = false;
    auto* sounds = ballSounds();
    if (isPlayerTag(tag) && sounds) sounds->BallKickSound();
    if (tag == "kaleDirekUst" && sounds) {
        // Two overlapping plays: the crossbar rings louder than a single clip.
        sounds->PlayTopDirek();
        sounds->PlayTopDirek();
    }
    // Skipped while ilkCarpis is set, so the opening contact can't knock a player down.
    if (name == "Head_jnt" && !ilkCarpis) headHit(toucher);
    reportFirstContact(tag);
    // Cleared only after headHit and reportFirstContact have read it. A first bounce on the ground
    // uses it up too, and then no player's touch is reported as the first.
    if (name != "awwwwwww" && ilkCarpis) ilkCarpis = false;
    // Written last, because headHit needs the tag of the contact before this one.
    balllastHitTagName = tag;
}

BallEffects* ballStart::ballSounds() const {
    return ballEffectsOf(*this);
}

// Contacts with anything but a player leave lastHit as it was, so the credit stays with the last
// team to touch the ball.
void ballStart::recordToucherTeam(const GameObject& toucher) {
    const std::string& tag = toucher.tag();
    if (isBlueTag(tag)) {
        tellPowerUpsLastHit("blue");
        if (contains(kBlueKickingLegs, toucher.name())) ballMinZSyncFunc();
    } else if (isRedTag(tag)) {
        tellPowerUpsLastHit("red");
        if (contains(kRedKickingLegs, toucher.name())) ballMinZSyncFunc();
    }
}

// Power-ups read the last toucher's team from their spawner on this object.
void ballStart::tellPowerUpsLastHit(const char* team) {
    if (u) u->lastHit = team;
}

// Every landing plays the sound, but the switch to the playing mass happens only while
// topYereCarpti is unset. That flag also opens the way to the minimum speed in fixedUpdate.
void ballStart::landOnGround() {
    if (auto* sounds = ballSounds()) sounds->PlayTopYereCarpma();
    if (topYereCarpti) return;
    r->setMass(ballGamePlayMass);
    topYereCarpti = true;
}

// Blue attacks towards positive z and red towards negative z, so each comparison is mirrored. The
// forward must be shooting with his shot force enabled, not stunned, and have the ball in front of
// him.
void ballStart::strikerCritShot(const GameObject& toucher) {
    if (toucher.name() == "Head_jnt") return;
    const std::string& tag = toucher.tag();
    bool blue = tag == kBlueForward;
    if (!blue && tag != kRedForward) return;
    if (blue) log::debug("yo blue2");
    GameObject* forward = blue ? blue2 : red2;
    Player* c = controllerOf(forward);
    if (!c) return;
    float ballZ = transform().position().z, forwardZ = forward->transform().position().z;
    bool ahead = blue ? ballZ > forwardZ : ballZ < forwardZ;
    if (!c->shootForceEnableFlag || !c->isShootingNow || !ahead || c->isStunnedKafaPunch) return;
    float vz = r->velocity().z;
    // Only a ball already heading for the opponent's goal is boosted and reported to the player;
    // the random spin below follows in either case.
    if (blue ? vz > 0 : vz < 0) {
        boostAlongAttack(strikerCritShootVector);
        c->shootForceFuncChanger();
    }
    spinRandomly();
}

// Needs both of the team's slots filled, the ball in front of the touching body part, and the
// keeper behind his forward by no more than kKeeperReach in all. A blue keeper at z -6 with his
// forward at z -2, level otherwise, is 4 apart and may clear; with the forward at z 0 he may not.
void ballStart::keeperClearance(const GameObject& toucher) {
    const std::string& tag = toucher.tag();
    bool blue = tag == kBlueKeeper;
    if (!blue && tag != kRedKeeper) return;
    GameObject* keeper = blue ? blue1 : red1;
    GameObject* forward = blue ? blue2 : red2;
    if (!keeper || !forward) return;
    float ballZ = transform().position().z, partZ = toucher.transform().position().z;
    float keeperZ = keeper->transform().position().z, forwardZ = forward->transform().position().z;
    bool ballAhead = blue ? ballZ > partZ : ballZ < partZ;
    bool keeperBehind = blue ? keeperZ < forwardZ : keeperZ > forwardZ;
    float apart = (keeper->transform().position() - forward->transform().position()).length();
    if (!ballAhead || !keeperBehind || apart > kKeeperReach) return;
    log::debug(blue ? "yo blue1 gk" : "yo red1 gk");
    float vz = r->velocity().z;
    if (blue ? vz > 0 : vz < 0) {
        boostAlongAttack(gkCritShootVector);
        if (Player* c = controllerOf(keeper)) c->shootForceFuncChanger();
    }
}

// The path is judged from where the ball was as the step of the touch began, before the touch bent it.
void ballStart::noteKeeperTouch(const std::string& tag) {
    const std::optional<Team> keeper = keeperTeam(tag);
    // The first goal-bound touch holds until the next step judges it; another keeper's touch in
    // between doesn't replace it.
    if (!keeper || goalBoundKeeper_) return;
    if (ballPathEntersGoal(positionBeforeStep_, velocityBeforeStep_, *keeper, gravity()))
        goalBoundKeeper_ = keeper;
}

// A save is a path that led into the goal before the touch and no longer does after it. The
// pending keeper is cleared before the test, so one touch yields at most one event, whatever the
// outcome.
void ballStart::judgeKeeperTouch() {
    if (!goalBoundKeeper_) return;
    const Team keeper = *goalBoundKeeper_;
    goalBoundKeeper_.reset();
    if (!ballPathEntersGoal(transform().position(), r->velocity(), keeper, gravity()) && m)
        m->notify({MatchEvent::Kind::KeeperSave, keeper});
}

// Turned positive for downward pull, as ballPathEntersGoal subtracts it.
float ballStart::gravity() const {
    return -scene().physics().gravity().y;
}

// The vertical speed is made positive before scaling, so with a positive factor a dropping ball is
// lifted, while z keeps its direction. Velocity (1, -2, 4) with factors y 1.5 and z 2 becomes (1,
// 3, 8).
void ballStart::boostAlongAttack(Vec3 factors) {
    Vec3 v = r->velocity();
    r->setVelocity({v.x, std::fabs(v.y) * factors.y, v.z * factors.z});
}

// Each axis has its own draw, so the torque can point any way; the limit set in start bounds the
// resulting spin.
void ballStart::spinRandomly() {
    Random& rng = random();
    float x = rng.range(-ballShowTorque, ballShowTorque);
    float y = rng.range(-ballShowTorque, ballShowTorque);
    float z = rng.range(-ballShowTorque, ballShowTorque);
    r->addTorque({x, y, z}, ForceMode::Force);
}

GameObject* ballStart::slotOfTag(const std::string& tag) const {
    if (tag == kBlueKeeper) return blue1;
    if (tag == kBlueForward) return blue2;
    if (tag == kRedKeeper) return red1;
    if (tag == kRedForward) return red2;
    return nullptr;
}

void ballStart::headHit(const GameObject& head) {
    const std::string& tag = head.tag();
    GameObject* slot = slotOfTag(tag);
    if (!slot) return;
    // The previous contact must have been another player, teammate or opponent. A bounce on the
    // ground in between replaces the last tag, and the head is then hit without effect.
    bool fromOtherPlayer = isPlayerTag(balllastHitTagName) && balllastHitTagName != tag;
    if (!fromOtherPlayer || std::fabs(r->velocity().z) <= kafaPunchForce) return;
    if (Player* c = controllerOf(slot)) c->yikilFunc();
}

// Acts only when the touching team matches sira_Red: red while it is set, blue while it is not.
// The matching delay routine is stopped before the defence call, so that it doesn't run on beside
// it.
void ballStart::reportFirstContact(const std::string& tag) {
    if (!ilkCarpis || !m || !p) return;
    if (isRedTag(tag) && m->sira_Red) {
        p->stopRoutine(Player_AIRoutines::startDelay);
        p->defence_FirstRedAttack();
        log::debug("kırmızı ilk carpıs yaptı");
    } else if (isBlueTag(tag) && !m->sira_Red) {
        p->stopRoutine(Player_AIRoutines::startDelay_);
        p->defence_FirstRedAttack_();
        log::debug("mavi ilk carpıs yaptı");
    }
}

} // namespace ok
