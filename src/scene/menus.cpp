// The main menu, the settings panel, the quit confirmation and the arrows over the players. Positions
// are canvas units (1280 x 720, origin at the centre, y up).
#include "scene/menus.hpp"

#include <string>

#include "league/league.hpp"
#include "match/MainMenuScript.hpp"
#include "match/MainScript.hpp"
#include "online/online.hpp"
#include "platform/renderer.hpp"
#include "platform/ui.hpp"
#include "scene/stadium.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

constexpr Vec2 kFullScreen{1280, 720};
// A higher depth draws in front: settings at 60 cover the menu at 40, and the quit question at 70
// covers both. Faces and captions use depth + 1 and + 2, so leave a gap of at least three between
// screens.
constexpr int kDepthMenu = 40;
constexpr int kDepthSettings = 60;
constexpr int kDepthQuit = 70;

constexpr Color kMenuShade = Color::rgb(0x0b1d33, 0.55f);

// The mode buttons, two columns under the title.
constexpr Vec2 kModeButtonSize{380, 68};
// With buttons 380 wide, centres at -220 and 220 leave 60 between the columns. Rows 68 high at a
// step of 88 leave 20 between them.
constexpr float kLeftColumn = -220, kRightColumn = 220;
constexpr float kFirstRow = 110, kRowStep = 88;
constexpr Vec3 kTitlePos{0, 250, 0};
constexpr Vec3 kGoldBarPos{-500, 312, 0};
constexpr Vec2 kGoldBarSize{240, 60};
constexpr Vec3 kSettingsButtonPos{584, 312, 0};
constexpr Vec3 kQuitHintPos{0, -320, 0};

struct MenuButtonSpec {
    const char* name;
    const char* caption;
    const char* icon;
    float x;
    int row;
    OperationName operation;
};

// Each row makes one button, and x with row fixes its cell, so two entries must not share both.
// The operations belong to several components, not just MainMenuScript.
const MenuButtonSpec kMenuButtons[] = {
    {"onePlayerButton", "ONE PLAYER", "iconPlay", kLeftColumn, 0, MainMenuScriptOps::onePlayerStart},
    {"twoPlayersButton", "TWO PLAYERS", "iconPlay", kLeftColumn, 1, MainMenuScriptOps::twoPlayerStart},
    {"cpuVsCpuButton", "CPU VS CPU", "iconPlay", kLeftColumn, 2, MainMenuScriptOps::cpuvscpuPlayerStart},
    {"penaltyButton", "PENALTY", "iconPlay", kLeftColumn, 3, MainMenuScriptOps::penaltyMode},
    {"tournamentButton", "TOURNAMENT", "iconTrophy", kRightColumn, 0,
     MainMenuScriptOps::playerTournamentMode},
    {"onlineButton", "ONLINE", "iconGlobe", kRightColumn, 1, ApiClass_Ops::startFake},
    {"leagueButton", "LEAGUE", "iconGlobe", kRightColumn, 2, globalWorldCupOps::openWorldCupPanel},
    {"dailyRewardButton", "DAILY GOLD", "iconShop", kRightColumn, 3, MainScriptOps::dailyRewPanelOpen},
};

// Settings rows: caption, switch sprite (drawn on at scale 1 and alpha 1), the switch's operation.
struct SwitchSpec {
    const char* caption;
    const char* sprite;
    OperationName operation;
};
const SwitchSpec kSwitches[] = {
    {"MUSIC", "musicToggleSprite", MainScriptOps::musicToggleFunction},
    {"SOUND EFFECTS", "effectsToggleSprite", MainScriptOps::effectToggleFunction},
    {"TWO-BUTTON CONTROL", "twoButtonsToggleSprite", MainScriptOps::twoButtonsToggleFunction},
    {"ENDLESS MODE", "endlessToggleSprite", MainScriptOps::endlessToggleFunction},
    {"REPLAYS", "replaysToggleSprite", MainScriptOps::replaysToggleFunction},
    {"KEEPERS JUMP", "keepersJumpToggleSprite", MainScriptOps::keepersJumpToggleFunction},
};
constexpr Vec2 kSettingsSize{640, 600};
// Rows run down from 170 in steps of 66, so the six switches sit at 170, 104, 38, -28, -94 and
// -160. A seventh would push the camera button's centre to -302, past the card's lower edge at
// -300.
constexpr float kSettingsTop = 170, kSettingsRowStep = 66;
constexpr float kSwitchCaptionX = -120, kSwitchX = 200;
constexpr Vec2 kSwitchSize{64, 52};
constexpr Color kSwitchOnInk = Color::rgb(0x1f9d55);

