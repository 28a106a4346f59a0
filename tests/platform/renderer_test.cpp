// Renders a small scene into an offscreen framebuffer when a display is available (the test run
// starts Xvfb), and checks what lands where. Set OK_RENDER_TEST_PNG to a file to keep the frame.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "platform/window.hpp"
#include "scratch_dir.hpp"

using namespace ok;

namespace {

// Channels run from 0 to 255. They are ints, so a test can add a margin to one or subtract two
// without wrapping around.
struct Pixel {
    int r, g, b;
};

// A frame read back from the renderer: four bytes per pixel, row after row, with row 0 at the top.
// Coordinates are not range-checked, so callers must stay inside the frame.
class Image {
  public:
    Image(int w, int h, std::vector<uint8_t> rgba) : w_(w), h_(h), rgba_(std::move(rgba)) {}
    Pixel at(int x, int y) const {
        // In a frame 10 wide, pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48. The size_t cast
        // keeps the product out of int arithmetic.
        const uint8_t* p = &rgba_[(size_t(y) * w_ + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Canvas point (origin centre, y up) to the pixel of a letterboxed frame.
    Pixel atCanvas(Vec2 c) const {
        // The canvas is 1280 x 720, so adding 640 and subtracting y from 360 moves the origin to
        // the top left corner before scaling. With scale 1 and fit origin (0, 0), canvas (220,
        // -20) is pixel (860, 380).
        CanvasFit fit = CanvasFit::of({float(w_), float(h_)});
        return at(int(fit.origin.x + (c.x + 640) * fit.scale), int(fit.origin.y + (360 - c.y) * fit.scale));
    }
    size_t distinctColours() const {
        // Red, green and blue are packed into one number, so (1, 2, 3) becomes 0x010203. Alpha is
        // left out and does not make two pixels distinct.
        std::set<uint32_t> seen;
        for (size_t i = 0; i < rgba_.size(); i += 4)
            seen.insert(rgba_[i] << 16 | rgba_[i + 1] << 8 | rgba_[i + 2]);
        return seen.size();
    }
    const std::vector<uint8_t>& rgba() const { return rgba_; }

  private:
    int w_, h_;
    std::vector<uint8_t> rgba_;
};

// All three channels must be within the tolerance; alpha is not compared. A channel of 0.4 becomes
// 102, so the default of 12 accepts 90 to 114.
bool near(Pixel p, Color c, int tolerance = 12) {
    return std::abs(p.r - int(c.r * 255)) <= tolerance && std::abs(p.g - int(c.g * 255)) <= tolerance &&
           std::abs(p.b - int(c.b * 255)) <= tolerance;
}

class RendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Returning without a window is not a failure: SetUp sees the null pointer and skips each
        // test.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
        try {
            window_ = std::make_unique<Window>(WindowOptions{"renderer test", 320, 180, false, true});
        } catch (const WindowError&) {
            window_.reset();
        }
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the renderer stays null. TearDown still runs, and its
        // check of fbo_ keeps it from making GL calls without a context.
        if (!window_) GTEST_SKIP() << "no display or no OpenGL 3.3 core context";
        // The renderer has to exist before the scene loads, because build() registers the grass
        // texture with it.
        renderer_ = std::make_unique<Renderer>();
        engine_.registerScene(0, "demo", [this](Scene& s) { build(s); });
        engine_.loadScene(0);
    }
    void TearDown() override {
        // GL objects are released here, while the suite's window still keeps their context alive.
        renderer_.reset();
        if (fbo_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(2, buffers_);
        }
    }

    // Renders the scene into an offscreen framebuffer of the given size and reads it back.
    Image frame(int w, int h) {
        // The names are generated once per test, but the storage below is set on each call, so one
        // test can ask for frames of different sizes.
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(2, buffers_);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // One engine frame runs before drawing, so two calls to frame() show the scene at
        // different times. Tests that compare frames must switch off whatever moves by itself.
        engine_.runFrame(1 / 60.0f);
        renderer_->render(engine_.scene(), engine_.time(), w, h);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // The pixels are read before framebuffer 0 is bound again, while the offscreen one is
        // still current.
        Image image(w, h, renderer_->readPixels(w, h));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return image;
    }

    // A widget showing the checkered "grass" texture.
    void grassPicture(Vec3 at, Vec2 size) {
        GameObject& picture = engine_.scene().create("Picture");
        picture.transform().setLocalPosition(at);
        auto& sprite = picture.addComponent<Sprite>();
        sprite.spriteName = "grass";
        sprite.size = size;
    }

    // The main camera with fog from 20 to 80 ahead and no rain in front of it.
    Camera& foggedCamera() {
        Scene& s = engine_.scene();
        s.find("Rain")->setActive(false);
        Camera& camera = *s.find("Main Camera")->getComponent<Camera>();
        camera.fogStart = 20;
        camera.fogEnd = 80;
        return camera;
    }

    static constexpr Color kSky = Color::rgb(0x6ab4e8);
    static constexpr Color kPanel = Color::rgb(0xff00ff);

    // A side view of a pitch with a box on each side, and some of every widget.
    void build(Scene& s) {
        // Squares of 8 x 8 pixels alternate between two greens: pixel (9, 0) gives 1 + 0, which is
        // odd, so it is dark. In both shades green exceeds red by at least 110, which the check
        // for grass relies on.
        std::vector<uint8_t> checker(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &checker[(y * 64 + x) * 4];
                bool light = ((x / 8) + (y / 8)) % 2 == 0;
                p[0] = light ? 70 : 50, p[1] = light ? 200 : 160, p[2] = light ? 70 : 50, p[3] = 255;
            }
        renderer_->registerTexture("grass", 64, 64, checker);

        GameObject& cam = s.create("Main Camera");
        cam.transform().setPosition({-14, 4, 0});
        cam.transform().setEulerAngles({12, 90, 0}); // looks along +x, so world -z is on the right
        Camera& c = cam.addComponent<Camera>();
        c.background = kSky;
        c.isMain = true;
        // A decoy: if the wrong camera were used, the sky would come out red.
        s.create("Other Camera").addComponent<Camera>().background = Color::rgb(0xff0000);
        s.create("Sun").transform().setEulerAngles({50, 60, 0});
        s.find("Sun")->addComponent<Light>();

        // Returns the new component so that the caller can set what the parameters do not cover,
        // such as the pitch's texture or the disabled state of "Hidden".
        auto mesh = [&](const char* name, Shape shape, Vec3 at, Vec3 size, Color color) -> MeshRenderer& {
            GameObject& o = s.create(name);
            o.transform().setPosition(at);
            auto& m = o.addComponent<MeshRenderer>();
            m.shape = shape;
            m.size = size;
            m.material.color = color;
            return m;
        };
        MeshRenderer& pitch = mesh("Pitch", Shape::Plane, {0, 0, 0}, {12, 1, 24}, Color::white());
        pitch.material.mainTexture = "grass";
        pitch.material.textureScale = {4, 8};
        // The red and blue boxes differ only in colour and in the sign of z, so a mirrored view
        // would swap them. At height 2 and centre y = 1 they stand on the pitch at y = 0.
        mesh("RightBox", Shape::Box, {0, 1, -5}, {1.5f, 2, 1.5f}, Color::rgb(0xe03030));
        mesh("LeftBox", Shape::Box, {0, 1, 5}, {1.5f, 2, 1.5f}, Color::rgb(0x3050e0));
        mesh("Ball", Shape::Sphere, {0, 0.5f, 0}, {1, 1, 1}, Color::rgb(0xf0f0f0));
        mesh("Post", Shape::Cylinder, {2, 1.5f, 8}, {0.3f, 3, 0.3f}, Color::white());
        mesh("Body", Shape::Capsule, {2, 1, -8}, {0.6f, 2, 0.6f}, Color::rgb(0xffaa00));
        // Alpha 0.4 puts a translucent mesh in the scene beside the opaque ones.
        mesh("Glass", Shape::Box, {3, 1, 0}, {1, 1, 1}, Color::rgb(0x00ffff, 0.4f));
        // Large and at the middle of the scene, so if the disabled renderer were drawn, its
        // magenta would show at the centre of the frame.
        mesh("Hidden", Shape::Box, {0, 1, 0}, {3, 3, 3}, Color::rgb(0xff00ff)).setEnabled(false);

        GameObject& shadow = s.create("Shadow");
        // Raised slightly above the pitch at y = 0; at the same height the two surfaces would
        // compete in the depth test.
        shadow.transform().setPosition({0, 0.01f, 0});
        auto& sr = shadow.addComponent<SpriteRenderer>();
        sr.facing = SpriteRenderer::Facing::Ground;
        sr.color = {0, 0, 0, 0.4f};
        sr.size = {1.4f, 1.4f};
        s.create("Rain").addComponent<Weather>().count = 200;

        GameObject& panel = s.create("Panel");
        // Centred at (-500, 250) and 200 x 120 in size, the panel covers x from -600 to -400 and y
        // from 190 to 310. The tests sample (-590, 300), a corner away from the score text.
        panel.transform().setLocalPosition({-500, 250, 0});
        auto& sprite = panel.addComponent<Sprite>();
        sprite.size = {200, 120};
        sprite.color = kPanel;
        // A child of the panel without an offset of its own, so the text is centred on the panel.
        // Its depth of 1 draws it over the panel's sprite.
        GameObject& text = s.create("Score", &panel);
        auto& label = text.addComponent<Label>();
        label.text = "[ffcc00]3[-] - 2";
        label.fontSize = 64;
        label.size = {200, 80};
        label.depth = 1;
        GameObject& bar = s.create("Bar");
        // The bar spans x from 250 to 550, and a value of 0.5 fills it up to x = 400. That is why
        // x = 300 is expected in the fill colour and x = 500 in the background colour.
        bar.transform().setLocalPosition({400, 300, 0});
        auto& pb = bar.addComponent<ProgressBar>();
        pb.size = {300, 30};
        pb.value = 0.5f;
        pb.color = Color::rgb(0x202020);
        pb.fillColor = Color::rgb(0x00ff00);
        GameObject& faded = s.create("Faded");
        faded.transform().setLocalPosition({0, -300, 0});
        auto& fadedSprite = faded.addComponent<Sprite>();
        // The colour itself is opaque red; only the widget's alpha of 0 hides it, so the test can
        // tell whether that alpha is applied.
        fadedSprite.color = Color::rgb(0xff0000);
        fadedSprite.alpha = 0;
        s.create("Field").addComponent<InputField>().placeholder = "Nickname";
        s.find("Field")->transform().setLocalPosition({0, 200, 0});
        s.find("Field")->getComponent<InputField>()->size = {300, 50};
    }

    static std::unique_ptr<Window> window_;
    Engine engine_;
    std::unique_ptr<Renderer> renderer_;
    GLuint fbo_ = 0, buffers_[2] = {};
};

std::unique_ptr<Window> RendererTest::window_;

TEST_F(RendererTest, DrawsTheSceneThroughTheMainCameraWithTheUiOnTop) {
    Image img = frame(1280, 720);
    // Written before the checks, so the picture is also there when one of them fails.
    if (const char* keep = std::getenv("OK_RENDER_TEST_PNG")) writePng(keep, 1280, 720, img.rgba());

    EXPECT_GT(img.distinctColours(), 200u) << "a blank or flat frame";
    EXPECT_TRUE(near(img.at(640, 2), kSky, 40)) << "the main camera's sky, not the other camera's";
    // The view is not mirrored: the box at -z is on the right, the one at +z on the left.
    Pixel right = img.atCanvas({Vec2{220, -20}}), left = img.atCanvas({-220, -20});
    // The boxes are lit, so their exact shades depend on the light. Comparing two channels with a
    // margin of 60 tests which box it is without fixing its brightness.
    EXPECT_GT(right.r, right.b + 60) << "red box expected on the right";
    EXPECT_GT(left.b, left.r + 60) << "blue box expected on the left";
    Pixel grass = img.atCanvas({0, -330});
    EXPECT_GT(grass.g, grass.r + 40) << "textured pitch at the bottom";
    // Disabled renderers and faded widgets draw nothing; widgets draw over the 3D scene.
    EXPECT_FALSE(near(img.atCanvas({0, 0}), Color::rgb(0xff00ff), 30));
    EXPECT_FALSE(near(img.atCanvas({0, -300}), Color::rgb(0xff0000), 60));
    EXPECT_TRUE(near(img.atCanvas({-590, 300}), kPanel));
    EXPECT_TRUE(near(img.atCanvas({300, 300}), Color::rgb(0x00ff00))) << "bar filled up to half";
    EXPECT_TRUE(near(img.atCanvas({500, 300}), Color::rgb(0x202020))) << "bar empty past half";
}

TEST_F(RendererTest, PixelsThatDoNotMatchTheTextureSizeAreRefused) {
    // 63 bytes where 4 x 4 pixels of four bytes need 64, so even one missing byte has to be
    // refused.
    EXPECT_THROW(renderer_->registerTexture("short", 4, 4, std::vector<uint8_t>(4 * 4 * 4 - 1)),
                 std::invalid_argument);
    // The refusal must leave nothing registered under the name.
    EXPECT_FALSE(renderer_->hasTexture("short"));
    renderer_->registerTexture("exact", 4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    EXPECT_TRUE(renderer_->hasTexture("exact"));
}

TEST_F(RendererTest, LabelsShowTheirTextInTheirMarkupColours) {
    Image img = frame(1280, 720);
    // Somewhere over the "3" there is gold, over the "2" white; the panel shows between letters.
    int gold = 0, white = 0;
    // The scan covers a band around the panel's centre line at y = 250. The magenta panel has no
    // green and the sky too little red, so neither counts as gold or white; only the letters can.
    for (int y = 235; y <= 265; ++y)
        for (int x = -620; x <= -380; ++x) {
            Pixel p = img.atCanvas({float(x), float(y)});
            // The markup colour ffcc00 is (255, 204, 0), and the window for green, 181 to 224,
            // lies around 204. White text fails the test for blue.
            if (p.r > 230 && p.g > 180 && p.g < 225 && p.b < 40) ++gold;
            if (p.r > 235 && p.g > 235 && p.b > 235) ++white;
        }
    EXPECT_GT(gold, 20);
    EXPECT_GT(white, 20);
}

TEST_F(RendererTest, WrappedLabelsBreakAtSpacesToFitTheirWidth) {
    Scene& s = engine_.scene();
    // Apart from name and place, the two labels differ only in `wrap`, so any difference in what
    // they draw comes from wrapping.
    auto label = [&](const char* name, Vec2 at, bool wrap) {
        GameObject& o = s.create(name);
        o.transform().setLocalPosition({at.x, at.y, 0});
        auto& l = o.addComponent<Label>();
        l.text = "WWW WWW"; // about 260 units wide on one line
        l.fontSize = 40;
        // The box reaches 90 units either side of its centre, while the unbroken line of about 260
        // reaches about 130. The area from 100 to 140 is thus touched only by text that did not
        // wrap.
        l.size = {180, 100};
        l.wrap = wrap;
        l.color = Color::rgb(0xffff00);
    };
    label("OneLine", {350, 100}, false);
    label("Wrapped", {-300, 100}, true);
    Image img = frame(1280, 720);
    // Counts yellow pixels in a rectangle given as offsets from a label's centre. Canvas y points
    // up, so positive offsets are above the centre.
    auto yellowIn = [&](Vec2 centre, float x0, float x1, float y0, float y1) {
        int n = 0;
        for (float y = y0; y <= y1; y += 1)
            for (float x = x0; x <= x1; x += 1) {
                Pixel p = img.atCanvas({centre.x + x, centre.y + y});
                n += p.r > 230 && p.g > 230 && p.b < 60;
            }
        return n;
    };
    EXPECT_GT(yellowIn({350, 100}, 100, 140, -15, 15), 10) << "an unwrapped line runs past its box";
    // Looks above the single line over its full width; a second line would push the first up into
    // this area.
    EXPECT_EQ(yellowIn({350, 100}, -130, 130, 30, 50), 0) << "an unwrapped line stays one line";
    // Starts at 95, just past the half width of 90, and covers the height of both lines.
    EXPECT_EQ(yellowIn({-300, 100}, 95, 140, -50, 50), 0) << "wrapped lines fit the box";
    EXPECT_GT(yellowIn({-300, 100}, -60, 60, 8, 40), 10) << "first line above the centre";
    EXPECT_GT(yellowIn({-300, 100}, -60, 60, -40, -8), 10) << "second line below the centre";
}

TEST_F(RendererTest, AGroupDrawsItsPartsWhereItsObjectIsAndTakesEditsAfterChanged) {
    Scene& s = engine_.scene();
    // Raindrops would otherwise cross the sky where the pixels are counted.
    s.find("Rain")->setActive(false);
    GameObject& o = s.create("Crowd");
    o.transform().setPosition({6, 7, 0}); // against the sky
    auto& group = o.addComponent<MeshGroupRenderer>();
    const Color red = Color::rgb(0xff0000), blue = Color::rgb(0x0000ff), green = Color::rgb(0x00ff00);
    group.add({Shape::Box, {0, 0, -3}, {1, 2, 2}, red, true, {}, MeshGroupRenderer::AllFaces});
    // A plane lies flat with its normal up. Turning it 90 degrees about z points the normal along
    // -x, back to the camera, which looks along +x.
    group.add({Shape::Plane,
               {0, 0, 3},
               {2, 1, 2},
               blue,
               true,
               Quat::euler({0, 0, 90}),
               MeshGroupRenderer::AllFaces}); // faces the camera
    // Pixels of a colour in the upper half of a 640 x 360 frame, right or left of the middle.
    auto count = [](const Image& img, Color c, bool right) {
        // Colours are matched with a tolerance of 6, and only in rows 0 to 179, so the scene's own
        // blue and red boxes lower in the frame stay out of the count.
        int n = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = right ? 320 : 0; x < (right ? 640 : 320); ++x)
                n += near(img.at(x, y), c, 6);
        return n;
    };
    Image img = frame(640, 360);
    EXPECT_GT(count(img, red, true), 100) << "the box at -z, on the right";
    EXPECT_EQ(count(img, red, false), 0);
    EXPECT_GT(count(img, blue, false), 100) << "the plane at +z, on the left";
    EXPECT_EQ(count(img, blue, true), 0);

    group.parts()[0].color = green;
    // The colour was edited in place through parts(), so the group has to be told. Moving the
    // object on the next line goes through its transform and needs no such call.
    group.changed();
    // Adding 6 to z takes the box from -3 to 3, so it crosses from right to left; the plane goes
    // from 3 to 9 and stays on the left.
    o.transform().setPosition({6, 7, 6}); // both parts move left with the object
    img = frame(640, 360);
    EXPECT_EQ(count(img, red, true) + count(img, red, false), 0) << "the edit shows";
    EXPECT_GT(count(img, green, false), 100);
    EXPECT_EQ(count(img, blue, true), 0);
}

// A plain widget over the whole canvas (a goal flash, the dim behind a panel) must look as if it were
// blended over everything drawn before it, textured or not, and leave the widgets above it alone.
TEST_F(RendererTest, AFullCanvasTintDarkensEverythingUnderItAndNothingAboveIt) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    grassPicture({-450, -250, 0}, {100, 100});
    // Sky, both boxes, the textured pitch, a plain widget and a textured one.
    const std::vector<Vec2> spots = {{0, 340}, {220, -20}, {-220, -20}, {0, -330}, {-590, 300}, {-450, -250}};
    Image before = frame(1280, 720);

