// The window's game pads, driven through SDL's virtual joysticks: slots in plug order, the buttons the
// game reads, and pads pulled out and plugged in again.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/input.hpp"
#include "platform/window.hpp"

using namespace ok;

namespace {

// A virtual joystick that SDL maps as a game controller, button i being SDL's controller button i.
class VirtualPad {
  public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit for each button, all set, so none is left out of the controller mapping.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // The index is good only until the device list changes; the instance id stays with this
        // pad. If attaching failed the index is negative, the open returns null and attached() is
        // false.
        instance_ = SDL_JoystickGetDeviceInstanceID(index);
        joystick_ = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool attached() const { return joystick_ != nullptr; }
    // Changes only the virtual device's state. The event comes when SDL next updates its
    // joysticks, so a frame must follow, as press() does.
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // Can be called twice: the null joystick_ makes the destructor's call do nothing after a test
    // has pulled the pad out. No frame is run here, so the test must run one before the window
    // notices.
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // Device indices move as pads go: find this one's by its instance.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
    }

  private:
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

struct Gamepads : ::testing::Test {
    // Pads are locals of the test bodies, so they are gone before this member is destroyed.
    std::unique_ptr<Window> window;
    Input input;

    void SetUp() override {
        // The hidden window never has the keyboard focus; SDL drops pad presses without it otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        try {
            window = std::make_unique<Window>(WindowOptions{"pad test", 320, 180, false, true});
        } catch (const WindowError& e) {
            // Skipping in SetUp keeps the test body from running, so the bodies can use window
            // without a null check.
            GTEST_SKIP() << "no window: " << e.what();
        }
    }

    std::unique_ptr<VirtualPad> plug() {
        auto pad = std::make_unique<VirtualPad>();
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value. The
        // frame after it lets the window see the new pad and give it a slot.
        EXPECT_TRUE(pad->attached()) << SDL_GetError();
        frame();
        return pad;
    }
    void frame() {
        // Events are pumped first so that beginFrame can turn them into this frame's downs and
        // ups; the other way round they would show a frame late.
        window->pumpEvents(input);
        input.beginFrame();
    }
    void press(VirtualPad& pad, SDL_GameControllerButton button, bool down) {
        pad.set(button, down);
        frame();
    }
    // The slot whose face button went down this frame, or -1.
    int slotPressed() const {
        // Looks at fresh presses, not held buttons, so a pad still holding its button in a lower
        // slot doesn't hide a later press in a higher one.
        for (int slot = 0; slot < kMaxPads; ++slot)
            if (input.padDown(slot, PadButton::Face)) return slot;
        return -1;
    }
};

TEST_F(Gamepads, PadsTakeSlotsInPlugOrder) {
    auto blue = plug();
    auto red = plug();
    press(*red, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), 1);
    press(*blue, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), 0);
    EXPECT_TRUE(input.pad(1, PadButton::Face)) << "the red pad still holds its button";
}

TEST_F(Gamepads, ButtonsReachTheGameAsItReadsThem) {
    struct Case {
        SDL_GameControllerButton sdl;
        PadButton button;
        bool read;
    };
    // The rows with read false check that the shoulder doesn't act as Face, nor the guide button
    // as Start.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::Face, true},
        {SDL_CONTROLLER_BUTTON_X, PadButton::Face, true},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::Face, true},
        {SDL_CONTROLLER_BUTTON_B, PadButton::B, true},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start, true},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up, true},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down, true},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left, true},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right, true},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::Face, false},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Start, false},
    };
    auto pad = plug();
    for (const Case& c : cases) {
        press(*pad, c.sdl, true);
        EXPECT_EQ(input.padDown(0, c.button), c.read) << SDL_GameControllerGetStringForButton(c.sdl);
        // Released before the next row: A, X and Y share Face, so with A still held, X would give
        // no new down.
        press(*pad, c.sdl, false);
        EXPECT_EQ(input.padUp(0, c.button), c.read) << SDL_GameControllerGetStringForButton(c.sdl);
    }
    press(*pad, SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_TRUE(input.keyDown(Key::Escape)) << "B is the back key";
    press(*pad, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_TRUE(input.keyDown(Key::Pause)) << "Start is the pause key";
}

// A, X and Y are one button: pressed by the first, released by the last.
TEST_F(Gamepads, FaceButtonsHoldUntilTheLastLetsGo) {
    auto pad = plug();
    press(*pad, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(input.padDown(0, PadButton::Face));
    // The second button down is no new press. Held buttons go 1, 2, 1, 0 through this test, with a
    // down at the first step and an up at the last.
    press(*pad, SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_FALSE(input.padDown(0, PadButton::Face));
    press(*pad, SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(input.pad(0, PadButton::Face));
    EXPECT_FALSE(input.padUp(0, PadButton::Face));
    press(*pad, SDL_CONTROLLER_BUTTON_X, false);
    EXPECT_TRUE(input.padUp(0, PadButton::Face));
}

TEST_F(Gamepads, APadPulledOutLetsGoAndTheNextPadTakesItsSlot) {
    auto blue = plug();
    auto red = plug();
    press(*blue, SDL_CONTROLLER_BUTTON_A, true);
    press(*blue, SDL_CONTROLLER_BUTTON_B, true);
    ASSERT_TRUE(input.pad(0, PadButton::Face));
    ASSERT_TRUE(input.key(Key::Escape));

    // Pulled out with both buttons held: the window must report them as released, or Face and the
    // Escape key that B stands for would stay down.
    blue->unplug();
    frame();
    EXPECT_TRUE(input.padUp(0, PadButton::Face));
    EXPECT_TRUE(input.keyUp(Key::Escape));

    auto again = plug();
    press(*again, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), 0) << "the free slot";
    // Slots 0 and 1 are taken by now, so this pad gets 2.
    auto third = plug();
    press(*third, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), 2);
    press(*red, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), 1) << "the red pad kept its slot";
}

// A pad plugged in with every slot taken waits for one to free.
TEST_F(Gamepads, APadBeyondTheSlotsTakesTheFirstOneFreed) {
    std::vector<std::unique_ptr<VirtualPad>> pads;
    for (int i = 0; i < kMaxPads; ++i)
        pads.push_back(plug());
    auto waiting = plug();
    press(*waiting, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), -1);
    // Let go before a slot is free, so that the press further down is a new one.
    press(*waiting, SDL_CONTROLLER_BUTTON_A, false);
    // Frees a slot in the middle; the frame after it is when the waiting pad moves in.
    pads[1]->unplug();
    frame();
    press(*waiting, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(slotPressed(), 1);
}

} // namespace
