#include "Fluids/Fluids.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Vector2;

namespace
{

// Turns searched before their contacts are walked. A particle removed by
// boiling sends the search back to the turn after the one that boiled it,
// so a batch is also the most search work one removal can cost.
constexpr int kTurnsPerBatch = 64;

} // namespace

FluidPair Fluids::getPair(unsigned n) const
{
    FluidPair pair;
    if (n >= mPairCount)
    {
        return pair;
    }
    const PairBlocks& pairs = mPairs;
    const auto blockEnd = pairs.mFirstPair.begin() + std::ptrdiff_t(pairs.mBlockCount);
    const size_t block = size_t(std::upper_bound(pairs.mFirstPair.begin(), blockEnd, n) - pairs.mFirstPair.begin()) - 1;
    const size_t lane = block * PairBlocks::kLanes + (n - pairs.mFirstPair[block]);
    const auto handle = [this](int k) {
        ParticleDescription h;
        h.mFluidType = __builtin_ctz(unsigned(mPackedType[size_t(k)]));
        h.mParticleIndex = mPackedIndex[size_t(k)];
        h.mAlive = 1;
        h.mSerial = mPackedSerial[size_t(k)];
        return h;
    };
    pair.mA = handle(pairs.mA[block]);
    pair.mB = handle(pairs.mB[lane]);
    const FluidDescription& descA = mFluids[size_t(pair.mA.mFluidType)].mDescription;
    pair.mStiffness = descA.mStiffness;
    pair.mNearStiffness = descA.mNearStiffness;
    pair.mRestDensity = descA.mRestDensity;
    pair.mDistance = pairs.mDistance[lane];
    pair.mQ = pairs.mQ[lane];
    pair.mNormal = Vector2(pairs.mNormalX[lane], pairs.mNormalY[lane]);
    return pair;
}

// The listed particles packed cell by cell, column by column (see
// FluidsSearch.cpp), and the turns: the listed particles by fluid type, then
// slot. Handles left behind by a removal that bypassed the simulation are
// dropped from the lists.
void Fluids::_packParticles()
{
    const int columns = mGrid.mCellsX;
    const int rows = mGrid.mCellsY;
    const int slotsPerType = mMaxParticles;

    // Forget the last packing.
    for (int k = 0; k < mPackedCount; ++k)
    {
        const int type = __builtin_ctz(unsigned(mPackedType[size_t(k)]));
        mPackedOf[size_t(type) * size_t(slotsPerType) + size_t(mPackedIndex[size_t(k)])] = -1;
    }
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
                    list.erase(list.begin() + std::ptrdiff_t(n));
                    continue;
                }
                const FluidParticle& p = _particle(h);
                const size_t k = size_t(packedCount);
                const int key = h.mFluidType * slotsPerType + h.mParticleIndex;
                mPackedX[k] = p.position.x;
                mPackedY[k] = p.position.y;
                mPackedKey[k] = key;
                mPackedType[k] = 1 << h.mFluidType;
                mPackedIndex[k] = h.mParticleIndex;
                mPackedSerial[k] = mPools[h.mFluidType]->getSerial(h.mParticleIndex);
                mPackedCellX[k] = x;
                mPackedCellY[k] = y;
                mPackedPosition[k] = p.position;
                mPackedMass[k] = p.mass;
                mPackedTemperature[k] = p.temperature;
                mPackedContacts[k] = 0;
                mPackedOf[size_t(key)] = packedCount;
                ++packedCount;
                ++n;
            }
        }
    }
    mCellStart[size_t(columns) * size_t(rows)] = packedCount;
    mPackedCount = packedCount;
    // Past the end: far from everything, never a partner; the first entry
    // also stands for "no particle" in the pair blocks.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (size_t k = size_t(packedCount); k < size_t(packedCount) + kPackedPadding; ++k)
    {
        mPackedX[k] = notANumber;
        mPackedY[k] = notANumber;
        mPackedKey[k] = INT_MIN;
        mPackedType[k] = 0;
        mPackedIndex[k] = 0;
        mPackedPosition[k] = Vector2(notANumber, notANumber);
        mPackedMass[k] = 0.0f;
        mPackedContacts[k] = 0;
    }
    std::fill(mPackedDensity.begin(), mPackedDensity.begin() + 2 * (std::ptrdiff_t(packedCount) + kPackedPadding),
              0.0f);

    mTurnCount = 0;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidParticleSet& pool = *mPools[t];
        const int* packedOf = mPackedOf.data() + size_t(t) * size_t(slotsPerType);
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            if (pool.mParticles[i].alive && packedOf[i] >= 0)
            {
                mTurns[size_t(mTurnCount++)] = packedOf[i];
            }
        }
    }
}

