#include "platform/renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/shelf_packer.hpp"
#include "platform/time.hpp"
#include "platform/ui.hpp"

namespace ok {

std::vector<uint8_t> halvedRgba(const uint8_t* rgba, int w, int h) {
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    std::vector<uint8_t> out(size_t(hw) * size_t(hh) * 4);
    auto at = [&](int x, int y, int c) {
        return int(rgba[(size_t(std::min(y, h - 1)) * w + std::min(x, w - 1)) * 4 + c]);
    };
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                          at(2 * x + 1, 2 * y + 1, c);
                out[(size_t(y) * hw + x) * 4 + c] = uint8_t((sum + 2) / 4);
            }
    return out;
}

std::vector<TexelBlock> uniformBlocks(const uint8_t* rgba, int w, int h) {
    if (w < 1 || h < 1) return {};
    auto texel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, rgba + (size_t(y) * size_t(w) + size_t(x)) * 4, 4);
        return v;
    };
    const uint32_t value = texel(w / 2, h / 2);
    auto holdsValue = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (texel(x, y) != value) return false;
        return true;
    };
    enum Sides { Horizontal = 1, Vertical = 2, Both = 3 };
    // Moves the chosen sides out by a texel in turn while the row or column added keeps the value.
    auto grow = [&](TexelBlock b, int sides) {
        for (bool grew = true; grew;) {
            grew = false;
            if (sides & Horizontal) {
                if (b.x0 > 0 && holdsValue(b.x0 - 1, b.y0, b.x0, b.y1)) --b.x0, grew = true;
                if (b.x1 < w && holdsValue(b.x1, b.y0, b.x1 + 1, b.y1)) ++b.x1, grew = true;
            }
            if (sides & Vertical) {
                if (b.y0 > 0 && holdsValue(b.x0, b.y0 - 1, b.x1, b.y0)) --b.y0, grew = true;
                if (b.y1 < h && holdsValue(b.x0, b.y1, b.x1, b.y1 + 1)) ++b.y1, grew = true;
            }
        }
        return b;
    };
    // A square's block is grown evenly, a pill's rows first or columns first; a rounded card's body is the
    // three together.
    const TexelBlock centre{w / 2, h / 2, w / 2 + 1, h / 2 + 1};
    std::vector<TexelBlock> blocks{grow(centre, Both), grow(grow(centre, Horizontal), Both),
                                   grow(grow(centre, Vertical), Both)};
    // Filtering near a block's edge reads the texels around it: a thinner block leaves nothing plain.
    constexpr int kLeast = 4;
    std::erase_if(blocks, [](const TexelBlock& b) { return b.x1 - b.x0 < kLeast || b.y1 - b.y0 < kLeast; });
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const TexelBlock& a, const TexelBlock& b) { return a.area() > b.area(); });
    std::vector<TexelBlock> kept;
    for (const TexelBlock& b : blocks)
        if (std::none_of(kept.begin(), kept.end(), [&](const TexelBlock& k) { return k.holds(b); }))
            kept.push_back(b);
    return kept;
}

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// ---- matrices (column-major, as GL reads them) ----

struct Mat4 {
    std::array<float, 16> m{};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Mat4 identity() {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            r.at(i, i) = 1;
        return r;
    }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
};

// Translation * rotation * scale.
Mat4 trs(Vec3 p, Quat q, Vec3 s) {
    Mat4 r = Mat4::identity();
    Vec3 axes[3] = {q * Vec3{s.x, 0, 0}, q * Vec3{0, s.y, 0}, q * Vec3{0, 0, s.z}};
    for (int c = 0; c < 3; ++c) {
        r.at(0, c) = axes[c].x;
        r.at(1, c) = axes[c].y;
        r.at(2, c) = axes[c].z;
    }
    r.at(0, 3) = p.x;
    r.at(1, 3) = p.y;
    r.at(2, 3) = p.z;
    return r;
}

// The game's axes are x right, y up, z forward (away from the viewer); GL's eye space looks down -z,
// so the view turns the world into the camera's frame and then mirrors z.
Mat4 viewMatrix(Vec3 eye, Quat rotation) {
    Quat inv = rotation.inverse();
    Mat4 r = trs({}, inv, Vec3::one());
    Vec3 t = inv * (-eye);
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    for (int c = 0; c < 4; ++c)
        r.at(2, c) = -r.at(2, c);
    return r;
}

Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    Mat4 r;
    float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    r.at(3, 2) = -1;
    return r;
}

Mat4 ortho(float left, float right, float bottom, float top) {
    Mat4 r = Mat4::identity();
    r.at(0, 0) = 2 / (right - left);
    r.at(1, 1) = 2 / (top - bottom);
    r.at(2, 2) = -1;
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    return r;
}

// The six planes of a view-projection's frustum, each (a, b, c, d) with inside where ax+by+cz+d >= 0.
using Frustum = std::array<std::array<float, 4>, 6>;

Frustum frustumPlanes(const Mat4& vp) {
    Frustum planes{};
    for (int i = 0; i < 3; ++i)
        for (int sign = 0; sign < 2; ++sign) {
            auto& p = planes[i * 2 + sign];
            float s = sign ? -1.0f : 1.0f;
            for (int c = 0; c < 4; ++c)
                p[c] = vp.at(3, c) + s * vp.at(i, c);
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (float& v : p)
                    v /= len;
        }
    return planes;
}

bool sphereVisible(const Frustum& planes, Vec3 c, float radius) {
    for (auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

// ---- meshes ----

struct MeshVertex {
    float px, py, pz, nx, ny, nz, u, v;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    // Adds a triangle, wound so that its face points along the vertices' normals.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const MeshVertex &va = vertices[a], &vb = vertices[b], &vc = vertices[c];
        Vec3 e1{vb.px - va.px, vb.py - va.py, vb.pz - va.pz}, e2{vc.px - va.px, vc.py - va.py, vc.pz - va.pz};
        Vec3 n{va.nx + vb.nx + vc.nx, va.ny + vb.ny + vc.ny, va.nz + vb.nz + vc.nz};
        if (e1.cross(e2).dot(n) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
};

// A face divided into a grid of cells: fog is worked out per vertex, so a big face needs vertices
// spread over it for the fade to follow the distance. `centre` and the axes are in the unit box.
void grid(MeshData& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 n, int cellsU, int cellsV) {
    uint32_t base = uint32_t(m.vertices.size());
    for (int j = 0; j <= cellsV; ++j)
        for (int i = 0; i <= cellsU; ++i) {
            float a = float(i) / cellsU - 0.5f, b = float(j) / cellsV - 0.5f;
            Vec3 p = centre + u * a + v * b;
            m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, a + 0.5f, 0.5f - b});
        }
    uint32_t row = uint32_t(cellsU + 1);
    for (uint32_t j = 0; j < uint32_t(cellsV); ++j)
        for (uint32_t i = 0; i < uint32_t(cellsU); ++i) {
            uint32_t a = base + j * row + i;
            m.quad(a, a + 1, a + row + 1, a + row);
        }
}

// A unit box whose faces are divided into `cells` along x, y and z; `faces` as MeshGroupRenderer::Faces.
MeshData boxMesh(std::array<int, 3> cells, uint8_t faces = MeshGroupRenderer::AllFaces) {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            if (!(faces & (1 << (axis * 2 + (side > 0))))) continue;
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            Vec3 n{}, u{}, v{};
            (&n.x)[axis] = float(side);
            (&u.x)[ua] = 1;
            (&v.x)[va] = 1;
            grid(m, n * 0.5f, u, v, n, cells[size_t(ua)], cells[size_t(va)]);
        }
    return m;
}

// A unit plane facing up, divided into cells along x and z.
MeshData planeMesh(int cellsX, int cellsZ) {
    MeshData m;
    grid(m, {}, Vec3::right(), Vec3::forward(), Vec3::up(), cellsX, cellsZ);
    return m;
}

// A profile point of a surface of revolution about y: radius, height and the profile's normal.
struct ProfilePoint {
    float radius, y, nr, ny;
};

// Turns each profile strip about the y axis.
MeshData lathe(const std::vector<std::vector<ProfilePoint>>& strips, int segments) {
    MeshData m;
    for (const auto& strip : strips) {
        uint32_t base = uint32_t(m.vertices.size());
        for (size_t i = 0; i < strip.size(); ++i)
            for (int s = 0; s <= segments; ++s) {
                float a = 2 * kPi * s / segments, c = std::cos(a), sn = std::sin(a);
                const ProfilePoint& p = strip[i];
                m.vertices.push_back({p.radius * c, p.y, p.radius * sn, p.nr * c, p.ny, p.nr * sn,
                                      float(s) / segments, float(i) / (strip.size() - 1)});
            }
        uint32_t row = segments + 1;
        for (uint32_t i = 0; i + 1 < strip.size(); ++i)
            for (uint32_t s = 0; s < uint32_t(segments); ++s) {
                uint32_t a = base + i * row + s;
                // Skip the triangles that collapse at a pole (radius 0 at both ends of the edge).
                if (strip[i].radius > 1e-6f) m.triangle(a, a + 1, a + row + 1);
                if (strip[i + 1].radius > 1e-6f) m.triangle(a, a + row + 1, a + row);
            }
    }
    return m;
}

// A half circle of radius r from the bottom pole to the top one, centred at height cy; only the part
// between angles from and to (radians, -pi/2 bottom to pi/2 top).
void arc(std::vector<ProfilePoint>& out, float r, float cy, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = from + (to - from) * i / steps;
        out.push_back({r * std::cos(a), cy + r * std::sin(a), std::cos(a), std::sin(a)});
    }
}

MeshData sphereMesh() {
    std::vector<ProfilePoint> p;
    arc(p, 0.5f, 0, -kPi / 2, kPi / 2, 12);
    return lathe({p}, 20);
}

// A capsule of radius 0.5 and total height `height` (at least 1).
MeshData capsuleMesh(float height) {
    std::vector<ProfilePoint> p;
    float half = std::max(0.0f, height * 0.5f - 0.5f);
    arc(p, 0.5f, -half, -kPi / 2, 0, 6);
    arc(p, 0.5f, half, 0, kPi / 2, 6);
    return lathe({p}, 18);
}

MeshData cylinderMesh() {
    return lathe({{{0, -0.5f, 0, -1}, {0.5f, -0.5f, 0, -1}},
                  {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}},
                  {{0.5f, 0.5f, 0, 1}, {0, 0.5f, 0, 1}}},
                 20);
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// A vertex of a group's mesh: each part brings its own colour and light.
struct GroupVertex {
    MeshVertex base;
    uint8_t rgba[4];
    float unlit;
};

