// The replay's scene values: what is recorded, the camera beside the pitch, the tag's look.
#include "scene/replay_scene.hpp"

#include "presentation/GoalReplay.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

constexpr const char* kRecordedRoots[] = {"SoccerBall",  "SoccerBallShadow", "BluePlayer1",
                                          "BluePlayer2", "RedPlayer1",       "RedPlayer2"};
constexpr Color kBlueTeam = Color::rgb(0x2040ff);
constexpr Color kRedTeam = Color::rgb(0xff2020);
constexpr Vec3 kTagAt{-520, 300, 0};
constexpr Vec2 kTagSize{200, 64};
constexpr int kTagDepth = 900;
constexpr Vec3 kHintAt{50, -52, 0}; // under the tag, starting at its left edge

// Every object of the hierarchy, roots first: the ball is the first one recorded. The players'
// shadows are taken while they are still children (their controllers detach them at start).
void addHierarchy(const Transform& root, std::vector<const Transform*>& out) {
    out.push_back(&root);
    for (const Transform* child : root.children())
        addHierarchy(*child, out);
}

GameObject& buildTag(Scene& scene, GoalReplay& replay) {
    auto& backdrop = addWidget<Sprite>(scene, "ReplayTag", nullptr, kTagAt, kTagSize, kTagDepth);
    replay.tagBackdrop = &backdrop;
    addLabel(scene, "ReplayTagText", &backdrop.gameObject(), {}, "REPLAY", 40, kTagDepth + 1);
    Label& hint = addLabel(scene, "ReplaySkipHint", &backdrop.gameObject(), kHintAt, "press to skip", 22,
                           kTagDepth + 1);
    hint.align = Label::Align::Left;
    return backdrop.gameObject();
}

} // namespace

void buildReplay(Scene& scene) {
    GameObject& object = scene.create("ReplayObj");
    auto& replay = object.addComponent<GoalReplay>();
    for (const char* name : kRecordedRoots)
        if (GameObject* root = scene.findAny(name)) addHierarchy(root->transform(), replay.recorded);
    replay.blueColour = kBlueTeam;
    replay.redColour = kRedTeam;
    replay.tag = &buildTag(scene, replay);
}

} // namespace ok
