// The pitch as the ball meets it: the scene contract of the goals, triggers and guard, and the ball
// finding its way back into play from the goals, their roofs and the air above them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ball/ballStart.hpp"
#include "ball/bugScript.hpp"
#include "ball/goalScript.hpp"
#include "ball_fixture.hpp"
#include "platform/physics.hpp"
#include "scene/pitch.hpp"
#include "scene/ragdoll.hpp"

using namespace ok;
using namespace ok::balltest;

namespace {

struct PitchWorld : MatchWorld {
    GameObject* ball = nullptr;
    ballStart* rules = nullptr;
    RigidBody* body = nullptr;

    PitchWorld() {
        build([this](Scene& s) {
            buildPitch(s);
            // Players far out of the way, so only the pitch meets the ball.
            for (auto [name, z] : {std::pair{"BluePlayer1", -40.0f},
                                   {"BluePlayer2", -41.0f},
                                   {"RedPlayer1", 40.0f},
                                   {"RedPlayer2", 41.0f}})
                s.create(name).transform().setPosition({0, 0.36f, z});
            connectPitch(s, main);
        });
        ball = scene().find("SoccerBall");
        rules = ball->getComponent<ballStart>();
        body = ball->getComponent<RigidBody>();
        main->_Top = ball;
        rules->goalEnable = true;
    }

    void throwBall(Vec3 from, Vec3 velocity) {
        ball->transform().setPosition(from);
        body->setVelocity(velocity);
        frames(1);
    }
    float z() const { return ball->transform().position().z; }
    // In front of both goals and below their mouths: neither in a goal nor on one.
    bool inPlay() const { return std::fabs(z()) < 7.35f && ball->transform().position().y < 1.3f; }
    // Whether the ball, left to itself after `settle` seconds, is back in play within `s` more. The
    // ground gives the ball all its bounce back, so it never comes to rest: it is enough that it
    // comes out.
    bool backInPlayWithin(double s, double settle = 1.5) {
        seconds(settle);
        for (double t = 0; t < s; t += kStep) {
            if (inPlay()) return true;
            frames(1);
        }
        return inPlay();
    }
};

GameObject* childTagged(GameObject& parent, const std::string& tag) {
    for (Transform* t : parent.transform().children())
        if (t->gameObject().compareTag(tag)) return &t->gameObject();
    return nullptr;
}

TEST(Pitch, SceneContract) {
    PitchWorld w;
    Scene& s = w.scene();
    ASSERT_NE(s.find("Ground"), nullptr);
    EXPECT_TRUE(s.find("Ground")->compareTag("Ground"));
    struct Goal {
        const char* name;
        Vec3 position, scale;
        const char *goalTag, *outTag;
    };
    // The goal power-ups rewrite these exact values, so the goals start from them.
    for (const Goal& g :
         {Goal{"Kale_Blue", {0, 3.18f, -10.5f}, {4.34f, 5, 4.705307f}, "blueGoalTrigger", "blueAutTrigger"},
          Goal{"Kale_Red", {0, 3.18f, 10.39f}, {4.34f, 5, -4.705307f}, "redGoalTrigger", "redAutTrigger"}}) {
        GameObject* goal = s.find(g.name);
        ASSERT_NE(goal, nullptr) << g.name;
        EXPECT_EQ(goal->transform().position(), g.position);
        EXPECT_EQ(goal->transform().localScale(), g.scale);
        for (const char* tag : {"kaleDirekUst", g.goalTag, g.outTag}) {
            GameObject* part = childTagged(*goal, tag);
            ASSERT_NE(part, nullptr) << g.name << " " << tag;
            bool trigger = std::string(tag) != "kaleDirekUst";
            EXPECT_EQ(part->getComponent<BoxCollider>()->isTrigger(), trigger) << tag;
        }
    }
    GameObject* guard = s.find("bugControl");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->getComponent<bugScript>(), nullptr);
    EXPECT_EQ(guard->getComponent<bugScript>()->m, w.main);
    EXPECT_NE(w.ball->getComponent<goalScript>(), nullptr);
    EXPECT_EQ(w.rules->blue1, s.find("BluePlayer1"));
    EXPECT_EQ(w.rules->red2, s.find("RedPlayer2"));
    ASSERT_NE(w.rules->_ballShadow, nullptr);
    ASSERT_NE(w.rules->pmat, nullptr);
    EXPECT_EQ(w.rules->pmat, w.ball->getComponent<SphereCollider>()->material().get());
}

// World extent along z of a box collider on an unrotated child of a goal.
std::pair<float, float> zExtent(GameObject& part) {
    float centre = part.transform().position().z;
    float half = part.getComponent<BoxCollider>()->size().z * std::fabs(part.transform().lossyScale().z) / 2;
    return {centre - half, centre + half};
}

