#pragma once
// The ball sounds, on the object tagged "effectSourceBall". The kick and ground sounds re-trigger at
// most once a second, or every 0.15 s while a team is attacking (the match controller's flags).
#include "platform/audio.hpp"
#include "platform/scene.hpp"

namespace ok {

class MainScript;

class effectControllerBall : public Component {
  public:
    AudioClip ballSek1;
    AudioClip ballSek2;
    AudioClip ballSek3;
    AudioClip ballShootSound;
    AudioClip macBitti;
    AudioClip potayaCarpma;
    AudioClip basket_;
    AudioClip topDirek1;
    AudioClip topYereCarma;
    MainScript* m = nullptr;

    void awake() override;

    void BallKickSound();
    void PlayTopYereCarpma();
    void PlayTopDirek();
    void PlayBasket();
    void PlayBallHit();
    void MacBitti();
    void PotayaCarpma();

    // Guard state (open = may play), for tests and diagnostics.
    bool hitAvailable() const { return isAvailableBall; }
    bool kickAvailable() const { return isAvailableBall2; }
    bool groundAvailable() const { return isAvailableBall3; }

  private:
    Routine fixerBallHit();
    Routine fixerBallHit2(float seconds);
    Routine fixerBallHit3(float seconds);
    void play(const AudioClip& clip);
    // The wait of the kick and ground guards: short while either team is attacking.
    float attackAwareWait() const;

    AudioSource* source_ = nullptr;
    bool isAvailableBall = true;
    bool isAvailableBall2 = true;
    bool isAvailableBall3 = true;
};

} // namespace ok
