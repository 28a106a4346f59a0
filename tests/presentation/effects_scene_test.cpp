/*
 * Builds the effect objects in a one-scene engine and checks that they can be looked up, that
 * their clips are registered sounds and that they play. The fixture registers the sounds, lets
 * buildEffects create the objects around a MainScript, then loads the scene and runs one frame, so
 * each test starts with the scene already going. The tests reach the components by tag or name and
 * compare their state with the one Audio object that the engine and the fixture share.
 */
#include <gtest/gtest.h>

#include <vector>

#include "assets/sounds.hpp"
#include "match/MainScript.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "presentation/effectController.hpp"
#include "presentation/effectControllerBall.hpp"
#include "scene/effects_scene.hpp"

using namespace ok;

namespace {

struct EffectsSceneTest : ::testing::Test {
    Engine engine;
    Audio audio;
    MainScript* match = nullptr;

    void SetUp() override {
        registerSounds(audio);
        engine.setAudio(&audio);
        engine.registerScene(0, "t", [this](Scene& s) {
            GameObject& main = s.create("MainObj");
            main.setActive(false); // its flags are all this test reads
            match = &main.addComponent<MainScript>();
            buildEffects(s, match);
        });
        engine.loadScene(0);
        engine.runFrame(1 / 60.f);
    }
    Scene& scene() { return engine.scene(); }
};

TEST_F(EffectsSceneTest, ObjectsAreFoundTheWayTheGameLooksForThem) {
    GameObject* byTag = scene().findWithTag("effectSource");
    ASSERT_NE(byTag, nullptr);
    EXPECT_EQ(scene().find("effectSource"), byTag);
    EXPECT_NE(byTag->getComponent<effectController>(), nullptr);
    EXPECT_NE(byTag->getComponent<AudioSource>(), nullptr);
    GameObject* ball = scene().findWithTag("effectSourceBall");
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->getComponent<effectControllerBall>(), nullptr);
    EXPECT_NE(ball->getComponent<AudioSource>(), nullptr);
    // The ball's controller has to hold the very MainScript handed to buildEffects, so this
    // compares pointers, not contents.
    EXPECT_EQ(ball->getComponent<effectControllerBall>()->m, match);
    ASSERT_NE(scene().find("musicSource"), nullptr);
}

TEST_F(EffectsSceneTest, EveryClipOfTheSceneIsASynthesisedSound) {
    auto* fx = scene().findWithTag("effectSource")->getComponent<effectController>();
    auto* ball = scene().findWithTag("effectSourceBall")->getComponent<effectControllerBall>();
    std::vector<AudioClip> clips = {fx->Click,
                                    fx->Jump,
                                    fx->potayaCarpma,
                                    fx->bigwin,
                                    fx->cspend,
                                    fx->kafaPunch,
                                    fx->hakemDudukKisa,
                                    fx->hakemDudukMacSonu,
                                    fx->multiClick,
                                    fx->popInst,
                                    fx->popTake,
                                    fx->jumpDownSound,
                                    fx->swooshBacak1,
                                    ball->ballSek1,
                                    ball->ballSek2,
                                    ball->ballSek3,
                                    ball->ballShootSound,
                                    ball->macBitti,
                                    ball->potayaCarpma,
                                    ball->basket_,
                                    ball->topDirek1,
                                    ball->topYereCarma};
    // Each list is checked for being empty on its own, because appending an empty list to clips
    // would leave no trace in the loop below.
    for (auto* list : {&fx->punchs, &fx->BoxPunchsDry, &fx->BoxPunchsWhoosh, &fx->BoxPunchsWhoosh2,
                       &fx->BoxRedAttacking, &fx->BoxRedHurt, &fx->BoxBlueAttacking, &fx->BoxBlueHurt}) {
        EXPECT_FALSE(list->empty());
        clips.insert(clips.end(), list->begin(), list->end());
    }
    for (const AudioClip& clip : clips) {
        // An empty clip ends the test here, before its name is used for the two lookups.
        ASSERT_FALSE(clip.empty());
        EXPECT_TRUE(audio.hasClip(clip.name)) << clip.name;
        EXPECT_FLOAT_EQ(clip.length, audio.clipLength(clip.name)) << clip.name;
    }
}

TEST_F(EffectsSceneTest, MusicStartsWithTheSceneAndFollowsItsSource) {
    EXPECT_EQ(audio.music(), "music");
    auto* music = scene().find("musicSource")->getComponent<AudioSource>();
    // No frame runs between a switch and the check after it, so the music has to stop and restart
    // within setEnabled itself.
    music->setEnabled(false); // the music switch of the settings
    EXPECT_TRUE(audio.music().empty());
    music->setEnabled(true);
    EXPECT_EQ(audio.music(), "music");
}

TEST_F(EffectsSceneTest, TheBuiltComponentsPlayThroughTheirSources) {
    scene().findWithTag("effectSource")->getComponent<effectController>()->coin_spending();
    scene().findWithTag("effectSourceBall")->getComponent<effectControllerBall>()->BallKickSound();
    // One coin_spending call accounts for nine plays of the same clip, while a kick gives one.
    // Both counts are read without another frame, so plays spread over later frames would not be
    // counted.
    EXPECT_EQ(audio.playCount("coinSpend"), 9);
    EXPECT_EQ(audio.playCount("ballKick"), 1);
}

} // namespace
