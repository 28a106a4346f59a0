#pragma once
// What the rest of the game sees of the ball on "SoccerBall": whether it may score at all. The ball's
// rules, goal triggers and effectors are for their own folder and the scene builders.
#include "platform/scene.hpp"

namespace ok {

class Ball : public Component {
  public:
    bool goalEnable = true; // false in the menus and in penalty mode: nothing scores
};

} // namespace ok
