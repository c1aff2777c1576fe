// The floating soft body on its own: the forces of one update (gravity,
// buoyancy from contact weight), springs from properties, the angle derived
// from the points, the fluid contact's separation and impulse, and staying
// finite under extreme settings.

#include "FloaterTestSupport.h"

#include "../WorldFrameSupport.h"
#include "../WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace FloaterTest;
using OndrelConstants::PhysicsUpdateRate;

// Mean displacement of the points over one update, from rest.
Vector2 meanStep(Floater& body)
{
    std::vector<Vector2> before;
    for (int i = 0; i < body.pointCount(); ++i)
    {
        before.push_back(body.point(i).position);
    }
    body.update(PhysicsUpdateRate);
    Vector2 sum;
    for (int i = 0; i < body.pointCount(); ++i)
    {
        sum += body.point(i).position - before[size_t(i)];
    }
    return sum / float(body.pointCount());
}

TEST(Floater, LoadingMakesOnePointPerVertexAndEdgeSprings)
{
    std::unique_ptr<Floater> body(makeFloater(Vector2(3, 4), 2.0f, props({{"PointMass", "0.5"}})));
    EXPECT_EQ(body->mType, IOT_FLOATER);
    EXPECT_FLOAT_EQ(body->mGravityScale, 2.0f);
    ASSERT_EQ(body->pointCount(), 8);
    ASSERT_EQ(body->mSprings.size(), 8u);
    const float side = 2.0f * 2.0f * std::sin(0.392699f); // chord of the octagon
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(body->mSprings[size_t(i)].mPointA, i);
        EXPECT_EQ(body->mSprings[size_t(i)].mPointB, (i + 1) % 8);
        EXPECT_NEAR(body->mSprings[size_t(i)].mRestLength, side, 1e-4f);
        EXPECT_FLOAT_EQ(body->point(i).mass, 0.5f);
        EXPECT_NEAR((body->point(i).position - body->mWorldShapes[0][size_t(i)]).length(), 0.0f, 1e-5f);
    }
}

// Weight of the contacts gathered before an update -> mean acceleration of
// a point of mass 1: gravity 20 down, lift 80 x (weight - 1.3) once the
// weight passes 1.3.
TEST(Floater, GravityAndBuoyancyOfOneUpdate)
{
    struct Case
    {
        float weight;
        float acceleration;
    };
    const Case cases[] = {
        {0.0f, -20.0f},                  // no contact
        {0.99f, -20.0f},                 // three sideways contacts lift nothing
        {1.32f, -20.0f + 80.0f * 0.02f}, // a fourth one starts to
        {2.0f, -20.0f + 56.0f},          // two pressing straight up
        {1e12f, -20.0f + 1e9f},          // the lift is capped
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Floater> body(makeFloater(Vector2(0, 0)));
        body->mBuoyancyContact = c.weight;
        const Vector2 step = meanStep(*body);
        const float expected = c.acceleration * PhysicsUpdateRate * PhysicsUpdateRate;
        // Shape matching adds a little noise from the derived angle.
        EXPECT_NEAR(step.y, expected, 2e-4f + std::fabs(expected) * 1e-3f) << "weight " << c.weight;
        EXPECT_NEAR(step.x, 0.0f, 2e-4f) << "weight " << c.weight;
        EXPECT_FLOAT_EQ(body->mBuoyancyContact, 0.0f);
    }
}

TEST(Floater, InternalSpringsAreReadOnceAndOutOfRangeOnesAreLeftOut)
{
    std::unique_ptr<Floater> body(
        makeFloater(Vector2(0, 0), 2.0f, props({{"InternalSpring0", "0 4 500 2"}, {"InternalSpring1", "1 5 400 1"}})));
    ASSERT_EQ(body->mSprings.size(), 10u);
    EXPECT_EQ(body->mInternalSpringCount, 2);
    EXPECT_EQ(body->mSprings[0].mPointB, 4);
    EXPECT_FLOAT_EQ(body->mSprings[0].mSpringK, 500.0f);
    EXPECT_NEAR(body->mSprings[0].mRestLength, 4.0f, 1e-4f);

    // The level gives the same keys again, one of them changed: the springs
    // are replaced, not appended.
    body->setProperties(props({{"InternalSpring1", "2 6 300 1"}, {"InternalSpring0", "0 4 500 2"}}));
    ASSERT_EQ(body->mSprings.size(), 10u);
    EXPECT_EQ(body->mSprings[1].mPointA, 2);
    EXPECT_NEAR(body->mSprings[1].mRestLength, 4.0f, 1e-4f);

    // Text that is not a spring is refused, and so is a spring naming a
    // point the body does not have; the edge springs stay.
    std::unique_ptr<Floater> odd(
        makeFloater(Vector2(0, 0), 2.0f, props({{"InternalSpring0", "0 99 500 1"}, {"InternalSpring1", "soft"}})));
    EXPECT_EQ(odd->mInternalSpringCount, 0);
    EXPECT_EQ(odd->mSprings.size(), 8u);
    for (int i = 0; i < 60; ++i)
    {
        odd->update(PhysicsUpdateRate);
    }
    EXPECT_TRUE(bodyFinite(*odd));
}

