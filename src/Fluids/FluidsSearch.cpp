#include "Fluids/Fluids.h"
#include "GameKit/FluidsSimd.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Ondrel
{

using namespace OndrelConstants;
using namespace FluidsSimd;
using Kestovar::Logger;
using Kestovar::Vector2;

namespace
{

// Partners this close are at the same point for the debug log's purposes.
constexpr float kCoincidentDistance = 1e-6f;

} // namespace

// The partner search and the pair quantities of the density pass.
//
// The packing lists the particles cell by cell, column by column, so the
// three cells of a neighbour column lie next to each other and the cells
// around a particle are three runs of the packing, met in neighbour-list
// order (column by column, each column top to bottom) and each cell in list
// order: a turn's partners come out of the search in the order the cell
// lists give them. The search tests four entries at a time; the entries read
// past a range's end are masked off, as they may lie anywhere (the cells
// after a range may be empty).

// The packing ranges of the neighbour columns of A's cell (three cells
// each, fewer at the grid's edges), in neighbour-list order.
Fluids::TurnRanges Fluids::_turnRanges(int packedA) const
{
    const int columns = mGrid.mCellsX;
    const int rows = mGrid.mCellsY;
    const int cellX = mPackedCellX[size_t(packedA)];
    const int row = mPackedCellY[size_t(packedA)];
    const int top = row > 0 ? row - 1 : 0;
    const int bottom = row + 1 < rows ? row + 1 : rows - 1;
    const int first = cellX > 0 ? cellX - 1 : 0;
    const int last = cellX + 1 < columns ? cellX + 1 : columns - 1;
    const int* cellStart = mCellStart.data();
    TurnRanges ranges;
    // Three columns at most; a missing third one is read but not counted.
    for (int n = 0; n < 3; ++n)
    {
        const int column = std::min(first + n, last);
        ranges.mStart[n] = cellStart[top + column * rows];
        ranges.mEnd[n] = cellStart[bottom + 1 + column * rows];
    }
    ranges.mCount = last - first + 1;
    return ranges;
}

// The partners of a steam particle A: listed after A in turn order, alive,
// and inside A's interaction radius, in the order the cell lists give them.
// Steam pushes only steam: the steam partners go to `out` (four entries
// written past the last one); the others that may make a contact go to
// mContactOnly.
int Fluids::_searchSteamPartners(int packedA, int* out)
{
    const TurnRanges ranges = _turnRanges(packedA);
    const float* px = mPackedX.data();
    const float* py = mPackedY.data();
    const int* keys = mPackedKey.data();
    const int* types = mPackedType.data();
    const float radiusSqr = mFluids[FT_STEAM].mDescription.mInteractionRadiusSqr;
    const float ax = px[packedA];
    const float ay = py[packedA];
    const int keyA = keys[packedA];
    int count = 0;
    for (int column = 0; column < ranges.mCount; ++column)
    {
        const int end = ranges.mEnd[column];
        for (int k = ranges.mStart[column]; k < end; k += 4)
        {
            const Ints base = Ints{} + k;
            const Floats dx = loadFloats(px + k) - ax;
            const Floats dy = loadFloats(py + k) - ay;
            const Floats d2 = dx * dx + dy * dy;
            const Ints pass = (loadInts(keys + k) > keyA) & (d2 < radiusSqr) & ((base + Ints{0, 1, 2, 3}) < end);
            const Ints typeB = loadInts(types + k);
            const Ints steam = (typeB & (1 << FT_STEAM)) != 0;
            const SetLanes& set = kSetLanes[laneMask(pass & steam)];
            storeInts(out + count, loadInts(set.mLanes) + base);
            count += set.mCount;
            const int others = laneMask(pass & ~steam);
            if (others != 0)
            {
                _otherFluidsMetBySteam(FT_STEAM, others, k, d2, typeB);
            }
        }
    }
    return count;
}

// Steam meeting other fluids: no pair, but maybe a contact.
void Fluids::_otherFluidsMetBySteam(int typeA, int lanes, int k, Floats d2, Ints typeB)
{
    if (lanes & laneMask(FluidsSimd::fastSqrt(d2) <= kCoincidentDistance))
    {
        mMetCoincident = true;
    }
    for (int lane = 0; lane < 4; ++lane)
    {
        if (!(lanes & (1 << lane)))
        {
            continue;
        }
        if (typeB[lane] & mRules.mContactTypes[typeA])
        {
            mContactOnly[size_t(mContactOnlyCount++)] = k + lane;
        }
    }
}

// Closes A's run of `count` pairs written at the first free lane: the lanes
// up to the next block boundary name no particle, and the run's blocks are
// given A and their pair numbers.
void Fluids::_closeRun(int packedA, int count)
{
    PairBlocks& pairs = mPairs;
    const size_t first = pairs.mBlockCount;
    const int none = mPackedCount;
    storeInts(pairs.mB.data() + first * PairBlocks::kLanes + count, Ints{none, none, none, none});
    const int blocks = (count + PairBlocks::kLanes - 1) / PairBlocks::kLanes;
    // Room for four blocks is always there; longer runs are rare.
    storeInts(pairs.mA.data() + first, Ints{packedA, packedA, packedA, packedA});
    const Ints firstPairs = Ints{0, 4, 8, 12} + int(mPairCount);
    std::memcpy(pairs.mFirstPair.data() + first, &firstPairs, sizeof firstPairs);
    for (int n = 4; n < blocks; ++n)
    {
        pairs.mA[first + size_t(n)] = packedA;
        pairs.mFirstPair[first + size_t(n)] = mPairCount + unsigned(n) * PairBlocks::kLanes;
    }
    pairs.mBlockCount += unsigned(blocks);
    mPairCount += unsigned(count);
}

// One turn searched candidate by candidate, stopping where the pair list
// fills; true when it did.
bool Fluids::_searchTurnUpToCapacity(int packedA)
{
    const int typeA = __builtin_ctz(unsigned(mPackedType[size_t(packedA)]));
    const float radiusSqr = mFluids[size_t(typeA)].mDescription.mInteractionRadiusSqr;
    const float ax = mPackedX[size_t(packedA)];
    const float ay = mPackedY[size_t(packedA)];
    const int keyA = mPackedKey[size_t(packedA)];
    const TurnRanges ranges = _turnRanges(packedA);
    int* out = mPairs.mB.data() + size_t(mPairs.mBlockCount) * PairBlocks::kLanes;
    int count = 0;
    bool full = false;
    for (int column = 0; column < ranges.mCount && !full; ++column)
    {
        for (int k = ranges.mStart[column]; k < ranges.mEnd[column]; ++k)
        {
            const float dx = mPackedX[size_t(k)] - ax;
            const float dy = mPackedY[size_t(k)] - ay;
            const float d2 = dx * dx + dy * dy;
            if (!(mPackedKey[size_t(k)] > keyA) || !(d2 < radiusSqr))
            {
                continue;
            }
            if (mPairCount + unsigned(count) >= mPairCapacity)
            {
                full = true;
                break;
            }
            const int typeB = __builtin_ctz(unsigned(mPackedType[size_t(k)]));
            if (typeA != FT_STEAM || typeB == FT_STEAM)
            {
                out[count++] = k;
                continue;
            }
            if (fastSqrt(d2) <= kCoincidentDistance)
            {
                mMetCoincident = true;
            }
            if (mRules.mContactTypes[typeA] & (1 << typeB))
            {
                mContactOnly[size_t(mContactOnlyCount++)] = k;
            }
        }
    }
    _closeRun(packedA, count);
    return full;
}

// Searches turns [firstTurn, endTurn) and records where each turn's pair
// blocks and contact-only partners begin. Ends early where the pair list
// fills (the rest of the step finds no pairs) or the contact-only list has
// no room for another turn. The common turn (not steam, the list far from
// full) is searched right here with everything it needs at hand.
int Fluids::_searchTurns(int firstTurn, int endTurn)
{
    mContactOnlyCount = 0;
    const int contactOnlyRoom = int(mContactOnly.size()) - int(kPackedPadding);
    const int columns = mGrid.mCellsX;
    const int rows = mGrid.mCellsY;
    const int packedCount = mPackedCount;
    const float* px = mPackedX.data();
    const float* py = mPackedY.data();
    const int* keys = mPackedKey.data();
    const int* types = mPackedType.data();
    const int* cellX = mPackedCellX.data();
    const int* cellY = mPackedCellY.data();
    const int* cellStart = mCellStart.data();
    const int* turns = mTurns.data();
    unsigned* turnBlock = mTurnBlock.data();
    int* turnContactOnly = mTurnContactOnly.data();
    int* laneB = mPairs.mB.data();
    int* blockA = mPairs.mA.data();
    unsigned* firstPair = mPairs.mFirstPair.data();
    float radiusSqr[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        radiusSqr[t] = mFluids[size_t(t)].mDescription.mInteractionRadiusSqr;
    }
    const Ints none = Ints{} + packedCount;
    const Ints laneNumbers = Ints{0, 1, 2, 3};
    const Ints blockSteps = Ints{0, 4, 8, 12};

    int turn = firstTurn;
    for (; turn < endTurn; ++turn)
    {
        turnBlock[turn] = mPairs.mBlockCount;
        turnContactOnly[turn] = mContactOnlyCount;
        const int packedA = turns[turn];
        const int keyA = keys[packedA];
        if (keyA == INT_MIN)
        {
            // Gone before its turn.
            continue;
        }
        // A turn meets at most every listed particle.
        if (mContactOnlyCount + packedCount > contactOnlyRoom && turn > firstTurn)
        {
            break;
        }
        if (mPairCount + unsigned(packedCount) > mPairCapacity)
        {
            if (_searchTurnUpToCapacity(packedA))
            {
                mPairListFull = true;
                ++mPairListFullCount;
                if (!mLoggedPairListFull)
                {
                    mLoggedPairListFull = true;
                    Logger::printf("ZQJ", Logger::Warn,
                                   "Fluids: pair list full at %u pairs; further pairs of the step skipped\n",
                                   mPairCapacity);
                }
                ++turn;
                break;
            }
            continue;
        }
        const unsigned block = mPairs.mBlockCount;
        int* out = laneB + size_t(block) * PairBlocks::kLanes;
        const int typeBitA = types[packedA];
        int count;
        if (typeBitA == 1 << FT_STEAM)
        {
            count = _searchSteamPartners(packedA, out);
        }
        else
        {
            const float r = radiusSqr[__builtin_ctz(unsigned(typeBitA))];
            const float ax = px[packedA];
            const float ay = py[packedA];
            const int x = cellX[packedA];
            const int y = cellY[packedA];
            const int top = y > 0 ? y - 1 : 0;
            const int bottom = (y + 1 < rows ? y + 1 : rows - 1) + 1;
            const int lastColumn = x + 1 < columns ? x + 1 : columns - 1;
            count = 0;
            for (int column = x > 0 ? x - 1 : 0; column <= lastColumn; ++column)
            {
                const int* starts = cellStart + column * rows;
                const int end = starts[bottom];
                for (int k = starts[top]; k < end; k += 4)
                {
                    const Ints base = Ints{} + k;
                    const Floats dx = loadFloats(px + k) - ax;
                    const Floats dy = loadFloats(py + k) - ay;
                    const Floats d2 = dx * dx + dy * dy;
                    const Ints pass = (loadInts(keys + k) > keyA) & (d2 < r) & ((base + laneNumbers) < end);
                    const SetLanes& set = kSetLanes[laneMask(pass)];
                    storeInts(out + count, loadInts(set.mLanes) + base);
                    count += set.mCount;
                }
            }
        }
        // Close the run: the lanes up to the next block boundary name no
        // particle, and the run's blocks get A and their pair numbers
        // (room for four blocks is always there; longer runs are rare).
        storeInts(out + count, none);
        const int blocks = (count + PairBlocks::kLanes - 1) / PairBlocks::kLanes;
        storeInts(blockA + block, Ints{} + packedA);
        const Ints numbers = blockSteps + int(mPairCount);
        std::memcpy(firstPair + block, &numbers, sizeof numbers);
        for (int n = 4; n < blocks; ++n)
        {
            blockA[block + unsigned(n)] = packedA;
            firstPair[block + unsigned(n)] = mPairCount + unsigned(n) * PairBlocks::kLanes;
        }
        mPairs.mBlockCount = block + unsigned(blocks);
        mPairCount += unsigned(count);
    }
    turnBlock[turn] = mPairs.mBlockCount;
    turnContactOnly[turn] = mContactOnlyCount;
    return turn;
}

// Distance, normal and q of every pair of blocks [firstBlock, endBlock), the
// density sums and which lanes may make a contact, four pairs at a time. The
// normal is the difference times the inverse of the distance and q takes the
// inverse of H: one division a block where dividing each would take three
// (the results differ from the quotients in the last bit at most). Lanes that
// name no particle get q and normal 0, so that they add nothing to any sum.
void Fluids::_pairQuantities(unsigned firstBlock, unsigned endBlock)
{
    const float inverseH = 1.0f / mH;
    const float collisionDistance = mCollisionDistance;
    const int* blockA = mPairs.mA.data();
    const unsigned* firstPair = mPairs.mFirstPair.data();
    const int* laneBs = mPairs.mB.data();
    float* distances = mPairs.mDistance.data();
    float* qs = mPairs.mQ.data();
    float* normalsX = mPairs.mNormalX.data();
    float* normalsY = mPairs.mNormalY.data();
    uint8_t* contactLanes = mPairs.mContactLanes.data();
    int* listA = mPairs.mListA.data();
    int* listB = mPairs.mListB.data();
    const Vector2* positions = mPackedPosition.data();
    const int* types = mPackedType.data();
    uint8_t* packedContacts = mPackedContacts.data();
    float* density = mPackedDensity.data();
    const int none = mPackedCount;
    int coincident = 0;
    for (unsigned block = firstBlock; block < endBlock; ++block)
    {
        const size_t lane0 = size_t(block) * PairBlocks::kLanes;
        const int a = blockA[block];
        const int* laneB = laneBs + lane0;
        const Ints b = loadInts(laneB);
        const Ints valid = b != none;
        const Vector2 pa = positions[a];
        Floats bx;
        Floats by;
        gatherTwo(&positions->x, laneB, bx, by);
        const Floats dx = bx - pa.x;
        const Floats dy = by - pa.y;
        const Floats d = FluidsSimd::fastSqrt(dx * dx + dy * dy);
        const Ints normalise = d > 1e-8f;
        const Floats inverse = 1.0f / d;
        const Floats nx = select(valid, select(normalise, dx * inverse, dx), Floats{});
        const Floats ny = select(valid, select(normalise, dy * inverse, dy), Floats{});
        const Floats q = select(valid, 1.0f - d * inverseH, Floats{});
        storeFloats(distances + lane0, d);
        storeFloats(qs + lane0, q);
        storeFloats(normalsX + lane0, nx);
        storeFloats(normalsY + lane0, ny);
        coincident |= laneMask(valid & (d <= kCoincidentDistance));
        // The pairs without gaps: the next block's pairs overwrite the
        // lanes past this block's last pair.
        const size_t n = firstPair[block];
        storeInts(listA + n, Ints{} + a);
        storeInts(listB + n, b);

        const Floats q2 = q * q;
        const Floats q3 = q2 * q;
        density[a * 2] += sumLanes(q2);
        density[a * 2 + 1] += sumLanes(q3);
        scatterAddTwo(density, laneB, q2, q3);

        const int typeA = __builtin_ctz(unsigned(types[a]));
        const Ints typeB = Ints{types[laneB[0]], types[laneB[1]], types[laneB[2]], types[laneB[3]]};
        const Ints inRange = (d < collisionDistance) | ((typeB & mRules.mRangeTypes[typeA]) != 0);
        const Ints contact = valid & inRange & ((typeB & mRules.mContactTypes[typeA]) != 0);
        const int lanes = laneMask(contact);
        contactLanes[block] = uint8_t(lanes);
        packedContacts[a] |= uint8_t(lanes);
    }
    if (coincident != 0)
    {
        mMetCoincident = true;
    }
}

void Fluids::_reportCoincidentParticles()
{
    ++mStepsSinceCoincidentLine;
    if (mMetCoincident)
    {
        mMetCoincident = false;
        ++mCoincidentSteps;
    }
    if (mCoincidentSteps == 0 || (mReportedCoincident && mStepsSinceCoincidentLine < kStepsPerCoincidentLine))
    {
        return;
    }
    Logger::printf(Kestovar::kGameChannel, Logger::Debug,
                   "Fluids: zero dist! particles at the same point in %u of the last %u steps\n", mCoincidentSteps,
                   mStepsSinceCoincidentLine);
    mReportedCoincident = true;
    mCoincidentSteps = 0;
    mStepsSinceCoincidentLine = 0;
}

// The density sums again from every pair of the step (after a turn was
// searched a second time).
void Fluids::_sumDensities()
{
    std::fill(mPackedDensity.begin(), mPackedDensity.end(), 0.0f);
    const PairBlocks& pairs = mPairs;
    float* density = mPackedDensity.data();
    for (unsigned block = 0; block < pairs.mBlockCount; ++block)
    {
        const size_t lane0 = size_t(block) * PairBlocks::kLanes;
        const int a = pairs.mA[block];
        const int* laneB = pairs.mB.data() + lane0;
        const Floats q = loadFloats(pairs.mQ.data() + lane0);
        const Floats q2 = q * q;
        const Floats q3 = q2 * q;
        density[a * 2] += sumLanes(q2);
        density[a * 2 + 1] += sumLanes(q3);
        scatterAddTwo(density, laneB, q2, q3);
    }
}

} // namespace Ondrel
