// The customise screen, the match-settings panel and the outfit catalogue's scene values: textures,
// prices, the starting gold, which match player each slot dresses. Positions are canvas units.
#include <string>

#include "assets/textures.hpp"
#include "customization/Customization.hpp"
#include "match/MainMenuScript.hpp"
#include "match/MainScript.hpp"
#include "platform/ui.hpp"
#include "scene/menus.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

// The screen itself sits at 55, the coloured cards at 56, the controls at 57, and the icons and
// text laid on the controls at 58.
constexpr int kDepthCustomize = 55;
constexpr int kDepthMatchSettings = 57;
constexpr int kStartingGold = 150;

// Prices rise by tens of outfits; the starting gold buys one of the first nine.
int outfitPrice(int index) {
    // Outfit 0 is the one that starts unlocked, so it has no price. The bands break at 10, 20 and
    // 30: index 9 costs 100, index 10 costs 250.
    if (index == 0) return 0;
    if (index < 10) return 100;
    if (index < 20) return 250;
    if (index < 30) return 500;
    return 1000;
}

// One row of the slot table. `name` is the stem that the slot's object names are made from, and
// `player` is the exact name looked up in the scene.
struct SlotLayout {
    Slot slot;
    const char* name; // "bluepivot" ...
    const char* player;
    const char* tabCaption;
    // Both slots of a team use the same position, so their tabs would cover each other if shown
    // together.
    Vec3 tabPos;
};
// Each team's pivot is its forward, the one the buttons play; the guard is its keeper.
const SlotLayout kSlotLayouts[] = {
    {Slot::BluePivot, "bluepivot", "BluePlayer2", "BLUE", {-120, 232, 0}},
    {Slot::BlueGuard, "blueguard", "BluePlayer1", "BLUE KEEPER", {-120, 232, 0}},
    {Slot::RedPivot, "redpivot", "RedPlayer2", "RED", {120, 232, 0}},
    {Slot::RedGuard, "redguard", "RedPlayer1", "RED KEEPER", {120, 232, 0}},
};

constexpr Vec2 kCardSize{640, 600};
constexpr Vec3 kTitlePos{0, 292, 0};
constexpr Vec3 kFigurePos{0, 40, 0};
// Used with both signs. The 96 wide buttons reach 278 from the middle, inside the card's half
// width of 320.
constexpr float kArrowX = 230;
constexpr Vec2 kArrowButtonSize{96, 96};
constexpr Vec3 kCounterPos{0, -150, 0};
// Shared by the four buy buttons and the two READY buttons, so only one of the six should show at
// a time.
constexpr Vec3 kActionPos{0, -222, 0};
constexpr Vec2 kActionSize{300, 76};
constexpr Vec3 kBackPos{-280, 292, 0};
constexpr Vec3 kGoldPos{-500, 312, 0};

Button& arrowButton(Scene& scene, GameObject& parent, float x, const char* icon, OperationName op,
                    int depth) {
    // `icon` is passed twice: first as the object's name, last as the picture. The null between
    // them leaves the button without a caption.
    Button& b =
        addFaceButton(scene, icon, &parent, {x, kFigurePos.y, 0}, kArrowButtonSize, depth, nullptr, icon);
    bindClick(b, op);
    return b;
}

// opsOf() fills this by position and all four have one type, so a swapped pair would still compile
// and bind the wrong action.
struct SlotOps {
    OperationName left, right, buy, tab;
};
SlotOps opsOf(Slot slot) {
    switch (slot) {
    case Slot::BluePivot:
        return {CustomizationOps::bluepivotLeft, CustomizationOps::bluepivotRight,
                CustomizationOps::BuyFormbluepivot, CustomizationOps::bluepivot};
    case Slot::BlueGuard:
        return {CustomizationOps::blueguardLeft, CustomizationOps::blueguardRight,
                CustomizationOps::BuyFormblueguard, CustomizationOps::blueguard};
    case Slot::RedPivot:
        return {CustomizationOps::redpivotLeft, CustomizationOps::redpivotRight,
                CustomizationOps::BuyFormredpivot, CustomizationOps::redpivot};
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case Slot::RedGuard:
        break;
    }
    return {CustomizationOps::redguardLeft, CustomizationOps::redguardRight,
            CustomizationOps::BuyFormredguard, CustomizationOps::redguard};
}

