/*
 * Draws every shape as a point test handed to fill, which visits the samples under a box and
 * blends the colour in wherever the test holds. A shape must therefore pass a box that encloses
 * it, or its edge is cut off. Painting only changes the stored samples; image() reads them,
 * averages them and leaves the canvas ready for more painting. The free geometry functions supply
 * the tests and outlines, while valueNoise stands apart and depends only on its arguments.
 */
#include "assets/canvas.hpp"

namespace ok {

Canvas::Canvas(int width, int height, int supersample)
    : width_(width), height_(height), ss_(supersample),
      samples_(size_t(width) * size_t(height) * size_t(supersample * supersample), Color{0, 0, 0, 0}) {}

// The test can always say yes because forSamples limits the walk to the box. Edges snap outwards
// to whole samples, so two rectangles sharing an edge inside a sample both paint it and the later
// one wins.
void Canvas::rect(Box box, Color colour) {
    fill(box, colour, [](float, float) { return true; });
}

void Canvas::disc(Vec2 c, float r, Color colour) {
    fill({c.x - r, c.y - r, c.x + r, c.y + r}, colour, [&](float x, float y) {
        float dx = x - c.x, dy = y - c.y;
        return dx * dx + dy * dy <= r * r;
    });
}

void Canvas::ring(Vec2 c, float inner, float outer, Color colour) {
    fill({c.x - outer, c.y - outer, c.x + outer, c.y + outer}, colour, [&](float x, float y) {
        float d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
        return d2 <= outer * outer && d2 >= inner * inner;
    });
}

void Canvas::polygon(const std::vector<Vec2>& points, Color colour) {
    fill(boundsOf(points), colour, [&](float x, float y) { return insidePolygon(points, x, y); });
}

// Measuring distance to the segment rather than to the infinite line gives round ends that reach
// width / 2 past a and b.
void Canvas::line(Vec2 a, Vec2 b, float width, Color colour) {
    float h = width / 2;
    Box box{std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h};
    fill(box, colour, [&](float x, float y) { return distanceToSegment(a, b, x, y) <= h; });
}

void Canvas::roundedRect(Box box, float radius, Color colour) {
    fill(box, colour, [&](float x, float y) { return insideRoundedRect(box, radius, x, y); });
}

Image Canvas::image() const {
    Image out;
    out.w = width_;
    out.h = height_;
    out.rgba.resize(size_t(width_) * size_t(height_) * 4);
    int rowSamples = width_ * ss_;
    float weight = 1.f / float(ss_ * ss_);
    // Adding 0.5 before the cast rounds to the nearest byte instead of down.
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Color sum{0, 0, 0, 0};
            for (int j = 0; j < ss_; ++j)
                for (int i = 0; i < ss_; ++i) {
                    const Color& s = samples_[size_t(y * ss_ + j) * size_t(rowSamples) + size_t(x * ss_ + i)];
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
                }
            float a = sum.a * weight;
            // The sums are premultiplied, so dividing by the summed alpha restores the plain
            // colour. One opaque white sample among four gives colour 255 and alpha 0.25, stored
            // as 64; a wholly clear pixel takes the 0 branch and avoids dividing by zero.
            float unpremultiply = sum.a > 0 ? 1.f / sum.a : 0.f;
            uint8_t* p = &out.rgba[(size_t(y) * size_t(width_) + size_t(x)) * 4];
            p[0] = byte(sum.r * unpremultiply);
            p[1] = byte(sum.g * unpremultiply);
            p[2] = byte(sum.b * unpremultiply);
            p[3] = byte(a);
        }
    return out;
}

bool insidePolygon(const std::vector<Vec2>& points, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vec2& a = points[i];
        const Vec2& b = points[j];
        // Even-odd rule: each edge crossed to the right of the point flips the answer. Comparing
        // with > on both ends counts a shared corner once and skips horizontal edges, so b.y - a.y
        // is never zero in the division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

bool insideRoundedRect(Box box, float radius, float x, float y) {
    if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1) return false;
    // Clamping finds the nearest point of the box shrunk by radius; only near a corner do both
    // axes differ. The radius may not exceed half the shorter side, since std::clamp needs its low
    // bound no higher than its high one.
    float cx = std::clamp(x, box.x0 + radius, box.x1 - radius);
    float cy = std::clamp(y, box.y0 + radius, box.y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

float distanceToSegment(Vec2 a, Vec2 b, float x, float y) {
    Vec2 ab = b - a;
    Vec2 ap{x - a.x, y - a.y};
    float len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of zero length keeps t at 0, which gives the distance to a.
    float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.f, 1.f) : 0.f;
    return (ap - ab * t).length();
}

Box boundsOf(const std::vector<Vec2>& points) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2& p : points)
        box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    return box;
}

std::vector<Vec2> starPolygon(Vec2 c, float outer, float inner, int points, float rotation) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        // Angles run clockwise from straight up, hence sin for x and minus cos for y. Five points
        // give ten corners 36 degrees apart, with tips at even indices.
        float angle = rotation + kPi * float(i) / float(points);
        float r = (i % 2 == 0) ? outer : inner;
        out.push_back({c.x + r * std::sin(angle), c.y - r * std::cos(angle)});
    }
    return out;
}

namespace {

float latticeValue(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
    return float(h & 0xffffff) / float(0xffffff);
}

} // namespace

float valueNoise(float x, float y, uint32_t seed, int period) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float tx = x - float(x0), ty = y - float(y0);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The second modulo handles negative cells: with period 4, -1 becomes 3. Wrapping after the +
    // 1 below makes cell 3 blend towards cell 0, which closes the seam.
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    int xa = wrap(x0), xb = wrap(x0 + 1), ya = wrap(y0), yb = wrap(y0 + 1);
    float top = lerp(latticeValue(xa, ya, seed), latticeValue(xb, ya, seed), tx);
    float bottom = lerp(latticeValue(xa, yb, seed), latticeValue(xb, yb, seed), tx);
    return lerp(top, bottom, ty);
}

} // namespace ok
