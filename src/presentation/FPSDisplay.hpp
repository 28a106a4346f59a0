#pragma once
// Lives on "Main Camera": shakes the camera for goals and knock-outs, and keeps the sound anchor on
// the camera that is drawing.
//
// "Main Camera" is the rig that holds the game's three cameras, so a shake moves whichever one is
// active, and the rig stays findable by name whichever camera the player picked.
#include "platform/scene.hpp"
#include "platform/tween.hpp"
#include "presentation/presentation.hpp"

namespace ok {

class FPSDisplay : public CameraShake {
  public:
    GameObject* soundSource = nullptr; // kept at the camera's world position

    // Strong shake: goals and knock-outs.
    void ShakeCam() override;
    // Short light shake.
    void ShakeCamDirek();

    void update() override;

    // The world position of the camera that draws the scene: the active camera under the rig, else the
    // rig itself.
    Vec3 cameraPosition() const;

  private:
    void shake(float duration, float strength, int vibrato);

    Tween shake_;
};

} // namespace ok
