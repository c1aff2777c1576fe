/*
 * Steps several fluids as particles that push, drag and separate one another in pairs. update
 * files the particles in grid cells, runs _densityPass, adds pressure and viscosity over the
 * stored pairs, hands contacts to their callbacks and then moves the pools. The pair loops work on
 * arrays in packed order that are copied out of the pools and written back.
 * applyParticleConstraints reuses the pairs of the last step, so particles removed or replaced
 * since then are recognised by their serial numbers. A change of H takes effect at the next
 * update, which rebuilds the grid first.
 */
#include "Fluids.h"

#include "Utilities/Logger.h"
#include "Utilities/ValueTweaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// `yes` when the condition holds, else `no`, chosen by bit masks rather than
// a branch: for conditions that go either way at random a branch is
// mispredicted half the time. The value is exactly one of the two.
inline float pick(bool condition, float yes, float no)
{
    // The bits travel through memcpy because reading a float through a uint32_t pointer would
    // break the aliasing rules.
    uint32_t y;
    uint32_t n;
    std::memcpy(&y, &yes, 4);
    std::memcpy(&n, &no, 4);
    // True gives 0 - 1, which wraps to all ones and keeps y; false gives 0 and keeps n.
    const uint32_t mask = 0u - uint32_t(condition);
    const uint32_t bits = (y & mask) | (n & ~mask);
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}

// Largest neighbour grid the simulation builds; a smaller H is refused.
constexpr long kMaxGridCells = 1L << 20;
// Twice the number of particles a cell holds at rest spacing. A fuller cell still works, but its
// list then has to allocate.
constexpr size_t kCellListReserve = 16;

} // namespace

// A negative maxParticles becomes 0, because the count is later cast to unsigned and size_t, where
// a negative number would turn huge.
Fluids::Fluids(int maxParticles, const Kestovar::AABB& bounds)
    : mMaxParticles(maxParticles > 0 ? maxParticles : 0), mBounds(bounds), mGravity(GRAVITY),
      mCollisionDistance(COLLISION_DISTANCE), mGridH(H_DISTANCE), mH(H_DISTANCE), mHSqr(H_DISTANCE_SQR),
      mSizeDensityMin(0.0f), mSizeDensityMax(1.0f)
{
    // The tweaker receives the addresses of these members, so their values can change between
    // steps. The destructor has to withdraw the mappings, which are registered under this as their
    // owner.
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
        // Both are raw pointers that own nothing. The one in mPools lasts as long as the
        // unique_ptr holds the set, the one in mPoolData only until the particle vector
        // reallocates, so a pool must keep the size initParticles gave it.
        mPools[t] = fluid.mParticles.get();
        mPoolData[t] = fluid.mParticles->mParticles.data();
        fluid.mUsed = false;
    }

    // Each type has a pool of mMaxParticles, and the packed arrays must take all pools full at
    // once: 500 particles with 4 types would need 2000 slots.
    const size_t slots = static_cast<size_t>(mMaxParticles) * NUM_FLUID_TYPES;
    mPairs.resize(slots * PAIRS_PER_PARTICLE);
    // The search reads four packed entries at a time, so the packing has
    // room for three more past its end.
    mPackedX.resize(slots + kPackedPadding);
    mPackedY.resize(slots + kPackedPadding);
    mPackedKey.resize(slots + kPackedPadding);
    mPackedDensity.resize(slots);
    mPackedNearDensity.resize(slots);
    mCandidates.resize(slots + kPackedPadding);
    mPackedSerial.resize(slots);
    mPackedType.resize(slots);
    mPackedIndex.resize(slots);
    mPackedCurrent.resize(slots);
    for (std::vector<float>* work : {&mWorkFx, &mWorkFy, &mWorkVx, &mWorkVy, &mWorkMass, &mWorkDryness})
    {
        work->resize(slots);
    }
    mPackedOf.assign(slots, -1);
    mCellListChanges.reserve(slots * 2);

    mGridH = mH;
    _buildNeighborGrid();
}

Fluids::~Fluids()
{
    // Without this the tweaker would be left with pointers into a destroyed object.
    ValueTweaker::removeMappingsForOwner(this);
}