    GameObject& dim = s.create("Dim");
    auto& cover = dim.addComponent<Sprite>();
    cover.size = {1280, 720};
    cover.color = {0.2f, 0, 0, 0.5f};
    cover.depth = 5;
    GameObject& badge = s.create("Badge");
    badge.transform().setLocalPosition({500, -250, 0});
    auto& above = badge.addComponent<Sprite>();
    above.size = {60, 60};
    above.color = Color::rgb(0x00ffff);
    above.depth = 6;
    Image after = frame(1280, 720);

    for (Vec2 at : spots) {
        Pixel was = before.atCanvas(at), now = after.atCanvas(at);
        Color expected{(was.r / 255.0f) * 0.5f + 0.1f, (was.g / 255.0f) * 0.5f, (was.b / 255.0f) * 0.5f, 1};
        EXPECT_TRUE(near(now, expected, 6))
            << "at " << at.x << ", " << at.y << ": " << int(now.r) << " " << int(now.g) << " " << int(now.b);
    }
    EXPECT_TRUE(near(after.atCanvas({500, -250}), Color::rgb(0x00ffff))) << "a widget above the tint";
}

// The red goal is the blue one mirrored by a negative scale: its boxes must still show their outsides.
TEST_F(RendererTest, AMirroringScaleStillShowsABoxFromOutside) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    // The same lit box twice against the sky, once under a mirroring parent: the faces towards the
    // camera take the same light.
    for (float z : {-3.0f, 3.0f}) {
        GameObject& parent = s.create("Parent");
        parent.transform().setPosition({6, 7, z});
        // A negative scale on one axis reverses the winding of the triangles, so culling that
        // ignored it would drop the outer faces and show the inner ones. The box is symmetric, so
        // apart from that the mirrored one looks the same.
        parent.transform().setLocalScale({1, 1, z < 0 ? -1.0f : 1.0f});
        auto& m = s.create("Box", &parent).addComponent<MeshRenderer>();
        m.size = {1, 2, 2};
        m.material.color = Color::rgb(0xd0d0d0);
    }
    Image img = frame(1280, 720);
    // The boxes are 20 units ahead of the camera, 3 above it and 3 to either side. With the camera
    // tipped down 12 degrees and a 60 degree view, their centres land near canvas (99, 233) and
    // (-99, 233), so both samples fall on a box.
    Pixel mirrored = img.atCanvas({100, 250}), plain = img.atCanvas({-100, 250});
    EXPECT_FALSE(near(mirrored, kSky, 30)) << "the mirrored box is drawn";
    // The plain box's pixel is turned back into a Color to serve as the expected value. Rounding
    // in that round trip costs at most one step, well within the tolerance of 6.
    EXPECT_TRUE(near(mirrored, {plain.r / 255.0f, plain.g / 255.0f, plain.b / 255.0f, 1}, 6))
        << int(mirrored.r) << " " << int(mirrored.g) << " " << int(mirrored.b) << " against " << int(plain.r)
        << " " << int(plain.g) << " " << int(plain.b);
}

