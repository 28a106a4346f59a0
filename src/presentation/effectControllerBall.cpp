/*
 * Plays the ball's sounds, one copy per call, through the AudioSource on its own object. Kick,
 * ground and hit each have their own flag, which closeSoundGuard closes for a while after the
 * sound; the other sounds play on each call. The hit guard has a fixed wait, while kick and ground
 * ask attackAwareWait, which reads the match. awake must run first, since it finds the source and
 * registers the routines by name.
 */
#include "presentation/effectControllerBall.hpp"

#include "match/match.hpp"
#include "platform/random.hpp"
#include "presentation/effectController.hpp"

namespace ok {

namespace {

// About one and a half frames at 60 frames a second, so contacts in neighbouring frames tend to
// give a single sound.
constexpr float kHitGuard = 0.025f;
constexpr float kAttackingGuard = 0.15f; // rapid touches during an attack each get their sound
constexpr float kCalmGuard = 1.f;

} // namespace

void effectControllerBall::awake() {
    source_ = gameObject().getComponent<AudioSource>();
    defineRoutine(effectControllerBallRoutines::fixerBallHit, &effectControllerBall::fixerBallHit);
    defineRoutine(effectControllerBallRoutines::fixerBallHit2, &effectControllerBall::fixerBallHit2);
    defineRoutine(effectControllerBallRoutines::fixerBallHit3, &effectControllerBall::fixerBallHit3);

    defineOperation(effectControllerBallOps::BallKickSound, &effectControllerBall::BallKickSound);
    defineOperation(effectControllerBallOps::PlayTopYereCarpma, &effectControllerBall::PlayTopYereCarpma);
    defineOperation(effectControllerBallOps::PlayTopDirek, &effectControllerBall::PlayTopDirek);
    defineOperation(effectControllerBallOps::PlayBasket, &effectControllerBall::PlayBasket);
    defineOperation(effectControllerBallOps::PlayBallHit, &effectControllerBall::PlayBallHit);
    defineOperation(effectControllerBallOps::MacBitti, &effectControllerBall::MacBitti);
    defineOperation(effectControllerBallOps::PotayaCarpma, &effectControllerBall::PotayaCarpma);
}

void effectControllerBall::play(const AudioClip& clip) {
    if (source_) source_->playOneShot(clip);
}

// Without a match the calm wait applies. The result is fixed when the guard starts: if an attack
// begins 0.2 s into a calm wait, the sound still stays closed for the remaining 0.8 s.
float effectControllerBall::attackAwareWait() const {
    bool attacking = m && (m->redttacking || m->blueAttacking);
    return attacking ? kAttackingGuard : kCalmGuard;
}

void effectControllerBall::BallKickSound() {
    if (!isAvailableBall2) return;
    play(ballShootSound);
    // Closes the kick flag alone, so a ground or hit sound can still follow at once.
    startRoutine(effectControllerBallRoutines::fixerBallHit2, attackAwareWait());
}

void effectControllerBall::PlayTopYereCarpma() {
    if (!isAvailableBall3) return;
    play(topYereCarma);
    startRoutine(effectControllerBallRoutines::fixerBallHit3, attackAwareWait());
}

void effectControllerBall::PlayBallHit() {
    if (!isAvailableBall) return;
    const AudioClip* hits[] = {&ballSek1, &ballSek2, &ballSek3};
    // The range must match the number of entries in hits, giving index 0, 1 or 2; a fourth clip
    // needs both changed.
    play(*hits[presentationRandom().range(0, 3)]);
    startRoutine(effectControllerBallRoutines::fixerBallHit);
}

void effectControllerBall::PlayTopDirek() {
    play(topDirek1);
}
void effectControllerBall::PlayBasket() {
    play(basket_);
}
void effectControllerBall::MacBitti() {
    play(macBitti);
}
void effectControllerBall::PotayaCarpma() {
    play(potayaCarpma);
}

Routine effectControllerBall::fixerBallHit() {
    return closeSoundGuard(isAvailableBall, kHitGuard);
}
Routine effectControllerBall::fixerBallHit2(float seconds) {
    return closeSoundGuard(isAvailableBall2, seconds);
}
Routine effectControllerBall::fixerBallHit3(float seconds) {
    return closeSoundGuard(isAvailableBall3, seconds);
}

} // namespace ok
