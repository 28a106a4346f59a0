/*
 * Builds the cup selection, the country pick, the fixture with its bracket, and the small notes,
 * then hands their widgets to one Tournament component on the main script's object. The component
 * is added first, because the builders that follow write the pointers they make into its fields.
 * Buttons are bound to operation names, so the code here decides where a press goes but not what
 * it does. The panels start inactive and addPanel also leaves their widgets at alpha 0, so showing
 * one takes both activation and a raised alpha.
 */
#include "scene/tournament_screens.hpp"

#include <cmath>
#include <string>

#include "assets/textures.hpp"
#include "match/MainScript.hpp"
#include "match/Tournament.hpp"
#include "platform/ui.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

// Base layers of the four groups; contents are placed at small offsets above them. The country
// screen reaches 54, just under the fixture's 55, and the fixture's button captions reach 59,
// which leaves the notes at 66 in front. A deeper offset in one group has to stay clear of the
// next base.
constexpr int kDepthCups = 50;
constexpr int kDepthCountries = 52;
constexpr int kDepthFixture = 55;
constexpr int kDepthNotes = 66;

constexpr Vec2 kCupCardSize{980, 520};
constexpr Vec2 kCupButtonSize{260, 300};
constexpr float kCupStep = 300;
// The kCup arrays run in parallel: index 0 to 2 picks the same cup in each, and the loop in
// buildCupScreen reads them together, so a new or reordered cup must be changed in all of them.
constexpr const char* kCupNames[] = {"cup1", "cup2", "cup3"};
constexpr const char* kCupCaptions[] = {"AMATEUR", "SENIOR", "MASTER"};
// Caption text only; nothing here reads these as numbers.
constexpr const char* kCupFees[] = {"100", "300", "800"};
// The first cup has no lock text, so it gets no locked marker.
constexpr const char* kCupLocks[] = {nullptr, "WIN AMATEUR FIRST", "WIN SENIOR FIRST"};
constexpr OperationName kCupOps[] = {MainScriptOps::tournament_1, MainScriptOps::tournament_2,
                                     MainScriptOps::tournament_3};
constexpr Color kCupTints[] = {{0.80784315f, 0.80784315f, 0.80784315f, 1},
                               {0.8980392f, 0.17254902f, 0.17254902f, 1},
                               {1, 0.80784315f, 0, 1}};

constexpr Vec2 kCountryCardSize{900, 560};
// Four columns at a step of 190 stand at -285, -95, 95 and 285. Rows start at 140 and drop by 115,
// so the fourth is at -205 and its flags end at -255, inside the card's lower edge at -280. A
// seventeenth country would fall off the card.
constexpr int kFlagsARow = 4;
constexpr Vec2 kFlagButtonSize{150, 100};
constexpr float kFlagStepX = 190, kFlagStepY = 115;

constexpr Vec2 kFixtureCardSize{1000, 600};
constexpr Vec2 kRowFlagSize{90, 60};
// The bracket's own units are those of the flags' moves; the bracket is drawn this much larger, with its
// origin low on the card so that the champion lands under the trophy.
constexpr float kBracketScale = 2.6f;
// A bracket point becomes a card point by scaling and then adding this origin. The champion's
// height of 100 gives -160 + 260 = 100, so a flag 60 high ends at 130, below the trophy, whose
// lower edge is at 155.
constexpr Vec3 kBracketOrigin{0, -160, 0};
// The four rows' containers, left to right: the player and the semi-final opponent, then the other
// semi-final. Each winner's moves bring it to its final's column and the champion to the middle.
constexpr float kRowX[] = {-127, -70, 70, 128};
// One column for each pair of rows: rows 0 and 1 use the first, rows 2 and 3 the second.
constexpr float kFinalColumnX[] = {-99, 98.25f};
// Heights in bracket units. The flags' moves are applied elsewhere, so changing these shifts the
// lines and the starting places without changing the moves.
constexpr float kHomeY = 1, kSemiY = 36, kFinalY = 60, kChampionY = 100;
constexpr float kLineWidth = 4; // canvas units
constexpr Color kLineInk = Color::rgb(0xffffff, 0.45f);
constexpr float kCountryNameBelow = 46;
// The buttons are 70 high, so this row spans -297 to -227: inside the card's edge at -300 and
// below the country names, whose boxes end near -220.
constexpr float kButtonRowY = -262;
// With buttons 300 wide, side places at -330 and 330 leave a gap of 30 on either side of the
// middle one.
constexpr float kSideButtonX = 330;

