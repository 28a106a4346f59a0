/*
 * Builds the gold economy's objects and hands pointers to them to the components that run them:
 * gold panels, daily reward card, house adverts, cross-promotion and flying coins. buildEconomy
 * adds the components first, then each builder creates one widget tree, binds its buttons to named
 * operations and leaves its panels hidden for the components to open. One HouseAds serves as
 * provider to both advert managers. The menu and the customization component are looked up and may
 * be absent, in which case their wiring is skipped. Gold icons are collected last, because two of
 * the builders add some.
 */
#include "scene/economy.hpp"

#include <string>

#include "ads/AdManager_RewardedVideo.hpp"
#include "ads/AdManager_Video.hpp"
#include "ads/HouseAds.hpp"
#include "ads/adsManager.hpp"
#include "ads/pelvor_ads.hpp"
#include "customization/Customization.hpp"
#include "match/DailyRewards.hpp"
#include "match/GoldRewards.hpp"
#include "match/MainMenuScript.hpp"
#include "match/MainScript.hpp"
#include "platform/ui.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

constexpr Vec2 kFullScreen{1280, 720};
// Each group draws its parts at its base depth plus a few steps, so the gaps keep the groups
// apart. The promotion reaches 73, the daily card 78, the gold panels 81, the banner 86 and the
// house adverts 92. The coin layer's counter starts at 96, so coins still fly above an open
// advert. A new part with a larger offset could run into the next group.
constexpr int kDepthGoldPanels = 80;
constexpr int kDepthDaily = 75;
constexpr int kDepthPromotion = 72;
constexpr int kDepthBanner = 85;
constexpr int kDepthHouse = 90;
constexpr int kDepthCoins = 98;

// The coins gather at the bottom left and fly to the gold counter's coin at the top left, where the
// menu's counter stands; a twin counter shows there while they fly over a match.
constexpr Vec3 kCoinStart{-440, -250, 0};
constexpr Vec3 kCoinTarget{-580, 312, 0};
// The counter's coin icon sits 80 units left of this centre, at x -580, which is exactly
// kCoinTarget. Move the two together or the coins land beside the icon.
constexpr Vec3 kFlightCounterPos{-500, 312, 0};
constexpr Vec2 kCoinSize{64, 64};
constexpr Vec2 kGoldPanelSize{620, 380};
constexpr Vec2 kDailyCardSize{860, 470};
constexpr int kDailyRungs = 5;
// Five rungs centred on the card stand at x -300, -150, 0, 150 and 300. The rung captions are 140
// wide, so a smaller step would make neighbours touch.
constexpr float kRungStep = 150;

constexpr const char* kAdvertGameId = "orvand-kettle-house";
// These are looked up by name when the gold panels are built, so the shop's figures must exist by
// then and keep these names.
constexpr const char* kPreviewFigures[] = {"dummybluepivot", "dummyblueguard", "dummyredpivot",
                                           "dummyredguard"};

const HouseAds::Promotion kPromotions[] = {
    {"THE TOURNAMENT", "Three cups, four countries each.\nWin the senior cup!"},
    {"ONLINE ROOMS", "Play for 200, 600 or 2000 gold\nagainst the whole country."},
    {"NEW IN THE SHOP", "Forty outfits for your four players.\nThe newest is waiting."},
    {"THE LEAGUE", "Join your country's league\nand climb its table."},
};

// Makes three coins that share one name and one starting point, so they overlap until something
// moves them. The loop variable is a reference to the array slot, which is how each new coin lands
// in the returned trio.
CoinTrio coinTrio(Scene& scene, GameObject& layer, const char* name) {
    CoinTrio trio{};
    for (GameObject*& coin : trio) {
        Sprite& s = addWidget<Sprite>(scene, name, &layer, kCoinStart, kCoinSize, kDepthCoins);
        s.spriteName = "gold1";
        coin = &s.gameObject();
    }
    return trio;
}

// Adds a label and then sets only its width. Callers that need more than one line set the height
// themselves on the returned reference.
Label& caption(Scene& scene, GameObject& parent, const char* name, Vec3 at, const char* text, float size,
               int depth, float width = 560) {
    Label& l = addLabel(scene, name, &parent, at, text, size, depth);
    l.size.x = width;
    return l;
}

