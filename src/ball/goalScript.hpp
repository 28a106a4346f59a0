#pragma once
// The ball's goal detector: when the ball enters a goal or out-of-play trigger (known by its tag), it
// hands the event to the match controller, which owns the score and the restarts.
#include "platform/scene.hpp"

namespace ok {

class ballStart;
class Match;
class Player_AI;

class goalScript : public Component {
  public:
    void start() override;
    void onTriggerEnter(Collider& other) override;

  private:
    bool goalsOpen() const;
    bool outsOpen() const;
    void goalFollowUp();
    Routine pauseOpponent();

    ballStart* rules_ = nullptr;
    Match* main_ = nullptr;
};

} // namespace ok
