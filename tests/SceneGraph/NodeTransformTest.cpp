/*
 * Checks how a node combines its own position, scale and angle with its parent's, and when the
 * result is computed afresh. A node without a parent reports its local values. World values are
 * cached behind dirty flags, so some tests read a value, change something and read again to see
 * whether the flag was set. The last test sends points through a transform and back, and covers
 * scales that have no inverse.
 */
#include "SceneGraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestovar;

namespace
{

constexpr float kHalfPi = 1.5707963267948966f;

// Compares each component with a tolerance, for results that pass through sine and cosine and miss
// the exact value slightly.
void expectNear(const Vector2& actual, const Vector2& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(NodeTransform, DetachedNodeReportsItsLocalValues)
{
    Node node("n", -1);
    EXPECT_EQ(node.getWorldPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(node.getWorldScale(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(node.getWorldAngle(), 0.0f);

    node.setLocalPosition({3.0f, -2.0f});
    node.setLocalScale({2.0f, 0.5f});
    node.setLocalAngle(1.25f);
    EXPECT_EQ(node.getWorldPosition(), Vector2(3.0f, -2.0f));
    EXPECT_EQ(node.getWorldScale(), Vector2(2.0f, 0.5f));
    EXPECT_EQ(node.getWorldAngle(), 1.25f);

    node.applyPositionOffset({1.0f, 1.0f});
    // The scale offset is added, not multiplied: (2, 0.5) plus (1, 0.5) gives (3, 1).
    node.applyScaleOffset({1.0f, 0.5f});
    node.applyAngleOffset(0.25f);
    EXPECT_EQ(node.getWorldPosition(), Vector2(4.0f, -1.0f));
    EXPECT_EQ(node.getWorldScale(), Vector2(3.0f, 1.0f));
    EXPECT_EQ(node.getWorldAngle(), 1.5f);
}

TEST(NodeTransform, ChildOfAScaledRotatedParent)
{
    Node parent("parent", -1), child("child", -1);
    parent.addChild(&child);
    parent.setLocalPosition({10.0f, 0.0f});
    parent.setLocalScale({2.0f, 2.0f});
    parent.setLocalAngle(kHalfPi);
    child.setLocalPosition({1.0f, 0.0f});
    child.setLocalScale({1.5f, 0.5f});
    child.setLocalAngle(0.25f);

    // Scale comes first, then rotation, then translation: (1, 0) doubles to (2, 0), a quarter turn
    // makes it (0, 2), and adding (10, 0) gives (10, 2).
    expectNear(child.getWorldPosition(), {10.0f, 2.0f});
    EXPECT_EQ(child.getWorldScale(), Vector2(3.0f, 1.0f));
    EXPECT_FLOAT_EQ(child.getWorldAngle(), kHalfPi + 0.25f);
    // The parent's own scale and angle do not move the parent.
    EXPECT_EQ(parent.getWorldPosition(), Vector2(10.0f, 0.0f));
}

TEST(NodeTransform, EachSetterInvalidatesWhatItChanges)
{
    // grandparent -> parent -> child, each one unit along x from the last.
    Node grandparent("gp", -1), parent("p", -1), child("c", -1);
    grandparent.addChild(&parent);
    parent.addChild(&child);
    parent.setLocalPosition({1.0f, 0.0f});
    child.setLocalPosition({1.0f, 0.0f});
    expectNear(child.getWorldPosition(), {2.0f, 0.0f});

    struct Case
    {
        const char* what;
        // Every change is made to the parent, so the child's caches must be marked through the
        // link and not by the child's own setters.
        void (*change)(Node& parent);
        Vector2 parentPosition;
        Vector2 childPosition;
        Vector2 childScale;
        float childAngle;
    };
    const Case cases[] = {
        {"position",
         [](Node& p) {
             p.setLocalPosition({1.0f, 5.0f});
         },
         {1, 5},
         {2, 5},
         {1, 1},
         0.0f},
        {"position offset",
         [](Node& p) {
             p.applyPositionOffset({0.0f, 5.0f});
         },
         {1, 5},
         {2, 5},
         {1, 1},
         0.0f},
        {"scale",
         [](Node& p) {
             // The child's local offset of 1 is stretched to 3 and added to the parent's x of 1,
             // hence the 4 below.
             p.setLocalScale({3.0f, 2.0f});
         },
         {1, 0},
         {4, 0},
         {3, 2},
         0.0f},
        {"scale offset",
         [](Node& p) {
             p.applyScaleOffset({2.0f, 1.0f});
         },
         {1, 0},
         {4, 0},
         {3, 2},
         0.0f},
        {"angle", [](Node& p) { p.setLocalAngle(kHalfPi); }, {1, 0}, {1, 1}, {1, 1}, kHalfPi},
        {"angle offset", [](Node& p) { p.applyAngleOffset(kHalfPi); }, {1, 0}, {1, 1}, {1, 1}, kHalfPi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share these nodes, so the parent returns to its starting transform first;
        // otherwise one case's offset would add to the next.
        parent.setLocalPosition({1.0f, 0.0f});
        parent.setLocalScale({1.0f, 1.0f});
        parent.setLocalAngle(0.0f);
        // Read every cache so the change has to invalidate it.
        parent.getWorldPosition();
        child.getWorldPosition();
        child.getWorldScale();
        child.getWorldAngle();

        c.change(parent);
        expectNear(parent.getWorldPosition(), c.parentPosition);
        expectNear(child.getWorldPosition(), c.childPosition);
        expectNear(child.getWorldScale(), c.childScale);
        EXPECT_NEAR(child.getWorldAngle(), c.childAngle, 1e-6f);
    }
}

TEST(NodeTransform, RelinkingKeepsCachesUntilASetterMarksThem)
{
    Node parent("p", -1), child("c", -1);
    parent.setLocalPosition({5.0f, 5.0f});
    child.setLocalPosition({1.0f, 0.0f});
    EXPECT_EQ(child.getWorldPosition(), Vector2(1.0f, 0.0f));
    parent.addChild(&child);
    EXPECT_EQ(child.getWorldPosition(), Vector2(1.0f, 0.0f)) << "linking does not touch caches";
    // The value is the same as before, yet the setter still marks the cache, and the new parent's
    // (5, 5) is now added.
    child.setLocalPosition({1.0f, 0.0f});
    EXPECT_EQ(child.getWorldPosition(), Vector2(6.0f, 5.0f));

    parent.setWorldPosDirty(false);
    // This marks the child's position as stale and the next line takes the mark away, so the old
    // value is read. Once marked again, x becomes 5 + 1 * 2 = 7.
    parent.setLocalScale({2.0f, 2.0f});
    child.setWorldPosDirty(false);
    EXPECT_EQ(child.getWorldPosition(), Vector2(6.0f, 5.0f)) << "an explicit false clears the flag";
    child.setWorldPosDirty(true);
    EXPECT_EQ(child.getWorldPosition(), Vector2(7.0f, 5.0f));
}

TEST(NodeTransform, PointAndVectorTransformsRoundTrip)
{
    Node parent("p", -1), node("n", -1);
    parent.addChild(&node);
    parent.setLocalPosition({-4.0f, 7.0f});
    parent.setLocalAngle(0.6f);
    parent.setLocalScale({1.5f, 1.5f});
    node.setLocalPosition({2.0f, 3.0f});
    node.setLocalScale({2.0f, 0.5f}); // unequal scales under a rotation
    node.setLocalAngle(-1.1f);

    const Vector2 worldScale = node.getWorldScale();
    const float worldAngle = node.getWorldAngle();
    const Vector2 direction(1.0f, 2.0f);
    // World scale is (3, 0.75) and world angle 0.6 - 1.1 = -0.5. A vector is scaled, then rotated;
    // only a point also gets the position.
    const Vector2 expectedVector = Node::rotate(direction * worldScale, worldAngle);
    expectNear(node.transformVector(direction), expectedVector);
    expectNear(node.transformPoint(direction), expectedVector + node.getWorldPosition());

    for (const Vector2 p : {Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(-3.5f, 2.25f), Vector2(10.0f, -8.0f)})
    {
        // The tolerance is wider because rounding from both directions adds up, on values as large
        // as 10 * 3 = 30.
        expectNear(node.inverseTransformPoint(node.transformPoint(p)), p, 1e-4f);
    }

    struct Degenerate
    {
        Vector2 scale;
    };
    for (const Degenerate d : {Degenerate{{0.0f, 1.0f}}, Degenerate{{1.0f, 0.0f}}, Degenerate{{0.00001f, 1.0f}}})
    {
        // Dividing by the parent's 1.5 makes the world scale come out as listed. A zero on either
        // axis, or an x as small as 0.00001, yields the zero vector instead of a division by
        // almost nothing.
        node.setLocalScale(d.scale / Vector2(1.5f, 1.5f));
        EXPECT_EQ(node.inverseTransformPoint({3.0f, 4.0f}), Vector2(0.0f, 0.0f));
    }
}

} // namespace
