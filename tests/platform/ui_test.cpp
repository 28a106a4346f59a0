/*
 * Tests colour markup and canvas scaling as plain functions, then drives widgets through an engine
 * by feeding it pointer, text and pad input. A test queues input, runs one or more frames and then
 * looks at the widgets or at a list of strings. That list is filled by a "log" operation bound to
 * the widgets' events, so it shows which events fired and in what order. The pad tests build on
 * the same fixture with a fixed layout of buttons whose positions decide the expected focus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/input_script.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"

using namespace ok;

namespace {

constexpr float kFrame = 1 / 60.0f;

// ---- colour markup ----

constexpr Color kBase{0.5f, 0.5f, 0.5f, 0.8f};
Color rgb(unsigned hex) {
    return Color::rgb(hex, kBase.a);
}

struct MarkupCase {
    const char* text;
    std::vector<ColoredRun> runs;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, in
// place of a dump of the struct's bytes.
void PrintTo(const MarkupCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, ParsesIntoColouredRuns) {
    EXPECT_EQ(parseColorMarkup(GetParam().text, kBase), GetParam().runs);
}

// In "[[00ff00]]" the first bracket opens no tag and stays as text, the tag right after it is
// still found, and the last bracket is green text. In "[ff000080]h" the 0x80 is 128, so the alpha
// becomes 0.8 * 128 / 255, about 0.40.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(MarkupCase{"plain", {{"plain", kBase}}}, MarkupCase{"", {}},
                      MarkupCase{"[ff0000]red[-] back", {{"red", rgb(0xff0000)}, {" back", kBase}}},
                      // Nesting: each "[-]" returns to the colour before the last one.
                      MarkupCase{
                          "[ff0000]r[00ff00]g[-]r[-]b",
                          {{"r", rgb(0xff0000)}, {"g", rgb(0x00ff00)}, {"r", rgb(0xff0000)}, {"b", kBase}}},
                      MarkupCase{"[FFcc00]Gold", {{"Gold", rgb(0xffcc00)}}},
                      // Eight digits carry an alpha, which multiplies the base's.
                      MarkupCase{"[FBC000FF]a[-]b", {{"a", rgb(0xfbc000)}, {"b", kBase}}},
                      MarkupCase{"[ff000080]h", {{"h", Color::rgb(0xff0000, kBase.a*(128 / 255.0f))}}},
                      // Seven digits are no tag.
                      MarkupCase{"[ff00000]x", {{"[ff00000]x", kBase}}},
                      // A "[-]" with nothing to return to is dropped and changes nothing.
                      MarkupCase{"a[-]b", {{"ab", kBase}}},
                      // Neighbouring text of one colour is one run.
                      MarkupCase{"[ff0000]a[-][ff0000]b", {{"ab", rgb(0xff0000)}}},
                      // Malformed tags are text.
                      MarkupCase{"[ff00]x", {{"[ff00]x", kBase}}},
                      MarkupCase{"[gg0000]x", {{"[gg0000]x", kBase}}},
                      MarkupCase{"[ff0000x", {{"[ff0000x", kBase}}}, MarkupCase{"[] [-", {{"[] [-", kBase}}},
                      MarkupCase{"[[00ff00]]", {{"[", kBase}, {"]", rgb(0x00ff00)}}},
                      MarkupCase{"5 [ff0000]-[-] 3", {{"5 ", kBase}, {"-", rgb(0xff0000)}, {" 3", kBase}}}));

TEST(Markup, StripLeavesTheShownText) {
    // "[x]" is no colour tag, so it must stay in the stripped text just as the parser would show
    // it.
    EXPECT_EQ(stripColorMarkup("[ffcc00]150[-] gold [x]"), "150 gold [x]");
    EXPECT_EQ(stripColorMarkup("[FBC000FF]150[-] gold"), "150 gold");
}

// ---- canvas ----

TEST(CanvasFit, LetterboxesAndMapsScreenPointsToTheCanvas) {
    // The window has the canvas's own size, so this shows the change of axes alone: pixels start
    // at the top left with y down, the canvas has its origin in the middle with y up. Pixel (0, 0)
    // is therefore (-640, 360).
    CanvasFit same = CanvasFit::of({1280, 720});
    EXPECT_EQ(same.toCanvas({640, 360}), (Vec2{0, 0}));
    EXPECT_EQ(same.toCanvas({0, 0}), (Vec2{-640, 360}));

    // The width limits the scale to 1000 / 1280 = 0.78125. The canvas is then 720 * 0.78125 =
    // 562.5 pixels high, which leaves bars of 218.75 above and below.
    CanvasFit square = CanvasFit::of({1000, 1000}); // bars above and below
    EXPECT_FLOAT_EQ(square.scale, 1000 / 1280.0f);
    EXPECT_FLOAT_EQ(square.origin.y, (1000 - 562.5f) / 2);
    // Pixel (1000, 781.25) is the lower right corner of the picture, not of the window, and must
    // map to the canvas corner (640, -360).
    Vec2 corner = square.toCanvas({1000, square.origin.y + 562.5f});
    EXPECT_NEAR(corner.x, 640, 1e-3);
    EXPECT_NEAR(corner.y, -360, 1e-3);
}

// ---- widgets and buttons ----

struct UiTest : ::testing::Test {
    Engine engine;
    Scene* scene = nullptr;
    // Receives the strings sent to "log", in the order the events fired; most tests compare it as
    // a whole.
    std::vector<std::string> calls;

    void SetUp() override {
        // Registering stores the builder under index 0, and loading that index runs it. The scene
        // pointer is taken afterwards, when the engine has a scene to give.
        engine.registerScene(0, "ui", [](Scene& s) { s.create("UiInput").addComponent<UiInput>(); });
        engine.loadScene(0);
        scene = &engine.scene();
        engine.operations().add("log", nullptr,
                                [this](const Value& v) { calls.push_back(valueAs<std::string>(v)); });
    }

    template <class T = Button>
    T& widget(const std::string& name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        // The position is local, so with a parent it counts from the parent and is affected by its
        // scale.
        GameObject& o = scene->create(name, parent);
        o.transform().setLocalPosition({at.x, at.y, 0});
        T& w = o.addComponent<T>();
        w.size = size;
        return w;
    }
    Button& button(const std::string& name, Vec2 at, Vec2 size = {100, 100}, GameObject* parent = nullptr) {
        Button& b = widget<Button>(name, at, size, parent);
        bind(b, name);
        return b;
    }
    // The button's name goes into each logged string, so "B.press" tells both the button and the
    // event.
    void bind(Button& b, const std::string& name) {
        b.onPress = {{"log", name + ".press"}};
        b.onRelease = {{"log", name + ".release"}};
        b.onClick = {{"log", name + ".click"}};
    }

    // Canvas points to window pixels of the default 1280 x 720 window.
    static Vec2 px(Vec2 canvas) { return {canvas.x + 640, 360 - canvas.y}; }
    void down(int id, Vec2 canvas) { engine.input().pointerPressed(id, px(canvas)); }
    void up(int id, Vec2 canvas) { engine.input().pointerReleased(id, px(canvas)); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(kFrame);
    }
    // Press and release fall in separate frames, both with pointer 0. Tests that need them in the
    // same frame, or need two fingers, call down and up themselves.
    void tap(Vec2 canvas) {
        down(0, canvas);
        frame();
        up(0, canvas);
        frame();
    }
};

TEST_F(UiTest, AHeldButtonIsOnePressAndOneReleaseWithAClickWhenReleasedOver) {
    button("B", {0, 0});
    down(0, {10, 10});
    // Holding over several frames must not repeat the press.
    frame(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press"}));
    // The button reaches 50 units from its centre, so (-20, 30) is still on it. A click needs the
    // release over the button, not at the point of the press.
    up(0, {-20, 30});
    frame(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press", "B.release", "B.click"}));
}

TEST_F(UiTest, ReleaseOffTheButtonStillReleasesButDoesNotClick) {
    button("B", {0, 0});
    down(0, {0, 0});
    frame();
    // At x = 300 the pointer is far beyond the button's edge at 50. The release is still owed to
    // the button that took the press, but without a click.
    engine.input().pointerMoved(0, px({300, 0}));
    frame();
    up(0, {300, 0});
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press", "B.release"}));
}

TEST_F(UiTest, TapWithinOneFrameGivesPressThenRelease) {
    button("B", {0, 0});
    // Both events are queued before any frame runs, so input that looked only at whether the
    // pointer is down now would miss the tap.
    down(0, {0, 0});
    up(0, {0, 0});
    frame(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press", "B.release", "B.click"}));
}

struct HitCase {
    const char* name;
    // Receives the button and the panel it sits under, so a case can change either one before the
    // tap.
    std::function<void(Button&, GameObject& panel)> setup;
    bool pressed;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from Test, so the parameter comes from the interface class rather
// than from TestWithParam, which would bring in a second Test base.
class HitRules : public UiTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitRules, DecideWhetherAPressLands) {
    GameObject& panel = scene->create("Panel");
    panel.addComponent<Sprite>();
    Button& b = button("B", {0, 0}, {100, 100}, &panel);
    GetParam().setup(b, panel);
    // The point is 20 units off centre on both axes. It hits the 100 x 100 button, which reaches
    // to 50, but misses one of 30 x 30, which reaches to 15.
    tap({20, -20});
    EXPECT_EQ(!calls.empty(), GetParam().pressed);
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitRules,
    ::testing::Values(
        HitCase{"plain", [](Button&, GameObject&) {}, true},
        HitCase{"inactive", [](Button& b, GameObject&) { b.gameObject().setActive(false); }, false},
        HitCase{"parentInactive", [](Button&, GameObject& p) { p.setActive(false); }, false},
        HitCase{"colliderOff", [](Button& b, GameObject&) { b.colliderEnabled = false; }, false},
        HitCase{"componentDisabled", [](Button& b, GameObject&) { b.setEnabled(false); }, false},
        // Faded out but with its collider on: still takes the press.
        HitCase{"alphaZero", [](Button& b, GameObject&) { b.alpha = 0; }, true},
        HitCase{"tintAlphaZero", [](Button& b, GameObject&) { b.color.a = 0; }, true},
        HitCase{"panelAlphaZero", [](Button&, GameObject& p) { p.getComponent<Sprite>()->alpha = 0; }, true},
        HitCase{"scaledToZero", [](Button& b, GameObject&) { b.transform().setLocalScale(Vec3::zero()); },
                false},
        HitCase{"tooSmall",
                [](Button& b, GameObject&) {
                    b.size = {30, 30};
                },
                false},
        HitCase{"enlargedByParentScale",
                [](Button& b, GameObject& p) {
                    b.size = {30, 30};
                    // Twice 30 is 60, so the button now reaches 30 units from its centre and the
                    // tap at 20 lands. The hit area follows the scale of the parents too.
                    p.transform().setLocalScale({2, 2, 1});
                },
                true},
        HitCase{"movedAway",
                [](Button& b, GameObject&) {
                    // The button now spans x from 350 to 450, away from the tap.
                    b.transform().setLocalPosition({400, 0, 0});
                },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, TheTopmostButtonByDepthTakesThePressAndTiesGoToTheLaterSibling) {
    Button& low = button("Low", {0, 0});
    Button& high = button("High", {20, 0});
    high.depth = 5;
    // On the x axis Low covers -50 to 50, High -30 to 70 and Later -70 to 30. A tap at 0 meets all
    // three, and one at 40 is past Later's edge.
    button("Later", {-20, 0}).depth = 5; // same depth as High, later in the hierarchy: drawn on top
    tap({0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"Later.press", "Later.release", "Later.click"}));
    calls.clear();
    tap({40, 0}); // only Low and High there
    EXPECT_EQ(calls.front(), "High.press");
    // Depth 9 beats High's 5 although Low was created first, so depth counts before the order in
    // the hierarchy, and a change applies to the next press.
    low.depth = 9;
    calls.clear();
    tap({40, 0});
    EXPECT_EQ(calls.front(), "Low.press");
}

TEST_F(UiTest, TwoPlayersOnOneDevicePressTwoButtonsAtOnce) {
    button("Blue", {-400, -200});
    button("Red", {400, -200});
    // The pointer ids keep the two fingers apart, so each has its own button and one letting go
    // doesn't end the other's hold.
    down(1, {-400, -200});
    down(2, {400, -200});
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"Blue.press", "Red.press"}));
    up(2, {400, -200});
    frame();
    EXPECT_EQ(calls.back(), "Red.click");
    down(2, {400, -200}); // red presses again while blue still holds
    frame();
    up(1, {-400, -200});
    up(2, {400, -200});
    frame();
    // Blue and red let go in the same frame, and the events come out in the order the input went
    // in: blue's release and click, then red's.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"Blue.press", "Red.press", "Red.release", "Red.click", "Red.press",
                                        "Blue.release", "Blue.click", "Red.release", "Red.click"}));
}

TEST_F(UiTest, TwoFingersOnOneButtonHoldItOnceUntilTheLastLetsGo) {
    button("B", {0, 0});
    down(1, {-10, 0});
    frame();
    down(2, {10, 0});
    frame();
    up(1, {-10, 0});
    frame();
    // The first finger is gone, but the second still holds, so neither a release nor a click is
    // due yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press"}));
    up(2, {10, 0});
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press", "B.release", "B.click"}));
}

TEST_F(UiTest, AButtonHiddenWhileHeldIsStillReleasedWithoutAClick) {
    Button& b = button("B", {0, 0});
    down(0, {0, 0});
    frame();
    b.gameObject().setActive(false);
    // The pointer comes up right where the button was. The release still arrives, so whatever the
    // press began can end, but a hidden button can't be clicked.
    up(0, {0, 0});
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press", "B.release"}));
}

TEST_F(UiTest, AButtonDestroyedWhileHeldIsForgotten) {
    Button& b = button("B", {0, 0});
    down(0, {0, 0});
    frame();
    scene->destroy(b.gameObject());
    // This frame runs between the destruction and the release, so the release finds a held button
    // that no longer exists and must not reach for it.
    frame();
    up(0, {0, 0});
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press"}));
}

TEST_F(UiTest, PressesOnEmptyCanvasDoNothing) {
    button("B", {0, 0});
    tap({500, 300});
    EXPECT_TRUE(calls.empty());
}

TEST_F(UiTest, PointerUnitsFollowTheWindowSize) {
    button("B", {600, 0}, {60, 60});
    UiInput::ensure(*scene).screenSize = {2560, 1440}; // twice the canvas: pixels are halved
    // The px helper assumes a 1280-pixel window, so the pixel is worked out here: canvas x 600 is
    // 1240 from the left edge and doubles to 2480, and canvas y 0 is half of 1440.
    engine.input().pointerPressed(0, {(600 + 640) * 2, 720});
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"B.press"}));
}

TEST_F(UiTest, EnsureFindsTheSceneInputOrMakesOne) {
    UiInput& existing = UiInput::ensure(*scene);
    EXPECT_EQ(&existing, &UiInput::ensure(*scene));
    // Built by hand rather than loaded, so it lacks the input object that the fixture's scene got
    // from its builder, and ensure has to make one.
    Scene other(engine, "other");
    EXPECT_EQ(other.findAny(UiInput::kObjectName), nullptr);
    UiInput& made = UiInput::ensure(other);
    EXPECT_EQ(other.findAny(UiInput::kObjectName)->getComponent<UiInput>(), &made);
}

TEST_F(UiTest, FinalAlphaMultipliesOwnAlphaTintAndEveryAncestorWidget) {
    Sprite& panel = widget<Sprite>("Panel", {0, 0}, {10, 10});
    GameObject& plain = scene->create("Plain", &panel.gameObject()); // no widget: passes alpha through
    Label& label = widget<Label>("Label", {0, 0}, {10, 10}, &plain);
    panel.alpha = 0.5f;
    panel.color.a = 0.8f;
    label.alpha = 0.5f;
    label.color.a = 0.5f;
    // The product is 0.1: panel alpha and tint alpha, then label alpha and tint alpha. The plain
    // object between them has no widget and adds no factor.
    EXPECT_FLOAT_EQ(label.finalAlpha(), 0.5f * 0.8f * 0.5f * 0.5f);
    panel.alpha = 0;
    EXPECT_FLOAT_EQ(label.finalAlpha(), 0);
}

TEST_F(UiTest, DrawOrderIsByDepthThenHierarchyAndSkipsHiddenWidgets) {
    Sprite& back = widget<Sprite>("Back", {0, 0}, {10, 10});
    Sprite& child = widget<Sprite>("Child", {0, 0}, {10, 10}, &back.gameObject());
    Sprite& front = widget<Sprite>("Front", {0, 0}, {10, 10});
    front.depth = 3;
    Sprite& hidden = widget<Sprite>("Hidden", {0, 0}, {10, 10});
    hidden.gameObject().setActive(false);
    auto order = widgetsInDrawOrder(*scene);
    // Back and Child share depth 0, so the hierarchy decides and the parent comes before its
    // child. Front is last because of its depth, and the inactive widget is left out.
    EXPECT_EQ(order, (std::vector<Widget*>{&back, &child, &front}));
}

TEST_F(UiTest, ToggleFlipsOnClickAndReportsChanges) {
    // Made with widget and not with button, so the change event is the only thing it logs.
    Toggle& t = widget<Toggle>("T", {0, 0}, {80, 80});
    t.onSprite = "on";
    t.offSprite = "off";
    t.onChange = {{"log", "changed"}};
    tap({0, 0});
    EXPECT_TRUE(t.isOn);
    EXPECT_EQ(t.currentSprite(), "on");
    // The tap has already turned it on, so this sets the value it has and must not add a second
    // "changed".
    t.set(true); // no change, no call
    EXPECT_EQ(calls, (std::vector<std::string>{"changed"}));
    tap({0, 0});
    EXPECT_FALSE(t.isOn);
}

// ---- text entry ----

TEST_F(UiTest, InputFieldTakesTypedTextWhileFocused) {
    InputField& field = widget<InputField>("Nick", {0, 0}, {300, 60});
    field.characterLimit = 6;
    // The argument is left empty, and the field's own text arrives in its place, as the last check
    // of this test shows.
    field.onSubmit = {{"log", {}}};
    UiInput& ui = UiInput::ensure(*scene);
    // This text is dropped, not kept until a field gains the focus; otherwise it would appear
    // after the tap below.
    ui.queueText({TextEdit::Kind::Insert, "ignored"}); // nothing focused yet
    frame();
    EXPECT_EQ(field.text, "");

    tap({0, 0});
    EXPECT_TRUE(field.focused());
    EXPECT_TRUE(ui.wantsText());
    // The edits apply in order within one frame. "Ayşe" has the caret at 4, Left puts it at 3, and
    // Backspace leaves "Aye" with the caret at 2. Of the insert the tab is dropped and 6 - 3 = 3
    // characters fit, so "sxy" goes in after "Ay" and gives "Aysxye".
    ui.queueText({TextEdit::Kind::Insert, "Ayşe"});
    ui.queueText({TextEdit::Kind::Left, {}});
    ui.queueText({TextEdit::Kind::Backspace, {}});     // removes the "ş"
    ui.queueText({TextEdit::Kind::Insert, "\tsxyzw"}); // control characters dropped; limit of 6
    frame();
    EXPECT_EQ(field.text, "Aysxye");
    // Submitting gives up the focus as well as calling onSubmit.
    ui.queueText({TextEdit::Kind::Submit, {}});
    frame();
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(calls.back(), "Aysxye");
}

// A script types as a keyboard does: only into the field a click focused, under the field's own rules.
TEST_F(UiTest, AScriptTypesIntoTheFieldItClicked) {
    InputField& field = widget<InputField>("Nick", {0, 0}, {300, 60});
    field.characterLimit = 11;
    // "lost" is typed before the click of frame 3 and must vanish. "Kettle King!!" has 13
    // characters, so the limit of 11 cuts off the two exclamation marks.
    const InputScript script = InputScript::parse("1 type lost\n3 click 0 0\n5 type Kettle King!!\n");
    UiInput& ui = UiInput::ensure(*scene);
    for (long n = 1; n <= 6; ++n) {
        // The window is given the canvas's size, so the script's positions need no scaling.
        // Pointer input and text for step n both go in before the frame that handles them.
        script.feed(n, engine.input(), {kCanvasWidth, kCanvasHeight});
        script.type(n, ui);
        frame();
    }
    EXPECT_EQ(field.text, "Kettle King");
}

TEST(InputField, EditsCountCharactersNotBytes) {
    // The field stands alone without a scene; focus and edits are applied directly, with no frames
    // in between.
    InputField f;
    f.characterLimit = 4;
    f.focus();
    f.apply({TextEdit::Kind::Insert, "çğü"});
    // These three letters take six bytes in UTF-8, so a caret that counted bytes would be at 6.
    EXPECT_EQ(f.caret(), 3u);
    f.apply({TextEdit::Kind::Home, {}});
    // One Delete at the start must remove both bytes of the first letter, or the text would begin
    // with a broken character.
    f.apply({TextEdit::Kind::Delete, {}});
    EXPECT_EQ(f.text, "ğü");
    f.apply({TextEdit::Kind::End, {}});
    f.apply({TextEdit::Kind::Insert, "öşı"}); // only two fit
    // Two characters were left and the limit is 4, so "ı" finds no room.
    EXPECT_EQ(f.text, "ğüöş");
    f.apply({TextEdit::Kind::Right, {}}); // at the end already
    f.apply({TextEdit::Kind::Backspace, {}});
    EXPECT_EQ(f.text, "ğüö");
    EXPECT_EQ(utf8Length(f.text), 3u);
}

TEST(InputField, RefusesEveryControlCharacterAsTheServiceDoes) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The split literals are needed: in "\x01b" the b would be read as another hex digit. The C1
    // characters U+0080 to U+009F take two bytes each, so the filter has to judge whole
    // characters, since their second bytes also occur inside ordinary letters.
    const Case cases[] = {
        {"a\x01"
         "b\x1f",
         "ab"}, // C0
        {"a\x7f"
         "b",
         "ab"},                           // DEL
        {"a\u0080b\u009f", "ab"},         // C1, two bytes each
        {"\u00a0\u00e7", "\u00a0\u00e7"}, // the first characters after C1 are kept
        {"\u2028x", "\u2028x"},           // not a control character
    };
    for (const Case& c : cases) {
        InputField f;
        f.focus();
        f.apply({TextEdit::Kind::Insert, c.typed});
        EXPECT_EQ(f.text, c.kept) << c.typed;
        // The caret must count just the characters that were kept, or it would lie beyond the end
        // of the text.
        EXPECT_EQ(f.caret(), utf8Length(c.kept));
    }
}

TEST_F(UiTest, APlaceholderIsNotTheFieldsText) {
    InputField& field = widget<InputField>("Nick", {0, 0}, {300, 60});
    field.placeholder = "NICKNAME";
    field.onSubmit = {{"log", {}}};
    tap({0, 0});
    UiInput::ensure(*scene).queueText({TextEdit::Kind::Submit, {}});
    frame();
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(calls.back(), ""); // submitted empty, not the placeholder
}

TEST_F(UiTest, ABackdropStopsPressesReachingButtonsBeneathIt) {
    button("Beneath", {0, 0});
    Sprite& backdrop = widget<Sprite>("Backdrop", {0, 0}, {400, 400});
    backdrop.depth = 5;
    backdrop.blocksPresses = true;
    button("OnTop", {150, 0}, {60, 60}).depth = 6;
    // The backdrop reaches 200 units from the middle and lies over Beneath. It takes the press but
    // logs nothing, so this tap leaves no trace in the list.
    tap({0, 0});   // on the backdrop only
    tap({150, 0}); // on a button above it
    EXPECT_EQ(calls, (std::vector<std::string>{"OnTop.press", "OnTop.release", "OnTop.click"}));
    backdrop.gameObject().setActive(false);
    tap({0, 0});
    EXPECT_EQ(calls.back(), "Beneath.click");
}

TEST_F(UiTest, PressingElsewhereTakesTheFocusAway) {
    InputField& field = widget<InputField>("Nick", {0, 0}, {300, 60});
    tap({0, 0});
    ASSERT_TRUE(field.focused());
    // The field is 60 high and ends at y = 30, so this press lands on empty canvas. Even that
    // takes the focus away.
    tap({0, 300});
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(UiInput::ensure(*scene).focusedField(), nullptr);
}

// ---- game pads ----

// A column of three buttons with a switch beside it, and what the pads' focus must skip: a faded
// button, one that takes no clicks (only holds) and one off the canvas. A team's kick button waits
// inactive, as between matches.
struct PadUi : UiTest {
    Button* top = nullptr;
    Button* mid = nullptr;
    Button* low = nullptr;
    Toggle* side = nullptr;
    Button* team = nullptr;

    void SetUp() override {
        // The base comes first, because it creates the scene that the buttons below are added to.
        UiTest::SetUp();
        top = &button("top", {0, 200});
        mid = &button("mid", {0, 0});
        low = &button("low", {0, -200});
        side = &widget<Toggle>("side", {300, 20}, {100, 60});
        // Lies between top and mid, so a move down from top has to pass over it.
        button("faded", {0, 100}).alpha = 0;
        team = &button("team", {-300, -200});
        // Ties the button to pad 0, whose face press then goes straight to it instead of to the
        // focus.
        team->padSlot = 0;
        team->gameObject().setActive(false);
        // Without a click action a face press could do nothing useful here; it lies between mid
        // and low, so a move between them must pass over it.
        button("holdOnly", {0, -100}).onClick.clear();
        // Its lower edge is at 420 - 50 = 370, above the canvas's top at 360, so no part of it can
        // be seen.
        button("offCanvas", {0, 420});
    }
    UiInput& ui() { return UiInput::ensure(*scene); }
    // Runs a frame after the event, so its effect can be checked right after the call.
    void padDown(int slot, PadButton b) {
        engine.input().padPressed(slot, b);
        frame();
    }
    void padUp(int slot, PadButton b) {
        engine.input().padReleased(slot, b);
        frame();
    }
    void padTap(int slot, PadButton b) {
        padDown(slot, b);
        padUp(slot, b);
    }
    const char* focusName() {
        Button* f = ui().padFocus();
        return f ? f->gameObject().name().c_str() : "none";
    }
};

struct PadFirstPress : PadUi, ::testing::WithParamInterface<PadButton> {};

TEST_P(PadFirstPress, OnlyShowsTheFocusOnTheFirstButton) {
    EXPECT_STREQ(focusName(), "none");
    // Whichever button is pressed first just brings up the focus. Down doesn't move it on to mid,
    // and Face doesn't click.
    padTap(1, GetParam());
    EXPECT_STREQ(focusName(), "top");
    EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Presses, PadFirstPress, ::testing::Values(PadButton::Down, PadButton::Face));

struct PadMoveCase {
    const char* moves; // U, D, L, R after the press that shows the focus
    const char* focus;
};

void PrintTo(const PadMoveCase& c, std::ostream* os) {
    *os << '"' << c.moves << '"';
}

struct PadMoves : PadUi, ::testing::WithParamInterface<PadMoveCase> {};

TEST_P(PadMoves, TheDpadMovesTheFocusToTheNearestReachableButtonAhead) {
    // Spends the press that only shows the focus, so the moves of the case start from top.
    padTap(0, PadButton::Up);
    for (const char* m = GetParam().moves; *m; ++m) {
        const PadButton b = *m == 'U'   ? PadButton::Up
                            : *m == 'D' ? PadButton::Down
                            : *m == 'L' ? PadButton::Left
                                        : PadButton::Right;
        padTap(0, b);
    }
    EXPECT_STREQ(focusName(), GetParam().focus);
}

// "RL" comes back to mid and not to top: from side at (300, 20), mid is 20 off the line to the
// left and top is 180. In "DRRU" the second R finds nothing further right and stays, then U leads
// to top. "L" and "DDL" go nowhere, because the one button on the left is the inactive team
// button.
INSTANTIATE_TEST_SUITE_P(Cases, PadMoves,
                         ::testing::Values(PadMoveCase{"", "top"}, PadMoveCase{"D", "mid"},
                                           PadMoveCase{"DD", "low"}, PadMoveCase{"DDD", "low"},
                                           PadMoveCase{"U", "top"}, PadMoveCase{"R", "side"},
                                           PadMoveCase{"RL", "mid"}, PadMoveCase{"DR", "side"},
                                           PadMoveCase{"L", "top"}, PadMoveCase{"DRRU", "top"},
                                           PadMoveCase{"DDL", "low"}));

// A face press clicks the focus the way a finger does: press, then release and click.
TEST_F(PadUi, AFacePressClicksTheFocusThroughThePointersPath) {
    // The first tap shows the focus on top and logs nothing; the presses after it do the clicking.
    padTap(1, PadButton::Face);
    padDown(1, PadButton::Face);
    EXPECT_EQ(calls, (std::vector<std::string>{"top.press"}));
    padUp(1, PadButton::Face);
    EXPECT_EQ(calls, (std::vector<std::string>{"top.press", "top.release", "top.click"}));
    // Moves the focus from top to side, whose isOn then shows that a pad click flips a toggle as a
    // finger's does.
    padTap(1, PadButton::Right);
    padTap(1, PadButton::Face);
    EXPECT_TRUE(side->isOn);
}

TEST_F(PadUi, EachPadHoldsItsTeamsButtonUntilItLetsGoOrIsPulledOut) {
    team->gameObject().setActive(true);
    Button& red = button("red", {400, -200});
    red.padSlot = 1;
    padDown(0, PadButton::Face);
    padDown(1, PadButton::Face);
    EXPECT_EQ(calls, (std::vector<std::string>{"team.press", "red.press"}));
    // Pad presses that go to the teams' buttons don't bring up the focus.
    EXPECT_STREQ(focusName(), "none");
    padUp(1, PadButton::Face);
    EXPECT_EQ(calls, (std::vector<std::string>{"team.press", "red.press", "red.release", "red.click"}));
    // Pulling the pad out counts as letting go: the held button gets its release and then its
    // click, and isn't left pressed for good.
    engine.input().padUnplugged(0);
    frame();
    EXPECT_EQ(calls.back(), "team.click");
    EXPECT_EQ(calls.end()[-2], "team.release");
}

// In play the pads play: while a team's button is reachable no focus shows and a pad without a team
// clicks nothing.
TEST_F(PadUi, WhileATeamsButtonIsReachableThereIsNoFocus) {
    padTap(1, PadButton::Down);
    ASSERT_STREQ(focusName(), "top");
    team->gameObject().setActive(true);
    frame();
    EXPECT_STREQ(focusName(), "none");
    // Pad 1 has no team button here, because the team button belongs to slot 0. Its presses
    // neither click top nor bring the focus back.
    padTap(1, PadButton::Face);
    padTap(1, PadButton::Down);
    EXPECT_STREQ(focusName(), "none");
    EXPECT_TRUE(calls.empty());
    team->gameObject().setActive(false);
    frame();
    EXPECT_STREQ(focusName(), "top") << "back out of play the focus returns";
}

// A team's button under a panel's backdrop takes no pad press: the face press goes to the panel.
TEST_F(PadUi, ACoveredTeamButtonLeavesTheFacePressToTheFocus) {
    team->gameObject().setActive(true);
    // Covers the whole canvas at depth 5, over the team button and the column at depth 0. That
    // leaves resume, at depth 6, as the one button a pad can reach.
    Sprite& backdrop = widget<Sprite>("backdrop", {0, 0}, {1280, 720});
    backdrop.depth = 5;
    backdrop.blocksPresses = true;
    Button& resume = button("resume", {0, 100});
    resume.depth = 6;
    // Pad 0 owns the covered team button, yet this press behaves like any first press and shows
    // the focus; the next one clicks it.
    padTap(0, PadButton::Face);
    EXPECT_STREQ(focusName(), "resume");
    padTap(0, PadButton::Face);
    EXPECT_EQ(calls, (std::vector<std::string>{"resume.press", "resume.release", "resume.click"}));
}

struct FocusLossCase {
    const char* name;
    // Makes the focused button unreachable; the scene is passed for the case that destroys the
    // object.
    std::function<void(Scene&, Button&)> take;
};

void PrintTo(const FocusLossCase& c, std::ostream* os) {
    *os << c.name;
}

struct PadFocusLoss : PadUi, ::testing::WithParamInterface<FocusLossCase> {};

TEST_P(PadFocusLoss, PassesTheFocusToTheFirstReachableButton) {
    padTap(0, PadButton::Up);
    GetParam().take(*scene, *top);
    frame(2);
    // The faded button is still skipped, so mid is the first reachable one once top is gone.
    EXPECT_STREQ(focusName(), "mid");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadFocusLoss,
    ::testing::Values(FocusLossCase{"deactivated",
                                    [](Scene&, Button& b) { b.gameObject().setActive(false); }},
                      FocusLossCase{"colliderOff", [](Scene&, Button& b) { b.colliderEnabled = false; }},
                      FocusLossCase{"fadedOut", [](Scene&, Button& b) { b.alpha = 0; }},
                      FocusLossCase{"slidOff",
                                    [](Scene&, Button& b) {
                                        // Far above the canvas's top edge at 360, so the button is
                                        // active and opaque but out of sight.
                                        b.transform().setLocalPosition({0, 900, 0});
                                    }},
                      FocusLossCase{"destroyed", [](Scene& s, Button& b) { s.destroy(b.gameObject()); }}));

// A panel's buttons slide in one after another: the focus the player has not moved follows the
// first of them; one the player moved stays where it was put.
TEST_F(PadUi, AnUnmovedFocusFollowsTheFirstButtonAndAMovedOneStays) {
    // Stands for a button that isn't ready yet, so the focus first shows on mid, the next
    // reachable one.
    top->colliderEnabled = false;
    padTap(0, PadButton::Up);
    EXPECT_STREQ(focusName(), "mid");
    top->colliderEnabled = true;
    frame();
    EXPECT_STREQ(focusName(), "top");

    // From here the player has moved the focus to mid. Top goes and comes back below, and this
    // time the focus must not jump to it.
    padTap(0, PadButton::Down);
    top->colliderEnabled = false;
    frame();
    top->colliderEnabled = true;
    frame();
    EXPECT_STREQ(focusName(), "mid");
}

TEST_F(PadUi, APointerPressPutsTheFocusAwayUntilThePadIsUsedAgain) {
    padTap(0, PadButton::Down);
    // No button is at this point; a press on empty canvas is enough to put the focus away.
    tap({600, -330});
    frame(2);
    EXPECT_STREQ(focusName(), "none");
    // The focus starts afresh: this press shows it on the first button, like the very first one,
    // and doesn't move it down to mid.
    padTap(0, PadButton::Down);
    EXPECT_STREQ(focusName(), "top");
}

// ---- tweens ----

TEST_F(UiTest, FadesRunOnGameTimeUnlessToldToUseRealTime) {
    Sprite& s = widget<Sprite>("S", {0, 0}, {10, 10});
    Sprite& u = widget<Sprite>("U", {0, 0}, {10, 10});
    engine.time().setTimeScale(0); // paused
    fadeAlpha(s, 0, 0.1f);
    fadeAlpha(u, 0, 0.1f).setUpdateUnscaled(true);
    moveWidget(u, {50, 20}, 0.1f).setUpdateUnscaled(true);
    // Ten frames are about 0.167 s of real time, enough to finish tweens of 0.1 s. At time scale 0
    // no game time passes, so the first fade stays at its start.
    frame(10);
    EXPECT_FLOAT_EQ(s.alpha, 1);
    EXPECT_FLOAT_EQ(u.alpha, 0);
    // The target has no depth value, and the widget's z is still 0 after the move.
    EXPECT_EQ(u.transform().localPosition(), (Vec3{50, 20, 0}));
}

} // namespace