// A body whose points stand rotated by an angle derives that angle and its
// centroid as position.
TEST(Floater, PositionAndAngleComeFromThePoints)
{
    for (const float angle : {0.0f, 0.5f, -1.2f, 3.1f, -3.1f})
    {
        std::unique_ptr<Floater> body(makeFloater(Vector2(0, 0)));
        const Vector2 centre(5.0f, -2.0f);
        for (int i = 0; i < body->pointCount(); ++i)
        {
            body->point(i).position = centre + Kestovar::Node::rotate(body->mLocalShapes[0][size_t(i)], angle);
        }
        body->_updateGlobalShape(false);
        EXPECT_NEAR(body->getWorldPosition().x, 5.0f, 1e-4f);
        EXPECT_NEAR(body->getWorldPosition().y, -2.0f, 1e-4f);
        EXPECT_NEAR(body->getLocalAngle(), angle, 2e-3f) << angle;
        // The rest shape follows the derived placement.
        EXPECT_NEAR((body->mShapeTargets[3] - body->point(3).position).length(), 0.0f, 1e-2f) << angle;
    }
}

// Extreme stiffness, masses and lift: the body stays finite and no point
// moves further than the step limit.
TEST(Floater, ExtremeSettingsStayFinite)
{
    const PropertyList settings[] = {
        props({{"ShapeMatchingK", "1e30"}, {"EdgeSpringK", "1e30"}}),
        props({{"PointMass", "0"}, {"BuoyancyScalar", "1e30"}}),
        props({{"PointMass", "1e-30"}, {"EdgeSpringDamping", "1e20"}}),
    };
    for (const PropertyList& list : settings)
    {
        std::unique_ptr<Floater> body(makeFloater(Vector2(0, 0), 2.0f, list));
        body->mBuoyancyContact = 1e30f;
        body->point(2).position += Vector2(3.0f, 1.0f);
        for (int i = 0; i < 600; ++i)
        {
            body->update(PhysicsUpdateRate);
            for (int p = 0; p < body->pointCount(); ++p)
            {
                const Vector2 step = body->point(p).position - body->point(p).previousPosition;
                ASSERT_LE(step.length(), Floater::MAX_POINT_STEP * 1.001f);
            }
            ASSERT_TRUE(bodyFinite(*body)) << "update " << i;
        }
    }
}

class FloaterContact : public WorldTest::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        reset();
    }
    void reset()
    {
        mWorld = load(WorldTest::emptyMap(40, 40));
        mBody.reset(makeFloater(Vector2(16, 16), 2.0f));
    }

    // A water particle (mass 1) at `at` that moved by `motion` in its last step.
    ParticleDescription water(const Vector2& at, const Vector2& motion)
    {
        const int slot = WorldTest::addParticle(*mWorld, OndrelConstants::FT_WATER, at);
        WorldTest::particle(*mWorld, OndrelConstants::FT_WATER, slot).previousPosition = at - motion;
        return mWorld->mFluids->makeHandle(OndrelConstants::FT_WATER, slot);
    }
    Kestovar::FluidParticle& of(const ParticleDescription& handle)
    {
        return WorldTest::particle(*mWorld, handle.mFluidType, handle.mParticleIndex);
    }
    Vector2 motion(int point) { return mBody->point(point).position - mBody->point(point).previousPosition; }

    std::unique_ptr<World> mWorld;
    std::unique_ptr<Floater> mBody;
};

