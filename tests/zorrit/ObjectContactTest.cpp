// Fluid contact, touches and geometry of the sibling object base.

#include "ObjectTestSupport.h"

#include "Fluids/Fluids.h"

#include "Graphics/Particles/BaseParticle.h"

namespace ZorritObjectContact
{

using namespace ZorritObjectTest;

// A 4 x 4 square at the origin (clockwise, y up) in a small fluid box.
class ZorritObjectContactTest : public ::testing::Test
{
protected:
    ZorritObjectContactTest() : mFluids(40, Kestovar::AABB(Vector2(-20.0f, -20.0f), Vector2(20.0f, 20.0f)))
    {
        mObject.mShapes = {{Vector2(-2, -2), Vector2(-2, 2), Vector2(2, 2), Vector2(2, -2)}};
        mObject.updateShapes();
    }

    // A water particle at `position` that was at `previous` a step ago.
    ParticleDescription add(const Vector2& position, const Vector2& previous)
    {
        const int slot = mFluids.addParticle(ZC::FT_WATER, 1.0f, position, previous, 0.0f);
        return mFluids.makeHandle(ZC::FT_WATER, slot);
    }
    Kestovar::FluidParticle& particle(const ParticleDescription& p)
    {
        return mFluids.getParticlesForFluid(p.mFluidType)->mParticles[size_t(p.mParticleIndex)];
    }

    Fluids mFluids;
    InteractiveObject mObject;
};

// Moving into the top edge, a particle keeps its tangential motion and 5 %
// of the rebound; moving away, it is only put on the surface.
TEST_F(ZorritObjectContactTest, ParticlesBounceWeaklyOffTheSurface)
{
    struct Case
    {
        const char* name;
        Vector2 position, previous;
        Vector2 expectedPrevious;
    };
    const Case cases[] = {
        {"moving in", Vector2(0.5f, 1.8f), Vector2(0.2f, 2.3f), Vector2(0.2f, 1.975f)},
        {"moving away", Vector2(0.5f, 1.8f), Vector2(0.5f, 1.5f), Vector2(0.5f, 1.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ParticleDescription p = add(c.position, c.previous);
        int shape = -1;
        ASSERT_TRUE(mObject.contains(c.position, shape));
        bool consume = true;
        mObject.particleHasCollided(&mFluids, p, shape, consume);
        EXPECT_FALSE(consume);
        EXPECT_NEAR(particle(p).position.x, 0.5f, 1e-6f);
        EXPECT_NEAR(particle(p).position.y, 2.0f, 1e-6f);
        EXPECT_NEAR(particle(p).previousPosition.x, c.expectedPrevious.x, 1e-6f);
        EXPECT_NEAR(particle(p).previousPosition.y, c.expectedPrevious.y, 1e-6f);
    }
}

// A particle touching the solid square of a vacuum object while inside the
// cone is pulled even with the vacuum off.
TEST_F(ZorritObjectContactTest, TheConeReachesParticlesTouchingTheSolidShape)
{
    mObject.setProperties(props({{"VacuumForce", "20"}, {"VacuumFriction", "0"}}));
    mObject._buildVaccuum();
    ASSERT_TRUE(mObject.hasVacuum());
    ASSERT_FALSE(mObject.mVacuumOn);
    const ParticleDescription p = add(Vector2(1.9f, 0.5f), Vector2(1.9f, 0.5f));
    bool consume = false;
    mObject.particleHasCollided(&mFluids, p, 0, consume);
    // Pulled back towards the cone's centre at the origin, along -y.
    EXPECT_LT(particle(p).force.y, 0.0f);
}

// The first move of a drag re-anchors the grab and does not move the
// object; later moves pull it towards the finger.
TEST_F(ZorritObjectContactTest, TheFirstDragMoveReAnchorsTheGrab)
{
    mObject.setProperties(props({{"Draggable", "1"}}));
    mObject.handleTouchDown(Vector2(1, 1));
    mObject.handleTouchMoved(Vector2(3, 3), Vector2(1, 1));
    EXPECT_EQ(mObject.mDragOffset, Vector2(3, 3));
    mObject.update(DT);
    EXPECT_EQ(mObject.getWorldPosition(), Vector2::Zero);
    mObject.handleTouchMoved(Vector2(3.5f, 3.5f), Vector2(3, 3));
    EXPECT_EQ(mObject.mDragTarget, Vector2(0.5f, 0.5f));
    mObject.update(DT);
    const Vector2 moved = mObject.getWorldPosition();
    EXPECT_GT(moved.x, 0.0f);
    EXPECT_LE(moved.x, 0.5f);
    EXPECT_FLOAT_EQ(moved.x, moved.y);
    mObject.handleTouchUp(Vector2(3.5f, 3.5f));
    EXPECT_FALSE(mObject.mDragging);
    EXPECT_EQ(mObject.mVelocity, Vector2::Zero);
}

// An object without shapes has nothing to touch or to be near.
TEST(ZorritObjectGeometry, AnObjectWithoutShapesHasNoSurface)
{
    InteractiveObject object;
    int shape = 5;
    EXPECT_FALSE(object.contains(Vector2::Zero, shape));
    EXPECT_EQ(shape, -1);
    Vector2 closest;
    Vector2 normal;
    EXPECT_EQ(object.getClosestPoint(Vector2::Zero, closest, normal), 1000.0f);
    float distance = 0.0f;
    Vector2 hit;
    EXPECT_FALSE(object.rayIntersect(Vector2(-5, 0), Vector2(5, 0), distance, hit, normal, true));
    EXPECT_EQ(hit, Vector2(5, 0));
    EXPECT_EQ(distance, 10.0f);
}

// Ray hits and vertex normals on a square turned a quarter and moved.
TEST(ZorritObjectGeometry, RaysHitTheNearestEdge)
{
    InteractiveObject object(Vector2(10, 0), 90.0f * DEG);
    object.mShapes = {{Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}};
    object.updateShapes();
    float distance = 0.0f;
    Vector2 hit;
    Vector2 normal;
    ASSERT_TRUE(object.rayIntersect(Vector2(0, 0), Vector2(20, 0), distance, hit, normal, true));
    EXPECT_NEAR(distance, 9.0f, 1e-5f);
    EXPECT_NEAR(hit.x, 9.0f, 1e-5f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-5f);
    const Vector2 corner = object.getShapePointNormal(0, 0);
    EXPECT_NEAR(corner.length(), 1.0f, 1e-5f);
}

} // namespace ZorritObjectContact
