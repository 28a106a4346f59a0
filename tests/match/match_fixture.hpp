#pragma once
// Small match scenes: the HUD with the match controller, the computer opponent and the button handlers,
// two bare forwards (one floating body each, so nothing falls or balances) that record every press and
// release, and a floating ball. Frames are one physics step long, so game time is frames x 0.02 s.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ball/ballStart.hpp"
#include "match/MainScript.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"
#include "players/PlayerButtonControls.hpp"
#include "players/PlayerController2.hpp"
#include "players/Player_AI.hpp"
#include "scene/hud.hpp"
#include "scene/menus.hpp"
#include "scene/online_ui.hpp"
#include "scene/stadium.hpp"

namespace ok::testing {

constexpr float kFrame = 0.02f;

// Samples a forward's controller after every frame's work: a press raises hitCount, a release clears
// isShootingNow.
class PressRecorder : public Component {
  public:
    struct Event {
        double t;
        bool press;
    };
    std::vector<Event> events;

    void lateUpdate() override {
        auto* pc = gameObject().getComponent<PlayerController2>();
        if (!pc) return;
        for (int i = lastHits_; i < pc->hitCount; ++i)
            events.push_back({time().time(), true});
        if (lastShooting_ && !pc->isShootingNow) events.push_back({time().time(), false});
        lastHits_ = pc->hitCount;
        lastShooting_ = pc->isShootingNow;
    }
    int presses() const { return count(true); }
    int releases() const { return count(false); }
    int count(bool press) const {
        int n = 0;
        for (const Event& e : events)
            n += e.press == press;
        return n;
    }

  private:
    int lastHits_ = 0;
    bool lastShooting_ = false;
};

inline GameObject& addFloatingForward(Scene& s, const char* name, Vec3 position) {
    GameObject& o = s.create(name);
    o.transform().setPosition(position);
    auto& body = o.addComponent<RigidBody>();
    body.setMass(6);
    body.setUseGravity(false);
    o.addComponent<BoxCollider>().setSize(Vec3::one());
    o.addComponent<PlayerController2>();
    o.addComponent<PressRecorder>();
    return o;
}

inline void buildMatchFixture(Scene& s) {
    MainScript& main = buildHud(s);
    addFloatingForward(s, "BluePlayer2", {0, 0.36f, -3});
    addFloatingForward(s, "RedPlayer2", {0, 0.36f, 3});
    GameObject& ball = s.create("SoccerBall");
    ball.transform().setPosition({5, 5, 0});
    ball.addComponent<RigidBody>().setUseGravity(false);
    ball.addComponent<SphereCollider>();
    ball.addComponent<ballStart>();
    buildMenus(s, main, Stadium{});
    buildOnlineRoot(s);
    connectHud(s);
}

struct MatchScene : ::testing::Test {
    test::ScratchDir dir;
    Store store = Store::open(dir / "store.sqlite3");
    std::unique_ptr<Engine> engine_;

    // A fresh engine and scene; `extra` adds to the fixture scene. Runs past the start-up routine, so
    // the scene stands in the menu as after opening the game.
    void build(uint64_t seed = 1, std::function<void(Scene&)> extra = {}) {
        engine_ = std::make_unique<Engine>(seed);
        engine_->setStore(&store);
        engine_->registerScene(0, "match", [extra](Scene& s) {
            buildMatchFixture(s);
            if (extra) extra(s);
        });
        engine_->loadScene(0);
        seconds(0.5);
    }
    void SetUp() override { build(); }

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    MainScript& main() { return *scene().findAny("MainObj")->getComponent<MainScript>(); }
    Player_AI& ai() { return *scene().findAny("PluginDeposu")->getComponent<Player_AI>(); }
    PlayerButtonControls& buttons() {
        return *scene().findAny("ControlButtonsPanel")->getComponent<PlayerButtonControls>();
    }
    GameObject& object(const char* name) { return *scene().findAny(name); }
    PlayerController2& controller(const char* name) {
        return *object(name).getComponent<PlayerController2>();
    }
    PressRecorder& recorder(const char* name) { return *object(name).getComponent<PressRecorder>(); }
    ballStart& ball() { return *object("SoccerBall").getComponent<ballStart>(); }
    template <class W = Widget> W& widget(const char* name) { return *object(name).getComponent<W>(); }
    std::string text(const char* name) { return widget<Label>(name).text; }
    double now() { return engine_->time().time(); }
    float timeScale() { return engine_->time().timeScale(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame(kFrame);
    }
    // Game seconds: frames run until the game clock has moved on by `s` (slow motion takes more frames).
    void seconds(double s) {
        const double end = now() + s - 1e-6;
        for (int guard = 0; now() < end && guard < 100000; ++guard)
            frames(1);
    }
    void realSeconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    void call(OperationName operation) { engine_->operations().call(operation); }
    void pressEscape() {
        engine_->input().pressKey(Key::Escape);
        frames(1);
        engine_->input().releaseKey(Key::Escape);
        frames(1);
    }
    // A goal as the goal detector scores one: the routine runs on the ball's component.
    void ballGoal(bool blue) {
        MainScript& m = main();
        ball().startRoutine(blue ? m.blueGoal_InFunction() : m.redGoal_InFunction());
        m.goalFlagChangerTrigger();
    }
    void punchGoal(bool blue) {
        MainScript& m = main();
        ball().startRoutine(m.punchGoal_InFunction(blue ? Team::Blue : Team::Red));
    }
};

} // namespace ok::testing