// Replaces addLabel's fixed width of 300 and keeps its one-line height. The label is returned so
// that callers can set its colour or keep its address.
Label& caption(Scene& scene, GameObject& parent, const char* name, Vec3 at, const char* text, float size,
               int depth, float width = 600) {
    Label& l = addLabel(scene, name, &parent, at, text, size, depth);
    l.size.x = width;
    return l;
}

Button& closeButton(Scene& scene, GameObject& p, Vec3 at, int depth, OperationName op) {
    Button& b = addFaceButton(scene, "closeButton", &p, at, {64, 64}, depth, nullptr, "iconClose");
    bindClick(b, op);
    return b;
}

void buildCupScreen(Scene& scene, GameObject& root, Tournament& cups) {
    Widget& w =
        addPanel(scene, "tournamentPanel", "chooseTournamentPanel", root, kCupCardSize, kDepthCups, 0.6f);
    GameObject& p = w.gameObject();
    caption(scene, p, "cupsTitle", {0, 210, 0}, "TOURNAMENT", 48, kDepthCups + 1).color = kTitleInk;
    for (int i = 0; i < 3; ++i) {
        // The cups stand at x -300, 0 and 300; at 260 wide they leave gaps of 40.
        const Vec3 at{kCupStep * float(i - 1), -10, 0};
        Button& b =
            addFaceButton(scene, kCupNames[i], &p, at, kCupButtonSize, kDepthCups + 1, nullptr, "iconTrophy");
        // The name and the fee are children of the panel, not of the button, so deactivating the
        // button's object would leave them showing.
        caption(scene, p, "cupName", at + Vec3{0, 110, 0}, kCupCaptions[i], 30, kDepthCups + 2, 240).color =
            kCaptionInk;
        caption(scene, p, "cupFee", at + Vec3{0, -95, 0}, kCupFees[i], 34, kDepthCups + 2, 240).color =
            kCaptionInk;
        // The lookup below asks for a Sprite without naming the child, so it leans on
        // addFaceButton creating the face before the icon.
        b.color = kCupTints[i];
        // The face carries the cup's tint; the button's own alpha dims the whole cup when it is locked.
        b.gameObject().getComponentInChildren<Sprite>()->color = kCupTints[i];
        bindClick(b, kCupOps[i]);
        cups.cupButtons[static_cast<size_t>(i)] = &b;
        // The tint is kept beside the button so that the original colour is still known after the
        // button's own has been changed.
        cups.cupTints[static_cast<size_t>(i)] = kCupTints[i];
        // This marker and the locked one below share a spot, so showing both for the same cup
        // would print one over the other.
        Label& marker = caption(scene, p, "inProgressTournament", at + Vec3{0, -185, 0}, "IN PROGRESS", 22,
                                kDepthCups + 2);
        marker.color = kTitleInk;
        cups.inProgressTournament[static_cast<size_t>(i)] = &hidden(marker.gameObject());
        // For the first cup this is skipped and lockedMarkers[0] is not assigned here, so a reader
        // of that array has to allow for it.
        if (kCupLocks[i]) {
            Label& lock =
                caption(scene, p, "cupLocked", at + Vec3{0, -185, 0}, kCupLocks[i], 22, kDepthCups + 2);
            cups.lockedMarkers[static_cast<size_t>(i)] = &hidden(lock.gameObject());
        }
    }
    Label& sign =
        caption(scene, p, "inProgressTournament", {0, -225, 0}, "A CUP IS IN PROGRESS", 26, kDepthCups + 1);
    // Slots 0 to 2 of this array belong to the single cups; slot 3 is the sign for the screen as a
    // whole.
    cups.inProgressTournament[3] = &hidden(sign.gameObject());
    closeButton(scene, p, {450, 220, 0}, kDepthCups + 1, MainMenuScriptOps::closeTournamentModeScreen);
    // Here the outer object is hidden and stored, with the widget kept separately for its alpha.
    // The country pick, the fixture and the notes instead hide and store the widget's own object,
    // while their outer objects stay active.
    cups.tournamentPanel = &hidden(panelObject(w));
    cups.chooseTournamentPanel = &w;
}

