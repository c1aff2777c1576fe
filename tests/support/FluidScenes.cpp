/*
 * Runs a fluid simulation in a plain rectangular box, with clamping at the edges in place of a
 * level. Particles enter through fillBlock, and each step moves them, then alternates the particle
 * constraints with the walls. The hash and the live count read the same particle pools, so two
 * runs can be compared after equal numbers of steps.
 */
#include "support/FluidScenes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KestovarTest
{

using namespace Ondrel::OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::Vector2;

FluidBox::FluidBox(const Kestovar::AABB& box, int maxParticles)
    : mBox(box), mFluids(std::make_unique<Ondrel::Fluids>(maxParticles, box))
{
}

int FluidBox::fillBlock(int type, int count, const Vector2& corner, float spacing, int perRow, float temperature)
{
    const float mass = mFluids->mFluids[size_t(type)].mDescription.mMass;
    int added = 0;
    for (int i = 0; i < count; ++i)
    {
        // Fills row by row from the corner: with 50 per row and spacing 1.2, particle 120 lands in
        // column 20 of row 2, offset (24, 2.4). perRow must not be zero.
        const Vector2 position(corner.x + spacing * float(i % perRow), corner.y + spacing * float(i / perRow));
        // A negative slot means the particle was not added, so the result can be lower than count.
        if (mFluids->addParticle(type, mass, position, temperature) >= 0)
        {
            ++added;
        }
    }
    return added;
}

void FluidBox::applyWalls()
{
    for (Ondrel::Fluid& fluid : mFluids->mFluids)
    {
        Kestovar::FluidParticleSet& pool = *fluid.mParticles;
        // The highest index is inclusive; the size check keeps an empty pool from being read at
        // index 0.
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            if (p.position.x < mBox.mMin.x || p.position.x > mBox.mMax.x)
            {
                p.position.x = p.position.x < mBox.mMin.x ? mBox.mMin.x : mBox.mMax.x;
                // Movement is position minus previous position, so equalling them stops the
                // particle on this axis only and lets it slide along the wall.
                p.previousPosition.x = p.position.x;
            }
            if (p.position.y < mBox.mMin.y || p.position.y > mBox.mMax.y)
            {
                p.position.y = p.position.y < mBox.mMin.y ? mBox.mMin.y : mBox.mMax.y;
                p.previousPosition.y = p.position.y;
            }
        }
    }
}

void FluidBox::step()
{
    mFluids->update(PhysicsUpdateRate);
    // The constraints can push particles out of the box, so the walls come last in each pass.
    for (int pass = 0; pass < 2; ++pass)
    {
        mFluids->applyParticleConstraints();
        applyWalls();
    }
}

void FluidBox::run(int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        step();
    }
}

uint64_t FluidBox::positionHash() const
{
    // 64-bit FNV-1a, fed the low byte of each word first.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint32_t word) {
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (word >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };
    for (size_t t = 0; t < mFluids->mFluids.size(); ++t)
    {
        const Kestovar::FluidParticleSet& pool = *mFluids->mFluids[t].mParticles;
        for (size_t i = 0; i < pool.mParticles.size(); ++i)
        {
            const FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            uint32_t x;
            uint32_t y;
            // Copies the raw bits, so even a difference in the last bit of a coordinate changes
            // the hash.
            std::memcpy(&x, &p.position.x, 4);
            std::memcpy(&y, &p.position.y, 4);
            mix(uint32_t(t));
            mix(uint32_t(i));
            mix(x);
            mix(y);
        }
    }
    return hash;
}

int FluidBox::liveCount() const
{
    int count = 0;
    for (const Ondrel::Fluid& fluid : mFluids->mFluids)
    {
        count += fluid.mParticles->mLiveCount;
    }
    return count;
}

std::unique_ptr<FluidBox> makeFullFluidBox(int perFluid)
{
    // Box width and row length grow together with perFluid: twice NUM_PARTICLES gives 100 per row
    // in a box 128 wide, leaving the number of rows unchanged. The minimum of 1 protects the
    // division in fillBlock.
    const float widen = float(perFluid) / float(NUM_PARTICLES);
    const int perRow = std::max(1, int(std::lround(50.0f * widen)));
    auto box = std::make_unique<FluidBox>(Kestovar::AABB(Vector2(0.0f, 0.0f), Vector2(64.0f * widen, 96.0f)), perFluid);
    // Liquids in bands from the floor up, steam near the lid.
    const int order[] = {FT_LAVA, FT_CONTAMINATED, FT_MUD, FT_WATER};
    for (int band = 0; band < 4; ++band)
    {
        box->fillBlock(order[band], perFluid, Vector2(2.0f, 1.0f + 10.0f * float(band)), 1.2f, perRow, 60.0f);
    }
    box->fillBlock(FT_STEAM, perFluid, Vector2(2.0f, 80.0f), 1.2f, perRow, 60.0f);
    return box;
}

} // namespace KestovarTest
