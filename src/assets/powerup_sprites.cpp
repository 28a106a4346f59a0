// The power-up pickups, one picture each, named after the pickup: a badge in its colour class (yellow
// changes the ball, green helps the team that collects it, red hurts it) with a white sign of what it
// does; and the burst shown where the ball collects one. Drawn at twice the icon size: a pickup fills a
// fair part of the screen.
#include <functional>
#include <string_view>
#include <utility>

#include "assets/canvas.hpp"
#include "assets/textures.hpp"

namespace ok {

namespace {

constexpr int kSize = 2 * kIconSize;
constexpr float S = float(kSize);
constexpr Vec2 kMid{S / 2, S / 2};
const Color kSign = Color::white();
const Color kYellow = rgb(0xf2b51d);
const Color kRed = rgb(0xd7322a);
const Color kGreen = rgb(0x2f9e44);
const Color kDark = rgb(0x202020);

using Sign = std::function<void(Canvas&)>;

// The badge: a darker rim, the colour, a light sheen at the top, then the sign.
Image badge(Color colour, const Sign& sign) {
    Canvas c{kSize, kSize};
    c.disc(kMid, S / 2 - 1, scaled(colour, 0.6f));
    c.disc(kMid, S / 2 - 7, colour);
    c.fill(c.bounds(), Color{1, 1, 1, 0.18f},
           [](float x, float y) { return distance(x - kMid.x, y - kMid.y) < S / 2 - 12 && y < kMid.y - 18; });
    sign(c);
    return c.image();
}

// A ball: white with a dark patch, `r` its radius.
Sign ball(float r) {
    return [r](Canvas& c) {
        c.disc(kMid, r, kSign);
        c.polygon(starPolygon(kMid, r * 0.42f, r * 0.42f, 5), kDark);
    };
}

Sign arrow(bool up) {
    return [up](Canvas& c) {
        float d = up ? -1.f : 1.f; // y grows downwards
        float tip = kMid.y + d * 40, neck = kMid.y + d * 8, tail = kMid.y - d * 38;
        c.polygon({{kMid.x, tip},
                   {kMid.x + 34, neck},
                   {kMid.x + 13, neck},
                   {kMid.x + 13, tail},
                   {kMid.x - 13, tail},
                   {kMid.x - 13, neck},
                   {kMid.x - 34, neck}},
                  kSign);
    };
}

void snowflake(Canvas& c) {
    for (int i = 0; i < 3; ++i) {
        float a = float(i) * kPi / 3 + kPi / 2;
        Vec2 dir{std::cos(a), std::sin(a)};
        c.line(kMid - dir * 40, kMid + dir * 40, 8, kSign);
        for (float side : {-1.f, 1.f})
            for (float along : {-24.f, 24.f}) {
                Vec2 at = kMid + dir * along;
                Vec2 out = dir * (along > 0 ? 1.f : -1.f);
                Vec2 across{-dir.y * side, dir.x * side};
                c.line(at, at + (out + across) * 11, 6, kSign);
            }
    }
    c.disc(kMid, 8, kSign);
}

void plusOrMinus(Canvas& c, Vec2 at, bool plus) {
    c.rect({at.x - 14, at.y - 5, at.x + 14, at.y + 5}, kSign);
    if (plus) c.rect({at.x - 5, at.y - 14, at.x + 5, at.y + 14}, kSign);
}

// A goal frame with its net, tall or short, and a plus or a minus beside it.
Sign goal(bool bigger) {
    return [bigger](Canvas& c) {
        float top = bigger ? 24.f : 56.f, bottom = 96, left = 26, right = 82;
        c.fill({left, top, right, bottom}, Color{1, 1, 1, 0.5f},
               [&](float x, float y) { return int((x - left) / 9) % 2 == 0 || int((y - top) / 9) % 2 == 0; });
        c.rect({left - 6, top - 6, right + 6, top}, kSign);
        c.rect({left - 6, top, left, bottom}, kSign);
        c.rect({right, top, right + 6, bottom}, kSign);
        plusOrMinus(c, {100, 40}, bigger);
    };
}

// A blocky head with eyes, large or small, and a plus or a minus beside it.
Sign head(bool bigger) {
    return [bigger](Canvas& c) {
        float half = bigger ? 28.f : 15.f;
        Vec2 centre{kMid.x - 10, kMid.y + 8};
        c.roundedRect({centre.x - half, centre.y - half, centre.x + half, centre.y + half}, half * 0.25f,
                      kSign);
        float eye = half * 0.2f;
        for (float side : {-1.f, 1.f})
            c.disc({centre.x + side * half * 0.4f, centre.y - half * 0.15f}, eye, kDark);
        c.rect(
            {centre.x - half * 0.4f, centre.y + half * 0.4f, centre.x + half * 0.4f, centre.y + half * 0.55f},
            kDark);
        plusOrMinus(c, {100, 34}, bigger);
    };
}

// Eight soft rays and a ring: white, tinted by nothing, faded out by the burst itself.
Image burst() {
    Canvas c{kSize, kSize};
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4;
        Vec2 dir{std::cos(a), std::sin(a)};
        c.line(kMid + dir * 22, kMid + dir * 58, 9, Color{1, 1, 0.85f, 0.9f});
    }
    c.ring(kMid, 26, 34, Color{1, 1, 1, 0.9f});
    return c.image();
}

const std::vector<std::pair<std::string, std::function<Image()>>>& table() {
    static const std::vector<std::pair<std::string, std::function<Image()>>> pictures = {
        {"YELLOWpowerupballBiggerObj", [] { return badge(kYellow, ball(40)); }},
        {"YELLOWpowerupballSmallerObj", [] { return badge(kYellow, ball(17)); }},
        {"REDpowerupPlayerJumpDecrease", [] { return badge(kRed, arrow(false)); }},
        {"REDpowerupPlayerOwnFreeze", [] { return badge(kRed, snowflake); }},
        {"REDpowerupBasketOppDecrease", [] { return badge(kRed, goal(false)); }},
        {"REDpowerupBasketOwnIncrease", [] { return badge(kRed, goal(true)); }},
        {"REDpowerupHeadOppIncrease", [] { return badge(kRed, head(true)); }},
        {"REDpowerupHeadOwnDecrease", [] { return badge(kRed, head(false)); }},
        {"GREENpowerupPlayerJumpIncrease", [] { return badge(kGreen, arrow(true)); }},
        {"GREENpowerupPlayerOppFreeze", [] { return badge(kGreen, snowflake); }},
        {"GREENpowerupBasketOwnDecrease", [] { return badge(kGreen, goal(false)); }},
        {"GREENpowerupBasketOppIncrease", [] { return badge(kGreen, goal(true)); }},
        {"GREENpowerupHeadOwnIncrease", [] { return badge(kGreen, head(true)); }},
        {"GREENpowerupHeadOppDecrease", [] { return badge(kGreen, head(false)); }},
        {"pickupBurst", burst},
    };
    return pictures;
}

} // namespace

const std::vector<std::string>& powerUpSpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (auto& [name, painter] : table())
            out.push_back(name);
        return out;
    }();
    return names;
}

Image powerUpSprite(std::string_view name) {
    for (auto& [entry, painter] : table())
        if (entry == name) return painter();
    return {};
}

} // namespace ok
