/*
 * Turns a forearm's contact with a forward's head into a knock-down. The collision handler sifts
 * the contact by part name, the jumping-keeper rule, head tag, shield flag and match state, in
 * that order. What passes goes to knockOut, which starts the fall, the shield, the other team's
 * goal routine and the effects. The shield routines raise and lower the flags that the handler
 * reads, so a second punch during the wait is dropped. The routines are started by name, so awake
 * must have defined them before the first hit.
 */
#include "players/yumrukScript.hpp"

#include "match/match.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "players/PlayerController2.hpp"
#include "presentation/presentation.hpp"

namespace ok {

namespace {
constexpr float kShieldSeconds = 5;
constexpr float kSmokeRise = 0.25f;
} // namespace

void yumrukScript::awake() {
    blue2 = find("BluePlayer2");
    red2 = find("RedPlayer2");
    blueShield = false;
    redShield = false;
    defineRoutine(yumrukScriptRoutines::blueShieldNum, &yumrukScript::blueShieldNum);
    defineRoutine(yumrukScriptRoutines::redShieldNum, &yumrukScript::redShieldNum);
}

bool yumrukScript::isForearm(const GameObject& other) {
    // Any player's forearm counts, its own forward's included.
    return other.name() == "LowerArm_Right_jnt" || other.name() == "LowerArm_Left_jnt";
}

// A keeper that jumps rises under the forwards crowding his goal: his forearms would knock them out
// at every press, so a jumping keeper's arms meet only the ball.
bool yumrukScript::jumpingKeeper(const GameObject& forearm) const {
    // This reads the match's keepersJump setting and the forearm's tag, not whether the keeper is
    // in the air at this moment. Without a match the answer is false.
    const Match* m = match();
    return m && m->keepersJump && (forearm.compareTag("player1_1") || forearm.compareTag("player2_1"));
}

Match* yumrukScript::match() const {
    return findComponent<Match>("MainObj");
}

// No match counts as closed, so a hit then does nothing, not even a fall or smoke.
bool yumrukScript::goalsOpen() const {
    Match* m = match();
    return m && m->canGoal && !m->gameEndFlag;
}

void yumrukScript::onCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !isForearm(*collision.gameObject)) return;
    if (jumpingKeeper(*collision.gameObject)) return;
    if (gameObject().compareTag("blue2Head")) {
        if (!blueShield && goalsOpen()) knockOut(true, collision);
    } else if (gameObject().compareTag("red2Head")) {
        if (!redShield && goalsOpen()) knockOut(false, collision);
    }
}

void yumrukScript::knockOut(bool blueForward, const Collision& collision) {
    log::debug(blueForward ? "Blue yere düş" : "Red yere düş");
    GameObject* forward = blueForward ? blue2 : red2;
    // A missing forward or controller skips just the fall; the shield, the goal and the effects
    // still follow.
    if (auto* pc = forward ? forward->getComponent<PlayerController2>() : nullptr) pc->yikilFunc();
    startRoutine(blueForward ? yumrukScriptRoutines::blueShieldNum : yumrukScriptRoutines::redShieldNum);
    // The other team scores (its goal routine, told it was a punch); the routine belongs to this head's
    // component.
    if (Match* m = match()) startRoutine(m->punchGoal_InFunction(blueForward ? Team::Red : Team::Blue));
    showSmoke(blueForward ? blue2head : red2head);
    showSpark(collision);
    shakeCamera();
}

Routine yumrukScript::blueShieldNum() {
    log::debug("Blue Shield Açıldı.");
    blueShield = true;
    co_await wait(kShieldSeconds);
    blueShield = false;
    log::debug("Blue Shield Kapandı.");
}

Routine yumrukScript::redShieldNum() {
    log::debug("Red Shield Açıldı.");
    redShield = true;
    co_await wait(kShieldSeconds);
    redShield = false;
    log::debug("Red Shield Kapandı.");
}

void yumrukScript::showSmoke(GameObject* head) {
    if (smokeObj.empty() || !head) return;
    GameObject& smoke = scene().instantiate(smokeObj, head->transform().position(), Quat::identity());
    smoke.setActive(true);
    smoke.transform().setParent(&head->transform());
    // The rise is added once the smoke is the head's child, so it starts 0.25 higher and then
    // moves with the head.
    Vec3 p = smoke.transform().position();
    smoke.transform().setPosition({p.x, p.y + kSmokeRise, p.z});
}

void yumrukScript::showSpark(const Collision& collision) {
    if (hitParticleObjs.empty() || collision.contacts.empty()) return;
    // The list's size is the upper end and must be left out of the draw: with three templates the
    // index runs from 0 to 2.
    const std::string& spark =
        hitParticleObjs[presentationRandom().range(0, static_cast<int>(hitParticleObjs.size()))];
    scene()
        .instantiate(spark, collision.contacts.front().point, Quat::axisAngle(Vec3::up(), 90))
        .setActive(true);
}

void yumrukScript::shakeCamera() {
    if (auto* camera = cameraShakeOf(*this)) camera->ShakeCam();
}

} // namespace ok
