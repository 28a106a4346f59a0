#include "scene/ragdoll.hpp"

#include <memory>
#include <vector>

#include "assets/textures.hpp"
#include "platform/physics.hpp"
#include "platform/renderer.hpp"
#include "players/CheckOnGorund.hpp"
#include "players/PlayerController2.hpp"
#include "players/yumrukScript.hpp"

namespace ok {

namespace {

// ---- the figure ----
//
// A blocky figure about 1.16 m tall with a big head, built for the blue side facing +z (its right is
// +x) and turned half a turn about y for red. The root is the torso; its origin is at hip height, so
// that a root placed at y = 0.36 stands with its soles on the ground. All lengths are in metres.

constexpr float kHipHeight = 0.36f; // the kick-off placement height of the root

// The head and the arms: a forward's hang on character joints, a keeper's are part of its body.
struct Limb {
    const char* name;
    int parent;                                // index of the limb it hangs on, -1 for the torso
    Vec3 size;                                 // box
    Vec3 position;                             // box centre, root frame, facing +z
    Vec3 anchor;                               // joint point, the limb's own frame
    Vec3 axis;                                 // twist axis, the limb's own frame
    float lowTwist, highTwist, swing1, swing2; // degrees
    float restTwist;                           // a keeper's limbs are held here (degrees)
    float mass;                                // scene mass; the controller doubles it at run time
    Quat built;                                // the limb's turn as built (its joint's zero), root frame
};

// The upper arms are built pointing straight forward, and raising one is a turn by -45 about +x for
// the right arm (the controller's targets), so the left arm's axis is mirrored (-x): in guard and in a
// punch the upper arm points forward and 45 degrees up. The forearm is built bent 45 degrees down
// from it, and the controller bends it on by +30 (punch) to +90 (guard) about +x on the right. So in
// guard the forearm hangs straight down in front of the chest, and a punch swings it forward and up
// to 30 degrees below level, fist at the height of the other forward's chin (about 0.8 m). A punch
// lands on a standing forward's head only from close up or from the puncher's jump; with the forearm
// built straight (level at head height in a punch, forward-down in guard) heads met it at every
// touch, and punch points were three quarters of a match's goals.
// The head nods 15 degrees either way. Element 1 is the head (the head power-up scales it).
constexpr float kArmThickness = 0.1f;
constexpr float kUpperArmLength = 0.2f;
constexpr float kForearmLength = 0.22f;
constexpr float kElbowBuiltBend = 45;           // degrees
constexpr Vec3 kRightShoulder{0.24f, 0.38f, 0}; // just outside the torso, 4 cm below its top
constexpr Vec3 kHeadSize{0.36f, 0.36f, 0.34f};
constexpr float kNeckHeight = 0.43f; // 1 cm above the torso
// A keeper holds his head bowed this far (a forward's nods freely within its limits). The bowed head
// juts out over his guard, so a forward hopping at him butts the head instead of running his own head
// into the keeper's forearms: held straight, keepers' forearms made half of all knock-outs and the
// forwards' punch points crowded out the ball goals.
constexpr float kKeeperHeadBow = 15;

Limb upperArm(const char* name, float side) {
    float twist = side > 0 ? -45 : 45;
    return {name,
            -1,
            {kArmThickness, kArmThickness, kUpperArmLength},
            {side * kRightShoulder.x, kRightShoulder.y, kUpperArmLength / 2},
            {0, 0, -kUpperArmLength / 2},
            {side, 0, 0},
            twist - 1,
            twist,
            8,
            8,
            twist,
            0.5f,
            Quat{}};
}

Limb forearm(const char* name, int upper, float side) {
    float bend = side > 0 ? 90 : -90;
    // Bent down about the elbow: a turn about +x whatever the side.
    Quat built = Quat::axisAngle(Vec3::right(), kElbowBuiltBend);
    Vec3 elbow{side * kRightShoulder.x, kRightShoulder.y, kUpperArmLength};
    return {name,
            upper,
            {kArmThickness, kArmThickness, kForearmLength},
            elbow + built * Vec3{0, 0, kForearmLength / 2},
            {0, 0, -kForearmLength / 2},
            {side, 0, 0},
            bend - 1,
            bend,
            8,
            8,
            bend,
            0.5f,
            built};
}

const Limb kLimbs[] = {
    upperArm("UpperArm_Right_jnt", 1),
    {"Head_jnt",
     -1,
     kHeadSize,
     {0, kNeckHeight + kHeadSize.y / 2, 0},
     {0, -kHeadSize.y / 2, 0},
     {1, 0, 0},
     -15,
     15,
     8,
     8,
     kKeeperHeadBow,
     1.0f,
     Quat{}},
    forearm("LowerArm_Right_jnt", 0, 1),
    upperArm("UpperArm_Left_jnt", -1),
    forearm("LowerArm_Left_jnt", 3, -1),
};
constexpr int kRightUpperArm = 0, kHeadIndex = 1, kRightLowerArm = 2, kLeftUpperArm = 3, kLeftLowerArm = 4;

// The legs are blocks of the torso's own body. Jointed legs gave way under the restoring torque and
// the spin cap, which act on the torso alone: the figure folded onto its knees. Rigid legs make the
// whole figure one inverted pendulum that the torque rights. The feet reach 10 cm either way.
struct Leg {
    const char* name; // the root's name goes in front
    Vec3 size;
    Vec3 position; // root frame, facing +z
    const char* sensor;
};
const Leg kLegs[] = {
    {"UpperLeg_Right_jnt", {0.14f, 0.17f, 0.16f}, {0.1f, -0.09f, 0}, nullptr},
    {"LowerLeg_Right_jnt", {0.14f, 0.18f, 0.2f}, {0.1f, -0.27f, 0}, "Right"},
    {"UpperLeg_Left_jnt", {0.14f, 0.17f, 0.16f}, {-0.1f, -0.09f, 0}, nullptr},
    {"LowerLeg_Left_jnt", {0.14f, 0.18f, 0.2f}, {-0.1f, -0.27f, 0}, "Left"},
};

// The torso with its legs: the root body.
//
// Masses: the jump factors are forces over one 0.02 s step, so a jump changes the whole figure's
// speed by about 7600 * 0.02 / M upwards. With M = 36 kg at run time (torso and legs 30, head and arms
// 2 x 3) a forward leaves the ground at about 4.2 m/s and rises 0.75 m against the root's drag, a
// keeper (8800) at 4.9 m/s, rising 1 m. A keeper's head and arms are part of its root, which carries
// their run-time mass as well.
constexpr Vec3 kTorsoSize{0.36f, 0.42f, 0.24f};
constexpr Vec3 kTorsoCentre{0, 0.21f, 0};
constexpr float kRootMass = 30;

float keeperRootMass() {
    float limbs = 0;
    for (const Limb& limb : kLimbs)
        limbs += limb.mass;
    return kRootMass + 2 * limbs; // as the controller doubles a forward's limb masses
}

// ---- the controller's scene values ----

struct Tuning {
    // The centre of mass imposed on the root, in its own frame: 20 cm below the hips, 16 cm above the
    // soles. Bottom-heavy, a weeble that rights itself. The jump force acts there, well below the
    // whole figure's centre of mass, so a forward jump turns the figure back in the air and it lands
    // heels first instead of tripping over its toes. A forward's is also 12 cm forward, just beyond
    // its toes, so that standing it tips slowly into a forward lean until the restoring torque's
    // window catches it: from standing its jumps go forward. A keeper's stays over its feet.
    Vec3 centerOffMass;
    // Pitch windows of the restoring torque, degrees, for the blue side (mirrored for red). A forward
    // leans freely up to 5 degrees either way: standing still it settles at 5 degrees forward, but a
    // landing may leave it leaning back, and its next jump then goes back. That is what brings a
    // forward back towards the ball: always leaning forward, both forwards ended up pressed against
    // the other side's keeper with the ball behind them. Keepers are held upright within 3 degrees.
    Vec2 balanceUpLimits;
    Vec2 balanceDownLimits;
    float jump;
};

const Tuning kForwardTuning{{0, -0.2f, 0.12f}, {5, 90}, {270, 355}, 7600};
const Tuning kKeeperTuning{{0, -0.2f, 0}, {3, 90}, {270, 357}, 8800};

// Drag on the root. Angular: damps the rocking after a landing and the spin in the air, so a press
// made while the player still rocks does not carry the rock into the next jump; and a knock-down's
// 70 rad/s spin dies within a turn, so the feet do not kick the player metres up off the ground
// (it rises about 1 m and tumbles over once). Linear: a knock-down's push of 11 m/s carries the
// player about 6 m back rather than 14, so it does not land on or behind its own goal.
constexpr float kRootAngularDrag = 15;
constexpr float kRootDrag = 0.5f;
constexpr float kPlayerFriction = 1.0f;

// The figure's skin grips: a knocked-down player (thrown back at about 11 m/s) slides to a stop
// within a few metres instead of across the pitch into its goal, and feet do not skid on landing.
// It bounces nothing, whatever it meets (the lower value counts): the ground is as lively as the
// ball needs, and the players land dead on it all the same. The ball's own bounce still counts
// against the players (its larger value wins).
std::shared_ptr<PhysicMaterial> makeSkin() {
    auto skin = std::make_shared<PhysicMaterial>();
    skin->friction = kPlayerFriction;
    skin->frictionCombine = PhysicMaterialCombine::Maximum;
    skin->bounceCombine = PhysicMaterialCombine::Minimum;
    return skin;
}

// How much the lean steers a forward's jump: from its rest lean of 5 degrees a jump goes about 0.75 m
// forward and 0.75 m high; from a steeper lean after a landing, further.
constexpr Vec3 kTransformPower{0, 0, 3.0f};
// A keeper standing deep in its own goal mouth jumps out with this factor times playerGoalAuterForce.
constexpr float kKeeperGoalAreaJump = 8800;
// The shadow sits under the standing player and slides towards -x and -z as it rises.
constexpr Vec3 kShadowFollow{-kHipHeight, 0, -kHipHeight};

struct Slot {
    const char* name;
    const char* tag;
    const char* headTag; // forwards' heads carry their own tag for the punch check
    bool blue;
    bool keeper;
    float startZ;
    int collisionGroup; // a ragdoll's own parts never collide with each other
};

// Keepers stand with the backs of their heads 1 cm off the solid base under their goal's mouth (the
// mouths stand at z -7.49 and 7.38), their backs 6 cm off it: a ball never fits in behind them. Each
// stands as far from its own goal as the other, so neither side's keeper guards the easier goal.
constexpr float kKeeperToMouth = kHeadSize.z / 2 + 0.01f;
constexpr float kBlueMouthZ = -7.49f, kRedMouthZ = 7.38f;

const Slot kSlots[] = {
    {"BluePlayer1", "player1_1", "player1_1", true, true, kBlueMouthZ + kKeeperToMouth, 101},
    {"BluePlayer2", "player1_2", "blue2Head", true, false, -3, 102},
    {"RedPlayer1", "player2_1", "player2_1", false, true, kRedMouthZ - kKeeperToMouth, 103},
    {"RedPlayer2", "player2_2", "red2Head", false, false, 3, 104},
};

const Slot& slotNamed(const std::string& name) {
    for (const Slot& s : kSlots)
        if (name == s.name) return s;
    return kSlots[1];
}

// ---- the look ----
// The torso's "Base_mesh" wears the outfit texture (the outfit component swaps it); bare arms and head
// in skin colour, team-coloured sleeves and socks, dark shorts. The shadow is a soft dark disc.
const Color kSkin = Color::rgb(0xf0c090);
const Color kShorts = Color::rgb(0x2a2a33);
constexpr Vec2 kShadowSize{0.6f, 0.45f};
const Color kShadowColour{0, 0, 0, 0.45f};

Color teamColour(const Slot& slot) {
    return slot.blue ? blueTeamColour() : redTeamColour();
}

void paint(GameObject& o, Vec3 size, Color colour, std::string texture = {}) {
    auto& mesh = o.addComponent<MeshRenderer>();
    mesh.size = size;
    mesh.material.color = colour;
    mesh.material.mainTexture = std::move(texture);
}

// Red is the blue figure turned half a turn about y.
Vec3 facing(const Slot& slot, Vec3 v) {
    return slot.blue ? v : Vec3{-v.x, v.y, -v.z};
}
Quat facing(const Slot& slot, Quat q) {
    const Quat halfTurn = Quat::axisAngle(Vec3::up(), 180);
    return slot.blue ? q : halfTurn * q * halfTurn.inverse();
}

void paintLimb(GameObject& o, const Limb& limb, const Slot& slot) {
    bool sleeve = limb.name == std::string_view("UpperArm_Right_jnt") ||
                  limb.name == std::string_view("UpperArm_Left_jnt");
    paint(o, limb.size, sleeve ? teamColour(slot) : kSkin);
}

void addBox(GameObject& o, Vec3 size, Vec3 centre, const Slot& slot,
            const std::shared_ptr<PhysicMaterial>& skin) {
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(size);
    box.setCenter(centre);
    box.setCollisionGroup(slot.collisionGroup);
    box.setMaterial(skin);
}

GameObject& makeRoot(Scene& scene, const Slot& slot, Vec3 position,
                     const std::shared_ptr<PhysicMaterial>& skin) {
    GameObject& root = scene.create(slot.name);
    root.setTag(slot.tag);
    root.transform().setPosition(position);
    auto& body = root.addComponent<RigidBody>();
    body.setMass(slot.keeper ? keeperRootMass() : kRootMass);
    body.setAngularDrag(kRootAngularDrag);
    body.setDrag(kRootDrag);
    // The camera looks along x: the figure stays in the pitch plane and only pitches about x.
    unsigned frozen = kFreezePositionX | kFreezeRotationY | kFreezeRotationZ;
    // A keeper holds his line: he only ever jumps straight up (and only with keepers jumping), and a
    // forward shoving him off it opened a gap behind him in which the ball lay for good.
    if (slot.keeper) frozen |= kFreezePositionZ;
    body.setConstraints(frozen);
    addBox(root, kTorsoSize, kTorsoCentre, slot, skin);
    return root;
}

GameObject& makeLimb(Scene& scene, const Slot& slot, const Limb& limb, GameObject& root,
                     const std::vector<GameObject*>& made, const std::shared_ptr<PhysicMaterial>& skin) {
    GameObject& o = scene.create(limb.name, &root);
    o.setTag(slot.tag);
    o.transform().setLocalPosition(facing(slot, limb.position));
    o.transform().setLocalRotation(facing(slot, limb.built));
    auto& body = o.addComponent<RigidBody>();
    body.setMass(limb.mass);
    addBox(o, limb.size, Vec3::zero(), slot, skin);
    paintLimb(o, limb, slot);
    auto& joint = o.addComponent<CharacterJoint>();
    GameObject& parent = limb.parent < 0 ? root : *made[limb.parent];
    joint.setConnectedBody(parent.getComponent<RigidBody>());
    joint.setAnchor(facing(slot, limb.anchor));
    joint.setAxis(facing(slot, limb.axis));
    joint.setSwingAxis(Vec3::up());
    joint.setLowTwistLimit({limb.lowTwist, 0});
    joint.setHighTwistLimit({limb.highTwist, 0});
    joint.setSwing1Limit({limb.swing1, 0});
    joint.setSwing2Limit({limb.swing2, 0});
    return o;
}

// Where each limb rests, in the root's frame facing +z, with every joint at its resting twist.
struct LimbPose {
    Quat rotation;
    Vec3 position;
};
std::vector<LimbPose> restingPoses() {
    std::vector<LimbPose> poses;
    for (const Limb& limb : kLimbs) {
        Quat parentTurn{}; // how the parent has turned from where it was built
        Vec3 parentBuilt = Vec3::zero(), parentRests = Vec3::zero();
        if (limb.parent >= 0) {
            const Limb& parent = kLimbs[limb.parent];
            parentTurn = poses[limb.parent].rotation * parent.built.inverse();
            parentBuilt = parent.position;
            parentRests = poses[limb.parent].position;
        }
        Vec3 joint = parentRests + parentTurn * (limb.position + limb.built * limb.anchor - parentBuilt);
        Quat rotation = parentTurn * limb.built * Quat::axisAngle(limb.axis, limb.restTwist);
        poses.push_back({rotation, joint - rotation * limb.anchor});
    }
    return poses;
}

// A keeper's limb: a box of the root's own body, held where a jointed one would rest. A keeper never
// punches, so its joints never moved; without them a keeper costs the physics one body instead of
// six, which is most of what the match runs faster for.
GameObject& makeFixedLimb(Scene& scene, const Slot& slot, const Limb& limb, const LimbPose& pose,
                          GameObject& root, const std::shared_ptr<PhysicMaterial>& skin) {
    GameObject& o = scene.create(limb.name, &root);
    o.setTag(slot.tag);
    o.transform().setLocalPosition(facing(slot, pose.position));
    o.transform().setLocalRotation(facing(slot, pose.rotation));
    addBox(o, limb.size, Vec3::zero(), slot, skin);
    paintLimb(o, limb, slot);
    return o;
}

void makeLeg(Scene& scene, const Slot& slot, const Leg& leg, GameObject& root,
             const std::shared_ptr<PhysicMaterial>& skin) {
    GameObject& o = scene.create(slot.name + std::string(leg.name), &root);
    o.setTag(slot.tag);
    o.transform().setLocalPosition(facing(slot, leg.position));
    addBox(o, leg.size, Vec3::zero(), slot, skin);
    paint(o, leg.size, leg.sensor ? teamColour(slot) : kShorts);
    if (leg.sensor) {
        auto& sensor = o.addComponent<CheckOnGorund>();
        sensor.isThisLeg = true;
        sensor.thisLegName = leg.sensor;
        sensor.thisParent = &root;
    }
}

void setUpController(PlayerController2& pc, const Slot& slot, const std::vector<GameObject*>& parts,
                     const RagdollSpec& wanted, Scene& scene) {
    const Tuning& t = slot.keeper ? kKeeperTuning : kForwardTuning;
    pc.physicsParts_ = parts;
    pc.centerOffMass_ = facing(slot, t.centerOffMass);
    if (slot.blue) {
        pc.balanceUpLimits = t.balanceUpLimits;
        pc.balanceDownLimits = t.balanceDownLimits;
    } else { // mirrored: red's forward lean is the pitch window below 360
        pc.balanceUpLimits = {360 - t.balanceDownLimits.y, 360 - t.balanceDownLimits.x};
        pc.balanceDownLimits = {360 - t.balanceUpLimits.y, 360 - t.balanceUpLimits.x};
    }
    pc.transformPower = kTransformPower;
    pc.ziplama_factor = t.jump;
    pc.ziplama_factorGK_ = kKeeperGoalAreaJump;
    pc.shadowProjectorFollowVector = kShadowFollow;
    pc.Top_ = wanted.ball ? wanted.ball : scene.findAny("SoccerBall");
    if (!slot.keeper) {
        pc.shooterArmRight = parts[kRightUpperArm];
        pc.shooterArmRightLower = parts[kRightLowerArm];
        pc.shooterArmLeft = parts[kLeftUpperArm];
        pc.shooterArmLeftLower = parts[kLeftLowerArm];
        pc.mySlider = wanted.energyBar;
    }
}

// Each forward's head component needs both heads; whichever forward is built second links them.
void linkForwardHeads(Scene& scene) {
    GameObject* blue = scene.findAny("BluePlayer2");
    GameObject* red = scene.findAny("RedPlayer2");
    if (!blue || !red) return;
    Transform* blueHead = blue->transform().find("Head_jnt");
    Transform* redHead = red->transform().find("Head_jnt");
    if (!blueHead || !redHead) return;
    for (Transform* head : {blueHead, redHead})
        if (auto* y = head->gameObject().getComponent<yumrukScript>()) {
            y->blue2head = &blueHead->gameObject();
            y->red2head = &redHead->gameObject();
        }
}

} // namespace

Vec3 kickOffPosition(const std::string& rootName) {
    return {0, kHipHeight, slotNamed(rootName).startZ};
}

RagdollSpec ragdollSpecFor(const std::string& rootName) {
    RagdollSpec wanted;
    wanted.rootName = rootName;
    wanted.position = kickOffPosition(rootName);
    return wanted;
}

GameObject& buildRagdoll(Scene& scene, const RagdollSpec& wanted) {
    const Slot& slot = slotNamed(wanted.rootName);
    scene.beginBatch();
    auto skin = makeSkin();
    GameObject& root = makeRoot(scene, slot, wanted.position, skin);
    std::vector<GameObject*> parts;
    const std::vector<LimbPose> resting = restingPoses();
    for (size_t i = 0; i < resting.size(); ++i)
        parts.push_back(slot.keeper ? &makeFixedLimb(scene, slot, kLimbs[i], resting[i], root, skin)
                                    : &makeLimb(scene, slot, kLimbs[i], root, parts, skin));
    for (const Leg& leg : kLegs)
        makeLeg(scene, slot, leg, root, skin);
    GameObject& head = *parts[kHeadIndex];
    head.setTag(slot.headTag);
    if (!slot.keeper) {
        auto& punch = head.addComponent<yumrukScript>();
        punch.smokeObj = wanted.smokePrefab;
        punch.hitParticleObjs = wanted.sparkPrefabs;
    }
    GameObject& outfit = scene.create("Base_mesh", &root);
    outfit.setTag(slot.tag);
    outfit.transform().setLocalPosition(kTorsoCentre);
    paint(outfit, kTorsoSize, Color::white(), slot.blue ? outfitSpriteName(0) : "outfitRed");
    GameObject& shadow = scene.create("playerShadow_", &root); // the controller detaches it
    shadow.setTag(slot.tag);
    auto& disc = shadow.addComponent<SpriteRenderer>();
    disc.sprite = "shadow";
    disc.size = kShadowSize;
    disc.color = kShadowColour;
    disc.facing = SpriteRenderer::Facing::Ground;
    setUpController(root.addComponent<PlayerController2>(), slot, parts, wanted, scene);
    linkForwardHeads(scene);
    scene.endBatch();
    return root;
}

} // namespace ok