void buildCoins(Scene& scene, GameObject& root, GoldRewards& gold, Customization* outfits) {
    Widget& layer = addWidget<Widget>(scene, "coinLayer", &root, {}, kFullScreen, kDepthCoins);
    gold.endGameWinSprite = coinTrio(scene, layer.gameObject(), "endGameWinSprite");
    gold.endGameMultiWinSprite = coinTrio(scene, layer.gameObject(), "endGameMultiWinSprite");
    gold.rewAfterAfter = coinTrio(scene, layer.gameObject(), "rewAfterAfter");
    gold.dailygoldSpriteWin = coinTrio(scene, layer.gameObject(), "dailygoldSpriteWin");
    // The tournament win uses one coin rather than a trio, so it has its own start value,
    // singleCoinStart, set below to the same point.
    Sprite& single = addWidget<Sprite>(scene, "tournamentgoldSpriteWin", &layer.gameObject(), kCoinStart,
                                       kCoinSize, kDepthCoins);
    single.spriteName = "gold1";
    gold.tournamentgoldSpriteWin = &single.gameObject();
    gold.coinStart = kCoinStart;
    gold.singleCoinStart = kCoinStart;
    gold.coinTarget = kCoinTarget;

    Button& bar = addFaceButton(scene, "flightGoldBar", &layer.gameObject(), kFlightCounterPos, {240, 60},
                                kDepthCoins - 2, nullptr, nullptr);
    // The counter borrows a button's face for its looks only. With its collider off it takes no
    // presses from whatever lies under it during the flight.
    bar.colliderEnabled = false;
    addWidget<Sprite>(scene, "goldIcon", &bar.gameObject(), {-80, 0, 0}, {44, 44}, kDepthCoins - 1)
        .spriteName = "gold1";
    Label& amount =
        caption(scene, bar.gameObject(), "flightGoldLabel", {20, 0, 0}, "0", 30, kDepthCoins - 1, 160);
    amount.color = kCaptionInk;
    Label& gain =
        caption(scene, layer.gameObject(), "goldGainLabel", {-360, 312, 0}, "", 40, kDepthCoins, 200);
    gain.color = kTitleInk;
    // The gain text is hidden by its alpha, not by hiding its object, and it hangs on the layer
    // rather than on the bar, so it can show without the counter.
    gain.alpha = 0;
    gold.gainLabel = &gain;
    gold.flightCounter = &hidden(bar.gameObject());
    // The twin amount joins the list of gold labels kept by the customization component. Without
    // that component it is not registered and keeps its initial "0".
    if (outfits) outfits->goldBarLabels.push_back(&amount);
}

// Both gold panels share this layout and differ in name, texts and close operation. The outer
// object takes the panel's name plus "Obj", for example "clickGoldPanelObj", while the returned
// and hidden object is the inner panel.
GameObject& goldPanel(Scene& scene, GameObject& root, const char* name, const char* title, const char* text,
                      OperationName close) {
    Widget& w = addPanel(scene, (std::string(name) + "Obj").c_str(), name, root, kGoldPanelSize,
                         kDepthGoldPanels, 0.65f);
    GameObject& p = w.gameObject();
    caption(scene, p, "goldPanelTitle", {0, 130, 0}, title, 40, kDepthGoldPanels + 1).color = kTitleInk;
    Label& body = caption(scene, p, "goldPanelText", {0, 40, 0}, text, 26, kDepthGoldPanels + 1);
    body.wrap = true;
    body.size.y = 90;
    // The 120 is caption text and sets no reward. The clip's own title repeats the number, so both
    // texts have to change with the payout.
    bindClick(addFaceButton(scene, "watchVideoButton", &p, {0, -70, 0}, {420, 72}, kDepthGoldPanels + 1,
                            "WATCH A CLIP: +120"),
              MainScriptOps::admVidShow);
    bindClick(addFaceButton(scene, "goldPanelClose", &p, {270, 150, 0}, {60, 60}, kDepthGoldPanels + 1,
                            nullptr, "iconClose"),
              close);
    return hidden(p);
}

