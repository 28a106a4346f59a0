// Game pads in the game: each pad plays its team's button, Start pauses, B is the back key, and the
// d-pad with a face button works the menus. Pads are fed through the engine's input as the window
// feeds them.
#include <gtest/gtest.h>

#include "match/match.hpp"
#include "match/match_fixture.hpp"
#include "platform/input.hpp"

namespace ok::testing {
namespace {

struct Pads : MatchScene {
    void SetUp() override {
        MatchScene::SetUp();
        UiInput::ensure(scene());
    }
    UiInput& ui() { return UiInput::ensure(scene()); }
    void padDown(int slot, PadButton b) {
        engine().input().padPressed(slot, b);
        frames(1);
    }
    void padUp(int slot, PadButton b) {
        engine().input().padReleased(slot, b);
        frames(1);
    }
    void padTap(int slot, PadButton b) {
        padDown(slot, b);
        padUp(slot, b);
    }
    std::string focusName() {
        Button* f = ui().padFocus();
        return f ? f->gameObject().name() : "none";
    }
};

struct TeamCase {
    const char* name;
    OperationName start;
    bool oneButton;
    int slot;
    const char* pressed; // the forward the pad's face button plays, or null
};

void PrintTo(const TeamCase& c, std::ostream* os) {
    *os << c.name;
}

struct PadTeams : Pads, ::testing::WithParamInterface<TeamCase> {};

// A face button held and let go is one press and one release of the pad's forward, no other's.
TEST_P(PadTeams, EachPadPlaysItsTeamsButton) {
    const TeamCase& c = GetParam();
    main().oneButtonMode = c.oneButton;
    call(c.start);
    seconds(1);
    padDown(c.slot, PadButton::Face);
    seconds(0.3);
    padUp(c.slot, PadButton::Face);
    for (const char* forward : {"BluePlayer2", "RedPlayer2"}) {
        const bool played = c.pressed && std::string(c.pressed) == forward;
        EXPECT_EQ(recorder(forward).presses(), played ? 1 : 0) << forward;
        EXPECT_EQ(recorder(forward).releases(), played ? 1 : 0) << forward;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadTeams,
    ::testing::Values(TeamCase{"twoPlayersBlue", MainScriptOps::twoPlayersgo, true, 0, "BluePlayer2"},
                      TeamCase{"twoPlayersRed", MainScriptOps::twoPlayersgo, true, 1, "RedPlayer2"},
                      TeamCase{"twoButtonsBlue", MainScriptOps::twoPlayersgo, false, 0, "BluePlayer2"},
                      TeamCase{"twoButtonsRed", MainScriptOps::twoPlayersgo, false, 1, "RedPlayer2"},
                      TeamCase{"onePlayer", MainScriptOps::onePlayergo, true, 0, "BluePlayer2"},
                      TeamCase{"onePlayerSecondPad", MainScriptOps::onePlayergo, true, 1, nullptr},
                      TeamCase{"cpuVsCpu", MainScriptOps::cpuvscpuPlayersgo, true, 0, nullptr}));

// In play the pads play: no focus shows, so the second pad of a one-player match clicks nothing (the
// pause button least of all); its Start still pauses.
TEST_F(Pads, InPlayThereIsNoFocusForAPadWithoutATeam) {
    padTap(0, PadButton::Down);
    ASSERT_EQ(focusName(), "onePlayerButton");
    call(MainScriptOps::onePlayergo);
    seconds(1);
    EXPECT_EQ(focusName(), "none");
    padTap(1, PadButton::Face);
    padTap(1, PadButton::Face);
    EXPECT_EQ(focusName(), "none");
    EXPECT_FALSE(main().stoppedFlag);
    padTap(1, PadButton::Start);
    EXPECT_TRUE(main().stoppedFlag);
}

TEST_F(Pads, APadPulledOutWhileHeldLetsGoOfItsForward) {
    call(MainScriptOps::twoPlayersgo);
    seconds(1);
    padDown(0, PadButton::Face);
    padDown(1, PadButton::Face);
    ASSERT_TRUE(controller("BluePlayer2").isShootingNow);
    engine().input().padUnplugged(0);
    frames(2);
    EXPECT_FALSE(controller("BluePlayer2").isShootingNow);
    EXPECT_EQ(recorder("BluePlayer2").releases(), 1);
    EXPECT_TRUE(controller("RedPlayer2").isShootingNow) << "the other pad still holds red";
}

TEST_F(Pads, StartPausesAndResumesAMatchAndDoesNothingInTheMenu) {
    padTap(0, PadButton::Start);
    EXPECT_FALSE(main().quitFlag);
    EXPECT_FALSE(main().stoppedFlag);
    call(MainScriptOps::twoPlayersgo);
    seconds(1);
    padTap(1, PadButton::Start);
    EXPECT_TRUE(main().stoppedFlag);
    EXPECT_FLOAT_EQ(timeScale(), 0);
    padTap(0, PadButton::Start);
    EXPECT_FALSE(main().stoppedFlag);
    EXPECT_FLOAT_EQ(timeScale(), main()._timeScale);
}

TEST_F(Pads, BIsTheBackKey) {
    call(MainScriptOps::settingsMenuIn);
    ASSERT_TRUE(main().settingsOpenFlag);
    padTap(0, PadButton::B);
    EXPECT_FALSE(main().settingsOpenFlag);
    padTap(0, PadButton::B);
    EXPECT_TRUE(main().quitFlag) << "in the menu it asks before quitting";
    call(MainScriptOps::quitBackFunction);
    call(MainScriptOps::twoPlayersgo);
    seconds(1);
    padTap(1, PadButton::B);
    EXPECT_TRUE(main().stoppedFlag) << "in a match it pauses";
}

// The menu's mode buttons stand in two columns, the settings gear in the top right corner.
TEST_F(Pads, TheDpadAndAFaceButtonOpenTheSettingsFromTheMenu) {
    padTap(0, PadButton::Down);
    EXPECT_EQ(focusName(), "onePlayerButton");
    padTap(0, PadButton::Right);
    EXPECT_EQ(focusName(), "tournamentButton");
    padTap(0, PadButton::Right);
    EXPECT_EQ(focusName(), "settingsButton");
    padTap(0, PadButton::Face);
    EXPECT_TRUE(main().settingsOpenFlag);
    realSeconds(0.6);
    EXPECT_EQ(focusName(), "switchButton") << "the settings panel's first switch";
}

// Paused, the kick buttons lie under the pause panel: a face press works the panel instead.
TEST_F(Pads, PausedAFaceButtonWorksThePausePanel) {
    call(MainScriptOps::twoPlayersgo);
    seconds(1);
    padTap(0, PadButton::Start);
    realSeconds(0.6);
    padTap(0, PadButton::Face);
    EXPECT_EQ(focusName(), "resumeButton");
    EXPECT_EQ(recorder("BluePlayer2").presses(), 0);
    padTap(0, PadButton::Face);
    EXPECT_FALSE(main().stoppedFlag);
    realSeconds(0.6);
    padDown(0, PadButton::Face);
    EXPECT_EQ(recorder("BluePlayer2").presses(), 1) << "back in play the pad plays blue again";
}

} // namespace
} // namespace ok::testing