void Fluids::_prepareTypeRules()
{
    mRules = TypeRules();
    for (int ta = 0; ta < NUM_FLUID_TYPES; ++ta)
    {
        const FluidDescription& da = mFluids[size_t(ta)].mDescription;
        for (int tb = 0; tb < NUM_FLUID_TYPES; ++tb)
        {
            const FluidDescription& db = mFluids[size_t(tb)].mDescription;
            const bool mayContact = ta != tb || db.mSelfReacts;
            // Steam only warms against mud.
            const bool exchangesHeat = ta != FT_STEAM || tb == FT_MUD;
            if (mayContact && (mBehaviorTable[ta][tb] != nullptr || exchangesHeat))
            {
                mRules.mContactTypes[ta] |= 1 << tb;
            }
            if (da.mReactsAtRange || db.mReactsAtRange)
            {
                mRules.mRangeTypes[ta] |= 1 << tb;
            }
            mRules.mSelfReacting[ta][tb] = ta == tb && db.mSelfReacts;
            mRules.mExchangesHeat[ta][tb] = exchangesHeat;
            mRules.mHeatRate[ta][tb] = (da.mHeatTransfer + db.mHeatTransfer) * 0.5f;
        }
        mRules.mBoilTemperature[ta] = da.mBoilTemperature;
    }
}

// Densities, pairs and contacts of one step.
//
// Every particle A (fluid types in order, slots in order) takes its turn:
// it meets each particle B listed in the cells around its own cell, B taken
// in neighbour-list order and list order, each unordered pair once. Close
// pairs are stored and add to both densities; contacts go to the behaviour
// of the two fluid types and exchange heat, which may boil a particle away.
// A particle that boils during its own turn still meets the rest of its
// partners; one that boils earlier gets no turn and is met by nobody after.
//
// The turns are taken in batches: search, pair quantities, then the
// contacts in the order they were found. When a contact removes a particle,
// the later turns of the batch are searched again without it. Removal and
// conversion during the pass queue their list changes until the pass has
// finished reading the lists. Gravity is added with the pair forces.
void Fluids::_densityPass()
{
    FluidsPhaseTimes* const times = mPhaseTimes;
    {
        const FluidsPhaseTimer timer(times ? &times->mPack : nullptr);
        _packParticles();
    }
    _prepareTypeRules();
    mPairCount = 0;
    mPairs.mBlockCount = 0;
    mPairListFull = false;
    mLateGravity.clear();
    mPairStamp = _removalStamp();
    mInDensityPass = true;

    bool searchedAgain = false;
    int turn = 0;
    mTurnBlock[0] = 0;
    while (turn < mTurnCount && !mPairListFull)
    {
        const int batchEnd = std::min(turn + kTurnsPerBatch, mTurnCount);
        const unsigned firstBlock = mPairs.mBlockCount;
        int searched;
        {
            const FluidsPhaseTimer timer(times ? &times->mSearch : nullptr);
            searched = _searchTurns(turn, batchEnd);
        }
        {
            const FluidsPhaseTimer timer(times ? &times->mDensity : nullptr);
            _pairQuantities(firstBlock, mPairs.mBlockCount);
        }
        int removedIn;
        {
            const FluidsPhaseTimer timer(times ? &times->mContacts : nullptr);
            removedIn = _walkContacts(turn, searched);
        }
        if (removedIn >= 0 && removedIn + 1 < searched)
        {
            // The turns after it met a particle that is gone now.
            const unsigned keep = mTurnBlock[size_t(removedIn) + 1];
            if (keep < mPairs.mBlockCount)
            {
                mPairCount = mPairs.mFirstPair[keep];
            }
            mPairs.mBlockCount = keep;
            if (mPairListFull)
            {
                mPairListFull = false;
                --mPairListFullCount;
            }
            searchedAgain = true;
            turn = removedIn + 1;
            continue;
        }
        turn = searched;
    }
    mInDensityPass = false;
    const FluidsPhaseTimer timer(times ? &times->mPack : nullptr);
    if (searchedAgain)
    {
        _sumDensities();
    }

    // Hand the sums to the particles still listed; the densities of other
    // slots are zero, except for particles made by boiling during the pass,
    // which carry the densities of the particle they came from.
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidParticleSet& pool = *mPools[t];
        const int* packedOf = mPackedOf.data() + size_t(t) * size_t(mMaxParticles);
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            const int k = packedOf[i];
            if (k >= 0 && p.alive)
            {
                p.density = mPackedDensity[size_t(k) * 2];
                p.nearDensity = mPackedDensity[size_t(k) * 2 + 1];
                p.temperature = mPackedTemperature[size_t(k)];
            }
            else if (!p.alive)
            {
                p.density = 0.0f;
                p.nearDensity = 0.0f;
            }
        }
    }
    for (const ParticleDescription& h : mLateGravity)
    {
        if (isParticleCurrent(h))
        {
            FluidParticle& p = _particle(h);
            p.force -= _gravityForce(h.mFluidType, p.mass);
        }
    }
    _applyCellListChanges();
    _reportCoincidentParticles();
}

