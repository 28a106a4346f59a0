/*
 * Gives each power-up test a running engine with a freshly built pitch, and the means to read the
 * state that effects change. SetUp() calls build(), which registers and loads the scene, hooks a
 * recorder onto the spawner and runs one frame. Tests then move time on with frames() or
 * seconds(). The accessors look objects up by name on every call, so they keep working after
 * another build(), whereas references kept from before it do not. expectAllDefaults() compares the
 * pitch with the same constants it was built from.
 */
#pragma once
// A small pitch for the power-ups: the spawner, pickup templates and player marks as the game scene
// builds them, on a ball that hangs still; four stand-in players (a root with an arm and a head, the
// head at index 1 of their parts) at the scene's jump factors; the two goals at their scene size and
// place; and a stand-in match controller for the burst template. One frame is one physics step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/match.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "players/players.hpp"
#include "powerups/powerUps_.hpp"
#include "scene/powerups_scene.hpp"

namespace ok::testing {

constexpr float kStep = 0.02f;
// playerName() and goal() test for kBlue alone, so any other value is taken as red.
constexpr int kRed = 0, kBlue = 1;

// The actions do nothing, so a change in jump factor or head scale seen by a test comes from an
// effect and not from the player. Freezing is recorded in a flag rather than acted out.
class StandInPlayer : public Player {
  public:
    bool frozen = false;
    void KickHold() override {}
    void KickRelease() override {}
    void yikilFunc() override {}
    void resetPlayerPhysicsValues() override {}
    void shootForceFuncChanger() override {}
    void freezePlayer() override { frozen = true; }
    void unfreezePlayer() override { frozen = false; }
    float pitch() const override { return 0; }
};

// co_return makes each empty body a coroutine that finishes as soon as it runs. Without it, the
// function would have to return a Routine object of its own.
class StandInMatch : public Match {
  public:
    Routine blueGoal_InFunction() override { co_return; }
    Routine redGoal_InFunction() override { co_return; }
    Routine punchGoal_InFunction(Team) override { co_return; }
    Routine blueAut_InFunction() override { co_return; }
    Routine redAut_InFunction() override { co_return; }
    void goalFlagChangerTrigger() override {}
    void autFlagChangerTrigger() override {}
    void nextRoundforRed() override {}
};

// The defaults every effect returns to.
inline constexpr float kForwardJump = 7600, kKeeperJump = 8800;
inline constexpr Vec3 kBallNormal{0.46f, 0.46f, 0.46f};
struct GoalDefault {
    const char* name;
    Vec3 scale;
    Vec3 position;
};
// The red goal is mirrored by its negative z scale, and an effect that resizes it has to bring
// that sign back. Since the whole vector is compared, a restored +4.705307 would be off by about
// 9.41 and fail.
inline constexpr GoalDefault kGoals[] = {{"Kale_Blue", {4.34f, 5, 4.705307f}, {0, 3.18f, -10.5f}},
                                         {"Kale_Red", {4.34f, 5, -4.705307f}, {0, 3.18f, 10.39f}}};

inline const char* playerName(int team, bool keeper) {
    if (team == kBlue) return keeper ? "BluePlayer1" : "BluePlayer2";
    return keeper ? "RedPlayer1" : "RedPlayer2";
}

struct PowerUpPitch : ::testing::Test {
    // The order of these members matters. They are destroyed in reverse, so the engine goes before
    // the store it points to, and the store before the directory that holds its file.
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    std::unique_ptr<Engine> engine;
    std::vector<PowerUpTaken> taken;

    void SetUp() override { build(1); }

    // May be called again with another seed for a different run. The store and the list of taken
    // pickups carry over, so a test that counts pickups after a rebuild has to allow for earlier
    // entries.
    void build(uint64_t seed) {
        engine = std::make_unique<Engine>(seed);
        engine->setStore(&store);
        engine->registerScene(0, "power-ups", [](Scene& s) {
            auto& match = s.create("MainObj").addComponent<StandInMatch>();
            for (int team : {kBlue, kRed})
                for (bool keeper : {false, true}) {
                    GameObject& root = s.create(playerName(team, keeper));
                    auto& player = root.addComponent<StandInPlayer>();
                    player.ziplama_factor = keeper ? kKeeperJump : kForwardJump;
                    // The arm comes first so that the head lands at index 1, the place it has on a
                    // built player. head() reads it there.
                    player.physicsParts_ = {&s.create("UpperArm_Right_jnt", &root),
                                            &s.create("Head_jnt", &root)};
                }
            for (const GoalDefault& g : kGoals) {
                GameObject& goal = s.create(g.name);
                goal.transform().setLocalScale(g.scale);
                goal.transform().setPosition(g.position);
            }
            GameObject& ball = s.create("SoccerBall");
            ball.transform().setPosition({0, 20, 30}); // away from every pickup until a test moves it
            ball.transform().setLocalScale(kBallNormal);
            auto& body = ball.addComponent<RigidBody>();
            // Without gravity the ball stays where a test puts it, so it meets a pickup only when
            // moved there.
            body.setUseGravity(false);
            ball.addComponent<SphereCollider>().setRadius(0.5f);
            // Comes last because it works on what was built above: it puts the spawner on the ball
            // and the marks under the forwards, and takes the match by reference.
            buildPowerUps(s, match);
        });
        engine->loadScene(0);
        // The spawner belongs to the scene just loaded, so the recorder has to be added again
        // after every load.
        spawner().takenObservers.push_back([this](const PowerUpTaken& t) { taken.push_back(t); });
        frames(1);
    }