// Fog is worked out per vertex; a plane much bigger than the fog's range must still keep its colour
// near the camera and fade into the sky far off, as it would with fog per pixel.
TEST_F(RendererTest, FarGroundFadesIntoTheSkyWhileNearGroundKeepsItsColour) {
    Scene& s = engine_.scene();
    foggedCamera();
    const Color plain = Color::rgb(0xc08040);
    GameObject& o = s.create("Plain");
    o.transform().setPosition({0, -0.2f, 0});
    auto& m = o.addComponent<MeshRenderer>();
    m.shape = Shape::Plane;
    m.size = {2000, 1, 2000};
    m.material.color = plain;
    m.material.unlit = true;
    Image img = frame(640, 360);
    // The row where the ground `ahead` units in front of the camera shows (camera 4.2 above it,
    // tipped down 12 degrees, 60 degrees of view over 360 rows).
    auto rowFor = [](float ahead) {
        float below = std::atan(4.2f / ahead) - 12 * kDeg2Rad;
        return int(std::lround(180 + 180 / std::tan(30 * kDeg2Rad) * std::tan(below)));
    };
    const int x = 630; // beside the pitch and the boxes
    EXPECT_TRUE(near(img.at(x, 355), plain, 6)) << "at the camera's feet";
    EXPECT_TRUE(near(img.at(x, rowFor(14)), plain, 6)) << "short of the fog";
    EXPECT_TRUE(near(img.at(x, rowFor(150)), kSky, 8)) << "past the fog's end";
    Pixel between = img.at(x, rowFor(45));
    EXPECT_FALSE(near(between, plain, 30)) << "half way into the fog";
    EXPECT_FALSE(near(between, kSky, 30)) << "half way into the fog";
}

