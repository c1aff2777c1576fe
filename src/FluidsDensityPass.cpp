#include "Fluids.h"
#include "FluidsSimd.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Logger;
using Kestovar::Vector2;

using namespace FluidsSimd;

namespace
{

// For each four-bit lane mask: the numbers of the set lanes, lowest first
// (the rest 0), and how many there are.
struct SetLanes
{
    alignas(16) int mLanes[4];
    int mCount;
};
constexpr SetLanes makeSetLanes(int mask)
{
    SetLanes result{{0, 0, 0, 0}, 0};
    for (int lane = 0; lane < 4; ++lane)
    {
        if (mask & (1 << lane))
        {
            result.mLanes[result.mCount] = lane;
            ++result.mCount;
        }
    }
    return result;
}
constexpr SetLanes kSetLanes[16] = {
    makeSetLanes(0),  makeSetLanes(1),  makeSetLanes(2),  makeSetLanes(3),  makeSetLanes(4),  makeSetLanes(5),
    makeSetLanes(6),  makeSetLanes(7),  makeSetLanes(8),  makeSetLanes(9),  makeSetLanes(10), makeSetLanes(11),
    makeSetLanes(12), makeSetLanes(13), makeSetLanes(14), makeSetLanes(15),
};

} // namespace

FluidPair Fluids::getPair(unsigned n) const
{
    FluidPair pair;
    if (n >= mPairCount)
    {
        return pair;
    }
    const StoredPair& stored = mPairs[n];
    const auto handle = [this](int k) {
        ParticleDescription h;
        h.mFluidType = mPackedType[size_t(k)];
        h.mParticleIndex = mPackedIndex[size_t(k)];
        h.mAlive = 1;
        h.mSerial = mPackedSerial[size_t(k)];
        return h;
    };
    pair.mA = handle(stored.mA);
    pair.mB = handle(stored.mB);
    const FluidDescription& descA = mFluids[size_t(pair.mA.mFluidType)].mDescription;
    pair.mStiffness = descA.mStiffness;
    pair.mNearStiffness = descA.mNearStiffness;
    pair.mRestDensity = descA.mRestDensity;
    pair.mDistance = stored.mDistance;
    pair.mQ = stored.mQ;
    pair.mNormal = stored.mNormal;
    return pair;
}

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
// reads positions from a small contiguous array, four at a time. The
// neighbour cells are still visited in neighbour-list order (column by
// column, each column top to bottom) and each cell in list order, so the
// order in which pairs are met, and so every sum, is the same as walking the
// lists themselves. Distances, normals and q are worked out for four
// partners at once with the same operations as one at a time.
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
    // The entries the search may read past the end: far away and never a
    // partner.
    for (size_t k = size_t(packedCount); k < size_t(packedCount) + kPackedPadding; ++k)
    {
        mPackedX[k] = 0.0f;
        mPackedY[k] = 0.0f;
        mPackedKey[k] = INT_MIN;
    }

    // What each ordered pair of fluid types does, taken from the descriptions
    // once per pass.
    bool pushes[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    bool mayContact[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    bool atAnyRange[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    bool selfReacting[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    bool exchangesHeat[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    float heatRate[NUM_FLUID_TYPES][NUM_FLUID_TYPES];
    for (int ta = 0; ta < NUM_FLUID_TYPES; ++ta)
    {
        const FluidDescription& da = mFluids[size_t(ta)].mDescription;
        for (int tb = 0; tb < NUM_FLUID_TYPES; ++tb)
        {
            const FluidDescription& db = mFluids[size_t(tb)].mDescription;
            // Steam pushes only steam; the other four push each other.
            pushes[ta][tb] = ta != FT_STEAM || tb == FT_STEAM;
            mayContact[ta][tb] = ta != tb || db.mSelfReacts;
            atAnyRange[ta][tb] = da.mReactsAtRange || db.mReactsAtRange;
            selfReacting[ta][tb] = ta == tb && db.mSelfReacts;
            // Steam only warms against mud.
            exchangesHeat[ta][tb] = ta != FT_STEAM || tb == FT_MUD;
            heatRate[ta][tb] = (da.mHeatTransfer + db.mHeatTransfer) * 0.5f;
        }
    }

    const unsigned pairCapacity = static_cast<unsigned>(mPairs.size());
    const float h = mH;
    const float collisionDistance = mCollisionDistance;
    const Vector2 gravity = mGravityDirection * mGravity;
    const float* px = mPackedX.data();
    const float* py = mPackedY.data();
    const int* keys = mPackedKey.data();
    const uint8_t* packedType = mPackedType.data();
    const int* packedIndex = mPackedIndex.data();
    const uint32_t* packedSerial = mPackedSerial.data();
    float* packedDensity = mPackedDensity.data();
    float* packedNearDensity = mPackedNearDensity.data();
    StoredPair* pairs = mPairs.data();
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
            // order, alive, and inside A's interaction radius.
            int candidateCount = 0;
            const int cellX = a.cellIndex % columns;
            const int cellY = a.cellIndex / columns;
            const int top = cellY > 0 ? cellY - 1 : 0;
            const int bottom = cellY + 1 < rows ? cellY + 1 : rows - 1;
            for (int cx = std::max(cellX - 1, 0); cx <= std::min(cellX + 1, columns - 1); ++cx)
            {
                const int end = mCellStart[size_t(bottom + 1 + cx * rows)];
                for (int k = mCellStart[size_t(top + cx * rows)]; k < end; k += 4)
                {
                    const Ints lane = Ints{0, 1, 2, 3} + k;
                    const Floats dx = loadFloats(px + k) - ax;
                    const Floats dy = loadFloats(py + k) - ay;
                    const Floats d2 = dx * dx + dy * dy;
                    const Ints pass = (loadInts(keys + k) > keyA) & (d2 < radiusSqr) & (lane < end);
                    const SetLanes set = kSetLanes[laneMask(pass)];
                    const Ints found = loadInts(set.mLanes) + k;
                    std::memcpy(candidates + candidateCount, &found, sizeof found);
                    candidateCount += set.mCount;
                }
            }

            const ParticleDescription handleA = makeHandle(typeA, int(ia));
            bool producedContact = false;
            bool stopA = false;
            // A's sums stay in registers while A meets its partners (the
            // additions happen in the same order either way).
            float densityA = packedDensity[packedA];
            float nearDensityA = packedNearDensity[packedA];
            for (int first = 0; first < candidateCount && !stopA; first += 4)
            {
                // Four partners' distances, normals and q at once; lanes past
                // the last candidate are worked out and ignored.
                const int* chunk = candidates + first;
                const int lastLane = std::min(4, candidateCount - first);
                const int k1 = lastLane > 1 ? chunk[1] : chunk[0];
                const int k2 = lastLane > 2 ? chunk[2] : chunk[0];
                const int k3 = lastLane > 3 ? chunk[3] : chunk[0];
                const Floats dx = Floats{px[chunk[0]], px[k1], px[k2], px[k3]} - ax;
                const Floats dy = Floats{py[chunk[0]], py[k1], py[k2], py[k3]} - ay;
                const Floats d = FluidsSimd::fastSqrt(dx * dx + dy * dy);
                const Ints normalise = d > 1e-8f;
                const Floats nx = select(normalise, dx / d, dx);
                const Floats ny = select(normalise, dy / d, dy);
                const Floats q = 1.0f - d / h;

                for (int lane = 0; lane < lastLane; ++lane)
                {
                    const int k = chunk[lane];
                    const float distance = d[lane];
                    const Vector2 normal(nx[lane], ny[lane]);
                    if (distance <= 1e-6f)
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
                        stopA = true;
                        break;
                    }
                    const int typeB = packedType[k];
                    if (pushes[typeA][typeB])
                    {
                        const float qk = q[lane];
                        pairs[mPairCount++] = {packedA, k, distance, qk, normal};
                        const float q2 = qk * qk;
                        const float q3 = q2 * qk;
                        densityA += q2;
                        packedDensity[k] += q2;
                        nearDensityA += q3;
                        packedNearDensity[k] += q3;
                    }

                    // Contacts.
                    if (!mayContact[typeA][typeB])
                    {
                        continue;
                    }
                    if (distance >= collisionDistance && !atAnyRange[typeA][typeB])
                    {
                        continue;
                    }
                    const bool selfReacts = selfReacting[typeA][typeB];
                    if (producedContact && !selfReacts)
                    {
                        continue;
                    }
                    const int indexB = packedIndex[k];
                    if (CollisionBehavior* behavior = mBehaviorTable[typeA][typeB])
                    {
                        FluidCollisionRecord& record = behavior->mRecords.emplace_back();
                        record.mA = handleA;
                        record.mB.mFluidType = typeB;
                        record.mB.mParticleIndex = indexB;
                        record.mB.mAlive = 1;
                        record.mB.mSerial = packedSerial[k];
                        record.mContact = a.position + normal * distance * 0.5f;
                        if (!selfReacts)
                        {
                            producedContact = true;
                        }
                    }

                    // Heat exchange.
                    if (!exchangesHeat[typeA][typeB])
                    {
                        continue;
                    }
                    FluidParticle& b = mPoolData[typeB][indexB];
                    const float delta = (b.temperature - a.temperature) * heatRate[typeA][typeB];
                    a.temperature += delta;
                    b.temperature -= delta;
                    if (a.temperature >= descA.mBoilTemperature)
                    {
                        _boil(handleA);
                    }
                    if (b.temperature >= mFluids[size_t(typeB)].mDescription.mBoilTemperature)
                    {
                        _boil(makeHandle(typeB, indexB));
                    }
                    if (!a.alive)
                    {
                        // A boiled away: it meets nobody else this step.
                        stopA = true;
                        break;
                    }
                }
            }
            packedDensity[packedA] = densityA;
            packedNearDensity[packedA] = nearDensityA;
        }
    }
    mInDensityPass = false;

    // Hand the sums to the particles still alive, then carry out the list
    // changes the pass queued.
    _forEachPacked([&](int k, int, FluidParticle& p) {
        p.density = packedDensity[k];
        p.nearDensity = packedNearDensity[k];
    });
    _applyCellListChanges();
}

} // namespace Ondrel
