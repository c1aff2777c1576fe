// Shapes: keeping the world polygons in step with the node, the geometric
// queries, and the default contact that puts a particle back on the surface.

#include "ObjectTestSupport.h"

#include "../FluidTestSupport.h"

#include "Graphics/Sprite.h"

#include <cmath>

namespace
{

using namespace ObjectTest;

// Builds objects from plain polygons and checks their world polygons and bounds, the point, ray
// and overlap queries, and the contact that moves a fluid particle. The helper below sets the
// local polygons and then updates, so the queries have world polygons to work on. Queries name a
// polygon by its index in the list. In the contact tests a particle's velocity is its position
// minus its previous position. This square winds clockwise, which decides which way its normals
// point.
const std::vector<Vector2> kUnitSquare{Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};

// An object at `position` with the given local polygons.
std::unique_ptr<InteractiveObject> shaped(std::vector<std::vector<Vector2>> shapes,
                                          const Vector2& position = Vector2::Zero, float angle = 0.0f,
                                          const Vector2& scale = Vector2::One)
{
    auto object = std::make_unique<InteractiveObject>(position, angle, scale);
    object->mLocalShapes = std::move(shapes);
    object->updateShapes();
    return object;
}

class ObjectShapesTest : public Kestovar::Testing::QuietLogs
{
};

TEST_F(ObjectShapesTest, WindingTestOnTheUnitSquare)
{
    struct Case
    {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {Vector2(0.5f, 0.5f), true},  {Vector2(1.0f, 0.5f), false}, // right edge: outside
        {Vector2(0.0f, 0.5f), true},                                // left edge: inside
        {Vector2(0.5f, 0.0f), true},  {Vector2(0.5f, 1.0f), false}, // bottom in, top out
        {Vector2(1.5f, 0.5f), false}, {Vector2(-0.1f, 0.5f), false}, {Vector2(0.5f, -0.1f), false},
    };
    std::vector<Vector2> anticlockwise(kUnitSquare.rbegin(), kUnitSquare.rend());
    // Reversing the points must not change a result: left and bottom edges belong to the square,
    // right and top edges do not, whichever way it winds.
    for (const auto& square : {kUnitSquare, anticlockwise})
    {
        auto object = shaped({{}, square});
        for (const Case& c : cases)
        {
            // Starts at a value that neither outcome gives, so the check shows that the index is
            // written on a miss too (-1). The square is index 1, after the empty polygon.
            int shape = -7;
            EXPECT_EQ(object->contains(c.point, shape), c.inside) << c.point.x << " " << c.point.y;
            EXPECT_EQ(shape, c.inside ? 1 : -1);
            EXPECT_FALSE(object->shapeContains(c.point, 0)); // the empty polygon holds nothing
        }
    }
}

TEST_F(ObjectShapesTest, WorldShapesFollowTheNodeAndItsParent)
{
    // Corner 2 is (1, 1): scaled to (2, 3), turned to (-3, 2), then placed at (10, 5) to give (7,
    // 7).
    auto object = shaped({kUnitSquare}, Vector2(10, 5), PI / 2.0f, Vector2(2, 3));
    // Scaled, turned a quarter, then placed.
    EXPECT_NEAR(object->mWorldShapes[0][2].x, 7.0f, 1e-5f);
    EXPECT_NEAR(object->mWorldShapes[0][2].y, 7.0f, 1e-5f);
    EXPECT_NEAR(object->mBounds.mMin.x, 7.0f, 1e-5f);
    EXPECT_NEAR(object->mBounds.mMax.y, 7.0f, 1e-5f);

    // A parent that moves carries the child's shapes along at its next update.
    Kestovar::Node parent;
    auto child = shaped({kUnitSquare});
    parent.addChild(child.get());
    child->update(1.0f / 60.0f);
    parent.setLocalPosition(Vector2(4, 0));
    // This read may refresh the child's position before the update does, so the update must not
    // count on being the first to notice that the parent moved.
    child->getWorldPosition(); // someone reads the world position first
    child->update(1.0f / 60.0f);
    EXPECT_EQ(child->mWorldShapes[0][0], Vector2(4, 0));
    parent.removeChild(child.get());
}

TEST_F(ObjectShapesTest, WithoutPolygonsTheBoundsAreTheSprites)
{
    InteractiveObject object(Vector2(1, 1));
    auto* sprite = new Kestovar::Sprite("s", Vector2::Zero, 0.0f, Vector2::One, 0);
    object.addSprite(sprite, Vector2(2, 0), 0.0f, Vector2(1, 1), true, "test");
    object._updateGlobalShape(true);
    // A sprite without a frame has no size: its bounds are its centre.
    EXPECT_EQ(object.mBounds.mMin, Vector2(3, 1));
    EXPECT_EQ(object.mBounds.mMax, Vector2(3, 1));
    Vector2 closest;
    Vector2 normal;
    // 1000 is the answer when there is no edge to measure, so a caller has to check the distance
    // before it uses the point.
    EXPECT_EQ(object.getClosestPoint(Vector2(0, 0), closest, normal), 1000.0f);
    EXPECT_EQ(closest, Vector2::Zero);
}

TEST_F(ObjectShapesTest, ClosestPointsAndNormals)
{
    auto object = shaped({kUnitSquare, {}});
    struct Case
    {
        Vector2 point;
        Vector2 closest;
        Vector2 normal;
        float distance;
    };
    // The square winds clockwise, so left normals point out of it.
    const Case cases[] = {
        {Vector2(0.5f, 1.5f), Vector2(0.5f, 1.0f), Vector2(0, 1), 0.5f},
        {Vector2(-2.0f, 0.25f), Vector2(0.0f, 0.25f), Vector2(-1, 0), 2.0f},
        {Vector2(0.5f, 0.9f), Vector2(0.5f, 1.0f), Vector2(0, 1), 0.1f},
        {Vector2(2.0f, 2.0f), Vector2(1.0f, 1.0f), Vector2(0, 1), std::sqrt(2.0f)},
    };
    // The distance is unsigned: (0.5, 0.9) is inside, yet gives 0.1 and the same outward normal as
    // a point above. (2, 2) is nearest to a corner shared by two edges and takes the normal of the
    // top one, which comes first in the list.
    for (const Case& c : cases)
    {
        Vector2 closest;
        Vector2 normal;
        const float distance = object->getClosestPoint(c.point, closest, normal);
        EXPECT_NEAR(distance, c.distance, 1e-5f);
        EXPECT_NEAR((closest - c.closest).length(), 0.0f, 1e-5f);
        EXPECT_EQ(normal, c.normal);
    }
    Vector2 closest;
    Vector2 normal;
    int edge = -1;
    float t = -1.0f;
    EXPECT_EQ(object->getClosestPointOnShape(Vector2(0.5f, 0.5f), 1, closest, normal, edge, t), 1000.0f);
    EXPECT_EQ(edge, -1);
    // Edge 1 runs from (0, 1) to (1, 1), so the point above x = 0.25 lies a quarter of the way
    // along it.
    EXPECT_NEAR(object->getClosestPointOnShape(Vector2(0.25f, 2.0f), 0, closest, normal, edge, t), 1.0f, 1e-6f);
    EXPECT_EQ(edge, 1);
    EXPECT_FLOAT_EQ(t, 0.25f);
    // A corner's normal is the unit vector midway between its two edge normals, here (-1, 0) and
    // (0, -1).
    const Vector2 corner = object->getShapePointNormal(0, 0);
    EXPECT_NEAR(corner.x, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(corner.y, -std::sqrt(0.5f), 1e-6f);
}

TEST_F(ObjectShapesTest, RaysAndOverlaps)
{
    auto a = shaped({kUnitSquare}, Vector2(2, 0));
    float distance = 0.0f;
    Vector2 point;
    EXPECT_TRUE(a->rayIntersect(Vector2(0, 0.5f), Vector2(5, 0.5f), distance, point));
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_EQ(point, Vector2(2, 0.5f));
    // A miss still fills both outputs, with the ray's end and its full length.
    EXPECT_FALSE(a->rayIntersect(Vector2(0, 2), Vector2(5, 2), distance, point));
    EXPECT_EQ(point, Vector2(5, 2));
    EXPECT_FLOAT_EQ(distance, 5.0f);

    auto b = shaped({kUnitSquare}, Vector2(2.5f, 0.5f));
    auto c = shaped({kUnitSquare}, Vector2(4, 0));
    EXPECT_TRUE(a->intersects(b.get()));
    EXPECT_TRUE(b->intersects(a.get()));
    EXPECT_FALSE(a->intersects(c.get()));
}

class ObjectContactTest : public Kestovar::Testing::QuietLogs
{
protected:
    ObjectContactTest() : mFluids(FluidTest::makeFluids()) {}

    // A water particle at `position` that moved by `velocity` in its last step.
    ParticleDescription water(const Vector2& position, const Vector2& velocity)
    {
        const int slot = FluidTest::add(*mFluids, OndrelConstants::FT_WATER, position);
        particle(slot).previousPosition = position - velocity;
        return mFluids->makeHandle(OndrelConstants::FT_WATER, slot);
    }
    Kestovar::FluidParticle& particle(int slot)
    {
        return FluidTest::particle(*mFluids, OndrelConstants::FT_WATER, slot);
    }
    Vector2 velocity(const ParticleDescription& p)
    {
        return particle(p.mParticleIndex).position - particle(p.mParticleIndex).previousPosition;
    }

    std::unique_ptr<Fluids> mFluids;
    // A 4 x 2 block whose top edge is y = 6.
    std::unique_ptr<InteractiveObject> mBlock = shaped({{Vector2(2, 4), Vector2(2, 6), Vector2(6, 6), Vector2(6, 4)}});
};

TEST_F(ObjectContactTest, AParticleThatEntersLeavesWithItsSidewaysSpeedAndAWeakBounce)
{
    struct Case
    {
        Vector2 velocity;
        Vector2 after;
    };
    const Case cases[] = {
        {Vector2(0, -1), Vector2(0, 0.05f)},
        {Vector2(0.3f, -1), Vector2(0.3f, 0.05f)},
        {Vector2(-0.5f, -0.2f), Vector2(-0.5f, 0.01f)},
    };
    for (const Case& c : cases)
    {
        const ParticleDescription p = water(Vector2(4, 5.9f), c.velocity);
        bool consume = true;
        // The particle sits 0.1 below the top edge and is moved up onto it. Its sideways speed is
        // kept, while the speed into the surface is turned round and cut to 5 percent: -1 becomes
        // 0.05 and -0.2 becomes 0.01.
        mBlock->particleHasCollided(mFluids.get(), p, 0, consume);
        EXPECT_FALSE(consume);
        EXPECT_NEAR((particle(p.mParticleIndex).position - Vector2(4, 6)).length(), 0.0f, 1e-5f);
        EXPECT_NEAR(velocity(p).x, c.after.x, 1e-5f);
        EXPECT_NEAR(velocity(p).y, c.after.y, 1e-5f);
        mFluids->removeParticle(p);
    }
}

TEST_F(ObjectContactTest, AParticleMovingOutIsPutOnTheSurfaceAndKeepsItsPreviousPosition)
{
    const ParticleDescription p = water(Vector2(4, 5.9f), Vector2(0.2f, 0.5f));
    const Vector2 previous = particle(p.mParticleIndex).previousPosition;
    bool consume = true;
    mBlock->particleHasCollided(mFluids.get(), p, 0, consume);
    EXPECT_NEAR((particle(p.mParticleIndex).position - Vector2(4, 6)).length(), 0.0f, 1e-5f);
    // With the old position left at (3.8, 5.4) and the new one at (4, 6), the implied step grows
    // from (0.2, 0.5) to (0.2, 0.6); no bounce is applied.
    EXPECT_EQ(particle(p.mParticleIndex).previousPosition, previous);

    // A handle whose particle is gone changes nothing.
    mFluids->removeParticle(p);
    const ParticleDescription q = water(Vector2(4, 5.5f), Vector2(0, -1));
    ParticleDescription stale = p;
    stale.mParticleIndex = q.mParticleIndex;
    // The handle now names q's slot with a serial that is sure to differ from q's, even if both
    // particles got the same one.
    stale.mSerial = p.mSerial == q.mSerial ? p.mSerial + 1 : p.mSerial;
    mBlock->particleHasCollided(mFluids.get(), stale, 0, consume);
    // The point is inside the block, so a handle that matched would have moved it; the wrong
    // serial keeps it in place.
    EXPECT_EQ(particle(q.mParticleIndex).position, Vector2(4, 5.5f));
}

} // namespace
