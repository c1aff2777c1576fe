/*
 * Steps particle fluids whose pairs are stored in blocks of lanes, with one A for a block and a B,
 * distance, q and normal for each lane. The constructor sizes the pools, pair blocks and work
 * arrays for the largest load, and update then runs the stages in a fixed order. Grid shaping,
 * filing, ageing, contact dispatch, movement and damping go through shared GameKit helpers, while
 * lambdas supply what belongs to this class, such as handles, removal and particle size.
 */
#include "Fluids/Fluids.h"

#include "Utilities/Logger.h"
#include "Utilities/ValueTweaker.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Logger;
using Kestovar::ValueTweaker;
using Kestovar::Vector2;

namespace
{

// Largest neighbour grid the simulation builds; a smaller H is refused.
constexpr long kMaxGridCells = 1L << 20;
constexpr size_t kCellListReserve = 16;

} // namespace

// Negative capacities are raised to 0 before the casts to unsigned and size_t below, which would
// turn them into huge sizes.
Fluids::Fluids(int maxParticles, const Kestovar::AABB& bounds)
    : mMaxParticles(maxParticles > 0 ? maxParticles : 0), mBounds(bounds), mGravity(GRAVITY),
      mCollisionDistance(COLLISION_DISTANCE), mGridH(H_DISTANCE), mH(H_DISTANCE), mHSqr(H_DISTANCE_SQR),
      mSizeDensityMin(0.0f), mSizeDensityMax(1.0f)
{
    // These members can be changed from outside between steps, through the addresses given here.
    // update compares mH with mGridH to catch a new H.
    ValueTweaker::mapTweakableValue("GRAVITY", &mGravity, this);
    ValueTweaker::mapTweakableValue("COLLISION_DISTANCE", &mCollisionDistance, this);
    ValueTweaker::mapTweakableValue("H_DISTANCE", &mH, this);
    ValueTweaker::mapTweakableValue("H_DISTANCE_SQR", &mHSqr, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MIN", &mSizeDensityMin, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MAX", &mSizeDensityMax, this);
    mConstraintDistance = mH * CONSTRAINT_DISTANCE_FACTOR;
    mConstraintDistanceSqr = mConstraintDistance * mConstraintDistance;

    mFluids.resize(NUM_FLUID_TYPES);
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        Fluid& fluid = mFluids[size_t(t)];
        fluid.mParticles = std::make_unique<FluidParticleSet>();
        fluid.mParticles->initParticles(static_cast<unsigned>(mMaxParticles));
        if (t == FT_STEAM)
        {
            fluid.mParticles->mIntegrator.mDamping = 0.01f;
        }
        fluid.mDescription = FluidDescriptions[t];
        mPools[t] = fluid.mParticles.get();
        // This address holds only while the particle vector is not reallocated, so the pool has to
        // keep the size set by initParticles.
        mPoolData[t] = fluid.mParticles->mParticles.data();
        fluid.mUsed = false;
    }

    const size_t slots = static_cast<size_t>(mMaxParticles) * NUM_FLUID_TYPES;
    mPairCapacity = static_cast<unsigned>(slots * PAIRS_PER_PARTICLE);
    // A run of pairs ends in a part-filled block, so there are at most as
    // many blocks as a full list fills plus one per particle; the search
    // writes up to four blocks and eight lanes past the last one.
    const size_t blocks = mPairCapacity / PairBlocks::kLanes + slots + 8;
    const size_t lanes = blocks * PairBlocks::kLanes;
    mPairs.mA.resize(blocks);
    mPairs.mFirstPair.resize(blocks);
    mPairs.mContactLanes.resize(blocks);
    mPairs.mB.resize(lanes);
    mPairs.mDistance.resize(lanes);
    mPairs.mQ.resize(lanes);
    mPairs.mNormalX.resize(lanes);
    mPairs.mNormalY.resize(lanes);
    mPairs.mListA.resize(mPairCapacity + PairBlocks::kLanes);
    mPairs.mListB.resize(mPairCapacity + PairBlocks::kLanes);
    // The passes read four packed entries at a time, so the packing has
    // room past its end.
    const size_t packed = slots + kPackedPadding;
    mPackedX.resize(packed);
    mPackedY.resize(packed);
    mPackedKey.resize(packed);
    mPackedType.resize(packed);
    mPackedIndex.resize(packed);
    mPackedSerial.resize(packed);
    mPackedCellX.resize(packed);
    mPackedCellY.resize(packed);
    mPackedContacts.resize(packed);
    mPackedPosition.resize(packed);
    mPackedMass.resize(packed);
    mPackedTemperature.resize(packed);
    // Where an array holds several values for one packed entry, the padding is multiplied as well,
    // so it still covers kPackedPadding whole entries.
    mPackedDensity.resize(packed * 2);
    mPackedCurrent.resize(packed);
    mWorkState.resize(packed * 4);
    mWorkViscosity.resize(packed * 2);
    mWorkForce.resize(packed);
    mWorkPosition.resize(packed);
    mPackedOf.assign(slots, -1);
    mTurns.resize(slots);
    mTurnBlock.resize(slots + 1);
    mTurnContactOnly.resize(slots + 1);
    mContactOnly.resize(2 * slots + kPackedPadding);
    mLateGravity.reserve(slots);
    mCellListChanges.reserve(slots * 2);

    mGridH = mH;
    _buildNeighborGrid();
}

Fluids::~Fluids()
{
    // Ends the tweaker's hold on member addresses before the members are destroyed.
    ValueTweaker::removeMappingsForOwner(this);
}