// Colour and unlit (attributes 3 and 4) come from the vertices only for groups; single shapes leave
// those arrays off and get the constant values set once.
template <typename Vertex>
GpuMesh upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
    auto attribute = [](GLuint index, GLint n, GLenum type, bool normalised, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, n, type, normalised, sizeof(Vertex), (void*)offset);
    };
    attribute(0, 3, GL_FLOAT, false, offsetof(MeshVertex, px));
    attribute(1, 3, GL_FLOAT, false, offsetof(MeshVertex, nx));
    attribute(2, 2, GL_FLOAT, false, offsetof(MeshVertex, u));
    if constexpr (std::is_same_v<Vertex, GroupVertex>) {
        attribute(3, 4, GL_UNSIGNED_BYTE, true, offsetof(GroupVertex, rgba));
        attribute(4, 1, GL_FLOAT, false, offsetof(GroupVertex, unlit));
    }
    glBindVertexArray(0);
    g.count = GLsizei(indices.size());
    return g;
}

void release(GpuMesh& g) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
}

// ---- shaders (GLSL 330 core, kept to what GLSL ES 3.00 also accepts) ----

// Light and fog are worked out per vertex, and the fragment stage reads nothing but what the
// vertices hand it: a software rasteriser spends its time on every pixel, and it copies its whole
// fragment state whenever a fragment uniform changes, which per-draw colours would do at every draw.
// Fog by depth along the view is linear over a face, so interpolating it is exact wherever it does not
// clamp; faces big enough to cross the fade's ends are divided (see the mesh cache). TEXTURED picks the
// variant that samples the main texture. FACE_COLOUR is `flat` for boxes nearer than the fog, whose
// colour is the same over each face: the rasteriser then hands each pixel that colour instead of
// interpolating four values for it.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // a group's part colour; white for single shapes
layout(location = 4) in float aUnlit; // a group's unlit parts; 0 for single shapes
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec2 uTiling;
uniform vec3 uEye;
uniform vec3 uViewForward;
uniform vec4 uColor;
uniform float uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec2 uFog; // start, 1 / (end - start)
uniform vec3 uFogColor;
uniform vec3 uTintScale; // the full-canvas tints of the UI (see Tint); per pixel when textured
uniform vec3 uTintOffset;
FACE_COLOUR out vec4 vColor;
#if TEXTURED
out vec2 vUv;
out vec3 vFog; // the fog's share, added to the lit texel
#endif
void main() {
    vec3 n = normalize(uNormalMatrix * aNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uLightColor * diffuse;
    vec4 color = uColor * aColor;
    vec3 lit = color.rgb * mix(light, vec3(1.0), max(uUnlit, aUnlit));
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
    float fog = clamp((dot(world - uEye, uViewForward) - uFog.x) * uFog.y, 0.0, 1.0);
#if TEXTURED
    vColor = vec4(lit * (1.0 - fog), color.a);
    vFog = uFogColor * fog;
    vUv = aUv * uTiling;
#else
    // The picture would clamp an over-lit colour before a tint went over it.
    vColor = vec4(min(mix(lit, uFogColor, fog), 1.0) * uTintScale + uTintOffset, color.a);
#endif
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* kMeshFragment = R"(
precision mediump float;
FACE_COLOUR in vec4 vColor;
#if TEXTURED
in vec2 vUv;
in vec3 vFog;
uniform sampler2D uTexture;
uniform vec3 uTintScale; // set once a frame
uniform vec3 uTintOffset;
#endif
out vec4 fragColor;
void main() {
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
    fragColor = vec4(min(texel.rgb * vColor.rgb + vFog, 1.0) * uTintScale + uTintOffset, texel.a * vColor.a);
#else
    fragColor = vColor;
#endif
}
)";

// Quads of plain colour (tints, backdrops, bars, rain) skip the texture fetch: over a full-screen
// tint that is most of the pass's work.
const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
#if TEXTURED
out vec2 vUv;
#endif
void main() {
#if TEXTURED
    vUv = aUv;
#endif
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kQuadFragment = R"(
precision mediump float;
in vec4 vColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec3 uTintOffset;
#endif
out vec4 fragColor;
void main() {
#if TEXTURED
    fragColor = texture(uTexture, vUv) * vColor + vec4(uTintOffset, 0.0);
#else
    fragColor = vColor;
#endif
}
)";

GLuint compile(GLenum type, const std::string& defines, const char* body) {
    GLuint s = glCreateShader(type);
    const char* parts[] = {"#version 330 core\n", defines.c_str(), body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char logText[2048] = {};
        glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
        glDeleteShader(s);
        throw RendererError(std::string("shader does not compile: ") + logText);
    }
    return s;
}

// The shaders' TEXTURED variant or not, after `defines`; a textured one samples unit 0.
GLuint program(const char* vertex, const char* fragment, bool textured,
               const std::string& extraDefines = "") {
    const std::string defines = (textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n") + extraDefines;
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vertex),
           fs = compile(GL_FRAGMENT_SHADER, defines, fragment);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char logText[2048] = {};
        glGetProgramInfoLog(p, sizeof logText, nullptr, logText);
        glDeleteProgram(p);
        throw RendererError(std::string("shaders do not link: ") + logText);
    }
    glUseProgram(p);
    if (textured) glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
    return p;
}

// `rowPixels` must be `w` for a texture with mipmaps.
GLuint makeTexture(int w, int h, const void* rgba, int rowPixels, bool mipmaps) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // Made here rather than by glGenerateMipmap: the software rasteriser draws those with shaders it
        // builds on first use (60 ms at start-up) and takes about 2 ms even for a small picture.
        std::vector<uint8_t> level(static_cast<const uint8_t*>(rgba),
                                   static_cast<const uint8_t*>(rgba) + size_t(w) * size_t(h) * 4);
        for (int i = 1; w > 1 || h > 1; ++i) {
            level = halvedRgba(level.data(), w, h);
            w = std::max(1, w / 2), h = std::max(1, h / 2);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return t;
}

// ---- batched quads: world sprites, weather and every UI widget ----

struct QuadVertex {
    float x, y, z, u, v, r, g, b, a;
};

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1; // v0 is the picture's top row
};

// What plain widgets covering the whole canvas (goal flashes, the dim behind a panel) do to the colours
// drawn before them: c * scale + offset, per channel. Blending mixes colours in proportion, so giving
// every colour drawn before such a widget this change makes the same picture as blending the widget
// over the frame, without a software rasteriser blending every pixel of the screen once more.
struct Tint {
    Vec3 scale{1, 1, 1};
    Vec3 offset;

    static Tint over(Color c) { return {Vec3::one() * (1 - c.a), Vec3{c.r, c.g, c.b} * c.a}; }
    // This tint, then `later` over it.
    Tint then(const Tint& later) const {
        return {mul(scale, later.scale), mul(offset, later.scale) + later.offset};
    }
    Color apply(Color c) const {
        return {c.r * scale.x + offset.x, c.g * scale.y + offset.y, c.b * scale.z + offset.z, c.a};
    }
    Color scaled(Color c) const { return {c.r * scale.x, c.g * scale.y, c.b * scale.z, c.a}; }

  private:
    static Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};