// One contact of A's turn, as found: the behaviour's record, then heat
// exchange and boiling. The temperatures are the packed copies (a particle
// that boils gets its own back first); A keeps its temperature in `state`,
// so that it goes on meeting its partners after it boiled away. Made part
// of the walk below (it is called for every contact, and a self-reacting
// fluid such as mud makes one for nearly every pair it is in).
__attribute__((always_inline)) inline void Fluids::_contact(ContactState& state, int packedA, int packedB,
                                                            float distance, const Vector2& normal)
{
    const int typeA = state.mHandle.mFluidType;
    const int typeB = __builtin_ctz(unsigned(mPackedType[size_t(packedB)]));
    const bool selfReacts = mRules.mSelfReacting[typeA][typeB];
    if (state.mProducedContact && !selfReacts)
    {
        return;
    }
    if (CollisionBehavior* behavior = mBehaviorTable[typeA][typeB])
    {
        FluidCollisionRecord& record = behavior->mRecords.emplace_back();
        record.mA = state.mHandle;
        record.mB = ParticleDescription{typeB, mPackedIndex[size_t(packedB)], 1, mPackedSerial[size_t(packedB)]};
        record.mContact = mPackedPosition[size_t(packedA)] + normal * distance * 0.5f;
        if (!selfReacts)
        {
            state.mProducedContact = true;
        }
    }
    if (!mRules.mExchangesHeat[typeA][typeB])
    {
        return;
    }
    float& temperatureB = mPackedTemperature[size_t(packedB)];
    const float delta = (temperatureB - state.mTemperature) * mRules.mHeatRate[typeA][typeB];
    state.mTemperature += delta;
    temperatureB -= delta;
    if (!state.mGone && state.mTemperature >= mRules.mBoilTemperature[typeA])
    {
        mPoolData[typeA][state.mHandle.mParticleIndex].temperature = state.mTemperature;
        _boil(state.mHandle);
        state.mGone = !isParticleCurrent(state.mHandle);
    }
    if (temperatureB >= mRules.mBoilTemperature[typeB])
    {
        const ParticleDescription handleB{typeB, mPackedIndex[size_t(packedB)], 1, mPackedSerial[size_t(packedB)]};
        mPoolData[typeB][handleB.mParticleIndex].temperature = temperatureB;
        _boil(handleB);
    }
}

