/*
 * Overwrites lastTouchHadTag on each collision, with false when no object comes with it.
 */
#include "planar/HeadCollider.hpp"

namespace ok {

void HeadCollider::onCollisionEnter2D(const Collision2D& collision) {
    lastTouchHadTag = collision.gameObject && collision.gameObject->compareTag(tag);
}

} // namespace ok
