/*
 * Restores the local offset every frame, so the world-space drop never accumulates.
 */
#include "presentation/DropShadow.hpp"

namespace ok {

void DropShadow::update() {
    transform().setLocalPosition(zeropos);
    transform().setPosition(transform().position() - Vec3::up() * kDrop);
}

} // namespace ok