// Boxes short of the fog are drawn with one colour a face; one reaching into it must still fade along
// its faces as the distance grows, whether it is a shape of its own or a part of a group.
TEST_F(RendererTest, BoxesReachingIntoTheFogFadeAlongTheirFaces) {
    Scene& s = engine_.scene();
    Camera& camera = foggedCamera();
    const Color plain = Color::rgb(0xc08040);
    // A slab under the pitch, its top 4.2 below the camera, reaching from behind it to 86 in front.
    const Vec3 centre{0, -0.3f, 0}, size{200, 0.2f, 200};
    GameObject& single = s.create("Slab");
    single.transform().setPosition(centre);
    auto& m = single.addComponent<MeshRenderer>();
    m.size = size;
    m.material.color = plain;
    m.material.unlit = true;
    GameObject& grouped = s.create("SlabGroup");
    grouped.transform().setPosition(centre);
    grouped.addComponent<MeshGroupRenderer>().add(
        {Shape::Box, {}, size, plain, true, {}, MeshGroupRenderer::AllFaces});
    auto rowFor = [](float ahead) {
        float below = std::atan(4.2f / ahead) - 12 * kDeg2Rad;
        return int(std::lround(180 + 180 / std::tan(30 * kDeg2Rad) * std::tan(below)));
    };
    // Fog goes by the distance along the view, which is tipped 12 degrees down.
    auto expected = [&](float ahead) {
        float along = ahead * std::cos(12 * kDeg2Rad) + 4.2f * std::sin(12 * kDeg2Rad);
        float fog = std::clamp((along - camera.fogStart) / (camera.fogEnd - camera.fogStart), 0.0f, 1.0f);
        return Color{plain.r + (kSky.r - plain.r) * fog, plain.g + (kSky.g - plain.g) * fog,
                     plain.b + (kSky.b - plain.b) * fog, 1};
    };
    for (GameObject* shown : {&single, &grouped}) {
        SCOPED_TRACE(shown->name());
        single.setActive(shown == &single);
        grouped.setActive(shown == &grouped);
        Image img = frame(640, 360);
        for (float ahead : {14.0f, 45.0f, 60.0f}) {
            Pixel p = img.at(630, rowFor(ahead));
            EXPECT_TRUE(near(p, expected(ahead), 8))
                << ahead << " ahead: " << p.r << " " << p.g << " " << p.b;
        }
    }
}