// Builds one slot's widgets on the shared screen and stores pointers to them in `c`. The four
// slots are stacked on nearly the same positions, so every piece starts hidden.
void buildSlot(Scene& scene, GameObject& screen, const SlotLayout& layout, Customization& c) {
    // Indexed by the enum's value and not by the table row, so the rows of kSlotLayouts can change
    // order freely.
    SlotObjects& s = c.slots[static_cast<int>(layout.slot)];
    const std::string n = layout.name;
    const int depth = kDepthCustomize + 2;
    GameObject& group = scene.create("dummy" + n, &screen);
    // The figure and its title hang under one group, so a single switch shows or hides both.
    s.figureGroup = &hidden(group);
    s.preview = &addFigure(scene, group, ("dummy" + n + "_").c_str(), kFigurePos, 1, depth);
    s.title = &addLabel(scene, "customizemainlabel", &group, kTitlePos, "BOXER", 40, depth);
    s.title->color = kTitleInk;

    // Both arrows share this parent for the same reason: `s.arrows` switches the pair.
    GameObject& arrows = scene.create(n + "ChangeArrows", &screen);
    const SlotOps ops = opsOf(layout.slot);
    arrowButton(scene, arrows, -kArrowX, "arrowLeft", ops.left, depth);
    arrowButton(scene, arrows, kArrowX, "arrowRight", ops.right, depth);
    s.arrows = &hidden(arrows);

    s.counter = &addLabel(scene, (n + "_Counterform").c_str(), &screen, kCounterPos, "1 / 40", 34, depth);
    s.counter->gameObject().setActive(false);

    // Made with neither caption nor icon, because the lock, the word, the price and the coin are
    // placed by hand below. From the lock's left edge at -132 to the coin's right edge at 138 they
    // fit the 300 wide button.
    Button& buy = addFaceButton(scene, ("BUYCURRENTFORM" + n).c_str(), &screen, kActionPos, kActionSize,
                                depth, nullptr, nullptr);
    bindClick(buy, ops.buy);
    Sprite& lock = addWidget<Sprite>(scene, "lockIcon", &buy.gameObject(), {-110, 0, 0}, {44, 44}, depth + 1);
    lock.spriteName = "iconLock";
    lock.color = kCaptionInk;
    Label& buyText = addLabel(scene, "buyCaption", &buy.gameObject(), {-40, 0, 0}, "BUY", 30, depth + 1);
    buyText.size.x = 90;
    buyText.color = kCaptionInk;
    buyText.shadow = false;
    s.price = &addLabel(scene, ("priceBUYCURRENTFORM" + n).c_str(), &buy.gameObject(), {50, 0, 0}, "", 30,
                        depth + 1);
    s.price->size.x = 100;
    s.price->color = Color::rgb(0xb07800);
    s.price->shadow = false;
    addWidget<Sprite>(scene, "coin", &buy.gameObject(), {118, 0, 0}, {40, 40}, depth + 1).spriteName =
        "gold1";
    s.buyButton = &hidden(buy.gameObject());

    Button& tab = addFaceButton(scene, (n + "Tab").c_str(), &screen, layout.tabPos, {200, 52}, depth,
                                layout.tabCaption);
    bindClick(tab, ops.tab);
    s.tab = &hidden(tab.gameObject());
    // Looked up once, here, so the match players must already exist; a name that is not found
    // leaves no player to dress.
    s.player = scene.findAny(layout.player);
}

GameObject& backgroundCard(Scene& scene, GameObject& screen, const char* name, Color colour) {
    Sprite& card = addWidget<Sprite>(scene, name, &screen, {0, 20, 0}, kCardSize, kDepthCustomize + 1);
    card.spriteName = "panel";
    card.color = colour;
    return hidden(card.gameObject());
}

