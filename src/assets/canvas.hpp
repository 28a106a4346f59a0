#pragma once
// A small supersampling painter for the generated pictures. Shapes are tests on a point (in output
// pixels, y down); each sample takes the colour of the last shape covering it, and the samples of a
// pixel are averaged, which gives smooth edges without any drawing library.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/textures.hpp"

namespace ok {

struct Box {
    float x0, y0, x1, y1;
};

class Canvas {
  public:
    Canvas(int width, int height, int supersample = 2);

    int width() const { return width_; }
    int height() const { return height_; }
    Box bounds() const { return {0, 0, float(width_), float(height_)}; }

    // Paints `colour` over every sample of `box` for which inside(x, y) holds.
    template <class Inside> void fill(Box box, Color colour, Inside&& inside) {
        forSamples(box, [&](float x, float y, Color& s) {
            if (inside(x, y)) over(s, colour);
        });
    }
    // Paints colourAt(x, y) over every sample of `box`.
    template <class ColourAt> void shade(Box box, ColourAt&& colourAt) {
        forSamples(box, [&](float x, float y, Color& s) { over(s, colourAt(x, y)); });
    }
    // Makes the samples where inside(x, y) holds transparent again (holes).
    template <class Inside> void cut(Box box, Inside&& inside) {
        forSamples(box, [&](float x, float y, Color& s) {
            if (inside(x, y)) s = {0, 0, 0, 0};
        });
    }

    void rect(Box box, Color colour);
    void disc(Vec2 centre, float radius, Color colour);
    void ring(Vec2 centre, float inner, float outer, Color colour);
    void polygon(const std::vector<Vec2>& points, Color colour);
    void line(Vec2 a, Vec2 b, float width, Color colour);
    void roundedRect(Box box, float radius, Color colour);

    Image image() const;

  private:
    template <class F> void forSamples(Box box, F&& f) {
        int sx0 = std::max(0, int(std::floor(box.x0 * ss_)));
        int sy0 = std::max(0, int(std::floor(box.y0 * ss_)));
        int sx1 = std::min(width_ * ss_, int(std::ceil(box.x1 * ss_)));
        int sy1 = std::min(height_ * ss_, int(std::ceil(box.y1 * ss_)));
        float step = 1.f / float(ss_);
        for (int sy = sy0; sy < sy1; ++sy) {
            float y = (float(sy) + 0.5f) * step;
            Color* row = &samples_[size_t(sy) * size_t(width_ * ss_)];
            for (int sx = sx0; sx < sx1; ++sx)
                f((float(sx) + 0.5f) * step, y, row[sx]);
        }
    }
    // Samples hold premultiplied colour, so averaging and layering stay correct at soft edges.
    static void over(Color& s, Color c) {
        if (c.a >= 1.f) {
            s = c;
            return;
        }
        float keep = 1.f - c.a;
        s = {c.r * c.a + s.r * keep, c.g * c.a + s.g * keep, c.b * c.a + s.b * keep, c.a + s.a * keep};
    }

    int width_;
    int height_;
    int ss_;
    std::vector<Color> samples_;
};

// Geometry helpers shared by the generators.
bool insidePolygon(const std::vector<Vec2>& points, float x, float y);
bool insideRoundedRect(Box box, float radius, float x, float y);
float distanceToSegment(Vec2 a, Vec2 b, float x, float y);
Box boundsOf(const std::vector<Vec2>& points);
// A star with `points` tips; rotation 0 puts the first tip straight up.
std::vector<Vec2> starPolygon(Vec2 centre, float outer, float inner, int points, float rotation = 0);
inline std::vector<Vec2> star5(Vec2 centre, float outer, float rotation = 0) {
    return starPolygon(centre, outer, outer * 0.382f, 5, rotation);
}

// Smooth value noise in [0, 1]; with a period it tiles every `period` units.
float valueNoise(float x, float y, uint32_t seed, int period = 0);

inline Color rgb(unsigned hex, float alpha = 1) {
    return Color::rgb(hex, alpha);
}
inline Color scaled(Color c, float k) {
    return {std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f), std::clamp(c.b * k, 0.f, 1.f), c.a};
}
// Plain Euclidean length: std::hypot's care about overflow costs more than the pictures can afford.
inline float distance(float dx, float dy) {
    return std::sqrt(dx * dx + dy * dy);
}
inline float fract(float v) {
    return v - std::floor(v);
}
inline float triangleWave(float v) {
    return std::abs(fract(v) * 2.f - 1.f);
} // 1 at whole numbers, 0 halfway

} // namespace ok
