#pragma once
// A shadow object under its owner: each frame it goes back to its place beside the owner and sits a
// little lower, so it stays on the ground however the owner turns.
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class DropShadow : public Component {
  public:
    Vec3 zeropos{-0.1f, 0.2f, 0}; // local offset from the owner

    static constexpr float kDrop = 0.1f; // along world up, after the offset

    void update() override;
};

} // namespace ok
