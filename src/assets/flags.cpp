// Country flags, simplified to what reads at button size: bands, crosses, discs, stars and the few
// emblems that make a flag recognisable. All flags share one 3:2 size.
#include <initializer_list>
#include <utility>

#include "assets/canvas.hpp"
#include "assets/textures.hpp"

namespace ok {

namespace {

constexpr float W = float(kFlagWidth);
constexpr float H = float(kFlagHeight);
constexpr Vec2 kCentre{W / 2, H / 2};
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kBlack = 0x000000;

void field(Canvas& c, unsigned colour) {
    c.rect(c.bounds(), rgb(colour));
}

// Horizontal bands top to bottom; equal unless weights are given.
void hBands(Canvas& c, std::initializer_list<unsigned> colours, std::initializer_list<float> weights = {}) {
    // Weights are relative, so they need not add up to 1.
    float total = 0;
    for (float w : weights)
        total += w;
    size_t i = 0;
    float y = 0;
    for (unsigned colour : colours) {
        // Weights {1, 2, 1} total 4 and give shares of 0.25, 0.5 and 0.25. When weights are given
        // there must be one for each colour, because i indexes them without a check.
        float share = weights.size() ? *(weights.begin() + i) / total : 1.f / float(colours.size());
        c.rect({0, y, W, y + share * H}, rgb(colour));
        y += share * H;
        ++i;
    }
}

// The same scheme as hBands turned sideways, with bands running from the left edge to the right.
void vBands(Canvas& c, std::initializer_list<unsigned> colours, std::initializer_list<float> weights = {}) {
    float total = 0;
    for (float w : weights)
        total += w;
    size_t i = 0;
    float x = 0;
    for (unsigned colour : colours) {
        float share = weights.size() ? *(weights.begin() + i) / total : 1.f / float(colours.size());
        c.rect({x, 0, x + share * W, H}, rgb(colour));
        x += share * W;
        ++i;
    }
}

// Alternating horizontal stripes, the first at the top.
void stripes(Canvas& c, int count, unsigned first, unsigned second) {
    // An odd count begins and ends with the first colour: 13 stripes make seven of the first and
    // six of the second.
    float h = H / float(count);
    for (int i = 0; i < count; ++i)
        c.rect({0, float(i) * h, W, float(i + 1) * h}, rgb(i % 2 ? second : first));
}

// The Scandinavian cross, its upright nearer the hoist; an inner colour gives the bordered kind.
void nordicCross(Canvas& c, unsigned background, unsigned cross, unsigned inner = 0, bool bordered = false) {
    // The field goes down first because it covers the whole canvas. The cross bars are H / 4 thick
    // and the inner ones H / 8, which leaves a border of H / 16 on each side; `inner` is ignored
    // unless `bordered` is set.
    field(c, background);
    float x = W * 0.36f;
    float half = H / 8;
    c.rect({x - half, 0, x + half, H}, rgb(cross));
    c.rect({0, H / 2 - half, W, H / 2 + half}, rgb(cross));
    if (!bordered) return;
    float in = H / 16;
    c.rect({x - in, 0, x + in, H}, rgb(inner));
    c.rect({0, H / 2 - in, W, H / 2 + in}, rgb(inner));
}

// Paints a band of `width` along the infinite line through a and b, clipped to `box`.
void band(Canvas& c, Box box, Vec2 a, Vec2 b, float width, Color colour) {
    Vec2 d = b - a;
    float len = d.length();
    // The cross product divided by the length is the distance from the point to the line, so a and
    // b must differ. Unlike Canvas::line there are no ends; only the box stops the band.
    c.fill(box, colour,
           [&](float x, float y) { return std::abs((x - a.x) * d.y - (y - a.y) * d.x) / len <= width / 2; });
}

void unionJack(Canvas& c, Box box) {
    float k = (box.y1 - box.y0) / 30.f; // the standard's 60 x 30 units
    Vec2 tl{box.x0, box.y0}, br{box.x1, box.y1}, bl{box.x0, box.y1}, tr{box.x1, box.y0};
    Vec2 mid{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    // Order matters from here on: each red band lies on a wider white one, and the upright cross
    // comes last so that it covers the diagonals where they meet in the middle.
    c.rect(box, rgb(0x012169));
    band(c, box, tl, br, 6 * k, rgb(kWhite));
    band(c, box, bl, tr, 6 * k, rgb(kWhite));
    band(c, box, tl, br, 2 * k, rgb(0xC8102E));
    band(c, box, bl, tr, 2 * k, rgb(0xC8102E));
    c.rect({mid.x - 5 * k, box.y0, mid.x + 5 * k, box.y1}, rgb(kWhite));
    c.rect({box.x0, mid.y - 5 * k, box.x1, mid.y + 5 * k}, rgb(kWhite));
    c.rect({mid.x - 3 * k, box.y0, mid.x + 3 * k, box.y1}, rgb(0xC8102E));
    c.rect({box.x0, mid.y - 3 * k, box.x1, mid.y + 3 * k}, rgb(0xC8102E));
}

void star(Canvas& c, Vec2 at, float r, unsigned colour, float rotation = 0) {
    c.polygon(star5(at, r, rotation), rgb(colour));
}

// A star whose first tip points at `target` (the small stars of China).
void starFacing(Canvas& c, Vec2 at, float r, Vec2 target, unsigned colour) {
    // The arguments are the offset to the right and the offset upwards, which gives the
    // clockwise-from-up angle starPolygon expects. A target directly to the right yields a quarter
    // turn.
    star(c, at, r, colour, std::atan2(target.x - at.x, at.y - target.y));
}

// Draws sixteen short rays, then a disc in `edge`, then a smaller one in `colour`, so that a rim
// of 0.15 r stays visible between face and rays.
void sun(Canvas& c, Vec2 at, float r, unsigned colour, unsigned edge) {
    c.polygon(starPolygon(at, r * 1.6f, r * 1.05f, 16), rgb(colour));
    c.disc(at, r, rgb(edge));
    c.disc(at, r * 0.85f, rgb(colour));
}

// ---- the flags ----

void argentina(Canvas& c) {
    hBands(c, {0x74ACDF, kWhite, 0x74ACDF});
    sun(c, kCentre, 6, 0xF6B40E, 0x85340A);
}

void australia(Canvas& c) {
    field(c, 0x012169);
    // The small flag fills the upper left quarter and has to follow the field, which would
    // otherwise paint over it.
    unionJack(c, {0, 0, W / 2, H / 2});
    c.polygon(starPolygon({W / 4, H * 0.75f}, 10, 4.5f, 7), rgb(kWhite));
    for (Vec2 p : {Vec2{W * 0.75f, H * 0.82f}, Vec2{W * 0.63f, H * 0.44f}, Vec2{W * 0.75f, H * 0.17f},
                   Vec2{W * 0.86f, H * 0.38f}})
        c.polygon(starPolygon(p, 4.5f, 2, 7), rgb(kWhite));
    star(c, {W * 0.8f, H * 0.55f}, 2.5f, kWhite);
}

void austria(Canvas& c) {
    hBands(c, {0xC8102E, kWhite, 0xC8102E});
}
void belgium(Canvas& c) {
    vBands(c, {kBlack, 0xFDDA24, 0xEF3340});
}

void brazil(Canvas& c) {
    field(c, 0x009C3B);
    c.polygon({{W * 0.08f, H / 2}, {W / 2, H * 0.1f}, {W * 0.92f, H / 2}, {W / 2, H * 0.9f}}, rgb(0xFFDF00));
    Vec2 globe = kCentre;
    float r = H * 0.22f;
    c.disc(globe, r, rgb(0x002776));
    // The white band is a piece of a much larger circle centred below the globe. Its top lies at
    // 2.2 r - 2.5 r, that is 0.3 r above the globe's centre, so it crosses as a shallow arch.
    Vec2 arc{globe.x - r * 0.3f, globe.y + r * 2.2f};
    float arcRadius = r * 2.5f;
    c.fill({globe.x - r, globe.y - r, globe.x + r, globe.y + r}, rgb(kWhite), [&](float x, float y) {
        // The fill box is square, so the globe test is needed to keep the band from running out
        // into its corners.
        bool inGlobe = (x - globe.x) * (x - globe.x) + (y - globe.y) * (y - globe.y) <= r * r;
        float d = distance(x - arc.x, y - arc.y);
        return inGlobe && std::abs(d - arcRadius) < 2.f;
    });
}

void bulgaria(Canvas& c) {
    hBands(c, {kWhite, 0x00966E, 0xD62612});
}

void canada(Canvas& c) {
    vBands(c, {0xD80621, kWhite, 0xD80621}, {1, 2, 1});
    // The maple leaf, right half from the top tip down to the stem; the left half mirrors it.
    static const Vec2 half[] = {{0.00f, -0.95f}, {0.18f, -0.60f}, {0.36f, -0.70f}, {0.28f, -0.18f},
                                {0.58f, -0.50f}, {0.64f, -0.36f}, {0.92f, -0.42f}, {0.82f, -0.08f},
                                {0.96f, 0.00f},  {0.56f, 0.34f},  {0.62f, 0.50f},  {0.06f, 0.44f},
                                {0.06f, 0.90f}};
    // The outline must be one continuous walk: down the right side in table order, then back up
    // the left side in reverse. The mirrored loop stops before index 0, since the top tip lies on
    // the axis and is already there, which makes 13 + 12 = 25 corners.
    std::vector<Vec2> leaf;
    float s = H * 0.34f;
    for (const Vec2& p : half)
        leaf.push_back({kCentre.x + p.x * s, kCentre.y + p.y * s});
    for (int i = int(std::size(half)) - 1; i > 0; --i)
        leaf.push_back({kCentre.x - half[i].x * s, kCentre.y + half[i].y * s});
    c.polygon(leaf, rgb(0xD80621));
}

void chile(Canvas& c) {
    hBands(c, {kWhite, 0xD52B1E});
    // Painted after the bands, the square takes the left end of the upper white half.
    c.rect({0, 0, H / 2, H / 2}, rgb(0x0039A6));
    star(c, {H / 4, H / 4}, H * 0.12f, kWhite);
}

void china(Canvas& c) {
    field(c, 0xEE1C25);
    Vec2 big{W / 6, H / 4};
    star(c, big, H * 0.15f, 0xFFFF00);
    for (Vec2 p :
         {Vec2{W / 3, H / 10}, Vec2{W * 0.4f, H / 5}, Vec2{W * 0.4f, H * 0.35f}, Vec2{W / 3, H * 0.45f}})
        starFacing(c, p, H * 0.05f, big, 0xFFFF00);
}

void colombia(Canvas& c) {
    hBands(c, {0xFCD116, 0x003893, 0xCE1126}, {2, 1, 1});
}

void croatia(Canvas& c) {
    hBands(c, {0xFF0000, kWhite, 0x171796});
    float size = H * 0.065f;
    float x0 = kCentre.x - 2.5f * size, y0 = H * 0.32f;
    // This red backing serves twice: it shows through as the red squares and, being one pixel
    // larger on every side, as the border. Only squares with an odd row + col are painted white,
    // 12 of the 25, so all four corners stay red.
    c.rect({x0 - 1, y0 - 1, x0 + 5 * size + 1, y0 + 5 * size + 1}, rgb(0xFF0000));
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if ((row + col) % 2)
                c.rect({x0 + float(col) * size, y0 + float(row) * size, x0 + float(col + 1) * size,
                        y0 + float(row + 1) * size},
                       rgb(kWhite));
}

void czechia(Canvas& c) {
    hBands(c, {kWhite, 0xD7141A});
    // The triangle's point reaches the centre of the flag, covering the left end of the seam
    // between the bands.
    c.polygon({{0, 0}, {W / 2, H / 2}, {0, H}}, rgb(0x11457E));
}

void denmark(Canvas& c) {
    nordicCross(c, 0xC8102E, kWhite);
}

void egypt(Canvas& c) {
    hBands(c, {0xCE1126, kWhite, kBlack});
    unsigned gold = 0xC09300;
    // The wings, head and body overlap freely; they share one opaque gold, so their order does not
    // show.
    c.polygon({{kCentre.x - 9, kCentre.y - 3},
               {kCentre.x, kCentre.y + 1},
               {kCentre.x + 9, kCentre.y - 3},
               {kCentre.x + 5, kCentre.y + 7},
               {kCentre.x - 5, kCentre.y + 7}},
              rgb(gold));
    c.disc({kCentre.x, kCentre.y - 6}, 2.5f, rgb(gold));
    c.rect({kCentre.x - 3, kCentre.y - 4, kCentre.x + 3, kCentre.y + 9}, rgb(gold));
}

void greatBritain(Canvas& c) {
    unionJack(c, c.bounds());
}

void spain(Canvas& c) {
    hBands(c, {0xAA151B, 0xF1BF00, 0xAA151B}, {1, 2, 1});
    Box shield{W * 0.24f, H * 0.36f, W * 0.34f, H * 0.64f};
    c.roundedRect(shield, 3, rgb(0xAA151B));
    // At alpha 0.6 the yellow mixes with the red shield below it, so the shield must be painted
    // first.
    c.rect({shield.x0 + 2, shield.y0 + 2, shield.x1 - 2, (shield.y0 + shield.y1) / 2}, rgb(0xF1BF00, 0.6f));
    c.rect({shield.x0 - 1, shield.y0 - 4, shield.x1 + 1, shield.y0 - 1}, rgb(0xC8A000));
}

void finland(Canvas& c) {
    nordicCross(c, kWhite, 0x002F6C);
}
void france(Canvas& c) {
    vBands(c, {0x002395, kWhite, 0xED2939});
}
void germany(Canvas& c) {
    hBands(c, {kBlack, 0xDD0000, 0xFFCE00});
}

void ghana(Canvas& c) {
    hBands(c, {0xCE1126, 0xFCD116, 0x006B3F});
    star(c, kCentre, H * 0.17f, kBlack);
}

void greece(Canvas& c) {
    stripes(c, 9, 0x0D5EAF, kWhite);
    // H is a float, so this is a true five ninths and not an integer division. The canton ends
    // exactly on the edge of the fifth stripe.
    float s = H * 5 / 9;
    c.rect({0, 0, s, s}, rgb(0x0D5EAF));
    float t = H / 9;
    // Each arm is one stripe thick. The level arm spans s / 2 - t / 2 = 2t to 3t, in line with the
    // third stripe, which is blue, so the white arm ends against blue at the canton's edge.
    c.rect({s / 2 - t / 2, 0, s / 2 + t / 2, s}, rgb(kWhite));
    c.rect({0, s / 2 - t / 2, s, s / 2 + t / 2}, rgb(kWhite));
}

void hungary(Canvas& c) {
    hBands(c, {0xCE2939, kWhite, 0x477050});
}

void india(Canvas& c) {
    hBands(c, {0xFF9933, kWhite, 0x138808});
    Color navy = rgb(0x000080);
    float r = H * 0.14f;
    c.ring(kCentre, r - 1.2f, r, navy);
    c.disc(kCentre, 1.8f, navy);
    // 24 spokes stand 15 degrees apart and end at r, the outer edge of the ring drawn above.
    for (int i = 0; i < 24; ++i) {
        float a = kPi * 2 * float(i) / 24;
        c.line(kCentre, {kCentre.x + std::cos(a) * r, kCentre.y + std::sin(a) * r}, 0.5f, navy);
    }
}

void ireland(Canvas& c) {
    vBands(c, {0x169B62, kWhite, 0xFF883E});
}

void iran(Canvas& c) {
    hBands(c, {0x239F40, kWhite, 0xDA0000});
    Color red = rgb(0xDA0000);
    // Two overlapping rings, shifted three pixels to either side of the upright bar, stand in for
    // the emblem.
    c.ring({kCentre.x - 3, kCentre.y}, 5, 7, red);
    c.ring({kCentre.x + 3, kCentre.y}, 5, 7, red);
    c.rect({kCentre.x - 1, kCentre.y - 9, kCentre.x + 1, kCentre.y + 9}, red);
    // One row of dashes sits just inside the green band and one just inside the red, half a pixel
    // clear of the white. Each dash is three pixels long with a gap of three.
    for (float y : {H / 3 - 1.5f, H * 2 / 3 + 0.5f})
        for (float x = 4; x < W - 4; x += 6)
            c.rect({x, y, x + 3, y + 1}, rgb(kWhite));
}

void iceland(Canvas& c) {
    nordicCross(c, 0x02529C, kWhite, 0xDC1E35, true);
}
void italy(Canvas& c) {
    vBands(c, {0x009246, kWhite, 0xCE2B37});
}

void japan(Canvas& c) {
    field(c, kWhite);
    c.disc(kCentre, H * 0.3f, rgb(0xBC002D));
}

void southKorea(Canvas& c) {
    field(c, kWhite);
    float angle = std::atan2(H, W);
    float ca = std::cos(angle), sa = std::sin(angle);
    float r = H / 4;
    // The taegeuk in a frame turned along the flag's diagonal: red above, blue below, S-shaped.
    c.shade({kCentre.x - r, kCentre.y - r, kCentre.x + r, kCentre.y + r}, [&](float x, float y) {
        // u runs along the diagonal from upper left to lower right and v across it, with negative
        // v on the upper side. The shapes below can then be tested as if the emblem lay level.
        float u = (x - kCentre.x) * ca + (y - kCentre.y) * sa;
        float v = -(x - kCentre.x) * sa + (y - kCentre.y) * ca;
        // A fully transparent colour leaves the sample as it was, so the white field survives in
        // the corners of the square box.
        if (u * u + v * v > r * r) return Color{0, 0, 0, 0};
        bool red = v < 0;
        // The S comes from two circles of half the radius on the dividing line: the left one
        // carries red below it, the right one blue above it. They only touch at the centre, so
        // neither overrides the other.
        if ((u + r / 2) * (u + r / 2) + v * v < r * r / 4) red = true;
        if ((u - r / 2) * (u - r / 2) + v * v < r * r / 4) red = false;
        return red ? rgb(0xCD2E3A) : rgb(0x0047A0);
    });
    // Four trigrams of three bars, square to the diagonals.
    for (int corner = 0; corner < 4; ++corner) {
        // Corners 0 to 3 are upper left, upper right, lower left and lower right; y grows
        // downwards, so the upper pair takes dy = -1.
        float dx = (corner % 2) ? 1.f : -1.f, dy = (corner < 2) ? -1.f : 1.f;
        Vec2 dir{dx * W, dy * H};
        float len = dir.length();
        Vec2 n{dir.x / len, dir.y / len};
        Vec2 side{-n.y, n.x};
        for (int bar = 0; bar < 3; ++bar) {
            // Bars step outwards along the diagonal every 3.2 pixels. At a thickness of 2 that
            // leaves gaps of 1.2.
            float d = H * 0.36f + float(bar) * 3.2f;
            Vec2 mid{kCentre.x + n.x * d, kCentre.y + n.y * d};
            // `side` is a unit vector, so a bar runs six pixels each way from its middle, plus one
            // for each round end.
            c.line(mid - side * 6, mid + side * 6, 2.f, rgb(kBlack));
        }
    }
}

void morocco(Canvas& c) {
    field(c, 0xC1272D);
    auto tips = starPolygon(kCentre, H * 0.25f, H * 0.1f, 5);
    // Joining each tip to the second one after it draws a star of crossing lines: 0-2, 1-3, 2-4,
    // 3-0, 4-1. Doubling the index skips the inner corners, which sit at odd places in the list.
    for (int i = 0; i < 5; ++i)
        c.line(tips[size_t(i * 2)], tips[size_t(((i + 2) % 5) * 2)], 2.f, rgb(0x006233));
}

void mexico(Canvas& c) {
    vBands(c, {0x006847, kWhite, 0xCE1126});
    c.disc({kCentre.x, kCentre.y - 1}, 6, rgb(0x8C5A2B));
    // The box starts at the centre line, so only the lower part of the ring is painted. The + 1
    // puts the ring around the same raised centre as the brown disc.
    c.fill({kCentre.x - 11, kCentre.y, kCentre.x + 11, kCentre.y + 11}, rgb(0x2E7D32), [&](float x, float y) {
        float d = distance(x - kCentre.x, y - kCentre.y + 1);
        return d > 8 && d < 10.5f;
    });
}

void netherlands(Canvas& c) {
    hBands(c, {0xAE1C28, kWhite, 0x21468B});
}
void nigeria(Canvas& c) {
    vBands(c, {0x008751, kWhite, 0x008751});
}
void norway(Canvas& c) {
    nordicCross(c, 0xBA0C2F, kWhite, 0x00205B, true);
}

void newZealand(Canvas& c) {
    field(c, 0x012169);
    unionJack(c, {0, 0, W / 2, H / 2});
    for (auto [p, r] :
         {std::pair{Vec2{W * 0.75f, H * 0.8f}, 5.5f}, std::pair{Vec2{W * 0.64f, H * 0.45f}, 5.f},
          std::pair{Vec2{W * 0.75f, H * 0.18f}, 4.5f}, std::pair{Vec2{W * 0.86f, H * 0.4f}, 5.f}}) {
        // The larger white star goes first, so the red one on top of it keeps a white outline.
        star(c, p, r + 1.3f, kWhite);
        star(c, p, r, 0xC8102E);
    }
}

void peru(Canvas& c) {
    vBands(c, {0xD91023, kWhite, 0xD91023});
}
void poland(Canvas& c) {
    hBands(c, {kWhite, 0xDC143C});
}

void portugal(Canvas& c) {
    vBands(c, {0x006600, 0xFF0000}, {2, 3});
    // Two fifths of the width is where the weights {2, 3} put the seam, so the emblem straddles
    // both colours.
    Vec2 at{W * 0.4f, H / 2};
    c.ring(at, H * 0.14f, H * 0.2f, rgb(0xFFE000));
    c.roundedRect({at.x - 6, at.y - 7, at.x + 6, at.y + 7}, 3, rgb(kWhite));
    c.roundedRect({at.x - 4, at.y - 5, at.x + 4, at.y + 5}, 2, rgb(0xFF0000));
    c.rect({at.x - 1.5f, at.y - 3, at.x + 1.5f, at.y + 3}, rgb(0x003399));
}

void romania(Canvas& c) {
    vBands(c, {0x002B7F, 0xFCD116, 0xCE1126});
}

void southAfrica(Canvas& c) {
    hBands(c, {0xE03C31, 0x001489});
    // Widths below are given in eightieths of the flag's height.
    float k = H / 80.f;
    Vec2 fork{W / 3, H / 2};
    // Paints one layer of the sideways Y: two arms from the left corners to the fork, then the
    // stem to the right edge. Each arm is boxed to its own half, with a pixel of overlap at the
    // middle, because a band has no ends and would otherwise run on across the other half.
    auto y = [&](float width, unsigned colour) {
        band(c, {-1, -1, fork.x + width, H / 2 + 1}, {0, 0}, fork, width * k, rgb(colour));
        band(c, {-1, H / 2 - 1, fork.x + width, H + 1}, {0, H}, fork, width * k, rgb(colour));
        c.rect({fork.x, H / 2 - width * k / 2, W, H / 2 + width * k / 2}, rgb(colour));
    };
    // The wide white layer must come before the green one; what stays visible is a white border of
    // (26.7 - 16) / 2 = 5.35 units on each side.
    y(26.7f, kWhite);
    y(16.f, 0x007749);
    // Half the green width is 8 units measured across the arm. In a 3:2 flag W / 3 equals H / 2,
    // so the arms run at 45 degrees and that distance becomes 8 times the square root of 2 along
    // the left edge. The yellow triangle therefore starts right where the green ends; another flag
    // shape would break this match.
    float edge = 8 * k * std::sqrt(2.f);
    c.polygon({{0, edge}, {fork.x - edge, H / 2}, {0, H - edge}}, rgb(0xFFB81C));
    float inner = edge + 5.5f * k;
    // The smaller black triangle covers all but a strip of the yellow one, leaving it as a V along
    // the green arms.
    c.polygon({{0, inner}, {fork.x - inner, H / 2}, {0, H - inner}}, rgb(kBlack));
}

void serbia(Canvas& c) {
    hBands(c, {0xC6363C, 0x0C4076, kWhite});
    // The shield, its white cross and the gold bar above it are all placed from this one point,
    // left of the middle.
    Vec2 at{W * 0.34f, H * 0.48f};
    c.roundedRect({at.x - 7, at.y - 10, at.x + 7, at.y + 10}, 4, rgb(0xC6363C));
    c.rect({at.x - 1.2f, at.y - 7, at.x + 1.2f, at.y + 7}, rgb(kWhite));
    c.rect({at.x - 5, at.y - 1.2f, at.x + 5, at.y + 1.2f}, rgb(kWhite));
    c.rect({at.x - 6, at.y - 14, at.x + 6, at.y - 11}, rgb(0xEDB92E));
}

void senegal(Canvas& c) {
    vBands(c, {0x00853F, 0xFDEF42, 0xE31B23});
    star(c, kCentre, H * 0.15f, 0x00853F);
}

void switzerland(Canvas& c) {
    field(c, 0xDA291C);
    float arm = H * 0.3f, half = H * 0.08f;
    c.rect({kCentre.x - half, kCentre.y - arm, kCentre.x + half, kCentre.y + arm}, rgb(kWhite));
    c.rect({kCentre.x - arm, kCentre.y - half, kCentre.x + arm, kCentre.y + half}, rgb(kWhite));
}

void sweden(Canvas& c) {
    nordicCross(c, 0x006AA7, 0xFECC02);
}

void turkey(Canvas& c) {
    field(c, 0xE30A17);
    c.disc({W * 0.38f, H / 2}, H * 0.25f, rgb(kWhite));
    // The crescent is what this red disc leaves of the white one. Being smaller but shifted right
    // by 0.04 W, it passes the white disc's right edge (0.83 H against 0.82 H), which opens the
    // horns on that side.
    c.disc({W * 0.42f, H / 2}, H * 0.2f, rgb(0xE30A17));
    // A turn of minus 90 degrees points the star's first tip left, towards the crescent.
    star(c, {W * 0.6f, H / 2}, H * 0.1f, kWhite, -kPi / 2);
}

void ukraine(Canvas& c) {
    hBands(c, {0x0057B7, 0xFFD700});
}

void uruguay(Canvas& c) {
    stripes(c, 9, kWhite, 0x0038A8);
    // As in greece, five ninths of the height ends the canton on a stripe edge.
    float s = H * 5 / 9;
    c.rect({0, 0, s, s}, rgb(kWhite));
    sun(c, {s / 2, s / 2}, s * 0.2f, 0xFCD116, 0x7B3F00);
}

void unitedStates(Canvas& c) {
    stripes(c, 13, 0xB22234, kWhite);
    // Seven of the thirteen stripes high, so the canton's lower edge meets a stripe edge.
    float cw = W * 0.4f, ch = H * 7 / 13;
    c.rect({0, 0, cw, ch}, rgb(0x3C3B6E));
    for (int row = 0; row < 9; ++row) {
        int count = row % 2 ? 5 : 6;
        for (int i = 0; i < count; ++i) {
            // Columns lie on twelfths of the canton: rows of six use 1, 3, up to 11 and rows of
            // five use 2, 4, up to 10, which staggers them. Five rows of six and four of five make
            // 50 stars.
            float x = cw * (float(i * 2 + (row % 2 ? 2 : 1)) / 12.f);
            float y = ch * (float(row + 1) / 10.f);
            star(c, {x, y}, 1.7f, kWhite);
        }
    }
}

using FlagPainter = void (*)(Canvas&);

// The one place that ties a code to its painter. It is built on the first call and lives until the
// program ends, so the references handed out stay valid; its order is also the order of
// leagueCountries.
const std::vector<std::pair<std::string, FlagPainter>>& flagTable() {
    static const std::vector<std::pair<std::string, FlagPainter>> table = {
        {"ARG", argentina},  {"AUS", australia}, {"AUT", austria},      {"BEL", belgium},
        {"BRA", brazil},     {"BUL", bulgaria},  {"CAN", canada},       {"CHI", chile},
        {"CHN", china},      {"COL", colombia},  {"CRO", croatia},      {"CZE", czechia},
        {"DEN", denmark},    {"EGY", egypt},     {"GBR", greatBritain}, {"ESP", spain},
        {"FIN", finland},    {"FRA", france},    {"GER", germany},      {"GHA", ghana},
        {"GRE", greece},     {"HUN", hungary},   {"IND", india},        {"IRL", ireland},
        {"IRI", iran},       {"ISL", iceland},   {"ITA", italy},        {"JPN", japan},
        {"KOR", southKorea}, {"MAR", morocco},   {"MEX", mexico},       {"NED", netherlands},
        {"NGR", nigeria},    {"NOR", norway},    {"NZL", newZealand},   {"PER", peru},
        {"POL", poland},     {"POR", portugal},  {"ROU", romania},      {"RSA", southAfrica},
        {"SRB", serbia},     {"SEN", senegal},   {"SUI", switzerland},  {"SWE", sweden},
        {"TUR", turkey},     {"UKR", ukraine},   {"URU", uruguay},      {"USA", unitedStates}};
    return table;
}

} // namespace

const std::vector<std::string>& leagueCountries() {
    // Derived from the table once, so a row added there appears here without a second edit.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> out;
        for (auto& [code, painter] : flagTable())
            out.push_back(code);
        return out;
    }();
    return codes;
}

const std::vector<std::string>& tournamentCountries() {
    // A hand-kept choice of sixteen, in its own order. Each code needs a row in flagTable, or
    // flagTexture returns an empty image for it.
    static const std::vector<std::string> codes = {"BRA", "ARG", "GER", "FRA", "ESP", "ITA", "NED", "POR",
                                                   "GBR", "BEL", "CRO", "TUR", "URU", "MEX", "USA", "JPN"};
    return codes;
}

// Looks the code up by exact, case-sensitive match and paints the flag anew on each call, so a
// caller that needs it often should keep the result. An unknown code gives a default Image rather
// than an error.
Image flagTexture(std::string_view ioc) {
    for (auto& [code, painter] : flagTable())
        if (code == ioc) {
            Canvas canvas(kFlagWidth, kFlagHeight);
            painter(canvas);
            return canvas.image();
        }
    return {};
}

} // namespace ok