Label& goldLabel(Scene& scene, GameObject& parent, int depth) {
    Button& bar = addFaceButton(scene, "custGoldBar", &parent, kGoldPos, {240, 60}, depth, nullptr, nullptr);
    // A button only for its looks: nothing is bound to it, and without a collider it takes no
    // presses.
    bar.colliderEnabled = false;
    addWidget<Sprite>(scene, "goldIcon", &bar.gameObject(), {-80, 0, 0}, {44, 44}, depth + 1).spriteName =
        "gold1";
    Label& amount = addLabel(scene, "custGoldLabel", &bar.gameObject(), {20, 0, 0}, "0", 30, depth + 1);
    amount.size.x = 160;
    amount.color = kCaptionInk;
    amount.shadow = false;
    return amount;
}

void buildCustomizeScreen(Scene& scene, GameObject& root, Customization& c, MainMenuScript* menu) {
    Widget& screen =
        addWidget<Widget>(scene, "blueCustPanel", &root, {}, {kCanvasWidth, kCanvasHeight}, kDepthCustomize);
    // The screen is transparent as well as hidden, so opening it takes both activating the object
    // and raising its alpha.
    screen.alpha = 0;
    addBackdrop(scene, screen, 0.65f);
    GameObject& p = screen.gameObject();
    c.blueCustPanel = &p;
    c.BackgroundBlue = &backgroundCard(scene, p, "BackgroundBlue", Color::rgb(0x1d4e89));
    c.BackgroundRed = &backgroundCard(scene, p, "BackgroundRed", Color::rgb(0x8a1f2a));
    for (const SlotLayout& layout : kSlotLayouts)
        buildSlot(scene, p, layout, c);
    // The two READY buttons share look, place and operation but stay separate objects, one for
    // each mode. The character after the underscore, '1' or '2', decides which field gets the
    // button.
    for (const char* name : {"_1playerStartButton", "_2playersStartButton"}) {
        Button& ready =
            addFaceButton(scene, name, &p, kActionPos, kActionSize, kDepthCustomize + 2, "READY", "iconTick");
        bindClick(ready, MainMenuScriptOps::readyToGoMatchSettingsScreen);
        (name[1] == '1' ? c._1playerStartButton : c._2playersStartButton) = &hidden(ready.gameObject());
    }
    bindClick(addFaceButton(scene, "custBackButton", &p, kBackPos, {64, 64}, kDepthCustomize + 2, nullptr,
                            "iconClose"),
              CustomizationOps::closeCustomize);
    c.goldBarLabels.push_back(&goldLabel(scene, p, kDepthCustomize + 2));
    hidden(p);
    // Without a menu the screen is still complete. The copies below must come after the loop
    // above, which sets the button pointers.
    if (!menu) return;
    menu->blueCustPanel = &p;
    menu->_1playerStartButton = c._1playerStartButton;
    menu->_2playersStartButton = c._2playersStartButton;
}

// One setting as a caption and a value between two arrows. The 180 wide value spans 70 to 250,
// clear of the left arrow's edge at 62 and the right one's at 258.
void choiceRow(Scene& scene, GameObject& p, float y, const char* caption, const char* labelName,
               std::vector<Label*>& labels, OperationName left, OperationName right) {
    const int depth = kDepthMatchSettings + 1;
    Label& c = addLabel(scene, "rowCaption", &p, {-170, y, 0}, caption, 32, depth);
    c.size.x = 260;
    c.align = Label::Align::Left;
    bindClick(addFaceButton(scene, "left", &p, {30, y, 0}, {64, 64}, depth, nullptr, "arrowLeft"), left);
    // A hand-made shadow: the same label 2 units right, 3 down and one depth lower, with its own
    // shadow turned off.
    Label& shadow =
        addLabel(scene, (std::string(labelName) + "_S").c_str(), &p, {162, y - 3, 0}, "", 32, depth);
    shadow.color = Color::rgb(0x000000, 0.5f);
    shadow.shadow = false;
    shadow.size.x = 180;
    Label& value = addLabel(scene, labelName, &p, {160, y, 0}, "", 32, depth + 1);
    value.color = kTitleInk;
    value.size.x = 180;
    // Replaces whatever the list held. A new value has to be written to both labels, or the shadow
    // shows the old text.
    labels = {&value, &shadow};
    bindClick(addFaceButton(scene, "right", &p, {290, y, 0}, {64, 64}, depth, nullptr, "arrowRight"), right);
}

