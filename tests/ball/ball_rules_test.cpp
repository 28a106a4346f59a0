/*
 * Drives the ball's rules in a small scene and checks what they do to its velocity, mass, flags,
 * sounds, shadow and material, and to the players it hits. The fixture builds the scene and runs
 * one frame, after which a test sets the velocity and state it needs and calls the rules' own
 * callbacks: stepWith() for the fixed step, touch() for a contact, update() for the frame. Full
 * engine frames are run where time has to pass or a force has to act. Many rules depend on flags
 * left by earlier contacts, so the order of touches matters, and tables whose cases would disturb
 * each other call SetUp() again between them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ball/ballStart.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "players/PlayerController2.hpp"
#include "presentation/effectControllerBall.hpp"

using namespace ok;

namespace {

// At this frame length the 0.2 s pause after a leg touch lasts ten frames at normal time scale.
constexpr float kStep = 0.02f;

// A floating ball (no gravity, no drag, so only the rules change its velocity), four bare players with
// their controllers, and the ball's sound object. Keepers stand at -+8, forwards at -+3.
struct BallRules : ::testing::Test {
    Audio audio; // outlives the engine, whose sources play through it
    std::unique_ptr<Engine> engine;
    GameObject* ball = nullptr;
    ballStart* rules = nullptr;
    RigidBody* body = nullptr;
    GameObject* blue1 = nullptr;
    GameObject* blue2 = nullptr;
    GameObject* red1 = nullptr;
    GameObject* red2 = nullptr;
    GameObject* shadow = nullptr;
    PhysicMaterial material;

    // A fresh match: also used by table cases that each need untouched flags.
    void SetUp() override {
        // The audio outlives a repeated SetUp(), so its play counts are cleared here and clips it
        // already holds are not loaded again.
        audio.clearRecord();
        // Replacing the engine also discards the old scene. The object pointers below are filled
        // again by build(), so a reference taken before SetUp() must not be used after it.
        engine = std::make_unique<Engine>();
        for (const char* clip : {"kick", "ground", "post"})
            if (!audio.hasClip(clip)) audio.loadClip(clip, std::vector<int16_t>(441, 0));
        engine->setAudio(&audio);
        engine->registerScene(0, "ball rules", [this](Scene& s) { build(s); });
        engine->loadScene(0);
        engine->runFrame(kStep); // first frame: the rules find their collaborators
    }

    // The z given here decides who counts as ahead of whom. The controller must be present because
    // controller() dereferences it without a check.
    GameObject& player(Scene& s, const char* name, float z) {
        GameObject& o = s.create(name);
        o.transform().setPosition({0, 0.36f, z});
        o.addComponent<PlayerController2>();
        return o;
    }

    void build(Scene& s) {
        blue1 = &player(s, "BluePlayer1", -8);
        blue2 = &player(s, "BluePlayer2", -3);
        red1 = &player(s, "RedPlayer1", 8);
        red2 = &player(s, "RedPlayer2", 3);
        shadow = &s.create("ballShadow");

        GameObject& sounds = s.create("BallSounds");
        sounds.setTag("effectSourceBall");
        sounds.addComponent<AudioSource>();
        auto& fx = sounds.addComponent<effectControllerBall>();
        // The clip names tie these fields to the play counts the tests read: a landing plays
        // "ground", a player's part "kick" and the crossbar "post".
        fx.ballShootSound = {"kick", 0.01f};
        fx.topYereCarma = {"ground", 0.01f};
        fx.topDirek1 = {"post", 0.01f};

        ball = &s.create("SoccerBall");
        ball->transform().setPosition({0, 1, 0});
        body = &ball->addComponent<RigidBody>();
        body->setUseGravity(false);
        body->setDrag(0);
        body->setAngularDrag(0);
        ball->addComponent<SphereCollider>().setRadius(0.23f);
        rules = &ball->addComponent<ballStart>();
        rules->blue1 = blue1;
        rules->blue2 = blue2;
        rules->red1 = red1;
        rules->red2 = red2;
        rules->_ballShadow = &shadow->transform();
        rules->pmat = &material;
    }

    // A touch by an object of the given tag and name, as the physics reports it.
    void touch(const std::string& tag, const std::string& name, Vec3 at = {0, 0.5f, 0}) {
        // Each call adds a new object to the scene, even for a name used before. No physics runs,
        // so a velocity change after a touch comes from the rules and not from a bounce. The
        // position matters to rules that ask whether the ball is ahead of the part.
        GameObject& other = engine->scene().create(name);
        other.setTag(tag);
        other.transform().setPosition(at);
        Collision c;
        c.gameObject = &other;
        rules->onCollisionEnter(c);
    }

    // Puts the ball in play: it has landed and a player has touched it.
    void inPlay() {
        // The flags are set directly instead of through touch(), so no landing mass, sound or
        // last-toucher tag comes along with them.
        rules->topYereCarpti = true;
        rules->ilkVurus = false;
        rules->ilkCarpis = false;
    }

    void place(float z) { ball->transform().setPosition({0, 1, z}); }

    // One physics step's rules on the given velocity.
    Vec3 stepWith(Vec3 v) {
        // Calling the rule alone moves neither the ball nor the clock, so many velocities can be
        // tried at one place and a running pause does not get shorter.
        body->setVelocity(v);
        rules->fixedUpdate();
        return body->velocity();
    }

    PlayerController2& controller(GameObject* player) { return *player->getComponent<PlayerController2>(); }
};

// ---- speed caps ----

struct CapCase {
    Vec3 before, after;
};

TEST_F(BallRules, CapsUpwardAndLengthwiseSpeedButNotFallingOrDepth) {
    // Play has not begun in these cases, which keeps the minimum rolling speed out of the way: the
    // ball is between the players, and once in play the first case would end with z 5.5 instead of
    // 0.
    const CapCase cases[] = {
        {{0, 20, 0}, {0, 12.5f, 0}},      // thrown up: capped
        {{0, -20, 0}, {0, -20, 0}},       // falling: never slowed
        {{0, 0, -15}, {0, 0, -12.5f}},    // towards the blue goal: capped
        {{0, 0, 12.5f}, {0, 0, 12.5f}},   // exactly at the cap
        {{4, 13, 20}, {4, 12.5f, 12.5f}}, // both caps, depth untouched
    };
    for (const CapCase& c : cases) {
        Vec3 v = stepWith(c.before);
        EXPECT_FLOAT_EQ(v.x, c.after.x);
        EXPECT_FLOAT_EQ(v.y, c.after.y);
        EXPECT_FLOAT_EQ(v.z, c.after.z);
    }
}

TEST_F(BallRules, CapsHoldOverRealPhysicsSteps) {
    // Here the engine calls the rule as part of a whole frame, so the caps must also hold in the
    // velocity that the physics step leaves behind.
    body->setVelocity({0, 20, -15});
    engine->runFrame(kStep);
    Vec3 v = body->velocity();
    EXPECT_LE(v.y, 12.5f + 1e-4f);
    EXPECT_FLOAT_EQ(v.z, -12.5f);
}

// ---- minimum rolling speed ----

struct MinSpeedCase {
    const char* what;
    // The ball's place along the pitch, its lengthwise speed before the step, and that speed after
    // it.
    float z;
    float vz;
    float expected;
};

TEST_F(BallRules, MinimumSpeedBetweenThePlayersOutsideThePenaltyBands) {
    inPlay();
    // Both limits are exclusive: at 4.5 or -4.5 a speed of 2 stays 2, while at 0 it becomes 5.5.
    // The direction of travel is kept, and a ball at rest is sent towards positive z.
    const MinSpeedCase cases[] = {
        {"slow towards red", 0, 2, 5.5f},
        {"slow towards blue", 1, -2, -5.5f},
        {"at rest goes towards red", -1, 0, 5.5f},
        {"exactly at the cap", 0, 5.5f, 5.5f},
        {"fast enough", 0, -6, -6},
        {"on the red penalty line", 4.5f, 2, 2},
        {"on the blue penalty line", -4.5f, 2, 2},
        {"behind every player", 9, 2, 2},
        {"in front of every player", -9, -1, -1},
    };
    for (const MinSpeedCase& c : cases) {
        place(c.z);
        EXPECT_FLOAT_EQ(stepWith({0.5f, 1, c.vz}).z, c.expected) << c.what;
        // The sideways speed has to survive the lengthwise correction.
        EXPECT_FLOAT_EQ(body->velocity().x, 0.5f) << c.what;
    }
}

TEST_F(BallRules, MinimumSpeedWaitsForFirstLandingAndFirstPlayerTouch) {
    struct Case {
        bool landed, touched;
        float expected;
    };
    // The four combinations show that both conditions are needed: 2 rises to 5.5 in the last one
    // alone. The flags are written anew in each round, so no fresh scene is needed.
    for (Case c :
         {Case{false, false, 2}, Case{true, false, 2}, Case{false, true, 2}, Case{true, true, 5.5f}}) {
        rules->topYereCarpti = c.landed;
        rules->ilkVurus = !c.touched;
        EXPECT_FLOAT_EQ(stepWith({0, 0, 2}).z, c.expected) << c.landed << c.touched;
    }
}

TEST_F(BallRules, BetweenPlayersIsRecomputedEveryStepEvenBeforePlay) {
    // At 9 the ball is beyond the red keeper at 8, and at -2 it is between the players. inPlay()
    // is not called, so the flag has to follow the ball without waiting for the landing and the
    // first touch.
    place(9);
    stepWith({0, 0, 0});
    EXPECT_FALSE(rules->ballCanMinZSync);
    place(-2);
    stepWith({0, 0, 0});
    EXPECT_TRUE(rules->ballCanMinZSync);
    EXPECT_FALSE(rules->cezaSahasiIcinde); // only worked out while the rule applies
}

TEST_F(BallRules, KickingLegTouchKeepsSlowBallSlowForAFifthOfASecondNotLonger) {
    inPlay();
    touch("player1_2", "BluePlayer2LowerLeg_Right_jnt");
    EXPECT_FALSE(rules->ballMinZSync);
    EXPECT_FLOAT_EQ(stepWith({0, 0, 2}).z, 2);
    for (int i = 0; i < 5; ++i)
        engine->runFrame(kStep);                        // 0.1 s
    // The times add up to 0.1 s here, 0.18 s after the next four frames and 0.22 s after the last
    // two. If this touch restarted the pause, it would run until 0.3 s and the final checks would
    // fail.
    touch("player2_2", "RedPlayer2UpperLeg_Right_jnt"); // a second leg touch does not extend the pause
    for (int i = 0; i < 4; ++i)
        engine->runFrame(kStep);
    EXPECT_FALSE(rules->ballMinZSync);
    EXPECT_FLOAT_EQ(stepWith({0, 0, 2}).z, 2);
    for (int i = 0; i < 2; ++i)
        engine->runFrame(kStep); // past 0.2 s of the first touch
    EXPECT_TRUE(rules->ballMinZSync);
    EXPECT_FLOAT_EQ(stepWith({0, 0, 2}).z, 5.5f);
}

TEST_F(BallRules, OnlyTheToucherTeamsKickingLegsSuspendTheMinimumSpeed) {
    struct Case {
        const char* tag;
        const char* name;
        bool suspends;
    };
    const Case cases[] = {
        {"player1_1", "BluePlayer1UpperLeg_Right_jnt", true},
        {"player2_1", "RedPlayer1LowerLeg_Right_jnt", true},
        {"player1_2", "BluePlayer2LowerLeg_Left_jnt", false}, // not the kicking leg
        {"player1_2", "RedPlayer2LowerLeg_Right_jnt", false}, // another team's leg name under a blue tag
        {"Ground", "BluePlayer2LowerLeg_Right_jnt", false},
    };
    for (const Case& c : cases) {
        // Without a fresh scene, the pause started by the first case would still be running in the
        // later ones and make them look suspended.
        SetUp();
        touch(c.tag, c.name);
        EXPECT_EQ(!rules->ballMinZSync, c.suspends) << c.tag << " " << c.name;
    }
}

TEST_F(BallRules, SuspensionCountsGameTime) {
    inPlay();
    // At half speed each frame adds 0.01 s of game time: 15 frames reach 0.15 s and six more reach
    // 0.21 s, just past the pause.
    engine->time().setTimeScale(0.5f);
    touch("player1_2", "BluePlayer2UpperLeg_Right_jnt");
    for (int i = 0; i < 15; ++i)
        engine->runFrame(kStep); // 0.3 s real, 0.15 s game
    EXPECT_FALSE(rules->ballMinZSync);
    for (int i = 0; i < 6; ++i)
        engine->runFrame(kStep);
    EXPECT_TRUE(rules->ballMinZSync);
}

// ---- contacts ----

TEST_F(BallRules, FirstLandingTakesGameplayMassOnce) {
    // A starting mass different from 1.25 makes the change visible. The mass of 2 set later must
    // survive the second landing, which shows that the rule acts on the first one alone.
    body->setMass(0.8f);
    touch("Ground", "Ground");
    EXPECT_TRUE(rules->topYereCarpti);
    EXPECT_FLOAT_EQ(body->mass(), 1.25f);
    EXPECT_EQ(audio.playCount("ground"), 1);
    body->setMass(2);
    touch("Ground", "Ground");
    EXPECT_FLOAT_EQ(body->mass(), 2);
}

TEST_F(BallRules, FirstTouchFlagsAndLastToucherTag) {
    touch("Ground", "Ground");
    EXPECT_FALSE(rules->ilkCarpis); // anything clears the first contact
    EXPECT_TRUE(rules->ilkVurus);   // only a player clears the first kick
    EXPECT_EQ(rules->balllastHitTagName, "Ground");
    touch("player2_1", "RedPlayer1");
    EXPECT_FALSE(rules->ilkVurus);
    EXPECT_EQ(rules->balllastHitTagName, "player2_1");
    touch("Untagged", "PitchWallFront");
    EXPECT_EQ(rules->balllastHitTagName, "Untagged");
}

TEST_F(BallRules, ObjectNamedAwwwwwwwDoesNotUseUpTheFirstContact) {
    // The exception covers the first-contact flag and nothing else: the tag is still recorded as
    // the last touch.
    touch("Untagged", "awwwwwww");
    EXPECT_TRUE(rules->ilkCarpis);
    EXPECT_EQ(rules->balllastHitTagName, "Untagged");
}

TEST_F(BallRules, CrossbarRingsTwiceAtOncePlayerPartsKickOnce) {
    // The counts run on through the test, so the second pair of checks also proves that a player's
    // touch adds no post sound.
    touch("kaleDirekUst", "KaleDirekUst");
    EXPECT_EQ(audio.playCount("post"), 2);
    EXPECT_EQ(audio.playCount("kick"), 0);
    touch("player1_2", "BluePlayer2");
    EXPECT_EQ(audio.playCount("kick"), 1);
    EXPECT_EQ(audio.playCount("post"), 2);
}

// ---- head knock-downs ----

struct HeadCase {
    const char* what;
    const char* lastTag; // tag of the touch before the head, or "" for none
    const char* headTag;
    // The sign gives the direction along the pitch; the knock-down looks at the size, so -10 and 8
    // both count as hard.
    float vz;
    bool knocked;
};

TEST_F(BallRules, HardBallFromAnotherPlayerKnocksTheHeadsOwnerDown) {
    // A knock-down needs a speed above 7, not equal to it, and a last touch by a player other than
    // the head's owner. A ground or wall contact in between replaces the last tag and so cancels
    // it.
    const HeadCase cases[] = {
        {"red forward's shot on the blue keeper", "player2_2", "player1_1", -10, true},
        {"teammate's ball counts too", "player1_2", "player1_1", -10, true},
        {"red keeper hit by blue forward", "player1_2", "player2_1", 8, true},
        {"bounce on the ground breaks the chain", "Ground", "player1_1", -10, false},
        {"own last touch", "player1_1", "player1_1", -10, false},
        {"exactly at the threshold", "player2_2", "player1_1", -7, false},
        {"a wall in between", "Untagged", "player2_1", 10, false},
    };
    for (const HeadCase& c : cases) {
        SetUp(); // a fresh match for every case
        touch("Ground", "Ground");
        touch(c.lastTag, "SomePart");
        // The velocity is set after the earlier touches, so nothing they do to it can reach the
        // head hit.
        body->setVelocity({0, 0, c.vz});
        // Keepers' heads away from their clearance: the ball comes from behind them.
        touch(c.headTag, "Head_jnt", {0, 1, c.vz < 0 ? -20.0f : 20.0f});
        // The owner follows from the tag, since every head in the table has the same object name.
        GameObject* owner = std::string(c.headTag) == "player1_1" ? blue1 : red1;
        EXPECT_EQ(controller(owner).isStunnedKafaPunch, c.knocked) << c.what;
    }
}

TEST_F(BallRules, HeadHitNeedsAnEarlierContact) {
    // The tag is written by hand, so the rules have an opponent as last toucher but have seen no
    // contact yet. Speed and toucher would both allow a knock-down; the missing first contact
    // alone prevents it.
    rules->balllastHitTagName = "player2_2";
    body->setVelocity({0, 0, -10});
    touch("player1_1", "Head_jnt", {0, 1, -20});
    EXPECT_FALSE(controller(blue1).isStunnedKafaPunch);
}

TEST_F(BallRules, HeadHitReadsTheVelocityAfterTheKeepersClearance) {
    // The clearance must be applied before the head check: 5 * 1.5 = 7.5 passes the threshold of
    // 7, while the incoming 5 does not. The other order would leave the keeper standing.
    rules->gkCritShootVector = {0, 1, 1.5f};
    touch("Ground", "Ground");
    touch("player2_2", "RedPlayer2LowerArm");
    body->setVelocity({0, 0, 5}); // 5 alone would not knock down; cleared to 7.5 it does
    touch("player1_1", "Head_jnt", {0, 1, -8});
    EXPECT_FLOAT_EQ(body->velocity().z, 7.5f);
    EXPECT_TRUE(controller(blue1).isStunnedKafaPunch);
}

// ---- crit boosts ----

TEST_F(BallRules, KeeperClearanceBoostsABallLeavingTowardsTheAttack) {
    log::Capture logLines;
    // The 9 must have no effect, as x stays 1. The upward speed uses the size of the old one, so
    // -3 becomes 3 * 2 = 6 and a falling ball is sent up, while z becomes 4 * 1.5 = 6.
    rules->gkCritShootVector = {9, 2, 1.5f};
    body->setVelocity({1, -3, 4});
    touch("player1_1", "BluePlayer1LowerArm_jnt", {0, 0.5f, -8.5f}); // ball at z 0 is ahead of the part
    Vec3 v = body->velocity();
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 6);
    EXPECT_FLOAT_EQ(v.z, 6);
    EXPECT_TRUE(logLines.contains("yo blue1 gk"));
    EXPECT_FALSE(controller(blue1).shootForceEnableFlag);
}

TEST_F(BallRules, KeeperClearanceConditions) {
    struct Case {
        const char* what;
        const char* tag;
        // Places along the pitch for the touched part, the keeper and its forward, then the ball's
        // speed. Blue attacks towards positive z and red towards negative z, so the red rows
        // mirror the blue ones.
        float partZ, keeperZ, forwardZ, vz;
        bool logged, boosted;
    };
    // The log line and the boost are separate results. Positions decide the first: the ball ahead
    // of the part, and the keeper behind its forward and near it, where a gap of 5 passes and 5.5
    // does not. The boost also needs the ball to be moving towards the attack, so a ball coming
    // back is logged but keeps its speed.
    const Case cases[] = {
        {"blue: ball coming back", "player1_1", -8.5f, -8, -3, -4, true, false},
        {"blue: ball behind the part", "player1_1", 0.5f, -8, -3, 4, false, false},
        {"blue: keeper ahead of its forward", "player1_1", -8.5f, -2, -3, 4, false, false},
        {"blue: forward too far away", "player1_1", -8.5f, -8.5f, -3, 4, false, false},
        {"red: clearing towards blue", "player2_1", 8.5f, 8, 3, -4, true, true},
        {"red: ball going its own way", "player2_1", 8.5f, 8, 3, 4, true, false},
        {"forward's touch is no clearance", "player1_2", -8.5f, -8, -3, 4, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // A lengthwise factor of 2 turns 4 into 8, so comparing the speed before and after is
        // enough to detect a boost.
        rules->gkCritShootVector = {0, 1, 2};
        bool blue = std::string(c.tag) == "player1_1";
        (blue ? blue1 : red1)->transform().setPosition({0, 0.36f, c.keeperZ});
        (blue ? blue2 : red2)->transform().setPosition({0, 0.36f, c.forwardZ});
        if (!blue && std::string(c.tag) == "player1_2")
            blue2->transform().setPosition({0, 0.36f, c.forwardZ});
        log::Capture logLines;
        body->setVelocity({0, 0, c.vz});
        touch(c.tag, "Part", {0, 0.5f, c.partZ});
        bool logged = logLines.contains(blue ? "yo blue1 gk" : "yo red1 gk");
        EXPECT_EQ(logged, c.logged) << c.what;
        EXPECT_EQ(body->velocity().z != c.vz, c.boosted) << c.what;
    }
}

TEST_F(BallRules, ForwardCritShotOnlyWhereTheSceneEnablesIt) {
    // The forward is already shooting and the ball is ahead of its leg, so in the first half the
    // scene's switch is the one thing that holds the boost back.
    controller(blue2).isShootingNow = true;
    body->setVelocity({0, 2, 6});
    touch("player1_2", "BluePlayer2LowerLeg_Left_jnt", {0, 0.3f, -3});
    EXPECT_FLOAT_EQ(body->velocity().z, 6); // off by default
    EXPECT_TRUE(controller(blue2).shootForceEnableFlag);

    // No frame has run since the first touch, so the velocity is still 2 up and 6 along. The
    // factors of 1.5 make that 3 and 9.
    rules->externalEffectsStriker = true;
    rules->strikerCritShootVector = {0, 1.5f, 1.5f};
    log::Capture logLines;
    touch("player1_2", "BluePlayer2LowerLeg_Left_jnt", {0, 0.3f, -3});
    EXPECT_TRUE(logLines.contains("yo blue2"));
    EXPECT_FLOAT_EQ(body->velocity().y, 3);
    EXPECT_FLOAT_EQ(body->velocity().z, 9);
    EXPECT_FALSE(controller(blue2).shootForceEnableFlag);
    engine->runFrame(kStep); // the random spin is a force for the next step
    EXPECT_GT(body->angularVelocity().length(), 0);
}

TEST_F(BallRules, ForwardCritShotConditions) {
    struct Case {
        const char* what;
        const char* tag;
        const char* name;
        // The two inputs are the touching forward's own state; the two results are checked apart
        // because the spin can come without the boost.
        bool shooting, stunned;
        float vz;
        bool boosted, spun;
    };
    // A shooting forward that is not knocked down and touches the ball with a leg gives it spin
    // whatever its direction. The speed is doubled just when the ball moves towards the attack,
    // which for red is negative z.
    const Case cases[] = {
        {"red shot towards blue", "player2_2", "RedPlayer2LowerLeg_Right_jnt", true, false, -6, true, true},
        {"red ball going backwards still spins", "player2_2", "RedPlayer2LowerLeg_Right_jnt", true, false, 6,
         false, true},
        {"button not held", "player2_2", "RedPlayer2LowerLeg_Right_jnt", false, false, -6, false, false},
        {"knocked down", "player2_2", "RedPlayer2LowerLeg_Right_jnt", true, true, -6, false, false},
        {"a header is no crit", "player2_2", "Head_jnt", true, false, -6, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        rules->externalEffectsStriker = true;
        rules->strikerCritShootVector = {0, 1, 2};
        controller(red2).isShootingNow = c.shooting;
        controller(red2).isStunnedKafaPunch = c.stunned;
        log::Capture logLines;
        body->setVelocity({0, 0, c.vz});
        touch(c.tag, c.name, {0, 0.3f, 3}); // ball at z 0 is ahead of the red forward at 3
        // The speed is compared before the frame runs, so the physics step cannot be mistaken for
        // a boost. The spin has to be read after it.
        EXPECT_EQ(body->velocity().z != c.vz, c.boosted) << c.what;
        EXPECT_FALSE(logLines.contains("yo blue2")) << c.what;
        engine->runFrame(kStep);
        EXPECT_EQ(body->angularVelocity().length() > 0, c.spun) << c.what;
    }
}

// ---- every frame ----

TEST_F(BallRules, ShadowSlidesAwayAsTheBallRises) {
    // With the ball at height 2 the shadow slides by 1.3 on both axes, from x 0.2 to -1.1 and from
    // z 1 to -0.3, and lies just above the ground.
    ball->transform().setPosition({0.2f, 2, 1});
    rules->update();
    Vec3 s = shadow->transform().position();
    EXPECT_FLOAT_EQ(s.x, 0.2f - 1.3f);
    EXPECT_FLOAT_EQ(s.y, 0.02f);
    EXPECT_FLOAT_EQ(s.z, 1 - 1.3f);
}

TEST_F(BallRules, ShadowTakesTheBallsSizeAsAPowerUpChangesIt) {
    // The sizes go up and then down again, so a shadow that could only grow would fail. Its y
    // scale stays 1, as the size applies to the two ground axes.
    for (float size : {0.5f, 1.6f, 0.9f}) {
        ball->transform().setLocalScale(Vec3::one() * size);
        rules->update();
        Vec3 s = shadow->transform().localScale();
        EXPECT_FLOAT_EQ(s.x, size);
        EXPECT_FLOAT_EQ(s.y, 1);
        EXPECT_FLOAT_EQ(s.z, size);
    }
}

TEST_F(BallRules, BouncinessIsLivelierForAHighSlowBall) {
    struct Case {
        float height, vy, bounciness;
    };
    // The livelier value needs a height above 0.52 and an upward speed below 1, both exclusive.
    // The speed is taken with its sign: at height 2 a fall at -4 counts as slow, while a rise at 1
    // does not.
    for (Case c : {Case{2, 0.5f, 0.98f}, Case{2, -4, 0.98f}, Case{2, 1, 0.86f}, Case{0.52f, 0, 0.86f},
                   Case{0.3f, -4, 0.86f}}) {
        ball->transform().setPosition({0, c.height, 0});
        body->setVelocity({0, c.vy, 0});
        // The rule writes into the fixture's material, which the ball's rules reach through pmat,
        // so the result can be read there without a bounce.
        rules->update();
        EXPECT_FLOAT_EQ(material.bounciness, c.bounciness) << c.height << " " << c.vy;
    }
}

TEST_F(BallRules, CreationCapsSpinAndStartFadeFreezesTheBall) {
    // The spin limit is in place once the fixture's first frame has run. A kinematic body no
    // longer answers to forces or contacts, which is what holds the ball during the fade.
    EXPECT_FLOAT_EQ(body->maxAngularVelocity(), 25);
    rules->startFade();
    EXPECT_TRUE(body->isKinematic());
}

} // namespace
