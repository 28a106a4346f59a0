/*
 * Checks how many copies of a clip each sound operation starts, how clips are drawn from lists,
 * and when guarded sounds refuse a repeat. The fixture builds a scene with the controller, its
 * audio source and clips of chosen lengths; a test calls operations, steps frames and inspects
 * what the audio service recorded. Clip lengths matter because an attack shout's guard stays
 * closed for the length of the clip it played plus 0.05 s. The last tests silence the source,
 * remove the audio service or empty the lists to show what the guards do when nothing is heard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "presentation/clips.hpp"
#include "presentation/effectController.hpp"

using namespace ok;

namespace {

// Waits are counted in these steps: the 0.35 s guard of a 0.3 s shout takes 21 frames, while the
// 0.01 s jump guard is over after one.
constexpr float kFrame = 1 / 60.f;

// Registers one clip per length and numbers the names from 1, so "redHurt" with three lengths
// gives redHurt1, redHurt2 and redHurt3. Tests can then match a whole list by its prefix or a
// single entry by its full name.
std::vector<AudioClip> registerList(Audio& audio, const std::string& prefix, std::vector<float> lengths) {
    std::vector<AudioClip> list;
    for (size_t i = 0; i < lengths.size(); ++i)
        list.push_back(registerClip(audio, prefix + std::to_string(i + 1), lengths[i]));
    return list;
}

// The test framework builds a new fixture for each test, so guards, clip lists and play records
// changed by one test do not carry over to the next.
struct EffectControllerTest : ::testing::Test {
    Engine engine{7};
    Audio audio;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
    effectController* fx = nullptr;

    void SetUp() override {
        engine.setAudio(&audio);
        engine.registerScene(0, "t", [this](Scene& s) {
            object = &s.create("effectSource");
            object->setTag("effectSource");
            source = &object->addComponent<AudioSource>();
            fx = &object->addComponent<effectController>();
            fx->Click = registerClip(audio, "click", 0.05f);
            fx->Jump = registerClip(audio, "jump", 0.2f);
            fx->potayaCarpma = registerClip(audio, "launcherHit", 0.3f);
            fx->bigwin = registerClip(audio, "bigWin", 0.7f);
            fx->cspend = registerClip(audio, "coinSpend", 0.8f);
            fx->kafaPunch = registerClip(audio, "headPunch", 0.3f);
            fx->hakemDudukKisa = registerClip(audio, "whistleShort", 0.45f);
            fx->hakemDudukMacSonu = registerClip(audio, "whistleFinal", 1.8f);
            fx->multiClick = registerClip(audio, "multiClick", 0.13f);
            fx->popInst = registerClip(audio, "popAppear", 0.18f);
            fx->popTake = registerClip(audio, "popTake", 0.38f);
            fx->jumpDownSound = registerClip(audio, "landing", 0.16f);
            fx->swooshBacak1 = registerClip(audio, "legSwoosh", 0.22f);
            fx->punchs = registerList(audio, "punch", {0.2f, 0.2f, 0.2f});
            fx->BoxPunchsDry = registerList(audio, "punchDry", {0.1f, 0.1f, 0.1f});
            fx->BoxPunchsWhoosh = registerList(audio, "whoosh", {0.25f, 0.28f, 0.31f});
            fx->BoxPunchsWhoosh2 = registerList(audio, "whooshFast", {0.13f, 0.15f, 0.17f});
            // All three shouts last 0.3 s, so the guard wait is 0.35 s whichever one is drawn. The
            // timing tests below count on this, and so does the blue list.
            fx->BoxRedAttacking = registerList(audio, "redShout", {0.3f, 0.3f, 0.3f});
            fx->BoxRedHurt = registerList(audio, "redHurt", {0.4f, 0.45f, 0.5f});
            fx->BoxBlueAttacking = registerList(audio, "blueShout", {0.3f, 0.3f, 0.3f});
            fx->BoxBlueHurt = registerList(audio, "blueHurt", {0.4f, 0.45f, 0.5f});
        });
        engine.loadScene(0);
        engine.runFrame(kFrame);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(kFrame);
    }
    // The clips started since the last call, one entry a copy.
    std::vector<std::string> takePlays() {
        // The names are copied out before the record is cleared. Clearing also restarts the play
        // counts, so a playCount read after this call covers only later sounds.
        std::vector<std::string> out;
        for (const Audio::Play& p : audio.recentPlays())
            out.push_back(p.clip);
        audio.clearRecord();
        return out;
    }
    int countStartingWith(const std::vector<std::string>& plays, const std::string& prefix) {
        // Searching backwards from position 0 can match only at the start of the name: "redShout2"
        // counts for "redShout", while a name holding the prefix further in does not.
        return int(std::count_if(plays.begin(), plays.end(),
                                 [&](const std::string& p) { return p.rfind(prefix, 0) == 0; }));
    }
};

// Runs every row on the same controller, so each case first has to undo what the one before left
// behind: closed guards and recorded plays.
TEST_F(EffectControllerTest, EachOperationStartsItsClipsCopiesAtOnce) {
    struct Case {
        const char* operation;
        void (effectController::*play)();
        const char* clip; // a prefix for the operations that draw from a list
        int copies;
    };
    const Case cases[] = {
        {"PlayClick", &effectController::PlayClick, "click", 1},
        {"PlayJump", &effectController::PlayJump, "jump", 1},
        {"playJumpDown", &effectController::playJumpDown, "landing", 1},
        {"playBoxRedAttack", &effectController::playBoxRedAttack, "redShout", 3},
        {"playBoxBlueAttack", &effectController::playBoxBlueAttack, "blueShout", 3},
        {"playBoxRedPunchWhoosh2", &effectController::playBoxRedPunchWhoosh2, "whooshFast", 5},
        {"playBoxBluePunchWhoosh2", &effectController::playBoxBluePunchWhoosh2, "whooshFast", 5},
        {"playBoxRedHurt", &effectController::playBoxRedHurt, "redHurt", 4},
        {"playBoxBlueHurt", &effectController::playBoxBlueHurt, "blueHurt", 4},
        {"PlaymacSonu", &effectController::PlaymacSonu, "whistleFinal", 2},
        {"PlayhakemDudukKisa", &effectController::PlayhakemDudukKisa, "whistleShort", 1},
        {"PotayaCarpma", &effectController::PotayaCarpma, "launcherHit", 1},
        {"playPopInst", &effectController::playPopInst, "popAppear", 3},
        {"playPopTake", &effectController::playPopTake, "popTake", 3},
        {"playMultiClick", &effectController::playMultiClick, "multiClick", 3},
        {"bigwingold", &effectController::bigwingold, "bigWin", 1},
        {"coin_spending", &effectController::coin_spending, "coinSpend", 9},
        {"unlockedform", &effectController::unlockedform, "bigWin", 1},
        {"playJumpUp", &effectController::playJumpUp, "legSwoosh", 1},
        {"PlaykafaPunch", &effectController::PlaykafaPunch, "headPunch", 1},
        {"playPunch", &effectController::playPunch, "punch", 3},
        {"playBoxPunchDry", &effectController::playBoxPunchDry, "punchDry", 3},
        {"playBoxPunchWhoosh", &effectController::playBoxPunchWhoosh, "whoosh", 3},
    };
    for (const Case& c : cases) {
        // One second is longer than the 0.35 s shout guard, the longest wait with these clips.
        frames(60); // every guard open again
        takePlays();
        (fx->*c.play)();
        std::vector<std::string> plays = takePlays();
        // No frame runs between the call and this check, so copies spread over later frames would
        // be missed and fail it. A wrong count ends the whole test, not just this row.
        ASSERT_EQ(int(plays.size()), c.copies) << c.operation;
        for (const std::string& p : plays) {
            EXPECT_EQ(p.rfind(c.clip, 0), 0u) << c.operation << " played " << p;
            // A list operation draws once per call and repeats that entry; a separate draw for
            // each copy could mix, say, punch1 with punch3.
            EXPECT_EQ(p, plays.front()) << c.operation << ": every copy is the same list entry";
        }
    }
}

TEST_F(EffectControllerTest, OperationsAreBoundByName) {
    // The call reports whether an operation is bound to that name, and the counts show that it led
    // to the right method, with the same nine copies as a direct call.
    EXPECT_TRUE(engine.operations().call(effectControllerOps::coin_spending));
    EXPECT_EQ(audio.playCount("coinSpend"), 9);
    EXPECT_TRUE(engine.operations().call(effectControllerOps::PlayClick));
    EXPECT_EQ(audio.playCount("click"), 1);
}

TEST_F(EffectControllerTest, ListsDrawEveryEntry) {
    std::set<std::string> seen;
    // No frames run in this loop, which works because the hurt sounds have no guard. The draw is
    // random, so 60 rounds are used to make missing one of the three entries very unlikely.
    for (int i = 0; i < 60; ++i) {
        fx->playBoxBlueHurt();
        for (const std::string& p : takePlays())
            seen.insert(p);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"blueHurt1", "blueHurt2", "blueHurt3"}));
}

TEST_F(EffectControllerTest, JumpGuardRefusesARepeatWithinItsWait) {
    fx->PlayJump();
    // Both calls fall in the same frame, so no game time has passed and the second is refused.
    fx->PlayJump();
    EXPECT_EQ(audio.playCount("jump"), 1);
    EXPECT_FALSE(fx->jumpAvailable());
    frames(1); // 1/60 s > 0.01 s
    EXPECT_TRUE(fx->jumpAvailable());
    fx->PlayJump();
    EXPECT_EQ(audio.playCount("jump"), 2);
}

// The red forward punches twice within the shout's length: the second punch has its whoosh but no shout.
TEST_F(EffectControllerTest, AnAttackShoutCannotOverlapItself) {
    fx->playBoxRedPunchWhoosh2();
    fx->playBoxRedAttack();
    frames(12); // 0.2 s: the 0.3 s shout is still on
    // The whoosh is not guarded and plays its five copies both times, giving 10. The shout's guard
    // needs 0.35 s and only 0.2 s have passed, so its three copies are heard once.
    fx->playBoxRedPunchWhoosh2();
    fx->playBoxRedAttack();
    std::vector<std::string> plays = takePlays();
    EXPECT_EQ(countStartingWith(plays, "whooshFast"), 10);
    EXPECT_EQ(countStartingWith(plays, "redShout"), 3);
    // Blue has its own guard.
    fx->playBoxBlueAttack();
    EXPECT_EQ(countStartingWith(takePlays(), "blueShout"), 3);
}

TEST_F(EffectControllerTest, AttackGuardWaitsForTheShoutJustPlayedPlusALittle) {
    // Both entries have the same length, so the expected wait does not depend on the draw.
    // Replacing the list also shows that the wait follows the clip played and is not a fixed time.
    fx->BoxRedAttacking = registerList(audio, "longShout", {0.5f, 0.5f});
    fx->playBoxRedAttack();
    int framesClosed = 0;
    // The cap of 600 frames, 10 s, turns a guard that never opens into a failed check instead of
    // an endless loop.
    while (!fx->redAttackAvailable() && framesClosed < 600) {
        frames(1);
        ++framesClosed;
    }
    // 0.5 s + 0.05 s at 60 frames a second: the 33rd or 34th frame, as the frame times round.
    EXPECT_GE(framesClosed, 33);
    EXPECT_LE(framesClosed, 34);
}

// Guard waits count game time: a paused game keeps a guard closed however long it lasts.
TEST_F(EffectControllerTest, GuardWaitsFollowGameTime) {
    fx->playBoxBlueAttack();
    fx->PlayJump();
    engine.time().setTimeScale(0);
    // Two seconds of frames would outlast both guards if they counted real time. Even the jump
    // guard, normally over within a frame, stays closed.
    frames(120);
    EXPECT_FALSE(fx->blueAttackAvailable());
    EXPECT_FALSE(fx->jumpAvailable());
    engine.time().setTimeScale(0.5f);
    frames(20); // 0.167 s of game time: still inside 0.35 s
    EXPECT_FALSE(fx->blueAttackAvailable());
    frames(25); // 0.375 s in all
    EXPECT_TRUE(fx->blueAttackAvailable());
    EXPECT_TRUE(fx->jumpAvailable());
}

// The effects switch turns the source off: nothing is heard, the guards still run, and turning it on
// again restores every sound without any restart.
TEST_F(EffectControllerTest, EffectsOffSilencesButGuardsStillRun) {
    source->setEnabled(false);
    fx->PlayJump();
    fx->playBoxRedAttack();
    fx->coin_spending();
    EXPECT_EQ(audio.totalPlays(), 0);
    EXPECT_FALSE(fx->jumpAvailable());
    EXPECT_FALSE(fx->redAttackAvailable());
    // Half a second, past the shout's 0.35 s, so the guard closed by a silent shout opens on time.
    frames(30);
    EXPECT_TRUE(fx->redAttackAvailable());
    source->setEnabled(true);
    fx->coin_spending();
    fx->PlayJump();
    // Nine and not eighteen: the coins spent while the source was off are lost. The jump is heard
    // because its guard ran out during the silent frames.
    EXPECT_EQ(audio.playCount("coinSpend"), 9);
    EXPECT_EQ(audio.playCount("jump"), 1);
}

TEST_F(EffectControllerTest, WithoutAudioTheOperationsStillRun) {
    // With no audio service attached the operations must not fail, and the shout still closes its
    // guard.
    engine.setAudio(nullptr);
    fx->playBoxRedAttack();
    fx->coin_spending();
    EXPECT_FALSE(fx->redAttackAvailable());
    engine.setAudio(&audio);
    // The service is back, but the earlier calls neither reached it nor are played late.
    EXPECT_EQ(audio.totalPlays(), 0);
}

TEST_F(EffectControllerTest, AnEmptyListPlaysNothingAndKeepsTheGuardOpen) {
    fx->BoxRedAttacking.clear();
    fx->BoxRedHurt.clear();
    fx->playBoxRedAttack();
    fx->playBoxRedHurt();
    EXPECT_EQ(audio.totalPlays(), 0);
    // With no entry to draw there is no clip length to wait for, so the guard is left open and a
    // shout can play as soon as the list has one.
    EXPECT_TRUE(fx->redAttackAvailable());
}

} // namespace
