#include "Fluids.h"

#include "Utilities/Logger.h"

#include <cstdio>
#include <cstring>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Logger;
using Kestovar::Vector2;

// Densities, gravity, pairs and contacts of one step.
//
// Every particle A (fluid types in order, slots in order) gets its gravity and
// then meets each particle B listed in the cells around its own cell, B
// taken in neighbour-list order and list order; each unordered pair is met
// once. Close pairs are stored with their quantities and add to both
// densities; contacts go to the behaviour of the two fluid types and
// exchange heat, which may boil a particle away.
//
// The cell lists are packed into one array first, column by column, so that
// the three cells of a neighbour column lie next to each other and the search
// reads positions from a small contiguous array. The neighbour cells are still
// visited in neighbour-list order (column by column, each column top to
// bottom) and each cell in list order, so the order in which pairs are met,
// and so every sum, is the same as walking the lists themselves.
// Removal and conversion during the pass queue their list changes until the
// pass has finished reading the lists.
void Fluids::_densityPass(float dt)
{
    (void)dt;
    const int cellCount = mCellParticles.size();
    const int columns = mGrid.mCellsX;
    const int rows = mGrid.mCellsY;
    const int slotsPerType = mMaxParticles;

    // Zero the densities and pack the lists.
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidParticleSet& pool = *mPools[t];
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            pool.mParticles[i].density = 0.0f;
            pool.mParticles[i].nearDensity = 0.0f;
        }
    }
    // Forget the last packing.
    for (int k = 0; k < mPackedCount; ++k)
    {
        mPackedOf[size_t(mPackedType[size_t(k)]) * size_t(slotsPerType) + size_t(mPackedIndex[size_t(k)])] = -1;
    }
    mPairCount = 0;
    mPairStamp = _removalStamp();
    // mCellStart[y + x * rows] is where cell (x, y) begins in the packing.
    int packedCount = 0;
    for (int x = 0; x < columns; ++x)
    {
        for (int y = 0; y < rows; ++y)
        {
            mCellStart[size_t(y + x * rows)] = packedCount;
            std::vector<ParticleDescription>& list = mCellParticles[x + y * columns];
            for (size_t n = 0; n < list.size();)
            {
                const ParticleDescription& h = list[n];
                if (!isParticleCurrent(h))
                {
                    // Left behind by a removal that bypassed the simulation.
                    list.erase(list.begin() + std::ptrdiff_t(n));
                    continue;
                }
                const FluidParticle& p = _particle(h);
                const size_t k = size_t(packedCount);
                mPackedX[k] = p.position.x;
                mPackedY[k] = p.position.y;
                mPackedKey[k] = h.mFluidType * slotsPerType + h.mParticleIndex;
                mPackedSerial[k] = mPools[h.mFluidType]->getSerial(h.mParticleIndex);
                mPackedType[k] = uint8_t(h.mFluidType);
                mPackedIndex[k] = h.mParticleIndex;
                mPackedDensity[k] = 0.0f;
                mPackedNearDensity[k] = 0.0f;
                mPackedOf[size_t(mPackedKey[k])] = packedCount;
                ++packedCount;
                ++n;
            }
        }
    }
    mCellStart[size_t(cellCount)] = packedCount;
    mPackedCount = packedCount;

    const unsigned pairCapacity = static_cast<unsigned>(mPairs.size());
    const float h = mH;
    const float collisionDistance = mCollisionDistance;
    const Vector2 gravity = mGravityDirection * mGravity;
    const float* px = mPackedX.data();
    const float* py = mPackedY.data();
    const int* keys = mPackedKey.data();
    int* candidates = mCandidates.data();
    bool pairsFull = false;
    mInDensityPass = true;

    for (int typeA = 0; typeA < NUM_FLUID_TYPES; ++typeA)
    {
        const FluidDescription& descA = mFluids[size_t(typeA)].mDescription;
        FluidParticleSet& poolA = *mPools[typeA];
        const float radiusSqr = descA.mInteractionRadiusSqr;

        for (uint32_t ia = 0; ia <= poolA.mHighestIndex && ia < poolA.mParticles.size(); ++ia)
        {
            FluidParticle& a = poolA.mParticles[ia];
            if (!a.alive)
            {
                continue;
            }
            a.force -= gravity * a.mass * descA.mGravityScale;

            const int keyA = typeA * slotsPerType + int(ia);
            const int packedA = mPackedOf[size_t(keyA)];
            if (pairsFull || packedA < 0 || a.cellIndex < 0 || a.cellIndex >= cellCount)
            {
                continue;
            }
            const float ax = px[packedA];
            const float ay = py[packedA];

            // Candidates in neighbour order: listed after A in type and slot
            // order, alive, and inside A's interaction radius. Written without
            // branches; the count only advances for the ones that pass.
            int candidateCount = 0;
            const int cellX = a.cellIndex % columns;
            const int cellY = a.cellIndex / columns;
            const int top = cellY > 0 ? cellY - 1 : 0;
            const int bottom = cellY + 1 < rows ? cellY + 1 : rows - 1;
            for (int cx = cellX - 1; cx <= cellX + 1; ++cx)
            {
                if (cx < 0 || cx >= columns)
                {
                    continue;
                }
                const int end = mCellStart[size_t(bottom + 1 + cx * rows)];
                int k = mCellStart[size_t(top + cx * rows)];
                for (; k + 4 <= end; k += 4)
                {
                    typedef float Floats __attribute__((vector_size(16)));
                    typedef int Ints __attribute__((vector_size(16)));
                    Floats x;
                    Floats y;
                    Ints key;
                    std::memcpy(&x, px + k, sizeof x);
                    std::memcpy(&y, py + k, sizeof y);
                    std::memcpy(&key, keys + k, sizeof key);
                    const Floats dx = x - ax;
                    const Floats dy = y - ay;
                    const Floats d2 = dx * dx + dy * dy;
                    const Ints pass = (key > keyA) & (d2 < radiusSqr);
                    candidates[candidateCount] = k;
                    candidateCount -= pass[0];
                    candidates[candidateCount] = k + 1;
                    candidateCount -= pass[1];
                    candidates[candidateCount] = k + 2;
                    candidateCount -= pass[2];
                    candidates[candidateCount] = k + 3;
                    candidateCount -= pass[3];
                }
                for (; k < end; ++k)
                {
                    const float dx = px[k] - ax;
                    const float dy = py[k] - ay;
                    const float d2 = dx * dx + dy * dy;
                    candidates[candidateCount] = k;
                    candidateCount += int(keys[k] > keyA) & int(d2 < radiusSqr);
                }
            }

            const ParticleDescription handleA = makeHandle(typeA, int(ia));
            bool producedContact = false;
            // A's sums stay in registers while A meets its partners (the
            // additions happen in the same order either way).
            float densityA = mPackedDensity[size_t(packedA)];
            float nearDensityA = mPackedNearDensity[size_t(packedA)];
            for (int n = 0; n < candidateCount; ++n)
            {
                const int k = candidates[n];
                const Vector2 diff(px[k] - ax, py[k] - ay);
                const float d2 = diff.lengthSquared();
                const float d = fastSqrt(d2);
                const Vector2 normal = d > 1e-8f ? diff / d : diff;
                if (d <= 1e-6f)
                {
                    std::puts("zero dist!");
                }
                if (mPairCount >= pairCapacity)
                {
                    pairsFull = true;
                    ++mPairListFullCount;
                    if (!mLoggedPairListFull)
                    {
                        mLoggedPairListFull = true;
                        Logger::printf("ZQJ", Logger::Warn,
                                       "Fluids: pair list full at %u pairs; further pairs of the step skipped\n",
                                       pairCapacity);
                    }
                    break;
                }

                const int typeB = mPackedType[size_t(k)];
                const int indexB = mPackedIndex[size_t(k)];
                const FluidDescription& descB = mFluids[size_t(typeB)].mDescription;
                const uint32_t serialB = mPools[typeB]->getSerial(indexB);
                if (typeA != FT_STEAM || typeB == FT_STEAM)
                {
                    FluidPair& pair = mPairs[mPairCount++];
                    pair.mA = handleA;
                    // Field by field: a handle assembled on the stack and
                    // copied whole stalls the store.
                    pair.mB.mFluidType = typeB;
                    pair.mB.mParticleIndex = indexB;
                    pair.mB.mAlive = 1;
                    pair.mB.mSerial = serialB;
                    pair.mStiffness = descA.mStiffness;
                    pair.mNearStiffness = descA.mNearStiffness;
                    pair.mRestDensity = descA.mRestDensity;
                    pair.mDistance = d;
                    pair.mQ = 1.0f - d / h;
                    pair.mNormal = normal;
                    mPairLinks[mPairCount - 1] = {packedA, k, pair.mQ, normal};
                    const float q2 = pair.mQ * pair.mQ;
                    const float q3 = q2 * pair.mQ;
                    densityA += q2;
                    mPackedDensity[size_t(k)] += q2;
                    nearDensityA += q3;
                    mPackedNearDensity[size_t(k)] += q3;
                }

                // Contacts.
                const bool sameType = typeA == typeB;
                if (sameType && !descB.mSelfReacts)
                {
                    continue;
                }
                if (d >= collisionDistance && !descA.mReactsAtRange && !descB.mReactsAtRange)
                {
                    continue;
                }
                const bool selfReacting = sameType && descB.mSelfReacts;
                if (producedContact && !selfReacting)
                {
                    continue;
                }
                if (CollisionBehavior* behavior = mBehaviorTable[typeA][typeB])
                {
                    FluidCollisionRecord& record = behavior->mRecords.emplace_back();
                    record.mA = handleA;
                    record.mB.mFluidType = typeB;
                    record.mB.mParticleIndex = indexB;
                    record.mB.mAlive = 1;
                    record.mB.mSerial = serialB;
                    record.mContact = a.position + normal * d * 0.5f;
                    if (!selfReacting)
                    {
                        producedContact = true;
                    }
                }

                // Heat exchange; steam only warms against mud.
                if (typeA == FT_STEAM && typeB != FT_MUD)
                {
                    continue;
                }
                FluidParticle& b = mPools[typeB]->mParticles[size_t(indexB)];
                const float rate = (descA.mHeatTransfer + descB.mHeatTransfer) * 0.5f;
                const float delta = (b.temperature - a.temperature) * rate;
                a.temperature += delta;
                b.temperature -= delta;
                if (a.temperature >= descA.mBoilTemperature)
                {
                    _boil(handleA);
                }
                if (b.temperature >= descB.mBoilTemperature)
                {
                    _boil(makeHandle(typeB, indexB));
                }
                if (!a.alive)
                {
                    // A boiled away: it meets nobody else this step.
                    break;
                }
            }
            mPackedDensity[size_t(packedA)] = densityA;
            mPackedNearDensity[size_t(packedA)] = nearDensityA;
        }
    }
    mInDensityPass = false;

    // Hand the sums to the particles still alive, then carry out the list
    // changes the pass queued.
    _forEachPacked([&](int k, int, FluidParticle& p) {
        p.density = mPackedDensity[size_t(k)];
        p.nearDensity = mPackedNearDensity[size_t(k)];
    });
    _applyCellListChanges();
}

} // namespace Ondrel