// The pads' focus shows as a ring just outside its button, once a pad has asked for it.
TEST_F(RendererTest, ThePadsFocusIsRingedOnlyOnceAPadAsksForIt) {
    Scene& s = engine_.scene();
    s.create(UiInput::kObjectName).addComponent<UiInput>();
    GameObject& o = s.create("PadTarget");
    o.transform().setLocalPosition({0, -150, 0});
    Button& target = o.addComponent<Button>();
    target.size = {200, 60};
    target.depth = -1; // drawn first, so the focus starts on it rather than on the nickname field
    target.onClick = {{"unused", {}}};
    const Vec2 onRing{0, -150 + 30 + 6};
    constexpr Color kRing = Color::rgb(0xffd21f);
    EXPECT_FALSE(near(frame(1280, 720).atCanvas(onRing), kRing, 30));
    engine_.input().padPressed(0, PadButton::Down);
    Image ringed = frame(1280, 720);
    EXPECT_TRUE(near(ringed.atCanvas(onRing), kRing, 30));
    EXPECT_TRUE(near(ringed.atCanvas({-100 - 6, -150}), kRing, 30)) << "left side";
    EXPECT_FALSE(near(ringed.atCanvas({0, -150}), kRing, 30)) << "the button itself";
}

TEST_F(RendererTest, KeepsTheCanvasShapeWithBarsInOtherWindowShapes) {
    // At this width the 16:9 canvas takes 720 of the 960 rows, which leaves bars of 120 rows above
    // and below. Rows 20 and 940 lie inside them.
    Image img = frame(1280, 960);
    EXPECT_TRUE(near(img.at(640, 20), Color{0, 0, 0, 1}, 2)) << "bar above";
    EXPECT_TRUE(near(img.at(640, 940), Color{0, 0, 0, 1}, 2)) << "bar below";
    EXPECT_TRUE(near(img.atCanvas({-590, 300}), kPanel)) << "the UI stays on the canvas";
}

TEST_F(RendererTest, ScreenshotsAreWrittenAsPng) {
    Image img = frame(640, 360);
    test::ScratchDir dir;
    writePng(dir / "shot.png", 640, 360, img.rgba());
    png_image read{};
    // libpng's simplified API expects a zeroed struct with its version set before the first call.
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&read, (dir / "shot.png").c_str()));
    // Has to be set between the two read calls: PNG_IMAGE_SIZE works out the buffer from it, and
    // libpng converts the pixels to it. RGBA matches the layout of the frame.
    read.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(png_image_finish_read(&read, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(read.width, 640u);
    // Every byte is compared, so a flipped row order, swapped channels or lost alpha would show.
    EXPECT_EQ(back, img.rgba());
    // The parent directory does not exist, so the file cannot be opened, and that must be reported
    // by an exception.
    EXPECT_THROW(writePng(dir / "missing" / "shot.png", 640, 360, img.rgba()), std::runtime_error);
}

// An active override draws its objects where it says and only its own widgets; the scene keeps its
// own poses, and drawing it inactive shows the live scene again.
TEST_F(RendererTest, AnActiveDrawOverrideDrawsItsPosesAndOnlyItsWidgets) {
    Scene& s = engine_.scene();
    const Transform& red = s.find("RightBox")->transform();
    const Transform& blue = s.find("LeftBox")->transform();
    DrawOverride& o = s.drawOverride();
    // Poses are keyed by the address of the transform, so the objects must stay alive while the
    // map is in use. Entries do not move the transforms, so the next line still reads the red
    // box's own position.
    o.poses[&red] = {blue.position(), Quat::identity()}; // the two boxes swapped
    o.poses[&blue] = {red.position(), Quat::identity()};
    o.onlyUi = s.find("Bar");
    o.active = true;
    Image img = frame(1280, 720);
    Pixel right = img.atCanvas({Vec2{220, -20}}), left = img.atCanvas({-220, -20});
    EXPECT_GT(right.b, right.r + 60) << "blue box drawn on the right";
    EXPECT_GT(left.r, left.b + 60) << "red box drawn on the left";
    EXPECT_FALSE(near(img.atCanvas({-590, 300}), kPanel)) << "a widget outside the override's UI";
    EXPECT_TRUE(near(img.atCanvas({300, 300}), Color::rgb(0x00ff00))) << "the override's own widget";
    // Checked after drawing: the override changed where the box was drawn, not where it is.
    EXPECT_EQ(red.position(), (Vec3{0, 1, -5}));

    // The poses and `onlyUi` stay filled in, so the flag alone has to bring the live scene back.
    o.active = false;
    Image live = frame(1280, 720);
    Pixel liveRight = live.atCanvas({Vec2{220, -20}});
    EXPECT_GT(liveRight.r, liveRight.b + 60);
    EXPECT_TRUE(near(live.atCanvas({-590, 300}), kPanel));
}

// Widgets that do not overlap draw in one call a texture whatever their order; where they overlap,
// the one on top stays on top.
TEST_F(RendererTest, WidgetsOfOneTextureDrawTogetherWhereApartAndStayInOrderWhereTheyOverlap) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    renderer_->registerTexture("tile", 2, 2,
                               {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255});
    // A row of tiles each under a label of its own text, as menu buttons are.
    auto addTiles = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            GameObject& tile = s.create("Tile" + std::to_string(i));
            tile.transform().setLocalPosition({-560.0f + i * 140, -120, 0});
            auto& sprite = tile.addComponent<Sprite>();
            sprite.spriteName = "tile";
            sprite.size = {120, 60};
            sprite.depth = 10;
            GameObject& caption = s.create("Caption", &tile);
            auto& label = caption.addComponent<Label>();
            label.text = "B" + std::to_string(i);
            label.color = Color::rgb(0xffff00);
            label.size = {120, 60};
            label.depth = 10;
        }
    };
    addTiles(0, 4);
    frame(1280, 720);
    const int withFour = renderer_->stats().uiDrawCalls;
    addTiles(4, 8);
    Image eight = frame(1280, 720);
    EXPECT_EQ(renderer_->stats().uiDrawCalls, withFour) << "four more tiles and labels, no more draw calls";

    auto yellowNear = [](const Image& img, Vec2 centre) {
        int n = 0;
        for (float y = -20; y <= 20; ++y)
            for (float x = -40; x <= 40; ++x) {
                Pixel p = img.atCanvas({centre.x + x, centre.y + y});
                n += p.r > 200 && p.g > 200 && p.b < 80;
            }
        return n;
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(yellowNear(eight, {-560.0f + i * 140, -120}), 20) << "label " << i << " over its tile";

    // A tile above the third label hides it, though it shares its texture with the tiles beneath.
    GameObject& cover = s.create("Cover");
    cover.transform().setLocalPosition({-280, -120, 0});
    auto& top = cover.addComponent<Sprite>();
    top.spriteName = "tile";
    top.size = {120, 60};
    top.depth = 12;
    Image covered = frame(1280, 720);
    EXPECT_EQ(yellowNear(covered, {-280, -120}), 0) << "the covering tile drawn under the label";
    EXPECT_GT(yellowNear(covered, {-140, -120}), 20) << "the next label still shows";
}