void buildMatchSettingsPanel(Scene& scene, GameObject& root, Customization& c) {
    // The panel sits about 24 units above the middle, so it is 60 taller than the canvas: the
    // extra 30 at each end still carries it about 6 past the bottom edge.
    Widget& panel = addWidget<Widget>(scene, "MatchSettingsPanel", &root, {0, 24.00032f, 0},
                                      {kCanvasWidth, kCanvasHeight + 60}, kDepthMatchSettings);
    panel.alpha = 0;
    addBackdrop(scene, panel, 0.65f);
    GameObject& p = panel.gameObject();
    Sprite& card = addWidget<Sprite>(scene, "card", &p, {}, {720, 460}, kDepthMatchSettings);
    card.spriteName = "panel";
    card.color = kPanelInk;
    addLabel(scene, "matchSettingsTitle", &p, {0, 170, 0}, "MATCH SETTINGS", 44, kDepthMatchSettings + 1)
        .size.x = 600;
    choiceRow(scene, p, 70, "POWER-UPS", "powerUpText", c.powerUpTexts, CustomizationOps::powerUpButtonLeft,
              CustomizationOps::powerUpButtonRight);
    choiceRow(scene, p, -30, "WEATHER", "weatherText", c.weatherTexts, CustomizationOps::WeatherButtonLeft,
              CustomizationOps::WeatherButtonRight);
    // The two buttons that leave the panel call MainScript and MainMenuScript, while the rows
    // above call Customization.
    bindClick(addFaceButton(scene, "matchSettingsBack", &p, {-150, -150, 0}, {240, 72},
                            kDepthMatchSettings + 1, "BACK"),
              MainScriptOps::backButtonforMatchStartPanel);
    bindClick(addFaceButton(scene, "matchSettingsStart", &p, {150, -150, 0}, {240, 72},
                            kDepthMatchSettings + 1, "START", "iconPlay"),
              MainMenuScriptOps::StartAfterMatchSettings);
    c.MatchSettingsPanel = &hidden(p);
}

} // namespace

// Adds Customization to the main script's object, fills its catalogue, then builds both screens
// into it. Call it after the match players, the main menu and its gold label exist, since all of
// them are looked up here.
void buildCustomizeScreens(Scene& scene, MainScript& main) {
    Customization& c = main.gameObject().addComponent<Customization>();
    // Sprite names and prices are parallel lists: the same index means the same outfit in both.
    for (int i = 0; i < kOutfitCount; ++i) {
        c.Blue_formalar.push_back(outfitSpriteName(i));
        c.formaFiyatListesiGold.push_back(std::to_string(outfitPrice(i)));
    }
    c.formaFiyatListesiGoldint = {0};
    c.Red_forma1 = "outfitRed";
    // True means locked. Each list gets a flag for every outfit, and opening outfit 0 leaves
    // something to wear before anything is bought.
    for (auto& list : c.lockStatus) {
        list.assign(kOutfitCount, true);
        list[0] = false;
    }
    c.startingGold = kStartingGold;
    // Taken as they stand now, so main's curves must be set before this call.
    c.easeCurveIn = main.easeCurveIn;
    c.easeCurveOut = main.easeCurveOut;

    GameObject& root = scene.create("CustomizeScreens");
    // Null when the panel is missing or carries no MainMenuScript; buildCustomizeScreen() accepts
    // that.
    MainMenuScript* menu =
        main.MainMenuButtonsPanel_ ? main.MainMenuButtonsPanel_->getComponent<MainMenuScript>() : nullptr;
    buildCustomizeScreen(scene, root, c, menu);
    buildMatchSettingsPanel(scene, root, c);
    // The main menu's gold label joins the list behind this screen's own, so both can show one
    // balance; if it is missing, the list simply stays shorter.
    if (GameObject* gold = scene.findAny("menuGoldLabel"))
        if (Label* l = gold->getComponent<Label>()) c.goldBarLabels.push_back(l);
}

} // namespace ok
