// The sibling game's pair passes: the live particles packed by cell, the
// neighbour search that finds each particle's pairs and sums its densities,
// and the pressure and viscosity each pair adds to the forces.

#include "Fluids/Fluids.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Vector2;
using namespace GameKit::FluidsSimd;

// The listed particles are copied cell by cell, in list order, into packed
// arrays (position, velocity, key type * capacity + slot, temperature), so
// the search reads neighbours close together; densities are summed there and
// handed back at the end of the pass. Cells go column by column, the order in
// which a neighbour list visits them, so the three cells of a column lie
// side by side and are searched as one run.
void Fluids::_packParticles()
{
    const int columns = mCellParticles.mWidth;
    const int rows = mCellParticles.mHeight;
    int n = 0;
    for (int x = 0; x < columns; ++x)
    {
        for (int y = 0; y < rows; ++y)
        {
            const int c = x + y * columns;
            mCellStart[size_t(c)] = n;
            for (const ParticleDescription& h : mCellParticles[c])
            {
                const FluidParticle& p = mFluids[size_t(h.mFluidType)].mParticles->mParticles[size_t(h.mParticleIndex)];
                const size_t m = size_t(n);
                const int key = h.mFluidType * mCapacity + h.mParticleIndex;
                mPackedX[m] = p.position.x;
                mPackedY[m] = p.position.y;
                mPackedVX[m] = p.velocity.x;
                mPackedVY[m] = p.velocity.y;
                mPackedKey[m] = key;
                mPackedType[m] = h.mFluidType;
                mPackedTemperature[m] = p.temperature;
                mPackedDensity[m] = 0.0f;
                mPackedNearDensity[m] = 0.0f;
                mPackedOf[size_t(key)] = n;
                ++n;
            }
            mCellEnd[size_t(c)] = n;
        }
    }
    mPackedCount = n;
}

void Fluids::_densityPass()
{
    _packParticles();
    mPairCount = 0;
    bool full = false;
    for (int i = 0; i < NUM_FLUID_TYPES; ++i)
    {
        FluidInfo& fluid = mFluids[size_t(i)];
        FluidParticleSet& pool = *fluid.mParticles;
        const float gravityScale = fluid.mDescription.gravityScale;
        for (uint32_t j = 0; j <= pool.mHighestIndex && j < pool.mParticles.size(); ++j)
        {
            FluidParticle& p = pool.mParticles[j];
            if (!p.alive)
            {
                continue;
            }
            p.force.x -= mGravityDirection.x * mGravity.x * p.mass * gravityScale;
            p.force.y -= mGravityDirection.y * mGravity.y * p.mass * gravityScale;
            mRecorded[i][j] = 0;
            if (!full && !_pairsOf(i, int(j)))
            {
                // The pair list is full: no more densities, pairs, records
                // or splashes this step, but gravity still reaches every
                // particle.
                full = true;
                ++mListFullSteps;
            }
        }
    }
    // Densities back to the particles; a particle that is not listed has
    // none.
    for (FluidInfo& fluid : mFluids)
    {
        for (FluidParticle& p : fluid.mParticles->mParticles)
        {
            p.density = 0.0f;
            p.nearDensity = 0.0f;
        }
    }
    for (int m = 0; m < mPackedCount; ++m)
    {
        FluidParticle& p = _packedParticle(m);
        p.density = mPackedDensity[size_t(m)];
        p.nearDensity = mPackedNearDensity[size_t(m)];
    }
}

