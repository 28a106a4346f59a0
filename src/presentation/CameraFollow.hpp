#pragma once
// Lives on "Main Camera": pans the rig's cameras along the pitch after the ball, gently. Close enough
// to read the players, no view holds both goals, so each camera keeps to a range along the pitch in
// which its frame never passes the goals: when play comes near a goal, that goal and its keeper are
// in view. It reads only the ball's position and moves only cameras, so it never changes a match.
#include <vector>

#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class CameraFollow : public Component {
  public:
    struct View {
        GameObject* camera = nullptr;
        Vec3 rest;          // local position at the middle of the pitch
        float panLimit = 0; // farthest it moves either way along z
        float pan = 0;      // where it is now, from `rest`
    };
    std::vector<View> views; // every camera of the rig, active or not, so a switch shows the same play
    float followTime = 0.9f; // game seconds to cover about two thirds of the way to the ball

    void start() override;
    void update() override;

  private:
    GameObject* ball_ = nullptr;
};

} // namespace ok
