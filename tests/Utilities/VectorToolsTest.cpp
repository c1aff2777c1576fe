/*
 * Tests the geometry helpers for segments, springs, curves and angles with hand-computed results.
 * Most tests walk a table of named or commented cases, and the degenerate ones (parallel lines,
 * segments of no length, coincident points) have defined results instead of NaN. Several helpers
 * return a position along a segment through a reference, where 0 is the start and 1 the end.
 */
#include "Utilities/VectorTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestovar;

namespace
{

TEST(VectorTools, LineIntersect)
{
    struct Case
    {
        const char* name;
        Vector2 a1, a2, b1, b2;
        bool hit;
        Vector2 point;
        float ta, tb;
    };
    // Segments hit when both ta and tb lie from 0 to 1, ends included. In "crossing beyond a" the
    // lines meet at twice the length of a, so ta is 2 and there is no hit, but both positions are
    // still reported. Parallel or zero-length input has no single crossing and sets everything to
    // 0.
    const Case cases[] = {
        {"cross at midpoints", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}, 0.5f, 0.5f},
        {"meet at an end", {0, 0}, {1, 0}, {1, -1}, {1, 1}, true, {1, 0}, 1.0f, 0.5f},
        {"crossing beyond a", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, Vector2::Zero, 2.0f, 0.5f},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, Vector2::Zero, 0.0f, 0.0f},
        {"degenerate", {0, 0}, {0, 0}, {0, 1}, {1, 1}, false, Vector2::Zero, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // No case expects 9, so an output that the function leaves unwritten shows up as a
        // failure, also when there is no hit.
        Vector2 point(9, 9);
        float ta = 9.0f;
        float tb = 9.0f;
        EXPECT_EQ(VectorTools::lineIntersect(c.a1, c.a2, c.b1, c.b2, point, ta, tb), c.hit) << c.name;
        EXPECT_EQ(point, c.point) << c.name;
        EXPECT_FLOAT_EQ(ta, c.ta) << c.name;
        EXPECT_FLOAT_EQ(tb, c.tb) << c.name;
    }
}

