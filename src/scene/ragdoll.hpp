#pragma once
// Builds one ragdoll player of the game scene: the root body "BluePlayer1", "BluePlayer2", "RedPlayer1"
// or "RedPlayer2" with its controller, the head "Head_jnt", upper and lower arms (on character joints
// for a forward, held still as parts of a keeper's body), upper and lower legs as parts of the body, a
// ground sensor on each lower leg, the forward's head component, the outfit mesh "Base_mesh" and the
// shadow "playerShadow_". Every player scene value (sizes, masses, joint limits, balance windows,
// jump factors, speed caps) lives in ragdoll.cpp.
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace ok {

class ProgressBar;

struct RagdollSpec {
    std::string rootName;                  // fixes team and role
    Vec3 position;                         // the root's position (hip height); see kickOffPosition()
    GameObject* ball = nullptr;            // the ball; "SoccerBall" in the scene when left empty
    ProgressBar* energyBar = nullptr;      // forwards only: the energy bar widget
    std::string smokePrefab;               // forwards only: smoke on a knocked-out head
    std::vector<std::string> sparkPrefabs; // forwards only: sparks at a punch hit
};

// Where each player stands at the start: forwards at (0, 0.36, -+3), keepers in front of their goals.
Vec3 kickOffPosition(const std::string& rootName);

// The request for one slot, with the slot's start position and everything else left to the scene's defaults.
RagdollSpec ragdollSpecFor(const std::string& rootName);

// Builds the player and returns its root. Forwards' head components are wired to both forwards' heads
// as soon as both exist, so the order of the four calls does not matter.
GameObject& buildRagdoll(Scene& scene, const RagdollSpec& wanted);

} // namespace ok