// The pool remains owned by this object. A type outside the table gives null, so callers have to
// check the result.
Kestovar::FluidParticleSet* Fluids::getParticlesForFluid(int type)
{
    if (type < 0 || type >= NUM_FLUID_TYPES)
    {
        return nullptr;
    }
    return mFluids[size_t(type)].mParticles.get();
}

// Divides the bounds into cells no smaller than H, so that the partners within H of a particle lie
// in its own cell or the eight around it. Rounding the count down ensures this: an extent of 105
// with H 20 gives 5 columns 21 wide, while rounding up would give 6 of only 17.5. An extent
// shorter than H becomes a single cell.
void Fluids::_buildNeighborGrid()
{
    const float extentX = std::fabs(mBounds.mMax.x - mBounds.mMin.x);
    const float extentY = std::fabs(mBounds.mMax.y - mBounds.mMin.y);
    const float columnsF = std::floor(extentX / mH);
    const float rowsF = std::floor(extentY / mH);
    // The comparisons are negated so that NaN fails them too. An H that is zero, negative,
    // infinite or too small is refused: bounds of 2000 x 1000 with H 1 would need 2,000,000 cells
    // against a limit of 1,048,576.
    if (!(mH > 0.0f) || !std::isfinite(mH) || !(columnsF * rowsF <= float(kMaxGridCells)))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids: H %g gives no usable neighbour grid; keeping the old one\n",
                       double(mH));
        // Marks this H as dealt with. Otherwise update would see a difference at each step, try
        // again and log the error again.
        mGridH = mH;
        return;
    }
    // At least one cell per axis, so that every position has a cell.
    const int columns = std::max(1, static_cast<int>(columnsF));
    const int rows = std::max(1, static_cast<int>(rowsF));

    // The origin is the corner (mMin.x, mMax.y) and the height is mMin.y - mMax.y, so row 0 lies
    // at the mMax.y edge and the rows run toward mMin.y.
    mGrid._setGridResolution(Vector2(mBounds.mMin.x, mBounds.mMax.y), mBounds.mMax.x - mBounds.mMin.x,
                             mBounds.mMin.y - mBounds.mMax.y, columns, rows);
    mGridH = mH;
    mNeighborGrid.resize(columns, rows);
    mCellParticles.resize(columns, rows);
    // Room for a dense cell from the start, so that stepping a settled level
    // allocates nothing (a cell holds about 8 particles at rest spacing).
    for (std::vector<ParticleDescription>& list : mCellParticles.mData)
    {
        list.reserve(kCellListReserve);
    }
    mCellStart.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) + 1, 0);

    for (int y = 0; y < rows; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            // Holds the cell itself and its neighbours, clipped at the border: in a grid of 3 x 3
            // or more that is 9 cells inside, 6 at an edge and 4 in a corner. Cells are numbered x
            // + y * columns as in _updateGrid, so with 10 columns cell (3, 2) is 23.
            NeighborList& list = mNeighborGrid.at(x, y);
            list.mCount = 0;
            for (int cx = x - 1; cx <= x + 1; ++cx)
            {
                for (int cy = y - 1; cy <= y + 1; ++cy)
                {
                    if (cx >= 0 && cx < columns && cy >= 0 && cy < rows)
                    {
                        list.mCells[list.mCount++] = cx + cy * columns;
                    }
                }
            }
        }
    }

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

// Takes one particle out of a cell's list and keeps the order of the others. A cell of -1, set by
// _buildNeighborGrid, means the particle is not filed yet, and the call does nothing.
void Fluids::_removeFromCellList(int cell, int type, int index)
{
    if (cell < 0 || cell >= mCellParticles.size())
    {
        return;
    }
    std::vector<ParticleDescription>& list = mCellParticles[cell];
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->mFluidType == type && it->mParticleIndex == index)
        {
            list.erase(it);
            // The search must end here: erase has invalidated the iterator, and a particle is
            // filed in one cell at a time.
            return;
        }
    }
}

