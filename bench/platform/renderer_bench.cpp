// One 1280 x 720 frame of a stadium-sized scene: a textured pitch, stands with a billboard crowd, goals
// with see-through nets, four blocky players with drop shadows, rain, and a HUD of labels, buttons and
// bars. Needs a display (run under Xvfb for the software rasteriser the targets are set on).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine.hpp"
#include "platform/renderer.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"
#include "platform/window.hpp"

namespace ok {
namespace {

// Returns size x size opaque RGBA pixels in squares of 8 by 8. Column and row are divided by 8 and
// added, and an odd sum takes colour a: in a 64 wide image pixel 72 is column 8, row 1, giving 1 +
// 0, so it gets a, while pixel 0 gets b.
std::vector<uint8_t> checker(int size, Color a, Color b) {
    std::vector<uint8_t> px(size_t(size) * size * 4);
    for (int i = 0; i < size * size; ++i) {
        Color c = ((i % size) / 8 + (i / size) / 8) % 2 ? a : b;
        uint8_t* p = &px[size_t(i) * 4];
        p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255), p[3] = 255;
    }
    return px;
}

// The component is returned by reference so that a caller can go on to set a texture on the
// material.
MeshRenderer& mesh(Scene& s, Shape shape, Vec3 at, Vec3 size, Color c) {
    GameObject& o = s.create("mesh");
    o.transform().setPosition(at);
    auto& m = o.addComponent<MeshRenderer>();
    m.shape = shape;
    m.size = size;
    m.material.color = c;
    return m;
}

// Scene builder handed to registerScene. The texture names used here, grass and outfit, must match
// those the benchmark registers with the renderer.
void buildStadium(Scene& s) {
    GameObject& cam = s.create("Main Camera");
    cam.transform().setPosition({-16, 3.5f, 0});
    cam.transform().setEulerAngles({8, 90, 0});
    cam.addComponent<Camera>().isMain = true;
    s.create("Sun").addComponent<Light>().transform().setEulerAngles({50, 60, 0});

    MeshRenderer& pitch = mesh(s, Shape::Plane, {0, 0, 0}, {12, 1, 26}, Color::white());
    pitch.material.mainTexture = "grass";
    pitch.material.textureScale = {4, 8};
    for (int side = -1; side <= 1; side += 2) {
        mesh(s, Shape::Box, {8, 2, side * 8.0f}, {4, 4, 14}, Color::rgb(0x777788));
        // Three rows of 50 fans on each side. i % 3 picks the row, one unit further back and 0.8
        // higher each time, and i / 3 the place along it: the last fan, 149, is in row 2 at place
        // 49, so z is 6.24 from the stand's centre.
        for (int i = 0; i < 150; ++i) {
            GameObject& fan = s.create("fan");
            fan.transform().setPosition(
                {7.0f + i % 3, 3.5f + (i % 3) * 0.8f, side * 8.0f - 6.5f + (i / 3) * 0.26f});
            auto& sr = fan.addComponent<SpriteRenderer>();
            sr.facing = SpriteRenderer::Facing::Camera;
            sr.size = {0.3f, 0.5f};
            sr.color = Color::rgb(i % 2 ? 0x3060e0 : 0xe03030);
        }
        for (int k = 0; k < 3; ++k)
            mesh(s, Shape::Cylinder, {(k - 1) * 1.5f, 1, side * 12.5f}, {0.15f, 2, 0.15f}, Color::white());
        // The alpha of 0.35 is what makes the net see-through; the posts before it are opaque.
        mesh(s, Shape::Box, {0, 1, side * 13.0f}, {3, 2, 1}, Color::rgb(0xffffff, 0.35f));
    }
    // Players stand at z = -7.5, -2.5, 2.5 and 7.5.
    for (int p = 0; p < 4; ++p) {
        float z = (p - 1.5f) * 5;
        mesh(s, Shape::Box, {0, 1.2f, z}, {0.6f, 0.8f, 0.4f}, Color::rgb(0x2244ff)).material.mainTexture =
            "outfit";
        mesh(s, Shape::Box, {0, 1.9f, z}, {0.5f, 0.5f, 0.5f}, Color::rgb(0xffcc99));
        // Eight small boxes stand in for the limbs, alternating between heights 0.4 and 1.0 and
        // spread from z - 0.4 to z + 0.3, which adds 32 meshes over the four players.
        for (int l = 0; l < 8; ++l)
            mesh(s, Shape::Box, {0, 0.4f + (l % 2) * 0.6f, z - 0.4f + l * 0.1f}, {0.15f, 0.5f, 0.15f},
                 Color::rgb(0x2244ff));
        GameObject& shadow = s.create("shadow");
        // Lifted slightly above the pitch at y = 0, since two surfaces in the same plane would
        // fight over depth.
        shadow.transform().setPosition({0, 0.01f, z});
        auto& sr = shadow.addComponent<SpriteRenderer>();
        sr.facing = SpriteRenderer::Facing::Ground;
        sr.color = {0, 0, 0, 0.5f};
    }
    mesh(s, Shape::Sphere, {0, 0.4f, 1}, {0.5f, 0.5f, 0.5f}, Color::white());
    s.create("Rain").addComponent<Weather>();

    auto label = [&](Vec2 at, std::string text, float size) {
        GameObject& o = s.create("label");
        o.transform().setLocalPosition({at.x, at.y, 0});
        auto& l = o.addComponent<Label>();
        l.text = std::move(text);
        l.fontSize = size;
        l.size = {300, 80};
        l.shadow = true;
    };
    label({-200, 300}, "[3366ff]3[-]", 72);
    label({200, 300}, "[ff3333]2[-]", 72);
    // Names are centred about the middle, at x = -450, -150, 150 and 450.
    for (int i = 0; i < 4; ++i)
        label({-450.0f + i * 300, -250}, "Player " + std::to_string(i), 24);
    for (int i = 0; i < 6; ++i) {
        GameObject& o = s.create("button");
        o.transform().setLocalPosition({-500.0f + i * 200, -320, 0});
        auto& sprite = o.addComponent<Sprite>();
        sprite.size = {160, 70};
        sprite.color = Color::rgb(0x22aa44, 0.8f);
        o.addComponent<Button>();
    }
    for (int i = 0; i < 2; ++i) {
        GameObject& o = s.create("bar");
        o.transform().setLocalPosition({-400.0f + i * 800, 250, 0});
        auto& bar = o.addComponent<ProgressBar>();
        bar.size = {200, 20};
        bar.value = 0.4f;
    }
}

void BM_RenderStadiumFrame(benchmark::State& state) {
    // Checked before the window is made, so a machine without a display gets a reported error for
    // this benchmark and the function returns.
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    // Declared before the renderer, so it is also destroyed after it.
    Window window({"renderer bench", 1280, 720, false, false});
    Renderer renderer;
    auto grass = checker(64, Color::rgb(0x46c846), Color::rgb(0x32a032));
    auto outfit = checker(64, Color::rgb(0x2244ff), Color::white());
    renderer.registerTexture("grass", 64, 64, grass);
    renderer.registerTexture("outfit", 64, 64, outfit);
    Engine engine;
    engine.registerScene(0, "stadium", buildStadium);
    engine.loadScene(0);
    int width = 0, height = 0;
    window.drawableSize(width, height);
    for (int i = 0; i < 3; ++i)
        renderer.render(engine.scene(), engine.time(), width, height); // compile shaders
    for (auto _ : state) {
        // A fixed step of a sixtieth of a second, whatever the frame really took, so animation
        // advances equally on slow and fast machines.
        engine.runFrame(1 / 60.0f);
        renderer.render(engine.scene(), engine.time(), width, height);
        glFinish(); // the rasteriser's work is part of the frame
        window.swap();
    }
    // Read once after the loop, not averaged over the iterations.
    state.counters["draw_calls"] = renderer.stats().drawCalls;
}
BENCHMARK(BM_RenderStadiumFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ok
