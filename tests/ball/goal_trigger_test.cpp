// The goal detector on the ball: which trigger hands which event to the match controller, the goal and
// out locks, the opponent pause, and the stuck-player guard.
#include <gtest/gtest.h>

#include <string>

#include "ball/ballStart.hpp"
#include "ball/bugScript.hpp"
#include "ball/goalScript.hpp"
#include "ball_fixture.hpp"
#include "platform/physics.hpp"
#include "players/PlayerController2.hpp"

using namespace ok;
using namespace ok::balltest;

namespace {

using Kind = MatchEvent::Kind;

// A floating ball with its rules and detector, two forwards standing away from their kick-off spots,
// and a trigger volume far from the ball (tests hand its entry to the detector directly).
struct GoalWorld : MatchWorld {
    GameObject* ball = nullptr;
    ballStart* rules = nullptr;
    goalScript* detector = nullptr;
    GameObject* blue2 = nullptr;
    GameObject* red2 = nullptr;

    GoalWorld() {
        build([this](Scene& s) {
            ball = &s.create("SoccerBall");
            auto& body = ball->addComponent<RigidBody>();
            body.setUseGravity(false);
            ball->addComponent<SphereCollider>().setRadius(0.23f);
            rules = &ball->addComponent<ballStart>();
            detector = &ball->addComponent<goalScript>();
            blue2 = &s.create("BluePlayer2");
            // Each forward starts on the far side of the middle from its kick-off spot, at 5
            // instead of -3 and at -5 instead of 3, so a restart can't be mistaken for players who
            // never moved.
            blue2->transform().setPosition({0, 0.36f, 5});
            blue2->addComponent<PlayerController2>();
            red2 = &s.create("RedPlayer2");
            red2->transform().setPosition({0, 0.36f, -5});
            red2->addComponent<PlayerController2>();
        });
        main->_Top = ball;
        rules->goalEnable = true; // a match is running
    }

