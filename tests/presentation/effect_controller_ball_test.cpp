/*
 * Checks which ball sounds are heard when calls follow each other closely. The fixture builds a
 * scene with a ball controller, its audio source and a match controller; the tests call the sound
 * methods, step the engine at 60 frames a second and read the play counts back from the audio
 * service. Some sounds play on each call, while the kick, ground and hit sounds close a guard that
 * refuses repeats until a wait has passed. For kick and ground the length of that wait comes from
 * the match's attack flags at the moment the sound plays.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "match/MainScript.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "presentation/clips.hpp"
#include "presentation/effectControllerBall.hpp"

using namespace ok;

namespace {

constexpr float kFrame = 1 / 60.f;

struct EffectControllerBallTest : ::testing::Test {
    Engine engine{3};
    Audio audio;
    // Borrowed pointers into the loaded scene, filled in by the builder in SetUp; they are null
    // until then.
    AudioSource* source = nullptr;
    effectControllerBall* ball = nullptr;
    MainScript* match = nullptr;

    void SetUp() override {
        engine.setAudio(&audio);
        engine.registerScene(0, "t", [this](Scene& s) {
            // Only the match controller's attack flags matter here; inactive, it never starts.
            GameObject& main = s.create("MainObj");
            main.setActive(false);
            match = &main.addComponent<MainScript>();
            GameObject& object = s.create("effectSourceBall");
            object.setTag("effectSourceBall");
            source = &object.addComponent<AudioSource>();
            ball = &object.addComponent<effectControllerBall>();
            ball->ballSek1 = registerClip(audio, "ballBounce1", 0.1f);
            ball->ballSek2 = registerClip(audio, "ballBounce2", 0.1f);
            ball->ballSek3 = registerClip(audio, "ballBounce3", 0.1f);
            ball->ballShootSound = registerClip(audio, "ballKick", 0.14f);
            ball->macBitti = registerClip(audio, "matchOver", 2.5f);
            ball->potayaCarpma = registerClip(audio, "launcherHit", 1.2f);
            ball->basket_ = registerClip(audio, "goalNet", 2.2f);
            ball->topDirek1 = registerClip(audio, "post", 2.f);
            ball->topYereCarma = registerClip(audio, "ballGround", 0.16f);
            // The guards read the attack flags through this pointer, so a test changes the wait by
            // writing to match directly.
            ball->m = match;
        });
        // The builder must be registered under index 0 before this load, because it sets the
        // pointers that the tests use.
        engine.loadScene(0);
        engine.runFrame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(kFrame);
    }
};

TEST_F(EffectControllerBallTest, UnguardedSoundsPlayEveryTime) {
    ball->PlayTopDirek(); // the ball rules call it twice in a row
    ball->PlayTopDirek();
    ball->PlayBasket();
    ball->MacBitti();
    ball->PotayaCarpma();
    ball->PotayaCarpma();
    EXPECT_EQ(audio.playCount("post"), 2);
    EXPECT_EQ(audio.playCount("goalNet"), 1);
    EXPECT_EQ(audio.playCount("matchOver"), 1);
    EXPECT_EQ(audio.playCount("launcherHit"), 2);
    // Reached through its operation name, the same sound plays once more, so the count goes from 1
    // to 2.
    EXPECT_TRUE(engine.operations().call(effectControllerBallOps::PlayBasket));
    EXPECT_EQ(audio.playCount("goalNet"), 2);
}

// The kick and ground guards wait 1 s when nobody attacks and 0.15 s while a team does.
TEST_F(EffectControllerBallTest, KickAndGroundGuardsFollowTheAttackFlags) {
    struct Case {
        const char* name;
        void (effectControllerBall::*play)();
        const char* clip;
        bool red, blue;
        int reopensAfterFrames; // 1 s = 60 frames, 0.15 s = 9 frames at 60 a second
    };
    // The last row shows that two attacking teams shorten the wait no further than one does.
    const Case cases[] = {
        {"kick, calm", &effectControllerBall::BallKickSound, "ballKick", false, false, 60},
        {"kick, red attacks", &effectControllerBall::BallKickSound, "ballKick", true, false, 9},
        {"kick, blue attacks", &effectControllerBall::BallKickSound, "ballKick", false, true, 9},
        {"ground, calm", &effectControllerBall::PlayTopYereCarpma, "ballGround", false, false, 60},
        {"ground, both attack", &effectControllerBall::PlayTopYereCarpma, "ballGround", true, true, 9},
    };
    for (const Case& c : cases) {
        // 70 frames are about 1.17 s, longer than the calm wait, so the guard closed by the
        // previous case is open again.
        frames(70);
        audio.clearRecord();
        match->redttacking = c.red;
        match->blueAttacking = c.blue;
        (ball->*c.play)();
        // The call just made is the first play. The loop then tries again after each frame, and
        // refused tries leave the count at 1.
        int heard = 1;
        for (int f = 1; f <= 70; ++f) {
            frames(1);
            (ball->*c.play)();
            if (audio.playCount(c.clip) > heard) {
                EXPECT_GE(f, c.reopensAfterFrames) << c.name;
                // One frame of slack, since summed frame times may land just short of the wait.
                EXPECT_LE(f, c.reopensAfterFrames + 1) << c.name;
                break;
            }
        }
        // Also catches a guard that never reopens: the loop then runs out with the count still at
        // 1.
        EXPECT_EQ(audio.playCount(c.clip), 2) << c.name;
    }
}

// Bounces a third of a second apart: only the first is heard when calm, each one during an attack.
TEST_F(EffectControllerBallTest, GroundBouncesWithinASecond) {
    // The calls fall at 0, 0.33 and 0.67 s, all inside the 1 s wait started by the first.
    for (int bounce = 0; bounce < 3; ++bounce) {
        ball->PlayTopYereCarpma();
        frames(20);
    }
    EXPECT_EQ(audio.playCount("ballGround"), 1);
    frames(60);
    audio.clearRecord();
    // The wait is now 0.15 s, or 9 frames, so a gap of 20 frames lets each bounce through.
    match->blueAttacking = true;
    for (int bounce = 0; bounce < 3; ++bounce) {
        ball->PlayTopYereCarpma();
        frames(20);
    }
    EXPECT_EQ(audio.playCount("ballGround"), 3);
}

TEST_F(EffectControllerBallTest, TheWaitIsFixedWhenTheSoundPlays) {
    match->redttacking = true;
    ball->BallKickSound();
    match->redttacking = false; // the attack ends at once: the short wait still applies
    frames(10);
    EXPECT_TRUE(ball->kickAvailable());
    ball->BallKickSound();
    // The reverse case: this kick sounded while calm, so its 1 s wait stands although an attack
    // starts right after it.
    match->redttacking = true;
    frames(10);
    EXPECT_FALSE(ball->kickAvailable());
}

TEST_F(EffectControllerBallTest, WithoutAMatchControllerTheGuardsAreCalm) {
    ball->m = nullptr;
    ball->BallKickSound();
    // Half a second is well past the 0.15 s attack wait, so a guard still closed here must be
    // using the calm one.
    frames(30);
    EXPECT_FALSE(ball->kickAvailable());
    frames(31);
    EXPECT_TRUE(ball->kickAvailable());
}

TEST_F(EffectControllerBallTest, HitGuardAndItsThreeClips) {
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        ball->PlayBallHit();
        ball->PlayBallHit(); // refused: within 0.025 s
        EXPECT_EQ(audio.totalPlays(), 1);
        seen.insert(audio.recentPlays().back().clip);
        audio.clearRecord();
        // One frame, 0.017 s, would be too short for the 0.025 s guard; two are enough.
        frames(2); // 0.033 s
    }
    EXPECT_EQ(seen, (std::set<std::string>{"ballBounce1", "ballBounce2", "ballBounce3"}));
}

TEST_F(EffectControllerBallTest, PausedGameKeepsGuardsClosed) {
    ball->BallKickSound();
    engine.time().setTimeScale(0);
    // Three seconds of frames pass, but at time scale 0 none of it counts towards the wait.
    frames(180);
    EXPECT_FALSE(ball->kickAvailable());
    engine.time().setTimeScale(1);
    frames(61);
    EXPECT_TRUE(ball->kickAvailable());
}

TEST_F(EffectControllerBallTest, EffectsOffSilencesTheBall) {
    source->setEnabled(false);
    ball->BallKickSound();
    ball->PlayBasket();
    EXPECT_EQ(audio.totalPlays(), 0);
    // The kick was silent, yet it closed its guard as a heard one would.
    EXPECT_FALSE(ball->kickAvailable());
    source->setEnabled(true);
    ball->PlayBasket();
    // Exactly one: the net sound requested while the source was off is dropped, not kept for
    // later.
    EXPECT_EQ(audio.playCount("goalNet"), 1);
}

} // namespace