// Arrows float over the players' heads for a few seconds after a start.
constexpr Vec3 kArrowAbove{0, 1.6f, 0};
constexpr Vec2 kArrowSize{0.45f, 0.45f};
constexpr const char* kArrowPlayers[] = {"RedPlayer1", "RedPlayer2", "BluePlayer1", "BluePlayer2"};

// The script sits on the outer panel, while the visible widgets hang from MainMenuContent below
// it. MainScript gets both objects, so the content can be switched off without touching the object
// that carries MainMenuScript.
void buildMainMenu(Scene& scene, GameObject& root, MainScript& main) {
    Widget& menu = addWidget<Widget>(scene, "MainMenuButtonsPanel", &root, {}, kFullScreen, kDepthMenu);
    menu.gameObject().addComponent<MainMenuScript>();
    main.MainMenuButtonsPanel_ = &menu.gameObject();
    GameObject& content = scene.create("MainMenuContent", &menu.gameObject());
    main.MainMenuContent = &content;

    Sprite& shade = addWidget<Sprite>(scene, "menuShade", &content, {}, kFullScreen, kDepthMenu);
    shade.color = kMenuShade;
    // The shade spans the canvas and takes presses that miss the buttons, so they don't reach what
    // lies behind the menu.
    shade.blocksPresses = true;
    Label& title = addLabel(scene, "menuTitle", &content, kTitlePos, "ORVAND KETTLE", 76, kDepthMenu + 1);
    title.size.x = 900;
    title.color = kTitleInk;

    for (const MenuButtonSpec& b : kMenuButtons) {
        // Row 0 is the top one and y shrinks downwards: LEAGUE, in row 2, lands at 110 - 88 * 2 =
        // -66.
        const Vec3 at{b.x, kFirstRow - kRowStep * float(b.row), 0};
        bindClick(
            addFaceButton(scene, b.name, &content, at, kModeButtonSize, kDepthMenu + 1, b.caption, b.icon),
            b.operation);
    }

    // Built with neither caption nor icon because the coin and the amount are added as its
    // children. Their positions count from the button's centre: the coin covers -102 to -58 and
    // the amount -60 to 100, inside the half width of 120.
    Button& gold = addFaceButton(scene, "goldBarButton", &content, kGoldBarPos, kGoldBarSize, kDepthMenu + 1,
                                 nullptr, nullptr);
    bindClick(gold, MainScriptOps::inGoldPanelOpen);
    addWidget<Sprite>(scene, "goldIcon", &gold.gameObject(), {-80, 0, 0}, {44, 44}, kDepthMenu + 2)
        .spriteName = "gold1";
    Label& amount = addLabel(scene, "menuGoldLabel", &gold.gameObject(), {20, 0, 0}, "0", 30, kDepthMenu + 2);
    amount.size.x = 160;
    amount.color = kCaptionInk;
    amount.shadow = false;

    bindClick(addFaceButton(scene, "settingsButton", &content, kSettingsButtonPos, {76, 76}, kDepthMenu + 1,
                            nullptr, "iconSettings"),
              MainScriptOps::settingsMenuIn);
    addLabel(scene, "quitHint", &content, kQuitHintPos, "ESC: QUIT", 22, kDepthMenu + 1).size.x = 400;
}

