// How the built ragdolls play, measured headless on a ground box: standing still, recovering after a
// jump, how far and high a press throws a player. The figures are printed so the scene values can be
// tuned; the checks hold the arcade feel the game needs.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player_fixture.hpp"
#include "scene/ragdoll.hpp"

using namespace ok;
using namespace ok::testing;

namespace {

// Degrees away from upright, whichever way the player leans.
float lean(const PlayerController2& pc) {
    // Pitch is read as an angle from 0 to 360, so a small backward lean shows up as a large
    // number. Taking the smaller of theta and 360 - theta turns 350 into 10.
    float theta = pc.pitch();
    Vec3 up = pc.transform().up();
    // Pitch by itself cannot tell a player tipped past the horizontal from one tipped less far, so
    // the up axis decides. A reading of 30 with the up axis pointing down counts as 180 - 30 =
    // 150.
    if (up.y < 0) return 180 - std::min(theta, 360 - theta); // upside down
    return std::min(theta, 360 - theta);
}

struct RagdollFeel : PlayerScene {
    PlayerController2* player = nullptr;
    GameObject* ball = nullptr;

    // Builds a new scene around a single player, so pointers from an earlier call must not be used
    // again. NaN stands for "keep the slot's own kick-off z"; 0 could not serve for that, because
    // tests pass it to start in the middle of the ground.
    void stand(const std::string& slot, float z = std::nanf("")) {
        build([&](Scene& s) {
            addGround(s);
            ball = &s.create("SoccerBall"); // far away: no rapid-press rule
            ball->transform().setPosition({0, 0.3f, 30});
            RagdollSpec wanted = ragdollSpecFor(slot);
            if (!std::isnan(z)) wanted.position.z = z;
            wanted.ball = ball;
            player = buildRagdoll(s, wanted).getComponent<PlayerController2>();
        });
        // The first frame changes the built player, for example by doubling a forward's limb
        // masses. Measuring starts after it.
        frames(1);
    }

    // While watch() runs, the shares and the mean hold plain sums over the steps; they become
    // fractions and an average in its final divisions. maxLean needs no division.
    struct Standing {
        float uprightShare = 0; // steps within 45 degrees of upright
        float meanLean = 0, maxLean = 0;
        float groundedShare = 0;
    };
    Standing watch(float secondsToWatch) {
        Standing s;
        // The cast drops a partial step. The time has to cover at least one whole step, since the
        // sums are divided by this count.
        int steps = static_cast<int>(secondsToWatch / kStep);
        for (int i = 0; i < steps; ++i) {
            frames(1);
            float l = lean(*player);
            // The comparison adds 1 or 0, so the sum counts the upright steps.
            s.uprightShare += l < 45;
            s.meanLean += l;
            s.maxLean = std::max(s.maxLean, l);
            s.groundedShare += player->isGrounded();
        }
        s.uprightShare /= steps;
        s.meanLean /= steps;
        s.groundedShare /= steps;
        return s;
    }

