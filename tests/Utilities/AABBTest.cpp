/*
 * Exercises a 2D axis-aligned box through construction, clearing, growth by points or boxes, and
 * the containment and overlap queries. The valid flag decides whether the stored corners count: a
 * cleared box contains nothing, and its first added point becomes both corners. Later points only
 * push the edges outward, and edges belong to the box in both queries.
 */
#include "Utilities/AABB.h"

#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

TEST(AABB, ClearedBoxHoldsNothingUntilAPointIsAdded)
{
    AABB box(Vector2(-1, -1), Vector2(1, 1));
    EXPECT_TRUE(box.contains(Vector2::Zero));
    box.clear();
    EXPECT_EQ(box.mValid, 0);
    EXPECT_FALSE(box.contains(Vector2::Zero));
    EXPECT_FALSE(AABB().contains(Vector2::Zero));

    // The old corners must not leak in here: merging with them would leave a minimum of (-1, -1)
    // instead of (2, 3).
    box.expandToInclude(Vector2(2, 3));
    EXPECT_EQ(box.mValid, 1);
    EXPECT_EQ(box.mMin, Vector2(2, 3));
    EXPECT_EQ(box.mMax, Vector2(2, 3));
    EXPECT_TRUE(box.contains(Vector2(2, 3)));
    EXPECT_FALSE(box.contains(Vector2(2, 3.001f)));
    EXPECT_FALSE(box.contains(Vector2(1.999f, 3)));
}

TEST(AABB, GrowsPerAxisAndKeepsEdgesInside)
{
    AABB box;
    for (const Vector2& p : {Vector2(1, 1), Vector2(-1, 5), Vector2(3, -2), Vector2(0, 0)})
    {
        box.expandToInclude(p);
    }
    // No single point supplies a corner: the minimum takes x from (-1, 5) and y from (3, -2).
    EXPECT_EQ(box.mMin, Vector2(-1, -2));
    EXPECT_EQ(box.mMax, Vector2(3, 5));
    EXPECT_EQ(box.getCenter(), Vector2(1, 1.5f));

    struct Case
    {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{-1, -2}, true},    {{3, 5}, true},       {{3, 0}, true},    {{0, 5}, true},
        {{3.01f, 0}, false}, {{0, -2.01f}, false}, {{-5, 10}, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(box.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }

    // The other box's corners are taken whatever its flag says.
    AABB other;
    other.clear();
    AABB grown(Vector2(1, 1), Vector2(2, 2));
    // The cleared corners sit at the origin, so they pull the minimum from (1, 1) to (0, 0) while
    // the maximum stays.
    grown.expandToInclude(other);
    EXPECT_EQ(grown.mMin, Vector2::Zero);
    EXPECT_EQ(grown.mMax, Vector2(2, 2));
}

TEST(AABB, Intersects)
{
    const AABB unit(Vector2(0, 0), Vector2(1, 1));
    struct Case
    {
        const char* name;
        AABB other;
        bool expected;
    };
    const Case cases[] = {
        {"overlap", AABB(Vector2(0.5f, 0.5f), Vector2(2, 2)), true},
        {"shared edge", AABB(Vector2(1, 0), Vector2(2, 1)), true},
        {"shared corner", AABB(Vector2(1, 1), Vector2(2, 2)), true},
        {"inside", AABB(Vector2(0.25f, 0.25f), Vector2(0.5f, 0.5f)), true},
        {"apart on x", AABB(Vector2(1.1f, 0), Vector2(2, 1)), false},
        {"apart on y only", AABB(Vector2(0, -3), Vector2(1, -0.1f)), false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(unit.intersects(c.other), c.expected) << c.name;
        // Overlap has to be symmetric, so each pair is also asked the other way round.
        EXPECT_EQ(c.other.intersects(unit), c.expected) << c.name;
    }
}

} // namespace