void buildCountryScreen(Scene& scene, GameObject& root, Tournament& cups) {
    Widget& w = addPanel(scene, "countrypickPanelObj", "countrypickPanel", root, kCountryCardSize,
                         kDepthCountries, 0.6f);
    GameObject& p = w.gameObject();
    caption(scene, p, "countryTitle", {0, 235, 0}, "CHOOSE YOUR COUNTRY", 40, kDepthCountries + 1).color =
        kTitleInk;
    const auto& countries = tournamentCountries();
    for (size_t i = 0; i < countries.size(); ++i) {
        const int col = int(i) % kFlagsARow, row = int(i) / kFlagsARow;
        const Vec3 at{kFlagStepX * (float(col) - 1.5f), 140 - kFlagStepY * float(row), 0};
        // A plain button without a face, since the flag added beneath it at the same size is its
        // picture.
        Button& b = addButton(scene, countries[i].c_str(), &p, at, kFlagButtonSize, kDepthCountries + 1);
        addWidget<Sprite>(scene, "flag", &b.gameObject(), {}, kFlagButtonSize, kDepthCountries + 2)
            .spriteName = countries[i];
        // The same string names the button, selects the flag's sprite and travels as the
        // operation's argument, so a country's entry must match its sprite name exactly.
        bindClick(b, MainScriptOps::pickCountry, Value(countries[i]));
    }
    closeButton(scene, p, {420, 250, 0}, kDepthCountries + 1, MainScriptOps::chooseCountryClose);
    cups.countriesIOC = countries;
    cups.countrypickPanel = &w.gameObject();
    hidden(w.gameObject());
}

// A straight piece of the bracket's lines between two points of the bracket's own units.
void bracketLine(Scene& scene, GameObject& bracket, Vec2 from, Vec2 to) {
    // Divided by the bracket's scale, which multiplies it back: 4 / 2.6 is about 1.54 units here
    // and 4 on the canvas.
    const float width = kLineWidth / kBracketScale;
    // The width is added in both directions, so a line runs half a width past its end points and
    // corners close without a notch. From (-127, 1) to (-127, 36) the size is about 1.54 by 36.54,
    // centred at (-127, 18.5).
    const Vec2 size{std::abs(to.x - from.x) + width, std::abs(to.y - from.y) + width};
    const Vec3 middle{(from.x + to.x) / 2, (from.y + to.y) / 2, 0};
    addWidget<Sprite>(scene, "bracketLine", &bracket, middle, size, kDepthFixture + 1).color = kLineInk;
}

// The lines the flags travel along: each row up to its semi-final, across to its final's column, up to
// the final, across to the middle and up to the title.
void buildBracketLines(Scene& scene, GameObject& bracket) {
    for (size_t row = 0; row < 4; ++row) {
        // Integer division pairs the rows: 0 and 1 give column 0, 2 and 3 give column 1.
        const float x = kRowX[row], column = kFinalColumnX[row / 2];
        bracketLine(scene, bracket, {x, kHomeY}, {x, kSemiY});
        bracketLine(scene, bracket, {x, kSemiY}, {column, kSemiY});
    }
    for (float column : kFinalColumnX) {
        bracketLine(scene, bracket, {column, kSemiY}, {column, kFinalY});
        bracketLine(scene, bracket, {column, kFinalY}, {0, kFinalY});
    }
    bracketLine(scene, bracket, {0, kFinalY}, {0, kChampionY});
}

void buildBracket(Scene& scene, GameObject& p, Tournament& cups) {
    // Each row is a container at its slot; the flag inside moves by the row's local position.
    GameObject& bracket = scene.create("bracket", &p);
    bracket.transform().setLocalPosition(kBracketOrigin);
    bracket.transform().setLocalScale({kBracketScale, kBracketScale, 1});
    buildBracketLines(scene, bracket);
    // The count comes from the component, but kRowX has four entries, so cflag_rows must not grow
    // past four without more positions here.
    for (size_t i = 0; i < cups.cflag_rows.size(); ++i) {
        GameObject& slot = scene.create("cflag_slot", &bracket);
        slot.transform().setLocalPosition({kRowX[i], 0, 0});
        // The flag's size is divided by the scale so that it shows at 90 by 60. It sits one layer
        // above the lines.
        Sprite& flag = addWidget<Sprite>(scene, "cflag_rows", &slot, {0, kHomeY, 0},
                                         kRowFlagSize * (1 / kBracketScale), kDepthFixture + 2);
        cups.cflag_rows[i] = &flag.gameObject();
        // The name hangs on the card, outside the scaled bracket, so its font keeps its size and
        // it stays put when the flag moves. The slot is therefore converted by hand: row 0 lands
        // at x -127 * 2.6 = -330.2 and y -160 + 2.6 - 46 = -203.4.
        const Vec3 below =
            kBracketOrigin + Vec3{kRowX[i], kHomeY, 0} * kBracketScale - Vec3{0, kCountryNameBelow, 0};
        Label& name = caption(scene, p, "cflag_name", below, "", 24, kDepthFixture + 2, 140);
        if (i == 0) name.color = kTitleInk;
        cups.cflag_names[i] = &name;
    }
}

