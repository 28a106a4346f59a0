// The computer opponent's rhythm, close-forward restarts, kick-off moves and pauses, on a seeded clock.
#include <gtest/gtest.h>

#include "match/match.hpp"
#include "match/match_fixture.hpp"
#include "platform/log.hpp"

namespace ok::testing {
namespace {

// Plays matches on a simulated clock and checks when the red and blue forwards are pressed and
// released, using the events their recorders collect. startOnePlayer sets the kick-off side,
// starts the mode and stores t0, and the tests measure event times from t0 or from a later moment
// they note themselves. Tests of the normal rhythm first move the red forward aside, because
// forwards close in x make the computer restart its cycle early. kSlack widens upper limits, while
// lower limits allow only for rounding.
constexpr double kSlack = 2 * kFrame + 1e-6; // a routine wakes in the frame after its wait ends

using Events = std::vector<PressRecorder::Event>;

// The comparison is strict, so an event stamped exactly t is left out.
Events eventsAfter(const Events& all, double t) {
    Events out;
    for (const auto& e : all)
        if (e.t > t) out.push_back(e);
    return out;
}

struct OpponentScene : MatchScene {
    double t0 = 0;
    void startOnePlayer(bool redKicksOff) {
        // The side has to be set before the mode starts, because the kick-off moves and waits
        // depend on it.
        main().sira_Red = redKicksOff;
        call(MainScriptOps::onePlayergo);
        t0 = now();
    }
    // Moves the red forward away from the blue one in x, so the close-forward restart stays quiet.
    void separateForwards() { object("RedPlayer2").transform().setPosition({4, 0.36f, 3}); }
    const Events& red() { return recorder("RedPlayer2").events; }
    const Events& blue() { return recorder("BluePlayer2").events; }
};

struct Rhythm : OpponentScene, ::testing::WithParamInterface<uint64_t> {};

TEST_P(Rhythm, PressReleaseThenRestForAsLongAsTheMatchRuns) {
    build(GetParam());
    startOnePlayer(false);
    frames(1);
    separateForwards();
    seconds(6); // past the kick-off wait
    ASSERT_FALSE(ai().startWaitFlag);
    const double from = now();
    seconds(60);
    const Events events = eventsAfter(red(), from);
    // The longest cycle is 0.4 s held plus 2.5 s of rest, so 60 s contain at least 20 cycles, or
    // 40 events.
    ASSERT_GE(events.size(), 40u);
    // The window may open while a press is held, and then the first event is a release with no
    // press to pair it with.
    size_t first = events.front().press ? 0 : 1; // start on a press
    for (size_t i = first; i + 1 < events.size(); ++i) {
        const auto& a = events[i];
        const auto& b = events[i + 1];
        ASSERT_NE(a.press, b.press) << "at t=" << a.t;
        const double gap = b.t - a.t;
        if (a.press) {
            EXPECT_GE(gap, 0.1 - 1e-6) << "held at t=" << a.t;
            EXPECT_LE(gap, 0.4 + kSlack) << "held at t=" << a.t;
        } else {
            EXPECT_GE(gap, 1.0 - 1e-6) << "rest at t=" << a.t;
            EXPECT_LE(gap, 2.5 + kSlack) << "rest at t=" << a.t;
        }
    }
    EXPECT_TRUE(blue().empty()); // the human's forward is never pressed
}

INSTANTIATE_TEST_SUITE_P(Seeds, Rhythm, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(OpponentScene, CloseForwardsRestartTheCycleEvenFarApartAlongThePitch) {
    build(3);
    startOnePlayer(false);
    frames(1);
    object("RedPlayer2").transform().setPosition({0, 0.36f, 17}); // 20 apart in z, same x and height
    seconds(6);
    const double from = now();
    seconds(30);
    Events presses;
    for (const auto& e : eventsAfter(red(), from))
        if (e.press) presses.push_back(e);
    ASSERT_GE(presses.size(), 25u);
    for (size_t i = 0; i + 1 < presses.size(); ++i) {
        // Measured from press to press. The normal rhythm needs at least 0.1 + 1.0 = 1.1 s for
        // this, so gaps of 0.4 to 1.0 s show that the rest was cut short.
        const double gap = presses[i + 1].t - presses[i].t;
        EXPECT_GE(gap, 0.4 - 1e-6);
        EXPECT_LE(gap, 1.0 + kSlack);
    }
}

TEST_F(OpponentScene, BlueKickOffWaitsThreeSecondsThenOneSinglePress) {
    log::Capture logs;
    startOnePlayer(false);
    seconds(2.9);
    EXPECT_TRUE(red().empty());
    // This brings the clock to 3.1 s. The press comes just after 3.0 s and is held for at least
    // 0.1 s, so its release is not recorded yet.
    seconds(0.2);
    ASSERT_EQ(red().size(), 1u);
    EXPECT_NEAR(red()[0].t - t0, 3.0, kSlack);
    EXPECT_TRUE(logs.contains("first kick HERE 1"));
    seconds(0.5);
    ASSERT_EQ(red().size(), 2u);
    EXPECT_FALSE(red()[1].press);
    EXPECT_TRUE(ai().startWaitFlag);
    // The wait flag clears 2.5 s after the single press, at about 3.0 + 2.5 = 5.5 s.
    seconds(2.0); // 5.6 s
    EXPECT_FALSE(ai().startWaitFlag);
}

TEST_F(OpponentScene, RedKickOffPlaysItsMove) {
    startOnePlayer(true);
    frames(1);
    separateForwards();
    // The press at 3.7 s is held for at most 0.4 s, so its release comes by about 4.1 s and all
    // five events are in.
    seconds(4.2);
    // Press at 2.2 s, released at the end of that frame; press at 2.7 s; press again at 3.7 s (the single
    // press), which releases 0.1 to 0.4 s later.
    const Events& e = red();
    ASSERT_GE(e.size(), 5u);
    EXPECT_TRUE(e[0].press);
    EXPECT_NEAR(e[0].t - t0, 2.2, kSlack);
    EXPECT_FALSE(e[1].press);
    EXPECT_LE(e[1].t - e[0].t, kSlack);
    EXPECT_TRUE(e[2].press);
    // The tolerance grows with each step, since every wait starts from the late wake-up of the one
    // before.
    EXPECT_NEAR(e[2].t - t0, 2.7, 2 * kSlack);
    EXPECT_TRUE(e[3].press);
    EXPECT_NEAR(e[3].t - t0, 3.7, 3 * kSlack);
    EXPECT_FALSE(e[4].press);
    EXPECT_TRUE(ai().startWaitFlag);
    // The flag clears at about 3.7 + 2.5 = 6.2 s here, later than after a blue kick-off.
    seconds(2.2); // 6.4 s
    EXPECT_FALSE(ai().startWaitFlag);
}

TEST_F(OpponentScene, OnlineHumanBlueSkipsTheRedMoveButKeepsTheSinglePress) {
    store.setInt("isMultiplayer_", 1);
    store.setString("netStatus_", "NetVerified");
    store.setInt("currentSide", 1);
    startOnePlayer(true);
    seconds(3);
    ASSERT_GE(red().size(), 1u);
    EXPECT_NEAR(red()[0].t - t0, 2.2, kSlack);
    seconds(2); // 5 s: 2.2 + 2.5 has passed
    // With the red move skipped the wait ends at about 4.7 s; after the full move it would last
    // until about 6.2 s.
    EXPECT_FALSE(ai().startWaitFlag);
}

TEST_F(OpponentScene, WithoutTheComputerNothingIsPressedAndTheWaitNeverClears) {
    call(MainScriptOps::twoPlayersgo);
    // Twelve seconds is far beyond the 5.5 to 6.2 s at which the flag clears in a one-player
    // match.
    seconds(12);
    EXPECT_TRUE(red().empty());
    EXPECT_TRUE(blue().empty());
    EXPECT_TRUE(ai().startWaitFlag);
    EXPECT_FALSE(ai().cpuFlag);
}

TEST_F(OpponentScene, FirstContactEndsTheKickOffWait) {
    startOnePlayer(false);
    frames(1);
    separateForwards();
    seconds(0.5);
    // The ball's first contact by the kicking-off side.
    ai().stopRoutine(Player_AIRoutines::startDelay);
    // The kick-off delay is stopped before this call, or its own press at 3.0 s could mix with the
    // one that answers the contact.
    ai().defence_FirstRedAttack();
    const double contact = now();
    seconds(0.5);
    ASSERT_GE(red().size(), 1u);
    EXPECT_TRUE(red()[0].press);
    EXPECT_GE(red()[0].t - contact, 0.32 - 1e-6);
    EXPECT_LE(red()[0].t - contact, 0.42 + kSlack);
    // Only about 3.5 s of the match have passed after this wait, so the flag cleared well before
    // the 5.5 s of an undisturbed kick-off.
    seconds(2.5);
    EXPECT_FALSE(ai().startWaitFlag);
}

TEST_F(OpponentScene, AGoalSilencesTheRedPressesButNotTheirReleases) {
    startOnePlayer(false);
    frames(1);
    separateForwards();
    seconds(6);
    ai().canJumpNow_ExternalFactor = false;
    seconds(0.5); // any cycle in flight releases
    const double from = now();
    seconds(6);
    for (const auto& e : eventsAfter(red(), from))
        EXPECT_FALSE(e.press) << "at t=" << e.t;
}

TEST_F(OpponentScene, AfterTheDecidingGoalEveryCycleReleasesBothForwards) {
    startOnePlayer(false);
    frames(1);
    separateForwards();
    seconds(6);
    main().macBittimi = true;
    // Set by hand because the one-player computer does not press blue, so a cleared flag shows
    // that the release reached this forward too. The 3 s below cover the longest cycle of 2.9 s.
    controller("BluePlayer2").isShootingNow = true;
    seconds(3);
    EXPECT_FALSE(controller("BluePlayer2").isShootingNow);
}

struct TwinCase {
    const char* name;
    bool twinPressesBlue;
    bool bluePlays;
};

struct ComputerMatch : OpponentScene, ::testing::WithParamInterface<TwinCase> {};

TEST_P(ComputerMatch, BlueIsPressedOnlyWhenTheTwinRhythmIsGivenToIt) {
    // Set before the mode starts, so the choice is in place when the rhythms begin.
    ai().twinRhythmPressesBlue = GetParam().twinPressesBlue;
    call(MainScriptOps::cpuvscpuPlayersgo);
    frames(1);
    separateForwards();
    seconds(20);
    if (GetParam().bluePlays) {
        EXPECT_GE(recorder("BluePlayer2").presses(), 6);
    } else {
        EXPECT_EQ(recorder("BluePlayer2").presses(), 0); // blue kicks off, and the twin presses red
    }
    EXPECT_GE(recorder("RedPlayer2").presses(), 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComputerMatch,
                         ::testing::Values(TwinCase{"twinOnBlue", true, true},
                                           TwinCase{"asMapped", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ok::testing
