/*
 * Turns collisions with ground objects into a foot flag on the PlayerScript found through
 * getComponentInParent, set on enter and cleared on exit.
 */
#include "planar/LegGraundCheck.hpp"

#include "planar/PlayerScript.hpp"
#include "platform/physics2d.hpp"

namespace ok {

void LegGraundCheck::setFoot(const Collision2D& collision, bool down) {
    // The collider's own object is tested first; collision.gameObject serves only when there is no
    // collider.
    const GameObject* other = collision.collider ? &collision.collider->gameObject() : collision.gameObject;
    if (!other || !other->compareTag("ground")) return;
    PlayerScript* boxer = gameObject().getComponentInParent<PlayerScript>();
    if (!boxer) return;
    (LeftOrLeg ? boxer->leftFootOnGround : boxer->rightFootOnGround) = down;
}

void LegGraundCheck::onCollisionEnter2D(const Collision2D& collision) {
    setFoot(collision, true);
}
void LegGraundCheck::onCollisionExit2D(const Collision2D& collision) {
    setFoot(collision, false);
}

} // namespace ok
