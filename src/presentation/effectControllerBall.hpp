#pragma once
// The ball sounds, on the object tagged "effectSourceBall". The kick and ground sounds re-trigger at
// most once a second, or every 0.15 s while a team is attacking (the match controller's flags).
#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "presentation/presentation.hpp"

namespace ok {

class Match;

// The sounds as operations, for scene bindings.
namespace effectControllerBallOps {
inline constexpr OperationName BallKickSound{"effectControllerBall.BallKickSound"};
inline constexpr OperationName PlayTopYereCarpma{"effectControllerBall.PlayTopYereCarpma"};
inline constexpr OperationName PlayTopDirek{"effectControllerBall.PlayTopDirek"};
inline constexpr OperationName PlayBasket{"effectControllerBall.PlayBasket"};
inline constexpr OperationName PlayBallHit{"effectControllerBall.PlayBallHit"};
inline constexpr OperationName MacBitti{"effectControllerBall.MacBitti"};
inline constexpr OperationName PotayaCarpma{"effectControllerBall.PotayaCarpma"};
} // namespace effectControllerBallOps

// The routines this component starts and stops by name.
namespace effectControllerBallRoutines {
inline constexpr RoutineName fixerBallHit{"fixerBallHit"};
inline constexpr RoutineName fixerBallHit2{"fixerBallHit2"};
inline constexpr RoutineName fixerBallHit3{"fixerBallHit3"};
} // namespace effectControllerBallRoutines

class effectControllerBall : public BallEffects {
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
    Match* m = nullptr;

    void awake() override;

    void BallKickSound() override;
    void PlayTopYereCarpma() override;
    void PlayTopDirek() override;
    void PlayBasket() override;
    void PlayBallHit() override;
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