// Runs of text come and go in shared textures: a label shown all along keeps its pixels while many
// others are made and dropped around it.
TEST_F(RendererTest, TextKeepsItsPixelsWhileOtherRunsComeAndGo) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    auto addLabel = [&](const char* name, Vec2 at, float size) -> Label& {
        GameObject& o = s.create(name);
        o.transform().setLocalPosition({at.x, at.y, 0});
        auto& l = o.addComponent<Label>();
        l.fontSize = size;
        l.size = {600, 200};
        l.color = Color::rgb(0xffff00);
        return l;
    };
    addLabel("Kept", {-300, -200}, 120).text = "4211";
    Label& churn = addLabel("Churn", {300, -200}, 120);
    churn.text = "0";
    auto keptPixels = [](const Image& img) {
        std::vector<int> v;
        for (float y = -250; y <= -150; y += 2)
            for (float x = -560; x <= -40; x += 2) {
                Pixel p = img.atCanvas({x, y});
                v.insert(v.end(), {p.r, p.g, p.b});
            }
        return v;
    };
    const std::vector<int> first = keptPixels(frame(640, 360));
    // More distinct runs than one shared texture holds, and long enough for the first to be dropped.
    Image last = frame(640, 360);
    for (int i = 1; i <= 420; ++i) {
        churn.text = std::to_string(i * 7919);
        last = frame(640, 360);
    }
    const std::vector<int> now = keptPixels(last);
    size_t changed = 0;
    for (size_t i = 0; i < first.size(); ++i)
        changed += now[i] != first[i];
    EXPECT_EQ(changed, 0u) << "another run was written over the kept label";
    int yellow = 0;
    for (float y = -250; y <= -150; y += 2)
        for (float x = 40; x <= 560; x += 2) {
            Pixel p = last.atCanvas({x, y});
            yellow += p.r > 200 && p.g > 200 && p.b < 80;
        }
    EXPECT_GT(yellow, 50) << "the latest run shows";
}

TEST(DrawnPose, AnOverrideMovesItsObjectAndEverythingUnderIt) {
    Engine engine;
    Scene scene{engine, "poses"};
    GameObject& body = scene.create("Body");
    body.transform().setPosition({0, 1, 0});
    GameObject& part = scene.create("Part", &body);
    part.transform().setLocalPosition({0, 0, 1});
    GameObject& tip = scene.create("Tip", &part);
    tip.transform().setLocalPosition({1, 0, 0});
    DrawOverride o;
    // A quarter turn about the up axis takes +z to +x, so the part, one unit along the body's z,
    // should be drawn at (5, 0, 0).
    const Pose turned{{4, 0, 0}, Quat::axisAngle(Vec3::up(), 90)};
    o.poses[&body.transform()] = turned;

    EXPECT_EQ(drawnPose(body.transform(), 0.5f, &o).position, turned.position);
    const Pose p = drawnPose(part.transform(), 0.5f, &o);
    EXPECT_NEAR((p.position - (turned.position + turned.rotation * Vec3{0, 0, 1})).length(), 0, 1e-5f);
    // The nearest listed ancestor decides.
    o.poses[&part.transform()] = {{-3, 2, 0}, Quat::identity()};
    // The tip has no entry of its own. Its parent's gives (-3, 2, 0) + (1, 0, 0) = (-2, 2, 0), and
    // the body's entry higher up must not be added to that.
    EXPECT_NEAR((drawnPose(tip.transform(), 0.5f, &o).position - Vec3{-2, 2, 0}).length(), 0, 1e-5f);
    EXPECT_EQ(drawnPose(tip.transform(), 0.5f).position, tip.transform().position()) << "no override";
}

TEST(DrawnPose, BodiesAndTheirPartsAreDrawnBetweenTheirLastTwoSteps) {
    Engine engine;
    Scene scene{engine, "poses"};
    GameObject& body = scene.create("Body");
    body.transform().setPosition({0, 1, 0});
    body.addComponent<SphereCollider>().setRadius(0.5f);
    auto& rb = body.addComponent<RigidBody>();
    // With gravity and angular drag off, the body keeps moving along +x and turning about y, so
    // its last two steps differ in both position and rotation.
    rb.setUseGravity(false);
    rb.setAngularDrag(0);
    rb.setVelocity({2, 0, 0});
    rb.setAngularVelocity({0, 3, 0});
    rb.setInterpolation(true);
    GameObject& part = scene.create("Part", &body);
    part.transform().setLocalPosition({0, 0, 1});
    GameObject& loose = scene.create("Loose");
    loose.transform().setPosition({5, 0, 0});
    // Two steps are needed so that the body has moved at both ends of the interval it is drawn in.
    scene.fixedStep();
    scene.fixedStep();

    Pose drawn = drawnPose(body.transform(), 0.5f);
    EXPECT_EQ(drawn.position, rb.interpolatedPosition(0.5f));
    // The velocity points along +x, so a pose between the two steps must have a smaller x than the
    // latest one.
    EXPECT_LT(drawn.position.x, body.transform().position().x) << "half a step behind the body";
    // The part keeps its place on the body as drawn, turned with it.
    Pose p = drawnPose(part.transform(), 0.5f);
    Vec3 expected = drawn.position + drawn.rotation * Vec3{0, 0, 1};
    EXPECT_NEAR((p.position - expected).length(), 0, 1e-5f);
    // Comparing the forward directions also catches a part that is put in the right place but not
    // turned with the body.
    Vec3 forward = p.rotation * Vec3::forward(), drawnForward = drawn.rotation * Vec3::forward();
    EXPECT_NEAR((forward - drawnForward).length(), 0, 1e-5f);

    EXPECT_EQ(drawnPose(loose.transform(), 0.5f).position, (Vec3{5, 0, 0}));
    // Without interpolation the body is drawn at its current pose, so the part must match its own
    // transform again.
    rb.setInterpolation(false);
    EXPECT_EQ(drawnPose(part.transform(), 0.5f).position, part.transform().position());
}

TEST(RendererFont, AMissingFontIsAClearError) {
    try {
        Renderer r(RendererOptions{"/nowhere/font.ttf"}); // fails before it needs a GL context
        FAIL() << "no error";
    } catch (const RendererError& e) {
        EXPECT_NE(std::string(e.what()).find("/nowhere/font.ttf"), std::string::npos) << e.what();
        // The message has to name both the path that failed and the setting that changes it.
        EXPECT_NE(std::string(e.what()).find("OK_FONT"), std::string::npos) << e.what();
    }
    // A path given explicitly comes back unchanged, even though no such file needs to exist.
    EXPECT_EQ(resolveFontPath("/x/y.ttf"), "/x/y.ttf");
    // The default can only be checked when the environment does not name a font itself.
    if (!std::getenv("OK_FONT")) {
        EXPECT_NE(resolveFontPath("").find("DejaVuSans-Bold.ttf"), std::string::npos);
    }
}

} // namespace

