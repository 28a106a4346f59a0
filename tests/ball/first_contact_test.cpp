// The ball's very first contact tells the computer opponent that the kick-off side has played the ball.
#include <gtest/gtest.h>

#include <string>

#include "ball/ballStart.hpp"
#include "ball_fixture.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"

using namespace ok;
using namespace ok::balltest;

namespace {

// A computer-against-computer match with a floating ball, in which the constructor's argument
// picks the side that kicks off. Both opponents' waits are already running when a test begins.
struct FirstContactWorld : MatchWorld {
    ballStart* rules = nullptr;
    FirstContactWorld(bool redKicksOff) {
        build([this](Scene& s) {
            GameObject& ball = s.create("SoccerBall");
            ball.addComponent<RigidBody>().setUseGravity(false);
            rules = &ball.addComponent<ballStart>();
        });
        main->cpuMode = true;
        main->_cpuvscpumode = true;
        main->sira_Red = redKicksOff;
        // Ten seconds is far longer than the tests need, as they run no frames after this; a wait
        // that is gone was stopped by the touch and didn't simply run out.
        ai->startRoutine(Player_AIRoutines::startDelay, 10.0f);
        ai->startRoutine(Player_AIRoutines::startDelay_, 10.0f);
    }
    // Calls the contact handler directly with nothing but a tagged object, so the tag alone
    // decides which side touched the ball.
    void touch(const std::string& tag) {
        GameObject& other = scene().create("Part");
        other.setTag(tag);
        Collision c;
        c.gameObject = &other;
        rules->onCollisionEnter(c);
    }
};

// Only a touch by the side that kicks off counts, and either of its players will do. It ends one
// wait and leaves the other running, which is why both are checked in each row.
TEST(FirstContact, KickOffSidesFirstTouchEndsTheOpponentsKickOffWait) {
    struct Case {
        const char* what;
        bool redKicksOff;
        const char* tag;
        bool redWaitStopped, blueWaitStopped;
        const char* line;
    };
    const Case cases[] = {
        {"red kicks off, red keeper touches", true, "player2_1", true, false, "kırmızı ilk carpıs yaptı"},
        {"red kicks off, red forward touches", true, "player2_2", true, false, "kırmızı ilk carpıs yaptı"},
        {"blue kicks off, blue forward touches", false, "player1_2", false, true, "mavi ilk carpıs yaptı"},
        {"red kicks off, blue touches", true, "player1_2", false, false, nullptr},
        {"blue kicks off, red touches", false, "player2_2", false, false, nullptr},
        {"the ground comes first", true, "Ground", false, false, nullptr},
    };
    for (const Case& c : cases) {
        // The first contact can be spent only once per ball, so every row needs its own world.
        FirstContactWorld w(c.redKicksOff);
        log::Capture lines;
        w.touch(c.tag);
        EXPECT_EQ(w.ai->runningRoutines(Player_AIRoutines::startDelay) == 0, c.redWaitStopped) << c.what;
        EXPECT_EQ(w.ai->runningRoutines(Player_AIRoutines::startDelay_) == 0, c.blueWaitStopped) << c.what;
        if (c.line) {
            EXPECT_TRUE(lines.contains(c.line)) << c.what;
            EXPECT_TRUE(
                lines.contains(c.redWaitStopped ? "defence_FirstRedAttack" : "defence_FirstRedAttack_"))
                << c.what;
        } else {
            // These words are common to the red and the blue line, so one check rules out both.
            EXPECT_FALSE(lines.contains("ilk carpıs")) << c.what;
        }
    }
}

// The ground uses up the first contact, so the red forward's later touch, which would otherwise
// end the wait, changes nothing. Capturing begins after the ground contact to look at the second
// touch alone.
TEST(FirstContact, OnlyTheVeryFirstContactIsReported) {
    FirstContactWorld w(true);
    w.touch("Ground");
    log::Capture lines;
    w.touch("player2_2");
    EXPECT_EQ(w.ai->runningRoutines(Player_AIRoutines::startDelay), 1);
    EXPECT_FALSE(lines.contains("kırmızı ilk carpıs yaptı"));
}

} // namespace