// Files the live particles under the cell they now lie in. Lists are touched only for particles
// whose cell changed, so a settled fluid costs little more than the lookups.
void Fluids::_updateGrid()
{
    const int columns = mGrid.mCellsX;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidParticleSet& pool = *mFluids[size_t(t)].mParticles;
        // The loop below includes mHighestIndex itself, so it would read slot 0 of an empty pool.
        if (pool.mParticles.empty())
        {
            continue;
        }
        for (uint32_t i = 0; i <= pool.mHighestIndex; ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            const GridCell cell = mGrid.getCellForPos(p.position);
            const int index = cell.mX + cell.mY * columns;
            if (index != p.cellIndex)
            {
                // This must come before cellIndex is overwritten, because the old number tells
                // which list still holds the particle.
                _removeFromCellList(p.cellIndex, t, int(i));
                p.cellIndex = index;
                mCellParticles[index].push_back(makeHandle(t, int(i)));
            }
        }
    }
}

// The order of the stages matters. Particles are filed before _densityPass, the pair forces are
// written back before _integrate moves the pools, contacts are handed out before that move, and
// damping acts on the displacement the move has left behind.
void Fluids::update(float dt)
{
    if (!(dt > 0.0f))
    {
        // Velocities are displacements over dt: no step without time.
        return;
    }
    if (mGridH != mH)
    {
        _buildNeighborGrid();
    }
    _updateGrid();
    _densityPass(dt);
    _applyPairForces(dt);
    _ageOrphans(dt);
    _dry(dt);
    _dispatchContacts();
    _integrate(dt);
    _applyDamping();
}

// Adds up the removal counts of the pools, so that one number can be compared with an earlier one
// to notice a removal in any of them. The sum is unsigned and wraps on overflow.
uint32_t Fluids::_removalStamp() const
{
    uint32_t sum = 0;
    for (const Kestovar::FluidParticleSet* pool : mPools)
    {
        sum += pool->getRemoveCount();
    }
    return sum;
}

// Sets mPackedCurrent to 1 where the slot still holds the particle that was packed. A freed slot
// can be taken by another particle, which is why serials are compared. If _pairsMayBeStale says
// no, the comparison is skipped and the visited entries count as current.
void Fluids::_markCurrentPacked()
{
    const bool checked = _pairsMayBeStale();
    // Entries that the walk below does not visit have to read as not current.
    std::fill(mPackedCurrent.begin(), mPackedCurrent.begin() + mPackedCount, uint8_t(0));
    _forEachPacked([&](int k, int type, FluidParticle&) {
        mPackedCurrent[size_t(k)] =
            !checked || mPools[type]->getSerial(mPackedIndex[size_t(k)]) == mPackedSerial[size_t(k)];
    });
}

// Pressure, then viscosity, over the pairs of the step. The particles' forces
// (already holding their gravity), velocities, masses and dryness are copied
// out in packed order, worked on, and the forces written back.
void Fluids::_applyPairForces(float dt)
{
    _markCurrentPacked();
    _forEachPacked([&](int k, int, FluidParticle& p) {
        mWorkFx[size_t(k)] = p.force.x;
        mWorkFy[size_t(k)] = p.force.y;
        mWorkVx[size_t(k)] = p.velocity.x;
        mWorkVy[size_t(k)] = p.velocity.y;
        mWorkMass[size_t(k)] = p.mass;
        mWorkDryness[size_t(k)] = p.mixAmount;
    });
    // Choosing here, once for the whole list, keeps the test of mPackedCurrent out of the pair
    // loops when it is not needed.
    if (_pairsMayBeStale())
    {
        _applyPressure<true>();
        _applyViscosity<true>(dt);
    }
    else
    {
        _applyPressure<false>();
        _applyViscosity<false>(dt);
    }
    // An entry that is not current took part in no pair, so its particle simply keeps the force it
    // has.
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (mPackedCurrent[size_t(k)])
        {
            p.force.x = mWorkFx[size_t(k)];
            p.force.y = mWorkFy[size_t(k)];
        }
    });
}

