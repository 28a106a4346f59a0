// The match interface and the match controller's scene values. Positions are canvas units (1280 x 720,
// origin at the centre, y up); panels that slide keep their pieces off screen until they open.
#include "scene/hud.hpp"

#include "scene/ui_build.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "match/MainScript.hpp"
#include "platform/curve.hpp"
#include "platform/ui.hpp"
#include "players/PlayerButtonControls.hpp"
#include "players/Player_AI.hpp"

namespace ok {

namespace {

// ---- Scene values of the match controller and the computer opponent ----

constexpr float kTimeScale = 1;
// Copied into the match controller by buildHud, so a change here takes effect when the scene is
// next built.
constexpr float kHurtSpeed = 0.25f;

// Panels slide in with a small overshoot and leave with a plain ease.
AnimationCurve slideInCurve() {
    // The middle key lies past the end value: at 70 percent of the time the panel is at 1.06 of
    // its way, then it settles back to 1. A slide of 500 units therefore reaches 530 before it
    // rests, so the pieces need that much room.
    return AnimationCurve({{0, 0, 0, 2.4f}, {0.7f, 1.06f, 0, 0}, {1, 1, 0, 0}});
}
// Flat at both ends and without overshoot, so a leaving panel moves straight back to its resting
// place.
AnimationCurve slideOutCurve() {
    return AnimationCurve::easeInOut(0, 0, 1, 1);
}

// ---- Layout ----

constexpr Vec2 kFullScreen{1280, 720};
// Kick buttons lie lowest, then the goal tints, the scores and the panels. A panel's backdrop is
// therefore above the kick buttons and can keep presses from them. Parts inside a panel go up to
// three steps higher.
constexpr int kDepthControls = 5;
constexpr int kDepthTint = 10;
constexpr int kDepthHud = 20;
constexpr int kDepthPanels = 50;
constexpr float kEndFigureScale = 0.45f; // of the customise screen's figure

// The red side mirrors the blue one: same height, opposite x. The energy bars below hang 36 units
// under the name labels.
constexpr Vec3 kBlueScorePos{-70, 318, 0}, kRedScorePos{70, 318, 0};
constexpr Vec3 kBlueInfoPos{-300, 318, 0}, kRedInfoPos{300, 318, 0};
constexpr Vec3 kBlueEnergyPos{-300, 282, 0}, kRedEnergyPos{300, 282, 0};
constexpr Vec2 kEnergySize{220, 16};
constexpr Vec3 kPauseButtonPos{-590, 310, 0};

// Kick buttons: each team presses on its own half of the screen, the second button of a two-button
// scheme sits nearer the middle.
constexpr Vec2 kKickSize{480, 420};
constexpr float kKickPadAlpha = 0.3f, kKickIconAlpha = 0.8f;
// What shows of a kick button: a pad in its outer bottom corner, clear of the play.
constexpr float kKickPadSide = 130;
constexpr float kKickPadInset = 24;
constexpr Vec2 kSecondKickSize{150, 150};
// A main kick area of 480 by 420 around this centre covers x -620 to -140 and y -340 to 80 on the
// blue side. That leaves the pause button at the top left free. The second button's area begins at
// x -135, just past its inner edge.
constexpr Vec3 kBlueKickPos{-380, -130, 0}, kRedKickPos{380, -130, 0};
constexpr Vec3 kBlueSecondPos{-60, -250, 0}, kRedSecondPos{60, -250, 0};

// Pause panel buttons wait above the screen; the controller slides them in.
constexpr Vec3 kResumeRest{0, 537, 0}, kRematchRest{0, 638, 0}, kMenuRest{0, 740, 0};
// Winner panel pieces likewise.
constexpr Vec3 kBannerRest{0, 700, 0}, kMenuEndRest{0, 803, 0}, kRematchEndRest{0, 603, 0},
    kShareEndRest{0, 701, 0};
constexpr Vec2 kMenuButtonSize{300, 80};

// A kick button: its press and release reach the handlers of "ControlButtonsPanel"; the pad in
// `padSlot` holds it too.
void addKickButton(Scene& scene, const char* name, GameObject& set, Vec3 pos, Vec2 size,
                   const KickButton& handler, int padSlot) {
    // The button itself carries no face. It is the large pressable area, and the two sprites below
    // are its children, placed relative to its centre.
    Button& b = addButton(scene, name, &set, pos, size, kDepthControls);
    b.padSlot = padSlot;
    // The pressable area is large; what shows is a translucent pad with a play mark, in the corner
    // towards the screen's edge, so that it hides nothing of the match.
    const float side = std::min({kKickPadSide, size.x, size.y});
    // The sign of x tells which half the button is on: left of the centre the pad moves left,
    // otherwise right.
    const float outwards = pos.x < 0 ? -1.0f : 1.0f;
    // Distance from the button's centre to the pad's centre along one axis. For the 480 by 420
    // area it gives (480 - 130) / 2 - 24 = 151 and (420 - 130) / 2 - 24 = 121, so the pad sits
    // near the corner. For the 150 square it would be -14, which the lower bound turns into 0;
    // without that the pad would shift the wrong way.
    auto towardsCorner = [&](float extent) { return std::max(0.0f, (extent - side) / 2 - kKickPadInset); };
    const Vec3 corner{outwards * towardsCorner(size.x), -towardsCorner(size.y), 0};
    Sprite& pad = addWidget<Sprite>(scene, "pad", &b.gameObject(), corner, {side, side}, kDepthControls);
    pad.spriteName = "button";
    pad.color = Color::rgb(0xffffff, kKickPadAlpha);
    const float icon = side * 0.45f;
    Sprite& mark =
        addWidget<Sprite>(scene, "icon", &b.gameObject(), corner, {icon, icon}, kDepthControls + 1);
    mark.spriteName = "iconPlay";
    mark.color = Color::rgb(0xffffff, kKickIconAlpha);
    // Press and release are bound to separate operations of the same handler pair. Both are
    // needed, since a held kick ends through the release operation.
    b.onPress.push_back({std::string(handler.hold.text), {}});
    b.onRelease.push_back({std::string(handler.release.text), {}});
}

// Lets the HUD reuse an object that is already in the scene instead of adding a second one of the
// same name, which would make later lookups by name ambiguous. A new object is created without a
// parent.
GameObject& findOrCreate(Scene& scene, const char* name) {
    GameObject* o = scene.findAny(name);
    return o ? *o : scene.create(name);
}

// ---- The ten control sets, in the order of MainScript.controlButtons ----

struct KickButtonSpec {
    const char* name;
    // Which half of the screen the button is on, not which team it kicks for. The single player's
    // red handlers sit on the blue half, for instance.
    bool blueHalf;
    // Marks the extra button of a two-button scheme: it gets the small size, the position nearer
    // the middle and no pad.
    bool second;
    KickButton handler;
};

struct ControlSetSpec {
    const char* name;
    std::vector<KickButtonSpec> buttons;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A set's place here becomes its index in controlButtons, so inserting or moving an
// entry changes which set each index selects. The last entry has no buttons but still holds its
// index.
const std::vector<ControlSetSpec>& controlSetSpecs() {
    static const std::vector<ControlSetSpec> specs = {
        {"onePlayer_oneButtonMode",
         {{"onePlayerKick", true, false, PlayerButtonControlsOps::oneplayer_onebuttonmode}}},
        {"twoPlayers_oneButtonMode",
         {{"blueKick", true, false, PlayerButtonControlsOps::twoplayersBlue_onebuttonmode},
          {"redKick", false, false, PlayerButtonControlsOps::twoplayersRed_onebuttonmode}}},
        {"onePlayer_twoButtonsMode",
         {{"onePlayerKick1", true, false, PlayerButtonControlsOps::oneplayerRed_twobuttonsmode1},
          {"onePlayerKick2", true, true, PlayerButtonControlsOps::oneplayerRed_twobuttonsmode2}}},
        {"twoPlayers_TwoButtonsMode",
         {{"blueKick1", true, false, PlayerButtonControlsOps::twoplayersBlue_twobuttonsmode1},
          {"blueKick2", true, true, PlayerButtonControlsOps::twoplayersBlue_twobuttonsmode2},
          {"redKick1", false, false, PlayerButtonControlsOps::twoplayersRed_twobuttonsmode1},
          {"redKick2", false, true, PlayerButtonControlsOps::twoplayersRed_twobuttonsmode2}}},
        // Penalty mode has no handlers of its own: its button kicks with the blue forward.
        {"penaltyMode_oneButtonMode",
         {{"penaltyKick", true, false, PlayerButtonControlsOps::twoplayersBlue_onebuttonmode}}},
        {"multiplayer_RedoneButtonMode",
         {{"onlineRedKick", false, false, PlayerButtonControlsOps::multiplayer_onebuttonRedmode}}},
        {"multiplayer_RedtwoButtonsMode",
         {{"onlineRedKick1", false, false, PlayerButtonControlsOps::multiplayerRed_twobuttonsmode1},
          {"onlineRedKick2", false, true, PlayerButtonControlsOps::multiplayerRed_twobuttonsmode2}}},
        {"multiplayer_BlueoneButtonMode",
         {{"onlineBlueKick", true, false, PlayerButtonControlsOps::multiplayer_onebuttonBluemode}}},
        {"multiplayer_BluetwoButtonsMode",
         {{"onlineBlueKick1", true, false, PlayerButtonControlsOps::multiplayerBlue_twobuttonsmode1},
          {"onlineBlueKick2", true, true, PlayerButtonControlsOps::multiplayerBlue_twobuttonsmode2}}},
        // The computer plays both sides: nothing to press.
        {"cpuvscpuModeButtons", {}},
    };
    return specs;
}

// With both teams' buttons on the screen the first pad plays blue and the second red; one person's
// button takes the first pad whichever team it plays. A second button does nothing: no pad holds it.
int padSlotOf(const ControlSetSpec& set, const KickButtonSpec& button) {
    if (button.second) return -1;
    auto onHalf = [&](bool blue) {
        return std::ranges::any_of(set.buttons, [&](const KickButtonSpec& b) { return b.blueHalf == blue; });
    };
    // In twoPlayers_oneButtonMode both halves are in use, so blueKick gets slot 0 and redKick slot
    // 1. In multiplayer_RedoneButtonMode the only button is on the red half, so the test for both
    // halves fails and it gets slot 0.
    return onHalf(true) && onHalf(false) && !button.blueHalf ? 1 : 0;
}

void buildControlSets(Scene& scene, GameObject& panel, MainScript& main) {
    for (const ControlSetSpec& setSpec : controlSetSpecs()) {
        Widget& set = addWidget<Widget>(scene, setSpec.name, &panel, {}, kFullScreen, kDepthControls);
        set.alpha = 0;
        for (const KickButtonSpec& b : setSpec.buttons) {
            const Vec3 pos = b.second ? (b.blueHalf ? kBlueSecondPos : kRedSecondPos)
                                      : (b.blueHalf ? kBlueKickPos : kRedKickPos);
            addKickButton(scene, b.name, set.gameObject(), pos, b.second ? kSecondKickSize : kKickSize,
                          b.handler, padSlotOf(setSpec, b));
        }
        // Sets are appended in table order, including the one without buttons. The index only
        // matches the table if controlButtons was empty before this loop. A set is both hidden and
        // at alpha 0, so showing one takes both changes.
        main.controlButtons.push_back(&hidden(set.gameObject()));
    }
}

// ---- Panels ----

void buildScoreboard(Scene& scene, GameObject& root, MainScript& main) {
    // The controller holds its score labels in lists, so further displays of the same score could
    // be appended beside this one.
    main.blueScoreStatusLabel.push_back(
        &addLabel(scene, "blueScoreLabel", &root, kBlueScorePos, "0", 44, kDepthHud));
    main.redScoreStatusLabel.push_back(
        &addLabel(scene, "redScoreLabel", &root, kRedScorePos, "0", 44, kDepthHud));
    // No pointer to these two labels is stored here, so they are reached by object name. They
    // start empty and transparent, but their objects are not hidden.
    addLabel(scene, "playerinfo_Blue", &root, kBlueInfoPos, "", 26, kDepthHud).alpha = 0;
    addLabel(scene, "playerinfo_Red", &root, kRedInfoPos, "", 26, kDepthHud).alpha = 0;

    Button& pause = addFaceButton(scene, "pauseButton", &root, kPauseButtonPos, {70, 70}, kDepthHud, nullptr,
                                  "iconPause");
    bindClick(pause, MainScriptOps::stopFunction);
    // The pause button also goes into the controller's list of back buttons, so code that works on
    // that list affects it too.
    main.backButtons.push_back(&pause);
}

// The name matters: hudEnergyBar finds the bar by it and hands it to the player's ragdoll. The bar
// starts empty, while the green fill is created at the bar's full size.
void buildEnergyBar(Scene& scene, GameObject& root, const char* name, Vec3 pos) {
    ProgressBar& bar = addWidget<ProgressBar>(scene, name, &root, pos, kEnergySize, kDepthHud);
    bar.value = 0;
    bar.color = Color::rgb(0x202020, 0.6f);
    Sprite& fill = addWidget<Sprite>(scene, "Overlay", &bar.gameObject(), {}, kEnergySize, kDepthHud + 1);
    fill.color = Color::rgb(0x26ff32);
}

// The tints carry their full colour from the start and are invisible through alpha alone, so a
// flash only has to animate alpha. Their depth puts them over the kick buttons and under the
// scores.
void buildGoalTints(Scene& scene, GameObject& root, MainScript& main) {
    Sprite& blue = addWidget<Sprite>(scene, "blueHurt", &root, {}, kFullScreen, kDepthTint);
    blue.color = Color::rgb(0x2040ff);
    blue.alpha = 0;
    Sprite& red = addWidget<Sprite>(scene, "redHurt", &root, {}, kFullScreen, kDepthTint);
    red.color = Color::rgb(0xff2020);
    red.alpha = 0;
    main.blueHurt = &blue;
    main.redHurt = &red;
}

void buildOutPanel(Scene& scene, GameObject& root, MainScript& main) {
    GameObject& obj = scene.create("AutPanelObj", &root);
    Widget& panel = addWidget<Widget>(scene, "AutPanel", &obj, {}, kFullScreen, kDepthPanels);
    // Play goes on under the out banner: its backdrop lets presses through to the kick buttons.
    addBackdrop(scene, panel, 0.35f).blocksPresses = false;
    panel.alpha = 0;
    Sprite& sprite =
        addWidget<Sprite>(scene, "autSprite", &panel.gameObject(), {0, 40, 0}, {520, 200}, kDepthPanels + 1);
    sprite.spriteName = "blueAut";
    // The picture starts at zero scale inside a transparent panel inside a hidden object. Showing
    // the out banner means undoing all three: show the object, raise the alpha and scale the
    // sprite up.
    sprite.transform().setLocalScale({0, 0, 0});
    main.AutPanelObj = &hidden(obj);
}

void buildWinnerPanel(Scene& scene, GameObject& root, MainScript& main) {
    Widget& panel = addWidget<Widget>(scene, "EndGamePanel", &root, {}, kFullScreen, kDepthPanels);
    addBackdrop(scene, panel, 0.55f);
    panel.alpha = 0;
    GameObject& p = panel.gameObject();
    // Both banners wait at the same spot above the screen and also share a depth, so they would
    // cover each other if both slid in. The lowest resting piece here, the rematch button, still
    // ends at y 563, well above the screen's top edge at 360.
    addWidget<Sprite>(scene, "BlueWins", &p, kBannerRest, {640, 160}, kDepthPanels + 1).spriteName =
        "BlueWins";
    addWidget<Sprite>(scene, "RedWins", &p, kBannerRest, {640, 160}, kDepthPanels + 1).spriteName = "RedWins";
    bindClick(addFaceButton(scene, "menuButtonEndGame", &p, kMenuEndRest, kMenuButtonSize, kDepthPanels + 1,
                            "MENU"),
              MainScriptOps::whoWins_OutFunction);
    bindClick(addFaceButton(scene, "rematchButtonEndGame", &p, kRematchEndRest, kMenuButtonSize,
                            kDepthPanels + 1, "REMATCH"),
              MainScriptOps::rematchButtonFunction_EndGame);
    bindClick(addFaceButton(scene, "fbShareButtonEndGame", &p, kShareEndRest, kMenuButtonSize,
                            kDepthPanels + 1, "SHARE"),
              MainScriptOps::faceShare);
    main.endgamePanel = &hidden(p);
}

void buildPausePanel(Scene& scene, GameObject& root, MainScript& main) {
    Widget& panel = addWidget<Widget>(scene, "InGamePanel", &root, {}, kFullScreen, kDepthPanels);
    addBackdrop(scene, panel, 0.55f);
    panel.alpha = 0;
    GameObject& p = panel.gameObject();
    // The three buttons rest about 100 units apart, which leaves a gap of some 20 units between
    // them at a height of 80. The lowest one ends at y 497, so none shows before the slide.
    bindClick(
        addFaceButton(scene, "resumeButton", &p, kResumeRest, kMenuButtonSize, kDepthPanels + 1, "RESUME"),
        MainScriptOps::contiuneFunction);
    bindClick(
        addFaceButton(scene, "rematchButton", &p, kRematchRest, kMenuButtonSize, kDepthPanels + 1, "REMATCH"),
        MainScriptOps::rematchButtonFunction_InGame);
    bindClick(addFaceButton(scene, "menuButton", &p, kMenuRest, kMenuButtonSize, kDepthPanels + 1, "MENU"),
              MainScriptOps::returnMenuinGame);
    main.ingamePanel = &hidden(p);
}

void buildOnlineEndPanel(Scene& scene, GameObject& root, MainScript& main) {
    Widget& panel = addWidget<Widget>(scene, "MultiEndGamePanel", &root, {}, kFullScreen, kDepthPanels);
    panel.alpha = 0;
    GameObject& p = panel.gameObject();
    addWidget<Sprite>(scene, "EndMultiplayerMatchBackground_", &p, {}, {1100, 560}, kDepthPanels + 1);
    // The shadow is a label of its own, offset by 3 units and one depth lower. Whoever changes the
    // status text has to write it to both labels, or the old text stays visible behind the new
    // one.
    addLabel(scene, "MpEndStatusText_S", &p, {3, 197, 0}, "", 60, kDepthPanels + 2).color =
        Color::rgb(0x000000, 0.5f);
    addLabel(scene, "MpEndStatusText_", &p, {0, 200, 0}, "", 60, kDepthPanels + 3);
    addLabel(scene, "LeftLastStatusEndMatch", &p, {-220, 60, 0}, "", 72, kDepthPanels + 2);
    addLabel(scene, "RightLastStatusEndMatch", &p, {220, 60, 0}, "", 72, kDepthPanels + 2);
    struct Pair {
        const char* shadow;
        const char* text;
        Vec3 pos;
    };
    const Pair pairs[] = {
        {"EndMultiLeftNickSearchingPlayer_mpS", "EndMultiLeftNickSearchingPlayer_mp", {-220, -40, 0}},
        {"EndMultiRightNickSearchingPlayer_mpS", "EndMultiRightNickSearchingPlayer_mp", {220, -40, 0}},
        {"EndMultiLeftRank_mpS", "EndMultiLeftRank_mp", {-220, -100, 0}},
        {"EndMultiRightRank_mpS", "EndMultiRightRank_mp", {220, -100, 0}},
    };
    // Names and ranks get the same treatment as the status text: a half-transparent black copy 2
    // units right and down, then the text above it. The shadow's object name is the text's name
    // with an S added.
    for (const Pair& pair : pairs) {
        addLabel(scene, pair.shadow, &p, pair.pos + Vec3{2, -2, 0}, "", 30, kDepthPanels + 2).color =
            Color::rgb(0x000000, 0.5f);
        addLabel(scene, pair.text, &p, pair.pos, "", 30, kDepthPanels + 3);
    }
    // The match's four players at the outer edges, keepers outermost, in the order the face lists them.
    const struct {
        const char* name;
        float x;
    } figures[] = {
        {"endDummyBlue1", -495}, {"endDummyBlue2", -415}, {"endDummyRed1", 495}, {"endDummyRed2", 415}};
    // The loop runs over the controller's array, so the table above needs at least as many entries
    // as that array has slots. The pointers stored here are used again by buildEconomy, which
    // records where these figures stand.
    for (size_t i = 0; i < main.dummiesForMPEnd.size(); ++i)
        main.dummiesForMPEnd[i] = &hidden(
            addFigure(scene, p, figures[i].name, {figures[i].x, 0, 0}, kEndFigureScale, kDepthPanels + 2));
    main.MultiEndGamePanel = &hidden(p);
}

} // namespace

// Creates or finds the shared objects, attaches the match controller and fills it through the
// builders. The controller has to come first, because the builders store their widgets in it. The
// returned reference is what the later areas of the scene connect to.
MainScript& buildHud(Scene& scene) {
    GameObject& mainObj = findOrCreate(scene, "MainObj");
    MainScript& main = mainObj.addComponent<MainScript>();
    main._timeScale = kTimeScale;
    main.hurtSpeed = kHurtSpeed;
    main.easeCurveIn = slideInCurve();
    main.easeCurveOut = slideOutCurve();

    Player_AI& ai = findOrCreate(scene, "PluginDeposu").addComponent<Player_AI>();
    // A computer-against-computer match is only worth watching when both computers press.
    ai.twinRhythmPressesBlue = true;

    GameObject& root = scene.create("HUD");
    GameObject& controls = findOrCreate(scene, "ControlButtonsPanel");
    // The panel may have been found elsewhere in the scene or just created without a parent, so it
    // is moved under the HUD in either case.
    controls.transform().setParent(&root.transform(), false);
    controls.addComponent<PlayerButtonControls>();

    buildControlSets(scene, controls, main);
    buildScoreboard(scene, root, main);
    buildEnergyBar(scene, root, "blueEnergyBar", kBlueEnergyPos);
    buildEnergyBar(scene, root, "redEnergyBar", kRedEnergyPos);
    buildGoalTints(scene, root, main);
    buildOutPanel(scene, root, main);
    buildWinnerPanel(scene, root, main);
    buildPausePanel(scene, root, main);
    buildOnlineEndPanel(scene, root, main);
    return main;
}

// Only the two forwards have a bar. "BluePlayer2" gives the blue one and "RedPlayer2" the red one;
// other names, such as "BluePlayer1", give null, so callers can ask for any player. It also gives
// null before buildHud has made the bars.
ProgressBar* hudEnergyBar(Scene& scene, std::string_view forwardName) {
    const char* bar = forwardName == "BluePlayer2"  ? "blueEnergyBar"
                      : forwardName == "RedPlayer2" ? "redEnergyBar"
                                                    : nullptr;
    GameObject* o = bar ? scene.findAny(bar) : nullptr;
    return o ? o->getComponent<ProgressBar>() : nullptr;
}

// Completes the controller with objects that other areas build after the HUD, so it has to run
// once those exist. An object that is not found leaves a null pointer in its field, and without a
// match controller nothing happens at all.
void connectHud(Scene& scene) {
    GameObject* mainObj = scene.findAny("MainObj");
    MainScript* main = mainObj ? mainObj->getComponent<MainScript>() : nullptr;
    if (!main) return;
    main->blue2 = scene.findAny("BluePlayer2");
    main->red2 = scene.findAny("RedPlayer2");
    main->_Top = scene.findAny("SoccerBall");
    main->rainObj = scene.findAny("rainObj");
    main->snowObj = scene.findAny("snowObj");
}

} // namespace ok
