// The settings switches, the camera choice and the menu panels: what each press stores and applies,
// and that the choices come back after a restart.
#include <gtest/gtest.h>

#include "match/match_fixture.hpp"
#include "platform/audio.hpp"

namespace ok::testing {
namespace {

// Presses the settings switches, the camera button and the menu panel operations, and checks what
// each one stores, applies and draws. This function adds the cameras and sound sources to the
// scene and hands them to MainScript. Both SetUp and restart build with it, and since the store
// outlives the scene, a second build acts as a restart of the game with the saved choices. Flags
// change at once while sprites and panels fade, so checks of the drawn or inactive state come
// after a wait in real time.
void addCamerasAndSounds(Scene& s) {
    MainScript& main = *s.findAny("MainObj")->getComponent<MainScript>();
    const Vec3 spots[] = {{10, 5, 0}, {20, 10, 0}, {8, 2, 0}};
    GameObject* cams[3];
    for (int i = 0; i < 3; ++i) {
        cams[i] = &s.create("cam" + std::to_string(i + 1));
        cams[i]->transform().setPosition(spots[i]);
        cams[i]->setActive(i == 0);
    }
    main.cam1_ = cams[0];
    main.cam2_ = cams[1];
    main.cam3_ = cams[2];
    main.soundSources_ = &s.create("soundSources");
    s.create("musicSource").addComponent<AudioSource>();
    GameObject& fx = s.create("effectSource");
    fx.setTag("effectSource");
    fx.addComponent<AudioSource>();
}

struct Settings : MatchScene {
    void SetUp() override { build(1, addCamerasAndSounds); }
    void restart() { build(1, addCamerasAndSounds); }
    void openSettings() {
        call(MainScriptOps::settingsMenuIn);
        realSeconds(0.2);
    }
    // A switch counts as on when its sprite is nearly opaque and has shrunk to its normal size.
    // The limits of 0.99 and 1.01 leave room for rounding at the end of the fade.
    bool drawnOn(const char* sprite) {
        Widget& w = widget(sprite);
        return w.alpha > 0.99f && w.transform().localScale().x < 1.01f;
    }
    // Looks at the enabled state of the component, which is how the sound switches take effect;
    // the object itself stays active.
    bool sourceOn(const char* name) { return object(name).getComponent<AudioSource>()->enabled(); }
};

TEST_F(Settings, EachSwitchStoresAppliesAndDrawsItsChoice) {
    openSettings();
    EXPECT_TRUE(main().settingsOpenFlag);
    call(MainScriptOps::musicToggleFunction);
    call(MainScriptOps::effectToggleFunction);
    call(MainScriptOps::twoButtonsToggleFunction);
    call(MainScriptOps::endlessToggleFunction);
    call(MainScriptOps::replaysToggleFunction);
    // Lets the sprites finish their change before drawnOn reads alpha and scale.
    realSeconds(0.2);
    // The stored values do not all point the same way. For music and effects 1 means off, for
    // endless 1 means on, and for two buttons 0 means that the two-button mode is on.
    EXPECT_EQ(store.getInt("musicToggleStatus"), 1);
    EXPECT_FALSE(sourceOn("musicSource"));
    EXPECT_FALSE(drawnOn("musicToggleSprite"));
    EXPECT_EQ(store.getInt("effectToggleStatus"), 1);
    EXPECT_FALSE(sourceOn("effectSource"));
    EXPECT_EQ(store.getInt("twoButtonsToggleStatus"), 0);
    EXPECT_FALSE(main().oneButtonMode);
    EXPECT_TRUE(drawnOn("twoButtonsToggleSprite"));
    EXPECT_EQ(store.getInt("endlessToggleStatus"), 1);
    // The limit changes with the switch itself, without a match being started.
    EXPECT_EQ(main().goalThreshold, 500);
    EXPECT_TRUE(main().replayMode);
    EXPECT_TRUE(drawnOn("replaysToggleSprite"));

    // Pressed again, each goes back.
    call(MainScriptOps::musicToggleFunction);
    call(MainScriptOps::twoButtonsToggleFunction);
    realSeconds(0.2);
    EXPECT_TRUE(sourceOn("musicSource"));
    EXPECT_TRUE(drawnOn("musicToggleSprite"));
    EXPECT_TRUE(main().oneButtonMode);
}

TEST_F(Settings, EveryChoiceSurvivesARestart) {
    openSettings();
    // Each operation is called once from the default state, so every choice ends up different from
    // its default and a lost one would show. ChangeCam moves from cam1 to cam2.
    for (OperationName op : {MainScriptOps::musicToggleFunction, MainScriptOps::effectToggleFunction,
                             MainScriptOps::twoButtonsToggleFunction, MainScriptOps::endlessToggleFunction,
                             MainScriptOps::replaysToggleFunction, MainScriptOps::ChangeCam})
        call(op);
    // The new scene starts with cam1 active and all sources enabled, so the states checked below
    // can only come from the store.
    restart();
    EXPECT_FALSE(sourceOn("musicSource"));
    EXPECT_FALSE(sourceOn("effectSource"));
    EXPECT_FALSE(main().oneButtonMode);
    EXPECT_TRUE(main().endlessMode);
    EXPECT_TRUE(main().replayMode);
    EXPECT_TRUE(object("cam2").activeSelf());
    EXPECT_FALSE(object("cam1").activeSelf());
    // A two-button match shows the two-button set.
    call(MainScriptOps::onePlayergo);
    realSeconds(0.2);
    EXPECT_TRUE(object("onePlayer_twoButtonsMode").activeSelf());
    EXPECT_FALSE(object("onePlayer_oneButtonMode").activeSelf());
}

TEST_F(Settings, TheCameraButtonCyclesThroughTheThreeCamerasAndTheListenerFollows) {
    const char* expected[] = {"cam2", "cam3", "cam1"};
    // The stored number is the camera's index from zero: the three presses store 1, 2 and 0, which
    // stand for cam2, cam3 and cam1.
    for (int press = 0; press < 3; ++press) {
        call(MainScriptOps::ChangeCam);
        EXPECT_EQ(store.getInt("currentCam_"), (press + 1) % 3);
        for (const char* cam : {"cam1", "cam2", "cam3"})
            EXPECT_EQ(object(cam).activeSelf(), std::string(cam) == expected[press]) << press << cam;
        // The cameras stand at three different positions, so this fails if the sound object stays
        // behind at an earlier one.
        EXPECT_EQ(object("soundSources").transform().position(),
                  object(expected[press]).transform().position());
    }
    store.setInt("currentCam_", 7); // nothing is changed by a value out of range
    call(MainScriptOps::ChangeCam);
    EXPECT_EQ(store.getInt("currentCam_"), 7);
    EXPECT_TRUE(object("cam1").activeSelf());
}

TEST_F(Settings, EscapeClosesTheSettingsAndItsButtonsStopTakingPresses) {
    openSettings();
    pressEscape();
    EXPECT_FALSE(main().settingsOpenFlag);
    EXPECT_FALSE(main().quitFlag) << "Escape closed the panel only";
    // The flag falls with the key press, but the panel object stays active until its fade is over.
    realSeconds(0.4);
    EXPECT_FALSE(object("SettingsPanel").activeSelf());
}

// Every panel of the table opens with its flag and closes to an inactive object after its fade.
struct PanelCase {
    const char* object;
    OperationName in, out;
    // A pointer to the member lets one loop check a different MainScript flag for each panel.
    bool MainScript::*flag;
};

TEST_F(Settings, EachMenuPanelOpensWithItsFlagAndSwitchesOffAfterClosing) {
    // Without a verified connection the multiplayer and rooms operations open the connection error
    // instead of their own panels.
    store.setString("netStatus_", "NetVerified");
    const PanelCase cases[] = {
        {"MultiplayerMenuPanel", MainScriptOps::MuliplayerMenuIn, MainScriptOps::MuliplayerMenuOut,
         &MainScript::multiplayerOpenFlag},
        {"LeaderBoardFullPanel", MainScriptOps::leaderBoardFullMenuIn, MainScriptOps::leaderBoardFullMenuOut,
         &MainScript::leaderBoardFullFlag},
        {"netProblemPanel", MainScriptOps::netProblemMenuIn, MainScriptOps::netProblemMenuOut,
         &MainScript::netProblemDetectFlag},
        {"firstConnectionErrorPanel", MainScriptOps::firstconnectionErrorFirstIn,
         MainScriptOps::firstconnectionErrorFirstOut, &MainScript::firstconnectionErrorOpenFlag},
        {"serverErrorPanel", MainScriptOps::serverErrorOccurredFirstIn,
         MainScriptOps::serverErrorOccurredFirstOut, &MainScript::serverErrorOccurred},
        {"RoomsPanel", MainScriptOps::openRoomsButtonIn, MainScriptOps::openRoomsButtonOutMulti,
         &MainScript::joinRoomFlag},
        {"StartMatchPanel", MainScriptOps::openStartMatchButtonIn, MainScriptOps::openStartMatchButtonOut,
         &MainScript::inMultiOppSearching},
        {"areyousureexitPanelObj", MainScriptOps::areyousureexitButtonIn,
         MainScriptOps::areyousureexitButtonOut, &MainScript::areyousureexitPanel},
        {"OnlineRootPanel", MainScriptOps::firstRegisterOpen, MainScriptOps::firstRegisterClose,
         &MainScript::firstRegistertoMultiplayer},
    };
    // All cases share one scene, so each panel is closed and checked as inactive before the next
    // one opens.
    for (const PanelCase& c : cases) {
        call(c.in);
        EXPECT_TRUE(main().*c.flag) << c.object;
        EXPECT_TRUE(object(c.object).activeSelf()) << c.object;
        // The opening fade gets time to finish, so that the closing starts from a fully open
        // panel.
        realSeconds(0.4);
        call(c.out);
        EXPECT_FALSE(main().*c.flag) << c.object;
        realSeconds(0.4);
        EXPECT_FALSE(object(c.object).activeSelf()) << c.object;
    }
}

TEST_F(Settings, TheOnlineAreaNeedsAVerifiedConnection) {
    // No connection status has been stored here, so both operations have to lead to the error
    // panel.
    for (OperationName open : {MainScriptOps::MuliplayerMenuIn, MainScriptOps::openRoomsButtonIn}) {
        call(open);
        EXPECT_TRUE(main().firstconnectionErrorOpenFlag) << open.text;
        // Closed after each attempt, so the flag seen in the second pass was raised by the second
        // operation.
        call(MainScriptOps::firstconnectionErrorFirstOut);
    }
    EXPECT_FALSE(main().multiplayerOpenFlag);
    EXPECT_FALSE(main().joinRoomFlag);
}

TEST_F(Settings, CancellingTheQuitConfirmationSwitchesItOffAfterItsFade) {
    // With no panel open, Escape asks for confirmation before quitting instead of closing
    // something.
    pressEscape();
    ASSERT_TRUE(main().quitFlag);
    call(MainScriptOps::quitBackFunction);
    EXPECT_FALSE(main().quitFlag);
    realSeconds(0.4);
    EXPECT_FALSE(object("quitPanelObj").activeSelf()) << "its invisible button would still take presses";
    // Works only if the cancel has cleared the flag and the switched-off object can be made active
    // again.
    pressEscape(); // opens it anew
    EXPECT_TRUE(main().quitFlag);
    EXPECT_TRUE(object("quitPanelObj").activeSelf());
}

} // namespace
} // namespace ok::testing