void buildGoldPanels(Scene& scene, GameObject& root, GoldRewards& gold, MainScript& main) {
    gold.insuffGoldinFormPanel =
        &goldPanel(scene, root, "insuffGoldinFormPanel", "NOT ENOUGH GOLD",
                   "This outfit costs more gold than you have.", MainScriptOps::insuffGold_formClose);
    gold.clickGoldPanel =
        &goldPanel(scene, root, "clickGoldPanel", "GET MORE GOLD",
                   "Win matches, claim the daily gold or watch a clip.", MainScriptOps::inGoldPanelClose);
    for (const char* name : kPreviewFigures)
        gold.previewFigures.push_back(scene.findAny(name));
    // The online result panel's figures follow the shop's four in the same list. buildHud fills
    // dummiesForMPEnd, so it must have run before this.
    for (GameObject* d : main.dummiesForMPEnd)
        gold.previewFigures.push_back(d);
    // Positions are recorded index for index with previewFigures, as the figures stand now. A
    // figure that was not found still gets a zero entry, otherwise every later figure would be
    // paired with its neighbour's position.
    for (GameObject* f : gold.previewFigures)
        gold.startDummyPositions.push_back(f ? f->transform().position() : Vec3{});
}

void buildDailyPanel(Scene& scene, GameObject& root, GoldRewards& gold, DailyRewards& daily,
                     MainMenuScript* menu) {
    Widget& w =
        addPanel(scene, "dailyRewPanelCanvas", "dailyRewPanel", root, kDailyCardSize, kDepthDaily, 0.6f);
    GameObject& p = w.gameObject();
    // Both the card and its outer object are hidden, so opening the daily reward means showing
    // both. The content in dailyCanvas also starts at alpha 0 and has to be faded in.
    gold.dailyRewPanel = &hidden(p);
    gold.dailyRewPanelCanvas = &hidden(panelObject(w));

    Widget& canvas = addWidget<Widget>(scene, "dailyCanvas", &p, {}, kDailyCardSize, kDepthDaily + 1);
    canvas.alpha = 0;
    GameObject& c = canvas.gameObject();
    caption(scene, c, "dailyTitle", {0, 180, 0}, "DAILY GOLD", 48, kDepthDaily + 2).color = kTitleInk;
    for (int i = 0; i < kDailyRungs; ++i) {
        const float x = kRungStep * (float(i) - float(kDailyRungs - 1) / 2);
        Sprite& coin = addWidget<Sprite>(scene, "dailyRungCoin", &c, {x, 70, 0}, {70, 70}, kDepthDaily + 2);
        coin.spriteName = "gold1";
        Label& rung = caption(scene, c, "dailyRung", {x, -20, 0}, "", 26, kDepthDaily + 2, 140);
        rung.size.y = 70;
        // Labels are added from left to right, so the index in rungLabels is the rung's place on
        // the card.
        daily.rungLabels.push_back(&rung);
    }
    daily.statusLabel = &caption(scene, c, "dailyStatus", {0, -95, 0}, "", 28, kDepthDaily + 2);
    Button& claim = addFaceButton(scene, "dailyClaimButton", &c, {0, -175, 0}, {300, 72}, kDepthDaily + 2,
                                  "CLAIM", "iconShop");
    bindClick(claim, DailyRewardsOps::claimDailyReward);
    daily.claimButton = &claim.gameObject();
    Button& close = addFaceButton(scene, "dailyCloseButton", &c, {390, 195, 0}, {60, 60}, kDepthDaily + 2,
                                  nullptr, "iconClose");
    bindClick(close, MainMenuScriptOps::closeDailyFull);

    // These two result lines hang on the panel itself, not on dailyCanvas, so they can stay
    // readable while the canvas with the rungs and buttons is faded out.
    Label& got1 = caption(scene, p, "dailyrewLabelAmounthtext1", {0, 40, 0}, "", 44, kDepthDaily + 3, 800);
    Label& got2 = caption(scene, p, "dailyrewLabelAmounthtext2", {0, -30, 0}, "", 26, kDepthDaily + 3, 800);
    if (menu) {
        menu->Canvas_ = &canvas;
        menu->canvasButtons = {&claim, &close};
        menu->dailyrewLabelAmounthtext1 = &got1;
        menu->dailyrewLabelAmounthtext2 = &got2;
    }
}

