/*
 * Checks vector arithmetic, normalisation and the basic fields of a rect. The arithmetic uses
 * numbers that floats hold exactly, so results compare with plain equality. Normalising rounds, so
 * its length and components are compared with a tolerance instead.
 */
#include "Utilities/Vector2.h"
#include "Utilities/Rect.h"

#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

TEST(Vector2, Arithmetic)
{
    const Vector2 a(3.0f, -4.0f);
    const Vector2 b(0.5f, 2.0f);
    EXPECT_EQ(a + b, Vector2(3.5f, -2.0f));
    EXPECT_EQ(a - b, Vector2(2.5f, -6.0f));
    EXPECT_EQ(a * 2.0f, Vector2(6.0f, -8.0f));
    EXPECT_EQ(2.0f * a, Vector2(6.0f, -8.0f));
    EXPECT_EQ(a / 2.0f, Vector2(1.5f, -2.0f));
    EXPECT_EQ(a * b, Vector2(1.5f, -8.0f));
    EXPECT_EQ(a / b, Vector2(6.0f, -2.0f));
    EXPECT_EQ(-a, Vector2(-3.0f, 4.0f));
    EXPECT_EQ(a.dot(b), -6.5f);
    EXPECT_EQ(a.length(), 5.0f);
    EXPECT_EQ(a.lengthSquared(), 25.0f);
    // The result is (-y, x), a quarter turn to the left when y points up.
    EXPECT_EQ(a.perp(), Vector2(4.0f, 3.0f));
    EXPECT_EQ(Vector2::lerp(a, b, 0.0f), a);
    EXPECT_EQ(Vector2::lerp(a, b, 1.0f), b);
    EXPECT_EQ(Vector2::lerp(a, b, 0.5f), Vector2(1.75f, -1.0f));

    // The steps give (3.5, -2), (2.5, -3), (5, -6) and finally (1, 1).
    Vector2 c = a;
    c += b;
    c -= Vector2::One;
    c *= 2.0f;
    c /= Vector2(5.0f, -6.0f);
    EXPECT_EQ(c, Vector2(1.0f, 1.0f));
}

TEST(Vector2, NormaliseReportsLengthAndSparesTinyVectors)
{
    struct Case
    {
        Vector2 in;
        float length;
        Vector2 out;
    };
    // The zero vector and one of length 1e-9 come back unchanged, though their length is still
    // reported. Dividing by a length of zero would give NaN.
    const Case cases[] = {
        {{3.0f, -4.0f}, 5.0f, {0.6f, -0.8f}},
        {{0.0f, 2.0f}, 2.0f, Vector2::UnitY},
        {Vector2::Zero, 0.0f, Vector2::Zero},
        {{1e-9f, 0.0f}, 1e-9f, {1e-9f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        Vector2 v = c.in;
        EXPECT_FLOAT_EQ(v.normalise(), c.length);
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        // The copying form must agree exactly with the one that changes the vector in place.
        EXPECT_EQ(c.in.normalised(), v);
    }
}

TEST(Rect, UnitRectAndCorners)
{
    EXPECT_EQ(Rect::UnitRect.position, Vector2::Zero);
    EXPECT_EQ(Rect::UnitRect.size, Vector2::One);
    EXPECT_EQ(Rect(1, 2, 3, 4), Rect(Vector2(1, 2), Vector2(3, 4)));
    EXPECT_NE(Rect(1, 2, 3, 4), Rect::UnitRect);
}

} // namespace