// Quads are gathered for a whole pass and sent in one upload, then drawn in runs of one texture:
// a software rasteriser pays for every buffer it is handed, more than for the draws themselves.
class QuadBatch {
  public:
    // Quads of `plainTexture` are drawn with the `plain` program, the others with `textured`, whose tint
    // offset is at `offsetUniform`.
    void init(GLuint plainTexture, GLuint plain, GLuint textured, GLint offsetUniform) {
        plainTexture_ = plainTexture, plain_ = plain, textured_ = textured, offsetUniform_ = offsetUniform;
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, x));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, u));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)offsetof(QuadVertex, r));
        glBindVertexArray(0);
    }
    void destroy() {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
    }

    // The tint given to the quads added from now on.
    void setTint(const Tint& tint) { tint_ = tint; }

    // Corners in order bottom-left, bottom-right, top-right, top-left. Plain quads take their whole tint
    // in their colour; textured ones add its offset in the shader. A `sampler` other than 0 filters the
    // texture in place of its own settings.
    void add(GLuint texture, const std::array<Vec3, 4>& corners, UvRect uv, Color colour,
             GLuint sampler = 0) {
        bool plain = texture == plainTexture_;
        Color c = plain ? tint_.apply(colour) : tint_.scaled(colour);
        looks_.push_back({texture, plain ? Vec3{} : tint_.offset, plain && c.a >= 1, plain ? 0 : sampler});
        const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0}, vs[4] = {uv.v1, uv.v1, uv.v0, uv.v0};
        for (int i = 0; i < 4; ++i)
            vertices_.push_back({corners[i].x, corners[i].y, corners[i].z, us[i], vs[i], c.r, c.g, c.b, c.a});
    }

    // How the quads of a flush may be ordered. The world's sprites keep theirs (far to near); flat quads
    // on the canvas may draw sooner, beside earlier quads of their texture, when nothing between covers
    // any of their pixels: the picture is the same and each texture costs one draw call, not one a run.
    enum class Order { AsAdded, ByTextureWhereApart };

    // Draws everything gathered since the last flush with the current state, blending on, counting into
    // `stats`. Opaque plain quads are drawn unblended: blending them gives their own colour anyway, and a
    // software rasteriser then neither reads nor mixes the pixels under them.
    void flush(RenderStats& stats, Order order) {
        if (vertices_.empty()) return;
        std::vector<Run> runs = gatherRuns(order);
        std::vector<QuadVertex> drawn;
        drawn.reserve(vertices_.size());
        for (Run& r : runs) {
            r.first = drawn.size() / 4;
            for (size_t q : r.quads)
                drawn.insert(drawn.end(), vertices_.begin() + long(q * 4),
                             vertices_.begin() + long(q * 4 + 4));
        }
        stats.quads += int(drawn.size() / 4);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, drawn.size() * sizeof(QuadVertex), drawn.data(), GL_STREAM_DRAW);
        ensureIndices(drawn.size() / 4);
        GLuint current = 0, sampler = 0;
        bool blending = true;
        for (const Run& r : runs) {
            if (r.look.opaque == blending) {
                blending = !r.look.opaque;
                blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            }
            GLuint program = r.look.texture == plainTexture_ ? plain_ : textured_;
            if (program != current) glUseProgram(current = program);
            if (program == textured_) {
                glBindTexture(GL_TEXTURE_2D, r.look.texture);
                ++stats.textureBinds;
                if (r.look.sampler != sampler) glBindSampler(0, sampler = r.look.sampler);
                glUniform3f(offsetUniform_, r.look.offset.x, r.look.offset.y, r.look.offset.z);
            }
            glDrawElements(GL_TRIANGLES, GLsizei(r.quads.size() * 6), GL_UNSIGNED_INT,
                           (void*)(r.first * 6 * sizeof(uint32_t)));
            ++stats.drawCalls;
        }
        if (!blending) glEnable(GL_BLEND);
        if (sampler) glBindSampler(0, 0);
        glBindVertexArray(0);
        vertices_.clear();
        looks_.clear();
    }

  private:
    // What one draw call shares: the texture, the tint offset, whether it hides what is under it and the
    // sampler.
    struct Look {
        GLuint texture;
        Vec3 offset;
        bool opaque;
        GLuint sampler;
        bool operator==(const Look& o) const {
            return texture == o.texture && offset == o.offset && opaque == o.opaque && sampler == o.sampler;
        }
    };
    // A quad's extent on the canvas (x and y of its corners).
    struct Extent {
        float x0, y0, x1, y1;
        // Quads that come this close may share an edge pixel.
        bool meets(const Extent& o) const {
            constexpr float kMargin = 0.5f;
            return x0 < o.x1 + kMargin && o.x0 < x1 + kMargin && y0 < o.y1 + kMargin && o.y0 < y1 + kMargin;
        }
        void include(const Extent& o) {
            x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1),
            y1 = std::max(y1, o.y1);
        }
        // `o` lies inside, clear of the edges, so every pixel it covers is one this covers.
        bool holds(const Extent& o) const {
            constexpr float kMargin = 0.5f;
            return o.x0 >= x0 + kMargin && o.x1 <= x1 - kMargin && o.y0 >= y0 + kMargin &&
                   o.y1 <= y1 - kMargin;
        }
    };
    struct Run {
        Look look;
        std::vector<size_t> quads;
        Extent bounds;
        size_t first = 0; // in the drawn order
    };

    Extent extentOf(size_t quad) const {
        const QuadVertex* v = &vertices_[quad * 4];
        Extent e{v[0].x, v[0].y, v[0].x, v[0].y};
        for (int i = 1; i < 4; ++i)
            e.include({v[i].x, v[i].y, v[i].x, v[i].y});
        return e;
    }

    // A plain quad of full alpha, square on the canvas, hides whatever lies inside it.
    std::optional<Extent> opaqueExtent(size_t quad) const {
        const QuadVertex* v = &vertices_[quad * 4];
        const bool square = v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x;
        if (!looks_[quad].opaque || !square) return std::nullopt;
        return extentOf(quad);
    }

    // Quads wholly inside an opaque one added after them (the menu under a panel's body): that quad
    // covers all their pixels, so drawing them would change nothing.
    std::vector<bool> hiddenByLaterQuads(const std::vector<Extent>& extents) const {
        std::vector<bool> hidden(extents.size(), false);
        std::vector<Extent> opaque;
        for (size_t q = extents.size(); q-- > 0;) {
            hidden[q] = std::any_of(opaque.begin(), opaque.end(),
                                    [&](const Extent& o) { return o.holds(extents[q]); });
            if (auto e = opaqueExtent(q); e && !hidden[q]) opaque.push_back(*e);
        }
        return hidden;
    }

    // Each quad joins the last run of its look unless, with reordering, a quad of a run after that one
    // meets it (so must stay drawn over or under it); otherwise it starts a run. Reordering quads on the
    // canvas also leaves out those hidden by later ones.
    std::vector<Run> gatherRuns(Order order) const {
        std::vector<Extent> extents;
        for (size_t q = 0; q < looks_.size(); ++q)
            extents.push_back(extentOf(q));
        const std::vector<bool> hidden =
            order == Order::AsAdded ? std::vector<bool>(extents.size(), false) : hiddenByLaterQuads(extents);
        auto meetsAny = [&](const Run& r, const Extent& e) {
            return r.bounds.meets(e) &&
                   std::any_of(r.quads.begin(), r.quads.end(), [&](size_t q) { return extents[q].meets(e); });
        };
        std::vector<Run> runs;
        for (size_t q = 0; q < looks_.size(); ++q) {
            if (hidden[q]) continue;
            Run* joined = nullptr;
            for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
                if (r->look == looks_[q]) {
                    joined = &*r;
                    break;
                }
                if (order == Order::AsAdded || meetsAny(*r, extents[q])) break;
            }
            if (!joined) joined = &runs.emplace_back(Run{looks_[q], {}, extents[q]});
            joined->quads.push_back(q);
            joined->bounds.include(extents[q]);
        }
        return runs;
    }

    // The index buffer (two triangles a quad) grows to the largest pass seen.
    void ensureIndices(size_t quads) {
        if (quads <= indexedQuads_) return;
        indexedQuads_ = std::max(quads, indexedQuads_ * 2);
        std::vector<uint32_t> idx;
        idx.reserve(indexedQuads_ * 6);
        for (uint32_t q = 0; q < indexedQuads_; ++q)
            idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_STATIC_DRAW);
    }

    GLuint plainTexture_ = 0, plain_ = 0, textured_ = 0;
    GLint offsetUniform_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t indexedQuads_ = 0;
    std::vector<QuadVertex> vertices_; // four a quad, in the order added
    std::vector<Look> looks_;          // one a quad
    Tint tint_;
};

// A small deterministic hash for weather drops: [0, 1) from an index and a salt.
float hash01(uint32_t i, uint32_t salt) {
    uint32_t h = i * 0x9E3779B1u ^ (salt * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / float(0x1000000);
}

// Font pixel sizes that text is drawn at; a label uses the nearest size at or above its on-screen
// size, so scaling animations reuse a few textures instead of making one per frame.
int fontBucket(float pixels) {
    static const std::vector<int> buckets = [] {
        std::vector<int> b;
        for (float s = 10; s < 260; s *= 1.12f)
            b.push_back(int(std::ceil(s)));
        return b;
    }();
    auto it = std::lower_bound(buckets.begin(), buckets.end(), int(std::ceil(pixels)));
    return it == buckets.end() ? buckets.back() : *it;
}

// Splits text into words that keep their following spaces, for line wrapping.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c != ' ' && !current.empty() && current.back() == ' ') out.push_back(std::exchange(current, {}));
        current += c;
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// A widget's own colour at `alpha`; a widget on a held button looks pushed in.
Color widgetColour(const Widget& w, float alpha) {
    const Button* onButton = w.gameObject().getComponent<Button>();
    float shade = onButton && onButton->pressed() ? 0.8f : 1.0f;
    return {w.color.r * shade, w.color.g * shade, w.color.b * shade, alpha};
}

// Faces are divided into cells no longer than this (world units), at most kMaxCells along an edge,
// so that the per-vertex fog follows a big face's distance (the fog fades over about 200 units).
constexpr float kFogCell = 20;
constexpr int kMaxCells = 24;

int cellsFor(float extent) {
    return std::clamp(int(std::ceil(std::fabs(extent) / kFogCell)), 1, kMaxCells);
}

// The normal matrix of rotation * scale is rotation * inverse scale.
std::array<float, 9> normalMatrix(Quat rotation, Vec3 scale) {
    Vec3 cols[3] = {rotation * Vec3{1 / scale.x, 0, 0}, rotation * Vec3{0, 1 / scale.y, 0},
                    rotation * Vec3{0, 0, 1 / scale.z}};
    std::array<float, 9> m{};
    for (int c = 0; c < 3; ++c) {
        m[size_t(c * 3)] = cols[c].x;
        m[size_t(c * 3 + 1)] = cols[c].y;
        m[size_t(c * 3 + 2)] = cols[c].z;
    }
    return m;
}

uint8_t colourByte(float c) {
    return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
}

bool plainWhite(const std::vector<uint8_t>& rgba) {
    return std::all_of(rgba.begin(), rgba.end(), [](uint8_t b) { return b == 255; });
}

// How a mesh's pixels get their colour: plain and varying over a face (curved shapes, fog), plain and
// the same over each face, or from its texture.
enum class MeshLook { Smooth, EvenFaces, Textured };

// The per-draw uniforms of a mesh program; the rest are set once a frame.
struct MeshProgram {
    GLuint id = 0;
    GLint mvp = -1, model = -1, normalMatrix = -1, tiling = -1, color = -1, unlit = -1;
    bool textured = false;

    static MeshProgram make(MeshLook look) {
        MeshProgram p;
        const bool textured = look == MeshLook::Textured;
        p.id = program(kMeshVertex, kMeshFragment, textured,
                       look == MeshLook::EvenFaces ? "#define FACE_COLOUR flat\n" : "#define FACE_COLOUR\n");
        p.mvp = glGetUniformLocation(p.id, "uMvp");
        p.model = glGetUniformLocation(p.id, "uModel");
        p.normalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
        p.tiling = glGetUniformLocation(p.id, "uTiling");
        p.color = glGetUniformLocation(p.id, "uColor");
        p.unlit = glGetUniformLocation(p.id, "uUnlit");
        p.textured = textured;
        return p;
    }
};

struct QuadProgram {
    GLuint id = 0;
    GLint viewProjection = -1, tintOffset = -1;

    static QuadProgram make(bool textured) {
        QuadProgram p;
        p.id = program(kQuadVertex, kQuadFragment, textured);
        p.viewProjection = glGetUniformLocation(p.id, "uViewProjection");
        p.tintOffset = glGetUniformLocation(p.id, "uTintOffset");
        return p;
    }
};

// A shape's mesh by kind and division: {shape, cells along x, y, z}; a capsule's key holds its height
// in twentieths of its width instead.
using ShapeKey = std::array<int, 4>;

MeshData shapeMesh(const ShapeKey& key) {
    switch (Shape(key[0])) {
    case Shape::Box:
        return boxMesh({key[1], key[2], key[3]});
    case Shape::Plane:
        return planeMesh(key[1], key[3]);
    case Shape::Sphere:
        return sphereMesh();
    case Shape::Capsule:
        return capsuleMesh(key[1] / 20.0f);
    case Shape::Cylinder:
        return cylinderMesh();
    }
    return boxMesh({1, 1, 1});
}

// A box (or any shape but a plane, in a group) or a plane of `size`, divided for the fog.
ShapeKey dividedShape(Shape shape, Vec3 size) {
    if (shape == Shape::Plane) return {int(shape), cellsFor(size.x), 1, cellsFor(size.z)};
    return {int(Shape::Box), cellsFor(size.x), cellsFor(size.y), cellsFor(size.z)};
}

// A group's parts as one mesh in the group's space, and the sphere around them.
struct GroupMesh {
    GpuMesh gpu;
    unsigned revision = 0;
    Vec3 centre;
    float radius = 0;
    long lastUsed = 0;
};

void buildGroupMesh(const MeshGroupRenderer& group, GroupMesh& out) {
    std::vector<GroupVertex> vertices;
    std::vector<uint32_t> indices;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshGroupRenderer::Part& part : group.parts()) {
        bool flat = part.shape == Shape::Plane;
        Vec3 size{part.size.x, flat ? 1 : part.size.y, part.size.z};
        if (size.x == 0 || size.y == 0 || size.z == 0) continue;
        ShapeKey key = dividedShape(part.shape, size);
        MeshData shape = flat ? shapeMesh(key) : boxMesh({key[1], key[2], key[3]}, part.faces);
        uint32_t base = uint32_t(vertices.size());
        for (const MeshVertex& v : shape.vertices) {
            Vec3 p = part.position + part.rotation * Vec3{v.px * size.x, v.py * size.y, v.pz * size.z};
            Vec3 n = (part.rotation * Vec3{v.nx / size.x, v.ny / size.y, v.nz / size.z}).normalized();
            vertices.push_back(
                {{p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v},
                 {colourByte(part.color.r), colourByte(part.color.g), colourByte(part.color.b), 255},
                 part.unlit ? 1.0f : 0.0f});
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        for (uint32_t i : shape.indices)
            indices.push_back(base + i);
    }
    if (out.gpu.vao) release(out.gpu);
    out.gpu = vertices.empty() ? GpuMesh{} : upload(vertices, indices);
    out.revision = group.revision();
    out.centre = vertices.empty() ? Vec3{} : (lo + hi) * 0.5f;
    out.radius = vertices.empty() ? 0 : (hi - lo).length() * 0.5f;
}

} // namespace

