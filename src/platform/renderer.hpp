#pragma once
// Drawing a scene with OpenGL 3.3 core: the meshes and sprites seen by the active camera under one
// directional light, then the UI widgets on the 1280 x 720 canvas on top. The whole picture keeps the
// canvas's 16:9 shape, centred in the window with bars beside it.
//
// Headless runs draw nothing: they simply make no Renderer. The renderer needs the current GL context
// of a Window. Textures are registered by name (the procedural sprites, outfits and downloads) and
// uploaded on first use; a name that was never registered draws as plain white tinted by its colour.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/packed_bytes.hpp"
#include "platform/scene.hpp"

namespace ok {

class Time;

enum class Shape { Box, Sphere, Plane, Capsule, Cylinder };

struct Material {
    Color color = Color::white(); // alpha below 1 draws see-through, after the solid meshes
    std::string mainTexture;      // a registered texture; empty: the plain colour
    Vec2 textureScale{1, 1};      // repeats of the texture across each face
    bool unlit = false;           // full colour whatever the light (backdrops, markings)
};

// A solid shape. It fills a box of `size` centred on its object, before the object's scale; a plane
// lies flat (x-z) facing up, a capsule or cylinder stands along y. Disabling it hides it.
class MeshRenderer : public Component {
  public:
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};
    Material material;
};

// Many opaque boxes and planes that move together, drawn as one mesh: a crowd, a stand, a skyline. A
// software rasteriser pays for every draw call, so a few hundred parts cost about as much as one.
// Parts are placed in the object's space (scaled with it) and drawn in their order, so put the ones
// in front first. Only boxes and planes can be grouped; other shapes are drawn as boxes. The mesh is
// made when the group is first drawn: call changed() after editing the parts.
class MeshGroupRenderer : public Component {
  public:
    // A box part's faces by the way they face in the part's space. A part seen only from some sides
    // (a spectator from the pitch) can leave the others out: each face costs the rasteriser its setup
    // even when it turns away.
    enum Faces : uint8_t { NegX = 1, PosX = 2, NegY = 4, PosY = 8, NegZ = 16, PosZ = 32, AllFaces = 63 };
    struct Part {
        Shape shape = Shape::Box;
        Vec3 position;
        Vec3 size{1, 1, 1};
        Color color = Color::white(); // opaque: alpha is not used
        bool unlit = false;
        Quat rotation;
        uint8_t faces = AllFaces;
    };

    void add(const Part& part) {
        parts_.push_back(part);
        changed();
    }
    const std::vector<Part>& parts() const { return parts_; }
    std::vector<Part>& parts() { return parts_; }
    void changed() { ++revision_; }
    unsigned revision() const { return revision_; }
    // Unique for the program's run, so the renderer's copy of the mesh never outlives its group.
    uint64_t id() const { return id_; }

  private:
    static uint64_t nextId() {
        static uint64_t next = 0;
        return ++next;
    }
    std::vector<Part> parts_;
    unsigned revision_ = 0;
    uint64_t id_ = nextId();
};

// A textured rectangle in the world: in the object's x-y plane, turned to face the camera, or lying
// flat on the ground whatever the object's rotation (drop shadows). Drawn see-through, after meshes.
class SpriteRenderer : public Component {
  public:
    enum class Facing { Local, Camera, Ground };
    std::string sprite;
    Color color = Color::white();
    Vec2 size{1, 1}; // before the object's scale
    Facing facing = Facing::Local;
    bool flipX = false;
};

// Looks along its object's forward (+z) axis with its up (+y) axis up. The scene draws through the
// active, enabled camera marked `isMain`, else through the first active camera.
class Camera final : public Component {
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 500;
    bool isMain = false;
    Color background = Color::rgb(0x7ec8f0);
    float fogStart = 60; // distance where far things start fading into `background`
    float fogEnd = 260;
};

