// The planar side effector and ball launcher, on a small Box2D scene with the planar ball "Top".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planar/areaEffector.hpp"
#include "planar/shooterShoot.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/physics2d.hpp"
#include "platform/renderer.hpp"
#include "presentation/effectController.hpp"

using namespace ok;

namespace {

// One frame of this length is meant to be one physics step, so 50 frames make a second and a speed
// of 9 moves the ball 0.18 units a frame.
constexpr float kStep = 0.02f;

// The scene objects belong to the engine, so top and ball point into the latest scene and are
// replaced by each build. The audio outlives the engines and is shared by every build in a test.
struct PlanarBall : ::testing::Test {
    Audio audio;
    std::unique_ptr<Engine> engine;
    GameObject* top = nullptr;
    RigidBody2D* ball = nullptr;

    // Makes a new engine, fills its scene and runs one frame so the components have started before
    // a test looks at them. The ball exists before extra runs. The registered builder holds extra
    // by reference, so the scene must not be loaded again after build returns.
    void build(const std::function<void(Scene&)>& extra, bool gravity = false) {
        // The clip survives from one build to the next and is loaded once, while the play record
        // is cleared so that counts start at zero for each scene.
        if (!audio.hasClip("hoop")) audio.loadClip("hoop", std::vector<int16_t>(441, 0));
        audio.clearRecord();
        engine = std::make_unique<Engine>(9);
        engine->setAudio(&audio);
        engine->registerScene(0, "planar ball", [&](Scene& s) {
            GameObject& fx = s.create("effectSource");
            fx.setTag("effectSource");
            fx.addComponent<AudioSource>();
            fx.addComponent<effectController>().potayaCarpma = {"hoop", 0.01f};
            top = &s.create("Top");
            top->transform().setPosition({0, 5, 0});
            ball = &top->addComponent<RigidBody2D>();
            ball->setGravityScale(gravity ? 1 : 0);
            top->addComponent<CircleCollider2D>().setRadius(0.25f);
            extra(s);
        });
        engine->loadScene(0);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(kStep);
    }
    // Adding 0.5 rounds to the nearest frame; plain truncation could lose one when the quotient
    // falls just below a whole number.
    void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
    // Sends the ball through the point at `speed` along x, starting two units before it.
    void throughAt(Vec2 at, float speed) {
        // The zone is 1 wide and the ball's radius is 0.25, so contact runs from 0.75 before the
        // centre to 0.75 after it. Sixteen frames at speed 9 cover 2.88 units, which carries an
        // unslowed ball from 2 before the centre to 0.88 past it and out again. Moving the ball
        // back also ends any overlap, so the next pass is a new entry.
        top->transform().setPosition({at.x - 2, at.y, 0});
        ball->setVelocity({speed, 0});
        frames(1);
    }
};

// ---- side effector ----

areaEffector& effectorZone(Scene& s, const std::string& name, Vec3 at) {
    GameObject& zone = s.create(name);
    zone.transform().setPosition(at);
    auto& c = zone.addComponent<BoxCollider2D>();
    c.setSize({1, 1});
    c.setIsTrigger(true);
    return zone.addComponent<areaEffector>();
}

TEST_F(PlanarBall, SideEffectorArmsOnFirstEntryThenSlowsTheBallAndRests) {
    areaEffector* right = nullptr;
    build([&](Scene& s) { right = &effectorZone(s, "areaEffectorRight", {0, 0, 0}); });
    EXPECT_TRUE(right->rightEffect);
    EXPECT_FALSE(right->rightFirstHit_inNewRound);

    throughAt({0, 0}, 9);
    frames(15); // the first entry only arms the side
    EXPECT_TRUE(right->rightFirstHit_inNewRound);
    EXPECT_NEAR(ball->velocity().x, 9, 1e-3);

    throughAt({0, 0}, 9);
    frames(15);
    EXPECT_NEAR(ball->velocity().x, 2.5f, 1e-3); // 9 / 3.6
    EXPECT_FALSE(right->rightEffect);

    throughAt({0, 0}, 9); // resting for a second: no slow-down
    frames(15);
    EXPECT_NEAR(ball->velocity().x, 9, 1e-3);
    // Thirty more frames. The slow-down came about 7 frames into the second pass, so roughly 25
    // frames had gone by at the last check, half the rest; now about 55 have, which is past one
    // second.
    seconds(0.6);
    EXPECT_TRUE(right->rightEffect);
    throughAt({0, 0}, 9);
    frames(15);
    EXPECT_NEAR(ball->velocity().x, 2.5f, 1e-3);
    EXPECT_FALSE(right->leftFirstHit_inNewRound); // the other side's flags are untouched
}

TEST_F(PlanarBall, SideEffectorActsOnlyOnTopAndOnlyUnderASideName) {
    areaEffector* left = nullptr;
    areaEffector* middle = nullptr;
    GameObject* other = nullptr;
    build([&](Scene& s) {
        left = &effectorZone(s, "areaEffectorLeft", {0, 0, 0});
        middle = &effectorZone(s, "areaEffectorMiddle", {0, 10, 0});
        other = &s.create("NotTheBall");
        other->transform().setPosition({-2, 0, 0});
        other->addComponent<RigidBody2D>().setGravityScale(0);
        other->addComponent<CircleCollider2D>().setRadius(0.25f);
    });
    other->getComponent<RigidBody2D>()->setVelocity({9, 0});
    // Twenty frames at 0.18 units take the other body from -2 to 1.6, right through the left zone,
    // while Top waits at height 5 between the two zones.
    frames(20);
    EXPECT_FALSE(left->leftFirstHit_inNewRound);
    // Two passes are needed: the first entry only arms a side, so a single pass would keep its
    // speed under a side name too.
    for (int i = 0; i < 2; ++i) {
        throughAt({0, 10}, 9);
        frames(15);
    }
    EXPECT_NEAR(ball->velocity().x, 9, 1e-3);
    EXPECT_FALSE(middle->rightFirstHit_inNewRound);
    EXPECT_FALSE(middle->leftFirstHit_inNewRound);
}

// ---- launcher ----

struct LauncherCase {
    const char* name;
    float direction; // sign of the launch along x
};

TEST_F(PlanarBall, LauncherThrowsTheBallUpAndAcrossThenRechargesForASecond) {
    // Both sides run the same checks in a scene of their own; direction turns the expected
    // sideways speed positive, so one bound serves both.
    for (LauncherCase c : {LauncherCase{"shooterLeft", 1}, LauncherCase{"shooterRight", -1}}) {
        shooterShoot* launcher = nullptr;
        SpriteRenderer* light = nullptr;
        build(
            [&](Scene& s) {
                GameObject& pad = s.create(c.name);
                pad.addComponent<BoxCollider2D>().setSize({3, 0.5f});
                GameObject& sprite = s.create("New Sprite", &pad);
                light = &sprite.addComponent<SpriteRenderer>();
                // A colour the launcher does not use, so finding green after the build shows that
                // the launcher itself set the light.
                light->color = Color::rgb(0x123456);
                launcher = &pad.addComponent<shooterShoot>();
                launcher->greenColor = Color::rgb(0x00ff00);
            },
            true);
        // The pad's top is at 0.25 and the ball's radius is 0.25, so the centre falls from 1 to
        // 0.5 before they touch.
        top->transform().setPosition({0, 1, 0});
        EXPECT_EQ(light->color, Color::rgb(0x00ff00)) << c.name;
        EXPECT_TRUE(launcher->canShoot);
        frames(30); // falls onto the pad
        EXPECT_FALSE(launcher->canShoot) << c.name;
        EXPECT_EQ(light->color, launcher->redColor);
        EXPECT_EQ(audio.playCount("hoop"), 4) << c.name;
        frames(3);
        // 260 times 0.02 s on mass 1 gives 5.2 units per second, so the bound of 3 leaves some
        // room.
        EXPECT_GT(ball->velocity().x * c.direction, 3) << c.name; // 260 over one step on mass 1
        EXPECT_GT(ball->velocity().y, 3) << c.name;
        seconds(1);
        EXPECT_TRUE(launcher->canShoot) << c.name;
        EXPECT_EQ(light->color, launcher->greenColor);
    }
}

TEST_F(PlanarBall, LauncherIgnoresOtherBodies) {
    shooterShoot* launcher = nullptr;
    GameObject* crate = nullptr;
    build(
        [&](Scene& s) {
            GameObject& pad = s.create("shooterLeft");
            // The pad spans -5 to 5 so that the crate at x = 3 lands on it, well apart from the
            // ball at x = -3.
            pad.addComponent<BoxCollider2D>().setSize({10, 0.5f});
            s.create("New Sprite", &pad).addComponent<SpriteRenderer>();
            launcher = &pad.addComponent<shooterShoot>();
            crate = &s.create("Crate");
            crate->transform().setPosition({3, 1, 0});
            crate->addComponent<RigidBody2D>();
            crate->addComponent<BoxCollider2D>().setSize({0.5f, 0.5f});
        },
        true);
    top->transform().setPosition({-3, 30, 0}); // out of the way while the crate lands
    frames(30);
    EXPECT_TRUE(launcher->canShoot);
    EXPECT_EQ(audio.playCount("hoop"), 0);
}

} // namespace
