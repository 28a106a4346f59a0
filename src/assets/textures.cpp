/*
 * Paints the pictures by asking, at each sampled point, which colour belongs there: the outfit,
 * coin, ball and pitch painters each give a Canvas a function of position and return the resulting
 * Image. Outfits also get a noise weave once the canvas has become bytes. The painters keep no
 * changing state between calls, which lets the SpriteLibrary constructor run them on several
 * threads. Each batch returns its own list of names and images, and only the constructing thread
 * moves them into the map that get() searches.
 */
#include "assets/textures.hpp"

#include <array>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/canvas.hpp"

namespace ok {

// x must lie in 0 to w - 1 and y in 0 to h - 1, as the position goes straight into the byte index.
// In a 64-pixel-wide image, pixel (3, 2) starts at byte (2 * 64 + 3) * 4 = 524.
Color Image::pixel(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Color blueTeamColour() {
    return rgb(0x2A6FE0);
}
Color redTeamColour() {
    return rgb(0xE03A3A);
}

// ---- outfits ----

namespace {

// A new value needs a case in accentAt, or, if it blends its two colours instead of choosing one,
// an early return in designColour as the two gradients have.
enum class Pattern {
    Stripes,
    Hoops,
    HalvesV,
    HalvesH,
    Checks,
    Sash,
    Stars,
    Gradient,
    Pinstripes,
    Chevron,
    Dots,
    Quarters,
    Cross,
    Argyle,
    Zigzag,
    Waves,
    Band,
    ChestBand,
    Diagonals,
    Rings,
    SidePanels,
    Teeth,
    Camo,
    DiagonalGradient,
    BigStar,
    Tiger,
    Grid
};

// Both colours are written as 0xRRGGBB and pass through rgb() when a point is painted.
struct OutfitDesign {
    Pattern pattern;
    unsigned base;
    unsigned accent;
};

// Outfits 1 to 39: each a different pattern or colour pair, so no two can be mistaken on the pitch.
constexpr std::array<OutfitDesign, kOutfitCount - 1> kDesigns = {{
    {Pattern::Stripes, 0xE53935, 0xF4F4F4},
    {Pattern::Hoops, 0x2E9E44, 0xF4F4F4},
    {Pattern::HalvesV, 0x4FB3F0, 0x14245C},
    {Pattern::Checks, 0xC8102E, 0xF4F4F4},
    {Pattern::Sash, 0xF4F4F4, 0xE53935},
    {Pattern::Stars, 0x14245C, 0xFFD23A},
    {Pattern::Gradient, 0xFF8A1F, 0xFFD23A},
    {Pattern::Pinstripes, 0x202020, 0xF4F4F4},
    {Pattern::Chevron, 0xFFD23A, 0x202020},
    {Pattern::Dots, 0x7B3FC4, 0xF4F4F4},
    {Pattern::Quarters, 0xE53935, 0x202020},
    {Pattern::Cross, 0xF4F4F4, 0xC8102E},
    {Pattern::Argyle, 0x1AA39A, 0x14245C},
    {Pattern::Zigzag, 0x9BE33A, 0x2E9E44},
    {Pattern::Waves, 0x2ED3E6, 0x1E63D0},
    {Pattern::Band, 0xF4F4F4, 0x2E9E44},
    {Pattern::ChestBand, 0x202020, 0xFFD23A},
    {Pattern::Diagonals, 0x8C1C2C, 0x4FB3F0},
    {Pattern::Rings, 0xFF8A1F, 0xF4F4F4},
    {Pattern::SidePanels, 0x14245C, 0xFF8A1F},
    {Pattern::Teeth, 0xFF6FB0, 0x7B3FC4},
    {Pattern::Camo, 0x4B6B2A, 0x8A5A2B},
    {Pattern::DiagonalGradient, 0x7B3FC4, 0xFF6FB0},
    {Pattern::BigStar, 0xC8102E, 0xFFD23A},
    {Pattern::Tiger, 0xFF8A1F, 0x202020},
    {Pattern::Grid, 0xF4F4F4, 0x4FB3F0},
    {Pattern::Stripes, 0x7B3FC4, 0xFFD23A},
    {Pattern::Hoops, 0x14245C, 0xF4F4F4},
    {Pattern::HalvesH, 0x1AA39A, 0xF4F4F4},
    {Pattern::Checks, 0x1E63D0, 0x4FB3F0},
    {Pattern::Sash, 0x202020, 0xD9A520},
    {Pattern::Stars, 0x4FB3F0, 0xF4F4F4},
    {Pattern::Gradient, 0x8C1C2C, 0xFF8A1F},
    {Pattern::Dots, 0x202020, 0x9BE33A},
    {Pattern::Chevron, 0xF4F4F4, 0x1E63D0},
    {Pattern::Waves, 0xFF6FB0, 0xF4F4F4},
    {Pattern::Cross, 0xFFD23A, 0x1E63D0},
    {Pattern::Argyle, 0x9AA0A6, 0x8C1C2C},
    {Pattern::Camo, 0x9AA0A6, 0x4A4F55},
}};

// Finds the centre of the star cell that holds the point, then tests the point in that star's own
// coordinates. With 3 cells, u = 0.4 belongs to the star centred at 0.5 in row 0, but to the one
// at 0.333 in row 1, which is shifted by half a cell.
bool starAt(float u, float v, float cells, float radius) {
    float row = std::floor(v * cells);
    float shift = std::fmod(row, 2.f) * 0.5f; // brick rows
    Vec2 centre{(std::floor(u * cells + shift) - shift + 0.5f) / cells, (row + 0.5f) / cells};
    // One unit star serves every call. Outfit batches on different threads may get here together,
    // and the language guarantees that a local static is initialised once even then.
    static const std::vector<Vec2> unit = star5({0, 0}, 1);
    float scale = radius / cells;
    return insidePolygon(unit, (u - centre.x) / scale, (v - centre.y) / scale);
}

// True where the accent colour shows; u, v run from 0 to 1 across the texture.
bool accentAt(Pattern p, float u, float v, uint32_t seed) {
    // Only Camo and Tiger read the seed; the other patterns depend on u and v alone.
    switch (p) {
    case Pattern::Stripes:
        // Six bands, the odd ones in the accent colour: u = 0.2 gives int(1.2) = 1, so accent,
        // while u = 0.4 gives 2, so base.
        return int(u * 6) % 2 == 1;
    case Pattern::Hoops:
        return int(v * 6) % 2 == 1;
    case Pattern::HalvesV:
        return u >= 0.5f;
    case Pattern::HalvesH:
        return v >= 0.5f;
    case Pattern::Checks:
        return (int(u * 4) + int(v * 4)) % 2 == 1;
    case Pattern::Sash:
        // The band follows the line u + v = 1, from the top right corner to the bottom left.
        return std::abs(u + v - 1.f) < 0.22f;
    case Pattern::Stars:
        return starAt(u, v, 3, 0.36f);
    case Pattern::Pinstripes:
        return fract(u * 8) < 0.16f;
    case Pattern::Chevron:
        return fract((v - std::abs(u - 0.5f) * 0.8f) * 3) < 0.35f;
    case Pattern::Dots: {
        float row = std::floor(v * 4);
        float shift = std::fmod(row, 2.f) * 0.5f;
        float cu = fract(u * 4 + shift) - 0.5f, cv = fract(v * 4) - 0.5f;
        return cu * cu + cv * cv < 0.28f * 0.28f;
    }
    case Pattern::Quarters:
        return (u < 0.5f) != (v < 0.5f);
    case Pattern::Cross:
        return std::abs(u - 0.5f) < 0.11f || std::abs(v - 0.5f) < 0.11f;
    case Pattern::Argyle:
        // u * 2 - v * 2 can be negative, so floor is needed: a plain int() would round towards
        // zero and merge the cells on both sides of it. The test is != 0 because an odd negative
        // sum leaves -1: u = 0.1, v = 0.3 gives 0 + -1 = -1, which is accent.
        return (int(std::floor(u * 2 + v * 2)) + int(std::floor(u * 2 - v * 2))) % 2 != 0;
    case Pattern::Zigzag:
        return fract(v * 2 + 0.12f * triangleWave(u * 4)) < 0.3f;
    case Pattern::Waves:
        return fract(v * 4 + 0.12f * std::sin(u * kPi * 4)) < 0.5f;
    case Pattern::Band:
        return std::abs(u - 0.5f) < 0.18f;
    case Pattern::ChestBand:
        return std::abs(v - 0.4f) < 0.14f;
    case Pattern::Diagonals:
        return fract((u + v) * 4) < 0.5f;
    case Pattern::Rings:
        return fract(distance(u - 0.5f, v - 0.5f) * 5) < 0.5f;
    case Pattern::SidePanels:
        return u < 0.18f || u > 0.82f;
    case Pattern::Teeth:
        return v > 0.55f + 0.15f * triangleWave(u * 5);
    case Pattern::Camo:
        return valueNoise(u * 5, v * 5, seed, 5) > 0.55f;
    case Pattern::BigStar:
        return insidePolygon(star5({0.5f, 0.52f}, 0.4f), u, v);
    case Pattern::Tiger: {
        // The same noise value bends the stripes and widens them: a warp of 0 makes a stripe 0.22
        // of its period, a warp of 1 makes it 0.37.
        float warp = valueNoise(u * 3, v * 3, seed, 3);
        return fract(v * 5 + u * 0.6f + warp * 0.8f) < 0.22f + 0.15f * warp;
    }
    case Pattern::Grid:
        return fract(u * 5) < 0.1f || fract(v * 5) < 0.1f;
    // designColour blends these two itself and returns before calling accentAt, so the cases just
    // complete the switch.
    case Pattern::Gradient:
    case Pattern::DiagonalGradient:
        return false;
    }
    return false;
}

// Settles the patterns that need more than a choice between two colours first, then leaves the
// rest to accentAt.
Color designColour(const OutfitDesign& d, float u, float v, uint32_t seed) {
    Color base = rgb(d.base), accent = rgb(d.accent);
    if (d.pattern == Pattern::Gradient) return lerp(base, accent, v);
    if (d.pattern == Pattern::DiagonalGradient) return lerp(base, accent, (u + v) / 2);
    // Camo's third shade, a darkened base. It is tested before the accent and so lies over it; the
    // offset of 11 and the different seed keep its patches from following the accent's.
    if (d.pattern == Pattern::Camo && valueNoise(u * 7 + 11, v * 7, seed + 1, 7) > 0.62f)
        return scaled(base, 0.7f);
    return accentAt(d.pattern, u, v, seed) ? accent : base;
}

// A faint weave so large areas of one colour do not look flat under the lights.
void addFabric(Image& image, uint32_t seed) {
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x) {
            // For noise from 0 to 1 the factor runs from 0.96 to 1.04, and every other pixel, as
            // on a chessboard, is 1.5% darker. With noise 0.5 a channel of 200 stays 200 on an
            // even pixel and becomes 197 on an odd one.
            float n = valueNoise(float(x) * 0.5f, float(y) * 0.5f, seed, kOutfitSize / 2);
            float k = (0.96f + 0.08f * n) * ((x + y) % 2 ? 0.985f : 1.f);
            uint8_t* p = &image.rgba[(size_t(y) * size_t(image.w) + size_t(x)) * 4];
            // Alpha is left as it was. The cap at 255 matters because a bright channel times a
            // factor above 1 would no longer fit in a byte.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::min(255.f, float(p[c]) * k + 0.5f));
        }
}

// Turns canvas positions into u, v from 0 to 1 for colourAt. The weave comes last because it works
// on the finished bytes, not on the canvas.
template <class ColourAt> Image paintOutfit(uint32_t seed, ColourAt&& colourAt) {
    Canvas canvas(kOutfitSize, kOutfitSize);
    float size = float(kOutfitSize);
    canvas.shade(canvas.bounds(), [&](float x, float y) { return colourAt(x / size, y / size); });
    Image image = canvas.image();
    addFabric(image, seed);
    return image;
}

} // namespace

// An index outside 1 to 39 gives the plain team colour, which also keeps the lookup at index - 1
// inside kDesigns. The patterned outfits ignore teamColour.
Image outfitTexture(int index, Color teamColour) {
    uint32_t seed = uint32_t(index) * 7919u + 17u;
    if (index <= 0 || index >= kOutfitCount)
        return paintOutfit(seed, [&](float, float) { return teamColour; });
    const OutfitDesign& design = kDesigns[size_t(index - 1)];
    return paintOutfit(seed, [&](float u, float v) { return designColour(design, u, v, seed); });
}

Image defaultRedOutfit() {
    return outfitTexture(0, redTeamColour());
}

std::string outfitSpriteName(int index) {
    return "outfit" + std::to_string(index);
}

// ---- coin ----

Image coinFrame(int frame) {
    constexpr float kSize = 64, kRadius = 28, kThickness = 6;
    Canvas canvas{int(kSize), int(kSize)};
    // The frames cover half a turn, which is enough for a loop because both sides are painted
    // alike. Frame 1 is at angle 0, frame 5 at a right angle and so edge on, and frame 8 at 7/8 of
    // the half turn; other frame numbers are clamped to this range.
    float angle = kPi * float(std::clamp(frame, 1, kCoinFrames) - 1) / float(kCoinFrames);
    float squash = std::abs(std::cos(angle));
    // Frame 3 stands at 45 degrees, so its face is about 19.8 wide each side of its centre instead
    // of 28.
    float halfWidth = kRadius * squash;
    // The face slides to one side as it turns and the milled edge shows on the other.
    float shift = kThickness / 2 * std::sin(angle) * (std::cos(angle) < -1e-4f ? -1.f : 1.f);
    Vec2 c{kSize / 2, kSize / 2};
    Color rim = rgb(0xB8860B), rimDark = rgb(0x8B6508);
    Color face = rgb(0xF7C948), faceLight = rgb(0xFFE58A), faceDark = rgb(0xD9A520);
    static const std::vector<Vec2> emblem = star5({0, 0.05f}, 0.45f);
    canvas.shade(canvas.bounds(), [&](float x, float y) {
        float dy = (y - c.y) / kRadius;
        // Besides leaving the rows above and below the coin clear, this keeps the square root
        // below from getting a negative number.
        if (std::abs(dy) > 1) return Color{0, 0, 0, 0};
        float span = std::sqrt(1 - dy * dy);
        float dx = x - c.x;
        float faceX = dx - shift;
        // Edge on, in frame 5, halfWidth is almost 0; the limit avoids dividing by it and leaves
        // only the edge, a strip 6 pixels wide at mid-height.
        if (halfWidth > 0.3f && std::abs(faceX) <= halfWidth * span) {
            // Dividing by halfWidth undoes the squash, so the rings and the star are tested on a
            // round face of radius 1 and narrow along with the coin.
            float fu = faceX / halfWidth, r = distance(fu, dy);
            if (r > 0.86f) return faceDark;
            if (r > 0.78f) return faceLight;
            if (insidePolygon(emblem, fu, dy)) return faceDark;
            return lerp(faceLight, face, std::clamp(0.5f + (fu + dy) * 0.4f, 0.f, 1.f));
        }
        // The edge is what the face sweeps over while it slides by `shift`.
        if (std::abs(dx) > halfWidth * span + std::abs(shift)) return Color{0, 0, 0, 0};
        // The edge changes shade every two pixels of height, which gives the milled look.
        return int((y + 0.5f) / 2) % 2 ? rim : rimDark;
    });
    return canvas.image();
}

// ---- ball ----

namespace {

// The 12 vertices and 20 face centres of an icosahedron: the cells of a classic football's panels.
struct BallPanels {
    // Unit vectors from the ball's centre, so that dot products with either list can be compared
    // directly.
    std::vector<Vec3> pentagons;
    std::vector<Vec3> hexagons;
};

BallPanels ballPanels() {
    const float phi = (1 + std::sqrt(5.f)) / 2;
    std::vector<Vec3> v;
    // The sign choices give 4 combinations with 3 points each, the 12 vertices. In these
    // coordinates neighbouring vertices are exactly 2 apart, which is what the edge test looks
    // for.
    for (float a : {-1.f, 1.f})
        for (float b : {-phi, phi}) {
            v.push_back({0, a, b});
            v.push_back({a, b, 0});
            v.push_back({b, 0, a});
        }
    BallPanels panels;
    for (size_t i = 0; i < v.size(); ++i)
        panels.pentagons.push_back(v[i].normalized());
    auto edge = [&](size_t a, size_t b) { return std::abs((v[a] - v[b]).length() - 2.f) < 0.01f; };
    // Three vertices that are all neighbours of one another make a face. Since i < j < k, each
    // face is found once.
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j)
            for (size_t k = j + 1; k < v.size(); ++k)
                if (edge(i, j) && edge(j, k) && edge(i, k))
                    panels.hexagons.push_back((v[i] + v[j] + v[k]).normalized());
    return panels;
}

} // namespace

