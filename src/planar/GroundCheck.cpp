/*
 * Turns trigger events from ground colliders into the parent controller's foot flags: enter and
 * stay set the flag isLeft picks, exit clears it.
 */
#include "planar/GroundCheck.hpp"

#include "planar/PlayerController.hpp"
#include "platform/physics2d.hpp"

namespace ok {

PlayerController* GroundCheck::controller() const {
    Transform* parent = transform().parent();
    return parent ? parent->gameObject().getComponent<PlayerController>() : nullptr;
}

void GroundCheck::setFoot(const Collider2D& other, bool down) {
    if (!other.gameObject().compareTag("Ground")) return;
    PlayerController* pc = controller();
    if (!pc) return;
    (isLeft ? pc->leftOnGround : pc->rightOnGround) = down;
}

void GroundCheck::onTriggerEnter2D(Collider2D& other) {
    setFoot(other, true);
}
// Repeats the set, so leaving one of two ground colliders clears the flag only until the next stay
// event.
void GroundCheck::onTriggerStay2D(Collider2D& other) {
    setFoot(other, true);
}
void GroundCheck::onTriggerExit2D(Collider2D& other) {
    setFoot(other, false);
}

} // namespace ok