void buildHouseAdverts(Scene& scene, GameObject& root, HouseAds& house) {
    // The full-screen promotion of one of the game's own screens.
    Widget& full = addWidget<Widget>(scene, "houseFullScreen", &root, {}, kFullScreen, kDepthHouse);
    full.alpha = 0;
    Sprite& shade = addWidget<Sprite>(scene, "houseShade", &full.gameObject(), {}, kFullScreen, kDepthHouse);
    shade.color = Color::rgb(0x0b1d33, 0.96f);
    // The shade takes presses over the whole screen, so nothing under the promotion can be pressed
    // while it is up.
    shade.blocksPresses = true;
    caption(scene, full.gameObject(), "houseAdTag", {0, 300, 0}, "FROM ORVAND KETTLE", 24, kDepthHouse + 1);
    Sprite& ball =
        addWidget<Sprite>(scene, "houseAdBall", &full.gameObject(), {0, 130, 0}, {150, 150}, kDepthHouse + 1);
    ball.spriteName = "iconTrophy";
    Label& title =
        caption(scene, full.gameObject(), "houseAdTitle", {0, -10, 0}, "", 64, kDepthHouse + 1, 1000);
    title.color = kTitleInk;
    Label& text =
        caption(scene, full.gameObject(), "houseAdText", {0, -120, 0}, "", 32, kDepthHouse + 1, 1000);
    text.size.y = 100;
    house.promotionTitle = &title;
    house.promotionText = &text;
    house.closeCountdown =
        &caption(scene, full.gameObject(), "houseAdCountdown", {580, 310, 0}, "", 30, kDepthHouse + 1, 80);
    // The close cross has the same position as the countdown and a higher depth. HouseAds holds
    // both pointers, so it can let one take the other's place.
    Button& close = addFaceButton(scene, "houseAdClose", &full.gameObject(), {580, 310, 0}, {64, 64},
                                  kDepthHouse + 2, nullptr, "iconClose");
    bindClick(close, HouseAdsOps::closeFullScreen);
    house.fullScreenClose = &close.gameObject();
    house.fullScreenPanel = &hidden(full.gameObject());
    for (const HouseAds::Promotion& p : kPromotions)
        house.promotions.push_back(p);

    // The rewarded clip: a ball looping over the stadium's pitch under a night sky.
    Widget& clip = addWidget<Widget>(scene, "houseRewardedClip", &root, {}, kFullScreen, kDepthHouse);
    clip.alpha = 0;
    Sprite& sky = addWidget<Sprite>(scene, "clipSky", &clip.gameObject(), {}, kFullScreen, kDepthHouse);
    sky.color = Color::rgb(0x10243e);
    sky.blocksPresses = true;
    Sprite& pitch =
        addWidget<Sprite>(scene, "clipPitch", &clip.gameObject(), {0, -250, 0}, {1280, 220}, kDepthHouse + 1);
    pitch.spriteName = "pitch";
    for (float x : {-460.f, 460.f}) {
        Sprite& stand = addWidget<Sprite>(scene, "clipStand", &clip.gameObject(), {x, -100, 0}, {340, 90},
                                          kDepthHouse + 1);
        stand.color = Color::rgb(0x2c3e50);
    }
    // The ball hangs on a parent of its own, so its local position is measured from this point, 40
    // units below the screen's centre, and not from the clip panel.
    GameObject& flight = scene.create("clipFlight", &clip.gameObject());
    flight.transform().setLocalPosition({0, -40, 0});
    Sprite& clipBall = addWidget<Sprite>(scene, "clipBall", &flight, {}, {90, 90}, kDepthHouse + 2);
    clipBall.spriteName = "circle";
    house.clipBall = &clipBall.gameObject();
    caption(scene, clip.gameObject(), "clipTitle", {0, 280, 0}, "WATCH TO THE END FOR 120 GOLD", 36,
            kDepthHouse + 2, 900)
        .color = kTitleInk;
    Label& countdown =
        caption(scene, clip.gameObject(), "clipCountdown", {0, 180, 0}, "15", 90, kDepthHouse + 2, 200);
    house.clipCountdown = &countdown;
    bindClick(addFaceButton(scene, "clipSkipButton", &clip.gameObject(), {540, 300, 0}, {160, 60},
                            kDepthHouse + 2, "SKIP"),
              HouseAdsOps::skipRewarded);
    house.rewardedPanel = &hidden(clip.gameObject());

    // The thin banner at the top centre.
    Sprite& banner = addWidget<Sprite>(scene, "houseBanner", &root, {0, 346, 0}, {560, 28}, kDepthBanner);
    banner.color = Color::rgb(0x16324f, 0.85f);
    Label& line = caption(scene, banner.gameObject(), "houseBannerText", {},
                          "ORVAND KETTLE: CUPS, ROOMS AND THE LEAGUE", 18, kDepthBanner + 1, 560);
    line.shadow = false;
    house.banner = &hidden(banner.gameObject());
}

