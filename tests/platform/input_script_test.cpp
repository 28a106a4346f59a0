// Scripted input: the lines it reads, the ones it refuses, and that its presses reach the input as a
// person's do.
#include <gtest/gtest.h>

#include <string>

#include "platform/input.hpp"
#include "platform/input_script.hpp"

using namespace ok;

namespace {

// Steps come out sorted by frame, and steps of one frame keep their script order: the click at 10,
// written after Escape at 30, moves to the front, while Escape stays ahead of Keypad +. The
// comment and the blank line make no step, so nine lines give seven. A key name runs to the end of
// its line, since "Keypad +" holds a space.
TEST(InputScript, ReadsClicksKeysAndShotsInFrameOrder) {
    InputScript script = InputScript::parse("# a walk\n"
                                            "30 key Escape\n"
                                            "\n"
                                            "10 click -120.5 200\n"
                                            "30 key Keypad +\n"
                                            "31 key A\n"
                                            "35 pad 1 dpleft\n"
                                            "36 key Pause\n"
                                            "40 shot menu.png\n");
    ASSERT_EQ(script.steps().size(), 7u);
    EXPECT_EQ(script.steps()[0].frame, 10);
    EXPECT_EQ(script.steps()[0].canvas, (Vec2{-120.5f, 200}));
    EXPECT_EQ(script.steps()[1].key, Key::Escape);
    EXPECT_EQ(script.steps()[2].key, Key::KeypadPlus);
    EXPECT_EQ(script.steps()[3].key, Key::A);
    EXPECT_EQ(script.steps()[4].padSlot, 1);
    EXPECT_EQ(script.steps()[4].padButton, PadButton::Left);
    EXPECT_EQ(script.steps()[5].key, Key::Pause);
    EXPECT_EQ(script.shotsAt(40), std::vector<std::string>{"menu.png"});
    EXPECT_EQ(script.lastFrame(), 40);
}

TEST(InputScript, RefusesBadLinesNamingTheLine) {
    // Frames start at 1, so 0 and -3 are refused. The rest have too few or too many words, text or
    // nan where a finite number belongs, a pad slot out of range, or a name the script does not
    // take.
    const char* bad[] = {
        "0 click 1 2",    "x click 1 2",          "5 click 1",
        "5 click 1 2 3",  "5 click a b",          "5 key NoSuchKey",
        "5 key F1",       "5 shot a.jpg",         "5 shot",
        "5 press 1 2",    "-3 key Escape",        "5 click nan 1",
        "5 pad 4 a",      "5 pad -1 a",           "5 pad 0",
        "5 pad 0 nosuch", "5 pad 0 leftshoulder", "5 pad 0 a b",
        "5 type",
    };
    for (const char* line : bad) {
        try {
            // The good first line puts the bad one second, so the message must carry the true line
            // number, counted from 1.
            InputScript::parse(std::string("1 key Escape\n") + line + "\n", "walk.txt");
            ADD_FAILURE() << "accepted: " << line;
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("walk.txt line 2: "), std::string::npos) << e.what();
        }
    }
}

// A click at a canvas point lands where that point is drawn, in a window of any shape.
TEST(InputScript, FeedsClicksAsPointerPressesAtTheDrawnPointAndKeysAndPadButtonsAsTaps) {
    // Canvas 0 0 is the middle of the window, so 2560 x 1440 gives 1280, 720.
    InputScript script = InputScript::parse("2 click 0 0\n2 key Escape\n2 pad 1 x\n3 click -640 360\n");
    Input input;
    script.feed(1, input, {2560, 1440});
    input.beginFrame();
    EXPECT_TRUE(input.pointers().empty());
    EXPECT_FALSE(input.keyDown(Key::Escape));

    script.feed(2, input, {2560, 1440});
    input.beginFrame();
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_TRUE(input.pointers()[0].down);
    EXPECT_EQ(input.pointers()[0].position, (Vec2{1280, 720}));
    EXPECT_TRUE(input.keyDown(Key::Escape));
    EXPECT_TRUE(input.padDown(1, PadButton::Face));

    input.beginFrame(); // frame 3: last frame's click and taps let go
    ASSERT_EQ(input.pointers().size(), 1u);
    EXPECT_TRUE(input.pointers()[0].up);
    EXPECT_TRUE(input.keyUp(Key::Escape));
    EXPECT_TRUE(input.padUp(1, PadButton::Face));

    // The canvas fits by height here: 360 / 720 is a scale of 0.5, so it is drawn 640 wide with
    // bars of (1000 - 640) / 2 = 180. Its top left corner, -640 360, therefore lands at 180, 0.
    Input wide; // bars beside the canvas
    script.feed(3, wide, {1000, 360});
    wide.beginFrame();
    ASSERT_EQ(wide.pointers().size(), 1u);
    EXPECT_EQ(wide.pointers()[0].position, (Vec2{180, 0}));
}

} // namespace
