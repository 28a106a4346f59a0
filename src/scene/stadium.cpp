// The stadium: every stadium scene value lives here. The pitch runs along z, x is depth and y up; the
// cameras look from +x towards -x, so blue's end (-z) is on the left of the picture and everything
// behind the pitch lies at more negative x: ad boards, the two stands, a road with the two vehicles,
// the floodlights and a skyline far back.
#include "scene/stadium.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/renderer.hpp"
#include "presentation/CameraFollow.hpp"
#include "presentation/DropShadow.hpp"
#include "presentation/FPSDisplay.hpp"
#include "presentation/carPatrol.hpp"
#include "presentation/crowdControl.hpp"

namespace ok {

namespace {

// ---- cameras and light ----

struct CameraSpot {
    const char* name;
    Vec3 position; // at the middle of the pitch; the camera pans along z after the ball
    Vec3 euler;
    float fieldOfView;
    float panLimit; // the farthest pan either way: the whole goal at that end then just fits in
};
// The side view the game opens with, one from higher up and a low one. Each is close enough that a
// standing player is over a sixth of a 16:9 frame's height; the frame then spans about 11.5 of the
// pitch's 17.5 between the goals' backs, so the cameras follow the ball within their pan limits.
constexpr CameraSpot kSideCam{"SideCam", {10, 3.6f, 0}, {7, -90, 0}, 34, 3.4f};
constexpr CameraSpot kHighCam{"HighCam", {12, 7.2f, 0}, {21, -90, 0}, 25, 3.85f};
constexpr CameraSpot kLowCam{"LowCam", {8, 1.7f, 0}, {-1, -90, 0}, 43, 3.2f};
constexpr Color kSky = Color::rgb(0x5ec2ff);
constexpr float kFogStart = 45;
constexpr float kFogEnd = 230;

// Sunlight from behind the cameras' right shoulder: faces turned to the camera are lit, and shadows
// fall away from it, as the players' own shadows do.
constexpr Vec3 kSunEuler{52, -132, 0};
constexpr Color kSunColour = Color::rgb(0xfff3dc);
constexpr float kSunIntensity = 0.8f;
constexpr Color kSkyAmbient = Color::rgb(0xa8b8d0);
constexpr Color kGroundAmbient = Color::rgb(0x6e665c);

// ---- ground around the pitch ----

constexpr Color kOuterGrass = Color::rgb(0x3f9c3c);
constexpr Color kTrack = Color::rgb(0xc8553d);
// The pitch's own ground reaches about 2.2 either side of the players' plane; a running track lines
// it on both sides, and the boards stand right behind the far one.
constexpr float kPitchEdgeX = 2.3f;
constexpr float kNearTrackWidth = 2.4f;
constexpr float kFarTrackWidth = 1.7f;
// The tracks and the grass between them start just inside the pitch's own ground (x 2.17, z -8.85 to
// 8.74), so no gap shows at its edges.
constexpr float kPitchInnerX = 2.1f;
constexpr float kPitchEndZ = 8.6f;
// The cameras stand inside x 13 (even shaken) and see no ground behind them, nor farther than the fog
// beyond the skyline.
constexpr float kGrassNearX = 16;
constexpr float kGrassFarX = -100;
constexpr float kGrassLength = 240;

// ---- ad boards along the far touchline ----

constexpr float kBoardX = -kPitchEdgeX - kFarTrackWidth - 0.2f;
constexpr float kBoardHeight = 0.9f;
constexpr float kBoardLength = 4.8f;
constexpr int kBoardCount = 7;
constexpr std::array<unsigned, 7> kBoardColours{0xffd21f, 0x19c3ff, 0xff4fa3, 0x8ce62e,
                                                0xff8a1f, 0xffffff, 0xb06bff};
constexpr std::array<const char*, 7> kBoardIcons{"iconTrophy", "ball",     "iconGlobe", "iconShop",
                                                 "iconMusic",  "iconPlay", "iconTick"};

// ---- stands ----

constexpr float kStandFrontX = kBoardX - 1;
constexpr float kTread = 1.25f; // depth of a tier
constexpr float kRise = 0.62f;  // height of a tier
constexpr int kTiers = 3;
constexpr float kStandBase = 0.45f;
constexpr float kStandInnerZ = 2.6f; // a gap in the middle, between the two stands
constexpr float kStandOuterZ = 19;
constexpr float kBackWallHeight = 3.1f;
constexpr Color kTierLight = Color::rgb(0xd7dce4);
constexpr Color kTierDark = Color::rgb(0xbcc3ce);

struct Team {
    const char* name;
    float side; // -1 blue (-z), +1 red
    Color wall;
    std::array<unsigned, 4> shirts;
};
const Team kBlue{"Blue", -1, Color::rgb(0x2354d6), {0x2f6bff, 0x1d4ed8, 0x5a93ff, 0xffffff}};
const Team kRed{"Red", 1, Color::rgb(0xd42a2a), {0xe8322e, 0xc01c1c, 0xff6a55, 0xffffff}};

// Spectators: a blocky body and head each, in rows along every tier.
constexpr float kSeatSpacing = 0.78f;
constexpr Vec3 kBodySize{0.42f, 0.55f, 0.5f};
constexpr Vec3 kHeadSize{0.3f, 0.3f, 0.3f};
constexpr float kEmptySeatChance = 0.08f;
constexpr std::array<unsigned, 5> kSkins{0xf5cfa6, 0xe0ac7e, 0xb57f55, 0x7a5236, 0xffe0c2};

// The crowds' parent puts the crowd objects' bobbing positions (given in its space) on the stands'
// front edge at ground height, one near each stand's outer end; the spectators are placed from there.
constexpr float kCrowdRootZ = -(crowdControl::kBlueLow.z + crowdControl::kRedLow.z) / 2;
constexpr Vec3 kCrowdRoot{kStandFrontX - crowdControl::kBlueLow.x, -crowdControl::kBlueLow.y, kCrowdRootZ};

// ---- road and vehicles ----

constexpr float kRoadX = -30;
constexpr float kRoadWidth = 7;
constexpr float kRoadLength = 400;
constexpr float kLane1X = kRoadX - 1.7f; // far lane: the bus
constexpr float kLane2X = kRoadX + 1.7f; // near lane: the lorry
constexpr float kBusStartZ = -60;        // it drives to +90 first
constexpr float kLorryStartZ = 60;       // ... and the lorry to -90
// Both vehicles are built with their fronts towards -z: the bus starts turned about.
constexpr float kBusStartHeading = 180;
constexpr float kLorryStartHeading = 0;

// ---- floodlights, big screen, skyline, clouds ----

constexpr float kFloodlightX = -24;
constexpr float kFloodlightZ = 24;
constexpr float kFloodlightHeight = 8.5f;
constexpr Vec3 kBigScreen{-44, 6.2f, 0};
constexpr float kSkylineX = -78;

// ---- weather ----

constexpr Vec3 kWeatherCentre{-2, 7, 0};
constexpr Vec3 kWeatherArea{34, 16, 48};
constexpr int kRainDrops = 700;
constexpr int kSnowFlakes = 450;
constexpr Color kRainColour = Color::rgb(0xcfe3ff, 0.55f);
constexpr Color kSnowColour = Color::rgb(0xffffff, 0.9f);

// A fixed pseudo-random number in [0, 1) for element i: the stadium looks the same every run and
// building it takes nothing from the game's random numbers.
float hash01(uint32_t i, uint32_t salt) {
    uint32_t h = i * 0x9e3779b1u ^ (salt + 0x7f4a7c15u) * 0x85ebca6bu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h >> 8) / float(1u << 24);
}

MeshRenderer& mesh(Scene& scene, const std::string& name, GameObject* parent, Shape shape, Vec3 at, Vec3 size,
                   Color colour, bool unlit = false) {
    GameObject& o = scene.create(name, parent);
    o.transform().setLocalPosition(at);
    auto& m = o.addComponent<MeshRenderer>();
    m.shape = shape;
    m.size = size;
    m.material.color = colour;
    m.material.unlit = unlit;
    return m;
}

// Boxes that never move apart are parts of one group on their object: drawn in one call, where a box
// each would cost the renderer a draw apiece (a crowd alone is a couple of hundred boxes).
MeshGroupRenderer& group(GameObject& o) {
    auto* g = o.getComponent<MeshGroupRenderer>();
    return g ? *g : o.addComponent<MeshGroupRenderer>();
}

void part(GameObject& o, Vec3 at, Vec3 size, Color colour, bool unlit = false,
          uint8_t faces = MeshGroupRenderer::AllFaces) {
    group(o).add({Shape::Box, at, size, colour, unlit, {}, faces});
}

SpriteRenderer& sprite(Scene& scene, const std::string& name, GameObject* parent, const std::string& picture,
                       Vec3 at, Vec2 size, Color colour) {
    GameObject& o = scene.create(name, parent);
    o.transform().setLocalPosition(at);
    auto& s = o.addComponent<SpriteRenderer>();
    s.sprite = picture;
    s.size = size;
    s.color = colour;
    return s;
}

// A picture standing upright and facing the cameras, not mirrored.
constexpr Vec3 kFacingCameras{0, -90, 0};

// ---- builders ----

GameObject& buildCamera(Scene& scene, GameObject& rig, const CameraSpot& spot, bool active) {
    GameObject& o = scene.create(spot.name, &rig);
    o.transform().setLocalPosition(spot.position);
    o.transform().setLocalEulerAngles(spot.euler);
    auto& cam = o.addComponent<Camera>();
    cam.fieldOfView = spot.fieldOfView;
    cam.isMain = true; // exactly one of the three is active: that one draws
    cam.background = kSky;
    cam.fogStart = kFogStart;
    cam.fogEnd = kFogEnd;
    o.setActive(active);
    return o;
}

void buildCameras(Scene& scene, Stadium& out) {
    GameObject& rig = scene.create("Main Camera");
    out.mainCamera = &rig;
    out.cam1 = &buildCamera(scene, rig, kSideCam, true);
    out.cam2 = &buildCamera(scene, rig, kHighCam, false);
    out.cam3 = &buildCamera(scene, rig, kLowCam, false);
    // Before the shake's component, so the sound anchor lands where the camera is this frame.
    auto& follow = rig.addComponent<CameraFollow>();
    for (auto [camera, spot] :
         {std::pair{out.cam1, &kSideCam}, std::pair{out.cam2, &kHighCam}, std::pair{out.cam3, &kLowCam}})
        follow.views.push_back({camera, spot->position, spot->panLimit});
    GameObject& anchor = scene.create("soundSources");
    anchor.transform().setPosition(kSideCam.position);
    out.soundSource = &anchor;
    rig.addComponent<FPSDisplay>().soundSource = &anchor;
}

void buildSun(Scene& scene) {
    GameObject& sun = scene.create("Directional Light");
    sun.transform().setEulerAngles(kSunEuler);
    auto& light = sun.addComponent<Light>();
    light.color = kSunColour;
    light.intensity = kSunIntensity;
    light.skyAmbient = kSkyAmbient;
    light.groundAmbient = kGroundAmbient;
}

// A flat piece of the ground between x0 and x1 and z0 and z1 (x0 < x1, z0 < z1), at height y.
void groundPiece(Scene& scene, GameObject& root, const std::string& name, float x0, float x1, float z0,
                 float z1, float y, Color colour) {
    mesh(scene, name, &root, Shape::Plane, {(x0 + x1) / 2, y, (z0 + z1) / 2}, {x1 - x0, 1, z1 - z0}, colour);
}

// Ground only where nothing else lies: a software rasteriser pays for every hidden pixel of a plane
// drawn under another. The pitch's own ground ends at the goals; grass goes on beyond them, between
// the tracks, and on both sides from just in front of the cameras to past the skyline.
void buildGround(Scene& scene) {
    GameObject& root = scene.create("StadiumGround");
    constexpr float kHalf = kGrassLength / 2;
    float nearEdge = kPitchEdgeX + kNearTrackWidth, farEdge = -kPitchEdgeX - kFarTrackWidth;
    groundPiece(scene, root, "NearTrack", kPitchInnerX, nearEdge, -kHalf, kHalf, -0.02f, kTrack);
    groundPiece(scene, root, "FarTrack", farEdge, -kPitchInnerX, -kHalf, kHalf, -0.02f, kTrack);
    groundPiece(scene, root, "OuterGrass", nearEdge, kGrassNearX, -kHalf, kHalf, -0.03f, kOuterGrass);
    groundPiece(scene, root, "OuterGrass", kGrassFarX, farEdge, -kHalf, kHalf, -0.03f, kOuterGrass);
    groundPiece(scene, root, "OuterGrass", -kPitchInnerX, kPitchInnerX, -kHalf, -kPitchEndZ, -0.03f,
                kOuterGrass);
    groundPiece(scene, root, "OuterGrass", -kPitchInnerX, kPitchInnerX, kPitchEndZ, kHalf, -0.03f,
                kOuterGrass);
}

void buildAdBoards(Scene& scene) {
    GameObject& root = scene.create("AdBoards");
    float first = -(kBoardCount - 1) * kBoardLength / 2;
    for (int i = 0; i < kBoardCount; ++i) {
        float z = first + i * kBoardLength;
        Color colour = Color::rgb(kBoardColours[i % kBoardColours.size()]);
        part(root, {kBoardX, kBoardHeight / 2, z}, {0.18f, kBoardHeight, kBoardLength - 0.08f}, colour, true);
        Color mark = i % kBoardColours.size() == 5 ? Color::rgb(0x2354d6) : Color::white();
        for (float dz : {-1.3f, 1.3f}) {
            SpriteRenderer& icon = sprite(scene, "AdIcon", &root, kBoardIcons[i % kBoardIcons.size()],
                                          {kBoardX + 0.1f, kBoardHeight / 2, z + dz}, {0.7f, 0.7f}, mark);
            icon.transform().setLocalEulerAngles(kFacingCameras);
        }
    }
}

// Each tier rises from the top of the tier in front of it: seen from anywhere in front of the stand, the
// part below is behind that tier, and the end walls close the sides. A software rasteriser pays for
// every hidden pixel of a face, so those parts are not made. (The back wall's ends show in the gap
// between the stands, so it keeps its height.)
void buildTiers(GameObject& stand, const Team& team, float innerZ, float outerZ) {
    float length = outerZ - innerZ, midZ = team.side * (innerZ + outerZ) / 2;
    float below = 0; // the top of the tier in front
    for (int t = 0; t < kTiers; ++t) {
        float top = kStandBase + kRise * (t + 1);
        // A strip of team colour along each tier's front edge, before the tier it covers.
        part(stand, {kStandFrontX - kTread * t + 0.01f, top - 0.08f, midZ}, {0.04f, 0.16f, length}, team.wall,
             true);
        part(stand, {kStandFrontX - kTread * (t + 0.5f), (below + top) / 2, midZ},
             {kTread, top - below, length}, t % 2 ? kTierDark : kTierLight);
        below = top;
    }
    for (float z : {innerZ, outerZ}) {
        float top = kStandBase + kRise * kTiers;
        part(stand, {kStandFrontX - kTread * kTiers / 2, top / 2 + 0.05f, team.side * z},
             {kTread * kTiers + 0.2f, top + 0.1f, 0.3f}, team.wall);
    }
    float backX = kStandFrontX - kTread * kTiers - 0.2f;
    part(stand, {backX + 0.21f, kBackWallHeight - 0.35f, midZ}, {0.02f, 0.22f, length}, Color::white(), true);
    part(stand, {backX, kBackWallHeight / 2, midZ}, {0.4f, kBackWallHeight, length + 0.4f}, team.wall);
}

// The spectators of one stand, parts of its crowd object so they bob together; front rows first.
// The cameras stand in front of the stands, above them and between the two: a spectator shows its
// front, its top and the side towards the middle, and only those are made.
void buildSpectators(GameObject& crowd, const Team& team, float innerZ, float outerZ) {
    using F = MeshGroupRenderer::Faces;
    const uint8_t seen = F::PosX | F::PosY | (team.side < 0 ? F::PosZ : F::NegZ);
    Vec3 pivot = crowd.transform().position();
    uint32_t n = team.side < 0 ? 0 : 100000;
    int seats = int((outerZ - innerZ) / kSeatSpacing);
    for (int t = 0; t < kTiers; ++t) {
        float seatTop = kStandBase + kRise * (t + 1);
        float x = kStandFrontX - kTread * (t + 0.45f);
        for (int s = 0; s < seats; ++s, ++n) {
            if (hash01(n, 1) < kEmptySeatChance) continue;
            float z = team.side * (innerZ + kSeatSpacing * (s + 0.5f)) + (hash01(n, 2) - 0.5f) * 0.16f;
            float grow = 0.9f + 0.25f * hash01(n, 3);
            Vec3 body{kBodySize.x, kBodySize.y * grow, kBodySize.z};
            Color shirt = Color::rgb(team.shirts[size_t(hash01(n, 4) * team.shirts.size())]);
            Vec3 at = Vec3{x, seatTop + body.y / 2, z} - pivot;
            part(crowd, at, body, shirt, false, seen);
            Color skin = Color::rgb(kSkins[size_t(hash01(n, 5) * kSkins.size())]);
            part(crowd, at + Vec3{0, body.y / 2 + kHeadSize.y / 2, 0}, kHeadSize, skin, false, seen);
        }
    }
}

void buildStands(Scene& scene, Stadium& out) {
    GameObject& root = scene.create("CrowdRoot");
    root.transform().setPosition(kCrowdRoot);
    GameObject& crowd1 = scene.create("BlueCrowd", &root);
    crowd1.transform().setLocalPosition(crowdControl::kBlueLow);
    GameObject& crowd2 = scene.create("RedCrowd", &root);
    crowd2.transform().setLocalPosition(crowdControl::kRedLow);

    for (auto [team, crowd] : {std::pair{&kBlue, &crowd1}, std::pair{&kRed, &crowd2}}) {
        GameObject& stand = scene.create(std::string(team->name) + "Stand");
        buildTiers(stand, *team, kStandInnerZ, kStandOuterZ);
        buildSpectators(*crowd, *team, kStandInnerZ, kStandOuterZ);
    }

    GameObject* deposit = scene.findAny("PluginDeposu");
    if (!deposit) deposit = &scene.create("PluginDeposu");
    auto& crowds = deposit->addComponent<crowdControl>();
    crowds.crowd1 = &crowd1;
    crowds.crowd2 = &crowd2;
    out.crowd = &crowds;
}

void addShadow(Scene& scene, GameObject& vehicle, Vec2 size) {
    GameObject& o = scene.create("VehicleShadow", &vehicle);
    auto& s = o.addComponent<SpriteRenderer>();
    s.sprite = "shadow";
    s.size = size;
    s.color = Color::rgb(0x000000, 0.55f);
    s.facing = SpriteRenderer::Facing::Ground;
    o.addComponent<DropShadow>();
}

// Four wheels on axles along x, the front pair at `frontZ` and the back pair at `backZ`.
void addWheels(Scene& scene, GameObject& vehicle, float halfWidth, float frontZ, float backZ) {
    constexpr float kRadius = 0.5f;
    for (float z : {frontZ, backZ})
        for (float side : {-1.0f, 1.0f}) {
            MeshRenderer& w = mesh(scene, "Wheel", &vehicle, Shape::Cylinder, {side * halfWidth, kRadius, z},
                                   {kRadius * 2, 0.35f, kRadius * 2}, Color::rgb(0x22242a));
            w.transform().setLocalEulerAngles({0, 0, 90});
        }
}

GameObject& buildBus(Scene& scene) {
    GameObject& bus = scene.create("Arac_Bus");
    bus.transform().setPosition({kLane1X, 0, kBusStartZ});
    bus.transform().setEulerAngles({0, kBusStartHeading, 0});
    part(bus, {0, 2.45f, 0.4f}, {2.56f, 0.85f, 9.4f}, Color::rgb(0x9fdcff), true); // windows
    part(bus, {0, 2.2f, -5.52f}, {2.2f, 1.3f, 0.06f}, Color::rgb(0x9fdcff), true); // windscreen
    part(bus, {0, 1.25f, 0}, {2.56f, 0.25f, 11}, Color::rgb(0xff3b3b), true);      // stripe
    part(bus, {0, 1.85f, 0}, {2.5f, 2.7f, 11}, Color::rgb(0xffc21a));              // body
    part(bus, {0, 3.28f, 0.3f}, {2.2f, 0.16f, 8}, Color::rgb(0xf2f2f2));           // roof
    addWheels(scene, bus, 1.2f, -3.6f, 3.4f);
    addShadow(scene, bus, {3.2f, 12});
    return bus;
}

GameObject& buildLorry(Scene& scene) {
    GameObject& lorry = scene.create("Arac_Lorry");
    lorry.transform().setPosition({kLane2X, 0, kLorryStartZ});
    lorry.transform().setEulerAngles({0, kLorryStartHeading, 0});
    part(lorry, {0, 2.1f, -4.82f}, {2.1f, 0.9f, 0.06f}, Color::rgb(0x9fdcff), true); // cab window
    part(lorry, {0, 2.1f, 1.1f}, {2.66f, 0.9f, 6.2f}, Color::rgb(0xff5fa0), true);   // cargo band
    part(lorry, {0, 1.55f, -3.6f}, {2.4f, 2.3f, 2.4f}, Color::rgb(0x2ad07a));        // cab
    part(lorry, {0, 2.1f, 1.1f}, {2.6f, 3.3f, 6.8f}, Color::rgb(0xffffff));          // cargo
    part(lorry, {0, 0.55f, -0.8f}, {2.2f, 0.4f, 9.2f}, Color::rgb(0x3a3d45));        // chassis
    addWheels(scene, lorry, 1.15f, -3.4f, 3.2f);
    addShadow(scene, lorry, {3.2f, 10.5f});
    return lorry;
}

void buildRoad(Scene& scene) {
    GameObject& road = scene.create("Road");
    mesh(scene, "Asphalt", &road, Shape::Plane, {kRoadX, -0.01f, 0}, {kRoadWidth, 1, kRoadLength},
         Color::rgb(0x50545e));
    mesh(scene, "Lane", &road, Shape::Plane, {kRoadX, 0, 0}, {0.18f, 1, kRoadLength}, Color::rgb(0xffe14a),
         true);
    for (float side : {-1.0f, 1.0f})
        part(road, {kRoadX + side * (kRoadWidth / 2 + 0.6f), 0.1f, 0}, {1.2f, 0.2f, kRoadLength},
             Color::rgb(0xd8d8d0)); // kerbs
}

void buildVehicles(Scene& scene) {
    buildRoad(scene);
    GameObject& patrol = scene.create("AracKontrol");
    auto& cars = patrol.addComponent<carPatrol>();
    cars.arac1 = &buildBus(scene);
    cars.arac2 = &buildLorry(scene);
}

void buildFloodlight(Scene& scene, GameObject& root, float z) {
    float x = kFloodlightX;
    mesh(scene, "Mast", &root, Shape::Cylinder, {x, kFloodlightHeight / 2, z},
         {0.45f, kFloodlightHeight, 0.45f}, Color::rgb(0x9aa3b0));
    GameObject& head = scene.create("LampBank", &root);
    head.transform().setLocalPosition({x + 0.2f, kFloodlightHeight + 1, z});
    head.transform().setLocalEulerAngles({0, 0, -12});                         // tipped towards the pitch
    part(head, {0.02f, 0, 0}, {0.1f, 2.0f, 3.8f}, Color::rgb(0xfffbe6), true); // lamps
    part(head, {-0.15f, 0, 0}, {0.3f, 2.4f, 4.2f}, Color::rgb(0x4a505c));      // frame
}

void buildFloodlights(Scene& scene) {
    GameObject& root = scene.create("Floodlights");
    for (float side : {-1.0f, 1.0f})
        buildFloodlight(scene, root, side * kFloodlightZ);
}

// A big screen on legs beyond the road, seen through the gap between the stands.
void buildBigScreen(Scene& scene) {
    GameObject& root = scene.create("BigScreen");
    root.transform().setPosition(kBigScreen);
    part(root, {0.26f, 2, -3.4f}, {0.05f, 5.6f, 6.6f}, Color::rgb(0x2f6bff), true); // blue half
    part(root, {0.26f, 2, 3.4f}, {0.05f, 5.6f, 6.6f}, Color::rgb(0xe8322e), true);  // red half
    part(root, {0, 2, 0}, {0.5f, 6.4f, 14.4f}, Color::rgb(0x2b2f38));               // frame
    for (float z : {-4.5f, 4.5f})
        part(root, {0, -kBigScreen.y / 2, z}, {0.6f, kBigScreen.y, 0.6f}, Color::rgb(0x5a6170)); // legs
    SpriteRenderer& ball =
        sprite(scene, "ScreenBall", &root, "ball", {0.35f, 2, 0}, {3.6f, 3.6f}, Color::white());
    ball.transform().setLocalEulerAngles(kFacingCameras);
}

// Pastel blocks far away and blocky clouds: distance without detail.
void buildSkyline(Scene& scene) {
    GameObject& root = scene.create("Skyline");
    constexpr std::array<unsigned, 5> kTowers{0xa9c4e8, 0xbfd3ee, 0x93b2de, 0xc9d8f0, 0xb3c2e6};
    for (uint32_t i = 0; i < 16; ++i) {
        float z = -120 + i * 16 + (hash01(i, 11) - 0.5f) * 6;
        float height = 8 + 18 * hash01(i, 12);
        float width = 7 + 6 * hash01(i, 13);
        float x = kSkylineX - 10 * hash01(i, 14);
        part(root, {x, height / 2, z}, {8, height, width}, Color::rgb(kTowers[i % kTowers.size()]), true);
    }
    for (uint32_t i = 0; i < 6; ++i) {
        float z = -90 + i * 36 + (hash01(i, 21) - 0.5f) * 14;
        float y = 30 + 10 * hash01(i, 22);
        part(root, {-110, y, z}, {4, 3.5f + 2 * hash01(i, 23), 14 + 10 * hash01(i, 24)}, Color::white(),
             true);
    }
}

GameObject& buildWeatherObject(Scene& scene, const char* name, Weather::Kind kind, int count, Color colour) {
    GameObject& o = scene.create(name);
    o.transform().setPosition(kWeatherCentre);
    auto& w = o.addComponent<Weather>();
    w.kind = kind;
    w.count = count;
    w.area = kWeatherArea;
    w.color = colour;
    o.setActive(false); // the match settings switch one on
    return o;
}

} // namespace

Stadium buildStadium(Scene& scene) {
    Stadium out;
    buildCameras(scene, out);
    buildSun(scene);
    buildGround(scene);
    buildAdBoards(scene);
    buildStands(scene, out);
    buildVehicles(scene);
    buildFloodlights(scene);
    buildBigScreen(scene);
    buildSkyline(scene);
    out.rainObj = &buildWeatherObject(scene, "rainObj", Weather::Kind::Rain, kRainDrops, kRainColour);
    out.snowObj = &buildWeatherObject(scene, "snowObj", Weather::Kind::Snow, kSnowFlakes, kSnowColour);
    return out;
}

} // namespace ok
