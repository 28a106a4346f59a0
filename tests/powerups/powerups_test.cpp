// The power-ups on a small pitch: what each pickup does and for whom, each effect's values and
// duration, effects cut short by another of their family, the reset, and the spawn cycle.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "powerups/powerups_fixture.hpp"

namespace ok::testing {
namespace {

TEST_F(PowerUpPitch, EachPickupStartsItsEffectForTheTeamItNames) {
    // Blue collects every pickup in turn; what changed, and on which team.
    struct Case {
        std::string_view kind;
        std::function<bool(PowerUpPitch&)> changed;
    };
    const Case cases[] = {
        {PowerUpKinds::GREENpowerupPlayerJumpIncrease, [](auto& p) { return p.jump(kBlue, true) == 11500; }},
        {PowerUpKinds::GREENpowerupPlayerOppFreeze,
         [](auto& p) { return p.frozen(kRed) && !p.frozen(kBlue); }},
        {PowerUpKinds::GREENpowerupBasketOwnDecrease,
         [](auto& p) { return p.goal(kBlue).localScale().y < 3 && p.goal(kRed).localScale().y == 5; }},
        {PowerUpKinds::GREENpowerupBasketOppIncrease,
         [](auto& p) { return p.goal(kRed).localScale().y > 6 && p.goal(kBlue).localScale().y == 5; }},
        {PowerUpKinds::GREENpowerupHeadOwnIncrease, [](auto& p) { return p.head(kBlue, false).x == 2.5f; }},
        {PowerUpKinds::GREENpowerupHeadOppDecrease,
         [](auto& p) { return p.head(kRed, true).x == 0.5f && p.head(kBlue, true).x == 1; }},
        {PowerUpKinds::REDpowerupPlayerJumpDecrease, [](auto& p) { return p.jump(kBlue, false) == 3800; }},
        {PowerUpKinds::REDpowerupPlayerOwnFreeze, [](auto& p) { return p.frozen(kBlue) && !p.frozen(kRed); }},
        {PowerUpKinds::REDpowerupBasketOppDecrease, [](auto& p) { return p.goal(kRed).localScale().y < 3; }},
        {PowerUpKinds::REDpowerupBasketOwnIncrease, [](auto& p) { return p.goal(kBlue).localScale().y > 6; }},
        // Named for the other team, but it grows the collector's heads.
        {PowerUpKinds::REDpowerupHeadOppIncrease,
         [](auto& p) { return p.head(kBlue, false).x == 2.5f && p.head(kRed, false).x == 1; }},
        {PowerUpKinds::REDpowerupHeadOwnDecrease, [](auto& p) { return p.head(kBlue, true).x == 0.5f; }},
        {PowerUpKinds::YELLOWpowerupballBiggerObj, [](auto& p) { return p.ballScale().x == 0.7f; }},
        {PowerUpKinds::YELLOWpowerupballSmallerObj, [](auto& p) { return p.ballScale().x == 0.3f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        spawner().fullReset();
        frames(2);
        spawner().lastHit = "blue";
        const std::string colour = c.kind.starts_with("YELLOW") ? "yellow"
                                   : c.kind.starts_with("RED")  ? "red"
                                                                : "green";
        EXPECT_TRUE(spawner().collect(colour, std::string(c.kind)));
        EXPECT_TRUE(c.changed(*this));
    }
}

TEST_F(PowerUpPitch, BeforeAnyTouchATeamPickupIsUsedUpForNothingAndABallPickupStillActs) {
    spawner().lastHit = "";
    EXPECT_TRUE(spawner().collect("green", std::string(PowerUpKinds::GREENpowerupHeadOwnIncrease)));
    expectAllDefaults();
    EXPECT_TRUE(spawner().collect("yellow", std::string(PowerUpKinds::YELLOWpowerupballBiggerObj)));
    EXPECT_EQ(ballScale().x, 0.7f);
    // Names the colour does not know stay on the pitch.
    EXPECT_FALSE(spawner().collect("yellow", std::string(PowerUpKinds::GREENpowerupHeadOwnIncrease)));
    EXPECT_FALSE(spawner().collect("blue", std::string(PowerUpKinds::GREENpowerupHeadOwnIncrease)));
}

TEST_F(PowerUpPitch, EveryEffectHoldsForItsTimeThenPutsItsValuesBack) {
    struct Case {
        const char* name;
        std::function<void(powerUps_&)> start;
        double seconds;
        std::function<bool(PowerUpPitch&)> applied;
    };
    const Case cases[] = {
        {"ball bigger", [](auto& u) { u.ballBig(); }, 10, [](auto& p) { return p.ballScale().x == 0.7f; }},
        {"ball smaller", [](auto& u) { u.ballSmall(); }, 5, [](auto& p) { return p.ballScale().x == 0.3f; }},
        {"heads bigger", [](auto& u) { u.PlayerHeadIncrease(kRed); }, 10,
         [](auto& p) {
             return p.head(kRed, false) == Vec3::one() * 2.5f && p.head(kRed, true) == Vec3::one() * 2.5f;
         }},
        {"heads smaller", [](auto& u) { u.PlayerHeadDecrease(kBlue); }, 10,
         [](auto& p) { return p.head(kBlue, false).x == 0.5f && p.head(kBlue, true).x == 0.5f; }},
        {"jump higher", [](auto& u) { u.PlayerJumpIncrease(kRed); }, 7.5,
         [](auto& p) {
             return p.jump(kRed, false) == 8800 && p.jump(kRed, true) == 11500 &&
                    p.markShown(kRed, "JumpUpLook");
         }},
        {"jump lower", [](auto& u) { u.PlayerJumpDecrease(kBlue); }, 7.5,
         [](auto& p) {
             return p.jump(kBlue, false) == 3800 && p.jump(kBlue, true) == 4400 &&
                    p.markShown(kBlue, "JumpDownLook");
         }},
        {"freeze", [](auto& u) { u.PlayerFreeze(kRed); }, 3,
         [](auto& p) { return p.frozen(kRed) && p.markShown(kRed, "FrozenLook"); }},
        {"goal bigger", [](auto& u) { u.PlayerBasketIncrease(kBlue); }, 5,
         [](auto& p) {
             return p.goal(kBlue).localScale() == Vec3{4.34f, 6.812943f, 4.705307f} &&
                    p.goal(kBlue).position() == Vec3{0, 4.35f, -10.5f};
         }},
        {"goal smaller", [](auto& u) { u.PlayerBasketDecrease(kRed); }, 7.5,
         [](auto& p) {
             return p.goal(kRed).localScale() == Vec3{4.34f, 2.881067f, -4.705307f} &&
                    p.goal(kRed).position() == Vec3{0, 1.83f, 10.39f};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(spawner());
        EXPECT_TRUE(c.applied(*this));
        seconds(c.seconds - 0.1);
        EXPECT_TRUE(c.applied(*this)) << "ended early";
        seconds(0.2);
        expectAllDefaults();
    }
}

TEST_F(PowerUpPitch, AnEffectCutShortByItsFamilyPutsBackWhatItChanged) {
    // Blue's heads grow; 3 s later red's shrink: blue's are normal again at once, red's after 10 s.
    spawner().PlayerHeadIncrease(kBlue);
    seconds(3);
    spawner().PlayerHeadDecrease(kRed);
    EXPECT_EQ(head(kBlue, false), Vec3::one());
    EXPECT_EQ(head(kBlue, true), Vec3::one());
    EXPECT_EQ(head(kRed, false).x, 0.5f);
    seconds(9.9);
    EXPECT_EQ(head(kRed, true).x, 0.5f);
    seconds(0.2);
    expectAllDefaults();

    // A freeze on red within 3 s of one on blue: blue moves again at once.
    spawner().PlayerFreeze(kBlue);
    seconds(1);
    spawner().PlayerFreeze(kRed);
    EXPECT_FALSE(player(kBlue, false).frozen);
    EXPECT_FALSE(player(kBlue, true).frozen);
    EXPECT_FALSE(markShown(kBlue, "FrozenLook"));
    EXPECT_TRUE(frozen(kRed));

    // A weaker jump over a stronger one halves the normal factors, never the raised ones, and however
    // often it comes they never sink below half.
    spawner().PlayerJumpIncrease(kBlue);
    spawner().PlayerJumpDecrease(kBlue);
    spawner().PlayerJumpDecrease(kBlue);
    EXPECT_EQ(jump(kBlue, false), 3800);
    EXPECT_EQ(jump(kBlue, true), 4400);
    EXPECT_FALSE(markShown(kBlue, "JumpUpLook"));

    // A smaller goal for red over a bigger one for blue: blue's goal is back to its size and place.
    spawner().PlayerBasketIncrease(kBlue);
    spawner().PlayerBasketDecrease(kRed);
    EXPECT_EQ(goal(kBlue).localScale(), (Vec3{4.34f, 5, 4.705307f}));
    EXPECT_EQ(goal(kBlue).position(), (Vec3{0, 3.18f, -10.5f}));
    seconds(8);
    expectAllDefaults();
}

TEST_F(PowerUpPitch, FullResetEndsEveryEffectAndNothingComesBackLater) {
    spawner().ballSmall();
    spawner().PlayerHeadIncrease(kRed);
    spawner().PlayerJumpDecrease(kBlue);
    spawner().PlayerFreeze(kBlue);
    spawner().PlayerBasketIncrease(kRed);
    seconds(1);
    spawner().fullReset();
    frames(2); // the goals' reset tween lasts 0.005 s
    expectAllDefaults();
    seconds(11);
    expectAllDefaults();
}

TEST_F(PowerUpPitch, TheCycleMakesOnePickupEveryFourToTwelveSecondsAndNeverRepeatsAColoursKind) {
    spawner().startpowerUpSpawn();
    std::vector<double> made;
    std::map<std::string, int> kinds;
    int lastYellow = -1, lastRed = -1, lastGreen = -1;
    size_t seen = 0;
    for (int frame = 0; frame < 60 * 50 * 3; ++frame) { // 3 minutes
        frames(1);
        auto& u = spawner();
        if (u.currentPowerUpList.size() > seen || u.randRedLast != lastRed) {
            made.push_back(now());
            EXPECT_NE(u.randYellow, lastYellow);
            EXPECT_NE(u.randRed, lastRed);
            EXPECT_NE(u.randGreen, lastGreen);
            lastYellow = u.randYellow;
            lastRed = u.randRed;
            lastGreen = u.randGreen;
            kinds[std::string(u.currentPowerUpList.back().get()->name())]++;
        }
        seen = u.currentPowerUpList.size();
        // A handful at most, and the list holds no more than the pitch does.
        EXPECT_LE(pickups().size(), static_cast<size_t>(u.maxPickupsOnPitch));
        EXPECT_LE(u.currentPowerUpList.size(), static_cast<size_t>(u.maxPickupsOnPitch));
    }
    ASSERT_GE(made.size(), 15u);
    EXPECT_EQ(pickups().size(), static_cast<size_t>(spawner().maxPickupsOnPitch)) << "the oldest make room";
    double previous = 0.02; // the cycle started after the first frame
    for (double t : made) {
        EXPECT_GE(t - previous, 4 - 0.03);
        EXPECT_LE(t - previous, 12 + 0.03);
        previous = t;
    }
    EXPECT_GE(kinds.size(), 6u);
    // The copies are named after their templates and stand just in front of the players' plane.
    for (GameObject* p : pickups())
        EXPECT_EQ(p->transform().position().x, 0.2f);

    spawner().stoppowerUpSpawn();
    frames(1);
    EXPECT_TRUE(pickups().empty());
    EXPECT_EQ(spawner().randRedLast, -1);
    seconds(13);
    EXPECT_TRUE(pickups().empty()) << "the cycle went on after it was stopped";
}

TEST_F(PowerUpPitch, TheBallCollectsAPickupAPlayerPassesThroughIt) {
    spawner().startpowerUpSpawn();
    while (pickups().empty())
        frames(1);
    spawner().stoppowerUpSpawn(); // (also deletes it: make a fresh one that stays)
    frames(1);
    ASSERT_TRUE(spawner().showKindNow(PowerUpKinds::REDpowerupHeadOwnDecrease));
    spawner().fullReset();
    frames(2);
    ASSERT_EQ(pickups().size(), 1u);
    GameObject* pickup = pickups().front();
    const Vec3 at = pickup->transform().position();

    // A player's body in the pickup: nothing happens.
    GameObject& arm = *scene().findAny("BluePlayer2");
    arm.addComponent<BoxCollider>().setSize(Vec3::one() * 0.3f);
    arm.transform().setPosition({0, at.y, at.z});
    frames(3);
    EXPECT_EQ(pickups().size(), 1u);
    EXPECT_TRUE(taken.empty());
    arm.transform().setPosition({0, -50, 0});

    spawner().lastHit = "red";
    scene().findAny("SoccerBall")->transform().setPosition({0, at.y, at.z});
    frames(2);
    EXPECT_TRUE(pickups().empty());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, PowerUpKinds::REDpowerupHeadOwnDecrease);
    EXPECT_EQ(taken[0].team, "red");
    EXPECT_EQ(head(kRed, false).x, 0.5f);
    // The burst where the ball was plays, then is gone.
    auto bursts = [&] {
        int n = 0;
        for (GameObject* o : scene().objects())
            n += o->name() == "takenObj" && !o->destroyed();
        return n;
    };
    EXPECT_EQ(bursts(), 1);
    seconds(0.6);
    EXPECT_EQ(bursts(), 0);
}

TEST_F(PowerUpPitch, DeletingClearsOnlyThePickupsStillOnThePitch) {
    for (std::string_view kind :
         {PowerUpKinds::GREENpowerupHeadOwnIncrease, PowerUpKinds::YELLOWpowerupballBiggerObj})
        spawner().showKindNow(kind);
    frames(1);
    scene().destroy(*pickups().front()); // collected meanwhile
    frames(1);
    EXPECT_EQ(spawner().pickupsOnPitch(), 1);
    spawner().deleteCurrentPowerUps();
    frames(1);
    EXPECT_TRUE(pickups().empty());
    EXPECT_TRUE(spawner().currentPowerUpList.empty());
    EXPECT_FALSE(spawner().showKindNow("GREENpowerupNothing"));
}

} // namespace
} // namespace ok::testing