// Mipmap levels are made by the game: a level is the rounded mean of 2 x 2 blocks, odd and 1-pixel sides
// repeat their edge, and the chain always ends at 1 x 1.
TEST(HalvedRgba, AveragesBlocksAndKeepsOddEdges) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> in, out;
    };
    // In the first case red is (0 + 4 + 8 + 13) / 4 = 6.25, which gives 6, and blue is 510 / 4 =
    // 127.5, which rounds up to 128. The column halves only its height: (100 + 201) / 2 = 150.5
    // gives 151. In the row of three, only the first two pixels are averaged, to 20.
    const std::vector<Case> cases = {
        {"2x2 to 1x1",
         2,
         2,
         {0, 10, 255, 255, 4, 10, 255, 255, 8, 10, 0, 255, 13, 10, 0, 255},
         {6, 10, 128, 255}},
        {"a column of 1 x 2", 1, 2, {100, 0, 0, 0, 201, 0, 0, 0}, {151, 0, 0, 0}},
        {"a row of 3 x 1 drops the last pixel",
         3,
         1,
         {0, 0, 0, 0, 40, 40, 40, 40, 255, 255, 255, 255},
         {20, 20, 20, 20}},
        {"1x1 stays", 1, 1, {9, 8, 7, 6}, {9, 8, 7, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(halvedRgba(c.in.data(), c.w, c.h), c.out) << c.what;
}

namespace {
// A picture drawn from characters, one texel each: '.' the body, others the colours of `palette`.
std::vector<uint8_t> picture(const std::vector<std::string>& rows) {
    std::vector<uint8_t> rgba;
    for (const std::string& row : rows)
        for (char c : row) {
            const uint8_t v = c == '.' ? 200 : uint8_t(c);
            rgba.insert(rgba.end(), {v, uint8_t(255 - v), 40, 255});
        }
    return rgba;
}
} // namespace

TEST(UniformBlocks, GrowFromTheCentreOverTexelsOfItsValue) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::array<int, 4>> blocks; // x0, y0, x1, y1
    };
    const std::vector<Case> cases = {
        {"a framed square",
         {"xxxxxxxx", "x......x", "x......x", "x......x", "x......x", "x......x", "x......x", "xxxxxxxx"},
         {{1, 1, 7, 7}}},
        {"a pill with a lip along its bottom",
         {"xxx......xxx", "x..........x", "............", "............", "x..........x", "llllllllllll"},
         {{1, 1, 11, 5}, {3, 0, 9, 5}}},
        {"a bar with marked corners keeps its full height",
         {"x..........x", "............", "............", "............", "x..........x"},
         {{1, 0, 11, 5}}},
        {"a card with rounded corners: a square and a cross",
         {"xxx....xxx", "xx......xx", "x........x", "..........", "..........", "..........", "..........",
          "x........x", "xx......xx", "xxx....xxx"},
         {{1, 2, 9, 8}, {0, 3, 10, 7}, {3, 0, 7, 10}}},
        {"one value throughout", {".....", ".....", ".....", "....."}, {{0, 0, 5, 4}}},
        {"too thin to leave anything plain", {"............", "............", "............"}, {}},
        {"no two texels alike", {"abcd", "efgh", "ijkl", "mnop"}, {}},
    };
    for (const Case& c : cases) {
        const int w = int(c.rows[0].size()), h = int(c.rows.size());
        const std::vector<uint8_t> rgba = picture(c.rows);
        std::vector<std::array<int, 4>> got;
        for (const TexelBlock& b : uniformBlocks(rgba.data(), w, h))
            got.push_back({b.x0, b.y0, b.x1, b.y1});
        EXPECT_EQ(got, c.blocks) << c.what;
    }
}

// A magnified picture's uniform body is drawn as plain colour and its rim from the texture: the pixels
// across it must be what filtering the whole picture gives, once each (a piece drawn twice over a
// see-through picture would show). A card with rounded corners has a body of several blocks.
TEST_F(RendererTest, AMagnifiedPictureLooksTheSameWithItsBodyDrawnPlain) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    const int tw = 16, th = 8;
    const std::vector<std::pair<const char*, std::vector<std::string>>> pictures = {
        {"framed",
         {"abcdefghijklmnop", "bcdefghijklmnopa", "ab.............p", "ab............op", "ab............op",
          "ab.............p", "qrstuvwxyzABCDEF", "rstuvwxyzABCDEFq"}},
        {"rounded",
         {"abcde......fghij", "abc..........hij", "a..............p", "................", "................",
          "a..............p", "abc..........hij", "abcde......fghij"}},
    };
    for (const auto& [name, rows] : pictures)
        renderer_->registerTexture(name, tw, th, picture(rows));
    constexpr Color kBackdrop = Color::rgb(0x3080ff);
    GameObject& back = s.create("Backdrop");
    back.transform().setLocalPosition({0, -60, 0});
    auto& backSprite = back.addComponent<Sprite>();
    backSprite.size = {400, 200};
    backSprite.color = kBackdrop;
    backSprite.depth = 20;
    GameObject& shown = s.create("Framed");
    shown.transform().setLocalPosition({0, -60, 0});
    auto& sprite = shown.addComponent<Sprite>();
    sprite.size = {320, 160}; // 20 pixels a texel in a 1280 x 720 frame
    sprite.depth = 21;

    // Bilinear filtering with the texture's repeat, at a texture coordinate in texels.
    auto filtered = [&](const std::vector<uint8_t>& rgba, float sx, float sy, int channel) {
        auto at = [&](int x, int y) {
            x = (x % tw + tw) % tw, y = (y % th + th) % th;
            return float(rgba[(size_t(y) * tw + size_t(x)) * 4 + size_t(channel)]);
        };
        float fx = sx - 0.5f, fy = sy - 0.5f;
        int x = int(std::floor(fx)), y = int(std::floor(fy));
        float ax = fx - float(x), ay = fy - float(y);
        float top = at(x, y) * (1 - ax) + at(x + 1, y) * ax,
              bottom = at(x, y + 1) * (1 - ax) + at(x + 1, y + 1) * ax;
        return (top * (1 - ay) + bottom * ay) / 255.0f;
    };
    struct Case {
        const char* what;
        bool flip;
        float alpha;
        Color colour;
    };
    const std::vector<Case> cases = {
        {"opaque", false, 1, Color::white()},
        {"see-through, flipped and tinted", true, 0.5f, Color::rgb(0xffc080)},
    };
    for (const auto& [name, rows] : pictures) {
        const std::vector<uint8_t> rgba = picture(rows);
        sprite.spriteName = name;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ", " + c.what);
            sprite.flipX = c.flip;
            sprite.alpha = c.alpha;
            sprite.color = c.colour;
            Image img = frame(1280, 720);
            int wrong = 0, checked = 0;
            // Every fourth pixel each way across the picture.
            for (int py = 342; py < 500; py += 4)
                for (int px = 482; px < 800; px += 4) {
                    float u = (float(px) + 0.5f - 480) / 320, v = (float(py) + 0.5f - 340) / 160;
                    if (c.flip) u = 1 - u;
                    float r = filtered(rgba, u * tw, v * th, 0), g = filtered(rgba, u * tw, v * th, 1);
                    Color want{r * c.colour.r * c.alpha + kBackdrop.r * (1 - c.alpha),
                               g * c.colour.g * c.alpha + kBackdrop.g * (1 - c.alpha), 0, 1};
                    Pixel p = img.at(px, py);
                    ++checked;
                    if (std::abs(p.r - int(want.r * 255 + 0.5f)) <= 3 &&
                        std::abs(p.g - int(want.g * 255 + 0.5f)) <= 3)
                        continue;
                    if (++wrong <= 5)
                        ADD_FAILURE() << "pixel " << px << "," << py << " is " << p.r << "," << p.g
                                      << ", filtering gives " << want.r * 255 << "," << want.g * 255;
                }
            EXPECT_EQ(wrong, 0) << checked << " pixels checked";
        }
    }
}

