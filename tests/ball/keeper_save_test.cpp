// Keeper saves: which flights would enter a goal, and which keeper touches count as turning one away.
#include <gtest/gtest.h>

#include <string>

#include "ball/ballStart.hpp"
#include "ball_fixture.hpp"
#include "platform/physics.hpp"

namespace ok::balltest {
namespace {

constexpr float kGravity = 9.81f;

TEST(BallPathEntersGoal, OnlyFlightsThroughTheDefendersMouth) {
    struct Case {
        const char* what;
        Vec3 position, velocity;
        Team defender;
        bool enters;
    };
    const Case cases[] = {
        {"lofted at the blue mouth", {0, 1, -3}, {0, 4, -10}, Team::Blue, true},
        {"the same ball is no danger to red", {0, 1, -3}, {0, 4, -10}, Team::Red, false},
        {"lofted at the red mouth", {0, 1, 3}, {0, 4, 10}, Team::Red, true},
        {"rolling into the base under the mouth", {0, 0.3f, -3}, {0, 0, -10}, Team::Blue, false},
        {"over the crossbar", {0, 3, -3}, {0, 8, -10}, Team::Blue, false},
        {"heading away from the goal", {0, 2, -6}, {0, 0, 10}, Team::Blue, false},
        {"already past the mouth", {0, 2, -8}, {0, 0, -10}, Team::Blue, false},
        {"dropping short of the mouth in time", {0, 2.5f, 5}, {0, -6, 2}, Team::Red, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ballPathEntersGoal(c.position, c.velocity, c.defender, kGravity), c.enters) << c.what;
}

// A ball without gravity, so only the test moves it; the rules' steps are run by hand.
struct KeeperSaves : ::testing::Test, MatchWorld {
    GameObject* ball = nullptr;
    RigidBody* body = nullptr;
    ballStart* rules = nullptr;

    void SetUp() override {
        build([this](Scene& s) {
            ball = &s.create("SoccerBall");
            body = &ball->addComponent<RigidBody>();
            body->setUseGravity(false);
            ball->addComponent<SphereCollider>().setRadius(0.23f);
            rules = &ball->addComponent<ballStart>();
        });
    }

    // One step begins with the ball at `from`, flying at `before`; during it `tag` touches the ball,
    // which leaves at `after`; the next step judges the touch.
    void touchDuringStep(Vec3 from, Vec3 before, const std::string& tag, Vec3 after) {
        ball->transform().setPosition(from);
        body->setVelocity(before);
        rules->fixedUpdate();
        GameObject& part = scene().create("Part");
        part.setTag(tag);
        body->setVelocity(after);
        Collision c;
        c.gameObject = &part;
        rules->onCollisionEnter(c);
        rules->fixedUpdate();
    }
};

TEST_F(KeeperSaves, AKeeperTouchThatTurnsAGoalBoundBallAwayIsASave) {
    struct Case {
        const char* what;
        Vec3 from, before;
        const char* tag;
        Vec3 after;
        int saves;
    };
    const Case cases[] = {
        {"blue keeper punts it back", {0, 1.5f, -6}, {0, 3, -10}, "player1_1", {0, 4, 8}, 1},
        {"red keeper punts it back", {0, 1.5f, 6}, {0, 3, 10}, "player2_1", {0, 4, -8}, 1},
        {"a graze that leaves it goal-bound", {0, 1.5f, -6}, {0, 3, -10}, "player1_1", {0, 3, -9}, 0},
        {"a ball that was going wide of the mouth", {0, 0.3f, -6}, {0, 0, -10}, "player1_1", {0, 4, 8}, 0},
        {"the forward's block", {0, 1.5f, -6}, {0, 3, -10}, "player1_2", {0, 4, 8}, 0},
        {"the other keeper", {0, 1.5f, -6}, {0, 3, -10}, "player2_1", {0, 4, 8}, 0},
    };
    for (const Case& c : cases) {
        events.clear();
        touchDuringStep(c.from, c.before, c.tag, c.after);
        EXPECT_EQ(count(MatchEvent::Kind::KeeperSave), c.saves) << c.what;
    }
}

TEST_F(KeeperSaves, TheSaveIsTheKeepersTeamsAndCountsOncePerShot) {
    touchDuringStep({0, 1.5f, 6}, {0, 3, 10}, "player2_1", {0, 4, -8});
    // A second touch of the same keeper on the ball he already turned away is no second save.
    touchDuringStep(ball->transform().position(), body->velocity(), "player2_1", {0, 2, -6});
    ASSERT_EQ(count(MatchEvent::Kind::KeeperSave), 1);
    EXPECT_EQ(events.back().team, Team::Red);
}

} // namespace
} // namespace ok::balltest
