// The panel helper: what opening and closing do to the object, its flag, its fade and its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/panel.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

using namespace ok;

namespace {

// Every frame is run with this same length, so the times below turn into fixed frame counts.
constexpr float kFrame = 1 / 60.0f;

// The fixture holds one inactive panel with a faded widget and a button inside it. The two raw
// pointers are filled by the registered scene function, so they can be used only after loadScene
// in SetUp.
struct PanelTest : ::testing::Test {
    Engine engine;
    GameObject* panelObject = nullptr;
    Widget* faded = nullptr;
    std::vector<std::string> calls;
    bool open = false;

    void SetUp() override {
        engine.registerScene(0, "panels", [this](Scene& s) {
            s.create("UiInput").addComponent<UiInput>();
            panelObject = &s.create("panelObj");
            GameObject& w = s.create("panelWidget", panelObject);
            faded = &w.addComponent<Widget>();
            faded->size = {600, 400};
            faded->alpha = 0;
            GameObject& b = s.create("okButton", &w);
            Button& button = b.addComponent<Button>();
            button.size = {100, 100};
            button.onClick = {{"log", std::string("ok")}};
            panelObject->setActive(false);
        });
        engine.loadScene(0);
        engine.operations().add("log", nullptr,
                                [this](const Value& v) { calls.push_back(valueAs<std::string>(v)); });
    }
    // Adding 0.5 rounds to the nearest whole frame, so float error cannot lose one: 0.35 s becomes
    // 21 frames.
    void seconds(float s) {
        for (int i = 0; i < int(s / kFrame + 0.5f); ++i)
            engine.runFrame(kFrame);
    }
    // The three frames at the end let the click reach the "log" operation before a test reads
    // calls.
    void tapCentre() {
        engine.input().pointerPressed(0, {640, 360});
        engine.input().pointerReleased(0, {640, 360});
        seconds(3 * kFrame);
    }
};

TEST_F(PanelTest, OpeningActivatesRaisesTheFlagAndFadesIn) {
    panel::open(*panelObject, faded, 0.3f, &open);
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_TRUE(open);
    seconds(0.35f);
    EXPECT_FLOAT_EQ(faded->alpha, 1);
    tapCentre();
    EXPECT_EQ(calls, std::vector<std::string>{"ok"});
}

TEST_F(PanelTest, AClosedPanelIsDeactivatedAfterItsFadeAndTakesNoPresses) {
    panel::open(*panelObject, faded, 0.1f, &open);
    seconds(0.2f);
    panel::close(*panelObject, faded, 0.2f, &open);
    EXPECT_FALSE(open);
    // Close was given a 0.2 s fade, and after those 12 frames the object must still be active.
    // Nine more frames leave room for the deactivation.
    seconds(0.2f);
    EXPECT_TRUE(panelObject->activeSelf()) << "deactivated before its fade was over";
    seconds(0.15f);
    EXPECT_FLOAT_EQ(faded->alpha, 0);
    EXPECT_FALSE(panelObject->activeSelf());
    tapCentre();
    EXPECT_TRUE(calls.empty());
}

TEST_F(PanelTest, ReopeningWhileTheDeactivationIsPendingKeepsThePanelOpen) {
    panel::open(*panelObject, faded, 0.1f, &open);
    seconds(0.2f);
    panel::close(*panelObject, faded, 0.3f, &open);
    seconds(0.1f);
    EXPECT_TRUE(panel::deactivationPending(*panelObject));
    panel::open(*panelObject, faded, 0.1f, &open);
    EXPECT_FALSE(panel::deactivationPending(*panelObject));
    // About 0.2 s of the first close was left when the panel reopened. Half a second runs well
    // past that, so a deactivation that had not been cancelled would show here.
    seconds(0.5f);
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_FLOAT_EQ(faded->alpha, 1) << "the earlier fade-out still ran";
    EXPECT_TRUE(open);
}

TEST_F(PanelTest, PanelsOpenAndCloseWhileTheGameIsPaused) {
    // With a time scale of 0, scaled time stands still, so both the fade and the delayed
    // deactivation have to run on unscaled time.
    engine.time().setTimeScale(0);
    panel::open(*panelObject, faded, 0.1f);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(faded->alpha, 1);
    panel::close(*panelObject, faded, 0.1f);
    seconds(0.4f);
    EXPECT_FALSE(panelObject->activeSelf());
}

} // namespace
