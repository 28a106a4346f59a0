// What the rest of the game finds on a built player: names, tags, components and their wiring.
#include <cmath>
#include <string>

#include "platform/ui.hpp"
#include "player_fixture.hpp"
#include "players/CheckOnGorund.hpp"
#include "players/yumrukScript.hpp"
#include "scene/ragdoll.hpp"

using namespace ok;
using namespace ok::testing;

namespace {

// Both pointers stay null until makeAll() has run, so each test calls it before reading them. The
// objects belong to the built scene.
struct RagdollContract : PlayerScene {
    GameObject* ball = nullptr;
    ProgressBar* blueBar = nullptr;

    // No line here puts the ball into a spec, and the contract still expects Top_ of each player
    // to be this very object. The energy bar, in contrast, is handed over explicitly.
    void makeAll() {
        build([&](Scene& s) {
            addGround(s);
            ball = &s.create("SoccerBall");
            blueBar = &s.create("blueBar").addComponent<ProgressBar>();
            // Forwards first: the heads are linked whichever order the players come in.
            for (const char* name : {"RedPlayer2", "BluePlayer1", "BluePlayer2", "RedPlayer1"}) {
                RagdollSpec wanted = ragdollSpecFor(name);
                // One slot gets the bar. The keepers are later checked to have no slider at all,
                // so handing the bar to every spec would break the test on the forwards.
                if (wanted.rootName == "BluePlayer2") wanted.energyBar = blueBar;
                buildRagdoll(s, wanted);
            }
        });
    }
    // Neither lookup is checked for null: the name has to be one of the four roots, and makeAll()
    // must have run.
    PlayerController2& controller(const char* name) {
        return *scene().find(name)->getComponent<PlayerController2>();
    }
};

struct SlotCase {
    const char* root;
    // The tag of the root, its limbs and its mesh. The head has a field of its own because a
    // forward's head carries a different tag from the rest of him, while a keeper's head shares
    // the body's.
    const char* tag;
    const char* headTag;
    // The numbers are written out rather than taken from kickOffPosition(), so they check that
    // function too. For the keepers: -7.49 + 0.18 = -7.31 and 7.38 - 0.18 = 7.2.
    Vec3 start;
};
// Keepers stand 18 cm in front of their goal's mouth (z -7.49 and 7.38).
const SlotCase kSlots[] = {
    {"BluePlayer1", "player1_1", "player1_1", {0, 0.36f, -7.31f}},
    {"BluePlayer2", "player1_2", "blue2Head", {0, 0.36f, -3}},
    {"RedPlayer1", "player2_1", "player2_1", {0, 0.36f, 7.2f}},
    {"RedPlayer2", "player2_2", "red2Head", {0, 0.36f, 3}},
};

TEST_F(RagdollContract, EveryPartIsNamedAndTaggedForItsSlot) {
    makeAll();
    for (const SlotCase& c : kSlots) {
        GameObject* root = scene().find(c.root);
        ASSERT_NE(root, nullptr) << c.root;
        EXPECT_EQ(root->tag(), c.tag);
        // The root must match kickOffPosition() exactly, and the next check ties that function to
        // the table. With the first check alone, a wrong kick-off position used in both places
        // would pass.
        EXPECT_EQ(root->transform().position(), kickOffPosition(c.root)) << c.root;
        EXPECT_NEAR((kickOffPosition(c.root) - c.start).length(), 0, 1e-5) << c.root;
        // Leg names carry the root's name, as in "BluePlayer1UpperLeg_Right_jnt", but arm, head
        // and mesh names are the same on all four players. Those parts therefore have to be looked
        // up below their own root, not in the whole scene.
        std::string prefix = c.root;
        for (const std::string& part : std::vector<std::string>{
                 "UpperArm_Right_jnt", "LowerArm_Right_jnt", "UpperArm_Left_jnt", "LowerArm_Left_jnt",
                 prefix + "UpperLeg_Right_jnt", prefix + "LowerLeg_Right_jnt", prefix + "UpperLeg_Left_jnt",
                 prefix + "LowerLeg_Left_jnt", "Base_mesh"}) {
            Transform* t = root->transform().find(part);
            // The ASSERT form leaves the test on a null part; an EXPECT would go on to dereference
            // it in the next line.
            ASSERT_NE(t, nullptr) << c.root << " " << part;
            EXPECT_EQ(t->gameObject().tag(), c.tag) << part;
        }
        Transform* head = root->transform().find("Head_jnt");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->gameObject().tag(), c.headTag);
        PlayerController2& pc = *root->getComponent<PlayerController2>();
        // Guards the index below: with fewer than two parts, reading element 1 would be out of
        // bounds.
        ASSERT_GE(pc.physicsParts_.size(), 2u);
        // The order of this list is part of the contract. The power-up tests also read the head's
        // scale through index 1, so inserting a part before the head breaks them.
        EXPECT_EQ(pc.physicsParts_[1], &head->gameObject()) << "element 1 is the head";
        EXPECT_EQ(pc.Top_, ball);
        // The last character of the name tells the role: '1' is a keeper with 8800, '2' a forward
        // with 7600. The power-up tests use the same two numbers as their defaults.
        EXPECT_EQ(pc.ziplama_factor, std::string(c.root).back() == '1' ? 8800 : 7600);
        EXPECT_FLOAT_EQ(pc.maxVelocity, 8.2f);
        // x has to lie below y. A window left with equal ends, such as 0 and 0, fails here because
        // 0 >= 0 is true.
        EXPECT_FALSE(pc.balanceUpLimits.x >= pc.balanceUpLimits.y)
            << "the restoring torque needs its windows";
        EXPECT_FALSE(pc.balanceDownLimits.x >= pc.balanceDownLimits.y);
    }
}

