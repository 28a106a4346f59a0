// Interface pictures. They are white on transparent so a widget's colour tints them; only the "aut"
// banners carry their team's colour.
#include <utility>

#include "assets/canvas.hpp"
#include "assets/textures.hpp"
#include <array>
#include <map>
#include <string_view>

namespace ok {

namespace {

constexpr float S = float(kIconSize);
constexpr Vec2 kMid{S / 2, S / 2};
const Color kInk = Color::white();

// The angle runs from -pi to pi, with 0 to the right. As y grows downwards, pi / 2 is straight
// below the centre and negative angles lie above it.
float angleAround(Vec2 c, float x, float y) {
    return std::atan2(y - c.y, x - c.x);
}

// Works on its own copy of the points. With y growing downwards a positive angle turns clockwise
// on the screen: the arrow's tip (55, 32) turned by pi / 2 about (32, 32) lands on (32, 55).
std::vector<Vec2> rotated(std::vector<Vec2> points, Vec2 about, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    for (Vec2& p : points) {
        Vec2 d = p - about;
        p = {about.x + d.x * c - d.y * s, about.y + d.x * s + d.y * c};
    }
    return points;
}

Canvas iconCanvas() {
    return Canvas(kIconSize, kIconSize);
}

// The arrow is drawn pointing right and turned about the middle. Its tip and tail are both 23
// pixels from there, so it stays centred and inside the icon in all four directions.
Image arrow(float angle) {
    Canvas c = iconCanvas();
    std::vector<Vec2> right = {{9, 25}, {33, 25}, {33, 11}, {55, 32}, {33, 53}, {33, 39}, {9, 39}};
    c.polygon(rotated(right, kMid, angle), kInk);
    return c.image();
}

Image solidWhite() {
    Canvas c(8, 8, 1);
    c.rect(c.bounds(), kInk);
    return c.image();
}

Image circle() {
    Canvas c = iconCanvas();
    // One pixel short of the border, so that the smoothed rim is not cut off.
    c.disc(kMid, S / 2 - 1, kInk);
    return c.image();
}

// A soft dark blot for drop shadows under players and the ball.
Image shadow() {
    Canvas c = iconCanvas();
    c.shade(c.bounds(), [](float x, float y) {
        float r = distance(x - kMid.x, y - kMid.y) / (S / 2);
        // Alpha falls from 0.55 in the middle to about 0.19 at half the radius and 0 at the rim.
        // In the corners r is above 1, and pow of a negative base with exponent 1.5 would give
        // NaN, hence the test.
        float a = r >= 1 ? 0.f : 0.55f * std::pow(1 - r, 1.5f);
        return Color{0, 0, 0, a};
    });
    return c.image();
}

Image panel() {
    Canvas c = iconCanvas();
    c.roundedRect(c.bounds(), 16, kInk);
    return c.image();
}

Image panelBorder() {
    Canvas c = iconCanvas();
    // The grey shape goes first and the white one covers all but a 3-pixel frame. The inner radius
    // is 16 - 3 = 13, which keeps the frame equally wide around the corners.
    c.roundedRect(c.bounds(), 16, rgb(0xC8C8C8));
    c.roundedRect({3, 3, S - 3, S - 3}, 13, kInk);
    return c.image();
}

// A pill button with a darker lip along its bottom, so it reads as pressable whatever its tint.
Image button() {
    Canvas c(128, 64);
    // The darker shape reaches down to 64 and the white one drawn over it ends at 57, so 7 pixels
    // of lip stay visible.
    c.roundedRect({0, 2, 128, 64}, 22, rgb(0xA8A8A8));
    c.roundedRect({0, 0, 128, 57}, 22, kInk);
    c.roundedRect({10, 5, 118, 22}, 9, Color{1, 1, 1, 0.35f});
    return c.image();
}

// "OUT!" in chunky pixel letters on a team-coloured banner.
// A 5 x 7 pixel font, just the letters the banners spell.
const char* const* glyph(char ch) {
    // Each letter must have seven rows of five characters, since textBanner reads exactly that
    // many; a '1' is a filled cell. The map is static, so the pointer handed out stays valid.
    static const std::map<char, std::array<const char*, 7>> font = {
        {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
        {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
        {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
        {'!', {"00100", "00100", "00100", "00100", "00100", "00000", "00100"}},
        {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
        {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
        {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
        {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
        {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
        {'N', {"10001", "11001", "10101", "10101", "10011", "10001", "10001"}},
        {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
        {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
        {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    };
    auto it = font.find(ch);
    return it == font.end() ? nullptr : it->second.data();
}

// A rounded banner in a team colour with blocky dark lettering: "OUT!", "BLUE WINS!".
Image textBanner(Color colour, std::string_view text, float width) {
    // The caller must choose a width that holds the text, as the lettering is centred but never
    // shrunk.
    constexpr float kH = 96, kCell = 8, kGap = 8;
    Canvas c{int(width), int(kH)};
    c.roundedRect(c.bounds(), 24, scaled(colour, 0.7f));
    c.roundedRect({4, 4, width - 4, kH - 4}, 20, colour);
    // A letter takes 5 * 8 + 8 = 48 pixels, and the last one needs no gap after it. "OUT!" is thus
    // 4 * 48 - 8 = 184 wide, and on a banner of 256 it starts at x = 36.
    float textWidth = float(text.size()) * (5 * kCell + kGap) - kGap;
    float x0 = (width - textWidth) / 2, y0 = (kH - 7 * kCell) / 2;
    for (size_t g = 0; g < text.size(); ++g) {
        const char* const* rows = glyph(text[g]);
        // The position is worked out from g, so a skipped character still leaves its 48 pixels
        // empty.
        if (!rows) continue; // a space
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (rows[row][col] == '1') {
                    float x = x0 + float(g) * (5 * kCell + kGap) + float(col) * kCell;
                    float y = y0 + float(row) * kCell;
                    c.rect({x, y, x + kCell, y + kCell}, kInk);
                }
    }
    return c.image();
}

// ---- icons ----

Image iconPlay() {
    Canvas c = iconCanvas();
    // The corners' average x is 31, close to the icon's middle, so the triangle looks centred
    // although its tip reaches further out than its back.
    c.polygon({{21, 13}, {51, 32}, {21, 51}}, kInk);
    return c.image();
}

Image iconPause() {
    Canvas c = iconCanvas();
    c.roundedRect({17, 13, 28, 51}, 3, kInk);
    c.roundedRect({36, 13, 47, 51}, 3, kInk);
    return c.image();
}

Image iconMenu() {
    Canvas c = iconCanvas();
    for (float y : {16.f, 29.f, 42.f})
        c.roundedRect({13, y, 51, y + 7}, 3.5f, kInk);
    return c.image();
}

Image iconRematch() {
    Canvas c = iconCanvas();
    // A ring with a gap from straight up to 60 degrees clockwise of it, in the upper right.
    c.fill(c.bounds(), kInk, [](float x, float y) {
        float r = distance(x - kMid.x, y - kMid.y);
        float a = angleAround(kMid, x, y);
        return r >= 12 && r <= 19 && !(a > -kPi / 2 && a < -kPi / 6);
    });
    // The arrowhead sits over the ring's upper end and points right, into the gap.
    c.polygon({{27, 5}, {41, 15.5f}, {27, 26}}, kInk);
    return c.image();
}

Image iconSettings() {
    Canvas c = iconCanvas();
    c.fill(c.bounds(), kInk, [](float x, float y) {
        float r = distance(x - kMid.x, y - kMid.y);
        // cos(8a) peaks eight times in a turn, which makes eight teeth. The limit of 0.25 leaves
        // each tooth about 19 of its 45 degrees.
        float outer = std::cos(8 * angleAround(kMid, x, y)) > 0.25f ? 24.f : 18.f;
        return r <= outer && r >= 7.5f;
    });
    return c.image();
}

Image iconMusic() {
    Canvas c = iconCanvas();
    // A note head is an ellipse with half axes 7 and 5. The point is turned into the ellipse's own
    // axes before the test, and the negative angle raises the head's right end.
    auto head = [&](Vec2 at) {
        float a = -0.35f, ca = std::cos(a), sa = std::sin(a);
        c.fill({at.x - 9, at.y - 8, at.x + 9, at.y + 8}, kInk, [&](float x, float y) {
            float u = (x - at.x) * ca + (y - at.y) * sa, v = -(x - at.x) * sa + (y - at.y) * ca;
            return (u * u) / 49 + (v * v) / 25 <= 1;
        });
    };
    head({21, 47});
    head({45, 43});
    // The stems run from the heads' centre heights up under the beam, so no gap shows at either
    // end.
    c.rect({25, 14, 29, 47}, kInk);
    c.rect({49, 10, 53, 43}, kInk);
    c.polygon({{25, 14}, {53, 8}, {53, 16}, {25, 22}}, kInk);
    return c.image();
}

Image iconSound() {
    Canvas c = iconCanvas();
    c.rect({10, 24, 21, 40}, kInk);
    c.polygon({{20, 24}, {33, 12}, {33, 52}, {20, 40}}, kInk);
    Vec2 at{33, 32};
    // The waves are two arcs around the speaker's mouth, kept to 45 degrees above and below the
    // horizontal.
    c.fill({33, 8, 60, 56}, kInk, [&](float x, float y) {
        float r = distance(x - at.x, y - at.y);
        bool inWave = (r >= 9 && r <= 13) || (r >= 17 && r <= 21);
        return inWave && std::abs(angleAround(at, x, y)) < kPi / 4;
    });
    return c.image();
}

Image iconShop() {
    Canvas c = iconCanvas();
    c.roundedRect({13, 24, 51, 55}, 5, kInk);
    c.fill({20, 10, 44, 25}, kInk, [](float x, float y) {
        float r = distance(x - 32, y - 25);
        // Only the upper half of the ring is kept, as the handle; its ends reach y = 25, just
        // inside the bag that starts at 24.
        return y <= 25 && r >= 7.5f && r <= 11;
    });
    // The two holes must be cut after the bag is drawn, or the bag would fill them again.
    c.cut(c.bounds(),
          [](float x, float y) { return distance(x - 24, y - 31) < 2 || distance(x - 40, y - 31) < 2; });
    return c.image();
}

Image iconTrophy() {
    Canvas c = iconCanvas();
    // The area starts at y = 10, the height of the ellipse's centre, so only its lower half is
    // drawn and the bowl gets a flat top.
    c.fill({17, 10, 47, 34}, kInk, [](float x, float y) {
        float u = (x - 32) / 15, v = (y - 10) / 22;
        return u * u + v * v <= 1;
    });
    for (auto [cx, side] : {std::pair{17.f, -1.f}, std::pair{47.f, 1.f}})
        c.fill({cx - 10, 10, cx + 10, 30}, kInk, [cx, side](float x, float y) {
            float r = distance(x - cx, y - 19);
            // side picks the half of the ring that faces away from the bowl, plus one pixel so
            // that the handle joins it.
            return (x - cx) * side >= -1 && r >= 5 && r <= 8.5f;
        });
    c.rect({29, 31, 35, 44}, kInk);
    c.roundedRect({21, 43, 43, 50}, 2, kInk);
    c.roundedRect({17, 50, 47, 55}, 2, kInk);
    return c.image();
}

Image iconGlobe() {
    Canvas c = iconCanvas();
    constexpr float kR = 22;
    c.fill(c.bounds(), kInk, [](float x, float y) {
        float dx = x - kMid.x, dy = y - kMid.y;
        float r = distance(dx, dy);
        if (r > kR) return false;
        // The rim is settled first, so the grid lines below matter only inside it.
        if (r >= kR - 3.5f) return true;
        // Equals 1 on an ellipse 10 wide and 22 high each side of the centre: a single test gives
        // both curved meridians, left and right.
        float meridian = std::sqrt((dx * dx) / (10.f * 10.f) + (dy * dy) / (kR * kR));
        bool onMeridian = std::abs(meridian - 1) < 0.15f || std::abs(dx) < 1.6f;
        bool onParallel = std::abs(dy) < 1.6f || std::abs(std::abs(dy) - 11) < 1.5f;
        return onMeridian || onParallel;
    });
    return c.image();
}

Image iconLock() {
    Canvas c = iconCanvas();
    c.fill({18, 6, 46, 30}, kInk, [](float x, float y) {
        float r = distance(x - 32, y - 22);
        // Above y = 22 the shackle is half a ring with radii 8 and 13; below it come two straight
        // legs. 10.5 plus or minus 2.5 gives the same 8 to 13, so the parts meet without a step.
        return (y <= 22 && r >= 8 && r <= 13) || (y > 22 && std::abs(std::abs(x - 32) - 10.5f) <= 2.5f);
    });
    c.roundedRect({14, 28, 50, 56}, 5, kInk);
    // Cut after the body is drawn: a round hole with a slot below it, which overlap to form one
    // keyhole.
    c.cut({26, 33, 38, 50}, [](float x, float y) {
        return distance(x - 32, y - 38) < 4 || (std::abs(x - 32) < 1.8f && y > 38 && y < 48);
    });
    return c.image();
}

Image iconTick() {
    Canvas c = iconCanvas();
    // Both strokes share the point (27, 48), which joins them into one tick.
    c.line({13, 34}, {27, 48}, 8, kInk);
    c.line({27, 48}, {52, 19}, 8, kInk);
    return c.image();
}

Image iconClose() {
    Canvas c = iconCanvas();
    c.line({16, 16}, {48, 48}, 8, kInk);
    c.line({48, 16}, {16, 48}, 8, kInk);
    return c.image();
}

using SpritePainter = Image (*)();

// The one list of interface pictures: uiSpriteNames and uiSprite both read it, so a new picture
// needs just an entry here. The lambdas capture nothing, which is what lets them be stored as
// plain function pointers.
const std::vector<std::pair<std::string, SpritePainter>>& spriteTable() {
    static const std::vector<std::pair<std::string, SpritePainter>> table = {
        {"arrowRight", [] { return arrow(0); }},
        {"arrowDown", [] { return arrow(kPi / 2); }},
        {"arrowLeft", [] { return arrow(kPi); }},
        {"arrowUp", [] { return arrow(-kPi / 2); }},
        {"white", solidWhite},
        {"circle", circle},
        {"shadow", shadow},
        {"panel", panel},
        {"panelBorder", panelBorder},
        {"button", button},
        {"blueAut", [] { return textBanner(blueTeamColour(), "OUT!", 256); }},
        {"redAut", [] { return textBanner(redTeamColour(), "OUT!", 256); }},
        {"BlueWins", [] { return textBanner(blueTeamColour(), "BLUE WINS!", 560); }},
        {"RedWins", [] { return textBanner(redTeamColour(), "RED WINS!", 512); }},
        {"iconPlay", iconPlay},
        {"iconPause", iconPause},
        {"iconMenu", iconMenu},
        {"iconRematch", iconRematch},
        {"iconSettings", iconSettings},
        {"iconMusic", iconMusic},
        {"iconSound", iconSound},
        {"iconShop", iconShop},
        {"iconTrophy", iconTrophy},
        {"iconGlobe", iconGlobe},
        {"iconLock", iconLock},
        {"iconTick", iconTick},
        {"iconClose", iconClose},
    };
    return table;
}

} // namespace

const std::vector<std::string>& uiSpriteNames() {
    // Copied from the table once, in its order, so every name listed here can be drawn by
    // uiSprite.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (auto& [name, painter] : spriteTable())
            out.push_back(name);
        return out;
    }();
    return names;
}

// Searches the table from the front and paints the picture afresh on each call; nothing is cached
// here. An unknown name gives an Image of size 0 by 0, for which empty() is true.
Image uiSprite(std::string_view name) {
    for (auto& [entry, painter] : spriteTable())
        if (entry == name) return painter();
    return {};
}

} // namespace ok
