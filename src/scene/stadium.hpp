#pragma once
// The stadium around the pitch: the camera rig "Main Camera" with the three cameras, the sound anchor,
// the sun, two crowd stands in team colours that bob, ad boards, floodlights, a road behind the stands
// with two vehicles, a skyline, and the weather objects "rainObj" and "snowObj" (inactive until the
// match settings switch one on). Every stadium scene value lives in stadium.cpp.
#include "platform/scene.hpp"

namespace ok {

class crowdControl;

struct Stadium {
    GameObject* mainCamera = nullptr;  // "Main Camera": the rig, always active, carries FPSDisplay
    GameObject* cam1 = nullptr;        // the side view (active at start)
    GameObject* cam2 = nullptr;        // high and wide
    GameObject* cam3 = nullptr;        // low and close
    GameObject* soundSource = nullptr; // the sound anchor that follows the drawing camera
    GameObject* rainObj = nullptr;
    GameObject* snowObj = nullptr;
    crowdControl* crowd = nullptr; // on "PluginDeposu"
};

// Builds the stadium. Call inside the scene's build batch, after "PluginDeposu" exists (made here when
// it does not yet).
Stadium buildStadium(Scene& scene);

} // namespace ok