TEST_F(RagdollContract, ForwardsCarryArmsEnergyBarAndLinkedHeadComponents) {
    makeAll();
    GameObject& blueHead = scene().find("BluePlayer2")->transform().find("Head_jnt")->gameObject();
    GameObject& redHead = scene().find("RedPlayer2")->transform().find("Head_jnt")->gameObject();
    // RedPlayer2 is built while BluePlayer2 does not exist yet, so the links on red's head to the
    // blue side can only be made after red's own build has returned. Checking both heads covers
    // the early and the late forward.
    for (GameObject* head : {&blueHead, &redHead}) {
        auto* punch = head->getComponent<yumrukScript>();
        ASSERT_NE(punch, nullptr);
        EXPECT_EQ(punch->blue2head, &blueHead);
        EXPECT_EQ(punch->red2head, &redHead);
        EXPECT_EQ(punch->blue2, scene().find("BluePlayer2"));
        EXPECT_EQ(punch->red2, scene().find("RedPlayer2"));
    }
    for (const char* forward : {"BluePlayer2", "RedPlayer2"}) {
        PlayerController2& pc = controller(forward);
        EXPECT_EQ(pc.shooterArmRightLower->name(), "LowerArm_Right_jnt");
        EXPECT_EQ(pc.shooterArmLeftLower->name(), "LowerArm_Left_jnt");
        EXPECT_EQ(pc.shooterArmRight->name(), "UpperArm_Right_jnt");
        EXPECT_EQ(pc.shooterArmLeft->name(), "UpperArm_Left_jnt");
        for (GameObject* arm :
             {pc.shooterArmRight, pc.shooterArmRightLower, pc.shooterArmLeft, pc.shooterArmLeftLower})
            EXPECT_NE(arm->getComponent<CharacterJoint>(), nullptr);
    }
    EXPECT_EQ(controller("BluePlayer2").mySlider, blueBar);
    for (const char* keeper : {"BluePlayer1", "RedPlayer1"}) {
        PlayerController2& pc = controller(keeper);
        EXPECT_EQ(pc.shooterArmRightLower, nullptr);
        EXPECT_EQ(pc.mySlider, nullptr);
        EXPECT_EQ(
            scene().find(keeper)->transform().find("Head_jnt")->gameObject().getComponent<yumrukScript>(),
            nullptr);
    }
}