bool Fluids::_pairsOf(int i, int j)
{
    const FluidInfo& fluid = mFluids[size_t(i)];
    const FluidDescription& desc = fluid.mDescription;
    const FluidParticle& particleA = fluid.mParticles->mParticles[size_t(j)];
    if (particleA.cellIndex < 0 || particleA.cellIndex >= mNeighborGrid.size())
    {
        return true;
    }
    const int keyA = i * mCapacity + j;
    const size_t a = size_t(mPackedOf[size_t(keyA)]);
    const float ax = mPackedX[a];
    const float ay = mPackedY[a];
    const float neighbourDistanceSqr = desc.neighbourDistanceSqr;
    const bool steam = i == FT_STEAM;
    const float h = mH;
    const float collisionDistance = mCollisionDistance;
    CollisionBehavior* const* behaviors = mBehaviorTable[i];
    bool reactions = false;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        reactions |= behaviors[t] != nullptr;
    }
    // A's own sums stay in registers through the turn (B is never A, so the
    // sums are added in the same order as one pair at a time).
    float densityA = mPackedDensity[a];
    float nearDensityA = mPackedNearDensity[a];
    const NeighborList& around = mNeighborGrid[particleA.cellIndex];
    // The candidates of a cell are screened without branches (a later key,
    // within reach, and not a partner steam skips) a run at a time, and the
    // pairs among them are then taken in list order.
    constexpr int kRun = 64;
    alignas(16) int found[kRun + 4];
    for (int c = 0; c < around.mCount;)
    {
        // Cells whose packed places follow one another are one run, read in
        // the same order as cell after cell.
        const int begin = mCellStart[size_t(around.mCells[c])];
        int end = mCellEnd[size_t(around.mCells[c])];
        for (++c; c < around.mCount && mCellStart[size_t(around.mCells[c])] == end; ++c)
        {
            end = mCellEnd[size_t(around.mCells[c])];
        }
        for (int m = begin; m < end;)
        {
            const int stop = std::min(end, m + kRun);
            int count = 0;
            // Four at a time (the packing has room past its end); lanes past
            // the stop are masked off, and the chosen places are packed to
            // the front of `found`.
            for (; m < stop; m += 4)
            {
                const size_t b = size_t(m);
                const Floats dx = loadFloats(&mPackedX[b]) - ax;
                const Floats dy = loadFloats(&mPackedY[b]) - ay;
                const Floats d2 = dx * dx + dy * dy;
                const Ints place = Ints{0, 1, 2, 3} + m;
                Ints ok = (loadInts(&mPackedKey[b]) > keyA) & (d2 < neighbourDistanceSqr) & (place < stop);
                if (steam)
                {
                    const Ints t = loadInts(&mPackedType[b]);
                    ok &= (t == int(FT_STEAM)) |
                          ((t == int(FT_BLACK_OOZE)) & (loadFloats(&mPackedTemperature[b]) < 0.0f));
                }
                const SetLanes& set = kSetLanes[laneMask(ok)];
                storeInts(found + count, loadInts(set.mLanes) + m);
                count += set.mCount;
            }
            m = stop;
            const int taken = std::min(count, MAX_PAIRS - mPairCount);
            const size_t first = size_t(mPairCount);
            // Distance, unit vector and q of the found pairs, four at a time
            // (the same operations lane by lane as one at a time), written
            // straight into the pair list (it has room for four past its
            // end).
            for (int n = 0; n < taken; n += 4)
            {
                Floats dx;
                Floats dy;
                Ints keysB;
                Ints placesB;
                for (int lane = 0; lane < 4; ++lane)
                {
                    const int place = found[std::min(n + lane, count - 1)];
                    const size_t b = size_t(place);
                    dx[lane] = mPackedX[b] - ax;
                    dy[lane] = mPackedY[b] - ay;
                    keysB[lane] = mPackedKey[b];
                    placesB[lane] = place;
                }
                const Floats r = GameKit::FluidsSimd::fastSqrt(dx * dx + dy * dy);
                // Particles on top of each other keep their (tiny) offset.
                const Ints apart = r > 1e-8f;
                Floats length;
                for (int lane = 0; lane < 4; ++lane)
                {
                    length[lane] = apart[lane] != 0 ? r[lane] : 1.0f;
                }
                const size_t at = first + size_t(n);
                storeFloats(&mPairDistance[at], r);
                storeFloats(&mPairQ[at], 1.0f - r / h);
                storeFloats(&mPairNormalX[at], dx / length);
                storeFloats(&mPairNormalY[at], dy / length);
                storeInts(&mPairKeyA[at], Ints{} + keyA);
                storeInts(&mPairKeyB[at], keysB);
                storeInts(&mPairPackedA[at], Ints{} + int(a));
                storeInts(&mPairPackedB[at], placesB);
            }
            mPairCount += taken;
            for (int n = 0; n < taken; ++n)
            {
                const size_t b = size_t(found[n]);
                const size_t at = first + size_t(n);
                const float q = mPairQ[at];
                const float q2 = q * q;
                const float q3 = q2 * q;
                densityA += q2;
                mPackedDensity[b] += q2;
                nearDensityA += q3;
                mPackedNearDensity[b] += q3;
                if (!reactions && !desc.collisionBubbles)
                {
                    continue;
                }
                const int t = mPackedType[b];
                const int k = mPairKeyB[at] - t * mCapacity;
                CollisionBehavior* behavior = behaviors[t];
                if (behavior != nullptr && mPairDistance[at] < collisionDistance && !mRecorded[i][size_t(j)])
                {
                    FluidCollisionRecord record;
                    record.mA = makeHandle(i, j);
                    record.mB = makeHandle(t, k);
                    record.mContact = (Vector2(ax, ay) + Vector2(mPackedX[b], mPackedY[b])) * 0.5f;
                    behavior->mRecords.push_back(record);
                    mRecorded[i][size_t(j)] = 1;
                }
                if (desc.collisionBubbles)
                {
                    const float threshold = desc.bubbleSpeedThreshold * desc.bubbleSpeedThreshold;
                    const Vector2 va(mPackedVX[a], mPackedVY[a]);
                    const Vector2 vb(mPackedVX[b], mPackedVY[b]);
                    if ((va.lengthSquared() > threshold || vb.lengthSquared() > threshold) && !(va.dot(vb) > 0.0f))
                    {
                        _splashBubble(particleA, mFluids[size_t(t)].mParticles->mParticles[size_t(k)],
                                      bubbleKindOf(i, mPackedTemperature[a]), i);
                    }
                }
            }
            if (taken < count)
            {
                mPackedDensity[a] = densityA;
                mPackedNearDensity[a] = nearDensityA;
                return false;
            }
        }
    }
    mPackedDensity[a] = densityA;
    mPackedNearDensity[a] = nearDensityA;
    return true;
}

