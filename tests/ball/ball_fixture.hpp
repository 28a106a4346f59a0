#pragma once
// A small match around the ball: a store, the match controller on "MainObj", the computer opponent on
// "PluginDeposu", the camera rig, and whatever the test adds. One frame is one physics step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "match/MainScript.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "players/Player_AI.hpp"
#include "presentation/FPSDisplay.hpp"

namespace ok::balltest {

constexpr float kStep = 0.02f;

struct MatchWorld {
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    std::unique_ptr<Engine> engine;
    MainScript* main = nullptr;
    Player_AI* ai = nullptr;
    GameObject* camera = nullptr;
    std::vector<MatchEvent> events;

    // Builds the scene with `extra` and runs its first frame.
    void build(const std::function<void(Scene&)>& extra) {
        engine = std::make_unique<Engine>(3);
        engine->setStore(&store);
        engine->registerScene(0, "ball match", [&](Scene& s) {
            main = &s.create("MainObj").addComponent<MainScript>();
            ai = &s.create("PluginDeposu").addComponent<Player_AI>();
            camera = &s.create("Main Camera");
            camera->addComponent<FPSDisplay>();
            extra(s);
        });
        engine->loadScene(0);
        main->matchObservers.push_back([this](const MatchEvent& e) { events.push_back(e); });
        frames(1);
    }

    Scene& scene() { return engine->scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame(kStep);
    }
    void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
    // Runs frames until `s` more seconds of game time have passed (a goal's slow motion stretches them).
    void gameSeconds(double s) {
        double until = engine->time().time() + s - 1e-6;
        while (engine->time().time() < until)
            frames(1);
    }

    int count(MatchEvent::Kind kind) const {
        int n = 0;
        for (auto& e : events)
            n += e.kind == kind;
        return n;
    }
    int goals() const { return count(MatchEvent::Kind::BallGoal) + count(MatchEvent::Kind::PunchGoal); }
    int outs() const { return count(MatchEvent::Kind::Out); }
};

} // namespace ok::balltest
