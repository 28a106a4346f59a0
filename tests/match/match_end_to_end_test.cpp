// One seeded computer-against-computer match in the whole game scene, headless, from the loading
// scene to the winner panel.
#include <gtest/gtest.h>

#include <memory>

#include "match/MainScript.hpp"
#include "platform/engine.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "platform/ui.hpp"
#include "scene/scenes.hpp"

namespace ok::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(MatchEndToEnd, SeededComputerMatchCountsGoalsFollowsLabelsAndOpensTheEndPanel) {
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    Engine engine(1);
    engine.setStore(&store);
    registerScenes(engine);
    engine.loadScene(0);
    for (int i = 0; i < 600 && engine.sceneIndex() != 1; ++i)
        engine.runFrame(kFrame);
    ASSERT_EQ(engine.sceneIndex(), 1) << "the loading scene never opened the game scene";
    for (int i = 0; i < 30; ++i)
        engine.runFrame(kFrame);

    Scene& scene = engine.scene();
    GameObject* mainObj = scene.find("MainObj");
    MainScript* main = mainObj ? mainObj->getComponent<MainScript>() : nullptr;
    // A scene builder that loses the match controller, the ball or a forward fails here.
    ASSERT_NE(main, nullptr) << "no match controller on MainObj";
    ASSERT_NE(scene.find("SoccerBall"), nullptr);
    ASSERT_NE(scene.find("BluePlayer2"), nullptr);

    int goals = 0;
    bool labelsFollow = true;
    main->matchObservers.push_back([&](const MatchEvent& e) {
        if (e.kind != MatchEvent::Kind::BallGoal && e.kind != MatchEvent::Kind::PunchGoal) return;
        ++goals;
        // The routine has already written the new score when it tells its observers.
        for (Label* l : main->blueScoreStatusLabel)
            labelsFollow &= l->text == std::to_string(main->blueTeamScore);
        for (Label* l : main->redScoreStatusLabel)
            labelsFollow &= l->text == std::to_string(main->redTeamScore);
    });

    ASSERT_TRUE(engine.operations().call(MainScriptOps::cpuvscpuPlayersgo));
    const double start = engine.time().time();
    while (!main->macBittimi && engine.time().time() - start < 900)
        engine.runFrame(kFrame);
    ASSERT_TRUE(main->macBittimi) << "no winner in 900 s of game time: " << main->blueTeamScore << "-"
                                  << main->redTeamScore;
    for (int i = 0; i < 90; ++i)
        engine.runFrame(kFrame); // the goal display and the panel's fade

    EXPECT_EQ(goals, main->blueTeamScore + main->redTeamScore);
    EXPECT_TRUE(labelsFollow);
    EXPECT_TRUE(main->blueTeamScore == 5 || main->redTeamScore == 5);
    EXPECT_NE(main->blueTeamScore, main->redTeamScore);
    EXPECT_TRUE(main->gameEndFlag);
    ASSERT_NE(main->endgamePanel, nullptr);
    EXPECT_TRUE(main->endgamePanel->activeSelf());
    const char* banner = main->blueTeamScore == 5 ? "BlueWins" : "RedWins";
    GameObject* winner = scene.find(banner);
    ASSERT_NE(winner, nullptr);
    EXPECT_NEAR(winner->transform().localPosition().y, 178, 1);
    EXPECT_EQ(store.getInt(main->blueTeamScore == 5 ? "blueScorePref" : "redScorePref"), 5);
    main->matchObservers.clear();
}

} // namespace
} // namespace ok::testing
