/*
 * Starts the next round for red when a left or right forearm joint hits this object, provided m is
 * set.
 */
#include "ball/bugScript.hpp"

#include "match/match.hpp"

namespace ok {

void bugScript::onCollisionEnter(const Collision& collision) {
    if (gameObject().name() != "bugControl" || !collision.gameObject || !m) return;
    const std::string& name = collision.gameObject->name();
    if (name == "LowerArm_Right_jnt" || name == "LowerArm_Left_jnt") m->nextRoundforRed();
}

} // namespace ok
