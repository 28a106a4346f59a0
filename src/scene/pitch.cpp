#include "scene/pitch.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "ball/ballStart.hpp"
#include "ball/bugScript.hpp"
#include "ball/goalScript.hpp"
#include "platform/physics.hpp"
#include "platform/renderer.hpp"

namespace ok {

namespace {

// ---- The pitch (world units; z along the pitch, y up, x depth) ----

// Half the goals' width (4.34 x 0.5) and of the ground under them. Players and ball keep to the plane
// x = 0 (the camera looks along x), so no side walls are needed.
constexpr float kHalfDepth = 1.085f;
constexpr float kGroundThickness = 1;
// End walls are high enough that no ball gets over them: a ball capped at 12.5 upwards peaks near 8.2.
constexpr float kWallHeight = 9.5f;
// Power-ups let players meet the ball up to about 5 m high, and a ball headed on upwards from there
// rises 8.2 m more: the end walls go on above the stuck-player guard so that it still stays in.
constexpr float kHighWallTop = 18;
constexpr float kWallThickness = 1;
// Players flung up against an end wall above the goals trip the round restart.
constexpr float kBugControlFloor = 3.8f;

// ---- The goals ----
// The keepers stand on their lines (jumping, with keepers jumping, only straight up), so anything that
// got behind a keeper standing in front of a goal at ground level could never be reached again: a ball
// there would rest against his back for good. So each goal is a box raised above the keeper's head on a solid
// base, and the keeper stands with his back to that base: nothing fits behind him, a ball that drops out of
// the goal falls back in front of him, and only a ball lifted over his head scores.
//
// Each goal is a parent whose scale and position the goal power-ups rewrite; its parts are children in
// its local frame, where +z points towards the pitch. The red goal's negative z scale mirrors the same
// parts to the other end.
constexpr Vec3 kBlueGoalPosition{0, 3.18f, -10.5f};
constexpr Vec3 kBlueGoalScale{4.34f, 5, 4.705307f};
constexpr Vec3 kRedGoalPosition{0, 3.18f, 10.39f};
constexpr Vec3 kRedGoalScale{4.34f, 5, -4.705307f};
// Local heights (x 5 = metres at the normal size): the base stands on the ground at -0.636 (the
// power-ups keep position / scale at 0.636, so the goal's foot stays on the ground).
constexpr float kGoalBottom = -0.636f;
// Mouth from 1.3 (just over a standing keeper's head, 1.16) to 3.2.
constexpr float kMouthBottom = kGoalBottom + 0.26f;
constexpr float kGoalTop = kGoalBottom + 0.64f;
constexpr float kMouthHeight = kGoalTop - kMouthBottom;
// Local depths (x 4.705 = metres): the mouth stands 3.01 in front of the goal's position, at |z| 7.49
// (blue) and 7.38 (red), just behind the keepers' kick-off spots (|z| 7.2, backs at 7.32 to 7.37); the
// box is 1.27 deep.
constexpr float kMouthZ = 0.64f;
constexpr float kBackZ = 0.37f;
constexpr float kGoalDepth = kMouthZ - kBackZ;
constexpr float kGoalHalfWidth = kHalfDepth / 4.34f;
constexpr float kNetThickness = 0.02f;
constexpr float kBarThickness = 0.02f;
// The floor falls 0.35 towards the mouth and the roof 0.4, so a ball never comes to rest in or on a
// goal: the match restarts never put the ball back on a spot.
constexpr float kFloorRise = 0.07f;
constexpr float kRoofRise = 0.08f;
// The goal trigger lies wholly behind the mouth (0.28 m): the ball counts once it is mostly over the line.
constexpr float kGoalTriggerFront = kMouthZ - 0.06f;
constexpr float kGoalTriggerBack = kBackZ + 0.02f;
constexpr float kTriggerInset = 0.01f;
// The out zone starts half a unit above the crossbar and covers the roof and the air above the goal.
constexpr float kOutZoneGap = 0.1f;
constexpr float kOutZoneHeight = 2;
constexpr float kOutZoneBehind = 0.3f;

// The part of each goal that keeps the players out of it.
constexpr const char* kPlayerScreenName = "PlayerScreen";

// ---- The ball ----
// Dropped in over the centre spot, between the forwards, at the start of the scene.
constexpr Vec3 kBallStart{0, 2.5f, 0};
// Local scale 0.46 on a sphere of radius 0.5: the power-ups switch between 0.3, 0.46 and 0.7.
constexpr float kBallScale = 0.46f;
constexpr float kBallColliderRadius = 0.5f;
// Lighter before its first landing (when it takes ballGamePlayMass), so the opening drop is soft.
constexpr float kBallStartMass = 0.8f;
// Little air drag, so that a kick carries; some spin drag, so that the random crit spin dies out.
constexpr float kBallDrag = 0.05f;
constexpr float kBallAngularDrag = 0.3f;
// Grip enough to roll rather than slide along the ground.
constexpr float kBallFriction = 0.4f;
// The rules switch the ball's bounciness between 0.86 and 0.98 every frame; this is the first value.
constexpr float kBallBounciness = 0.86f;
// The livelier of the two surfaces counts, so the ball keeps those bounces off the ground and off
// players, whose own materials bounce nothing.
constexpr PhysicMaterialCombine kBallBounceCombine = PhysicMaterialCombine::Maximum;
// A keeper's clearance leaves with 1.5 times its speed along z and lifts over the forwards; a
// forward's crit shot (when the scene enables it) flies lower and harder.
constexpr Vec3 kGkCritShootVector{0, 1.3f, 1.5f};
constexpr Vec3 kStrikerCritShootVector{0, 0.9f, 1.4f};
constexpr bool kStrikerCritEnabled = false;

// ---- Surfaces ----
constexpr float kGroundFriction = 0.6f;
// The larger bounce counts against the ball's own (0.86 or 0.98), so the ground gives the ball all its
// bounce back: a ball once lifted keeps bouncing over the players' heads, and the goals, raised over
// the keepers, take it. With the ball's own bounce a lifted ball rolled along the ground after three
// bounces, and four goals in five were punches. The players' skin takes the smaller bounce, so they
// land dead all the same.
constexpr float kGroundBounciness = 1;
// The back net throws a ball back out so that it leaves the goal by itself.
constexpr float kNetBounciness = 0.9f;
// Walls are slippery so that a player or the ball sliding along them does not hang there.
constexpr float kWallFriction = 0;

// ---- Looks ----
// Mown stripes across the pitch, drawn as parts of the ground's own shape: a repeated texture over a
// fifth of the screen costs a software rasteriser more than any other surface.
constexpr Color kGrassLight = Color::rgb(0x4caf47);
constexpr Color kGrassDark = Color::rgb(0x3e9a3b);
constexpr float kStripeLength = 1.1f;
constexpr Color kLine = Color::rgb(0xf4f4f4);
constexpr float kLineWidth = 0.08f;
constexpr float kLineHeight = 0.005f; // just over the grass
constexpr float kPenaltyLineZ = 4.5f; // where the ball rules' penalty bands begin
constexpr Color kNetLook{0.92f, 0.95f, 1, 0.55f};
constexpr Color kFrameLook = Color::rgb(0xf8f8f8);
constexpr Color kBlueBase = Color::rgb(0x2f6fdf);
constexpr Color kRedBase = Color::rgb(0xd8342c);
constexpr Color kBallShadow{0, 0, 0, 0.45f};

MeshRenderer& look(GameObject& o, Shape shape, Vec3 size, Color colour) {
    auto& mesh = o.addComponent<MeshRenderer>();
    mesh.shape = shape;
    mesh.size = size;
    mesh.material.color = colour;
    return mesh;
}

struct Surfaces {
    std::shared_ptr<PhysicMaterial> ground, net, wall;
};

Surfaces makeSurfaces() {
    Surfaces s;
    s.ground = std::make_shared<PhysicMaterial>(PhysicMaterial{kGroundFriction, kGroundBounciness});
    s.net = std::make_shared<PhysicMaterial>(PhysicMaterial{
        kGroundFriction, kNetBounciness, PhysicMaterialCombine::Average, PhysicMaterialCombine::Maximum});
    s.wall =
        std::make_shared<PhysicMaterial>(PhysicMaterial{kWallFriction, 0, PhysicMaterialCombine::Minimum});
    return s;
}

struct BoxSpec {
    std::string name;
    std::string tag = "Untagged";
    Vec3 position; // local to the parent, or world without one
    Vec3 size;     // in the parent's units
    float tiltDegrees = 0;
    std::shared_ptr<PhysicMaterial> material = nullptr;
    bool trigger = false;
    std::optional<Color> colour = std::nullopt; // drawn as a box of that colour; unset: not drawn
};

GameObject& box(Scene& scene, const BoxSpec& part, GameObject* parent = nullptr) {
    GameObject& o = scene.create(part.name, parent);
    o.setTag(part.tag);
    o.transform().setLocalPosition(part.position);
    if (part.tiltDegrees != 0) o.transform().setLocalEulerAngles({part.tiltDegrees, 0, 0});
    auto& c = o.addComponent<BoxCollider>();
    c.setSize(part.size);
    c.setIsTrigger(part.trigger);
    if (part.material) c.setMaterial(part.material);
    if (part.colour) look(o, Shape::Box, part.size, *part.colour);
    return o;
}

// A thin slab whose top surface runs from `from` to `to` (in the goal's y-z plane), as wide as the goal.
// The goal's scale stretches its parts, so the tilt and length are worked out at that scale.
BoxSpec slab(std::string name, Vec3 from, Vec3 to, float thickness, Vec3 goalScale) {
    Vec3 d = to - from;
    float sy = std::fabs(goalScale.y), sz = std::fabs(goalScale.z);
    float dy = d.y * sy, dz = d.z * sz;
    // Mirrored goals run their z backwards, so they tilt the other way.
    float mirror = goalScale.z < 0 ? -1.0f : 1.0f;
    float tilt = -std::atan2(dy, dz) * kRad2Deg * mirror;
    float length = std::sqrt(dy * dy + dz * dz) / sz;
    Vec3 centre = (from + to) * 0.5f - Vec3{0, thickness / 2, 0};
    return {std::move(name), "Untagged", centre, {2 * kGoalHalfWidth, thickness, length}, tilt};
}

void buildGoal(Scene& scene, const Surfaces& surfaces, const std::string& name, Vec3 position, Vec3 scale,
               const std::string& goalTag, const std::string& outTag, Color baseColour) {
    GameObject& goal = scene.create(name);
    goal.transform().setPosition(position);
    goal.transform().setLocalScale(scale);
    float width = 2 * kGoalHalfWidth;

    float baseHeight = kMouthBottom - kGoalBottom;
    BoxSpec base{"KaleAlt",
                 "Untagged",
                 {0, kGoalBottom + baseHeight / 2, (kBackZ + kMouthZ) / 2},
                 {width, baseHeight, kGoalDepth}};
    base.material = surfaces.wall;
    base.colour = baseColour;
    box(scene, base, &goal);

    BoxSpec net{"KaleArka",
                "Untagged",
                {0, kMouthBottom + kMouthHeight / 2, kBackZ - kNetThickness / 2},
                {width, kMouthHeight, kNetThickness}};
    net.material = surfaces.net;
    net.colour = kNetLook;
    box(scene, net, &goal);

    BoxSpec floor = slab("KaleZemin", {0, kMouthBottom + kFloorRise, kBackZ}, {0, kMouthBottom, kMouthZ},
                         kNetThickness, scale);
    floor.colour = kNetLook;
    floor.material = surfaces.wall; // slippery: the ball slides out of the goal by itself
    box(scene, floor, &goal);

    // An unseen block filling the goal box that only the players meet (the ball passes it, see
    // buildPitch): a knocked-down forward thrown back into his own goal lay in it for good, out of
    // reach of his restoring torque, which needs the ground under his feet.
    BoxSpec screen{kPlayerScreenName,
                   "Untagged",
                   {0, kMouthBottom + kMouthHeight / 2, (kBackZ + kMouthZ) / 2},
                   {width, kMouthHeight, kGoalDepth}};
    screen.material = surfaces.wall;
    box(scene, screen, &goal);

    BoxSpec bar{"KaleDirekUst",
                "kaleDirekUst",
                {0, kGoalTop + kBarThickness / 2, kMouthZ - kBarThickness / 2},
                {width, kBarThickness, kBarThickness}};
    bar.colour = kFrameLook;
    box(scene, bar, &goal);
    // The side posts are only seen: the ball never reaches the goal's sides (it keeps to x = 0).
    for (float side : {-1.0f, 1.0f}) {
        GameObject& post = scene.create("KaleDirek", &goal);
        post.transform().setLocalPosition(
            {side * kGoalHalfWidth, kMouthBottom + kMouthHeight / 2, kMouthZ - kBarThickness / 2});
        look(post, Shape::Box, {kBarThickness, kMouthHeight, kBarThickness}, kFrameLook);
    }

    BoxSpec roof = slab("KaleCati", {0, kGoalTop + kRoofRise, kBackZ}, {0, kGoalTop + kBarThickness, kMouthZ},
                        kNetThickness, scale);
    roof.colour = kNetLook;
    box(scene, roof, &goal);

    float triggerDepth = kGoalTriggerFront - kGoalTriggerBack;
    BoxSpec goalTrigger{"KaleTrigger",
                        goalTag,
                        {0, kMouthBottom + kMouthHeight / 2, kGoalTriggerBack + triggerDepth / 2},
                        {width - 2 * kTriggerInset, kMouthHeight - 2 * kTriggerInset, triggerDepth}};
    goalTrigger.trigger = true;
    box(scene, goalTrigger, &goal);

    float outDepth = kGoalDepth + kOutZoneBehind;
    BoxSpec outZone{"AutTrigger",
                    outTag,
                    {0, kGoalTop + kOutZoneGap + kOutZoneHeight / 2, kMouthZ - outDepth / 2},
                    {width, kOutZoneHeight, outDepth}};
    outZone.trigger = true;
    box(scene, outZone, &goal);
}

// Where a goal's back net stands in the world.
float backNetZ(Vec3 position, Vec3 scale) {
    return position.z + (kBackZ - kNetThickness) * scale.z;
}

void buildGroundAndWalls(Scene& scene, const Surfaces& surfaces) {
    float blueBack = backNetZ(kBlueGoalPosition, kBlueGoalScale);
    float redBack = backNetZ(kRedGoalPosition, kRedGoalScale);
    float length = redBack - blueBack;
    BoxSpec ground{"Ground",
                   "Ground",
                   {0, -kGroundThickness / 2, (blueBack + redBack) / 2},
                   {4 * kHalfDepth, kGroundThickness, length}};
    ground.material = surfaces.ground;
    auto& grass = box(scene, ground).addComponent<MeshGroupRenderer>();
    int stripes = std::max(1, int(std::lround(length / kStripeLength)));
    float stripe = length / float(stripes);
    for (int i = 0; i < stripes; ++i)
        grass.add({Shape::Box,
                   {0, 0, -length / 2 + stripe * (float(i) + 0.5f)},
                   {ground.size.x, ground.size.y, stripe},
                   i % 2 ? kGrassDark : kGrassLight,
                   false,
                   {},
                   MeshGroupRenderer::AllFaces});
    // The lines lie just over the grass, in the ground's frame (its centre is half its thickness down).
    for (float z : {-kPenaltyLineZ, 0.0f, kPenaltyLineZ})
        grass.add({Shape::Box,
                   {0, kGroundThickness / 2 + kLineHeight / 2, z - ground.position.z},
                   {ground.size.x, kLineHeight, kLineWidth},
                   kLine,
                   true,
                   {},
                   MeshGroupRenderer::AllFaces});

    // End walls stand right behind each goal's back net; their upper parts belong to "bugControl".
    float lowerHeight = kBugControlFloor;
    for (float back : {blueBack, redBack}) {
        float outwards = back < 0 ? -1.0f : 1.0f;
        BoxSpec end{back < 0 ? "PitchEndBlue" : "PitchEndRed",
                    "Untagged",
                    {0, lowerHeight / 2, back + outwards * kWallThickness / 2},
                    {2 * kHalfDepth, lowerHeight, kWallThickness}};
        end.material = surfaces.wall;
        box(scene, end);
    }

    GameObject& guard = scene.create("bugControl");
    guard.addComponent<bugScript>();
    float upperHeight = kWallHeight - kBugControlFloor;
    for (float back : {blueBack, redBack}) {
        float outwards = back < 0 ? -1.0f : 1.0f;
        auto& c = guard.addComponent<BoxCollider>();
        c.setCenter({0, kBugControlFloor + upperHeight / 2, back + outwards * kWallThickness / 2});
        c.setSize({2 * kHalfDepth, upperHeight, kWallThickness});
        c.setMaterial(surfaces.wall);
    }
}

void buildBall(Scene& scene) {
    GameObject& shadow = scene.create("SoccerBallShadow");
    shadow.transform().setLocalScale({kBallScale, 1, kBallScale});
    auto& shade = shadow.addComponent<SpriteRenderer>();
    shade.sprite = "shadow";
    shade.color = kBallShadow;
    shade.facing = SpriteRenderer::Facing::Ground;

    GameObject& ball = scene.create("SoccerBall");
    ball.transform().setPosition(kBallStart);
    ball.transform().setLocalScale(Vec3::one() * kBallScale);

    look(ball, Shape::Sphere, Vec3::one() * (2 * kBallColliderRadius), Color::white()).material.mainTexture =
        "ball";

    auto& body = ball.addComponent<RigidBody>();
    body.setMass(kBallStartMass);
    body.setDrag(kBallDrag);
    body.setAngularDrag(kBallAngularDrag);
    body.setInterpolation(true);
    // The ball stays in the players' plane: an arm's side face would otherwise push it out of reach.
    body.setConstraints(kFreezePositionX);

    auto material = std::make_shared<PhysicMaterial>(
        PhysicMaterial{kBallFriction, kBallBounciness, PhysicMaterialCombine::Average, kBallBounceCombine});
    auto& collider = ball.addComponent<SphereCollider>();
    collider.setRadius(kBallColliderRadius);
    collider.setMaterial(material);

    auto& rules = ball.addComponent<ballStart>();
    rules.pmat = material.get();
    rules._ballShadow = &shadow.transform();
    rules.gkCritShootVector = kGkCritShootVector;
    rules.strikerCritShootVector = kStrikerCritShootVector;
    rules.externalEffectsStriker = kStrikerCritEnabled;

    ball.addComponent<goalScript>();
}

} // namespace

void buildPitch(Scene& scene) {
    Surfaces surfaces = makeSurfaces();
    buildGroundAndWalls(scene, surfaces);
    buildGoal(scene, surfaces, "Kale_Blue", kBlueGoalPosition, kBlueGoalScale, "blueGoalTrigger",
              "blueAutTrigger", kBlueBase);
    buildGoal(scene, surfaces, "Kale_Red", kRedGoalPosition, kRedGoalScale, "redGoalTrigger", "redAutTrigger",
              kRedBase);
    buildBall(scene);
    // The goals' player screens let the ball through.
    auto* ball = scene.findAny("SoccerBall")->getComponent<Collider>();
    for (const char* goal : {"Kale_Blue", "Kale_Red"})
        if (Transform* screen = scene.findAny(goal)->transform().find(kPlayerScreenName))
            scene.physics().ignoreCollision(*screen->gameObject().getComponent<Collider>(), *ball);
}

void buildHighEndWalls(Scene& scene) {
    Surfaces surfaces = makeSurfaces();
    GameObject& high = scene.create("PitchEndHigh");
    high.setActive(false); // the power-ups switch it on and off with their spawn cycle
    for (float back :
         {backNetZ(kBlueGoalPosition, kBlueGoalScale), backNetZ(kRedGoalPosition, kRedGoalScale)}) {
        float outwards = back < 0 ? -1.0f : 1.0f;
        auto& c = high.addComponent<BoxCollider>();
        c.setCenter({0, (kWallHeight + kHighWallTop) / 2, back + outwards * kWallThickness / 2});
        c.setSize({2 * kHalfDepth, kHighWallTop - kWallHeight, kWallThickness});
        c.setMaterial(surfaces.wall);
    }
}

void connectPitch(Scene& scene, Match* match) {
    if (GameObject* ball = scene.findAny("SoccerBall")) {
        if (auto* rules = ball->getComponent<ballStart>()) {
            rules->blue1 = scene.findAny("BluePlayer1");
            rules->blue2 = scene.findAny("BluePlayer2");
            rules->red1 = scene.findAny("RedPlayer1");
            rules->red2 = scene.findAny("RedPlayer2");
        }
    }
    if (GameObject* guard = scene.findAny("bugControl"))
        if (auto* g = guard->getComponent<bugScript>()) g->m = match;
}

} // namespace ok
