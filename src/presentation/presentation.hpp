#pragma once
// What the rest of the game reaches of presentation: the sounds (other components never play clips:
// they find the effects objects and call one of their operations), the camera shake and the crowd's
// speed. The full components are for their own folder and the scene builders.
#include "platform/names.hpp"
#include "platform/scene.hpp"

namespace ok {

// The player, match, menu and money sounds, on the object tagged "effectSource".
class Effects : public Component {
  public:
    virtual void PlayClick() = 0;
    virtual void PlayJump() = 0;
    virtual void playJumpDown() = 0;
    virtual void playBoxRedAttack() = 0;
    virtual void playBoxBlueAttack() = 0;
    virtual void playBoxRedPunchWhoosh2() = 0;
    virtual void playBoxBluePunchWhoosh2() = 0;
    virtual void playBoxRedHurt() = 0;
    virtual void playBoxBlueHurt() = 0;
    virtual void PlaymacSonu() = 0;
    virtual void PlayhakemDudukKisa() = 0;
    virtual void bigwingold() = 0;
    virtual void coin_spending() = 0;
    virtual void PotayaCarpma() = 0;
    virtual void playPopInst() = 0; // a power-up pickup appears
    virtual void playPopTake() = 0; // the ball collects a pickup
};

// The ball sounds, on the object tagged "effectSourceBall".
class BallEffects : public Component {
  public:
    virtual void BallKickSound() = 0;
    virtual void PlayTopYereCarpma() = 0;
    virtual void PlayTopDirek() = 0;
    virtual void PlayBasket() = 0;
    virtual void PlayBallHit() = 0;
};

// The shake of "Main Camera".
class CameraShake : public Component {
  public:
    // Strong shake: goals and knock-outs.
    virtual void ShakeCam() = 0;
};

// The two crowd stands on "PluginDeposu": a team's stand bobs fast while it celebrates.
class Crowds : public Component {
  public:
    float blueCrowdSpeed = 0.6f; // seconds per half-bob
    float redCrowdSpeed = 0.6f;
};

// The instant replay on "ReplayObj": the last seconds before a goal again, slowly, from a lower camera.
class InstantReplay : public Component {
  public:
    // Plays the seconds before a goal scored `secondsSinceGoal` of game time ago, and those since,
    // from the next frame on; the match stands still until it ends or a press skips it.
    virtual void playGoal(bool blueScored, float secondsSinceGoal) = 0;
    // Recording costs every physics step; with replays switched off nothing recorded is ever played.
    // Switched on again, a replay covers only what was recorded since.
    virtual void setRecording(bool on) = 0;
};

// Finders, from any component: null while the object is missing or inactive.
InstantReplay* instantReplayOf(const Component& from);
Effects* effectsOf(const Component& from);
BallEffects* ballEffectsOf(const Component& from);
CameraShake* cameraShakeOf(const Component& from);

} // namespace ok
