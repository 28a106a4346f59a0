/*
 * Plays the match and menu sounds through one AudioSource, found on the component's own object. An
 * operation either plays a fixed clip through play or picks one from a list through playRandom.
 * Jump and the attack shouts also test a flag first, then start a guard routine that closes the
 * flag and later opens it again. awake has to run before the operations are used: it finds the
 * source and registers the names that startRoutine and the scene bindings go by.
 */
#include "presentation/effectController.hpp"

#include "platform/random.hpp"

namespace ok {

namespace {

// At 60 frames a second a frame lasts about 0.017 s, so this wait mainly drops repeated jump
// sounds within one frame.
constexpr float kJumpGuard = 0.01f;
constexpr float kAttackGuardTail = 0.05f; // after the shout itself, so two shouts never overlap

} // namespace

void effectController::awake() {
    // May be null when the object has no AudioSource; play tests for that.
    source_ = gameObject().getComponent<AudioSource>();
    // startRoutine finds a routine by its name, so each must be defined before the first sound
    // that starts it. The two attack routines take their wait as an argument, while fixerJump
    // takes none.
    defineRoutine(effectControllerRoutines::fixerJump, &effectController::fixerJump);
    defineRoutine(effectControllerRoutines::fixerAttackSoundRed, &effectController::fixerAttackSoundRed);
    defineRoutine(effectControllerRoutines::fixerAttackSoundBlue, &effectController::fixerAttackSoundBlue);

    // Ties the names in effectControllerOps to the methods, so a new operation needs a line here
    // as well as its name in the header.
    defineOperation(effectControllerOps::PlayClick, &effectController::PlayClick);
    defineOperation(effectControllerOps::PlayJump, &effectController::PlayJump);
    defineOperation(effectControllerOps::playJumpDown, &effectController::playJumpDown);
    defineOperation(effectControllerOps::playBoxRedAttack, &effectController::playBoxRedAttack);
    defineOperation(effectControllerOps::playBoxBlueAttack, &effectController::playBoxBlueAttack);
    defineOperation(effectControllerOps::playBoxRedPunchWhoosh2, &effectController::playBoxRedPunchWhoosh2);
    defineOperation(effectControllerOps::playBoxBluePunchWhoosh2, &effectController::playBoxBluePunchWhoosh2);
    defineOperation(effectControllerOps::playBoxRedHurt, &effectController::playBoxRedHurt);
    defineOperation(effectControllerOps::playBoxBlueHurt, &effectController::playBoxBlueHurt);
    defineOperation(effectControllerOps::PlaymacSonu, &effectController::PlaymacSonu);
    defineOperation(effectControllerOps::PlayhakemDudukKisa, &effectController::PlayhakemDudukKisa);
    defineOperation(effectControllerOps::PotayaCarpma, &effectController::PotayaCarpma);
    defineOperation(effectControllerOps::playPopInst, &effectController::playPopInst);
    defineOperation(effectControllerOps::playPopTake, &effectController::playPopTake);
    defineOperation(effectControllerOps::playMultiClick, &effectController::playMultiClick);
    defineOperation(effectControllerOps::bigwingold, &effectController::bigwingold);
    defineOperation(effectControllerOps::coin_spending, &effectController::coin_spending);
    defineOperation(effectControllerOps::unlockedform, &effectController::unlockedform);
    defineOperation(effectControllerOps::playJumpUp, &effectController::playJumpUp);
    defineOperation(effectControllerOps::PlaykafaPunch, &effectController::PlaykafaPunch);
    defineOperation(effectControllerOps::playPunch, &effectController::playPunch);
    defineOperation(effectControllerOps::playBoxPunchDry, &effectController::playBoxPunchDry);
    defineOperation(effectControllerOps::playBoxPunchWhoosh, &effectController::playBoxPunchWhoosh);
}

// Copies start in the same frame on the same source, which is what makes them sound louder.
void effectController::play(const AudioClip& clip, int copies) {
    // Without a source nothing is heard, yet callers carry on: PlayJump and playAttack still start
    // their guards.
    if (!source_) return;
    for (int i = 0; i < copies; ++i)
        source_->playOneShot(clip);
}

// The index runs from 0 to size - 1: with four clips, range(0, 4) has to yield 0 to 3. The empty
// list returns first because it has no valid index. The chosen clip is returned by value so that
// playAttack can read its length.
AudioClip effectController::playRandom(const std::vector<AudioClip>& list, int copies) {
    if (list.empty()) return {};
    const AudioClip& clip =
        list[static_cast<size_t>(presentationRandom().range(0, static_cast<int>(list.size())))];
    play(clip, copies);
    return clip;
}

// The guard must name the routine that closes the same flag the caller passes as available. That
// flag arrives by value, so this method can read it but not close it; the routine does that. The
// wait follows the shout picked: one of 0.8 s keeps the guard closed for 0.85 s.
void effectController::playAttack(const std::vector<AudioClip>& shouts, bool available, RoutineName guard) {
    // Leaving before startRoutine on an empty list keeps the guard open when nothing was played.
    if (!available || shouts.empty()) return;
    // The three copies start together, so one clip's length covers them all.
    AudioClip shout = playRandom(shouts, 3);
    startRoutine(guard, shout.length + kAttackGuardTail);
}

void effectController::PlayClick() {
    play(Click, 1);
}

void effectController::PlayJump() {
    if (!isAvailableJump) return;
    play(Jump, 1);
    // The flag is closed inside the routine, not here, and a call that finds it closed starts no
    // second routine.
    startRoutine(effectControllerRoutines::fixerJump);
}

void effectController::playJumpDown() {
    play(jumpDownSound, 1);
}

// Red and blue have separate flags and routines, so a shout from one side does not silence the
// other.
void effectController::playBoxRedAttack() {
    playAttack(BoxRedAttacking, isAvailableAttackSoundRed, effectControllerRoutines::fixerAttackSoundRed);
}

void effectController::playBoxBlueAttack() {
    playAttack(BoxBlueAttacking, isAvailableAttackSoundBlue, effectControllerRoutines::fixerAttackSoundBlue);
}

// The red and blue versions draw from the same list with the same number of copies, so changing
// BoxPunchsWhoosh2 alters both.
void effectController::playBoxRedPunchWhoosh2() {
    playRandom(BoxPunchsWhoosh2, 5);
}
void effectController::playBoxBluePunchWhoosh2() {
    playRandom(BoxPunchsWhoosh2, 5);
}
void effectController::playBoxRedHurt() {
    playRandom(BoxRedHurt, 4);
}
void effectController::playBoxBlueHurt() {
    playRandom(BoxBlueHurt, 4);
}
void effectController::PlaymacSonu() {
    play(hakemDudukMacSonu, 2);
}
void effectController::PlayhakemDudukKisa() {
    play(hakemDudukKisa, 1);
}
void effectController::PotayaCarpma() {
    play(potayaCarpma, 1);
}
void effectController::playPopInst() {
    play(popInst, 3);
}
void effectController::playPopTake() {
    play(popTake, 3);
}
void effectController::playMultiClick() {
    play(multiClick, 3);
}
void effectController::bigwingold() {
    play(bigwin, 1);
}
void effectController::coin_spending() {
    // Nine copies at once, the highest count used here.
    play(cspend, 9);
}
// Shares the bigwin clip with bigwingold, so replacing that clip changes both sounds.
void effectController::unlockedform() {
    play(bigwin, 1);
}
void effectController::playJumpUp() {
    play(swooshBacak1, 1);
}
void effectController::PlaykafaPunch() {
    play(kafaPunch, 1);
}
void effectController::playPunch() {
    playRandom(punchs, 3);
}
void effectController::playBoxPunchDry() {
    playRandom(BoxPunchsDry, 3);
}
void effectController::playBoxPunchWhoosh() {
    playRandom(BoxPunchsWhoosh, 3);
}

// The flag is held by reference across the wait, so it must be a member or something else that
// lasts as long, not a local of the caller.
Routine closeSoundGuard(bool& available, float seconds) {
    available = false;
    // The flag opens again once this wait is over, so a routine stopped midway leaves its sound
    // closed.
    co_await wait(seconds);
    available = true;
}

// This and the two below are plain functions without a co_await of their own: they hand back the
// routine made by closeSoundGuard, which refers to the component's member flag.
Routine effectController::fixerJump() {
    return closeSoundGuard(isAvailableJump, kJumpGuard);
}

// The seconds come from playAttack and are the shout's length plus kAttackGuardTail.
Routine effectController::fixerAttackSoundRed(float seconds) {
    return closeSoundGuard(isAvailableAttackSoundRed, seconds);
}

Routine effectController::fixerAttackSoundBlue(float seconds) {
    return closeSoundGuard(isAvailableAttackSoundBlue, seconds);
}

} // namespace ok