// The bottom edge (points 3 and 4, facing straight down) met in its middle
// by a particle 0.1 inside, moving up into it by 0.3 per step.
TEST_F(FloaterContact, SeparationAndImpulseBySharesOfMass)
{
    struct Case
    {
        float pointMass;
        float particleMoves;  // along the edge normal (down)
        float edgePointMoves; // each point, up
        float impulse;        // jn = 1.2 x 0.3 / (1/mP + 1/mE)
    };
    const Case cases[] = {
        {1.0f, 0.1f * 2.0f / 3.0f, 0.1f / 3.0f * 0.5f, 1.2f * 0.3f / 1.5f},
        // Points of mass 0 never move: the particle takes the depth + 0.001.
        {0.0f, 0.101f, 0.0f, 1.2f * 0.3f},
    };
    for (const Case& c : cases)
    {
        reset();
        for (int i = 0; i < mBody->pointCount(); ++i)
        {
            mBody->point(i).mass = c.pointMass;
        }
        const Vector2 a = mBody->point(3).position;
        const Vector2 b = mBody->point(4).position;
        const Vector2 inside = (a + b) * 0.5f + Vector2(0.0f, 0.1f);
        const ParticleDescription handle = water(inside, Vector2(0.0f, 0.3f));
        bool consume = true;
        int shape = -1;
        ASSERT_TRUE(mBody->contains(inside, shape));
        mBody->particleHasCollided(mWorld->mFluids.get(), handle, shape, consume);
        EXPECT_FALSE(consume);
        EXPECT_FLOAT_EQ(mBody->mBuoyancyContact, 1.0f); // a downward-facing edge
        const Kestovar::FluidParticle& p = of(handle);
        EXPECT_NEAR(p.position.y, inside.y - c.particleMoves, 1e-5f) << c.pointMass;
        EXPECT_NEAR(mBody->point(3).position.y, a.y + c.edgePointMoves, 1e-5f) << c.pointMass;
        EXPECT_NEAR(mBody->point(4).position.y, b.y + c.edgePointMoves, 1e-5f) << c.pointMass;
        EXPECT_NEAR((p.position - p.previousPosition).y, 0.3f - c.particleMoves - c.impulse, 1e-5f) << c.pointMass;
        const float edgeImpulse = c.pointMass != 0.0f ? c.impulse : 0.0f;
        EXPECT_NEAR(motion(3).y, c.edgePointMoves + edgeImpulse, 1e-5f) << c.pointMass;
    }
}

TEST_F(FloaterContact, ParticleLeavingIsSeparatedWithoutImpulseAndSideContactsWeighLess)
{
    // Moving away (down) out of the bottom edge.
    const Vector2 inside = (mBody->point(3).position + mBody->point(4).position) * 0.5f + Vector2(0.0f, 0.1f);
    const ParticleDescription handle = water(inside, Vector2(0.0f, -0.2f));
    bool consume = false;
    mBody->particleHasCollided(mWorld->mFluids.get(), handle, 0, consume);
    const Kestovar::FluidParticle& p = of(handle);
    EXPECT_NEAR((p.position - p.previousPosition).y, -0.2f - 0.1f * 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(motion(3).y, 0.1f / 6.0f, 1e-5f);

    // The left edge (points 5 and 6) faces sideways: 0.33 of weight.
    mBody->mBuoyancyContact = 0.0f;
    const Vector2 side = (mBody->point(5).position + mBody->point(6).position) * 0.5f + Vector2(0.05f, 0.0f);
    mBody->particleHasCollided(mWorld->mFluids.get(), water(side, Vector2(0.1f, 0.0f)), 0, consume);
    EXPECT_FLOAT_EQ(mBody->mBuoyancyContact, 0.33f);

    // A body marked for removal ignores contacts.
    mBody->mRemoveMe = true;
    mBody->mBuoyancyContact = 0.0f;
    mBody->particleHasCollided(mWorld->mFluids.get(), water(side, Vector2(0.1f, 0.0f)), 0, consume);
    EXPECT_FLOAT_EQ(mBody->mBuoyancyContact, 0.0f);
}

TEST(Floater, CollidesWithAllButCollectiblesAndStillGoalItems)
{
    std::unique_ptr<Floater> body(makeFloater(Vector2(0, 0)));
    for (int type : {IOT_PLAIN, IOT_SPOUT, IOT_BOMB, IOT_SWITCH, IOT_FLOATER, IOT_WATER_BALLOON, IOT_FAN})
    {
        InteractiveObject other;
        other.mType = type;
        EXPECT_TRUE(body->shouldCollideWithInteractiveObject(&other)) << type;
    }
    for (int type : {IOT_COLLECTIBLE, IOT_STAR_SEED})
    {
        InteractiveObject other;
        other.mType = type;
        EXPECT_FALSE(body->shouldCollideWithInteractiveObject(&other)) << type;
    }
}

} // namespace
