// Keys and pad buttons as the frames see them: taps, holds from several sources, and a pad pulled out.
#include <gtest/gtest.h>

#include "platform/input.hpp"

using namespace ok;

namespace {

// A pad's B and Start are the back and pause keys: they hold those keys as the keyboard does.
TEST(Input, PadBAndStartTapTheBackAndPauseKeysAndFacePressesNoKey) {
    struct Case {
        PadButton button;
        Key key;
        bool holdsKey;
    };
    const Case cases[] = {
        {PadButton::B, Key::Escape, true},
        {PadButton::Start, Key::Pause, true},
        {PadButton::Face, Key::Escape, false},
        {PadButton::Up, Key::Escape, false},
    };
    for (const Case& c : cases) {
        Input input;
        input.padPressed(1, c.button);
        input.beginFrame();
        EXPECT_TRUE(input.padDown(1, c.button));
        EXPECT_FALSE(input.padDown(0, c.button)) << "another slot";
        EXPECT_EQ(input.keyDown(c.key), c.holdsKey);
        input.padReleased(1, c.button);
        input.beginFrame();
        EXPECT_TRUE(input.padUp(1, c.button));
        EXPECT_EQ(input.keyUp(c.key), c.holdsKey);
    }
}

// One key held by the keyboard and two pads goes down once and up when the last lets go.
TEST(Input, AKeyHeldFromSeveralSourcesIsReleasedByTheLast) {
    Input input;
    input.pressKey(Key::Escape);
    input.padPressed(0, PadButton::B);
    input.beginFrame();
    EXPECT_TRUE(input.keyDown(Key::Escape));
    input.padPressed(2, PadButton::B);
    input.releaseKey(Key::Escape);
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(Key::Escape));
    EXPECT_FALSE(input.keyUp(Key::Escape));
    input.padReleased(0, PadButton::B);
    input.beginFrame();
    EXPECT_TRUE(input.key(Key::Escape)) << "the third pad still holds it";
    input.padReleased(2, PadButton::B);
    input.beginFrame();
    EXPECT_TRUE(input.keyUp(Key::Escape));
    EXPECT_FALSE(input.key(Key::Escape));
}

TEST(Input, APadTapShorterThanAFrameGivesADownThenAnUp) {
    Input input;
    input.padPressed(0, PadButton::Face);
    input.padReleased(0, PadButton::Face);
    input.beginFrame();
    EXPECT_TRUE(input.padDown(0, PadButton::Face));
    EXPECT_TRUE(input.anyPadDown());
    input.beginFrame();
    EXPECT_TRUE(input.padUp(0, PadButton::Face));
    EXPECT_FALSE(input.anyPadDown());
    input.beginFrame();
    EXPECT_FALSE(input.padUp(0, PadButton::Face));
}

TEST(Input, AnUnpluggedPadLetsGoOfAllItHeldAndOnlyThat) {
    Input input;
    input.padPressed(0, PadButton::Face);
    input.padPressed(0, PadButton::B);
    input.padPressed(1, PadButton::Face);
    input.beginFrame();
    input.padUnplugged(0);
    input.beginFrame();
    EXPECT_TRUE(input.padUp(0, PadButton::Face));
    EXPECT_TRUE(input.keyUp(Key::Escape));
    EXPECT_TRUE(input.pad(1, PadButton::Face));
    EXPECT_FALSE(input.padUp(1, PadButton::Face));
}

TEST(Input, SlotsOutOfRangeAreIgnored) {
    Input input;
    for (int slot : {-1, kMaxPads}) {
        input.padPressed(slot, PadButton::B);
        input.beginFrame();
        EXPECT_FALSE(input.pad(slot, PadButton::B));
        EXPECT_FALSE(input.key(Key::Escape));
        EXPECT_FALSE(input.anyPadDown());
    }
}

} // namespace