// ---- text ----

// Text is drawn from whole runs rendered by SDL_ttf, cached by size and text and dropped when unused
// for a few seconds. The runs share a few big textures ("pages"), so labels one after another draw in
// one call instead of one a label.
class TextCache {
  public:
    explicit TextCache(std::string fontPath) : fontPath_(std::move(fontPath)) {
        if (!std::filesystem::exists(fontPath_))
            throw RendererError("font file not found: " + fontPath_ +
                                " (install fonts-dejavu-core, or set OK_FONT to a .ttf file)");
        font(32); // fails now rather than at the first label
    }
    ~TextCache() {
        for (auto& page : pages_)
            glDeleteTextures(1, &page->texture);
        for (auto& [px, f] : fonts_)
            TTF_CloseFont(f);
    }

    struct Segment {
        std::string text;
        Color color;
        float x = 0, width = 0; // font pixels
    };
    struct Layout {
        std::vector<std::vector<Segment>> lines;
        std::vector<float> lineWidths;
        float lineSkip = 0, height = 0;
    };
    // Where a run's picture lies: `width` x `height` font pixels at `uv` of a page, drawn `left` and
    // `top` pixels in from the top-left corner of the run's line box. A run with nothing to draw (spaces)
    // has no size.
    struct Run {
        GLuint texture = 0;
        UvRect uv;
        int left = 0, top = 0, width = 0, height = 0;
    };

    TTF_Font* font(int px) {
        auto it = fonts_.find(px);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), px);
        if (!f) throw RendererError("cannot open the font " + fontPath_ + ": " + TTF_GetError());
        return fonts_[px] = f;
    }

    float width(int px, const std::string& text) {
        int w = 0, h = 0;
        if (!text.empty()) TTF_SizeUTF8(font(px), text.c_str(), &w, &h);
        return float(w);
    }

    // Lines of coloured segments; wrapWidth in font pixels, or below 0 for no wrapping.
    const Layout& layout(int px, const std::string& text, float wrapWidth) {
        std::string key = std::to_string(px) + '|' + std::to_string(int(wrapWidth)) + '|' + text;
        auto it = layouts_.find(key);
        if (it != layouts_.end()) {
            it->second.lastUsed = frame_;
            return it->second.layout;
        }
        auto& entry = layouts_[key];
        entry.lastUsed = frame_;
        entry.layout = buildLayout(px, text, wrapWidth);
        return entry.layout;
    }

    const Run& run(int px, const std::string& text) {
        std::string key = std::to_string(px) + '|' + text;
        auto it = runs_.find(key);
        if (it == runs_.end()) it = runs_.emplace(key, renderRun(px, text)).first;
        it->second.lastUsed = frame_;
        return it->second.run;
    }

    void endFrame() {
        ++frame_;
        if (frame_ % 60) return;
        constexpr long kKeepFrames = 300;
        std::erase_if(layouts_, [&](auto& e) { return frame_ - e.second.lastUsed > kKeepFrames; });
        std::erase_if(runs_, [&](auto& e) {
            if (frame_ - e.second.lastUsed <= kKeepFrames) return false;
            if (e.second.page) e.second.page->packer.release(e.second.slot);
            return true;
        });
        // Pages emptied by a busy moment go; one stays for what comes next.
        for (auto it = pages_.begin(); it != pages_.end() && pages_.size() > 1;) {
            if ((*it)->packer.empty()) {
                glDeleteTextures(1, &(*it)->texture);
                it = pages_.erase(it);
            } else {
                ++it;
            }
        }
    }

  private:
    Layout buildLayout(int px, const std::string& text, float wrapWidth) {
        Layout l;
        TTF_Font* f = font(px);
        l.lineSkip = float(TTF_FontLineSkip(f));
        l.lines.emplace_back();
        float x = 0;
        auto newLine = [&] {
            l.lines.emplace_back();
            x = 0;
        };
        auto place = [&](const std::string& piece, Color c) {
            if (piece.empty()) return;
            auto& line = l.lines.back();
            float w = width(px, piece);
            if (!line.empty() && line.back().color == c) {
                line.back().text += piece;
                line.back().width = width(px, line.back().text);
                x = line.back().x + line.back().width;
            } else {
                line.push_back({piece, c, x, w});
                x += w;
            }
        };
        for (const auto& run : parseColorMarkup(text, Color::white())) {
            size_t start = 0;
            while (start <= run.text.size()) {
                size_t end = run.text.find('\n', start);
                std::string part =
                    run.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (wrapWidth < 0) {
                    place(part, run.color);
                } else {
                    for (auto& word : words(part)) {
                        std::string trimmed = word.substr(0, word.find_last_not_of(' ') + 1);
                        if (x > 0 && x + width(px, trimmed) > wrapWidth) newLine();
                        place(word, run.color);
                    }
                }
                if (end == std::string::npos) break;
                newLine();
                start = end + 1;
            }
        }
        for (auto& line : l.lines) {
            // Trailing spaces do not count towards alignment.
            float w = 0;
            for (auto& s : line) {
                std::string trimmed = s.text.substr(0, s.text.find_last_not_of(' ') + 1);
                w = std::max(w, s.x + (trimmed.size() == s.text.size() ? s.width : width(px, trimmed)));
            }
            l.lineWidths.push_back(w);
        }
        l.height = (l.lines.size() - 1) * l.lineSkip + float(TTF_FontHeight(f));
        return l;
    }

    // A page is kPageSize square, or as big as a larger run it was opened for.
    static constexpr int kPageSize = 1024;
    // Pixels around each run, so filtering at its edges never reads its neighbours.
    static constexpr int kGutter = 1;

    struct Page {
        GLuint texture;
        ShelfPacker packer;
    };
    struct RunEntry {
        Run run;
        Page* page = nullptr; // none for a run with nothing to draw
        ShelfPacker::Slot slot;
        long lastUsed = 0;
    };

    // A run's inked pixels with one clear pixel kept around them (half-open), or none for a run of
    // spaces: a software rasteriser pays for every pixel a quad covers, inked or not.
    struct InkBox {
        int x0, y0, x1, y1;
    };
    static std::optional<InkBox> inkBox(const SDL_Surface& rgba) {
        InkBox box{rgba.w, rgba.h, 0, 0};
        for (int y = 0; y < rgba.h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(rgba.pixels) + size_t(y) * size_t(rgba.pitch);
            for (int x = 0; x < rgba.w; ++x)
                if (row[x * 4 + 3]) {
                    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                           std::max(box.y1, y + 1)};
                }
        }
        if (box.x1 == 0) return std::nullopt;
        return InkBox{std::max(0, box.x0 - 1), std::max(0, box.y0 - 1), std::min(rgba.w, box.x1 + 1),
                      std::min(rgba.h, box.y1 + 1)};
    }

    RunEntry renderRun(int px, const std::string& text) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font(px), text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return {};
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) return {};
        std::optional<InkBox> ink = inkBox(*rgba);
        if (!ink) {
            SDL_FreeSurface(rgba);
            return {};
        }
        // The clear pixel kept around the ink is what the run's own texture, clamped at its edges, would
        // show beyond it; the gutter repeats the box's edge pixels for the same reason.
        const int w = ink->x1 - ink->x0, h = ink->y1 - ink->y0, paddedW = w + 2 * kGutter,
                  paddedH = h + 2 * kGutter;
        std::vector<uint8_t> padded(size_t(paddedW) * size_t(paddedH) * 4);
        for (int y = 0; y < paddedH; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) +
                                 size_t(ink->y0 + std::clamp(y - kGutter, 0, h - 1)) * size_t(rgba->pitch);
            for (int x = 0; x < paddedW; ++x)
                std::memcpy(&padded[(size_t(y) * paddedW + x) * 4],
                            row + size_t(ink->x0 + std::clamp(x - kGutter, 0, w - 1)) * 4, 4);
        }
        SDL_FreeSurface(rgba);

        auto [page, slot] = placeOnPage(paddedW, paddedH);
        glBindTexture(GL_TEXTURE_2D, page->texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, paddedW, paddedH, GL_RGBA, GL_UNSIGNED_BYTE,
                        padded.data());
        const float pw = float(page->packer.width()), ph = float(page->packer.height());
        const UvRect uv{float(slot.x + kGutter) / pw, float(slot.y + kGutter) / ph,
                        float(slot.x + kGutter + w) / pw, float(slot.y + kGutter + h) / ph};
        return RunEntry{{page->texture, uv, ink->x0, ink->y0, w, h}, page, slot};
    }

    std::pair<Page*, ShelfPacker::Slot> placeOnPage(int w, int h) {
        for (auto& page : pages_)
            if (auto slot = page->packer.place(w, h)) return {page.get(), *slot};
        // Left unset: only the runs and their gutters are ever sampled.
        const int pw = std::max(kPageSize, w), ph = std::max(kPageSize, h);
        pages_.push_back(std::make_unique<Page>(Page{makeTexture(pw, ph, nullptr, pw, false), {pw, ph}}));
        return {pages_.back().get(), *pages_.back()->packer.place(w, h)};
    }

    struct LayoutEntry {
        Layout layout;
        long lastUsed = 0;
    };
    std::string fontPath_;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, LayoutEntry> layouts_;
    std::unordered_map<std::string, RunEntry> runs_;
    std::vector<std::unique_ptr<Page>> pages_;
    long frame_ = 0;
};

// ---- the renderer ----

