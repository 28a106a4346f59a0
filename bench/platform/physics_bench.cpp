/*
 * Times the advance of one fixed step on a scene that is built once, before the measured loop, so
 * the cost of creating objects stays out of the figure. addRagdoll builds a player and hands back
 * its torso body; the benchmark keeps those pointers so that it can push the torsos from inside
 * the loop. Iterations share one world, so a step starts from the pose the step before it left.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/scene.hpp"

namespace {

using namespace ok;

// A blocky ragdoll like the game's players: torso root, head, two-part arms and legs, ten bodies,
// limbs as children of the torso, each joined to the part above it by a character joint.
RigidBody& addRagdoll(Scene& scene, const std::string& name, Vec3 at, int group) {
    GameObject& torso = scene.create(name);
    torso.transform().setPosition(at);
    torso.addComponent<BoxCollider>().setSize({0.5f, 0.6f, 0.3f});
    auto& root = torso.addComponent<RigidBody>();
    root.setMass(3);
    torso.getComponent<Collider>()->setCollisionGroup(group);

    // Local positions are relative to the torso, even for a lower arm or leg, while the joint ties
    // the part to whichever body is passed as parent. That body must therefore exist first: upper
    // parts are made before lower ones.
    auto limb = [&](const std::string& part, RigidBody& parent, Vec3 local, float length, float radius,
                    float swing) -> RigidBody& {
        GameObject& o = scene.create(name + part, &torso);
        o.transform().setLocalPosition(local);
        auto& capsule = o.addComponent<CapsuleCollider>();
        capsule.setRadius(radius);
        capsule.setHeight(length);
        capsule.setCollisionGroup(group);
        auto& rb = o.addComponent<RigidBody>();
        rb.setMass(0.5f);
        auto& joint = o.addComponent<CharacterJoint>();
        joint.setConnectedBody(&parent);
        // The joint sits at the limb's upper end. An upper leg centred at -0.5 with length 0.4
        // hinges at -0.3, which is the bottom face of the 0.6 high torso.
        joint.setAnchor({0, length / 2, 0});
        joint.setAxis({1, 0, 0});
        joint.setSwingAxis({0, 0, 1});
        joint.setSwing1Limit({swing, 0});
        joint.setSwing2Limit({swing * 1.5f, 0});
        return rb;
    };

    GameObject& head = scene.create(name + "Head", &torso);
    head.transform().setLocalPosition({0, 0.5f, 0});
    head.addComponent<SphereCollider>().setRadius(0.18f);
    head.getComponent<Collider>()->setCollisionGroup(group);
    head.addComponent<RigidBody>().setMass(0.5f);
    auto& neck = head.addComponent<CharacterJoint>();
    neck.setConnectedBody(&root);
    neck.setAnchor({0, -0.2f, 0});

    for (float side : {-1.0f, 1.0f}) {
        std::string s = side < 0 ? "Left" : "Right";
        RigidBody& upperArm = limb("UpperArm" + s, root, {side * 0.35f, 0.1f, 0}, 0.35f, 0.07f, 40);
        limb("LowerArm" + s, upperArm, {side * 0.35f, -0.25f, 0}, 0.35f, 0.06f, 20);
        RigidBody& upperLeg = limb("UpperLeg" + s, root, {side * 0.15f, -0.5f, 0}, 0.4f, 0.08f, 30);
        limb("LowerLeg" + s, upperLeg, {side * 0.15f, -0.92f, 0}, 0.4f, 0.07f, 20);
    }
    return root;
}

// One physics step of a match-sized scene: four ragdolls (40 bodies, 36 joints) on a ground box and a
// ball. The players jump now and then, as in play, so the scene never falls asleep.
void PhysicsStepFourRagdolls(benchmark::State& state) {
    Engine engine;
    Scene scene(engine, "bench");
    scene.beginBatch();
    GameObject& ground = scene.create("Ground");
    // Half the box's height below zero, so its top face lies at y = 0.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({12, 1, 22});
    std::vector<RigidBody*> roots;
    for (int i = 0; i < 4; ++i)
        roots.push_back(&addRagdoll(scene, "Player" + std::to_string(i),
                                    {i % 2 ? 1.0f : -1.0f, 1.35f, -6.0f + 4 * i}, i + 1));
    GameObject& ball = scene.create("SoccerBall");
    ball.transform().setPosition({0, 3, 0});
    ball.addComponent<SphereCollider>().setRadius(0.23f);
    auto& material = *ball.getComponent<Collider>();
    material.setMaterial(std::make_shared<PhysicMaterial>(PhysicMaterial{0.6f, 0.86f}));
    ball.addComponent<RigidBody>().setMass(1.25f);
    scene.endBatch();

    long stepCount = 0;
    for (auto _ : state) {
        // Pushes on steps 0, 60, 120 and so on.
        if (stepCount++ % 60 == 0)
            for (RigidBody* r : roots)
                r->addForce({0, 600, 100}, ForceMode::Force);
        scene.fixedStep();
    }
    // Four times ten ragdoll bodies plus the ball; the ground has no RigidBody. The number is
    // written by hand, so change it together with the scene.
    state.counters["bodies"] = 41;
}
BENCHMARK(PhysicsStepFourRagdolls);

} // namespace