// The contacts of turns [firstTurn, endTurn): pairs whose lanes were marked
// and contact-only partners, merged in the order the search met them.
int Fluids::_walkContacts(int firstTurn, int endTurn)
{
    const PairBlocks& pairs = mPairs;
    for (int turn = firstTurn; turn < endTurn; ++turn)
    {
        const int packedA = mTurns[size_t(turn)];
        int contactOnly = mTurnContactOnly[size_t(turn)];
        const int contactOnlyEnd = mTurnContactOnly[size_t(turn) + 1];
        if (!mPackedContacts[size_t(packedA)] && contactOnly == contactOnlyEnd)
        {
            continue;
        }
        const unsigned firstBlock = mTurnBlock[size_t(turn)];
        const unsigned endBlock = mTurnBlock[size_t(turn) + 1];
        ContactState state;
        state.mHandle.mFluidType = __builtin_ctz(unsigned(mPackedType[size_t(packedA)]));
        state.mHandle.mParticleIndex = mPackedIndex[size_t(packedA)];
        state.mHandle.mAlive = 1;
        state.mHandle.mSerial = mPackedSerial[size_t(packedA)];
        state.mTemperature = mPackedTemperature[size_t(packedA)];
        mWalkTurn = turn;
        mTurnKey = state.mHandle.mFluidType * mMaxParticles + state.mHandle.mParticleIndex;
        const uint32_t removalsBefore = mRemovalsInPass;
        const auto contactOnlyUpTo = [&](int b) {
            for (; contactOnly < contactOnlyEnd && mContactOnly[size_t(contactOnly)] < b; ++contactOnly)
            {
                const int k = mContactOnly[size_t(contactOnly)];
                const Vector2 difference = mPackedPosition[size_t(k)] - mPackedPosition[size_t(packedA)];
                const float d = fastSqrt(difference.lengthSquared());
                const Vector2 normal = d > 1e-8f ? difference / d : difference;
                const int typeB = __builtin_ctz(unsigned(mPackedType[size_t(k)]));
                if (d < mCollisionDistance || (mRules.mRangeTypes[state.mHandle.mFluidType] & (1 << typeB)))
                {
                    mWalkB = k;
                    _contact(state, packedA, k, d, normal);
                }
            }
        };
        for (unsigned block = firstBlock; block < endBlock; ++block)
        {
            for (unsigned lanes = pairs.mContactLanes[block]; lanes != 0; lanes &= lanes - 1)
            {
                const size_t lane = size_t(block) * PairBlocks::kLanes + size_t(__builtin_ctz(lanes));
                const int b = pairs.mB[lane];
                if (contactOnly != contactOnlyEnd)
                {
                    contactOnlyUpTo(b);
                }
                mWalkB = b;
                _contact(state, packedA, b, pairs.mDistance[lane], Vector2(pairs.mNormalX[lane], pairs.mNormalY[lane]));
            }
        }
        contactOnlyUpTo(INT_MAX);
        if (!state.mGone)
        {
            mPackedTemperature[size_t(packedA)] = state.mTemperature;
        }
        if (mRemovalsInPass != removalsBefore)
        {
            return turn;
        }
    }
    return -1;
}

// A's density sums as they stand at this point of the pass, taken pair by
// pair in the order the pairs were found: every pair of the turns walked
// before, and the pairs of this turn met so far. A particle made by boiling
// starts with these (the pass's own sums are complete only at its end).
void Fluids::_partialDensity(int packed, float& density, float& nearDensity) const
{
    density = 0.0f;
    nearDensity = 0.0f;
    const PairBlocks& pairs = mPairs;
    const unsigned turnBlock = mTurnBlock[size_t(mWalkTurn)];
    const unsigned endBlock = mTurnBlock[size_t(mWalkTurn) + 1];
    const int none = mPackedCount;
    for (unsigned block = 0; block < endBlock; ++block)
    {
        for (size_t lane = size_t(block) * PairBlocks::kLanes; lane < size_t(block + 1) * PairBlocks::kLanes; ++lane)
        {
            const int b = pairs.mB[lane];
            if (b == none || (block >= turnBlock && b > mWalkB) || (pairs.mA[block] != packed && b != packed))
            {
                continue;
            }
            const float q = pairs.mQ[lane];
            const float q2 = q * q;
            density += q2;
            nearDensity += q2 * q;
        }
    }
}

} // namespace Ondrel
