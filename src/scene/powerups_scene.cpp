#include "scene/powerups_scene.hpp"

#include <string>
#include <string_view>

#include "match/match.hpp"
#include "platform/physics.hpp"
#include "platform/renderer.hpp"
#include "powerups/pickupBurst.hpp"
#include "powerups/powerUps_.hpp"
#include "powerups/powerUps_Taken.hpp"

namespace ok {

namespace {

// ---- The spawner ----
// Ball sizes (local scale of a sphere of radius 0.5): normal is the pitch's own ball scale.
constexpr float kBallBig = 0.7f, kBallSmall = 0.3f, kBallNormal = 0.46f;
constexpr float kResetTimer = 0.01f;
constexpr float kSpawnWaitMin = 4, kSpawnWaitMax = 12;
// Pickups float just in front of the players' plane (x = 0), within the ball's reach: it peaks near
// 8 m and the goals' mouths stand at |z| 7.4.
constexpr float kSpawnX = 0.2f;
constexpr Vec2 kSpawnHeight{1, 7};
constexpr Vec2 kSpawnLength{-7, 7};
// A handful at once: enough to choose from, never a wall of them in a long match.
constexpr int kMaxPickupsOnPitch = 6;

// ---- A pickup ----
// A badge facing the camera, a little larger than the ball; the trigger reaches the ball's plane.
constexpr float kPickupSize = 1.0f;
constexpr float kPickupTriggerRadius = 0.5f;
constexpr const char* kBurstTemplate = "takenObj";
constexpr float kBurstSize = 1.3f;

// ---- The marks on the players (in the root's frame: its origin at the hips, soles 0.36 below) ----
constexpr const char* kPlayers[] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
// A block of see-through ice round the whole figure.
constexpr Vec3 kIceCentre{0, 0.22f, 0};
constexpr Vec3 kIceSize{0.62f, 1.3f, 0.52f};
constexpr Color kIce{0.62f, 0.86f, 1.f, 0.5f};
// An arrow over the head: up in green, down in red.
constexpr Vec3 kJumpMarkAt{0, 1.25f, 0};
constexpr float kJumpMarkSize = 0.6f;
constexpr Color kJumpUpColour = Color::rgb(0x3ccf5a);
constexpr Color kJumpDownColour = Color::rgb(0xe8402f);

const char* colourClass(std::string_view kind) {
    if (kind.starts_with("YELLOW")) return "yellow";
    if (kind.starts_with("GREEN")) return "green";
    return "red";
}

SpriteRenderer& faceCamera(GameObject& o, const std::string& sprite, float size) {
    auto& picture = o.addComponent<SpriteRenderer>();
    picture.sprite = sprite;
    picture.size = {size, size};
    picture.facing = SpriteRenderer::Facing::Camera;
    return picture;
}

void definePickup(Scene& scene, std::string_view kind) {
    const std::string name(kind);
    scene.definePrefab(name, [name](Scene& s) -> GameObject& {
        GameObject& o = s.create(name);
        faceCamera(o, name, kPickupSize);
        auto& trigger = o.addComponent<SphereCollider>();
        trigger.setRadius(kPickupTriggerRadius);
        trigger.setIsTrigger(true);
        o.addComponent<powerUps_Taken>().thisPowerUp = colourClass(name);
        return o;
    });
}

void defineBurst(Scene& scene) {
    scene.definePrefab(kBurstTemplate, [](Scene& s) -> GameObject& {
        GameObject& o = s.create(kBurstTemplate);
        faceCamera(o, "pickupBurst", kBurstSize);
        o.addComponent<pickupBurst>();
        return o;
    });
}

GameObject& hiddenMark(Scene& scene, const std::string& name, GameObject& player, Vec3 at) {
    GameObject& o = scene.create(name, &player);
    o.setTag(player.tag());
    o.transform().setLocalPosition(at);
    o.setActive(false);
    return o;
}

void addMarks(Scene& scene, GameObject& player, const powerUps_& spawner) {
    auto& ice = hiddenMark(scene, spawner.frozenLook, player, kIceCentre).addComponent<MeshRenderer>();
    ice.size = kIceSize;
    ice.material.color = kIce;
    faceCamera(hiddenMark(scene, spawner.jumpUpLook, player, kJumpMarkAt), "arrowUp", kJumpMarkSize).color =
        kJumpUpColour;
    faceCamera(hiddenMark(scene, spawner.jumpDownLook, player, kJumpMarkAt), "arrowDown", kJumpMarkSize)
        .color = kJumpDownColour;
}

} // namespace

void buildPowerUps(Scene& scene, Match& matchController) {
    GameObject* ball = scene.findAny("SoccerBall");
    if (!ball) return;
    auto& spawner = ball->addComponent<powerUps_>();
    spawner.BallbigVector3 = Vec3::one() * kBallBig;
    spawner.BallsmallVector3 = Vec3::one() * kBallSmall;
    spawner.BallnormalVector3 = Vec3::one() * kBallNormal;
    spawner.resetTimer = kResetTimer;
    spawner.spawnWaitMin = kSpawnWaitMin;
    spawner.spawnWaitMax = kSpawnWaitMax;
    spawner.spawnX = kSpawnX;
    spawner.spawnHeight = kSpawnHeight;
    spawner.spawnLength = kSpawnLength;
    spawner.maxPickupsOnPitch = kMaxPickupsOnPitch;
    spawner.highWalls = scene.findAny("PitchEndHigh");

    for (std::string_view kind : PowerUpKinds::all)
        definePickup(scene, kind);
    defineBurst(scene);
    matchController.takenObj = kBurstTemplate;

    for (const char* name : kPlayers)
        if (GameObject* player = scene.findAny(name)) addMarks(scene, *player, spawner);
}

} // namespace ok
