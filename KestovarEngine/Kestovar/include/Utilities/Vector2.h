/*
 * Supplies the two-component float arithmetic that Rect and the geometry helpers build on. The
 * binary operators return new values, while the compound ones and normalise() change the vector in
 * place. Nothing checks divisors or ranges, so the results follow ordinary float rules.
 */
#pragma once

#include <cmath>

namespace Kestovar
{

// Two floats: positions, sizes, velocities. Arithmetic is plain float maths
// on both components.
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : x(px), y(py) {}

    static const Vector2 Zero;
    static const Vector2 One;
    static const Vector2 UnitX;
    static const Vector2 UnitY;

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    // Component-wise product and quotient.
    constexpr Vector2 operator*(const Vector2& o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator/(const Vector2& o) const { return {x / o.x, y / o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }

    constexpr Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // The scalar arrives by value, so v *= v.x scales both components by the old x: (2, 4) becomes
    // (4, 8).
    constexpr Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr Vector2& operator*=(const Vector2& o)
    {
        x *= o.x;
        y *= o.y;
        return *this;
    }
    constexpr Vector2& operator/=(const Vector2& o)
    {
        x /= o.x;
        y /= o.y;
        return *this;
    }

    // Exact comparison without a tolerance: results that differ by rounding are unequal, and a NaN
    // component makes a vector unequal even to itself.
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    constexpr float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(x * x + y * y); }

    // Divides by the length when it exceeds 1e-8, otherwise leaves the vector
    // as it is. Returns the length before normalising.
    float normalise()
    {
        const float len = length();
        // Keeps a zero or tiny vector from being divided by almost nothing. (3, 4) becomes (0.6,
        // 0.8) and returns 5; (0, 0) stays and returns 0.
        if (len > 1e-8f)
        {
            x /= len;
            y /= len;
        }
        return len;
    }
    // Works on a copy. A vector too short for normalise() comes back unchanged, so the result is
    // not guaranteed to have length 1.
    Vector2 normalised() const
    {
        Vector2 v = *this;
        v.normalise();
        return v;
    }

    // The left normal (-y, x).
    constexpr Vector2 perp() const { return {-y, x}; }

    // t is not clamped, so values outside 0..1 extrapolate. From (0, 0) to (10, 20), t = 0.25
    // gives (2.5, 5) and t = 2 gives (20, 40).
    static constexpr Vector2 lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
};

constexpr Vector2 operator*(float s, const Vector2& v)
{
    return v * s;
}

inline constexpr Vector2 Vector2::Zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::One{1.0f, 1.0f};
inline constexpr Vector2 Vector2::UnitX{1.0f, 0.0f};
inline constexpr Vector2 Vector2::UnitY{0.0f, 1.0f};

} // namespace Kestovar