// SDL_ttf counts its starts; each renderer holds one.
struct TtfLibrary {
    TtfLibrary() {
        if (TTF_Init() != 0) throw RendererError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    ~TtfLibrary() { TTF_Quit(); }
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
};

struct Renderer::Impl {
    struct TextureEntry {
        GLuint id = 0;
        int width = 0, height = 0;
        PackedBytes pixels;             // until uploaded
        bool plain = false;             // all white: drawn as plain colour, with no texture fetch
        std::vector<TexelBlock> blocks; // of one colour, drawn plain where the picture is magnified
        Color blockColour;
    };
    struct MeshDraw {
        Mat4 model;
        std::array<float, 9> normal;
        const GpuMesh* mesh;
        GLuint texture;
        Color color;
        Vec2 tiling;
        bool unlit;
        bool bothSides;        // see-through shapes show their inside faces too
        float order;           // the sort key of its pass
        const MeshData* shape; // a single shape's vertices, which may go into the batch of solids
        bool evenFaces;        // boxes and planes wholly nearer than the fog: one colour a face
    };
    struct SpriteDraw {
        std::array<Vec3, 4> corners;
        GLuint texture;
        UvRect uv;
        Color color;
        float distance;
    };
    // The 2D frame of a widget on the canvas: local points (centre 0, canvas units) to canvas points.
    struct WidgetFrame {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        static WidgetFrame of(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }
        // Flat on the canvas whatever the object's z, which would otherwise clip it.
        Vec3 apply(float x, float y) const {
            Vec3 p = position + rotation * Vec3{x * scale.x, y * scale.y, 0};
            return {p.x, p.y, 0};
        }
        std::array<Vec3, 4> rect(float x0, float y0, float x1, float y1) const {
            return {apply(x0, y0), apply(x1, y0), apply(x1, y1), apply(x0, y1)};
        }
    };

    TtfLibrary ttf;                            // first, so it outlives the text cache
    std::array<MeshProgram, 3> meshPrograms{}; // by MeshLook
    std::array<QuadProgram, 2> quadPrograms{}; // plain colour, textured
    GLuint white = 0;
    // Magnified pictures are filtered from their first level alone: with their mipmaps the rasteriser would
    // work out a level for every pixel only to land on that one.
    GLuint firstLevelSampler = 0;
    // Each shape on the GPU, with its vertices for the batch of plain solids.
    struct ShapeMesh {
        GpuMesh gpu;
        MeshData data;
    };
    std::map<ShapeKey, ShapeMesh> shapes;
    std::array<GpuMesh, 2> batchesOfSolids{};       // remade every frame, by evenFaces
    std::unordered_map<uint64_t, GroupMesh> groups; // by group id
    QuadBatch batch;
    std::unordered_map<std::string, TextureEntry> textures;
    std::set<std::string> reportedMissing;
    std::unique_ptr<TextCache> text;
    RenderStats stats;
    float canvasScale = 1; // pixels per canvas unit this frame
    double unscaledTime = 0;
    long frame = 0;

    GLuint texture(const std::string& name) {
        if (name.empty()) return white;
        auto it = textures.find(name);
        if (it == textures.end()) {
            if (reportedMissing.insert(name).second) log::warn("no texture named \"" + name + "\"");
            return white;
        }
        TextureEntry& t = it->second;
        if (!t.id && !t.plain) uploadTexture(t);
        return t.plain ? white : t.id;
    }

    static void uploadTexture(TextureEntry& t) {
        const std::vector<uint8_t> rgba = std::exchange(t.pixels, {}).unpack();
        t.plain = plainWhite(rgba);
        if (t.plain) return;
        t.id = makeTexture(t.width, t.height, rgba.data(), t.width, true);
        t.blocks = uniformBlocks(rgba.data(), t.width, t.height);
        if (!t.blocks.empty()) {
            const TexelBlock& b = t.blocks.front();
            const uint8_t* c = &rgba[(size_t(b.y0) * size_t(t.width) + size_t(b.x0)) * 4];
            t.blockColour = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        }
    }

    // The mesh for a shape of `size`; a capsule's size is turned into the scale of its mesh.
    const ShapeMesh& mesh(Shape shape, Vec3& size) {
        ShapeKey key{int(shape), 1, 1, 1};
        if (shape == Shape::Box || shape == Shape::Plane) key = dividedShape(shape, size);
        if (shape == Shape::Capsule) {
            // A capsule keeps round ends: its mesh is made for the height-to-width ratio, then scaled.
            float width = std::max(1e-4f, std::max(size.x, size.z));
            key[1] = std::clamp(int(std::lround(size.y / width * 20)), 20, 400);
            size.y /= key[1] / 20.0f;
        }
        auto it = shapes.find(key);
        if (it == shapes.end()) {
            MeshData data = shapeMesh(key);
            GpuMesh gpu = upload(data.vertices, data.indices);
            it = shapes.emplace(key, ShapeMesh{gpu, std::move(data)}).first;
        }
        return it->second;
    }

    GroupMesh& groupMesh(const MeshGroupRenderer& group) {
        GroupMesh& g = groups[group.id()];
        if (!g.gpu.vao || g.revision != group.revision()) buildGroupMesh(group, g);
        g.lastUsed = frame;
        return g;
    }

    // Groups not drawn for a while belong to scenes that are gone.
    void releaseIdleGroups() {
        constexpr long kKeepFrames = 600;
        for (auto it = groups.begin(); it != groups.end();) {
            if (frame - it->second.lastUsed > kKeepFrames) {
                if (it->second.gpu.vao) release(it->second.gpu);
                it = groups.erase(it);
            } else {
                ++it;
            }
        }
    }

    struct SceneContents {
        std::vector<const MeshRenderer*> meshes;
        std::vector<const MeshGroupRenderer*> groups;
        std::vector<const SpriteRenderer*> sprites;
        std::vector<const Weather*> weathers;
        const Camera* camera = nullptr;
        const Light* light = nullptr;
        const DrawOverride* override = nullptr; // set only while the scene's override is active
    };
    struct View {
        Vec3 eye, right, up, forward;
        Mat4 viewProjection;
        Frustum planes;
        float fogStart = 0;

        // Nothing in the sphere is far enough along the view to take any fog.
        bool clearOfFog(Vec3 centre, float radius) const {
            return (centre - eye).dot(forward) + radius <= fogStart;
        }
    };
    // The scene's meshes in drawing order: solids near to far, so the depth test spares the shading of
    // hidden surfaces; then the ground, which everything standing on it hides, highest layer first;
    // then see-through shapes far to near.
    struct MeshPasses {
        std::vector<MeshDraw> solid, ground, seeThrough;
    };

    // One walk over the active hierarchy gathers what can be drawn.
    static SceneContents gather(const Scene& scene);
    void drawScene(const Scene& scene, const Time& time, float aspect, const Tint& tint);
    MeshPasses meshPasses(const SceneContents& contents, const View& view, float fraction);
    std::optional<MeshDraw> meshDraw(const MeshRenderer& m, const Pose& pose, const View& view);
    std::optional<MeshDraw> groupDraw(const MeshGroupRenderer& g, const Pose& pose, const View& view);
    void setLighting(const Light* light, const Camera& camera, const View& view, const Tint& tint);
    void drawWorldQuads(const SceneContents& contents, const View& view, float fraction, double seconds,
                        const Tint& tint);
    void batchPlainSolids(std::vector<MeshDraw>& solid);
    void drawMeshes(const std::vector<MeshDraw>& draws, const Mat4& viewProjection);
    void setQuadProjection(const Mat4& projection);