void buildSettingsPanel(Scene& scene, GameObject& root, MainScript& main) {
    Widget& settings =
        addPanel(scene, "settingsPanelObj", "SettingsPanel", root, kSettingsSize, kDepthSettings, 0.55f);
    GameObject& p = settings.gameObject();
    addLabel(scene, "settingsTitle", &p, {0, kSettingsTop + 80, 0}, "SETTINGS", 44, kDepthSettings + 1)
        .color = kTitleInk;
    // The running row position. After the loop it is one step below the last switch, at -226, and
    // the camera button is placed from it.
    float y = kSettingsTop;
    for (const SwitchSpec& s : kSwitches) {
        Label& caption =
            addLabel(scene, "switchCaption", &p, {kSwitchCaptionX, y, 0}, s.caption, 28, kDepthSettings + 1);
        caption.size.x = 340;
        caption.align = Label::Align::Left;
        Button& button = addFaceButton(scene, "switchButton", &p, {kSwitchX, y, 0}, kSwitchSize,
                                       kDepthSettings + 1, nullptr, nullptr);
        bindClick(button, s.operation);
        // The tick is named after its setting, while captions and buttons share one name across
        // the rows. No pointer to it is kept here, so the sprite name in the table is what tells
        // the ticks apart.
        Sprite& tick =
            addWidget<Sprite>(scene, s.sprite, &button.gameObject(), {}, {40, 40}, kDepthSettings + 2);
        tick.spriteName = "iconTick";
        tick.color = kSwitchOnInk;
        y -= kSettingsRowStep;
    }
    bindClick(addFaceButton(scene, "cameraButton", &p, {0, y - 10, 0}, {300, 60}, kDepthSettings + 1, nullptr,
                            nullptr),
              MainScriptOps::ChangeCam);
    // A sibling of the camera button, not its child, so it repeats the button's position; depth +
    // 2 puts the text over the face. Move both together.
    Label& camera =
        addLabel(scene, "cameraChoiceLabel", &p, {0, y - 10, 0}, "CAMERA 1", 28, kDepthSettings + 2);
    camera.color = kCaptionInk;
    camera.shadow = false;
    bindClick(addFaceButton(scene, "settingsCloseButton", &p, {290, kSettingsTop + 100, 0}, {64, 64},
                            kDepthSettings + 1, nullptr, "iconClose"),
              MainScriptOps::settingsMenuOut);
    // The faded widget's own object is the panel: the whole card switches off when it closes.
    main.settingsPanel = &hidden(p);
}

void buildQuitPanel(Scene& scene, GameObject& root, MainScript& main) {
    Widget& panel = addPanel(scene, "quitPanelObj", "quitPanel", root, {600, 320}, kDepthQuit, 0.7f);
    GameObject& p = panel.gameObject();
    addLabel(scene, "quitQuestion", &p, {0, 100, 0}, "PRESS ESC AGAIN TO QUIT", 30, kDepthQuit + 1).size.x =
        560;
    addLabel(scene, "quittimercounter", &p, {0, 20, 0}, "3", 64, kDepthQuit + 1).color = kTitleInk;
    bindClick(addFaceButton(scene, "quitCancelButton", &p, {0, -90, 0}, {240, 70}, kDepthQuit + 1, "NO"),
              MainScriptOps::quitBackFunction);
    main.quitPanelObj = &hidden(panelObject(panel));
}

// Each arrow becomes a child of its player and follows it, so the four players must already be in
// the scene when findAny() looks for them. arrowIcons is appended to in table order, red before
// blue, and a second call would add four more.
void buildArrows(Scene& scene, MainScript& main) {
    for (const char* player : kArrowPlayers) {
        GameObject& arrow = scene.create("playerArrow", scene.findAny(player));
        arrow.transform().setLocalPosition(kArrowAbove);
        auto& sprite = arrow.addComponent<SpriteRenderer>();
        sprite.sprite = "arrowDown";
        sprite.size = kArrowSize;
        sprite.facing = SpriteRenderer::Facing::Camera;
        sprite.color = Color::rgb(0xffd23f);
        main.arrowIcons.push_back(&hidden(arrow));
    }
}

} // namespace

// Call once per scene: it fills MainScript's pointers as the screens are built and copies the
// cameras and the sound source from the stadium, which must therefore be built already. Only the
// main menu is left unhidden here; the other panels and the arrows start hidden.
void buildMenus(Scene& scene, MainScript& main, const Stadium& stadium) {
    GameObject& root = scene.create("Menus");
    buildMainMenu(scene, root, main);
    buildSettingsPanel(scene, root, main);
    buildQuitPanel(scene, root, main);
    buildOnlinePanels(scene, root, main);
    buildArrows(scene, main);
    main.OnlinePanel =
        &hidden(addWidget<Widget>(scene, "OnlinePanel", &root, {}, kFullScreen, kDepthSettings).gameObject());
    main.cam1_ = stadium.cam1;
    main.cam2_ = stadium.cam2;
    main.cam3_ = stadium.cam3;
    main.soundSources_ = stadium.soundSource;
}

} // namespace ok