TEST(VectorTools, PointToSegment)
{
    const Vector2 a(0, 0);
    const Vector2 b(2, 0);
    struct Case
    {
        Vector2 p;
        Vector2 closest;
        float t;
        float signedDist;
        float squared;
    };
    // For (1.5, -2) the projection is 1.5 of 2, so t is 0.75, and the distance is negative because
    // the point lies below the line. Past the ends t is clamped and the distance runs to the end
    // point: (5, 4) is 3 and 4 away from b, which makes 5.
    const Case cases[] = {
        {{1, 1}, {1, 0}, 0.5f, 1.0f, 1.0f}, // above: positive, the side the left normal points to
        {{1.5f, -2}, {1.5f, 0}, 0.75f, -2.0f, 4.0f},
        {{-3, 4}, a, 0.0f, 5.0f, 25.0f}, // before the start
        {{5, 4}, b, 1.0f, 5.0f, 25.0f},  // beyond the end
        {{0, 3}, a, 0.0f, 3.0f, 9.0f},   // level with the start
    };
    for (const auto& c : cases)
    {
        float t = -1.0f;
        EXPECT_EQ(VectorTools::closestPointOnLineSegment(a, b, c.p, t), c.closest);
        EXPECT_FLOAT_EQ(t, c.t);
        t = -1.0f;
        EXPECT_FLOAT_EQ(VectorTools::distToLineSegment(a, b, c.p, t), c.signedDist);
        EXPECT_FLOAT_EQ(t, c.t);
        t = -1.0f;
        // This form takes the direction, normal and length ready-made. They have to match a and b,
        // here (1, 0), (0, 1) and 2.
        EXPECT_FLOAT_EQ(VectorTools::distToLineSegmentSquared(a, b, Vector2::UnitX, Vector2::UnitY, 2.0f, c.p, t),
                        c.squared);
        EXPECT_FLOAT_EQ(t, c.t);
    }

    // A segment too short to have a direction measures from its start.
    float t = -1.0f;
    EXPECT_FLOAT_EQ(VectorTools::distToLineSegment(a, Vector2(1e-9f, 0), Vector2(5e-10f, 5), t), 5.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(VectorTools::closestPointOnLineSegment(a, a, Vector2(3, 4), t), a);
}

TEST(VectorTools, DistanceBetweenSegments)
{
    struct Case
    {
        const char* name;
        Vector2 a1, a2, b1, b2;
        float expected;
    };
    // The expected values are squared distances. For the nearest ends (1, 0) and (5, 5) that is 16
    // + 25 = 41, and for (1, 0) and (3, 1) it is 4 + 1 = 5.
    const Case cases[] = {
        {"parallel one apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 1.0f},
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 0.0f},
        {"apart, nearest ends not the starts", {0, 0}, {1, 0}, {5, 5}, {5, 6}, 41.0f},
        {"near miss of a T", {0, 0}, {2, 0}, {1, 1}, {1, 3}, 1.0f},
        {"touching at an end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, 0.0f},
        {"overlapping on one line", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0.0f},
        {"parallel, offset along", {0, 0}, {1, 0}, {3, 1}, {4, 1}, 5.0f},
        {"parallel, reversed", {0, 0}, {4, 0}, {3, 2}, {1, 2}, 4.0f},
        {"two points", {0, 0}, {0, 0}, {3, 4}, {3, 4}, 25.0f},
        {"point beside a segment", {1, 2}, {1, 2}, {0, 0}, {4, 0}, 4.0f},
    };
    for (const auto& c : cases)
    {
        // The distance does not depend on which segment comes first or which way each one runs, so
        // every case is repeated swapped and reversed.
        EXPECT_FLOAT_EQ(VectorTools::distanceBetweenLineSegmentsSquared(c.a1, c.a2, c.b1, c.b2), c.expected) << c.name;
        EXPECT_FLOAT_EQ(VectorTools::distanceBetweenLineSegmentsSquared(c.b1, c.b2, c.a1, c.a2), c.expected)
            << c.name << " (swapped)";
        EXPECT_FLOAT_EQ(VectorTools::distanceBetweenLineSegmentsSquared(c.a2, c.a1, c.b2, c.b1), c.expected)
            << c.name << " (reversed)";
    }
}

TEST(VectorTools, SpringForce)
{
    struct Case
    {
        const char* name;
        Vector2 posA, velA, posB, velB;
        float rest, stiffness, damping;
        Vector2 expected;
    };
    // The force on A is stiffness times (rest - distance) along the line from B to A, less damping
    // times the separating speed. Compressed to 1 with a rest length of 2 gives 10 * 1 = 10, and
    // stretched to 3 gives -10. In the damping case only the x speed of 1 lies along the line, so
    // the result is -4 and the sideways 5 has no effect. Coincident points have no direction and
    // get no force.
    const Case cases[] = {
        {"at rest length", {3, 0}, {1, 1}, {0, 0}, {1, 1}, 3.0f, 10.0f, 2.0f, Vector2::Zero},
        {"coincident", {1, 1}, {5, 0}, {1, 1}, {0, 0}, 3.0f, 10.0f, 2.0f, Vector2::Zero},
        {"compressed pushes A away", {1, 0}, {0, 0}, {0, 0}, {0, 0}, 2.0f, 10.0f, 0.0f, {10, 0}},
        {"stretched pulls A back", {0, 3}, {0, 0}, {0, 0}, {0, 0}, 2.0f, 10.0f, 0.0f, {0, -10}},
        {"damping resists separating", {2, 0}, {1, 5}, {0, 0}, {0, 0}, 2.0f, 10.0f, 4.0f, {-4, 0}},
    };
    for (const auto& c : cases)
    {
        const Vector2 f =
            VectorTools::calculateSpringForce(c.posA, c.velA, c.posB, c.velB, c.rest, c.stiffness, c.damping);
        EXPECT_FLOAT_EQ(f.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(f.y, c.expected.y) << c.name;
    }
    // This overload takes the direction and distance directly: 10 * (2 - 1) - 4 * 1 = 6 along x.
    EXPECT_EQ(VectorTools::calculateSpringForce(Vector2::UnitX, 1.0f, Vector2::UnitX, Vector2::Zero, 2.0f, 10.0f, 4.0f),
              Vector2(6, 0));
}

TEST(VectorTools, BezierTakesEndBeforeSecondControl)
{
    const Vector2 p0(0, 0);
    const Vector2 c0(0, 4);
    const Vector2 p1(8, 0);
    const Vector2 c1(6, 4);
    EXPECT_EQ(VectorTools::bezierInterp(p0, c0, p1, c1, 0.0f), p0);
    EXPECT_EQ(VectorTools::bezierInterp(p0, c0, p1, c1, 1.0f), p1);
    // Halfway the weights are 1/8, 3/8, 3/8 and 1/8. That gives x = 6 * 3/8 + 8 / 8 = 3.25 and y =
    // 4 * 3/8 * 2 = 3. Swapping p1 and c1 in the call would give a different point.
    EXPECT_EQ(VectorTools::bezierInterp(p0, c0, p1, c1, 0.5f), Vector2(3.25f, 3.0f));
}

TEST(VectorTools, WrapAngleTakesWholeTurnsOff)
{
    constexpr float pi = 3.1415927f;
    struct Case
    {
        float angle;
        float wrapped;
    };
    // Around the ends: pi stays, -pi becomes pi. Many turns off in float
    // land within 0.002 of the exact angle.
    const Case cases[] = {{0.5f, 0.5f}, {7.0f, 0.7168145f}, {10.0f, -2.566371f},   {-20.0f, -1.1504440f}, {pi, pi},
                          {-pi, pi},    {3.0f * pi, pi},    {999.0f, -0.0264638f}, {-999.0f, 0.0264638f}};
    for (const Case& c : cases)
    {
        // For example, 10 less two turns (12.566) is -2.566.
        EXPECT_NEAR(VectorTools::wrapAngle(c.angle), c.wrapped, 2e-3f) << c.angle;
    }
}

TEST(VectorTools, WrapAngleEndsOnAnyInput)
{
    // A level file can hold any number: none may keep the loop going.
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity and NaN name no direction, so they come back as they are.
    EXPECT_EQ(VectorTools::wrapAngle(inf), inf);
    EXPECT_EQ(VectorTools::wrapAngle(-inf), -inf);
    EXPECT_TRUE(std::isnan(VectorTools::wrapAngle(std::numeric_limits<float>::quiet_NaN())));
    // Near 3.0e8 neighbouring floats are 32 apart, so taking off one turn of 6.28 rounds back to
    // the same number. Repeated subtraction would never finish there.
    for (const float huge : {1.0e4f, -1.0e4f, 3.0e8f, 1.0e30f, -std::numeric_limits<float>::max()})
    {
        const float wrapped = VectorTools::wrapAngle(huge);
        EXPECT_GT(wrapped, -3.1415927f) << huge;
        EXPECT_LE(wrapped, 3.1415927f) << huge;
    }
    // Past a thousand radians the turns come off by fmod: the angle stays
    // the same direction.
    const float a = 12345.0f;
    // Cosine and sine together fix the direction. The reference is computed in double, because
    // rounding there is far below the tolerance.
    EXPECT_NEAR(std::cos(VectorTools::wrapAngle(a)), std::cos(static_cast<double>(a)), 2e-3);
    EXPECT_NEAR(std::sin(VectorTools::wrapAngle(a)), std::sin(static_cast<double>(a)), 2e-3);
}

} // namespace