ParticlePair Fluids::pairAt(int n) const
{
    const size_t at = size_t(n);
    ParticlePair pair;
    pair.mTypeA = mPairKeyA[at] / mCapacity;
    pair.mIndexA = mPairKeyA[at] % mCapacity;
    pair.mTypeB = mPairKeyB[at] / mCapacity;
    pair.mIndexB = mPairKeyB[at] % mCapacity;
    const FluidDescription& desc = mFluids[size_t(pair.mTypeA)].mDescription;
    pair.mPressureStiffness = desc.pressureStiffness;
    pair.mNearPressureStiffness = desc.nearPressureStiffness;
    pair.mRestDensity = desc.restDensity;
    pair.mDistance = mPairDistance[at];
    pair.mQ = mPairQ[at];
    pair.mNormal = Vector2(mPairNormalX[at], mPairNormalY[at]);
    return pair;
}

// Over the packed copies: the particles' forces (with their gravity) are
// copied out, the pairs add to them, and they are written back.
void Fluids::_pressureAndViscosity(float dt)
{
    const float halfOverDt = 0.5f / dt;
    for (int m = 0; m < mPackedCount; ++m)
    {
        const FluidParticle& p = _packedParticle(m);
        mPackedForce[size_t(m)] = p.force;
        mPackedMass[size_t(m)] = p.mass;
    }
    float viscosity[NUM_FLUID_TYPES];
    float pressureStiffness[NUM_FLUID_TYPES];
    float nearPressureStiffness[NUM_FLUID_TYPES];
    float restDensity[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        viscosity[t] = FluidDescriptions[t].viscosity;
        // A pair pushes with the terms of its first particle's kind.
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        pressureStiffness[t] = desc.pressureStiffness;
        nearPressureStiffness[t] = desc.nearPressureStiffness;
        restDensity[t] = desc.restDensity;
    }
    for (int n = 0; n < mPairCount; ++n)
    {
        const size_t a = size_t(mPairPackedA[size_t(n)]);
        const size_t b = size_t(mPairPackedB[size_t(n)]);
        const int typeA = mPackedType[a];
        const int typeB = mPackedType[b];
        const float q = mPairQ[size_t(n)];
        const Vector2 normal(mPairNormalX[size_t(n)], mPairNormalY[size_t(n)]);
        const float d = 0.5f * GameKit::pairPressure(q, pressureStiffness[typeA], mPackedDensity[a] + mPackedDensity[b],
                                                     2.0f * restDensity[typeA], nearPressureStiffness[typeA],
                                                     mPackedNearDensity[a] + mPackedNearDensity[b]);
        Vector2& forceA = mPackedForce[a];
        Vector2& forceB = mPackedForce[b];
        forceA -= normal * d;
        forceB += normal * d;

        const Vector2 va(mPackedVX[a], mPackedVY[a]);
        const Vector2 vb(mPackedVX[b], mPackedVY[b]);
        if (va.dot(vb) > 0.0f)
        {
            const Vector2 average = (va + vb) / 2.0f;
            const float viscosityA = viscosity[typeA];
            const float viscosityB = viscosity[typeB];
            const float massA = mPackedMass[a];
            const float massB = mPackedMass[b];
            const Vector2 towardA = average - va;
            const Vector2 towardB = average - vb;
            forceA.x += GameKit::viscousPull(towardA.x, q, viscosityA, massA, halfOverDt);
            forceA.y += GameKit::viscousPull(towardA.y, q, viscosityA, massA, halfOverDt);
            forceB.x += GameKit::viscousPull(towardB.x, q, viscosityB, massB, halfOverDt);
            forceB.y += GameKit::viscousPull(towardB.y, q, viscosityB, massB, halfOverDt);
        }
    }
    for (int m = 0; m < mPackedCount; ++m)
    {
        _packedParticle(m).force = mPackedForce[size_t(m)];
    }
}

} // namespace Zorrit
