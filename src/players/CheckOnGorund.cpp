/*
 * Turns a leg's contacts with objects tagged "Ground" into foot flags on the PlayerController2
 * found in awake(). Enter and stay set the flag of the named leg, exit clears it. Enter also asks
 * the controller for its landing pause and completes the jump that jumpPhase() armed.
 */
#include "players/CheckOnGorund.hpp"

#include "platform/scene.hpp"
#include "players/PlayerController2.hpp"
#include "presentation/presentation.hpp"

namespace ok {

std::string CheckOnGorund::rootNameForTag(const std::string& tag) {
    if (tag == "player1_1") return "BluePlayer1";
    if (tag == "player1_2") return "BluePlayer2";
    if (tag == "player2_1") return "RedPlayer1";
    if (tag == "player2_2") return "RedPlayer2";
    return {};
}

void CheckOnGorund::awake() {
    std::string root = rootNameForTag(gameObject().tag());
    // An unknown tag leaves a thisParent set beforehand in place, and pc is then taken from that
    // object.
    if (!root.empty()) thisParent = find(root);
    pc = thisParent ? thisParent->getComponent<PlayerController2>() : nullptr;
}

bool CheckOnGorund::isGroundLegContact(const Collision& collision) const {
    // pc is tested here, so the callbacks and setLegFlag() can use it without a check of their
    // own.
    return isThisLeg && pc && collision.gameObject && collision.gameObject->compareTag("Ground");
}

void CheckOnGorund::setLegFlag(bool onGround) {
    if (thisLegName == "Left")
        pc->leftLegOnGround = onGround;
    else if (thisLegName == "Right")
        pc->rightLegOnGround = onGround;
}

void CheckOnGorund::onCollisionEnter(const Collision& collision) {
    if (!isGroundLegContact(collision)) return;
    setLegFlag(true);
    pc->balanceFlagFuncChanger();
    // Armed by the last jump: the first leg to land plays the landing sound, once per jump.
    if (pc->isOnGroundCertainlyFlag) {
        pc->isOnGroundCertainly = true;
        pc->isOnGroundCertainlyFlag = false;
        if (Effects* fx = effectsOf(*this)) fx->playJumpDown();
    }
}

void CheckOnGorund::onCollisionStay(const Collision& collision) {
    // Repeated during contact, so a foot that leaves one ground object while still on another gets
    // its flag back.
    if (isGroundLegContact(collision)) setLegFlag(true);
}

void CheckOnGorund::onCollisionExit(const Collision& collision) {
    if (isGroundLegContact(collision)) setLegFlag(false);
}

} // namespace ok