// A picture drawn smaller than its texels keeps to its mipmaps: a fine checkerboard at a third of its
// size is an even grey, where filtering its first level alone would pick out single squares.
TEST_F(RendererTest, AShrunkPictureIsFilteredFromItsMipmaps) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    std::vector<uint8_t> checker;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            checker.insert(checker.end(), {v, v, v, 255});
        }
    renderer_->registerTexture("fineChecker", 64, 64, checker);
    GameObject& o = s.create("Shrunk");
    o.transform().setLocalPosition({300, 200, 0});
    auto& sprite = o.addComponent<Sprite>();
    sprite.spriteName = "fineChecker";
    sprite.size = {20, 20}; // 20 pixels in a 1280 x 720 frame
    Image img = frame(1280, 720);
    int uneven = 0;
    for (int y = 152; y < 168; ++y)
        for (int x = 932; x < 948; ++x)
            if (std::abs(img.at(x, y).r - 128) > 20) ++uneven;
    EXPECT_EQ(uneven, 0);
}

// Widgets wholly under an opaque plain one (the menu under a panel) are left out; what shows through
// or sticks out is drawn.
TEST_F(RendererTest, WhatAnOpaqueWidgetWhollyCoversIsNotDrawn) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    GameObject& under = s.create("Under");
    under.transform().setLocalPosition({300, -200, 0});
    auto& label = under.addComponent<Label>();
    label.text = "BENEATH";
    label.fontSize = 32;
    label.size = {300, 60};
    label.depth = 30;
    GameObject& cover = s.create("Cover");
    cover.transform().setLocalPosition({300, -200, 0});
    auto& sprite = cover.addComponent<Sprite>();
    sprite.color = Color::rgb(0x20c040);
    sprite.depth = 31;
    struct Case {
        const char* what;
        float x;
        Vec2 size;
        float alpha;
        bool labelDrawn;
    };
    const std::vector<Case> cases = {
        {"an opaque cover over all of the text", 300, {400, 200}, 1, false},
        {"a see-through cover", 300, {400, 200}, 0.9f, true},
        {"a cover the text sticks out of at both ends", 300, {120, 200}, 1, true},
        {"a cover the text's end sticks out of", 60, {400, 200}, 1, true},
        {"a cover the text's top sticks out of", 300, {400, 20}, 1, true},
    };
    for (const Case& c : cases) {
        cover.transform().setLocalPosition({c.x, -200, 0});
        sprite.size = c.size;
        sprite.alpha = c.alpha;
        under.setActive(false);
        frame(1280, 720);
        const int withoutLabel = renderer_->stats().quads;
        under.setActive(true);
        Image img = frame(1280, 720);
        EXPECT_EQ(renderer_->stats().quads > withoutLabel, c.labelDrawn) << c.what;
        if (c.alpha == 1) {
            EXPECT_TRUE(near(img.atCanvas({c.x, -200}), sprite.color, 2)) << c.what;
        }
    }
}

// Plain widgets of full alpha are drawn without blending: each must still show what is under it in
// proportion to its alpha, and a see-through one drawn over an opaque one must blend over it.
TEST_F(RendererTest, APlainWidgetShowsWhatIsUnderItInProportionToItsAlpha) {
    Scene& s = engine_.scene();
    s.find("Rain")->setActive(false);
    grassPicture({-300, -200, 0}, {200, 200});
    auto plain = [&](const char* name, Color colour, int depth) -> Sprite& {
        auto& sprite = s.create(name).addComponent<Sprite>();
        sprite.transform().setLocalPosition({-300, -200, 0});
        sprite.size = {60, 60};
        sprite.color = colour;
        sprite.depth = depth;
        return sprite;
    };
    Sprite& patch = plain("Patch", Color::rgb(0x2040c0), 5);
    Sprite& veil = plain("Veil", Color::rgb(0xf0e020), 6);
    struct Case {
        const char* what;
        float patchAlpha, veilAlpha;
    };
    const std::vector<Case> cases = {
        {"an opaque patch", 1, 0},
        {"a see-through patch", 0.5f, 0},
        {"a see-through veil over an opaque patch", 1, 0.5f},
        {"an opaque veil over a see-through patch", 0.5f, 1},
    };
    const Vec2 spot{-300, -200};
    for (const Case& c : cases) {
        patch.setEnabled(false);
        veil.setEnabled(false);
        Pixel under = frame(1280, 720).atCanvas(spot);
        patch.setEnabled(true);
        veil.setEnabled(true);
        patch.alpha = c.patchAlpha;
        veil.alpha = c.veilAlpha;
        Pixel drawn = frame(1280, 720).atCanvas(spot);
        auto over = [](float below, float colour, float alpha) {
            return below * (1 - alpha) + colour * alpha;
        };
        const Color p = patch.color, v = veil.color;
        Color expected{over(over(under.r / 255.0f, p.r, c.patchAlpha), v.r, c.veilAlpha),
                       over(over(under.g / 255.0f, p.g, c.patchAlpha), v.g, c.veilAlpha),
                       over(over(under.b / 255.0f, p.b, c.patchAlpha), v.b, c.veilAlpha), 1};
        EXPECT_TRUE(near(drawn, expected, 3))
            << c.what << ": " << drawn.r << " " << drawn.g << " " << drawn.b;
    }
}