TEST(Pitch, NothingFitsBehindAKeeperAndTheMouthIsOverHisHead) {
    PitchWorld w;
    for (const char* goalName : {"Kale_Blue", "Kale_Red"}) {
        GameObject* goal = w.scene().find(goalName);
        bool blue = std::string(goalName) == "Kale_Blue";
        Vec3 keeper = kickOffPosition(blue ? "BluePlayer1" : "RedPlayer1");
        GameObject& base = goal->transform().find("KaleAlt")->gameObject();
        auto [lo, hi] = zExtent(base);
        float front = blue ? -hi : lo; // the base's face towards the pitch, as a distance from the centre
        float keeperBack = std::fabs(keeper.z) + 0.17f; // half the head's depth
        EXPECT_GE(front, keeperBack) << goalName;
        EXPECT_LT(front - keeperBack, 2 * 0.23f) << goalName << ": a ball fits behind the keeper";
        GameObject* trigger = nullptr;
        for (Transform* t : goal->transform().children())
            if (t->gameObject().compareTag(blue ? "blueGoalTrigger" : "redGoalTrigger"))
                trigger = &t->gameObject();
        ASSERT_NE(trigger, nullptr);
        float bottom = trigger->transform().position().y -
                       trigger->getComponent<BoxCollider>()->size().y * goal->transform().lossyScale().y / 2;
        EXPECT_GT(bottom, 1.16f) << goalName << ": the mouth must clear a standing keeper's head";
    }
}

TEST(Pitch, OpeningDropLandsAndTakesTheGameplayMass) {
    PitchWorld w;
    EXPECT_FALSE(w.rules->topYereCarpti);
    w.seconds(1.5);
    EXPECT_TRUE(w.rules->topYereCarpti);
    EXPECT_FLOAT_EQ(w.body->mass(), w.rules->ballGamePlayMass);
    EXPECT_EQ(w.rules->balllastHitTagName, "Ground");
}

struct ShotCase {
    const char* what;
    Vec3 from, velocity;
    int blue, red, outs;
};

TEST(Pitch, ShotsIntoAndOverTheGoalsScoreOrGoOutOnceAndTheBallComesBack) {
    const ShotCase cases[] = {
        {"shot into the red goal", {0, 2, 4}, {0, 1, 8}, 1, 0, 0},
        {"shot into the blue goal", {0, 2, -4}, {0, 1, -8}, 0, 1, 0},
        {"ground shot at the red goal's base", {0, 0.3f, 5}, {0, 0, 8}, 0, 0, 0},
        {"ground shot at the blue goal's base", {0, 0.3f, -5}, {0, 0, -8}, 0, 0, 0},
        {"lob over the red crossbar", {0, 3, 4}, {0, 5, 8}, 0, 0, 1},
        {"lob over the blue crossbar", {0, 3, -4}, {0, 5, -8}, 0, 0, 1},
    };
    for (const ShotCase& c : cases) {
        PitchWorld w;
        w.throwBall(c.from, c.velocity);
        // Counted before the locks open again (a ball that crosses the pitch may score at the other end).
        EXPECT_TRUE(w.backInPlayWithin(2.5)) << c.what << ": ball stays at z " << w.z();
        EXPECT_EQ(w.main->blueTeamScore, c.blue) << c.what;
        EXPECT_EQ(w.main->redTeamScore, c.red) << c.what;
        EXPECT_EQ(w.outs(), c.outs) << c.what;
    }
}

TEST(Pitch, NothingHoldsTheBallAtEitherEnd) {
    struct Case {
        const char* what;
        Vec3 at;
    };
    const Case cases[] = {
        {"dropped deep into the blue goal", {0, 2, -8.5f}}, {"dropped deep into the red goal", {0, 2, 8.4f}},
        {"dropped on the blue goal's roof", {0, 4, -8.5f}}, {"dropped on the red goal's roof", {0, 4, 8.4f}},
        {"dropped against the red end wall", {0, 6, 8.5f}},
    };
    for (const Case& c : cases) {
        PitchWorld w;
        w.throwBall(c.at, {});
        EXPECT_TRUE(w.backInPlayWithin(8.5)) << c.what << ": ball stays at z " << w.z();
    }
}

// A body flung at a goal's mouth bounces off it, the ball flies in: nothing but the ball gets into a
// goal, where a player would lie out of the game's reach.
TEST(Pitch, OnlyTheBallGetsIntoAGoal) {
    for (float towards : {1.0f, -1.0f}) {
        const float mouth = towards > 0 ? 7.38f : 7.49f;
        PitchWorld w;
        GameObject& body = w.scene().create("FlungPlayer");
        body.transform().setPosition({0, 2, 5 * towards});
        body.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
        auto& rb = body.addComponent<RigidBody>();
        rb.setMass(36);
        w.frames(1);
        rb.setVelocity({0, 1, 9 * towards});
        w.seconds(0.8f);
        EXPECT_LT(std::fabs(body.transform().position().z), mouth) << "towards " << towards;

        PitchWorld same;
        same.throwBall({0, 2, 5 * towards}, {0, 1, 9 * towards});
        same.seconds(0.8f);
        EXPECT_EQ(same.main->blueTeamScore + same.main->redTeamScore, 1) << "towards " << towards;
    }
}

TEST(Pitch, BallStaysInThePlayersPlane) {
    PitchWorld w;
    // A block tilted sideways would send a free ball off across the pitch's depth.
    GameObject& block = w.scene().create("Tilted");
    block.transform().setPosition({0, 0.5f, 3});
    block.transform().setEulerAngles({0, 0, 30});
    block.addComponent<BoxCollider>().setSize({2, 0.2f, 2});
    w.throwBall({0, 2, 3}, {});
    w.seconds(2);
    EXPECT_NEAR(w.ball->transform().position().x, 0, 1e-4);
}

} // namespace