// Gives the two particles of a pair equal and opposite forces, so the pass leaves the total force
// unchanged apart from rounding. The type of A supplies the stiffnesses and the rest density for
// both.
template <bool Checked>
void Fluids::_applyPressure()
{
    float stiffness[NUM_FLUID_TYPES];
    float nearStiffness[NUM_FLUID_TYPES];
    float restDensity[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        stiffness[t] = mFluids[size_t(t)].mDescription.mStiffness;
        nearStiffness[t] = mFluids[size_t(t)].mDescription.mNearStiffness;
        restDensity[t] = mFluids[size_t(t)].mDescription.mRestDensity;
    }
    const float* density = mPackedDensity.data();
    const float* nearDensity = mPackedNearDensity.data();
    const uint8_t* type = mPackedType.data();
    const uint8_t* current = mPackedCurrent.data();
    float* fx = mWorkFx.data();
    float* fy = mWorkFy.data();
    // The pairs of one particle A follow each other; A's force stays in
    // registers for the run (the same additions in the same order).
    const StoredPair* links = mPairs.data();
    // The loop header has no increment because the inner loop advances n. It does so at least
    // once, since links[n] itself opens the run.
    for (unsigned n = 0; n < mPairCount;)
    {
        const int a = links[n].mA;
        const int t = type[a];
        float fxa = fx[a];
        float fya = fy[a];
        for (; n < mPairCount && links[n].mA == a; ++n)
        {
            const StoredPair& link = links[n];
            const int b = link.mB;
            if (Checked && !(current[a] & current[b]))
            {
                continue;
            }
            const float q = link.mQ;
            // The first term repels above the rest density and attracts below it; the second grows
            // with q squared. With q 0.5, stiffness 2, densities 3 and 5, rest density 3 and no
            // near stiffness, d is 0.5 * 2 * (8 - 6) = 2, and each particle gets half of it, 1, in
            // opposite directions.
            const float d = q * stiffness[t] * (density[a] + density[b] - 2.0f * restDensity[t]) +
                            q * q * nearStiffness[t] * (nearDensity[a] + nearDensity[b]);
            const Vector2 push = link.mNormal * d * 0.5f;
            fxa -= push.x;
            fya -= push.y;
            fx[b] += push.x;
            fy[b] += push.y;
        }
        // During the run fx[a] and fy[a] are out of date. They must be stored before the next run,
        // in which this particle may appear as B.
        fx[a] = fxa;
        fy[a] = fya;
    }
}

// Pairs moving apart (velocities with a dot product not above 0) are left
// alone. The forces are computed for every pair and kept only where they
// apply, which saves a badly predicted branch per pair and gives the same
// values.
template <bool Checked>
void Fluids::_applyViscosity(float dt)
{
    // A force of mass * change / dt alters a velocity by that change in one step, so the velocity
    // differences below are multiplied by the mass and by this factor.
    const float scale = 0.5f / dt;
    float viscosityWet[NUM_FLUID_TYPES];
    float viscositySpan[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        viscosityWet[t] = mFluids[size_t(t)].mDescription.mViscosityWet;
        viscositySpan[t] = mFluids[size_t(t)].mDescription.mViscosityDry - viscosityWet[t];
    }
    const uint8_t* type = mPackedType.data();
    const uint8_t* current = mPackedCurrent.data();
    const float* vx = mWorkVx.data();
    const float* vy = mWorkVy.data();
    const float* mass = mWorkMass.data();
    const float* dryness = mWorkDryness.data();
    float* fx = mWorkFx.data();
    float* fy = mWorkFy.data();
    const StoredPair* links = mPairs.data();
    for (unsigned n = 0; n < mPairCount;)
    {
        const int a = links[n].mA;
        const Vector2 va(vx[a], vy[a]);
        // Blends from wet to dry: with a wet viscosity of 2, a dry one of 6 and a dryness of 0.25
        // the result is 2 + 4 * 0.25 = 3.
        const float viscosityA = viscosityWet[type[a]] + viscositySpan[type[a]] * dryness[a];
        float fxa = fx[a];
        float fya = fy[a];
        for (; n < mPairCount && links[n].mA == a; ++n)
        {
            const StoredPair& link = links[n];
            const int b = link.mB;
            if (Checked && !(current[a] & current[b]))
            {
                continue;
            }
            const Vector2 vb(vx[b], vy[b]);
            // The product is above 0 when the velocities point less than 90 degrees apart. If one
            // particle is at rest it is 0, and the pair gets no viscosity.
            const bool approaching = va.dot(vb) > 0.0f;
            const Vector2 average = (va + vb) / 2.0f;
            const float viscosityB = viscosityWet[type[b]] + viscositySpan[type[b]] * dryness[b];
            // Both particles are drawn toward their mean velocity, each with its own viscosity and
            // mass, so the two forces need not cancel. For speeds 2 and 4 along x the mean is 3
            // and the differences are +1 and -1; with q 0.5, viscosity 1, mass 1 and dt 0.5 the
            // forces are +0.5 and -0.5.
            const Vector2 forceA = Vector2(fxa, fya) + (average - va) * link.mQ * viscosityA * mass[a] * scale;
            const Vector2 forceB = Vector2(fx[b], fy[b]) + (average - vb) * link.mQ * viscosityB * mass[b] * scale;
            fxa = pick(approaching, forceA.x, fxa);
            fya = pick(approaching, forceA.y, fya);
            fx[b] = pick(approaching, forceB.x, fx[b]);
            fy[b] = pick(approaching, forceB.y, fy[b]);
        }
        fx[a] = fxa;
        fy[a] = fya;
    }
}

