#pragma once
// Small scenes for the player tests: an engine stepped one physics step a frame, a ground box, bare
// player roots (one body, no limbs, so a force shows as F*dt/m) and full ragdolls.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"
#include "platform/scratch_dir.hpp"
#include "platform/store.hpp"
#include "players/PlayerController2.hpp"

namespace ok::testing {

constexpr float kStep = 0.02f; // one frame is exactly one physics step

struct PlayerScene : ::testing::Test {
    test::ScratchDir dir; // the match controller keeps the score in the store
    Store store = Store::open(dir / "store.sqlite3");
    std::unique_ptr<Engine> engine_ = std::make_unique<Engine>(7);

    // Each build starts a fresh engine, so a table of cases never shares a world or a clock.
    Scene& build(std::function<void(Scene&)> builder) {
        engine_ = std::make_unique<Engine>(7);
        engine_->setStore(&store);
        engine_->registerScene(0, "players", [builder](Scene& s) { builder(s); });
        engine_->loadScene(0);
        return engine_->scene();
    }
    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame(kStep);
    }
    // Game seconds: frames run until the game clock has moved on by `s` (slow motion takes more frames).
    void seconds(float s) {
        const double end = engine_->time().time() + s - 1e-4;
        for (int guard = 0; engine_->time().time() < end && guard < 100000; ++guard)
            frames(1);
    }
};

inline GameObject& addGround(Scene& s) {
    GameObject& ground = s.create("Ground");
    ground.setTag("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({10, 1, 400});
    return ground;
}

// A cube of side 1 and mass 6 has a moment of inertia of exactly 1 about every axis through its centre.
constexpr float kBareMass = 6;

inline PlayerController2& addBareRoot(Scene& s, const std::string& name, Vec3 position, float pitchDegrees) {
    GameObject& o = s.create(name);
    o.transform().setPosition(position);
    o.transform().setRotation(Quat::axisAngle(Vec3::right(), pitchDegrees));
    auto& body = o.addComponent<RigidBody>();
    body.setMass(kBareMass);
    body.setUseGravity(false);
    body.setAngularDrag(0);
    o.addComponent<BoxCollider>().setSize(Vec3::one());
    return o.addComponent<PlayerController2>();
}

} // namespace ok::testing
