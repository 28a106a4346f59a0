#pragma once
// The player, match, menu and money sounds. Other components never play clips: they find the object
// tagged (and named) "effectSource" and call one of these operations. Several operations start the
// same clip a few times at once so it sounds louder; the jump and attack shouts refuse to re-trigger
// until a short guard routine has passed (game time).
#include <vector>

#include "platform/audio.hpp"
#include "platform/scene.hpp"

namespace ok {

// A re-trigger guard: closes the flag, waits in game time, opens it again. The flag belongs to the
// component that owns the routine, so it outlives the routine.
Routine closeSoundGuard(bool& available, float seconds);

class effectController : public Component {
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

    void PlayClick();
    void PlayJump();
    void playJumpDown();
    void playBoxRedAttack();
    void playBoxBlueAttack();
    void playBoxRedPunchWhoosh2();
    void playBoxBluePunchWhoosh2();
    void playBoxRedHurt();
    void playBoxBlueHurt();
    void PlaymacSonu();
    void PlayhakemDudukKisa();
    void PotayaCarpma();
    void playPopInst();
    void playPopTake();
    void playMultiClick();
    void bigwingold();
    void coin_spending();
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
    void playAttack(const std::vector<AudioClip>& shouts, bool available, const char* guard);

    AudioSource* source_ = nullptr;
    bool isAvailableJump = true;
    bool isAvailableAttackSoundRed = true;
    bool isAvailableAttackSoundBlue = true;
};

} // namespace ok