void buildPromotion(Scene& scene, GameObject& root) {
    GameObject& holder = scene.create("PromotionRoot", &root);
    pelvor_ads& promo = holder.addComponent<pelvor_ads>();
    Widget& w =
        addPanel(scene, "promotionPanelObj", "AdsUnitInGamePanel", holder, {760, 440}, kDepthPromotion, 0.6f);
    GameObject& p = w.gameObject();
    caption(scene, p, "promoTag", {0, 170, 0}, "ANOTHER GAME OF OURS", 26, kDepthPromotion + 1);
    caption(scene, p, "promoTitle", {0, 100, 0}, "MARROWDEEP", 64, kDepthPromotion + 1).color = kTitleInk;
    Label& text =
        caption(scene, p, "promoText", {0, 10, 0}, "Dig down through the marrow caves.\nSee it on its page.",
                28, kDepthPromotion + 1, 680);
    text.size.y = 90;
    bindClick(addFaceButton(scene, "promoStoreButton", &p, {0, -130, 0}, {400, 72}, kDepthPromotion + 1,
                            "SEE THE PAGE", "iconGlobe"),
              pelvor_adsOps::linkOpeningOnStore);
    bindClick(addFaceButton(scene, "promoCloseButton", &p, {340, 190, 0}, {60, 60}, kDepthPromotion + 1,
                            nullptr, "iconClose"),
              pelvor_adsOps::reklamKapa);
    // Only the inner panel is hidden. The component sits on the holder above it, which this code
    // leaves shown.
    promo.AdsUnitInGamePanel = &hidden(p);
    promo.storeLink = kCrossPromotionPage;
}

// The menus' gold-coin icons turn together.
void collectGoldIcons(Scene& scene, MainMenuScript& menu) {
    // Fills the menu's fixed set of slots in scene order, matching objects by name. Icons beyond
    // the last slot are left out, and slots beyond the last icon keep what they held. A matching
    // object without a Sprite uses no slot, so the filled ones have no gaps.
    size_t next = 0;
    for (GameObject* o : scene.objects()) {
        if (next == menu.goldSpriteObj.size()) return;
        if (o->name() != "goldIcon" && o->name() != "dailyRungCoin") continue;
        if (auto* s = o->getComponent<Sprite>()) menu.goldSpriteObj[next++] = s;
    }
}

} // namespace

void buildEconomy(Scene& scene, MainScript& main) {
    GameObject& mainObj = main.gameObject();
    GoldRewards& gold = mainObj.addComponent<GoldRewards>();
    DailyRewards& daily = mainObj.addComponent<DailyRewards>();
    auto* outfits = mainObj.getComponent<Customization>();
    GameObject* menuObj = scene.findAny("MainMenuButtonsPanel");
    MainMenuScript* menu = menuObj ? menuObj->getComponent<MainMenuScript>() : nullptr;

    GameObject& root = scene.create("Economy");
    GameObject& adverts = scene.create("HouseAds", &root);
    HouseAds& house = adverts.addComponent<HouseAds>();
    buildHouseAdverts(scene, adverts, house);

    auto& video = mainObj.addComponent<AdManager_Video>();
    // Plain video and rewarded video share this one HouseAds, and so also its panels and its
    // state.
    video.provider = &house;
    video.gameID = kAdvertGameId;
    auto& rewarded = mainObj.addComponent<AdManager_RewardedVideo>();
    rewarded.provider = &house;
    rewarded.gameID = kAdvertGameId;
    rewarded.isBannerOpen = true;
    GameObject* plugins = scene.findAny("PluginDeposu");
    if (plugins) plugins->addComponent<adsManager>();

    buildGoldPanels(scene, root, gold, main);
    buildDailyPanel(scene, root, gold, daily, menu);
    buildPromotion(scene, root);
    buildCoins(scene, root, gold, outfits);
    // This must follow buildDailyPanel and buildCoins, which create "dailyRungCoin" and "goldIcon"
    // objects. Icons created later in the scene's construction are not picked up.
    if (menu) collectGoldIcons(scene, *menu);
}

} // namespace ok
