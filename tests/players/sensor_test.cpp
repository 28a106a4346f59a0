// The legs' ground sensors on a built player: feet on the ground, a jump clears them, the landing
// starts the landing pause and plays the landing sound once per jump.
#include "platform/audio.hpp"
#include "player_fixture.hpp"
#include "players/CheckOnGorund.hpp"
#include "presentation/effectController.hpp"
#include "scene/ragdoll.hpp"

using namespace ok;
using namespace ok::testing;

namespace {

struct SensorTest : PlayerScene {
    PlayerController2* pc = nullptr;
    CheckOnGorund *left = nullptr, *right = nullptr;
    GameObject* ground = nullptr;

    // Builds the ground and one player, then runs a frame so that the player has started. A second
    // call replaces the scene and refreshes all the pointers, which is how one test can go through
    // the four slots.
    void make(const char* slot = "BluePlayer1") {
        build([&](Scene& s) {
            ground = &addGround(s);
            pc = buildRagdoll(s, ragdollSpecFor(slot)).getComponent<PlayerController2>();
        });
        // The conditional picks which pointer to assign. Any leg name other than "Left" lands in
        // right.
        for (CheckOnGorund* sensor : pc->gameObject().getComponentsInChildren<CheckOnGorund>())
            (sensor->thisLegName == "Left" ? left : right) = sensor;
        frames(1);
    }
    // Fills in just the other object, which is enough to drive the sensor callbacks by hand
    // without a physics contact.
    Collision with(GameObject& other) {
        Collision c;
        c.gameObject = &other;
        return c;
    }
};

TEST_F(SensorTest, EachLegHasOneSensorPointingAtItsPlayer) {
    for (const char* slot : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"}) {
        make(slot);
        auto sensors = pc->gameObject().getComponentsInChildren<CheckOnGorund>();
        ASSERT_EQ(sensors.size(), 2u) << slot;
        for (CheckOnGorund* s : sensors) {
            EXPECT_TRUE(s->isThisLeg);
            EXPECT_EQ(s->pc, pc) << slot;
            // The sensor sits on the lower leg, whose name is put together from slot and side, for
            // example "BluePlayer1LowerLeg_Left_jnt".
            EXPECT_EQ(s->gameObject().name(), std::string(slot) + "LowerLeg_" + s->thisLegName + "_jnt");
        }
        EXPECT_NE(left, nullptr);
        EXPECT_NE(right, nullptr);
    }
}

TEST_F(SensorTest, StandingPlayerIsGroundedAndAJumpLeavesTheGround) {
    make();
    seconds(0.5f);
    EXPECT_TRUE(pc->leftLegOnGround);
    EXPECT_TRUE(pc->rightLegOnGround);
    pc->KickHold();
    frames(3);
    EXPECT_FALSE(pc->isGrounded());
    EXPECT_FALSE(pc->isOnGroundCertainly);
    // The limit of 100 frames lets a jump that never lands fail in the check below instead of
    // hanging the test.
    for (int i = 0; i < 100 && !pc->isGrounded(); ++i)
        frames(1);
    EXPECT_TRUE(pc->isGrounded());
    EXPECT_TRUE(pc->isOnGroundCertainly);
    // Landing has used up the flag that a jump arms. This is what ties the landing sound to one
    // play per jump.
    EXPECT_FALSE(pc->isOnGroundCertainlyFlag);
}

TEST_F(SensorTest, OneFootUpStaysGroundedBothUpIsAirborne) {
    make();
    seconds(0.5f);
    // The callbacks are called directly with no frame in between. A frame would let the real
    // contact of the standing player set the flag again before it is checked.
    left->onCollisionExit(with(*ground));
    EXPECT_FALSE(pc->leftLegOnGround);
    EXPECT_TRUE(pc->isGrounded());
    right->onCollisionExit(with(*ground));
    EXPECT_FALSE(pc->isGrounded());
    left->onCollisionStay(with(*ground)); // a contact that lasts sets its flag again every step
    EXPECT_TRUE(pc->leftLegOnGround);
}

TEST_F(SensorTest, LandingSoundOncePerJumpAndNothingForOtherBodies) {
    GameObject* source = nullptr;
    Audio audio; // no device: plays are recorded
    audio.loadClip("jumpDown", std::vector<int16_t>(441, 0));
    // Builds its own scene instead of calling make(), because it needs a tagged effect source with
    // the landing clip. The clip has to be loaded before this point, since it is looked up inside.
    build([&](Scene& s) {
        ground = &addGround(s);
        source = &s.create("effectSource");
        source->setTag("effectSource");
        source->addComponent<AudioSource>();
        source->addComponent<effectController>().jumpDownSound = audio.clip("jumpDown");
        pc = buildRagdoll(s, ragdollSpecFor("BluePlayer1")).getComponent<PlayerController2>();
    });
    engine().setAudio(&audio);
    for (CheckOnGorund* sensor : pc->gameObject().getComponentsInChildren<CheckOnGorund>())
        (sensor->thisLegName == "Left" ? left : right) = sensor;
    frames(1);
    // Counts the recorded plays of the landing clip by name, so other sounds do not disturb the
    // result.
    auto landings = [&] {
        int n = 0;
        for (const Audio::Play& p : audio.recentPlays())
            n += p.clip == "jumpDown";
        return n;
    };
    pc->isOnGroundCertainlyFlag = true; // armed, as after a jump
    left->onCollisionEnter(with(*ground));
    // The left foot has already spent the armed flag, so the second foot of the same landing adds
    // no sound.
    right->onCollisionEnter(with(*ground));
    EXPECT_EQ(landings(), 1);
    left->onCollisionEnter(with(*ground)); // touching down again without a jump: silent
    EXPECT_EQ(landings(), 1);

    GameObject& other = pc->transform().find("Head_jnt")->gameObject(); // not tagged "Ground"
    // Both feet have to leave first. With one still down, isGrounded() would be true whatever the
    // touch on the head did.
    left->onCollisionExit(with(*ground));
    right->onCollisionExit(with(*ground));
    // Armed again on purpose: the silence that follows is then due to the body touched and not to
    // a flag already spent.
    pc->isOnGroundCertainlyFlag = true;
    left->onCollisionEnter(with(other));
    EXPECT_FALSE(pc->isGrounded());
    EXPECT_EQ(landings(), 1);
}

TEST_F(SensorTest, PartWhoseTagNamesNoPlayerKeepsItsSceneRoot) {
    EXPECT_EQ(CheckOnGorund::rootNameForTag("player2_1"), "RedPlayer1");
    EXPECT_EQ(CheckOnGorund::rootNameForTag("Untagged"), "");
    PlayerController2* scenePc = nullptr;
    CheckOnGorund* sensor = nullptr;
    build([&](Scene& s) {
        scenePc = &addBareRoot(s, "Dummy", {}, 0);
        GameObject& leg = s.create("leg");
        sensor = &leg.addComponent<CheckOnGorund>();
        // The parent is set by hand during the build because the leg's tag names no player. The
        // sensor then has to find its controller through this parent, and the checks expect that
        // to be done when build() returns, with no extra frame.
        sensor->thisParent = &scenePc->gameObject();
    });
    EXPECT_EQ(sensor->thisParent, &scenePc->gameObject());
    EXPECT_EQ(sensor->pc, scenePc);
}

} // namespace