Image ballTexture() {
    constexpr int kW = 256, kH = 128;
    BallPanels panels = ballPanels();
    Color white = rgb(0xF5F5F5), black = rgb(0x1C1C1C), seam = rgb(0x5A5A5A);
    Canvas canvas(kW, kH, 1);
    canvas.shade(canvas.bounds(), [&](float x, float y) {
        // x runs once around the ball and y from the top pole to the bottom one: y = 0 is latitude
        // +90 degrees, y = 64 the equator.
        float lon = x / kW * 2 * kPi, lat = kPi / 2 - y / kH * kPi;
        Vec3 d{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        // Any dot product of unit vectors is at least about -1, so -2 is always replaced.
        float best = -2, second = -2;
        bool pentagon = false;
        // Keeps the two nearest centres. Both lists are run through the same best and second, so
        // pentagons and hexagons compete for each point.
        auto consider = [&](const std::vector<Vec3>& centres, bool isPentagon) {
            for (const Vec3& p : centres) {
                float dot = d.dot(p);
                if (dot > best) {
                    second = best;
                    best = dot;
                    pentagon = isPentagon;
                } else if (dot > second) {
                    second = dot;
                }
            }
        };
        consider(panels.pentagons, true);
        consider(panels.hexagons, false);
        // On the border between two panels best equals second and the seam colour shows in full; a
        // lead of 0.006 mixes half and half, and from 0.012 on the panel colour is pure.
        float edge = std::clamp((best - second) / 0.012f, 0.f, 1.f);
        return lerp(seam, pentagon ? black : white, edge);
    });
    return canvas.image();
}

// ---- the pitch ----

namespace {

// For a pitch 512 wide with 12 stripes, each is about 42.7 pixels: x = 50 falls in stripe 1, a
// dark one. The coarse and fine noise weights add up to 1, so noise from 0 to 1 changes the
// brightness by at most 8% either way.
Color grassAt(float x, float y, float stripeWidth) {
    bool light = int(x / stripeWidth) % 2 == 0;
    Color base = light ? rgb(0x4CAF47) : rgb(0x3E9A3B);
    float n = valueNoise(x / 6, y / 6, 5) * 0.6f + valueNoise(x / 2, y / 2, 9) * 0.4f;
    return scaled(base, 0.92f + 0.16f * n);
}

// Softens a line's border over one pixel. With a half width of 1.6, coverage is full up to a
// distance of 1.1, half at 1.6 and gone at 2.1.
float lineCoverage(float distance, float halfWidth) {
    return std::clamp(halfWidth + 0.5f - distance, 0.f, 1.f);
}

} // namespace

Image pitchTexture() {
    constexpr float kW = 512, kH = 256, kInset = 10, kHalfLine = 1.6f;
    Canvas canvas{int(kW), int(kH), 1};
    Box field{kInset, kInset, kW - kInset, kH - kInset};
    float midY = kH / 2;
    // Distance to the rectangle's outline from either side: outside it, to the nearest side or
    // corner; inside it, to the nearest side.
    auto rectOutline = [](Box b, float x, float y) {
        float dx = std::max({b.x0 - x, x - b.x1, 0.f}), dy = std::max({b.y0 - y, y - b.y1, 0.f});
        if (dx > 0 || dy > 0) return distance(dx, dy);
        return std::min({x - b.x0, b.x1 - x, y - b.y0, b.y1 - y});
    };
    // All markings shrink one shared distance d, and the paint is applied once at the end, so
    // crossing lines do not get brighter where they meet.
    canvas.shade(canvas.bounds(), [&](float x, float y) {
        float d = rectOutline(field, x, y);
        // The penalty of 1000 stops the halfway line from running on past the touchlines.
        d = std::min(d, std::abs(x - kW / 2) + (y < field.y0 || y > field.y1 ? 1e3f : 0.f));
        d = std::min(d, std::abs(distance(x - kW / 2, y - midY) - 40));
        // The two ends are mirror images: dir points from the goal line into the pitch. On the
        // left the large box spans x = 10 to 82, on the right 430 to 502; the min and max keep x0
        // below x1 in both cases.
        for (float side : {0.f, 1.f}) {
            float goalX = side ? field.x1 : field.x0;
            float dir = side ? -1.f : 1.f;
            Box box{std::min(goalX, goalX + dir * 72), midY - 72, std::max(goalX, goalX + dir * 72),
                    midY + 72};
            Box small{std::min(goalX, goalX + dir * 28), midY - 34, std::max(goalX, goalX + dir * 28),
                      midY + 34};
            d = std::min({d, rectOutline(box, x, y), rectOutline(small, x, y)});
            // Subtracting the radius and stopping at 0 makes the spot a filled disc instead of a
            // ring.
            d = std::min(d, std::max(0.f, distance(x - (goalX + dir * 50), y - midY) - 2.f));
        }
        d = std::min(d, std::max(0.f, distance(x - kW / 2, y - midY) - 2.5f));
        Color grass = grassAt(x, y, kW / 12);
        return lerp(grass, rgb(0xF4F4F4), lineCoverage(d, kHalfLine) * 0.9f);
    });
    return canvas.image();
}

// ---- the library ----

namespace {

using NamedImages = std::vector<std::pair<std::string, Image>>;

// Takes first up to but not including end. The blue colour matters only to outfit 0.
NamedImages outfits(int first, int end) {
    NamedImages out;
    for (int i = first; i < end; ++i)
        out.emplace_back(outfitSpriteName(i), outfitTexture(i, blueTeamColour()));
    return out;
}

// The set removes countries that stand in both lists, so each flag is drawn once.
NamedImages flags() {
    std::set<std::string> codes;
    for (const std::string& code : leagueCountries())
        codes.insert(code);
    for (const std::string& code : tournamentCountries())
        codes.insert(code);
    NamedImages out;
    for (const std::string& code : codes)
        out.emplace_back(code, flagTexture(code));
    return out;
}

NamedImages interfacePictures() {
    NamedImages out;
    for (int f = 1; f <= kCoinFrames; ++f)
        out.emplace_back("gold" + std::to_string(f), coinFrame(f));
    for (const std::string& name : uiSpriteNames())
        out.emplace_back(name, uiSprite(name));
    for (const std::string& name : powerUpSpriteNames())
        out.emplace_back(name, powerUpSprite(name));
    return out;
}

NamedImages pitchPictures() {
    NamedImages out;
    out.emplace_back("outfitRed", defaultRedOutfit());
    out.emplace_back("ball", ballTexture());
    out.emplace_back("pitch", pitchTexture());
    return out;
}

} // namespace

// The pictures are independent of each other: drawn in parallel batches, the library is ready several
// times sooner, which the start-up waits for.
SpriteLibrary::SpriteLibrary() {
    constexpr int kOutfitBatches = 4;
    std::vector<std::future<NamedImages>> batches;
    // Multiplying before dividing makes each batch start where the last one ended, whatever the
    // count: here 0 to 10, 10 to 20, 20 to 30 and 30 to 40.
    for (int b = 0; b < kOutfitBatches; ++b)
        batches.push_back(std::async(std::launch::async, outfits, kOutfitCount * b / kOutfitBatches,
                                     kOutfitCount * (b + 1) / kOutfitBatches));
    batches.push_back(std::async(std::launch::async, flags));
    batches.push_back(std::async(std::launch::async, interfacePictures));
    // Drawn on this thread while the batches are running.
    for (auto& [name, image] : pitchPictures())
        images_[name] = std::move(image);
    // get() waits for its batch and passes on any exception thrown there. The map is filled only
    // here and just above, on one thread, so it needs no lock.
    for (auto& batch : batches)
        for (auto& [name, image] : batch.get())
            images_[name] = std::move(image);
}

// The shared library is const, so takeImages(), which needs a non-const temporary, cannot empty
// it; a caller who wants to take the pictures must build a library of their own.
const SpriteLibrary& SpriteLibrary::instance() {
    static const SpriteLibrary library;
    return library;
}

// The map's std::less<> lets find() compare the string_view directly, without building a string.
// The pointer belongs to the library and lasts only as long as it keeps its pictures; an unknown
// name gives null.
const Image* SpriteLibrary::get(std::string_view name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [name, image] : images_)
        out.push_back(name);
    return out;
}

} // namespace ok
