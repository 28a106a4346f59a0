/*
 * Plain value arithmetic for positions, rotations and colours. Angles are passed in and handed
 * back in degrees and turned into radians just around the trigonometric calls. Rotations are built
 * from an axis or Euler angles, combined by multiplication and applied to a vector with the same
 * operator. Rotating and inverting assume a unit quaternion, and multiplication does not rescale
 * its result, so long chains of products need normalized() to stop rounding errors from building
 * up.
 */
#pragma once
// Small value types shared by every engine service: vectors, rotations and colours.
#include <algorithm>
#include <cmath>

namespace ok {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    // The order matters: right cross up gives forward, up cross right gives its opposite.
    constexpr Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        float l = length();
        // A vector too short to have a usable direction gives zero instead of a division by nearly
        // nothing.
        return l > 1e-9f ? *this / l : Vec3{};
    }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// t is not clamped: from 0 to 10, a t of 1.5 gives 15.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Unit quaternion. Euler angles are in degrees and applied z, then x, then y (the usual game-engine order).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    static Quat axisAngle(Vec3 axis, float degrees) {
        Vec3 a = axis.normalized();
        // A quaternion stores half the angle: 90 degrees about up gives y and w of about 0.707
        // each.
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    static Quat euler(Vec3 degrees) {
        return axisAngle(Vec3::up(), degrees.y) * axisAngle(Vec3::right(), degrees.x) *
               axisAngle(Vec3::forward(), degrees.z);
    }
    // The right operand's rotation acts first, which is why euler() writes its factors as y, x, z.
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates without building a matrix. For 90 degrees about up and v = forward, t is (1.414, 0,
    // 0), t * w adds (1, 0, 0) and the last cross product adds (0, 0, -1), leaving right.
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    // Negating the axis part undoes the rotation for unit length alone; there is no division by
    // the squared length.
    constexpr Quat inverse() const { return {-x, -y, -z, w}; }
    constexpr bool operator==(const Quat&) const = default;
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : identity();
    }
    // Euler angles in degrees, each in [0, 360), inverse of euler().
    Vec3 eulerAngles() const {
        float sinX = sinPitch();
        float ey, ez;
        // Beyond about 89.2 degrees of pitch, the y and z turns share nearly one axis and cannot
        // be told apart, so z is set to 0 and y takes the whole turn.
        if (std::fabs(sinX) < 0.9999f) {
            ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
            ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
        } else {
            ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
            ez = 0;
        }
        return {wrappedDegrees(std::asin(sinX)), wrappedDegrees(ey), wrappedDegrees(ez)};
    }
    // eulerAngles().x alone, without the two arc tangents of the other angles (the figures' balance
    // asks for it every step).
    float pitch() const { return wrappedDegrees(std::asin(sinPitch())); }

  private:
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sinPitch() const { return std::clamp(2 * (w * x - y * z), -1.0f, 1.0f); }
    static float wrappedDegrees(float radians) {
        float d = std::fmod(radians * kRad2Deg, 360.0f);
        // fmod keeps the sign, so a pitch of -10 degrees comes out as 350.
        return d < 0 ? d + 360.0f : d;
    }
};
Quat slerp(Quat a, Quat b, float t);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    // Reads the low 24 bits as red, green, blue: 0xFF8000 gives 1, about 0.502 and 0. Higher bits
    // are ignored, so alpha has its own parameter.
    static constexpr Color rgb(unsigned hex, float alpha = 1) {
        return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha};
    }
};
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

} // namespace ok
