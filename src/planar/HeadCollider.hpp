#pragma once
// The planar boxer's head: it checks whether what it touches carries its own tag. Nothing acts on the
// answer; it is kept only so that it can be inspected.
#include <string>

#include "platform/scene.hpp"

namespace ok {

class HeadCollider : public Component {
  public:
    std::string tag;
    bool lastTouchHadTag = false;

    void onCollisionEnter2D(const Collision2D& collision) override;
};

} // namespace ok