    struct Jump {
        float height = 0;  // highest rise of the root above where it stood
        float forward = 0; // along the player's attacking direction, when it is down again
        float airTime = 0;
        float leanAtPress = 0;
    };
    // Holds the kick for five frames, releases it and follows the player until he touches down.
    // The start is taken before the press, so height and distance include the held frames, whereas
    // airTime counts from the release.
    Jump press() {
        Jump j;
        Vec3 start = player->transform().position();
        j.leanAtPress = lean(*player);
        player->KickHold();
        frames(5);
        player->KickRelease();
        // Remembers that the player has been seen in the air. Without it, a player still grounded
        // in the first frame would count as landed at once.
        bool left = false;
        // The limit ends the wait if no landing comes; forward then keeps its initial 0 and the
        // distance checks on the forwards fail.
        for (int i = 0; i < 250; ++i) {
            frames(1);
            Vec3 p = player->transform().position();
            j.height = std::max(j.height, p.y - start.y);
            if (!player->isGrounded()) {
                left = true;
                j.airTime += kStep;
            } else if (left) {
                // Blue attacks towards +z and red towards -z. A red player going from z 3 to 1 has
                // moved (1 - 3) * -1 = 2 forward.
                j.forward = (p.z - start.z) * (player->isBlue() ? 1 : -1);
                break;
            }
        }
        return j;
    }
};

TEST_F(RagdollFeel, EveryPlayerStandsForTenSeconds) {
    for (const char* slot : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"}) {
        stand(slot);
        // The figures of this settling time are dropped, so the tip into the lean does not count
        // against the ten seconds that follow.
        watch(2); // a forward first tips into its lean
        Standing s = watch(10);
        std::printf("[feel] %s stands: upright %.3f, mean lean %.1f deg, max %.1f deg, grounded %.3f\n", slot,
                    s.uprightShare, s.meanLean, s.maxLean, s.groundedShare);
        // At 50 steps a second the watch covers 500 steps: up to 5 may be outside 45 degrees, and
        // up to 25 without ground contact.
        EXPECT_GE(s.uprightShare, 0.99f) << slot;
        EXPECT_GE(s.groundedShare, 0.95f) << slot;
        EXPECT_LT(s.maxLean, 25) << slot;
    }
}

TEST_F(RagdollFeel, ForwardsLeanTowardsTheirAttackAndJumpThatWay) {
    for (const char* slot : {"BluePlayer2", "RedPlayer2"}) {
        stand(slot);
        watch(2);
        float theta = player->pitch();
        // The two colours lean to opposite sides of the same axis: blue's pitch lies between 0 and
        // 90, red's just below 360. A red pitch of 350 is a lean of 10 degrees the right way. The
        // 3 degree minimum keeps a practically upright player from passing.
        bool towardsAttack = player->isBlue() ? theta > 0 && theta < 90 : theta > 270;
        EXPECT_TRUE(towardsAttack && lean(*player) > 3) << slot << " pitch " << theta;
        Jump j = press();
        std::printf("[feel] %s jump: lean %.1f deg, height %.2f m, forward %.2f m, air %.2f s\n", slot,
                    j.leanAtPress, j.height, j.forward, j.airTime);
        EXPECT_GT(j.height, 0.5f) << slot;
        EXPECT_LT(j.height, 1.6f) << slot;
        EXPECT_GT(j.forward, 0.5f) << slot;
        EXPECT_LT(j.forward, 4) << slot;
    }
}

TEST_F(RagdollFeel, KeepersJumpHigherThanForwards) {
    stand("BluePlayer1");
    watch(2);
    Jump keeper = press();
    // This replaces the scene, and the keeper with it. His figures survive because press() returns
    // them by value.
    stand("BluePlayer2");
    watch(2);
    Jump forward = press();
    std::printf("[feel] keeper jump: height %.2f m, forward %.2f m; forward jump: height %.2f m\n",
                keeper.height, keeper.forward, forward.height);
    EXPECT_GT(keeper.height, forward.height);
}

TEST_F(RagdollFeel, PlayersRecoverAfterRepeatedJumps) {
    for (const char* slot : {"BluePlayer2", "RedPlayer2", "BluePlayer1"}) {
        stand(slot, 0);
        int upright = 0, samples = 0;
        for (int i = 0; i < 12; ++i) {
            // Returns in the frame of touchdown, so the samples below begin with the landing
            // itself. The figures of the jump are not needed here.
            press();
            // Sample the half second after each landing, as a match would see it.
            for (int k = 0; k < 25; ++k) {
                frames(1);
                upright += lean(*player) < 45;
                ++samples;
            }
            // x and z go back to the middle while the height is kept, so the player is neither
            // lifted nor pushed into the ground. Otherwise the forward distance of twelve jumps
            // would add up.
            player->transform().setPosition({0, player->transform().position().y, 0}); // stay on the box
        }
        float share = static_cast<float>(upright) / samples;
        Standing after = watch(2);
        std::printf("[feel] %s after 12 jumps: upright %.3f while landing, then mean lean %.1f deg\n", slot,
                    share, after.meanLean);
        // Twelve jumps with 25 samples each make 300, so at least 255 have to be upright.
        EXPECT_GE(share, 0.85f) << slot;
        EXPECT_LT(after.meanLean, 25) << slot;
    }
}

TEST_F(RagdollFeel, KnockedDownPlayerFliesBackTipsOverAndStandsUpAgain) {
    for (const char* slot : {"BluePlayer2", "RedPlayer2"}) {
        stand(slot, 0);
        watch(2);
        player->yikilFunc();
        float maxLean = 0, maxHeight = 0;
        int steps = 0;
        // The stun flag has to be set by the time yikilFunc() returns. If it were raised a frame
        // later, the loop would end at once with no steps and the duration check would fail.
        for (; player->isStunnedKafaPunch; ++steps) {
            frames(1);
            maxLean = std::max(maxLean, lean(*player));
            maxHeight = std::max(maxHeight, player->transform().position().y);
        }
        // The player started at z 0, so his z is the distance travelled. The minus sign turns it
        // into distance away from his attack: blue at z -4 has flown 4 m back.
        float back = -player->transform().position().z * (player->isBlue() ? 1 : -1);
        Standing after = watch(1.5f);
        std::printf(
            "[feel] %s knocked down: %.1f m back, %.2f m high, leans up to %.0f deg; then upright %.3f\n",
            slot, back, maxHeight, maxLean, after.uprightShare);
        // The stun lasts 3 seconds, 150 steps of 0.02 s; the tolerance admits two steps more or
        // fewer.
        EXPECT_NEAR(steps * kStep, 3, 0.05f) << slot;
        EXPECT_GT(back, 3) << slot;
        EXPECT_GT(maxLean, 90) << slot;
        EXPECT_LT(maxHeight, 4) << slot; // a tumble, not a launch
        // The bar is lower than for plain standing because these 1.5 seconds include getting up:
        // 45 of 75 steps are enough.
        EXPECT_GT(after.uprightShare, 0.6f) << slot;
    }
}

} // namespace