    Scene& scene() { return engine->scene(); }
    powerUps_& spawner() { return *scene().findAny("SoccerBall")->getComponent<powerUps_>(); }
    StandInPlayer& player(int team, bool keeper) {
        return *scene().findAny(playerName(team, keeper))->getComponent<StandInPlayer>();
    }
    Vec3 head(int team, bool keeper) {
        return player(team, keeper).physicsParts_[1]->transform().localScale();
    }
    float jump(int team, bool keeper) { return player(team, keeper).ziplama_factor; }
    // True when both players of the team are frozen. A false result may still mean that one of
    // them is, which is why expectAllDefaults() checks each player singly.
    bool frozen(int team) { return player(team, false).frozen && player(team, true).frozen; }
    bool markShown(int team, const std::string& mark) {
        // The marks hang on the forward alone, so his state stands for the whole team.
        return scene().findAny(playerName(team, false))->transform().find(mark)->gameObject().activeSelf();
    }
    Transform& goal(int team) {
        return scene().findAny(team == kBlue ? "Kale_Blue" : "Kale_Red")->transform();
    }
    Vec3 ballScale() { return scene().findAny("SoccerBall")->transform().localScale(); }
    // The result is grouped by kind, in the order of PowerUpKinds::all, not by age. Objects
    // already marked as destroyed can still be in the scene's list and are left out.
    std::vector<GameObject*> pickups() {
        std::vector<GameObject*> found;
        for (std::string_view kind : PowerUpKinds::all)
            for (GameObject* o : scene().objects())
                if (o->name() == kind && !o->destroyed()) found.push_back(o);
        return found;
    }
    double now() { return engine->time().time(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(kStep);
    }
    void seconds(double s) {
        // The small allowance absorbs rounding in the summed time. Fifty steps of 0.02f come to
        // slightly less than 1, about 0.99999998, and without it seconds(1) could run a 51st
        // frame.
        const double end = now() + s - 1e-6;
        while (now() < end)
            frames(1);
    }

    // Every value an effect can change is at its default, and no effect is running.
    void expectAllDefaults() {
        for (int team : {kBlue, kRed}) {
            SCOPED_TRACE(team == kBlue ? "blue" : "red");
            for (bool keeper : {false, true}) {
                // Heads, jump factors and the ball have to return to exactly their default, while
                // the goals below are allowed a deviation of 1e-4.
                EXPECT_EQ(head(team, keeper), Vec3::one());
                EXPECT_EQ(jump(team, keeper), keeper ? kKeeperJump : kForwardJump);
                EXPECT_FALSE(player(team, keeper).frozen);
            }
            for (const char* mark : {"FrozenLook", "JumpUpLook", "JumpDownLook"})
                EXPECT_FALSE(markShown(team, mark)) << mark;
        }
        for (const GoalDefault& g : kGoals) {
            SCOPED_TRACE(g.name);
            Transform& t = scene().findAny(g.name)->transform();
            EXPECT_LT((t.localScale() - g.scale).length(), 1e-4f);
            EXPECT_LT((t.position() - g.position).length(), 1e-4f);
        }
        EXPECT_EQ(ballScale(), kBallNormal);
        // Correct values are not enough: an effect still running could change them again later.
        // Hence no effect routine may be left either.
        for (RoutineName r :
             {powerUps_Routines::powerUp_BallBigger, powerUps_Routines::powerUp_BallSmaller,
              powerUps_Routines::powerUp_PlayerHeadIncrease, powerUps_Routines::powerUp_PlayerHeadDecrease,
              powerUps_Routines::powerUp_PlayerJumpIncrease, powerUps_Routines::powerUp_PlayerJumpDecrease,
              powerUps_Routines::powerUp_PlayerFreeze, powerUps_Routines::powerUp_BasketIncrease,
              powerUps_Routines::powerUp_BasketDecrease})
            EXPECT_EQ(spawner().runningRoutines(r), 0) << r.text;
    }
};

} // namespace ok::testing
