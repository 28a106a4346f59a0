// Punches on a forward's head: which touches count, the 5 s shield, the goal for the other team,
// the smoke and the spark; and a real punch between two built forwards facing each other.
#include "match/MainScript.hpp"
#include "platform/log.hpp"
#include "player_fixture.hpp"
#include "players/yumrukScript.hpp"
#include "presentation/FPSDisplay.hpp"
#include "scene/ragdoll.hpp"

using namespace ok;
using namespace ok::testing;

namespace {

// Counts every smoke and spark built, as both prefabs share one builder. It outlives a scene, so
// make() sets it back to zero.
int madeCopies = 0;

// Two forwards, a blue keeper and a match controller, rebuilt for each case. Most tests hand a
// made-up collision to a head through touch(); only the last one lets the physics land a punch.
struct HeadHitTest : PlayerScene {
    MainScript* main = nullptr;
    PlayerController2 *blue = nullptr, *red = nullptr, *blueKeeper = nullptr;
    yumrukScript *blueHead = nullptr, *redHead = nullptr;
    GameObject* camera = nullptr;

    // The gap is the distance along z between the forwards, split evenly about 0: 6 puts them at
    // -3 and 3.
    void make(float gap = 6) {
        madeCopies = 0;
        build([&](Scene& s) {
            addGround(s);
            main = &s.create("MainObj").addComponent<MainScript>();
            camera = &s.create("Main Camera");
            camera->addComponent<FPSDisplay>();
            auto effect = [](Scene& scene) -> GameObject& {
                ++madeCopies;
                GameObject& o = scene.create("effect");
                // Copies start switched off, so the smoke found active later on must have been
                // switched on by the hit.
                o.setActive(false);
                return o;
            };
            s.definePrefab("smoke", effect);
            s.definePrefab("spark", effect);
            GameObject& ball = s.create("SoccerBall");
            // Far from the players but still above the ground box, which reaches to z = 200.
            ball.transform().setPosition({0, 0.3f, 40});
            auto player = [&](const char* name, float z) {
                RagdollSpec wanted = ragdollSpecFor(name);
                // Only z is replaced; the rest of the slot's position stays as ragdollSpecFor
                // gives it.
                wanted.position.z = z;
                wanted.ball = &ball;
                wanted.smokePrefab = "smoke";
                wanted.sparkPrefabs = {"spark"};
                return buildRagdoll(s, wanted).getComponent<PlayerController2>();
            };
            blue = player("BluePlayer2", -gap / 2);
            red = player("RedPlayer2", gap / 2);
            blueKeeper = player("BluePlayer1", -7);
        });
        blueHead = blue->transform().find("Head_jnt")->gameObject().getComponent<yumrukScript>();
        redHead = red->transform().find("Head_jnt")->gameObject().getComponent<yumrukScript>();
        frames(1);
    }
    static GameObject& part(PlayerController2* pc, const char* name) {
        return pc->transform().find(name)->gameObject();
    }
    // Calls the handler directly, so its results can be checked at once without running a frame.
    // The single contact lies at the head's own position.
    static void touch(yumrukScript* head, GameObject& other) {
        Collision c;
        c.gameObject = &other;
        c.contacts.push_back({head->transform().position(), {0, 0, 1}, 0});
        head->onCollisionEnter(c);
    }
};

TEST_F(HeadHitTest, WhichTouchesKnockAForwardOutAndScore) {
    struct Case {
        const char* what;
        bool onBlueHead;
        const char* toucher; // "red", "blue", "keeper": whose part; then the part's name
        const char* partName;
        bool goalsOpen, matchOver;
        bool counts;
    };
    // Only forearms count, whoever they belong to, even the forward's own, and only while goals
    // are open and the match is not over.
    const Case cases[] = {
        {"red forearm on the blue head", true, "red", "LowerArm_Right_jnt", true, false, true},
        {"blue forearm on the red head", false, "blue", "LowerArm_Left_jnt", true, false, true},
        {"own forearm on its own head", true, "blue", "LowerArm_Left_jnt", true, false, true},
        {"a keeper's forearm", false, "keeper", "LowerArm_Right_jnt", true, false, true},
        {"an upper arm is no punch", true, "red", "UpperArm_Right_jnt", true, false, false},
        {"a head is no punch", true, "red", "Head_jnt", true, false, false},
        {"goals closed", true, "red", "LowerArm_Right_jnt", false, false, false},
        {"match over", true, "red", "LowerArm_Right_jnt", true, true, false},
    };
    for (const Case& c : cases) {
        make();
        // Must follow make(), which creates a new match controller for each case.
        main->canGoal = c.goalsOpen;
        main->gameEndFlag = c.matchOver;
        PlayerController2* owner = std::string(c.toucher) == "red"    ? red
                                   : std::string(c.toucher) == "blue" ? blue
                                                                      : blueKeeper;
        // Starts after the scene is built, so that it holds only what the touch logs.
        log::Capture logged;
        touch(c.onBlueHead ? blueHead : redHead, part(owner, c.partName));
        PlayerController2* hit = c.onBlueHead ? blue : red;
        EXPECT_EQ(hit->isStunnedKafaPunch, c.counts) << c.what;
        // The goal goes to the team whose forward was not hit, even when a forward's own forearm
        // did it.
        EXPECT_EQ(main->redTeamScore, c.counts && c.onBlueHead ? 1 : 0) << c.what;
        EXPECT_EQ(main->blueTeamScore, c.counts && !c.onBlueHead ? 1 : 0) << c.what;
        EXPECT_EQ(c.onBlueHead ? blueHead->blueShield : redHead->redShield, c.counts) << c.what;
        EXPECT_EQ(madeCopies, c.counts ? 2 : 0) << c.what; // one smoke, one spark
        EXPECT_EQ(logged.contains(c.onBlueHead ? "Blue yere düş" : "Red yere düş"), c.counts) << c.what;
    }
}

TEST_F(HeadHitTest, WithKeepersJumpingOnlyTheForwardsForearmsKnockOut) {
    const struct {
        const char* what;
        bool byKeeper;
        bool counts;
    } cases[] = {{"a jumping keeper's forearm", true, false}, {"a forward's forearm", false, true}};
    for (const auto& c : cases) {
        make();
        main->canGoal = true;
        // With this on, the keeper's forearm that counts in the table above must be ignored.
        main->keepersJump = true;
        touch(redHead, part(c.byKeeper ? blueKeeper : blue, "LowerArm_Right_jnt"));
        EXPECT_EQ(red->isStunnedKafaPunch, c.counts) << c.what;
        EXPECT_EQ(main->blueTeamScore, c.counts ? 1 : 0) << c.what;
    }
}

TEST_F(HeadHitTest, ShieldHoldsFiveSecondsAndOnlyGuardsItsOwnForward) {
    make();
    log::Capture logged;
    touch(blueHead, part(red, "LowerArm_Left_jnt"));
    EXPECT_TRUE(logged.contains("Blue Shield Açıldı."));
    EXPECT_EQ(main->redTeamScore, 1);
    seconds(3.5f); // up again after its 3 s knock-down, still shielded
    EXPECT_FALSE(blue->isStunnedKafaPunch);
    touch(blueHead, part(red, "LowerArm_Left_jnt"));
    EXPECT_EQ(main->redTeamScore, 1);
    EXPECT_FALSE(blue->isStunnedKafaPunch);
    touch(redHead, part(blue, "LowerArm_Right_jnt")); // the other forward can still be knocked out
    EXPECT_EQ(main->blueTeamScore, 1);
    // 5.1 s after the first hit. The blocked touch at 3.5 s must not have renewed the shield, or
    // it would still be up.
    seconds(1.6f);
    EXPECT_FALSE(blueHead->blueShield);
    EXPECT_TRUE(logged.contains("Blue Shield Kapandı."));
    touch(blueHead, part(red, "LowerArm_Left_jnt"));
    EXPECT_EQ(main->redTeamScore, 2);
}

TEST_F(HeadHitTest, SmokeSitsOnTheKnockedOutHeadAndTheCameraShakes) {
    make();
    Vec3 still = camera->transform().localPosition();
    touch(redHead, part(blue, "LowerArm_Right_jnt"));
    bool shook = false;
    // Looks at every frame and stops at the first movement, since a shaking camera may be back at
    // its starting place when looked at only once.
    for (int i = 0; i < 25 && !shook; ++i) {
        frames(1);
        shook = !(camera->transform().localPosition() == still);
    }
    EXPECT_TRUE(shook);
    GameObject& head = part(red, "Head_jnt");
    // An assert, not an expect: it leaves the test before front() is called on an empty list. Two
    // effects are made per hit, but only the smoke hangs on the head.
    ASSERT_EQ(head.transform().children().size(), 1u);
    GameObject& smoke = head.transform().children().front()->gameObject();
    EXPECT_TRUE(smoke.activeSelf());
    EXPECT_NEAR(smoke.transform().position().y, head.transform().position().y + 0.25f, 1e-4);
}

TEST_F(HeadHitTest, APunchBetweenForwardsFacingEachOtherReachesTheHead) {
    // The forwards start 1 apart, at z = -0.5 and 0.5, close enough for a real arm to reach a
    // head.
    make(1.0f);
    frames(100); // both lean into their attack
    // Held for 0.2 s, then 0.8 s more for the arm to land.
    blue->KickHold();
    frames(10);
    blue->KickRelease();
    frames(40);
    EXPECT_TRUE(red->isStunnedKafaPunch || main->blueTeamScore == 1);
    // Exactly one goal, even if the arm touches again: the shield outlasts the rest of this test.
    EXPECT_EQ(main->blueTeamScore, 1);
    EXPECT_EQ(main->redTeamScore, 0);
}

} // namespace