// Removes particles that stay both sparse and slow. lifetime adds up the time spent that way and
// returns to 0 once the density or the speed exceeds its limit: with an orphan lifetime of 2 and
// dt 0.5, a particle starting from 0 goes on the fourth such step in a row.
void Fluids::_ageOrphans(float dt)
{
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        FluidParticleSet& pool = *mFluids[size_t(t)].mParticles;
        // An orphan density above 999, or NaN, switches ageing off for the fluid.
        if (!(desc.mOrphanDensity <= 999.0f) || pool.mParticles.empty())
        {
            continue;
        }
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            if (p.density > desc.mOrphanDensity || p.velocity.lengthSquared() > desc.mOrphanSpeedSqr)
            {
                p.lifetime = 0.0f;
                continue;
            }
            p.lifetime += dt;
            if (p.lifetime >= desc.mOrphanLifetime)
            {
                removeParticle(makeHandle(t, int(i)));
            }
        }
    }
}

// Raises the dryness that _applyViscosity blends with, up to 1. A rate of 0.1 with dt 0.5 adds
// 0.05 a step, so a fresh particle at 0 is fully dry after about 20 steps.
void Fluids::_dry(float dt)
{
    for (Fluid& fluid : mFluids)
    {
        FluidParticleSet& pool = *fluid.mParticles;
        const float gain = fluid.mDescription.mDryingRate * dt;
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (p.alive)
            {
                p.mixAmount = std::min(1.0f, p.mixAmount + gain);
            }
        }
    }
}

void Fluids::_dispatchContacts()
{
    // By index: a callback may register further behaviours.
    for (size_t n = 0; n < mBehaviors.size(); ++n)
    {
        CollisionBehavior& behavior = *mBehaviors[n];
        if (behavior.mRecords.empty())
        {
            continue;
        }
        if (behavior.mCallback)
        {
            // The swap gives the callback a list of its own, so contacts recorded while it runs do
            // not alter what it is reading. It also lets the two vectors reuse their memory.
            behavior.mDispatch.mRecords.clear();
            behavior.mDispatch.mRecords.swap(behavior.mRecords);
            behavior.mCallback->invoke(&behavior.mDispatch);
        }
        // Drops the contacts of a behaviour without a callback, and those recorded while the
        // callback ran, so the next step starts empty.
        behavior.mRecords.clear();
    }
}

void Fluids::_integrate(float dt)
{
    const float densityRange = mSizeDensityMax - mSizeDensityMin;
    for (Fluid& fluid : mFluids)
    {
        FluidParticleSet& pool = *fluid.mParticles;
        if (pool.mLiveCount <= 0)
        {
            continue;
        }
        pool.updateParticles(dt);
        const float sizeMin = fluid.mDescription.mSizeMin;
        const float sizeRange = fluid.mDescription.mSizeMax - sizeMin;
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            // Maps the density to a size between the fluid's two limits: with a density range of 0
            // to 1 and sizes 4 to 12, a density of 0.25 gives 4 + 8 * 0.25 = 6, and densities
            // above 1 stay at 12.
            float t = (p.density - mSizeDensityMin) / densityRange;
            // Only NaN differs from itself. It arises as 0 / 0 when the range is empty and the
            // density equals it; a density above an empty range gives infinity, which the cap
            // below turns into 1.
            if (!(t == t))
            {
                // An empty density range (min = max): full size above it.
                t = p.density > mSizeDensityMin ? 1.0f : 0.0f;
            }
            t = std::min(1.0f, t);
            const float size = sizeMin + sizeRange * t;
            p.size = Vector2(size, size);
        }
    }
}