// The sun: shines along its object's forward axis. Without one a default light from above is used.
class Light : public Component {
  public:
    Color color = Color::white();
    float intensity = 0.8f;
    Color skyAmbient = Color::rgb(0x8a96a8);    // light on faces turned up
    Color groundAmbient = Color::rgb(0x5a5248); // light on faces turned down
};

// Rain or snow falling through a box of `area` around its object. Stateless: every drop's place is
// worked out from game time, so it stops while the game is paused and costs nothing per frame.
class Weather : public Component {
  public:
    enum class Kind { Rain, Snow };
    Kind kind = Kind::Rain;
    int count = 600;
    Vec3 area{30, 16, 40};
    Color color = Color::rgb(0xcfe3ff, 0.6f);
    std::string sprite; // the picture of one drop or flake; empty: a plain streak or square
};

struct RendererOptions {
    std::string fontPath; // empty: $OK_FONT, else DejaVu Sans Bold from fonts-dejavu-core
};

class RendererError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the last frame cost the GL: a software rasteriser pays for each draw call and texture bind.
struct RenderStats {
    int drawCalls = 0;   // all of them, the UI's included
    int uiDrawCalls = 0; // the widgets' alone
    int textureBinds = 0;
    int quads = 0; // sprites, drops and widgets' pieces drawn
    int meshes = 0;
    int widgets = 0;
};

class Renderer {
  public:
    explicit Renderer(const RendererOptions& options = {}); // throws RendererError (font, shaders)
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Keeps the pixels (RGBA8, rows top to bottom, width * height * 4 bytes) packed until the texture
    // is first drawn, then only the GPU's copy. Registering a name again replaces its picture.
    void registerTexture(const std::string& name, int width, int height, PackedBytes rgba);
    // The same, packing the pixels here.
    void registerTexture(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba);
    bool hasTexture(const std::string& name) const;

    // Draws the scene once and waits for the picture, for the next render() to cover: the shader
    // variants it needs are compiled and its textures and meshes uploaded before it is first shown.
    void prepare(const Scene& scene, const Time& time, int width, int height);
    // Draws one frame of the scene into the current framebuffer of `width` x `height` pixels.
    void render(const Scene& scene, const Time& time, int width, int height);
    // The pixels of the frame just drawn (before the swap): RGBA8, rows top to bottom.
    std::vector<uint8_t> readPixels(int width, int height) const;
    const RenderStats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Where an object is drawn: physics bodies with interpolation between their last two steps (so 50 Hz
// physics moves smoothly at any frame rate), and everything under such a body along with it; other
// objects where their transforms are. `stepFraction` is Time::stepFraction().
// An active draw override's poses come first, for the object or the nearest ancestor it lists.
Pose drawnPose(const Transform& t, float stepFraction, const DrawOverride* override = nullptr);

// The font file the renderer uses: `configured` if set, else $OK_FONT, else the DejaVu default.
std::string resolveFontPath(const std::string& configured);

// Writes RGBA8 pixels (rows top to bottom) as a PNG; throws std::runtime_error on failure.
void writePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba);

// The next mipmap level of `w` x `h` RGBA8 pixels: each pixel the rounded mean of a 2 x 2 block (an edge
// pixel repeats where a side is odd or 1); the result is max(1, w/2) x max(1, h/2).
std::vector<uint8_t> halvedRgba(const uint8_t* rgba, int w, int h);

// A rectangle of texels (half-open, rows top to bottom) that all hold one RGBA8 value.
struct TexelBlock {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int area() const { return (x1 - x0) * (y1 - y0); }
    bool holds(const TexelBlock& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
};
// Blocks of the centre texel's value found by growing a rectangle from the centre (evenly, rows first and
// columns first), biggest first, leaving out those too thin to matter and those inside another: a picture
// stretched over many pixels (a button, a panel) draws them as plain colour, which a software rasteriser
// fills without sampling the texture.
std::vector<TexelBlock> uniformBlocks(const uint8_t* rgba, int w, int h);

} // namespace ok