    // The visible widgets in drawing order, each with the tint of the full-canvas tints drawn after it,
    // which are left out; the scene under the UI takes them all.
    struct UiDraw {
        const Widget* widget;
        float alpha;
        Tint tint;
    };
    struct UiPlan {
        std::vector<UiDraw> draws;
        Tint scene;
        const Button* padFocus = nullptr; // ringed over everything
    };
    UiPlan planUi(const Scene& scene);
    std::optional<Color> canvasTint(const Widget& w, float alpha);
    void drawUi(const UiPlan& plan);
    void drawWidget(const Widget& w, float alpha);
    void drawPadFocus(const Button& b);
    void addPicture(const std::string& name, const WidgetFrame& frame, Vec2 lo, Vec2 hi, UvRect uv,
                    Color colour);
    void drawLabelText(const WidgetFrame& frame, const std::string& text, float fontSize, Label::Align align,
                       Vec2 box, bool wrap, Color color, bool shadow);
    void addWorldSprites(const SpriteRenderer& s, const Pose& pose, const View& view,
                         std::vector<SpriteDraw>& out);
    void addWeather(const Weather& w, double seconds, const View& view, std::vector<SpriteDraw>& out);
};

Renderer::Renderer(const RendererOptions& options) : impl_(std::make_unique<Impl>()) {
    Impl& r = *impl_;
    r.text = std::make_unique<TextCache>(resolveFontPath(options.fontPath));
    r.meshPrograms = {MeshProgram::make(MeshLook::Smooth), MeshProgram::make(MeshLook::EvenFaces),
                      MeshProgram::make(MeshLook::Textured)};
    r.quadPrograms = {QuadProgram::make(false), QuadProgram::make(true)};
    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    r.white = makeTexture(1, 1, whitePixel, 1, false);
    glGenSamplers(1, &r.firstLevelSampler);
    glSamplerParameteri(r.firstLevelSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(r.firstLevelSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(r.firstLevelSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(r.firstLevelSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    r.batch.init(r.white, r.quadPrograms[0].id, r.quadPrograms[1].id, r.quadPrograms[1].tintOffset);
    // Every program is built: the driver may drop its compiler's tables (megabytes in Mesa's).
    glReleaseShaderCompiler();
}

Renderer::~Renderer() {
    Impl& r = *impl_;
    r.text.reset();
    for (auto& [key, m] : r.shapes)
        release(m.gpu);
    for (GpuMesh& b : r.batchesOfSolids)
        if (b.vao) release(b);
    for (auto& [id, g] : r.groups)
        if (g.gpu.vao) release(g.gpu);
    for (auto& [name, t] : r.textures)
        if (t.id) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &r.white);
    glDeleteSamplers(1, &r.firstLevelSampler);
    r.batch.destroy();
    for (auto& p : r.meshPrograms)
        glDeleteProgram(p.id);
    for (auto& p : r.quadPrograms)
        glDeleteProgram(p.id);
}

void Renderer::registerTexture(const std::string& name, int width, int height, PackedBytes rgba) {
    if (rgba.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument("texture \"" + name + "\" is not " + std::to_string(width) + " x " +
                                    std::to_string(height) + " RGBA8 pixels");
    auto& t = impl_->textures[name];
    if (t.id) glDeleteTextures(1, &t.id);
    t = {0, width, height, std::move(rgba), false, {}, {}};
}

void Renderer::registerTexture(const std::string& name, int width, int height,
                               const std::vector<uint8_t>& rgba) {
    registerTexture(name, width, height, PackedBytes(rgba));
}

bool Renderer::hasTexture(const std::string& name) const {
    return impl_->textures.count(name) > 0;
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

void Renderer::render(const Scene& scene, const Time& time, int width, int height) {
    Impl& r = *impl_;
    r.stats = {};
    r.unscaledTime = time.unscaledTime();
    CanvasFit fit = CanvasFit::of({float(width), float(height)});
    r.canvasScale = fit.scale;

    // GL counts rows from the bottom; the fit's origin is from the top.
    GLint vx = GLint(std::lround(fit.origin.x)), vy = GLint(std::lround(height - fit.origin.y - fit.size.y));
    GLsizei vw = GLsizei(std::lround(fit.size.x)), vh = GLsizei(std::lround(fit.size.y));
    glDisable(GL_SCISSOR_TEST);
    // Bars only when the window is not 16:9; every pixel cleared twice would cost a software rasteriser.
    if (vx > 0 || vy > 0 || vw < width || vh < height) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
    }
    glViewport(vx, vy, vw, vh);

    Impl::UiPlan ui = r.planUi(scene);
    r.drawScene(scene, time, kCanvasWidth / kCanvasHeight, ui.scene);
    r.drawUi(ui);
    glDisable(GL_SCISSOR_TEST);
    r.text->endFrame();
    if (++r.frame % 60 == 0) r.releaseIdleGroups();
}

void Renderer::prepare(const Scene& scene, const Time& time, int width, int height) {
    render(scene, time, width, height);
    // The software rasteriser runs the drawing at the next flush: have it done now, not in the frame
    // that shows the scene.
    glFinish();
}

Renderer::Impl::SceneContents Renderer::Impl::gather(const Scene& scene) {
    SceneContents c;
    if (scene.drawOverride().active) c.override = &scene.drawOverride();
    std::vector<const GameObject*> stack;
    for (const GameObject* o : scene.objects())
        if (!o->transform().parent()) stack.push_back(o);
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed() || !o->activeSelf()) continue;
        for (auto& component : o->components()) {
            const Component* k = component.get();
            if (!k->enabled()) continue;
            if (auto* m = dynamic_cast<const MeshRenderer*>(k))
                c.meshes.push_back(m);
            else if (auto* g = dynamic_cast<const MeshGroupRenderer*>(k))
                c.groups.push_back(g);
            else if (auto* s = dynamic_cast<const SpriteRenderer*>(k))
                c.sprites.push_back(s);
            else if (auto* w = dynamic_cast<const Weather*>(k))
                c.weathers.push_back(w);
            else if (auto* cam = dynamic_cast<const Camera*>(k)) {
                if (!c.camera || (cam->isMain && !c.camera->isMain)) c.camera = cam;
            } else if (auto* l = dynamic_cast<const Light*>(k)) {
                if (!c.light) c.light = l;
            }
        }
        for (const Transform* child : o->transform().children())
            stack.push_back(&child->gameObject());
    }
    return c;
}

void Renderer::Impl::drawScene(const Scene& scene, const Time& time, float aspect, const Tint& tint) {
    SceneContents contents = gather(scene);
    Color background =
        tint.apply(contents.camera ? contents.camera->background : Color{0.08f, 0.09f, 0.12f, 1});
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!contents.camera) return;
    const Camera& camera = *contents.camera;

    float fraction = time.stepFraction();
    const DrawOverride* override = contents.override;
    const bool ownEye = override && override->eye;
    Pose eyePose = ownEye ? *override->eye : drawnPose(camera.transform(), fraction);
    const float fieldOfView = ownEye ? override->fieldOfView : camera.fieldOfView;
    View view{eyePose.position,
              eyePose.rotation * Vec3::right(),
              eyePose.rotation * Vec3::up(),
              eyePose.rotation * Vec3::forward(),
              perspective(fieldOfView, aspect, camera.nearClip, camera.farClip) *
                  viewMatrix(eyePose.position, eyePose.rotation),
              {}};
    view.planes = frustumPlanes(view.viewProjection);
    view.fogStart = camera.fogStart;
    MeshPasses passes = meshPasses(contents, view, fraction);
    batchPlainSolids(passes.solid);
    setLighting(contents.light, camera, view, tint);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // the view's mirrored z turns outward faces clockwise on screen
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawMeshes(passes.solid, view.viewProjection);
    drawMeshes(passes.ground, view.viewProjection);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawMeshes(passes.seeThrough, view.viewProjection);
    drawWorldQuads(contents, view, fraction, time.time(), tint);
    glDepthMask(GL_TRUE);
}

Renderer::Impl::MeshPasses Renderer::Impl::meshPasses(const SceneContents& contents, const View& view,
                                                      float fraction) {
    MeshPasses passes;
    for (const MeshRenderer* m : contents.meshes) {
        Pose pose = drawnPose(m->transform(), fraction, contents.override);
        auto d = meshDraw(*m, pose, view);
        if (!d) continue;
        if (m->material.color.a < 1) {
            passes.seeThrough.push_back(*d);
        } else if (m->shape == Shape::Plane) {
            d->order = -pose.position.y;
            passes.ground.push_back(*d);
        } else {
            passes.solid.push_back(*d);
        }
    }
    for (const MeshGroupRenderer* g : contents.groups)
        if (auto d = groupDraw(*g, drawnPose(g->transform(), fraction, contents.override), view))
            passes.solid.push_back(*d);
    stats.meshes = int(passes.solid.size() + passes.ground.size() + passes.seeThrough.size());
    auto ascending = [](const MeshDraw& a, const MeshDraw& b) { return a.order < b.order; };
    std::sort(passes.solid.begin(), passes.solid.end(), ascending);
    std::sort(passes.ground.begin(), passes.ground.end(), ascending);
    std::sort(passes.seeThrough.begin(), passes.seeThrough.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.order > b.order; });
    return passes;
}

std::optional<Renderer::Impl::MeshDraw> Renderer::Impl::meshDraw(const MeshRenderer& m, const Pose& pose,
                                                                 const View& view) {
    // The shapes are symmetric, so a mirroring scale (the red goal's) only sizes them: drawn with
    // its sign, every face would turn inward and be culled.
    Vec3 s = m.transform().lossyScale();
    Vec3 size{std::fabs(m.size.x * s.x), std::fabs(m.size.y * s.y), std::fabs(m.size.z * s.z)};
    if (size.x == 0 || size.y == 0 || size.z == 0) return std::nullopt;
    const float radius = 0.5f * size.length();
    if (!sphereVisible(view.planes, pose.position, radius)) return std::nullopt;
    const bool flatFaced = m.shape == Shape::Box || m.shape == Shape::Plane;
    const ShapeMesh& shape = mesh(m.shape, size);
    const Material& mat = m.material;
    return MeshDraw{trs(pose.position, pose.rotation, size),
                    normalMatrix(pose.rotation, size),
                    &shape.gpu,
                    texture(mat.mainTexture),
                    mat.color,
                    mat.textureScale,
                    mat.unlit,
                    mat.color.a < 1 && m.shape != Shape::Plane,
                    (pose.position - view.eye).length(),
                    &shape.data,
                    flatFaced && view.clearOfFog(pose.position, radius)};
}

std::optional<Renderer::Impl::MeshDraw> Renderer::Impl::groupDraw(const MeshGroupRenderer& g,
                                                                  const Pose& pose, const View& view) {
    const GroupMesh& mesh = groupMesh(g);
    Vec3 scale = g.transform().lossyScale();
    if (!mesh.gpu.count || scale.x == 0 || scale.y == 0 || scale.z == 0) return std::nullopt;
    Vec3 centre = pose.position + pose.rotation * Vec3{mesh.centre.x * scale.x, mesh.centre.y * scale.y,
                                                       mesh.centre.z * scale.z};
    float radius = mesh.radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    if (!sphereVisible(view.planes, centre, radius)) return std::nullopt;
    return MeshDraw{trs(pose.position, pose.rotation, scale),
                    normalMatrix(pose.rotation, scale),
                    &mesh.gpu,
                    white,
                    Color::white(),
                    {1, 1},
                    false,
                    false,
                    (centre - view.eye).length(),
                    nullptr,
                    view.clearOfFog(centre, radius)};
}

void Renderer::Impl::setLighting(const Light* light, const Camera& camera, const View& view,
                                 const Tint& tint) {
    Light fallback;
    const Light& l = light ? *light : fallback;
    Vec3 dir = light ? light->transform().forward() : Vec3{0.45f, -1, 0.35f}.normalized();
    Color bg = camera.background;
    for (const MeshProgram& mp : meshPrograms) {
        GLuint p = mp.id;
        glUseProgram(p);
        glUniform3f(glGetUniformLocation(p, "uLightDirection"), dir.x, dir.y, dir.z);
        glUniform3f(glGetUniformLocation(p, "uLightColor"), l.color.r * l.intensity, l.color.g * l.intensity,
                    l.color.b * l.intensity);
        glUniform3f(glGetUniformLocation(p, "uSkyAmbient"), l.skyAmbient.r, l.skyAmbient.g, l.skyAmbient.b);
        glUniform3f(glGetUniformLocation(p, "uGroundAmbient"), l.groundAmbient.r, l.groundAmbient.g,
                    l.groundAmbient.b);
        glUniform3f(glGetUniformLocation(p, "uFogColor"), bg.r, bg.g, bg.b);
        glUniform2f(glGetUniformLocation(p, "uFog"), camera.fogStart,
                    1 / std::max(camera.fogEnd - camera.fogStart, 1.0f));
        glUniform3f(glGetUniformLocation(p, "uEye"), view.eye.x, view.eye.y, view.eye.z);
        glUniform3f(glGetUniformLocation(p, "uViewForward"), view.forward.x, view.forward.y, view.forward.z);
        glUniform3f(glGetUniformLocation(p, "uTintScale"), tint.scale.x, tint.scale.y, tint.scale.z);
        glUniform3f(glGetUniformLocation(p, "uTintOffset"), tint.offset.x, tint.offset.y, tint.offset.z);
    }
    // Single shapes take colour and light from uniforms; only groups feed these attributes.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib1f(4, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Sprites far to near, lifted off the surfaces they lie on. Then the weather, unsorted: drops of one
// colour need no order, and mixing them into the sprites would split the draws at every texture.
void Renderer::Impl::drawWorldQuads(const SceneContents& contents, const View& view, float fraction,
                                    double seconds, const Tint& tint) {
    std::vector<SpriteDraw> quads;
    for (const SpriteRenderer* s : contents.sprites)
        addWorldSprites(*s, drawnPose(s->transform(), fraction, contents.override), view, quads);
    std::stable_sort(quads.begin(), quads.end(), [](auto& a, auto& b) { return a.distance > b.distance; });
    for (const Weather* w : contents.weathers)
        addWeather(*w, seconds, view, quads);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    setQuadProjection(view.viewProjection);
    batch.setTint(tint);
    for (auto& q : quads)
        batch.add(q.texture, q.corners, q.uv, q.color);
    batch.flush(stats, QuadBatch::Order::AsAdded);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::setQuadProjection(const Mat4& projection) {
    for (const QuadProgram& p : quadPrograms) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, projection.m.data());
    }
}

// The untextured single shapes of the solid pass (limbs, goal frames, wheels) are copied into meshes
// in world space, in their near-to-far order, and drawn in one call where the first of them was: a
// software rasteriser pays more for each draw than for the few dozen vertices a shape has. Shapes of
// one colour a face and the others make two such meshes, so the first can be drawn flat.
void Renderer::Impl::batchPlainSolids(std::vector<MeshDraw>& solid) {
    struct Batch {
        std::vector<GroupVertex> vertices;
        std::vector<uint32_t> indices;
        std::optional<size_t> at; // in the kept draws
    };
    std::array<Batch, 2> batches; // by evenFaces
    std::vector<MeshDraw> kept;
    for (const MeshDraw& d : solid) {
        if (!d.shape || d.texture != white) {
            kept.push_back(d);
            continue;
        }
        Batch& b = batches[d.evenFaces];
        if (!b.at) {
            b.at = kept.size();
            kept.push_back(d);
        }
        auto base = uint32_t(b.vertices.size());
        const std::array<float, 9>& n = d.normal;
        const uint8_t rgba[4] = {colourByte(d.color.r), colourByte(d.color.g), colourByte(d.color.b), 255};
        for (const MeshVertex& v : d.shape->vertices) {
            Vec3 p = d.model.transformPoint({v.px, v.py, v.pz});
            Vec3 normal =
                Vec3{n[0] * v.nx + n[3] * v.ny + n[6] * v.nz, n[1] * v.nx + n[4] * v.ny + n[7] * v.nz,
                     n[2] * v.nx + n[5] * v.ny + n[8] * v.nz}
                    .normalized();
            b.vertices.push_back({{p.x, p.y, p.z, normal.x, normal.y, normal.z, v.u, v.v},
                                  {rgba[0], rgba[1], rgba[2], rgba[3]},
                                  d.unlit ? 1.0f : 0.0f});
        }
        for (uint32_t i : d.shape->indices)
            b.indices.push_back(base + i);
    }
    for (size_t even = 0; even < batches.size(); ++even) {
        const Batch& b = batches[even];
        if (!b.at) continue;
        GpuMesh& gpu = batchesOfSolids[even];
        if (gpu.vao) release(gpu);
        gpu = upload(b.vertices, b.indices);
        kept[*b.at] = MeshDraw{Mat4::identity(),
                               normalMatrix(Quat{}, Vec3::one()),
                               &gpu,
                               white,
                               Color::white(),
                               {1, 1},
                               false,
                               false,
                               kept[*b.at].order,
                               nullptr,
                               even == 1};
    }
    solid = std::move(kept);
}

void Renderer::Impl::drawMeshes(const std::vector<MeshDraw>& draws, const Mat4& viewProjection) {
    const MeshProgram* current = nullptr;
    for (const MeshDraw& d : draws) {
        const MeshLook look = d.texture != white ? MeshLook::Textured
                              : d.evenFaces      ? MeshLook::EvenFaces
                                                 : MeshLook::Smooth;
        const MeshProgram& p = meshPrograms[size_t(look)];
        if (&p != current) glUseProgram((current = &p)->id);
        Mat4 mvp = viewProjection * d.model;
        glUniformMatrix4fv(p.mvp, 1, GL_FALSE, mvp.m.data());
        glUniformMatrix4fv(p.model, 1, GL_FALSE, d.model.m.data());
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, d.normal.data());
        glUniform2f(p.tiling, d.tiling.x, d.tiling.y);
        glUniform4f(p.color, d.color.r, d.color.g, d.color.b, d.color.a);
        glUniform1f(p.unlit, d.unlit ? 1.0f : 0.0f);
        if (p.textured) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            ++stats.textureBinds;
        }
        glBindVertexArray(d.mesh->vao);
        // See-through shapes draw their inside faces first, so both sides show.
        if (d.bothSides) {
            glCullFace(GL_FRONT);
            glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
            glCullFace(GL_BACK);
            ++stats.drawCalls;
        }
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

void Renderer::Impl::addWorldSprites(const SpriteRenderer& s, const Pose& pose, const View& view,
                                     std::vector<SpriteDraw>& out) {
    Vec3 scale = s.transform().lossyScale();
    float hw = s.size.x * scale.x * 0.5f, hh = s.size.y * scale.y * 0.5f;
    Vec3 right, up;
    switch (s.facing) {
    case SpriteRenderer::Facing::Local:
        right = pose.rotation * Vec3::right();
        up = pose.rotation * Vec3::up();
        break;
    case SpriteRenderer::Facing::Camera:
        right = view.right;
        up = view.up;
        break;
    case SpriteRenderer::Facing::Ground:
        right = Vec3::right();
        up = Vec3::forward();
        break;
    }
    Vec3 c = pose.position;
    Vec3 r = right * hw, u = up * hh;
    UvRect uv;
    if (s.flipX) std::swap(uv.u0, uv.u1);
    out.push_back({{c - r - u, c + r - u, c + r + u, c - r + u},
                   texture(s.sprite),
                   uv,
                   s.color,
                   (c - view.eye).length()});
}

void Renderer::Impl::addWeather(const Weather& w, double seconds, const View& view,
                                std::vector<SpriteDraw>& out) {
    constexpr float kNearestDrop = 4;
    GLuint drop = texture(w.sprite);
    bool rain = w.kind == Weather::Kind::Rain;
    float fall = rain ? 14.0f : 1.6f;
    Vec3 centre = w.transform().position();
    float height = std::max(0.1f, w.area.y);
    float t = float(std::fmod(seconds, 1000.0));
    for (int i = 0; i < w.count; ++i) {
        float fx = hash01(i, 1), fy = hash01(i, 2), fz = hash01(i, 3);
        float y = height - std::fmod(fy * height + t * fall * (0.8f + 0.4f * fx), height);
        Vec3 p = centre + Vec3{(fx - 0.5f) * w.area.x, y - height * 0.5f, (fz - 0.5f) * w.area.z};
        if (!rain) p += Vec3{std::sin(t * 1.3f + fy * 17) * 0.4f, 0, std::cos(t * 0.9f + fx * 11) * 0.4f};
        // Drops right in front of the lens would smear across the picture and cost the most pixels.
        float distance = (p - view.eye).length();
        if (distance < kNearestDrop) continue;
        Vec3 r = view.right * (rain ? 0.018f : 0.07f);
        Vec3 u = rain ? Vec3::up() * 0.35f : view.up * 0.07f;
        out.push_back({{p - r - u, p + r - u, p + r + u, p - r + u}, drop, {}, w.color, distance});
    }
}

namespace {
bool drawnUnder(const Widget& w, const GameObject* root) {
    return root && (&w.gameObject() == root || w.transform().isChildOf(root->transform()));
}

// Where along a side, as fractions from its start (sorted, within the side), the texture coordinate
// running from `from` to `to` is inside [lo, hi]; none when it never is.
std::optional<std::array<float, 2>> spanWithin(float from, float to, float lo, float hi) {
    if (from == to) return std::nullopt;
    float a = (lo - from) / (to - from), b = (hi - from) / (to - from);
    if (a > b) std::swap(a, b);
    a = std::max(a, 0.0f), b = std::min(b, 1.0f);
    if (a >= b) return std::nullopt;
    return std::array<float, 2>{a, b};
}
} // namespace

// Bilinear filtering of a block's texels gives the block's colour exactly wherever the sample point is
// half a texel inside it; a texel more is kept for rounding. Only a magnified picture is split, so that
// its first mipmap level, which holds the blocks, is the one sampled. The quad is cut into a grid where
// any block's span starts or ends; cells inside a span are drawn plain, the others from the texture,
// each row's run of like cells as one piece. The pieces share their edges, so each pixel is drawn once;
// the plain ones go first, as their run may join other pictures'.
void Renderer::Impl::addPicture(const std::string& name, const WidgetFrame& frame, Vec2 lo, Vec2 hi,
                                UvRect uv, Color colour) {
    const GLuint id = texture(name);
    const TextureEntry* t = id == white ? nullptr : &textures.at(name);
    const float pixelsX = std::fabs((hi.x - lo.x) * frame.scale.x) * canvasScale,
                pixelsY = std::fabs((hi.y - lo.y) * frame.scale.y) * canvasScale;
    const bool magnified = t && pixelsX >= std::fabs(uv.u1 - uv.u0) * float(t->width) &&
                           pixelsY >= std::fabs(uv.v1 - uv.v0) * float(t->height);
    // Where along the quad's sides (fractions from `lo`) each block is plain.
    struct Span {
        std::array<float, 2> across, up;
        bool holds(float t0, float t1, float s0, float s1) const {
            return across[0] <= t0 && t1 <= across[1] && up[0] <= s0 && s1 <= up[1];
        }
    };
    std::vector<Span> spans;
    if (magnified)
        for (const TexelBlock& b : t->blocks) {
            const float w = float(t->width), h = float(t->height);
            auto across = spanWithin(uv.u0, uv.u1, float(b.x0 + 1) / w, float(b.x1 - 1) / w);
            auto up = spanWithin(uv.v1, uv.v0, float(b.y0 + 1) / h, float(b.y1 - 1) / h); // from the bottom
            if (across && up) spans.push_back({*across, *up});
        }
    const GLuint sampler = magnified ? firstLevelSampler : 0;
    if (spans.empty()) {
        batch.add(id, frame.rect(lo.x, lo.y, hi.x, hi.y), uv, colour, sampler);
        return;
    }
    std::vector<float> ts{0, 1}, ss{0, 1};
    for (const Span& span : spans) {
        ts.insert(ts.end(), span.across.begin(), span.across.end());
        ss.insert(ss.end(), span.up.begin(), span.up.end());
    }
    for (std::vector<float>* cuts : {&ts, &ss}) {
        std::sort(cuts->begin(), cuts->end());
        cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }
    // The quad's own corners stay exact.
    auto along = [](float from, float to, float f) { return f == 1 ? to : from + (to - from) * f; };
    auto plainCell = [&](size_t i, size_t j) {
        return std::any_of(spans.begin(), spans.end(),
                           [&](const Span& span) { return span.holds(ts[i], ts[i + 1], ss[j], ss[j + 1]); });
    };
    const Color c = t->blockColour;
    const Color plain{colour.r * c.r, colour.g * c.g, colour.b * c.b, colour.a * c.a};
    for (bool plainPass : {true, false})
        for (size_t j = 0; j + 1 < ss.size(); ++j)
            for (size_t i = 0, end = 1; i + 1 < ts.size(); i = end, end = i + 1) {
                const bool isPlain = plainCell(i, j);
                while (end + 1 < ts.size() && plainCell(end, j) == isPlain)
                    ++end;
                if (isPlain != plainPass) continue;
                const auto rect = frame.rect(along(lo.x, hi.x, ts[i]), along(lo.y, hi.y, ss[j]),
                                             along(lo.x, hi.x, ts[end]), along(lo.y, hi.y, ss[j + 1]));
                if (isPlain)
                    batch.add(white, rect, {}, plain);
                else
                    batch.add(id, rect,
                              {along(uv.u0, uv.u1, ts[i]), along(uv.v1, uv.v0, ss[j + 1]),
                               along(uv.u0, uv.u1, ts[end]), along(uv.v1, uv.v0, ss[j])},
                              colour, sampler);
            }
}

Renderer::Impl::UiPlan Renderer::Impl::planUi(const Scene& scene) {
    UiPlan plan;
    const DrawOverride& override = scene.drawOverride();
    for (const Widget* w : widgetsInDrawOrder(scene)) {
        if (override.active && !drawnUnder(*w, override.onlyUi)) continue;
        float alpha = w->finalAlpha();
        if (alpha > 0.001f) plan.draws.push_back({w, alpha, {}});
    }
    stats.widgets = int(plan.draws.size());
    // From the top down: each widget takes the tints above it.
    Tint above;
    for (auto d = plan.draws.rbegin(); d != plan.draws.rend(); ++d) {
        d->tint = above;
        if (auto c = canvasTint(*d->widget, d->alpha)) {
            above = Tint::over(*c).then(above);
            d->widget = nullptr;
        }
    }
    plan.scene = above;
    std::erase_if(plan.draws, [](const UiDraw& d) { return !d.widget; });
    if (const GameObject* o = override.active ? nullptr : scene.findAny(UiInput::kObjectName))
        if (const auto* input = o->getComponent<UiInput>()) plan.padFocus = input->padFocus();
    return plan;
}

// The colour of a plain sprite that covers the whole canvas, square on.
std::optional<Color> Renderer::Impl::canvasTint(const Widget& w, float alpha) {
    auto* sprite = dynamic_cast<const Sprite*>(&w);
    if (!sprite || texture(sprite->spriteName) != white) return std::nullopt;
    auto c = WidgetFrame::of(w.transform()).rect(-w.size.x / 2, -w.size.y / 2, w.size.x / 2, w.size.y / 2);
    constexpr float kSlack = 0.01f;
    bool square = std::fabs(c[0].y - c[1].y) < kSlack && std::fabs(c[0].x - c[3].x) < kSlack;
    float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    if (!square || x0 > -kCanvasWidth / 2 || x1 < kCanvasWidth / 2 || y0 > -kCanvasHeight / 2 ||
        y1 < kCanvasHeight / 2)
        return std::nullopt;
    return widgetColour(w, alpha);
}

void Renderer::Impl::drawUi(const UiPlan& plan) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setQuadProjection(ortho(-kCanvasWidth / 2, kCanvasWidth / 2, -kCanvasHeight / 2, kCanvasHeight / 2));
    glActiveTexture(GL_TEXTURE0);
    for (const UiDraw& d : plan.draws) {
        batch.setTint(d.tint);
        drawWidget(*d.widget, d.alpha);
    }
    if (plan.padFocus) {
        batch.setTint({});
        drawPadFocus(*plan.padFocus);
    }
    const int before = stats.drawCalls;
    batch.flush(stats, QuadBatch::Order::ByTextureWhereApart);
    stats.uiDrawCalls = stats.drawCalls - before;
}