void Fluids::_applyDamping()
{
    for (auto it = mDampedParticles.begin(); it != mDampedParticles.end();)
    {
        if (!isParticleCurrent(it->mParticle))
        {
            // The particle is gone (or its slot holds another one).
            it = mDampedParticles.erase(it);
            continue;
        }
        FluidParticle& p =
            _particle(it->mParticle);
        // Moving the previous position closer shortens the displacement that stands for velocity:
        // at position 10 with previous position 8, a factor of 0.5 gives 9, halving the
        // displacement from 2 to 1.
        p.previousPosition = p.position + (p.previousPosition - p.position) * it->mFactor;
        if (--it->mFramesLeft < 1)
        {
            it = mDampedParticles.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Pairs whose particles were removed or replaced since the step are skipped.
// Positions and masses are copied out in packed order, pushed apart pair by
// pair (each push sees the earlier ones), and written back.
void Fluids::applyParticleConstraints()
{
    // Particles may have gone since the forces were applied, for instance through _ageOrphans, so
    // the flags are worked out again.
    _markCurrentPacked();
    // This overwrites the packed positions with the present ones. The pairs date from the last
    // step, so _applyConstraints measures their distances anew.
    _forEachPacked([&](int k, int, FluidParticle& p) {
        mPackedX[size_t(k)] = p.position.x;
        mPackedY[size_t(k)] = p.position.y;
        mWorkMass[size_t(k)] = p.mass;
    });
    if (_pairsMayBeStale())
    {
        _applyConstraints<true>();
    }
    else
    {
        _applyConstraints<false>();
    }
    _forEachPacked([&](int k, int, FluidParticle& p) {
        if (mPackedCurrent[size_t(k)])
        {
            p.position.x = mPackedX[size_t(k)];
            p.position.y = mPackedY[size_t(k)];
        }
    });
}

template <bool Checked>
void Fluids::_applyConstraints()
{
    const float limitSqr = mConstraintDistanceSqr;
    const float limit = mConstraintDistance;
    const uint8_t* current = mPackedCurrent.data();
    const float* mass = mWorkMass.data();
    float* px = mPackedX.data();
    float* py = mPackedY.data();
    const StoredPair* links = mPairs.data();
    for (unsigned n = 0; n < mPairCount;)
    {
        const int a = links[n].mA;
        Vector2 pa(px[a], py[a]);
        for (; n < mPairCount && links[n].mA == a; ++n)
        {
            const int b = links[n].mB;
            if (Checked && !(current[a] & current[b]))
            {
                continue;
            }
            const Vector2 pb(px[b], py[b]);
            const Vector2 diff = pb - pa;
            const float d2 = diff.lengthSquared();
            const float totalMass = mass[a] + mass[b];
            // Pairs at or beyond the limit need no push. The mass test avoids 0 / 0 in the ratio
            // below, and the negated form also turns away NaN.
            if (!(d2 < limitSqr) || !(totalMass > 0.0f))
            {
                continue;
            }
            const float d = fastSqrt(d2);
            // For nearly coincident points the tiny difference is used as it is, which avoids
            // dividing by zero and yields almost no push.
            const Vector2 normal = d > 1e-8f ? diff / d : diff;
            const float push = (limit - d) * CONSTRAINT_RESOLUTION_FACTOR;
            // The heavier particle moves less. With limit 10, distance 6, a resolution factor of
            // 0.5 and masses 1 and 3, push is 2 and r is 0.75: A moves back by 1.5 and B forward
            // by 0.5.
            const float r = mass[b] / totalMass;
            pa -= normal * push * r;
            px[b] = pb.x + (normal * push * (1.0f - r)).x;
            py[b] = pb.y + (normal * push * (1.0f - r)).y;
        }
        px[a] = pa.x;
        py[a] = pa.y;
    }
}

// Shifts the last four recorded positions by one, with history[0] the newest. Copying starts at
// the oldest entry, or the newest would overwrite them all.
void Fluids::updatePerFrame()
{
    for (Fluid& fluid : mFluids)
    {
        FluidParticleSet& pool = *fluid.mParticles;
        if (pool.mLiveCount <= 0)
        {
            continue;
        }
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            p.history[3] = p.history[2];
            p.history[2] = p.history[1];
            p.history[1] = p.history[0];
            p.history[0] = p.position;
        }
    }
}

} // namespace Ondrel