// Buttons made here start hidden because several share a place: four use x 0 and three use the
// right side. Whoever shows one must hide the others at that place.
Button& fixtureButton(Scene& scene, GameObject& p, const char* name, float x, const char* text,
                      OperationName op) {
    Button& b = addFaceButton(scene, name, &p, {x, kButtonRowY, 0}, {300, 70}, kDepthFixture + 2, text);
    bindClick(b, op);
    hidden(b.gameObject());
    return b;
}

// A claim button whose one caption is its amount (and, once paid, that it is claimed).
Button& claimButton(Scene& scene, GameObject& p, const char* name, float x, OperationName op,
                    Label*& amount) {
    // No caption is passed, so addFaceButton adds none and the amount takes its place, at the same
    // layer a button caption would get: 57 + 2 = 59. As a child of the button it is hidden and
    // shown with it.
    Button& b = fixtureButton(scene, p, name, x, nullptr, op);
    amount = &caption(scene, b.gameObject(), "claimAmount", {}, "", 30, kDepthFixture + 4, 300);
    amount->color = kCaptionInk;
    amount->shadow = false;
    return b;
}

// Shown on the fixture over the cup match just played: the result, and the way on from it.
void buildEndOfMatchPanel(Scene& scene, GameObject& p, Tournament& cups) {
    // Adds no panel of its own: these widgets sit directly on the fixture's card and are hidden
    // one by one, so they can appear without the panel being rebuilt.
    cups.afterMatchCaption = &caption(scene, p, "afterMatchCaption", {0, 268, 0}, "", 30, kDepthFixture + 1);
    cups.afterMatchCaption->color = kTitleInk;
    hidden(cups.afterMatchCaption->gameObject());
    cups.backMenuButtonAfterWin = &fixtureButton(scene, p, "backMenuButtonAfterWin", -kSideButtonX, "MENU",
                                                 MainScriptOps::backMenuafterWinGameButtonFunc);
    cups.startSecondMatchAfterFirstWininTournament =
        &fixtureButton(scene, p, "startSecondMatchAfterFirstWininTournament", 0, "PLAY THE FINAL",
                       MainScriptOps::startSecondMatchAfterFirstWin);
    cups.getRewardAfterFirstLoseinTournament =
        &claimButton(scene, p, "getRewardAfterFirstLoseinTournament", kSideButtonX,
                     MainScriptOps::getRewardAfterFirstLose, cups.afterrewCount1);
    cups.getRewardAfterSecondWininTournament =
        &claimButton(scene, p, "getRewardAfterSecondWininTournament", kSideButtonX,
                     MainScriptOps::getRewardAfterSecondWin, cups.afterrewCount2);
    cups.getRewardAfterSecondLoseinTournament =
        &claimButton(scene, p, "getRewardAfterSecondLoseinTournament", kSideButtonX,
                     MainScriptOps::getRewardAfterSecondLose, cups.afterrewCount3);
}

