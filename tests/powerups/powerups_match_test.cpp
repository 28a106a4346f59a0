// The power-ups with the match: the settings switch, every start, end and leave, and a whole match in
// the game scene in which every kind of pickup is collected.
#include <gtest/gtest.h>

#include "match/match_fixture.hpp"
#include "platform/physics.hpp"
#include "powerups/powerUps_.hpp"
#include "scene/powerups_scene.hpp"
#include "scene/scenes.hpp"

namespace ok::testing {
namespace {

struct PowerUpMatch : MatchScene {
    void SetUp() override {
        build(1, [](Scene& s) { buildPowerUps(s, *s.findAny("MainObj")->getComponent<MainScript>()); });
    }
    powerUps_& spawner() { return *object("SoccerBall").getComponent<powerUps_>(); }
    bool cycling() { return spawner().runningRoutines(powerUps_Routines::powerUpGenerator) > 0; }
    int onPitch() { return spawner().pickupsOnPitch(); }
    void switchPowerUps(bool on) { store.setInt("powerUpStatus_", on ? 0 : 1); }
    // A pickup on the pitch and an effect running, as in the middle of a match.
    void midMatch() {
        ASSERT_TRUE(spawner().showKindNow(PowerUpKinds::YELLOWpowerupballBiggerObj));
        frames(1);
        ASSERT_EQ(onPitch(), 1);
        ASSERT_EQ(object("SoccerBall").transform().localScale().x, 0.7f);
    }
    void expectCleared() {
        frames(2);
        EXPECT_FALSE(cycling());
        EXPECT_EQ(onPitch(), 0);
        EXPECT_EQ(object("SoccerBall").transform().localScale().x, 0.46f);
        EXPECT_EQ(spawner().runningRoutines(powerUps_Routines::powerUp_BallBigger), 0);
    }
};

TEST_F(PowerUpMatch, TheSwitchDecidesAtTheStartOfEachMatch) {
    // Never written: on, as the settings panel shows it.
    call(MainScriptOps::cpuvscpuPlayersgo);
    EXPECT_TRUE(cycling());
    seconds(12.1);
    EXPECT_GE(onPitch(), 1);
    call(MainScriptOps::returnMenuinGame);
    expectCleared();

    switchPowerUps(false);
    call(MainScriptOps::twoPlayersgo);
    EXPECT_FALSE(cycling());
    seconds(13);
    EXPECT_EQ(onPitch(), 0);
    call(MainScriptOps::returnMenuinGame);

    // Penalty mode plays no match and makes no pickups.
    switchPowerUps(true);
    call(MainScriptOps::penaltyMode);
    seconds(13);
    EXPECT_FALSE(cycling());
    EXPECT_EQ(onPitch(), 0);
}

TEST_F(PowerUpMatch, EveryWayOutOfAMatchClearsThePitchAndEveryEffect) {
    struct Case {
        const char* name;
        std::function<void(PowerUpMatch&)> leave;
        bool cyclesAfter; // a rematch starts a new match
    };
    const Case cases[] = {
        {"menu from the pause panel", [](auto& t) { t.call(MainScriptOps::returnMenuinGame); }, false},
        {"rematch from the pause panel", [](auto& t) { t.call(MainScriptOps::rematchButtonFunction_InGame); },
         true},
        {"the deciding goal",
         [](auto& t) {
             for (int i = 0; i < 5; ++i) {
                 t.ballGoal(true);
                 t.seconds(0.5);
             }
         },
         false},
        {"customise cancelled back to the menu",
         [](auto& t) { t.call(MainScriptOps::resetAllVariablesForQuit); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        call(MainScriptOps::returnMenuinGame);
        frames(2);
        call(MainScriptOps::cpuvscpuPlayersgo);
        midMatch();
        c.leave(*this);
        frames(2);
        EXPECT_EQ(onPitch(), 0);
        EXPECT_EQ(object("SoccerBall").transform().localScale().x, 0.46f);
        EXPECT_EQ(spawner().runningRoutines(powerUps_Routines::powerUp_BallBigger), 0);
        EXPECT_EQ(cycling(), c.cyclesAfter);
    }
}

// A whole computer match in the game scene with power-ups on, in which every kind is collected (the
// ones the ball does not reach are handed over as blue's), ends with every value at its default.
TEST(PowerUpWholeMatch, AfterAMatchWithEveryKindCollectedEveryValueIsBackToNormal) {
    constexpr float kFrame = 1.0f / 60.0f;
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    Engine engine(4);
    engine.setStore(&store);
    registerScenes(engine);
    engine.loadScene(0);
    for (int i = 0; i < 600 && engine.sceneIndex() != 1; ++i)
        engine.runFrame(kFrame);
    ASSERT_EQ(engine.sceneIndex(), 1);
    for (int i = 0; i < 30; ++i)
        engine.runFrame(kFrame);
    Scene& scene = engine.scene();
    MainScript& main = *scene.find("MainObj")->getComponent<MainScript>();
    powerUps_& spawner = *scene.find("SoccerBall")->getComponent<powerUps_>();

    ASSERT_TRUE(engine.operations().call(MainScriptOps::cpuvscpuPlayersgo));
    const auto kinds = PowerUpKinds::all;
    size_t next = 0;
    double handOverAt = engine.time().time() + 3;
    const double start = engine.time().time();
    // Effects keep running up to the end: the last ones handed over are cut short by it.
    while (!main.macBittimi && engine.time().time() - start < 900) {
        engine.runFrame(kFrame);
        if (engine.time().time() < handOverAt) continue;
        handOverAt += 1;
        spawner.showKindNow(kinds[next++ % kinds.size()]);
    }
    ASSERT_TRUE(main.macBittimi);
    EXPECT_GE(next, kinds.size()) << "the match ended before every kind was collected";
    for (int i = 0; i < 90; ++i)
        engine.runFrame(kFrame);

    for (const char* name : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"}) {
        SCOPED_TRACE(name);
        auto& pc = *scene.find(name)->getComponent<PlayerController2>();
        EXPECT_EQ(pc.physicsParts_[1]->transform().localScale(), Vec3::one());
        EXPECT_EQ(pc.ziplama_factor, name[std::string_view(name).size() - 1] == '1' ? 8800 : 7600);
        EXPECT_FALSE(pc.r->isKinematic());
        for (GameObject* part : pc.physicsParts_) {
            if (auto* body = part->getComponent<RigidBody>()) {
                EXPECT_FALSE(body->isKinematic());
            }
        }
        for (const char* mark : {"FrozenLook", "JumpUpLook", "JumpDownLook"})
            EXPECT_FALSE(pc.transform().find(mark)->gameObject().activeSelf()) << mark;
    }
    struct Goal {
        const char* name;
        Vec3 scale, position;
    };
    for (const Goal& g : {Goal{"Kale_Blue", {4.34f, 5, 4.705307f}, {0, 3.18f, -10.5f}},
                          Goal{"Kale_Red", {4.34f, 5, -4.705307f}, {0, 3.18f, 10.39f}}}) {
        Transform& t = scene.find(g.name)->transform();
        EXPECT_LT((t.localScale() - g.scale).length(), 1e-4f) << g.name;
        EXPECT_LT((t.position() - g.position).length(), 1e-4f) << g.name;
    }
    EXPECT_EQ(scene.find("SoccerBall")->transform().localScale(), Vec3::one() * 0.46f);
    EXPECT_EQ(spawner.pickupsOnPitch(), 0);
    EXPECT_EQ(spawner.runningRoutines(powerUps_Routines::powerUpGenerator), 0);
}

} // namespace
} // namespace ok::testing
