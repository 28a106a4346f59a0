#pragma once
// The player, match, menu and money sounds. Other components never play clips: they find the object
// tagged (and named) "effectSource" and call one of these operations. Several operations start the
// same clip a few times at once so it sounds louder; the jump and attack shouts refuse to re-trigger
// until a short guard routine has passed (game time).
#include <vector>

#include "platform/audio.hpp"
#include "platform/scene.hpp"
#include "presentation/presentation.hpp"

namespace ok {

// A re-trigger guard: closes the flag, waits in game time, opens it again. The flag belongs to the
// component that owns the routine, so it outlives the routine.
Routine closeSoundGuard(bool& available, float seconds);

// The sounds as operations, for scene bindings.
namespace effectControllerOps {
inline constexpr OperationName PlayClick{"effectController.PlayClick"};
inline constexpr OperationName PlayJump{"effectController.PlayJump"};
inline constexpr OperationName playJumpDown{"effectController.playJumpDown"};
inline constexpr OperationName playBoxRedAttack{"effectController.playBoxRedAttack"};
inline constexpr OperationName playBoxBlueAttack{"effectController.playBoxBlueAttack"};
inline constexpr OperationName playBoxRedPunchWhoosh2{"effectController.playBoxRedPunchWhoosh2"};
inline constexpr OperationName playBoxBluePunchWhoosh2{"effectController.playBoxBluePunchWhoosh2"};
inline constexpr OperationName playBoxRedHurt{"effectController.playBoxRedHurt"};
inline constexpr OperationName playBoxBlueHurt{"effectController.playBoxBlueHurt"};
inline constexpr OperationName PlaymacSonu{"effectController.PlaymacSonu"};
inline constexpr OperationName PlayhakemDudukKisa{"effectController.PlayhakemDudukKisa"};
inline constexpr OperationName PotayaCarpma{"effectController.PotayaCarpma"};
inline constexpr OperationName playPopInst{"effectController.playPopInst"};
inline constexpr OperationName playPopTake{"effectController.playPopTake"};
inline constexpr OperationName playMultiClick{"effectController.playMultiClick"};
inline constexpr OperationName bigwingold{"effectController.bigwingold"};
inline constexpr OperationName coin_spending{"effectController.coin_spending"};
inline constexpr OperationName unlockedform{"effectController.unlockedform"};
inline constexpr OperationName playJumpUp{"effectController.playJumpUp"};
inline constexpr OperationName PlaykafaPunch{"effectController.PlaykafaPunch"};
inline constexpr OperationName playPunch{"effectController.playPunch"};
inline constexpr OperationName playBoxPunchDry{"effectController.playBoxPunchDry"};
inline constexpr OperationName playBoxPunchWhoosh{"effectController.playBoxPunchWhoosh"};
} // namespace effectControllerOps

// The routines this component starts and stops by name.
namespace effectControllerRoutines {
inline constexpr RoutineName fixerJump{"fixerJump"};
inline constexpr RoutineName fixerAttackSoundRed{"fixerAttackSoundRed"};
inline constexpr RoutineName fixerAttackSoundBlue{"fixerAttackSoundBlue"};
} // namespace effectControllerRoutines

class effectController : public Effects {
  public:
    AudioClip Click;
    AudioClip Jump;
    AudioClip potayaCarpma;
    AudioClip bigwin;
    AudioClip cspend;
    AudioClip kafaPunch;
    AudioClip hakemDudukKisa;
    AudioClip hakemDudukMacSonu;
    AudioClip multiClick;
    AudioClip popInst;
    AudioClip popTake;
    AudioClip jumpDownSound;
    AudioClip swooshBacak1;

    std::vector<AudioClip> punchs;
    std::vector<AudioClip> BoxPunchsDry;
    std::vector<AudioClip> BoxPunchsWhoosh;
    std::vector<AudioClip> BoxPunchsWhoosh2;
    std::vector<AudioClip> BoxRedAttacking;
    std::vector<AudioClip> BoxRedHurt;
    std::vector<AudioClip> BoxBlueAttacking;
    std::vector<AudioClip> BoxBlueHurt;

    void awake() override;

    void PlayClick() override;
    void PlayJump() override;
    void playJumpDown() override;
    void playBoxRedAttack() override;
    void playBoxBlueAttack() override;
    void playBoxRedPunchWhoosh2() override;
    void playBoxBluePunchWhoosh2() override;
    void playBoxRedHurt() override;
    void playBoxBlueHurt() override;
    void PlaymacSonu() override;
    void PlayhakemDudukKisa() override;
    void PotayaCarpma() override;
    void playPopInst() override;
    void playPopTake() override;
    void playMultiClick();
    void bigwingold() override;
    void coin_spending() override;
    void unlockedform();
    void playJumpUp();
    void PlaykafaPunch();
    void playPunch();
    void playBoxPunchDry();
    void playBoxPunchWhoosh();

    // Guard state (open = may play), for tests and diagnostics.
    bool jumpAvailable() const { return isAvailableJump; }
    bool redAttackAvailable() const { return isAvailableAttackSoundRed; }
    bool blueAttackAvailable() const { return isAvailableAttackSoundBlue; }

  private:
    Routine fixerJump();
    Routine fixerAttackSoundRed(float seconds);
    Routine fixerAttackSoundBlue(float seconds);
    void play(const AudioClip& clip, int copies);
    // Plays one random entry of the list; returns it (empty when the list is).
    AudioClip playRandom(const std::vector<AudioClip>& list, int copies);
    void playAttack(const std::vector<AudioClip>& shouts, bool available, RoutineName guard);

    AudioSource* source_ = nullptr;
    bool isAvailableJump = true;
    bool isAvailableAttackSoundRed = true;
    bool isAvailableAttackSoundBlue = true;
};

} // namespace ok