void buildFixture(Scene& scene, GameObject& root, Tournament& cups) {
    Widget& w = addPanel(scene, "fixturPanelObj", "fixturPanel", root, kFixtureCardSize, kDepthFixture, 0.6f);
    GameObject& p = w.gameObject();
    Sprite& trophy = addWidget<Sprite>(scene, "fixCupSprite", &p, {0, 200, 0}, {90, 90}, kDepthFixture + 1);
    trophy.spriteName = "iconTrophy";
    cups.fixCupSprite = &trophy;
    caption(scene, p, "champCaption", {-300, 230, 0}, "CHAMPION", 24, kDepthFixture + 1, 200);
    cups.champLabel = &caption(scene, p, "champLabel", {-300, 195, 0}, "", 32, kDepthFixture + 1, 200);
    cups.champLabel->color = kTitleInk;
    caption(scene, p, "runnerupCaption", {300, 230, 0}, "RUNNER-UP", 24, kDepthFixture + 1, 200);
    cups.runnerupLabel = &caption(scene, p, "runnerupLabel", {300, 195, 0}, "", 32, kDepthFixture + 1, 200);

    buildBracket(scene, p, cups);
    cups.fiksturStartbuttonMatch1 = &fixtureButton(scene, p, "fiksturStartbuttonMatch1", 0, "PLAY SEMI-FINAL",
                                                   MainScriptOps::fiksturstartmatch1);
    cups.fiksturStartbuttonMatch2 = &fixtureButton(scene, p, "fiksturStartbuttonMatch2", 0, "PLAY THE FINAL",
                                                   MainScriptOps::fiksturstartmatch2);
    cups.getRewardButton = &claimButton(scene, p, "getRewardButton", 0,
                                        MainScriptOps::getRewardClaimTournament, cups.getRewardText);
    buildEndOfMatchPanel(scene, p, cups);
    // Unlike the other screens' close buttons this one is kept, so the component can reach it
    // later.
    cups.fiksturbackButton =
        &closeButton(scene, p, {470, 270, 0}, kDepthFixture + 1, MainScriptOps::fixturBack);
    cups.fixturPanel = &w.gameObject();
    hidden(w.gameObject());
}

// Without a yes text the note has a single centred OK button and yesOp is ignored, which is why
// such callers pass an empty one. With it, the two buttons stand at -130 and 130, and the NO
// button runs the close operation.
GameObject& note(Scene& scene, GameObject& root, const char* name, const char* text, const char* yes,
                 OperationName yesOp, OperationName close) {
    Widget& w =
        addPanel(scene, (std::string(name) + "Obj").c_str(), name, root, {600, 300}, kDepthNotes, 0.6f);
    GameObject& p = w.gameObject();
    Label& body = caption(scene, p, "noteText", {0, 50, 0}, text, 28, kDepthNotes + 1, 520);
    // addLabel sized the box for one line, 28 * 1.4 = 39.2 high, so wrapped text needs the taller
    // box set next.
    body.wrap = true;
    body.size.y = 110;
    if (yes)
        bindClick(addFaceButton(scene, "noteYes", &p, {-130, -90, 0}, {220, 70}, kDepthNotes + 1, yes),
                  yesOp);
    bindClick(addFaceButton(scene, "noteNo", &p, {yes ? 130.0f : 0.0f, -90, 0}, {220, 70}, kDepthNotes + 1,
                            yes ? "NO" : "OK"),
              close);
    hidden(w.gameObject());
    return p;
}

void buildNotes(Scene& scene, GameObject& root, Tournament& cups) {
    cups.needAmateurPanel = &note(scene, root, "needAmateurPanel", "Win the amateur cup first.", nullptr, {},
                                  MainScriptOps::amateurNeedClose);
    cups.needSeniorPanel = &note(scene, root, "needSeniorPanel", "Win the senior cup first.", nullptr, {},
                                 MainScriptOps::seniorNeedClose);
    cups.tournamentSurePanel =
        &note(scene, root, "tournamentSurePanel", "Leave the cup match? It counts as lost.", "LEAVE",
              MainScriptOps::tournamentSureQuitCloseLEAVEGAME, MainScriptOps::tournamentSureQuitClose);
    cups.youcantrestartPanel = &note(scene, root, "youcantrestartPanel", "A cup match cannot be restarted.",
                                     nullptr, {}, MainScriptOps::youCantRestartClose);
}

} // namespace

// Meant to run once: a second call would add another Tournament component and a second set of
// screens.
void buildTournamentScreens(Scene& scene, MainScript& main) {
    Tournament& cups = main.gameObject().addComponent<Tournament>();
    GameObject& root = scene.create("TournamentScreens");
    buildCupScreen(scene, root, cups);
    buildCountryScreen(scene, root, cups);
    buildFixture(scene, root, cups);
    buildNotes(scene, root, cups);
}

} // namespace ok