// A yellow ring just outside the button, edged in dark so it shows on light buttons too.
void Renderer::Impl::drawPadFocus(const Button& b) {
    const WidgetFrame frame = WidgetFrame::of(b.transform());
    auto ring = [&](float gap, float width, Color color) {
        const float ix = b.size.x * 0.5f + gap, iy = b.size.y * 0.5f + gap;
        const float ox = ix + width, oy = iy + width;
        batch.add(white, frame.rect(-ox, iy, ox, oy), {}, color);
        batch.add(white, frame.rect(-ox, -oy, ox, -iy), {}, color);
        batch.add(white, frame.rect(-ox, -iy, -ix, iy), {}, color);
        batch.add(white, frame.rect(ix, -iy, ox, iy), {}, color);
    };
    ring(4, 5, Color::rgb(0xffd21f));
    ring(9, 2, Color::rgb(0x141414, 0.7f));
}

void Renderer::Impl::drawWidget(const Widget& w, float alpha) {
    const Transform& t = w.transform();
    WidgetFrame frame = WidgetFrame::of(t);
    float hx = w.size.x * 0.5f, hy = w.size.y * 0.5f;
    auto tint = [&](Color c, float a) { return Color{c.r, c.g, c.b, a}; };
    Color own = widgetColour(w, alpha);

    if (auto* field = dynamic_cast<const InputField*>(&w)) {
        batch.add(white, frame.rect(-hx, -hy, hx, hy), {}, own);
        constexpr float kPadding = 10;
        bool empty = field->text.empty();
        Color textColor = tint(field->textColor, alpha * (empty ? 0.45f : 1.0f));
        Vec2 box{w.size.x - 2 * kPadding, w.size.y};
        WidgetFrame inner = frame;
        std::string shown = empty ? field->placeholder : field->text;
        drawLabelText(inner, shown, field->fontSize, field->align, box, false, textColor, false);
        // The caret blinks in real time, so it blinks while the game is paused too.
        if (field->focused() && std::fmod(unscaledTime, 1.0) < 0.5) {
            int px = fontBucket(field->fontSize * frame.scale.y * canvasScale);
            float k = field->fontSize / px;
            std::string before = field->text.substr(0, utf8Offset(field->text, field->caret()));
            float lineWidth = text->width(px, field->text) * k, caretX = text->width(px, before) * k;
            float left = field->align == Label::Align::Left     ? -box.x / 2
                         : field->align == Label::Align::Center ? -lineWidth / 2
                                                                : box.x / 2 - lineWidth;
            float x = left + caretX, h = field->fontSize * 0.55f;
            batch.add(white, frame.rect(x, -h, x + 2.5f, h), {}, tint(field->textColor, alpha));
        }
        return;
    }
    if (auto* toggle = dynamic_cast<const Toggle*>(&w)) {
        const std::string& name = toggle->currentSprite();
        Color c = own;
        if (name.empty() && !toggle->isOn) c = {c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, c.a};
        addPicture(name, frame, {-hx, -hy}, {hx, hy}, {}, c);
        return;
    }
    if (auto* label = dynamic_cast<const Label*>(&w)) {
        drawLabelText(frame, label->text, label->fontSize, label->align, w.size, label->wrap, own,
                      label->shadow);
        return;
    }
    if (auto* bar = dynamic_cast<const ProgressBar*>(&w)) {
        batch.add(white, frame.rect(-hx, -hy, hx, hy), {}, own);
        float v = std::clamp(bar->value, 0.0f, 1.0f);
        if (v <= 0) return;
        float x1 = -hx + 2 * hx * v;
        const Transform* overlay = t.find("Overlay");
        const Sprite* fill = overlay ? overlay->gameObject().getComponent<Sprite>() : nullptr;
        if (fill && fill->gameObject().activeInHierarchy() && fill->enabled()) {
            Color c = fill->color;
            addPicture(fill->spriteName, frame, {-hx, -hy}, {x1, hy}, {0, 0, v, 1},
                       {c.r, c.g, c.b, fill->finalAlpha()});
        } else {
            batch.add(white, frame.rect(-hx, -hy, x1, hy), {},
                      tint(bar->fillColor, alpha * bar->fillColor.a));
        }
        return;
    }
    if (auto* sprite = dynamic_cast<const Sprite*>(&w)) {
        // A bar's fill sprite is drawn by its bar.
        const Transform* parent = t.parent();
        if (w.gameObject().name() == "Overlay" && parent && parent->gameObject().getComponent<ProgressBar>())
            return;
        UvRect uv;
        if (sprite->flipX) std::swap(uv.u0, uv.u1);
        addPicture(sprite->spriteName, frame, {-hx, -hy}, {hx, hy}, uv, own);
    }
}

