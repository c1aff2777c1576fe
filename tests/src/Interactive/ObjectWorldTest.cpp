// An object in a headless world: fluid particles that fall onto its shape
// are pushed back out every step and come to rest on it.

#include "ObjectTestSupport.h"

#include "../WorldTestSupport.h"

#include <cmath>

namespace
{

using namespace ObjectTest;

class ObjectInWorldTest : public WorldTest::WorldFixture
{
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        std::string map;
        for (int y = 0; y < 40; ++y)
        {
            map += std::string(40, '.') + "\n";
        }
        mWorld = load(map);
        mBlock = std::make_unique<InteractiveObject>(mCentre);
        mBlock->mLocalShapes = {{Vector2(-4, -1), Vector2(-4, 1), Vector2(4, 1), Vector2(4, -1)}};
        mBlock->updateShapes();
        mBlock->mWorld = mWorld.get();
        mWorld->mObjects.push_back(mBlock.get());
    }
    void TearDown() override
    {
        mWorld->mObjects.clear();
        WorldFixture::TearDown();
    }

    // The world's particle-object pass: every live particle inside one of
    // an object's shapes is handed to it.
    int objectPass()
    {
        int contacts = 0;
        Fluids& fluids = *mWorld->mFluids;
        for (InteractiveObject* object : mWorld->mObjects)
        {
            for (int type = 0; type < OndrelConstants::NUM_FLUID_TYPES; ++type)
            {
                Kestovar::FluidParticleSet& pool = *fluids.getParticlesForFluid(type);
                for (int slot = 0; slot <= int(pool.mHighestIndex) && !pool.mParticles.empty(); ++slot)
                {
                    const Kestovar::FluidParticle& p = pool.mParticles[size_t(slot)];
                    int shape = -1;
                    if (p.alive && object->mBounds.contains(p.position) && object->contains(p.position, shape))
                    {
                        bool consume = false;
                        object->particleHasCollided(&fluids, fluids.makeHandle(type, slot), shape, consume);
                        EXPECT_FALSE(consume);
                        ++contacts;
                    }
                }
            }
        }
        return contacts;
    }

    // Live water particles, by position.
    std::vector<Vector2> water()
    {
        std::vector<Vector2> out;
        Kestovar::FluidParticleSet& pool = *mWorld->mFluids->getParticlesForFluid(OndrelConstants::FT_WATER);
        for (int slot = 0; slot <= int(pool.mHighestIndex); ++slot)
        {
            if (pool.mParticles[size_t(slot)].alive)
            {
                out.push_back(pool.mParticles[size_t(slot)].position);
            }
        }
        return out;
    }

    std::unique_ptr<World> mWorld;
    const Vector2 mCentre{16.0f, -16.0f};
    std::unique_ptr<InteractiveObject> mBlock;
};

TEST_F(ObjectInWorldTest, ParticlesArePushedOutOfTheShapeAndRestOnIt)
{
    Fluids& fluids = *mWorld->mFluids;
    const float top = mCentre.y + 1.0f;
    // Three columns over the block, apart enough not to press on each
    // other: in each a particle inside the block moving down, and one that
    // falls from above.
    for (float x : {-2.7f, 0.0f, 2.7f})
    {
        const Vector2 inside(mCentre.x + x, mCentre.y + 0.5f);
        fluids.addParticle(OndrelConstants::FT_WATER, 1.0f, inside, inside + Vector2(0.0f, 0.2f), 20.0f, 0.0f);
        fluids.addParticle(OndrelConstants::FT_WATER, 1.0f, Vector2(mCentre.x + x, top + 5.0f), 20.0f);
    }
    ASSERT_EQ(water().size(), 6u);

    // One pass puts the three inside on the top, moving up at a twentieth of
    // their speed into it.
    EXPECT_EQ(objectPass(), 3);
    for (float x : {-2.7f, 0.0f, 2.7f})
    {
        Kestovar::FluidParticleSet& pool = *fluids.getParticlesForFluid(OndrelConstants::FT_WATER);
        bool found = false;
        for (int slot = 0; slot <= int(pool.mHighestIndex); ++slot)
        {
            const Kestovar::FluidParticle& p = pool.mParticles[size_t(slot)];
            if (p.alive && std::fabs(p.position.x - (mCentre.x + x)) < 1e-4f && p.position.y < top + 1.0f)
            {
                found = true;
                EXPECT_NEAR(p.position.y, top, 1e-4f);
                EXPECT_NEAR((p.position - p.previousPosition).y, 0.2f * 0.05f, 1e-5f);
                EXPECT_NEAR((p.position - p.previousPosition).x, 0.0f, 1e-5f);
            }
        }
        EXPECT_TRUE(found) << x;
    }

    int contacts = 0;
    for (int step = 0; step < 180; ++step)
    {
        fluids.update(OndrelConstants::PhysicsUpdateRate);
        contacts += objectPass();
        // After the pass nothing is left inside the block (a particle put on
        // its left edge counts as inside, on the surface).
        for (const Vector2& p : water())
        {
            Vector2 closest;
            Vector2 normal;
            if (mBlock->contains(p))
            {
                EXPECT_LT(mBlock->getClosestPoint(p, closest, normal), 1e-4f) << "step " << step;
            }
        }
    }
    EXPECT_GT(contacts, 100);
    // Nothing fell through or off: all six lie on the block.
    const std::vector<Vector2> end = water();
    ASSERT_EQ(end.size(), 6u);
    for (const Vector2& p : end)
    {
        EXPECT_LT(std::fabs(p.x - mCentre.x), 4.0f);
        EXPECT_GE(p.y, top - 1e-4f);
        EXPECT_LT(p.y, top + 3.0f);
    }
}

} // namespace
