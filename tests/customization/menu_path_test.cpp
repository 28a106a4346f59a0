// The way from the main menu to a match: customise screen, match settings, start; the labels and
// arrows each path sets; the match-settings choices; the way back.
#include <gtest/gtest.h>

#include "customization/customization_fixture.hpp"

namespace ok::testing {
namespace {

// Menu -> customise -> ready -> match settings -> start, as the buttons do it.
struct MenuPathCase {
    const char* name;
    // Pressed first; every later step is the same for the three modes, so the differences checked
    // after the start come from this choice alone.
    OperationName open;
    // One of the three is true in each row. They are compared with the main script's own flags
    // after the start, so a mode that also left another mode's flag set would fail.
    bool onePlayer, twoPlayers, cpuVsCpu;
    const char* blueLabel;
    const char* redLabel;
    // The blue arrow is arrowIcons[2] and the red one arrowIcons[0]. An arrow is expected over a
    // side a person plays: blue only against the computer, both for two players, neither when the
    // computer plays itself.
    bool blueArrows, redArrows;
};

class MenuPath : public CustomizeScene, public ::testing::WithParamInterface<MenuPathCase> {};

// Drives the whole round trip through the button operations, with game time run between them. The
// checks look at the main script's flags and at the visible panels, since a flag may change while
// its panel stays up.
TEST_P(MenuPath, StartsTheModeWithItsLabelsAndArrows) {
    const MenuPathCase& c = GetParam();
    call(c.open);
    frames(10);
    // True in all three modes while the customise screen is open, the one-player path included, so
    // it marks the screen and not the red side's tab.
    EXPECT_TRUE(main().redCostimizeEnable);
    EXPECT_TRUE(shown("blueCustPanel"));
    call(MainMenuScriptOps::readyToGoMatchSettingsScreen);
    // Gives the change of panels time to finish before visibility is checked; the same wait
    // follows the start below.
    seconds(0.5);
    EXPECT_FALSE(shown("blueCustPanel"));
    EXPECT_TRUE(main().matchSettingsEnable);
    EXPECT_TRUE(shown("MatchSettingsPanel"));
    call(MainMenuScriptOps::StartAfterMatchSettings);
    call(MainMenuScriptOps::StartAfterMatchSettings); // a second press within 1.5 s is ignored
    seconds(0.5);
    EXPECT_EQ(main()._1player, c.onePlayer);
    EXPECT_EQ(main()._2players, c.twoPlayers);
    EXPECT_EQ(main()._cpuvscpumode, c.cpuVsCpu);
    EXPECT_TRUE(ball().goalEnable);
    EXPECT_FALSE(main().matchSettingsEnable);
    EXPECT_FALSE(shown("MatchSettingsPanel"));
    EXPECT_FALSE(shown("MainMenuContent")) << "the menu's buttons must not take presses in a match";
    EXPECT_EQ(text("playerinfo_Blue"), c.blueLabel);
    EXPECT_EQ(text("playerinfo_Red"), c.redLabel);
    const auto& arrows = main().arrowIcons;
    EXPECT_EQ(arrows[2]->activeSelf(), c.blueArrows);
    EXPECT_EQ(arrows[0]->activeSelf(), c.redArrows);
    // With the 0.5 s already run since the start this makes 6 s, past the 5.25 s the arrows stay.
    // The check above fell at 0.5 s, well inside that time.
    seconds(5.5);
    EXPECT_FALSE(arrows[2]->activeSelf() || arrows[0]->activeSelf()) << "arrows stay 5.25 s";

    call(MainScriptOps::stopFunction);
    call(MainScriptOps::returnMenuinGame);
    seconds(0.6);
    EXPECT_TRUE(shown("MainMenuContent"));
    // Being active is not enough: the button panel must also be back at full opacity 0.6 s after
    // the return.
    EXPECT_NEAR(widget("MainMenuButtonsPanel").alpha, 1, 1e-4);
}

// The last argument builds the test names from the name field, so that field must be unique and
// hold only letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Modes, MenuPath,
                         ::testing::Values(MenuPathCase{"OnePlayer", MainMenuScriptOps::onePlayerStart, true,
                                                        false, false, "YOU", "CPU", true, false},
                                           MenuPathCase{"TwoPlayers", MainMenuScriptOps::twoPlayerStart,
                                                        false, true, false, "BLUE TEAM", "RED TEAM", true,
                                                        true},
                                           MenuPathCase{"CpuVsCpu", MainMenuScriptOps::cpuvscpuPlayerStart,
                                                        false, false, true, "CPU", "CPU", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the two-player path because its customise screen shows the red tab, which the one-player
// screen hides. Seeing that tab after going back proves that the path was remembered, not just
// that some customise screen opened.
TEST_F(CustomizeScene, MatchSettingsBackReturnsToTheCustomiseScreenOfThePath) {
    call(MainMenuScriptOps::twoPlayerStart);
    call(MainMenuScriptOps::readyToGoMatchSettingsScreen);
    seconds(0.5);
    call(MainScriptOps::backButtonforMatchStartPanel);
    seconds(0.5);
    EXPECT_FALSE(main().matchSettingsEnable);
    EXPECT_TRUE(main().redCostimizeEnable);
    EXPECT_TRUE(shown("redpivotTab"));
    // Escape on the customise screen cancels it and leaves everything as in the menu.
    pressEscape();
    seconds(0.5);
    EXPECT_FALSE(shown("blueCustPanel"));
    // The Escape that closes the customise screen must be used up there and not also count as a
    // wish to quit from the menu underneath.
    EXPECT_FALSE(main().quitFlag);
}

TEST_F(CustomizeScene, YConfirmsTheCustomiseScreenOnlyInADevelopmentRun) {
    // The order matters: without development keys Y does nothing, so the first pass leaves the
    // screen open, and only the second pass closes it. Both passes share one scene.
    for (bool dev : {false, true}) {
        engine().setDevelopmentKeys(dev);
        openOnePlayer();
        // The key is held across one full frame, so the frame's input handling gets to see it
        // before the release.
        engine().input().pressKey(Key::Y);
        frames(1);
        engine().input().releaseKey(Key::Y);
        seconds(0.5);
        EXPECT_EQ(main().redCostimizeEnable, !dev) << (dev ? "--dev" : "no --dev");
        EXPECT_EQ(shown("blueCustPanel"), !dev);
    }
}

TEST_F(CustomizeScene, PenaltyModeShowsItsButtonAndScoresNothing) {
    call(MainMenuScriptOps::penaltyMode);
    seconds(0.3);
    EXPECT_TRUE(main()._penaltymode);
    EXPECT_TRUE(shown("penaltyMode_oneButtonMode"));
    // With goalEnable off a ball in the goal counts for neither side; a normal match has it on
    // after the start.
    EXPECT_FALSE(ball().goalEnable);
    call(MainMenuScriptOps::turnToMainMenu);
    seconds(0.3);
    EXPECT_FALSE(main()._penaltymode);
    EXPECT_TRUE(shown("MainMenuContent"));
}

// ---- Match settings ----

TEST_F(CustomizeScene, AFreshInstallShowsPowerUpsOnAndNormalWeather) {
    EXPECT_EQ(text("powerUpText"), "ON");
    EXPECT_EQ(text("weatherText"), "NORMAL");
    // With two states, left and right both act as a toggle. Each pass goes from ON to OFF and
    // back, which leaves the default in place for the other arrow.
    for (OperationName arrow : {CustomizationOps::powerUpButtonRight, CustomizationOps::powerUpButtonLeft}) {
        call(arrow);
        // The stored value runs against intuition: 0 means power-ups are on and 1 means they are
        // off, so a store without a choice reads as ON.
        EXPECT_EQ(store.getInt("powerUpStatus_"), 1);
        EXPECT_EQ(text("powerUpText"), "OFF");
        EXPECT_EQ(text("powerUpText_S"), "OFF");
        call(arrow);
        EXPECT_EQ(store.getInt("powerUpStatus_"), 0);
    }
}

TEST_F(CustomizeScene, WeatherArrowsCycleAndTheWeatherFallsAtOnce) {
    struct Step {
        OperationName arrow;
        int stored;
        const char* shown;
        bool rain, snow;
    };
    // Each row starts from the state the row before left, so the order cannot be changed freely.
    // Three steps right go 0, 1, 2 and wrap to 0; three steps left wrap from 0 to 2 and come back
    // down to 0.
    const Step steps[] = {
        {CustomizationOps::WeatherButtonRight, 1, "RAIN", true, false},
        {CustomizationOps::WeatherButtonRight, 2, "SNOW", false, true},
        {CustomizationOps::WeatherButtonRight, 0, "NORMAL", false, false},
        {CustomizationOps::WeatherButtonLeft, 2, "SNOW", false, true},
        {CustomizationOps::WeatherButtonLeft, 1, "RAIN", true, false},
        {CustomizationOps::WeatherButtonLeft, 0, "NORMAL", false, false},
    };
    for (const Step& s : steps) {
        call(s.arrow);
        EXPECT_EQ(store.getInt("weatherStatus_"), s.stored);
        EXPECT_EQ(text("weatherText"), s.shown);
        // No frame is run between the press and these checks, so the handler itself has to switch
        // the objects. Checking both also catches rain left falling when snow begins.
        EXPECT_EQ(main().rainObj->activeSelf(), s.rain) << s.shown;
        EXPECT_EQ(main().snowObj->activeSelf(), s.snow) << s.shown;
    }
}

TEST_F(CustomizeScene, StoredMatchSettingsAreShownAndOnThePitchAfterARestart) {
    // Written straight to the store, past the arrows, so the labels and the snow can only come
    // from what the start-up reads.
    store.setInt("weatherStatus_", 2);
    store.setInt("powerUpStatus_", 1);
    restart();
    EXPECT_EQ(text("weatherText"), "SNOW");
    EXPECT_EQ(text("powerUpText"), "OFF");
    EXPECT_TRUE(main().snowObj->activeSelf());
}

} // namespace
} // namespace ok::testing