    // The default place is 100 units down the pitch, out of the ball's reach, so the engine
    // doesn't report an entry of its own on top of the one a test hands over.
    Collider& volume(const std::string& tag, Vec3 at = {0, 0, 100}) {
        GameObject& o = scene().create(tag + "Volume");
        o.setTag(tag);
        o.transform().setPosition(at);
        auto& c = o.addComponent<BoxCollider>();
        c.setIsTrigger(true);
        return c;
    }
    void enter(const std::string& tag) { detector->onTriggerEnter(volume(tag)); }
    // Both forwards must stand exactly on their spots, so a restart that moved only one of them
    // counts as none.
    bool forwardsAtKickOff() const {
        return blue2->transform().position() == Vec3{0, 0.36f, -3} &&
               red2->transform().position() == Vec3{0, 0.36f, 3};
    }
    // Runs three frames to give a shake time to show, then looks for any offset of the camera from
    // the origin. It moves the match forward, so call it after the checks that depend on the
    // moment of entry.
    bool cameraShaking() {
        frames(3);
        return !(camera->transform().position() == Vec3{});
    }
};

// The four flags are the state before the ball enters the volume; the three numbers are the scores
// and outs expected right after it.
struct TriggerCase {
    const char* what;
    const char* tag;
    bool canGoal, canAutTrig, gameEndFlag, goalEnable;
    int blue, red, outs;
};

// The goal lock and the out lock each close both kinds of event, as does a disabled detector. A
// won match closes goals only, so an out still counts then.
TEST(GoalTrigger, EachVolumeHandsItsEventOnlyWhileItsLocksAreOpen) {
    const TriggerCase cases[] = {
        {"ball in the red goal: blue scores", "redGoalTrigger", true, true, false, true, 1, 0, 0},
        {"ball in the blue goal: red scores", "blueGoalTrigger", true, true, false, true, 0, 1, 0},
        {"red out zone", "redAutTrigger", true, true, false, true, 0, 0, 1},
        {"blue out zone", "blueAutTrigger", true, true, false, true, 0, 0, 1},
        {"menu up: no goal", "redGoalTrigger", true, true, false, false, 0, 0, 0},
        {"goal lock", "blueGoalTrigger", false, true, false, true, 0, 0, 0},
        {"out lock also closes goals", "redGoalTrigger", true, false, false, true, 0, 0, 0},
        {"match won: no goal", "redGoalTrigger", true, true, true, true, 0, 0, 0},
        {"match won: outs still count", "blueAutTrigger", true, true, true, true, 0, 0, 1},
        {"goal lock also closes outs", "redAutTrigger", false, true, false, true, 0, 0, 0},
        {"out lock", "blueAutTrigger", true, false, false, true, 0, 0, 0},
        {"menu up: no out", "redAutTrigger", true, true, false, false, 0, 0, 0},
        {"any other volume", "Untagged", true, true, false, true, 0, 0, 0},
    };
    for (const TriggerCase& c : cases) {
        GoalWorld w;
        w.main->canGoal = c.canGoal;
        w.main->canAutTrig = c.canAutTrig;
        w.main->gameEndFlag = c.gameEndFlag;
        w.rules->goalEnable = c.goalEnable;
        w.enter(c.tag);
        EXPECT_EQ(w.main->blueTeamScore, c.blue) << c.what;
        EXPECT_EQ(w.main->redTeamScore, c.red) << c.what;
        EXPECT_EQ(w.outs(), c.outs) << c.what;
        bool goal = c.blue + c.red > 0;
        EXPECT_EQ(w.count(Kind::BallGoal), goal ? 1 : 0) << c.what;
        if (goal) {
            EXPECT_FALSE(w.main->canGoal) << c.what << ": a ball goal closes the goals";
        }
        // The opponent may jump in every row except those with a goal, so this also shows that an
        // out doesn't pause it.
        EXPECT_EQ(!w.ai->canJumpNow_ExternalFactor, goal) << c.what;
        if (c.outs) {
            EXPECT_FALSE(w.main->canAutTrig) << c.what;
        }
        EXPECT_EQ(w.cameraShaking(), goal) << c.what;
    }
}

// Measured from the goal, the opponent is still held at 1.5 s and free at 1.6 s, when an out and a
// goal are both refused. The lock holds at 4.9 s and is open at 5.1 s, and the last entry proves
// it by scoring for red.
TEST(GoalTrigger, GoalClosesGoalsAndOutsForFiveSecondsAndPausesTheOpponent) {
    GoalWorld w;
    w.enter("redGoalTrigger");
    EXPECT_FALSE(w.main->canGoal);
    w.gameSeconds(1.5);
    EXPECT_FALSE(w.ai->canJumpNow_ExternalFactor);
    w.gameSeconds(0.1);
    EXPECT_TRUE(w.ai->canJumpNow_ExternalFactor);
    w.enter("blueAutTrigger");
    w.enter("blueGoalTrigger");
    EXPECT_EQ(w.outs(), 0);
    EXPECT_EQ(w.main->redTeamScore, 0);
    w.gameSeconds(3.3);
    EXPECT_FALSE(w.main->canGoal);
    w.gameSeconds(0.2); // 5.1 s after the goal
    EXPECT_TRUE(w.main->canGoal);
    w.enter("blueGoalTrigger");
    EXPECT_EQ(w.main->redTeamScore, 1);
}

// At 3.5 s the forwards are already back on their spots, yet a goal is still refused, so the lock
// outlasts the restart. At 3.7 s the same entry scores.
TEST(GoalTrigger, OutClosesTheDetectorForThreeSixAndRestartsTheForwards) {
    GoalWorld w;
    w.enter("redAutTrigger");
    w.seconds(3.5);
    w.enter("redGoalTrigger");
    EXPECT_EQ(w.main->blueTeamScore, 0);
    EXPECT_TRUE(w.forwardsAtKickOff()); // the out display ends in a restart after 2.9 s
    w.seconds(0.2);
    w.enter("redGoalTrigger");
    EXPECT_EQ(w.main->blueTeamScore, 1);
}

// The ball is switched off at 1 s, before the restart due at 2.9 s. By 4 s it would have happened
// if the routine ran on another object.
TEST(GoalTrigger, RoutinesBelongToTheBallAndStopWithIt) {
    GoalWorld w;
    w.enter("blueAutTrigger");
    w.seconds(1);
    w.ball->setActive(false);
    w.seconds(3);
    EXPECT_FALSE(w.forwardsAtKickOff()); // the out never reached its restart
}

// The volume stands where the ball really goes, so these entries come from the engine. The refused
// entry at about 2 s doesn't renew the lock: it still ends 5 s after the first goal, which lets
// the third entry count at a little over 5.2 s.
TEST(GoalTrigger, BallBouncingOutAndBackInWithinTheLockCountsOnce) {
    GoalWorld w;
    w.volume("redGoalTrigger", {0, 1, 10});
    // The frame after each move is needed for the engine to notice that the ball has entered or
    // left the volume.
    auto moveBall = [&](float z) {
        w.ball->transform().setPosition({0, 1, z});
        w.frames(1);
    };
    moveBall(10); // in
    EXPECT_EQ(w.main->blueTeamScore, 1);
    moveBall(7); // bounced out
    w.gameSeconds(2);
    moveBall(10); // and in again 2 s later
    EXPECT_EQ(w.main->blueTeamScore, 1);
    moveBall(7);
    w.gameSeconds(3.2); // the lock is over
    moveBall(10);
    EXPECT_EQ(w.main->blueTeamScore, 2);
}

// ---- stuck-player guard ----

struct GuardWorld : GoalWorld {
    bugScript* guard = nullptr;
    GuardWorld() {
        GameObject& o = scene().create("bugControl");
        guard = &o.addComponent<bugScript>();
        guard->m = main;
    }
    // The guard is a parameter so that a test can pass in a script sitting on a different object.
    void touch(bugScript& g, const std::string& name) {
        GameObject& other = scene().create(name);
        Collision c;
        c.gameObject = &other;
        g.onCollisionEnter(c);
    }
};

// Left and right forearms both count, while an upper arm or a lower leg doesn't, so neither half
// of the word is enough alone. A closed goal lock stands for the celebration, and neither it nor a
// won match holds the restart back.
TEST(StuckGuard, AnyForearmRestartsTheRoundWhateverTheMatchIsDoing) {
    struct Case {
        const char* part;
        bool celebrating, won, restarts;
    };
    const Case cases[] = {
        {"LowerArm_Right_jnt", false, false, true}, {"LowerArm_Left_jnt", true, false, true},
        {"LowerArm_Left_jnt", false, true, true},   {"UpperArm_Right_jnt", false, false, false},
        {"Head_jnt", false, false, false},          {"BluePlayer2LowerLeg_Right_jnt", false, false, false},
    };
    for (const Case& c : cases) {
        GuardWorld w;
        w.main->canGoal = !c.celebrating;
        w.main->gameEndFlag = c.won;
        w.touch(*w.guard, c.part);
        EXPECT_EQ(w.forwardsAtKickOff(), c.restarts) << c.part;
    }
}

// The second script has the same controller and gets a forearm contact that would restart the
// round on the proper guard, so only the object's name makes the difference.
TEST(StuckGuard, OnlyTheObjectNamedBugControlActs) {
    GuardWorld w;
    GameObject& other = w.scene().create("SomeWall");
    auto& g = other.addComponent<bugScript>();
    g.m = w.main;
    w.touch(g, "LowerArm_Right_jnt");
    EXPECT_FALSE(w.forwardsAtKickOff());
}

// The contact comes from physics this time. The guard's top is at 0.1 and the arm's underside at
// 0.45, a fall of 0.35 that takes about 0.27 s under normal gravity, so half a second leaves room.
// At z 20 both are well away from the forwards.
TEST(StuckGuard, RealForearmLandingOnTheGuardRestarts) {
    GuardWorld w;
    w.guard->gameObject().transform().setPosition({0, 0, 20});
    w.guard->gameObject().addComponent<BoxCollider>().setSize({2, 0.2f, 2});
    GameObject& arm = w.scene().create("LowerArm_Left_jnt");
    arm.transform().setPosition({0, 0.5f, 20});
    arm.addComponent<RigidBody>();
    arm.addComponent<BoxCollider>().setSize({0.1f, 0.1f, 0.22f});
    w.seconds(0.5);
    EXPECT_TRUE(w.forwardsAtKickOff());
}

} // namespace