// A keeper's head and arms are boxes of its own body, held where a forward's jointed ones rest; the
// keeper carries their run-time mass itself and cannot be shoved off his line.
TEST_F(RagdollContract, KeepersAreOneBodyWithTheirLimbsInGuardAndHoldTheirLine) {
    makeAll();
    seconds(1); // the forwards' arms settle into guard
    const char* arms[] = {"UpperArm_Right_jnt", "LowerArm_Right_jnt", "UpperArm_Left_jnt",
                          "LowerArm_Left_jnt"};
    // Each keeper is paired with the forward of his own colour, because both face the same way and
    // their local coordinates can be compared directly.
    for (auto [keeper, forward] : {std::pair{"BluePlayer1", "BluePlayer2"}, {"RedPlayer1", "RedPlayer2"}}) {
        Transform& k = scene().find(keeper)->transform();
        Transform& f = scene().find(forward)->transform();
        auto* body = k.gameObject().getComponent<RigidBody>();
        EXPECT_FLOAT_EQ(body->mass(), 36) << keeper;
        // Masking tests the z bit alone, so the body may carry further constraints. z is the axis
        // that runs from goal to goal.
        EXPECT_TRUE(body->constraints() & kFreezePositionZ) << keeper;
        // Every listed part has to be a bare box. A part with its own body or joint would move
        // apart from the keeper and would no longer share his frozen line.
        for (GameObject* limb : k.gameObject().getComponent<PlayerController2>()->physicsParts_) {
            EXPECT_EQ(limb->getComponent<RigidBody>(), nullptr) << keeper << " " << limb->name();
            EXPECT_EQ(limb->getComponent<CharacterJoint>(), nullptr) << keeper << " " << limb->name();
            EXPECT_NE(limb->getComponent<BoxCollider>(), nullptr) << keeper << " " << limb->name();
        }
        // The arms where the forward's rest in guard (the forward faces the same way).
        for (const char* arm : arms) {
            // Root-local coordinates take out where each player stands (z -7.31 against -3 for
            // blue) and how far the forward is tilted, leaving just the arm's place on the body.
            Vec3 fixed = k.inverseTransformPoint(k.find(arm)->position());
            Vec3 jointed = f.inverseTransformPoint(f.find(arm)->position());
            EXPECT_NEAR((fixed - jointed).length(), 0, 0.03f) << keeper << " " << arm;
        }
        // The head bowed 15 degrees towards the pitch about its neck: its centre 0.18 m up the bowed
        // axis, so 4.7 cm ahead.
        Vec3 head = k.inverseTransformPoint(k.find("Head_jnt")->position());
        // The pitch lies towards +z for the blue keeper and -z for the red one. Flipping red's
        // sign makes "ahead" positive for both, so a head bowed backwards fails.
        float ahead = std::string(keeper) == "BluePlayer1" ? head.z : -head.z;
        EXPECT_NEAR(ahead, 0.18f * std::sin(15 * kDeg2Rad), 0.002f) << keeper;
        // In guard the forearm hangs below the elbow, in front of the chest.
        Vec3 forearm = k.inverseTransformPoint(k.find("LowerArm_Right_jnt")->position());
        Vec3 upper = k.inverseTransformPoint(k.find("UpperArm_Right_jnt")->position());
        EXPECT_LT(forearm.y, upper.y) << keeper;
    }
}

TEST_F(RagdollContract, FirstFrameDetachesTheShadowAndDoublesTheLimbMasses) {
    makeAll();
    // This has to be a forward: a keeper's parts have no RigidBody, and the mass lookups below
    // would dereference null.
    PlayerController2& pc = controller("RedPlayer2");
    std::vector<float> sceneMasses;
    for (GameObject* limb : pc.physicsParts_)
        sceneMasses.push_back(limb->getComponent<RigidBody>()->mass());
    // The scene masses must be read before this frame, which doubles them. A limb of mass 2 weighs
    // 4 afterwards, while partsMassValue still holds 2.
    frames(1);
    ASSERT_NE(pc.shadowProjector, nullptr);
    EXPECT_EQ(pc.shadowProjector->name(), "playerShadow_RedPlayer2");
    // A null parent means that the shadow no longer inherits the player's tilt and height. That is
    // why its own height can be checked as a fixed 0.09 below.
    EXPECT_EQ(pc.shadowProjector->transform().parent(), nullptr);
    EXPECT_TRUE(pc.shadowFollowEnabled);
    EXPECT_EQ(pc.partsMassValue, sceneMasses);
    for (size_t i = 0; i < sceneMasses.size(); ++i)
        EXPECT_FLOAT_EQ(pc.physicsParts_[i]->getComponent<RigidBody>()->mass(), 2 * sceneMasses[i]);
    // The shadow lies on the ground under the standing player.
    Vec3 shadow = pc.shadowProjector->transform().position();
    Vec3 root = pc.transform().position();
    EXPECT_FLOAT_EQ(shadow.y, 0.09f);
    EXPECT_NEAR(shadow.z, root.z, 0.05f);
}

} // namespace