Kestovar::FluidParticleSet* Fluids::getParticlesForFluid(int type)
{
    if (type < 0 || type >= NUM_FLUID_TYPES)
    {
        return nullptr;
    }
    return mFluids[size_t(type)].mParticles.get();
}

void Fluids::_buildNeighborGrid()
{
    if (!GameKit::shapeFluidGrid(mGrid, mBounds, mH, kMaxGridCells, "Fluids"))
    {
        // Recording the refused H stops update from attempting the same build at each step; the
        // cell lists stay as they were.
        mGridH = mH;
        return;
    }
    // The counts are read back from the grid, so that the neighbour lists and the cell lists match
    // the shape it was given.
    const int columns = mGrid.mCellsX;
    const int rows = mGrid.mCellsY;
    mGridH = mH;
    GameKit::buildNeighborLists(mNeighborGrid, columns, rows);
    mCellParticles.resize(columns, rows);
    // Room for a dense cell from the start, so that stepping a settled level
    // allocates nothing (a cell holds about 8 particles at rest spacing).
    for (std::vector<ParticleDescription>& list : mCellParticles.mData)
    {
        list.reserve(kCellListReserve);
    }
    mCellStart.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) + 1, 0);

    // The cell lists are empty now: every particle is filed again at the
    // next grid update, whether or not its cell number changed.
    for (Fluid& fluid : mFluids)
    {
        for (FluidParticle& p : fluid.mParticles->mParticles)
        {
            p.cellIndex = -1;
        }
    }
}

// Needs the cellIndex values that _buildNeighborGrid resets to -1: filing goes by them, so a
// rebuild has to come first, as it does in update.
void Fluids::_updateGrid()
{
    GameKit::fileParticlesInCells(mGrid, mCellParticles, mPools, NUM_FLUID_TYPES,
                                  [this](int type, int slot) { return makeHandle(type, slot); });
}

void Fluids::update(float dt)
{
    if (!(dt > 0.0f))
    {
        // Velocities are displacements over dt: no step without time.
        return;
    }
    // Times the rest of update, or gets a null target when no times are collected. The braces
    // around the pair forces end the inner timer there, so that phase is measured on its own while
    // also lying within this one.
    const FluidsPhaseTimer timer(mPhaseTimes ? &mPhaseTimes->mUpdate : nullptr);
    if (mGridH != mH)
    {
        _buildNeighborGrid();
    }
    _updateGrid();
    _densityPass();
    {
        const FluidsPhaseTimer forces(mPhaseTimes ? &mPhaseTimes->mForces : nullptr);
        _applyPairForces(dt);
    }
    _ageOrphans(dt);
    _dry(dt);
    _dispatchContacts();
    _integrate(dt);
    _applyDamping();
}

// Combines the pools' removal counts into one unsigned number, which wraps on overflow and is
// meant for comparing with an earlier stamp, not for ordering.
uint32_t Fluids::_removalStamp() const
{
    uint32_t sum = 0;
    for (const Kestovar::FluidParticleSet* pool : mPools)
    {
        sum += pool->getRemoveCount();
    }
    return sum;
}

void Fluids::_ageOrphans(float dt)
{
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        // The helper decides by density, speed and time which slot has to go; the lambda removes
        // it through removeParticle, with the type added to form the handle.
        GameKit::ageOrphans(*mFluids[size_t(t)].mParticles, desc.mOrphanDensity, desc.mOrphanSpeedSqr,
                            desc.mOrphanLifetime, dt, [&](int slot) { removeParticle(makeHandle(t, slot)); });
    }
}

void Fluids::_dry(float dt)
{
    for (Fluid& fluid : mFluids)
    {
        FluidParticleSet& pool = *fluid.mParticles;
        const float gain = fluid.mDescription.mDryingRate * dt;
        // In an empty pool the first test would still admit slot 0, and the test against the size
        // keeps the loop out.
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (p.alive)
            {
                // Dryness stops at 1: from 0.98 a gain of 0.05 leads to 1, not 1.03.
                p.mixAmount = std::min(1.0f, p.mixAmount + gain);
            }
        }
    }
}

void Fluids::_dispatchContacts()
{
    GameKit::dispatchCollisionBehaviors(mBehaviors);
}

void Fluids::_integrate(float dt)
{
    const float densityRange = mSizeDensityMax - mSizeDensityMin;
    for (Fluid& fluid : mFluids)
    {
        const float sizeMin = fluid.mDescription.mSizeMin;
        const float sizeRange = fluid.mDescription.mSizeMax - sizeMin;
        GameKit::stepAndSizeByDensity(*fluid.mParticles, dt, mSizeDensityMin, densityRange,
                                      [&](FluidParticle& p, float t) {
                                          // Only the upper end is capped here. With sizes 4 to 12,
                                          // t 0.5 gives 8, and t 3 counts as 1 and gives 12.
                                          const float size = sizeMin + sizeRange * std::min(1.0f, t);
                                          p.size = Vector2(size, size);
                                      });
    }
}

// Runs after _integrate, so it acts on the motion of the step just made.
void Fluids::_applyDamping()
{
    // An entry whose particle is gone (or whose slot holds another one)
    // leaves the list.
    GameKit::applyDampedParticles(
        mDampedParticles, [this](const ParticleDescription& p) { return isParticleCurrent(p); },
        [this](const ParticleDescription& p) -> FluidParticle& { return _particle(p); });
}

void Fluids::updatePerFrame()
{
    for (Fluid& fluid : mFluids)
    {
        if (fluid.mParticles->mLiveCount > 0)
        {
            // Four positions are kept for each particle; pools with no live particle are passed
            // over.
            GameKit::shiftHistory(*fluid.mParticles, 4);
        }
    }
}

} // namespace Ondrel