void Renderer::Impl::drawLabelText(const WidgetFrame& frame, const std::string& content, float fontSize,
                                   Label::Align align, Vec2 box, bool wrap, Color color, bool shadow) {
    float onScreen = fontSize * std::fabs(frame.scale.y) * canvasScale;
    if (content.empty() || onScreen < 2) return;
    int px = fontBucket(onScreen);
    float k = fontSize / px; // widget units per font pixel
    const TextCache::Layout& layout = text->layout(px, content, wrap ? box.x / k : -1);
    float top = layout.height * k * 0.5f;
    auto drawPass = [&](Vec2 offset, bool isShadow) {
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            float lineWidth = layout.lineWidths[i] * k;
            float left = align == Label::Align::Left     ? -box.x / 2
                         : align == Label::Align::Center ? -lineWidth / 2
                                                         : box.x / 2 - lineWidth;
            float lineTop = top - i * layout.lineSkip * k;
            for (const auto& seg : layout.lines[i]) {
                const TextCache::Run& run = text->run(px, seg.text);
                if (!run.width) continue;
                float x0 = left + (seg.x + run.left) * k + offset.x, y1 = lineTop - run.top * k + offset.y;
                float x1 = x0 + run.width * k, y0 = y1 - run.height * k;
                Color c = isShadow ? Color{0, 0, 0, color.a * 0.55f}
                                   : Color{seg.color.r * color.r, seg.color.g * color.g,
                                           seg.color.b * color.b, color.a};
                batch.add(run.texture, frame.rect(x0, y0, x1, y1), run.uv, c);
            }
        }
    };
    if (shadow) drawPass({fontSize * 0.06f, -fontSize * 0.06f}, true);
    drawPass({}, false);
}

std::vector<uint8_t> Renderer::readPixels(int width, int height) const {
    std::vector<uint8_t> rows(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom to top.
    std::vector<uint8_t> out(rows.size());
    size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255; // the window has no alpha to keep
    return out;
}

Pose drawnPose(const Transform& t, float stepFraction, const DrawOverride* override) {
    Pose pose{t.position(), t.rotation()};
    for (const Transform* a = &t; a; a = a->parent()) {
        if (override)
            if (auto listed = override->poses.find(a); listed != override->poses.end()) {
                Quat delta = listed->second.rotation * a->rotation().inverse();
                return {listed->second.position + delta * (pose.position - a->position()),
                        (delta * pose.rotation).normalized()};
            }
        const RigidBody* body = a->gameObject().getComponent<RigidBody>();
        if (!body || !body->enabled()) continue;
        if (!body->interpolation()) return pose;
        // Parts under a body move with the body as it is drawn.
        Vec3 bodyPosition = a->position();
        Quat delta = body->interpolatedRotation(stepFraction) * a->rotation().inverse();
        return {body->interpolatedPosition(stepFraction) + delta * (pose.position - bodyPosition),
                (delta * pose.rotation).normalized()};
    }
    return pose;
}

std::string resolveFontPath(const std::string& configured) {
    if (!configured.empty()) return configured;
    if (const char* env = std::getenv("OK_FONT"); env && *env) return env;
    return kDefaultFont;
}

void writePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), width * 4, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

} // namespace ok
