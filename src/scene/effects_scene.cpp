// The sound objects of the game scene and every clip they play: the one place where sounds are
// chosen.
#include "scene/effects_scene.hpp"

#include <initializer_list>
#include <string>

#include "assets/sounds.hpp"
#include "platform/audio.hpp"
#include "presentation/effectController.hpp"
#include "presentation/effectControllerBall.hpp"

namespace ok {

namespace {

constexpr float kEffectsVolume = 1.f;
// Less than half the level of the effects, so that kicks and whistles stand out over the music.
constexpr float kMusicVolume = 0.45f;

// Loads one clip for each name and keeps the order, so the first name is at index 0.
std::vector<AudioClip> clips(std::initializer_list<const char*> names) {
    std::vector<AudioClip> out;
    for (const char* name : names)
        out.push_back(soundClip(name));
    return out;
}

// Sets the volume and leaves the other settings at their defaults; the music adds its own through
// the returned reference.
AudioSource& addSource(GameObject& object, float volume) {
    auto& source = object.addComponent<AudioSource>();
    source.volume = volume;
    return source;
}

// The source on this object has no clip of its own. The clips are held by effectController, which
// needs a sound in each field for the event it stands for.
void buildEffectSource(Scene& scene) {
    GameObject& object = scene.create("effectSource");
    object.setTag("effectSource");
    addSource(object, kEffectsVolume);
    auto& effects = object.addComponent<effectController>();
    effects.Click = soundClip("click");
    effects.Jump = soundClip("jump");
    effects.potayaCarpma = soundClip("launcherHit");
    effects.bigwin = soundClip("bigWin");
    effects.cspend = soundClip("coinSpend");
    effects.kafaPunch = soundClip("headPunch");
    effects.hakemDudukKisa = soundClip("whistleShort");
    effects.hakemDudukMacSonu = soundClip("whistleFinal");
    effects.multiClick = soundClip("multiClick");
    effects.popInst = soundClip("popAppear");
    effects.popTake = soundClip("popTake");
    effects.jumpDownSound = soundClip("landing");
    effects.swooshBacak1 = soundClip("legSwoosh");
    // From here on each field holds three variants of one sound instead of a single clip. Another
    // variant only needs its name in the braces, as the list takes any length.
    effects.punchs = clips({"punch1", "punch2", "punch3"});
    effects.BoxPunchsDry = clips({"punchDry1", "punchDry2", "punchDry3"});
    effects.BoxPunchsWhoosh = clips({"whoosh1", "whoosh2", "whoosh3"});
    effects.BoxPunchsWhoosh2 = clips({"whooshFast1", "whooshFast2", "whooshFast3"});
    effects.BoxRedAttacking = clips({"redShout1", "redShout2", "redShout3"});
    effects.BoxRedHurt = clips({"redHurt1", "redHurt2", "redHurt3"});
    effects.BoxBlueAttacking = clips({"blueShout1", "blueShout2", "blueShout3"});
    effects.BoxBlueHurt = clips({"blueHurt1", "blueHurt2", "blueHurt3"});
}

// The launcher sound is given to this controller as well as to effectController, so a new clip for
// it has to be set in both.
void buildBallEffectSource(Scene& scene, Match* matchController) {
    GameObject& object = scene.create("effectSourceBall");
    object.setTag("effectSourceBall");
    addSource(object, kEffectsVolume);
    auto& ball = object.addComponent<effectControllerBall>();
    ball.ballSek1 = soundClip("ballBounce1");
    ball.ballSek2 = soundClip("ballBounce2");
    ball.ballSek3 = soundClip("ballBounce3");
    ball.ballShootSound = soundClip("ballKick");
    ball.macBitti = soundClip("matchOver");
    ball.potayaCarpma = soundClip("launcherHit");
    ball.basket_ = soundClip("goalNet");
    ball.topDirek1 = soundClip("post");
    ball.topYereCarma = soundClip("ballGround");
    // Kept as a plain pointer and not checked here, so the match controller must outlive this
    // object.
    ball.m = matchController;
}

// No controller drives the music: the clip sits on the source itself, starts by itself and
// repeats.
void buildMusicSource(Scene& scene) {
    GameObject& object = scene.create("musicSource");
    auto& music = addSource(object, kMusicVolume);
    music.clip = soundClip("music");
    music.loop = true;
    music.playOnAwake = true;
}

} // namespace

// The three builders do not depend on each other; only the ball's sounds need the match
// controller.
void buildEffects(Scene& scene, Match* matchController) {
    buildEffectSource(scene);
    buildBallEffectSource(scene, matchController);
    buildMusicSource(scene);
}

} // namespace ok
