/*
 * Builds the online area's widget trees in code and binds their buttons to operations by name.
 * Small helpers make one child object with one widget; the build functions assemble screens from
 * them, and buildOnlineRoot hangs those under an object that outlives scene loads, beside the
 * network components. Screens start inactive or transparent, and depth decides which covers which.
 * The league component and Match are handed pointers to widgets; for the rest no pointer is kept
 * here, so the object names are what later code can find them by. buildOnlineEntries is separate
 * because its buttons sit on the game scene's own end panel.
 */
#include "scene/online_ui.hpp"

#include <algorithm>
#include <string>

#include "assets/textures.hpp"
#include "league/globalWorldCup.hpp"
#include "league/league.hpp"
#include "match/match.hpp"
#include "online/ApiClass_.hpp"
#include "online/NetStatusWatch.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scene/ui_build.hpp"

namespace ok {

namespace {

// Above the match's own panels.
constexpr int kDepthOnline = 300;
// Has to stay above the highest depth used by the screens, which is kDepthOnline + 42 = 342 in the
// country chooser. The dialogs' shade sits one lower, at 399, and still covers everything there.
constexpr int kDepthDialogs = 400;
constexpr Vec2 kFull{1280, 720};
constexpr Vec2 kButton{260, 64};
constexpr Color kInk = Color::rgb(0x243447);
// Nearly opaque: the bright menu beneath would show through a lighter sheet and compete with it.
constexpr Color kPanelTint = Color::rgb(0x1b2a3a, 0.97f);
constexpr Color kGo = Color::rgb(0x55dd66);
constexpr Color kStop = Color::rgb(0xdd5555);
constexpr Color kHeading = Color::rgb(0xffd23f);
constexpr float kPreviewScale = 0.55f; // the search screen's figures beside the customise screen's

// Makes a child object holding one widget and returns the widget. The position is local to the
// parent, so moving a parent moves what was built on it. W needs size and depth members, which in
// practice means Widget or a type built on it.
template <class W>
W& add(Scene& scene, const std::string& name, GameObject& parent, Vec3 pos, Vec2 size, int depth) {
    GameObject& o = scene.create(name, &parent);
    o.transform().setLocalPosition(pos);
    W& w = o.addComponent<W>();
    w.size = size;
    w.depth = depth;
    return w;
}

// The box is one line high: 1.4 times the font size, so 40 gives 56. Callers with several lines of
// text turn on wrap or enlarge size.y afterwards, as the league's lists do.
Label& label(Scene& scene, const std::string& name, GameObject& parent, Vec3 pos, const std::string& text,
             float fontSize, int depth, float width = 600) {
    Label& l = add<Label>(scene, name, parent, pos, {width, fontSize * 1.4f}, depth);
    l.text = text;
    l.fontSize = fontSize;
    return l;
}

// The visible part is two children: a face at the button's own depth and a caption one above it.
// Callers therefore leave depth + 1 free for the caption, and anything meant to cover the button
// must be higher than that.
Button& button(Scene& scene, const std::string& name, GameObject& parent, Vec3 pos, const char* caption,
               OperationName operation, int depth, Vec2 size = kButton, Color face = Color::white()) {
    Button& b = add<Button>(scene, name, parent, pos, size, depth);
    Sprite& f = add<Sprite>(scene, "face", b.gameObject(), {}, size, depth);
    f.spriteName = "button";
    f.color = face;
    // Text size follows the button's height, so a 64 high button gets a caption of about 27 and a
    // 76 high one about 32. The width is the button's own, so a long caption has no more room than
    // the face.
    label(scene, "caption", b.gameObject(), {}, caption, size.y * 0.42f, depth + 1, size.x).color = kInk;
    // The operation is stored as text with an empty argument. A button that must pass a value
    // fills the second field itself, as the country chooser does with its country code.
    b.onClick.push_back({std::string(operation.text), {}});
    return b;
}

// A panel: a tinted sheet with its own alpha, hidden until its open operation shows it.
Widget& panel(Scene& scene, const std::string& name, GameObject& parent, Vec2 size, int depth,
              bool startHidden = true) {
    Sprite& p = add<Sprite>(scene, name, parent, {}, size, depth);
    p.spriteName = "white";
    p.color = kPanelTint;
    p.alpha = 0;
    p.blocksPresses = true; // the menu beneath takes no press through an open panel
    // Activity and alpha are separate switches: with startHidden false the object is active but
    // still at alpha 0. The three sign-in sheets use that, since the group around them is what
    // starts inactive.
    if (startHidden) p.gameObject().setActive(false);
    return p;
}

// A plain container (no sheet), fully visible.
Widget& group(Scene& scene, const std::string& name, GameObject& parent, float alpha = 1,
              bool active = true) {
    // Full canvas size and centred, so children placed in it use the same coordinates as they
    // would directly on the root.
    Widget& g = add<Widget>(scene, name, parent, {}, kFull, kDepthOnline);
    g.alpha = alpha;
    g.gameObject().setActive(active);
    return g;
}

// Two layers, also used for registration and logging in: an outer group that starts inactive and
// an inner sheet that is active but transparent. Showing the screen takes both steps, activating
// the group and raising the sheet's alpha.
void buildConnecting(Scene& scene, GameObject& root) {
    Widget& connectingPanel = group(scene, "ConnectingToserverPanel", root, 1, false);
    Widget& sheet =
        panel(scene, "ConnectingToserver", connectingPanel.gameObject(), kFull, kDepthOnline, false);
    label(scene, "connectServerLabel", sheet.gameObject(), {0, 20, 0}, "CONNECTING TO SERVER.  ", 40,
          kDepthOnline + 1);
    // Active from the start at alpha 0, so showing it takes an alpha change and no activation.
    label(scene, "connecttedServerLabel", sheet.gameObject(), {0, -40, 0}, "CONNECTED", 40, kDepthOnline + 1)
        .alpha = 0;
}

// Both OK faces stand at the same place, and both are created active. Whatever checks the typed
// name has to show one and hide the other.
void buildRegistration(Scene& scene, GameObject& root) {
    Widget& registerPanel = group(scene, "RegisterScreenPanel", root, 1, false);
    Widget& sheet = panel(scene, "RegisterScreen", registerPanel.gameObject(), kFull, kDepthOnline, false);
    GameObject& s = sheet.gameObject();
    label(scene, "registerTitle", s, {0, 220, 0}, "CHOOSE YOUR NICKNAME", 44, kDepthOnline + 1);
    label(scene, "statusregLabel_", s, {0, 150, 0}, "", 28, kDepthOnline + 1, 900);
    InputField& field = add<InputField>(scene, "nicknameField", s, {0, 60, 0}, {480, 70}, kDepthOnline + 1);
    field.placeholder = "Enter a Nickname";
    field.characterLimit = 32; // longer names show the red button rather than stop the typing
    // Submitting from the field runs the same operation as the green button. This binding does not
    // look at which OK face is showing, so the operation can also be reached while the red one is
    // up.
    field.onSubmit.push_back({std::string(ApiClass_Ops::tryRegisterUsername.text), {}});
    // One depth below the field itself, so that the backing stays behind the typed text.
    add<Sprite>(scene, "fieldBack", field.gameObject(), {}, {480, 70}, kDepthOnline).spriteName = "white";
    button(scene, "okButtonGreen", s, {0, -50, 0}, "OK", ApiClass_Ops::tryRegisterUsername, kDepthOnline + 1,
           kButton, kGo);
    // Shown instead while the field is empty or holds more than 16 characters: it presses nothing.
    Sprite& red = add<Sprite>(scene, "okButtonRed", s, {0, -50, 0}, kButton, kDepthOnline + 1);
    red.spriteName = "button";
    red.color = kStop;
    label(scene, "caption", red.gameObject(), {}, "OK", kButton.y * 0.42f, kDepthOnline + 2, kButton.x)
        .color = kInk;
    Widget& bar = add<Sprite>(scene, "validBar", s, {0, -150, 0}, {480, 56}, kDepthOnline + 1);
    bar.alpha = 0;
    label(scene, "validLabel", bar.gameObject(), {}, "CHECKING.", 30, kDepthOnline + 2).color = kInk;
    button(scene, "registerBack", s, {0, -260, 0}, "BACK", MainScriptOps::firstRegisterClose,
           kDepthOnline + 1);
}

void buildLoggingIn(Scene& scene, GameObject& root) {
    Widget& loggingPanel = group(scene, "LoggingScreenPanel", root, 1, false);
    Widget& sheet = panel(scene, "LoggingScreen", loggingPanel.gameObject(), kFull, kDepthOnline, false);
    label(scene, "ldslds", sheet.gameObject(), {}, "LOGGING IN.  ", 44, kDepthOnline + 1);
}

void buildMultiplayerMenu(Scene& scene, GameObject& root) {
    GameObject& m = panel(scene, "MultiplayerMenuPanel", root, kFull, kDepthOnline).gameObject();
    label(scene, "myNick", m, {-380, 250, 0}, "", 40, kDepthOnline + 1);
    const char* stats[] = {"myWinCount", "myLossCount", "myinfoPoint", "myinfoRanking", "whichSeason"};
    // Five rows, 45 apart, run from 190 down to 10. The loop leaves y at -35, and the days-left
    // caption and value below use that as the sixth row; adding a stat moves them down by itself.
    float y = 190;
    for (const char* name : stats) {
        label(scene, name, m, {-380, y, 0}, "", 28, kDepthOnline + 1, 400);
        y -= 45;
    }
    // The days left arrive as a bare number: their caption stands beside them.
    label(scene, "daysLeftCaption", m, {-420, y, 0}, "DAYS LEFT:", 28, kDepthOnline + 1, 240);
    label(scene, "howManyDaysLeft", m, {-290, y, 0}, "", 28, kDepthOnline + 1, 100);
    label(scene, "shortBoardTitle", m, {300, 260, 0}, "TOP 7", 32, kDepthOnline + 1);
    for (int r = 0; r < 7; ++r) {
        // Seven rows from 210 down to -60. The row index is also the name's suffix, nick_0 to
        // nick_6 and puan_0 to puan_6, so a nickname and its points share a number.
        const float rowY = 210 - 45.0f * r;
        label(scene, "nick_" + std::to_string(r), m, {220, rowY, 0}, "", 26, kDepthOnline + 1, 300);
        label(scene, "puan_" + std::to_string(r), m, {460, rowY, 0}, "", 26, kDepthOnline + 1, 140);
    }
    // The four bottom buttons stand 290 apart and are 260 wide, which leaves gaps of 30. A fifth
    // would not fit without narrowing them.
    button(scene, "roomsButton", m, {-450, -250, 0}, "ROOMS", MainScriptOps::openRoomsButtonIn,
           kDepthOnline + 1);
    button(scene, "leaderboardButton", m, {-160, -250, 0}, "LEADERBOARD",
           MainScriptOps::openBigLeaderBoardButtonIn, kDepthOnline + 1);
    button(scene, "leagueButton", m, {130, -250, 0}, "LEAGUE", globalWorldCupOps::openWorldCupPanel,
           kDepthOnline + 1);
    button(scene, "multiplayerBack", m, {420, -250, 0}, "BACK", MainScriptOps::MuliplayerMenuOut,
           kDepthOnline + 1);
}

void buildRooms(Scene& scene, GameObject& root) {
    GameObject& p = panel(scene, "RoomsPanel", root, kFull, kDepthOnline + 10).gameObject();
    // Runs in step with captions below: index i picks both the operation and its text, so a
    // reordering must be made in both arrays. Object names count from 1, so index 0 becomes
    // roomButton_1.
    const OperationName rooms[] = {ApiClass_Ops::mpRoom_1, ApiClass_Ops::mpRoom_2, ApiClass_Ops::mpRoom_3};
    const char* captions[] = {"ROOM 1  (100)", "ROOM 2  (350)", "ROOM 3  (1000)"};
    constexpr Vec2 kRoomButton{340, 76};
    for (int i = 0; i < 3; ++i) {
        // Gives -380, 0 and 380; with buttons 340 wide the gaps are 40.
        const float x = -380.0f + 380.0f * i;
        button(scene, "roomButton_" + std::to_string(i + 1), p, {x, 40, 0}, captions[i], rooms[i],
               kDepthOnline + 11, kRoomButton);
        label(scene, "ONLINECOUNT_" + std::to_string(i + 1), p, {x, -40, 0}, "0 Online", 28,
              kDepthOnline + 11, 300);
    }
    button(scene, "roomsBack", p, {0, -250, 0}, "BACK", MainScriptOps::openRoomsButtonOut, kDepthOnline + 11);
}

// Ten depths above the rooms panel, so the search covers it. The status line and the name and rank
// labels are each a pair of separate labels, the text and its shadow with an S at the end of the
// name. A change of text has to be written to both or the shadow shows the old one.
void buildSearch(Scene& scene, GameObject& root) {
    GameObject& p = panel(scene, "StartMatchPanel", root, kFull, kDepthOnline + 20).gameObject();
    add<Sprite>(scene, "startingMultiplayerMatchBackground_", p, {}, {1100, 560}, kDepthOnline + 20)
        .spriteName = "white";
    for (const char* team : {"Blue", "Red"}) {
        // Mirrors the layout about the centre: Blue gets -1 and Red 1. Blue's texts are centred on
        // -320, its keeper stands at -405 and its forward at -235; Red has the same values with
        // positive signs.
        const float side = std::string(team) == "Blue" ? -1.0f : 1.0f;
        const float x = 320 * side;
        for (const char* suffix : {"S", ""}) {
            // The first character tells the two passes apart: the S is non-zero and means the
            // shadow, the empty suffix is zero and means the text. The shadow is moved by 2, -2
            // and sits at depth 321, just under the text at 322.
            const Vec3 shadow = *suffix ? Vec3{2, -2, 0} : Vec3{};
            label(scene, std::string(team) + "NickSearchingPlayer_mp" + suffix, p, Vec3{x, 220, 0} + shadow,
                  "", 40, kDepthOnline + 21 + (*suffix ? 0 : 1), 400)
                .color = *suffix ? Color::rgb(0x000000, 0.5f) : Color::white();
            label(scene, std::string(team) + "Rank_mp" + suffix, p, Vec3{x, 168, 0} + shadow, "", 30,
                  kDepthOnline + 21 + (*suffix ? 0 : 1), 400)
                .color = *suffix ? Color::rgb(0x000000, 0.5f) : Color::white();
        }
        // Each team's keeper stands nearer its own end of the screen, its forward nearer the middle.
        for (auto [player, offset] : {std::pair{"1", 85.0f}, std::pair{"2", -85.0f}})
            hidden(addFigure(scene, p, ("mp" + std::string(team) + "Player" + player + "Dummy").c_str(),
                             {x + offset * side, 20, 0}, kPreviewScale, kDepthOnline + 22));
    }
    label(scene, "searchingPlayer_mpS", p, {2, -167, 0}, "", 40, kDepthOnline + 21).color =
        Color::rgb(0x000000, 0.5f);
    label(scene, "searchingPlayer_mp", p, {0, -165, 0}, "", 40, kDepthOnline + 22);
    button(scene, "searchCancelButton", p, {0, -250, 0}, "CANCEL", ApiClass_Ops::cancelSearch,
           kDepthOnline + 22);
}

void buildFullBoard(Scene& scene, GameObject& root) {
    GameObject& p = panel(scene, "LeaderBoardFullPanel", root, kFull, kDepthOnline + 10).gameObject();
    label(scene, "LPage", p, {0, 322, 0}, "", 32, kDepthOnline + 11);
    // One table drives the headings and the rows, so they stay aligned. The boxes do not overlap:
    // NICKNAME, for example, covers -340 to 20 and POINTS begins at 50. The stem is also the start
    // of the object names, so row 3 of the WIN column is LWobjs3.
    const struct {
        const char* stem;
        const char* heading;
        float x;
        float width;
    } columns[] = {{"Lobjs", "RANK", -420, 120},
                   {"LNobjs", "NICKNAME", -160, 360},
                   {"LSobjs", "POINTS", 120, 140},
                   {"LWobjs", "WIN", 280, 120},
                   {"LLobjs", "LOSS", 420, 120}};
    for (const auto& c : columns)
        label(scene, std::string(c.stem) + "Heading", p, {c.x, 282, 0}, c.heading, 22, kDepthOnline + 11,
              c.width)
            .color = kHeading;
    // Ten rows, 46 apart, from 240 down to -174, which keeps them clear of the paging buttons at
    // -300.
    for (int r = 0; r < 10; ++r)
        for (const auto& c : columns)
            label(scene, c.stem + std::to_string(r), p, {c.x, 240 - 46.0f * r, 0}, "", 26, kDepthOnline + 11,
                  c.width);
    button(scene, "boardPrev", p, {-320, -300, 0}, "PREV", ApiClass_Ops::LeaderBoardFullStartPrev,
           kDepthOnline + 11);
    button(scene, "boardClose", p, {0, -300, 0}, "CLOSE", MainScriptOps::openBigLeaderBoardButtonOut,
           kDepthOnline + 11);
    button(scene, "boardNext", p, {320, -300, 0}, "NEXT", ApiClass_Ops::LeaderBoardFullStartNext,
           kDepthOnline + 11);
}

// A dialog's card over a dimmed screen: the shade takes every press outside the card, so nothing beneath
// reacts while the dialog waits for its button.
GameObject& dialogCard(Scene& scene, const char* name, GameObject& root, Vec2 size) {
    GameObject& card = panel(scene, name, root, size, kDepthDialogs).gameObject();
    // A child of the card, so it appears and goes with it, yet one depth lower so that it lies
    // behind the card. It covers the whole canvas because the card is centred on the root.
    Sprite& shade = add<Sprite>(scene, "shade", card, {}, kFull, kDepthDialogs - 1);
    shade.spriteName = "white";
    shade.color = Color::rgb(0x000000, 0.45f);
    shade.blocksPresses = true;
    return card;
}

// A dialog with a message line and one button.
GameObject& dialog(Scene& scene, const char* name, GameObject& root, const char* text, const char* caption,
                   OperationName operation) {
    // The text and button objects take the dialog's name as a prefix, for example
    // insuffGoldPanelText, which keeps the names of the several dialogs apart.
    GameObject& p = dialogCard(scene, name, root, {760, 320});
    label(scene, std::string(name) + "Text", p, {0, 60, 0}, text, 30, kDepthDialogs + 1, 700).wrap = true;
    button(scene, std::string(name) + "Button", p, {0, -90, 0}, caption, operation, kDepthDialogs + 1);
    return p;
}

void buildDialogs(Scene& scene, GameObject& root) {
    dialog(scene, "serverErrorPanel", root, "A server error occurred. Please try again later.", "OK",
           MainScriptOps::serverErrorOccurredFirstOut);
    dialog(scene, "firstConnectionErrorPanel", root, "No connection to the server. Check your network.", "OK",
           MainScriptOps::firstconnectionErrorFirstOut);
    dialog(scene, "insuffGoldPanel", root, "Not enough gold for this room.", "OK",
           MainScriptOps::insuffGoldClose);

    GameObject& net = dialogCard(scene, "netProblemPanel", root, {800, 360});
    label(scene, "netProblemDetectedLabel", net, {0, 90, 0}, "", 28, kDepthDialogs + 1, 760).wrap = true;
    label(scene, "netProblemDetectedCounter", net, {0, 10, 0}, "", 48, kDepthDialogs + 1);
    // Its box spans 39 to 81 and cuts into the message's, about 70 to 110, so the two read clearly
    // only when one of them is empty. All the texts here start empty.
    label(scene, "netProblemResultLabel", net, {0, 60, 0}, "", 30, kDepthDialogs + 1, 760);
    button(scene, "netProblemDetectedBackButton", net, {0, -110, 0}, "BACK", ApiClass_Ops::netProblemLeave,
           kDepthDialogs + 1);

    GameObject& rematch = dialogCard(scene, "RematchRequestPanel", root, {800, 360});
    label(scene, "RematchRequestLabel", rematch, {0, 90, 0}, "", 30, kDepthDialogs + 1, 760);
    label(scene, "RematchRequestCounter", rematch, {0, 10, 0}, "", 48, kDepthDialogs + 1);
    // Same layout as the network dialog: this line overlaps the request label above it, so one
    // should be cleared when the other is filled.
    label(scene, "RematchResultLabel", rematch, {0, 60, 0}, "", 28, kDepthDialogs + 1, 760);
    button(scene, "RematchRequestBackButton", rematch, {0, -110, 0}, "BACK",
           ApiClass_Ops::RematchRequestCanceledButton, kDepthDialogs + 1);
}

void buildLeague(Scene& scene, GameObject& root) {
    // Always active, so the league component starts with the scene; its panels show when opened.
    GameObject& holder = group(scene, "WorldCupRoot", root).gameObject();
    // None of the widget pointers is set when this returns; they are filled in one by one below.
    // Code that runs while the component is being added must not use them.
    globalWorldCup& cup = holder.addComponent<globalWorldCup>();
    Widget& main = panel(scene, "worldCupMainPanel", holder, kFull, kDepthOnline + 30);
    cup.worldCupMainPanel = &main;
    GameObject& m = main.gameObject();
    cup.yourStatusBar =
        &label(scene, "yourStatusBar", m, {0, 300, 0}, "Choose Your Team !", 30, kDepthOnline + 31, 900);
    cup.top10List = &label(scene, "top10List", m, {-420, 60, 0}, "", 24, kDepthOnline + 31, 360);
    // The default box would be a single line, about 34 high, so it is enlarged to take the whole
    // list.
    cup.top10List->size.y = 400;
    cup.top10List->align = Label::Align::Left;

    Widget& match =
        add<Widget>(scene, "currentMatchMenuWidget", m, {120, 170, 0}, {600, 160}, kDepthOnline + 31);
    // Starts transparent but active. The flags, names and time are its children, so the block is
    // placed and handled as one.
    match.alpha = 0;
    cup.currentMatchMenuWidget = &match;
    cup.currentCountryFlag = &add<Sprite>(scene, "currentCountryFlag", match.gameObject(), {-200, 20, 0},
                                          {kFlagWidth * 0.8f, kFlagHeight * 0.8f}, kDepthOnline + 32);
    cup.opponentCountryFlag = &add<Sprite>(scene, "opponentCountryFlag", match.gameObject(), {200, 20, 0},
                                           {kFlagWidth * 0.8f, kFlagHeight * 0.8f}, kDepthOnline + 32);
    cup.currentCountryName = &label(scene, "currentCountryName", match.gameObject(), {-200, -50, 0}, "", 26,
                                    kDepthOnline + 32, 200);
    cup.opponentCountryName = &label(scene, "opponentCountryName", match.gameObject(), {200, -50, 0}, "", 26,
                                     kDepthOnline + 32, 200);
    cup.currentMatchTimeonMenu = &label(scene, "currentMatchTimeonMenu", match.gameObject(), {0, -20, 0}, "",
                                        22, kDepthOnline + 32, 300);
    cup.currentMatchTimeonMenu->wrap = true;

    cup.featuresWidget =
        &add<Widget>(scene, "featuresWidget", m, {200, -60, 0}, {600, 240}, kDepthOnline + 31);
    label(scene, "featuresText", cup.featuresWidget->gameObject(), {},
          "Join a country, play its match of the day!", 24, kDepthOnline + 32, 560)
        .wrap = true;
    // Takes exactly the same place and size as featuresWidget. That one starts visible and this
    // one transparent, so they are meant to be swapped, never shown together.
    Widget& fixture =
        add<Widget>(scene, "fullFixtureWidget", m, {200, -60, 0}, {600, 240}, kDepthOnline + 31);
    fixture.alpha = 0;
    cup.fullFixtureWidget = &fixture;
    cup.tableLabel =
        &label(scene, "Table", fixture.gameObject(), {-80, 0, 0}, "", 16, kDepthOnline + 32, 400);
    // Table and Points are two labels side by side that must read as one table. They share font
    // size and height so that their lines match, so change either value in both.
    cup.tableLabel->size.y = 240;
    cup.pointsLabel =
        &label(scene, "Points", fixture.gameObject(), {220, 0, 0}, "", 16, kDepthOnline + 32, 100);
    cup.pointsLabel->size.y = 240;

    // Shared by the five bottom buttons, which stand 240 apart and are 220 wide. Pointers to all
    // five are kept on the component, unlike the close button's.
    const float y = -290;
    cup.yourCountryButton = &button(scene, "yourCountryButton", m, {-500, y, 0}, "COUNTRY",
                                    globalWorldCupOps::chooseCountryPanelOpen, kDepthOnline + 31, {220, 60});
    cup.joinToCupButton = &button(scene, "joinToCupButton", m, {-260, y, 0}, "JOIN",
                                  globalWorldCupOps::joinToCup, kDepthOnline + 31, {220, 60});
    cup.leaveToCupButton = &button(scene, "leaveToCupButton", m, {-20, y, 0}, "LEAVE",
                                   globalWorldCupOps::leaveToCup, kDepthOnline + 31, {220, 60});
    cup.refreshButton = &button(scene, "refreshButton", m, {220, y, 0}, "REFRESH",
                                globalWorldCupOps::refreshAllLists, kDepthOnline + 31, {220, 60});
    cup.playTodayButton = &button(scene, "playTodayButton", m, {460, y, 0}, "PLAY TODAY",
                                  globalWorldCupOps::playTodayMatch, kDepthOnline + 31, {220, 60});
    button(scene, "worldCupClose", m, {560, 310, 0}, "X", globalWorldCupOps::closeWorldCupPanel,
           kDepthOnline + 31, {70, 60});

    // Ten depths above the main panel, whose contents reach + 32, so the chooser covers it
    // completely while open.
    Widget& chooser = panel(scene, "chooseCountryPanel", holder, kFull, kDepthOnline + 40);
    cup.chooseCountryPanel = &chooser;
    const std::vector<std::string>& codes = leagueCountries();
    for (size_t i = 0; i < globalWorldCup::kCountries; ++i) {
        // Eight columns, 150 apart; the remainder gives the column and the whole division the row.
        // Index 10 is column 2 of row 1, at x -225 and y 155.
        const float x = -525.0f + 150.0f * static_cast<float>(i % 8);
        const float yy = 250.0f - 95.0f * static_cast<float>(i / 8);
        // The number of buttons is fixed by kCountries, not by the list. With a shorter list the
        // surplus buttons get an empty code as caption, flag and argument; with a longer one the
        // extra codes get no button.
        const std::string code = i < codes.size() ? codes[i] : "";
        Button& b = add<Button>(scene, code.empty() ? "countryButton" : code, chooser.gameObject(),
                                {x, yy, 0}, {140, 88}, kDepthOnline + 41);
        Sprite& flag = add<Sprite>(scene, "Sprite", b.gameObject(), {0, 12, 0}, {96, 64}, kDepthOnline + 41);
        flag.spriteName = code;
        label(scene, "CountryName", b.gameObject(), {0, -34, 0}, code, 20, kDepthOnline + 42, 140);
        // All the country buttons run the same operation, and the code passed as argument tells it
        // which one was pressed.
        b.onClick.push_back({std::string(globalWorldCupOps::chooseCountry.text), code});
        // Added in the list's order, so countryButtons[i] belongs to codes[i].
        cup.countryButtons.push_back(&b);
    }
    button(scene, "chooseCountryClose", chooser.gameObject(), {0, -320, 0}, "CLOSE",
           globalWorldCupOps::chooseCountryPanelClose, kDepthOnline + 41);

    // Over the pitch during the day's match: both countries' flags beside the score.
    Widget& badge = add<Widget>(scene, "leagueMatchBadge", holder, {0, 300, 0}, {520, 70}, kDepthOnline - 50);
    // Hangs on the holder rather than on the main panel, so it can show over the pitch while that
    // panel is closed. Its depths, 250 and 251, lie below the online panels, which therefore cover
    // it when open.
    badge.gameObject().setActive(false);
    cup.leagueMatchBadge = &badge;
    cup.badgeOwnFlag =
        &add<Sprite>(scene, "badgeOwnFlag", badge.gameObject(), {-220, 0, 0}, {72, 48}, kDepthOnline - 49);
    cup.badgeOpponentFlag = &add<Sprite>(scene, "badgeOpponentFlag", badge.gameObject(), {220, 0, 0},
                                         {72, 48}, kDepthOnline - 49);
    // The 320 wide box ends at 160 on both sides, 24 short of the flags' inner edges at 184.
    cup.badgeLabel = &label(scene, "badgeLabel", badge.gameObject(), {}, "", 28, kDepthOnline - 49, 320);
}

} // namespace

void buildOnlineRoot(Scene& scene) {
    Engine& engine = scene.engine();
    // The engine's current scene is still the outgoing one here, while the parameter is the one
    // being built. On the first load there is no current scene, so hasScene() must be asked first.
    if (engine.hasScene() && engine.scene().findAny("Online Root")) return;
    GameObject& root = scene.create("Online Root");
    // Both components sit on the root, which stays active, and not on the area below, which starts
    // inactive. Opening and closing panels therefore does not switch them off.
    root.addComponent<NetStatusWatch>();
    root.addComponent<ApiClass_>();
    // Holds just the three sign-in screens, so showing one also means activating this group. The
    // remaining screens hang directly on the root and do not depend on it.
    GameObject& area = group(scene, "OnlineRootPanel", root, 1, false).gameObject();
    buildConnecting(scene, area);
    buildRegistration(scene, area);
    buildLoggingIn(scene, area);
    buildMultiplayerMenu(scene, root);
    buildRooms(scene, root);
    buildSearch(scene, root);
    buildFullBoard(scene, root);
    buildDialogs(scene, root);
    buildLeague(scene, root);
    // The check at the top relies on this. Without it, the next load would still find the root in
    // the outgoing scene, build nothing, and then lose it together with that scene.
    engine.keepAcrossLoads(root);
}

void buildOnlineEntries(Scene& scene) {
    // When the end panel does not exist yet, this adds nothing and reports nothing, so a wrong
    // call order shows up only as missing buttons.
    if (GameObject* end = scene.findAny("MultiEndGamePanel")) {
        const int depth = 54; // over the end panel's labels, under the adverts shown at the end
        button(scene, "multiNextMatchButton", *end, {-300, -220, 0}, "NEXT MATCH",
               MainScriptOps::MultiGoNextMatch, depth);
        Button& rematch = button(scene, "RematchRequestButton", *end, {0, -220, 0}, "REMATCH",
                                 MainScriptOps::RematchRequestMenuIn, depth);
        // Match gets the button's object so that it can reach it directly. If MainObj or its Match
        // is missing, the button is still built and works by its operation name, but Match is not
        // told of it.
        if (GameObject* main = scene.findAny("MainObj"))
            if (auto* match = main->getComponent<Match>())
                match->RematchRequestButton = &rematch.gameObject();
        button(scene, "multiMenuButton", *end, {300, -220, 0}, "MENU", MainScriptOps::MultiEnds_OutFunction,
               depth);
    }
}

} // namespace ok
