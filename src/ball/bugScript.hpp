#pragma once
// Stuck-player guard: a player's forearm touching the "bugControl" object restarts the round.
#include "platform/scene.hpp"

namespace ok {

class Match;

class bugScript : public Component {
  public:
    Match* m = nullptr;

    void onCollisionEnter(const Collision& collision) override;
};

} // namespace ok
