/*
 * Simulates particle fluids of several types, each type in its own pool, together with a separate
 * pool of bubbles. A step in update files the particles in a grid, measures densities, applies
 * pressure and viscosity, ages stray particles, runs the collision behaviours and then moves
 * everything. The particle pairs found along the way stay in shared arrays, which
 * applyParticleConstraints reads later, so it belongs after an update. updatePerFrame looks after
 * position history and bubbles. Outside callers name particles by handles whose serial tells a
 * reused slot from the particle once meant.
 */
#include "Fluids/Fluids.h"

#include "Math/MathConstants.h"
#include "Utilities/Logger.h"
#include "Utilities/ValueTweaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Zorrit
{

using namespace ZC;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Logger;
using Kestovar::Particle;
using Kestovar::ValueTweaker;
using Kestovar::Vector2;
using namespace GameKit::FluidsSimd;

namespace
{

// Largest neighbour grid the simulation builds; a smaller H is refused.
constexpr long kMaxGridCells = 1L << 20;
// Room set aside in each cell's list, so that filing up to 48 particles in a cell allocates
// nothing; a fuller cell still works, as its list grows.
constexpr size_t kCellListReserve = 48;

bool validType(int type)
{
    return type >= 0 && type < NUM_FLUID_TYPES;
}

// NaN fails the comparison and infinity fails the second test, so both are refused along with zero
// and negatives.
bool positiveFinite(float value)
{
    return value > 0.0f && std::isfinite(value);
}

// The bubble kind of each texture, in texture order.
constexpr int kBubbleTextureKinds[Fluids::NUM_BUBBLE_TEXTURES] = {1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2,
                                                                  2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4};

} // namespace

// A negative capacity counts as 0. The pools must exist before the grid is built, because building
// it walks through every pool's particles.
Fluids::Fluids(int capacity, const Kestovar::AABB& bounds)
    : mCapacity(capacity > 0 ? capacity : 0), mBounds(bounds), mGravity(GRAVITY),
      mCollisionDistance(COLLISION_DISTANCE), mH(H_DISTANCE), mHSqr(H_DISTANCE_SQR), mGridH(H_DISTANCE),
      mSizeDensityMin(0.0f), mSizeDensityMax(1.0f), mBubbles(MAX_BUBBLES), mLastCollisionDistance(COLLISION_DISTANCE)
{
    mFluids.resize(NUM_FLUID_TYPES);
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidInfo& fluid = mFluids[size_t(t)];
        fluid.mDescription = FluidDescriptions[t];
        fluid.mParticles = std::make_unique<FluidParticleSet>();
        fluid.mParticles->initParticles(static_cast<unsigned>(mCapacity));
        if (t == FT_STEAM)
        {
            fluid.mParticles->mIntegrator.mDamping = 0.01f;
        }
        mRecorded[t].assign(size_t(mCapacity), 0);
    }
    // The tweaker keeps the addresses of these members, so their values can change between steps
    // without a call to this class. _checkTweaks picks up changes to H and the collision distance
    // at the start of a step.
    ValueTweaker::mapTweakableValue("GRAVITY", &mGravity, this);
    ValueTweaker::mapTweakableValue("COLLISION_DISTANCE", &mCollisionDistance, this);
    ValueTweaker::mapTweakableValue("H_DISTANCE", &mH, this);
    ValueTweaker::mapTweakableValue("H_DISTANCE_SQR", &mHSqr, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MIN", &mSizeDensityMin, this);
    ValueTweaker::mapTweakableValue("PARTICLE_SIZE_DENSITY_MAX", &mSizeDensityMax, this);
    mConstraintDistance = CONSTRAINT_DISTANCE_FACTOR * mH;
    mConstraintDistanceSqr = mConstraintDistance * mConstraintDistance;

    // The density pass writes four pairs at a time, up to three past the
    // last.
    for (std::vector<int>* pairs : {&mPairKeyA, &mPairKeyB, &mPairPackedA, &mPairPackedB})
    {
        pairs->resize(MAX_PAIRS + 4);
    }
    for (std::vector<float>* pairs : {&mPairDistance, &mPairQ, &mPairNormalX, &mPairNormalY})
    {
        pairs->resize(MAX_PAIRS + 4);
    }
    // The flat arrays give every type a block of mCapacity entries, so a particle's key is type *
    // mCapacity + slot. With a capacity of 100, slot 5 of type 1 has key 105.
    const size_t slots = size_t(mCapacity) * NUM_FLUID_TYPES;
    mWorkPosition.resize(slots);
    mWorkMass.resize(slots);
    // The search reads four entries at a time, up to three past the last.
    const size_t padded = slots + 4;
    for (std::vector<float>* packed :
         {&mPackedX, &mPackedY, &mPackedVX, &mPackedVY, &mPackedTemperature, &mPackedDensity, &mPackedNearDensity})
    {
        packed->resize(padded);
    }
    mPackedKey.resize(padded);
    mPackedForce.resize(slots);
    mPackedMass.resize(slots);
    mPackedType.resize(padded);
    mPackedOf.assign(slots, -1);
    _buildGrid();

    Logger::printf("ZQJ", Logger::Debug, "Fluids::ctor() - pre gl error check\n");

    mBubbles.mIntegrator.mDamping = 0.05f;
    mBubbleWobbles.assign(MAX_BUBBLES, 0);
    mBubbleTextures.resize(NUM_BUBBLE_TEXTURES);
    for (int n = 0; n < NUM_BUBBLE_TEXTURES; ++n)
    {
        // The table is kept in both directions: the kind of a texture, and the textures of a kind.
        // Kind 0, for example, ends up with textures 3, 4, 5 and 6.
        mTextureKind[n] = kBubbleTextureKinds[n];
        mBubbleKindTextures[kBubbleTextureKinds[n]].push_back(n);
    }
}

Fluids::~Fluids()
{
    // The tweaker holds pointers into this object, which must be gone before its memory is.
    ValueTweaker::removeMappingsForOwner(this);
}

// The handle is checked first, before its type and slot serve as indexes. A serial of 0 matches
// whatever lives in the slot; any other must equal the slot's present serial, so a handle with
// serial 7 fails once the slot has moved on to 8.
bool Fluids::isParticleCurrent(const ParticleDescription& particle) const
{
    if (!_validHandle(particle))
    {
        return false;
    }
    const FluidParticleSet& pool = *mFluids[size_t(particle.mFluidType)].mParticles;
    return pool.mParticles[size_t(particle.mParticleIndex)].alive &&
           (particle.mSerial == 0 || particle.mSerial == pool.getSerial(particle.mParticleIndex));
}

// Does no range check: type and slot must be valid. A dead slot gives a handle with mAlive 0.
ParticleDescription Fluids::makeHandle(int type, int slot) const
{
    const FluidParticleSet& pool = *mFluids[size_t(type)].mParticles;
    ParticleDescription h;
    h.mFluidType = type;
    h.mParticleIndex = slot;
    h.mAlive = pool.mParticles[size_t(slot)].alive ? 1 : 0;
    h.mSerial = pool.getSerial(slot);
    return h;
}

// Shapes the grid first and touches the cell lists only once that has succeeded, so a refused H
// leaves the simulation running on the grid it had.
void Fluids::_buildGrid()
{
    if (!GameKit::shapeFluidGrid(mGrid, mBounds, mH, kMaxGridCells, "Fluids"))
    {
        // The old value stays (the grid still fits it).
        mH = mGridH;
        return;
    }
    mGridH = mH;
    GameKit::buildNeighborLists(mNeighborGrid, mGrid.mCellsX, mGrid.mCellsY);
    mCellParticles.resize(mGrid.mCellsX, mGrid.mCellsY);
    // These arrays hold one entry per cell, so they are sized after the cell lists have their new
    // dimensions.
    mCellStart.assign(size_t(mCellParticles.size()), 0);
    mCellEnd.assign(size_t(mCellParticles.size()), 0);
    for (std::vector<ParticleDescription>& list : mCellParticles.mData)
    {
        list.reserve(kCellListReserve);
    }
    // Every particle is filed again at the next step.
    for (FluidInfo& fluid : mFluids)
    {
        for (FluidParticle& p : fluid.mParticles->mParticles)
        {
            // An index from the old layout could name a different cell or lie past the end; -1
            // means filed nowhere.
            p.cellIndex = -1;
        }
    }
}

// Runs before anything else in a step, so that grid and distances stay the same throughout it. A
// collision distance of -3 or NaN is replaced by the last one accepted.
void Fluids::_checkTweaks()
{
    if (mH != mGridH)
    {
        _buildGrid();
    }
    if (!positiveFinite(mCollisionDistance))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids: collision distance %g refused; keeping %g\n",
                       double(mCollisionDistance), double(mLastCollisionDistance));
        mCollisionDistance = mLastCollisionDistance;
    }
    mLastCollisionDistance = mCollisionDistance;
}

Kestovar::FluidParticleSet* Fluids::getParticlesForFluid(int type)
{
    return validType(type) ? mFluids[size_t(type)].mParticles.get() : nullptr;
}

// A cell outside the grid gives the list of the nearest border cell: in a grid 10 wide, column 12
// becomes column 9. The reference is to the live list, so changes to it affect the simulation.
std::vector<ParticleDescription>& Fluids::getParticleListForFluidCell(const GridCell& cell)
{
    const int x = std::clamp(cell.mX, 0, std::max(0, mCellParticles.mWidth - 1));
    const int y = std::clamp(cell.mY, 0, std::max(0, mCellParticles.mHeight - 1));
    return mCellParticles.at(x, y);
}

void Fluids::getBoundaryFluidCellsForAABB(const Kestovar::AABB& box, GridCell& low, GridCell& high) const
{
    const GridCell a = mGrid.getCellForPos(box.mMin);
    const GridCell b = mGrid.getCellForPos(box.mMax);
    // Each axis is sorted on its own, so low never exceeds high. Corners in cells (2, 7) and (5,
    // 3) give low (2, 3) and high (5, 7).
    low = {std::min(a.mX, b.mX), std::min(a.mY, b.mY)};
    high = {std::max(a.mX, b.mX), std::max(a.mY, b.mY)};
}

int Fluids::addParticle(int type, float mass, const Vector2& position, float temperature)
{
    // With both positions equal, the particle starts with no displacement between them.
    return addParticle(type, mass, position, position, temperature);
}

// Returns the slot, or -1 for an unknown type or when the pool has none to give. The new particle
// joins a cell list when the next update files it.
int Fluids::addParticle(int type, float mass, const Vector2& position, const Vector2& previousPosition,
                        float temperature)
{
    if (!validType(type))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids::addParticle: unknown fluid type %d\n", type);
        return -1;
    }
    FluidInfo& fluid = mFluids[size_t(type)];
    fluid.mParticlesAdded = true;
    const float size = fluid.mDescription.sizeMin;
    int slot = -1;
    if (!fluid.mParticles->addParticle(mass, position, previousPosition, Vector2(size, size), Vector2::Zero,
                                       Vector2::Zero, slot))
    {
        return -1;
    }
    FluidParticle& p = fluid.mParticles->mParticles[size_t(slot)];
    p.temperature = temperature;
    p.lifetime = 0.0f;
    p.density = 0.0f;
    p.nearDensity = 0.0f;
    return slot;
}

// A stale handle does nothing, so removing the same particle twice cannot take away a later user
// of its slot. The list entry goes first, while the particle's cell index is still at hand.
void Fluids::removeParticle(const ParticleDescription& particle)
{
    if (!isParticleCurrent(particle))
    {
        return;
    }
    FluidParticleSet& pool = *mFluids[size_t(particle.mFluidType)].mParticles;
    FluidParticle& p = pool.mParticles[size_t(particle.mParticleIndex)];
    GameKit::removeFromCellList(mCellParticles, p.cellIndex, particle.mFluidType, particle.mParticleIndex);
    pool.removeParticle(particle.mParticleIndex);
}

void Fluids::addCollisionBehavior(int typeA, int typeB, CollisionBehavior* behavior)
{
    if (behavior == nullptr)
    {
        return;
    }
    // The behaviour is kept in the list before the types are checked, so it is dispatched in
    // update even if the pair table has no place for it.
    mBehaviors.emplace_back(behavior);
    if (!validType(typeA) || !validType(typeB))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids::addCollisionBehavior: unknown fluid types %d, %d\n", typeA,
                       typeB);
        return;
    }
    // Entered both ways round, so a lookup need not care about the order of the types. A later
    // behaviour for the same pair replaces the table entry, while the earlier one stays in the
    // list.
    mBehaviorTable[typeA][typeB] = behavior;
    mBehaviorTable[typeB][typeA] = behavior;
}

// Moves a particle into another type's pool: the mass comes from the new type, while motion,
// temperature and densities carry over and the lifetime starts again. The old handle is stale
// afterwards. A result of -1 has two meanings: a bad type or handle changed nothing, but if the
// new pool had no slot, the particle is gone.
int Fluids::changeParticleToFluidType(int newType, const ParticleDescription& particle)
{
    if (!validType(newType) || !isParticleCurrent(particle))
    {
        return -1;
    }
    FluidInfo& fluid = mFluids[size_t(newType)];
    fluid.mParticlesAdded = true;
    FluidParticleSet& oldPool = *mFluids[size_t(particle.mFluidType)].mParticles;
    // A copy: the old record may move if the new set is the old one.
    const FluidParticle old = oldPool.mParticles[size_t(particle.mParticleIndex)];
    int slot = -1;
    if (!fluid.mParticles->addParticle(fluid.mDescription.mass, old.position, old.previousPosition, old.size,
                                       old.velocity, old.force, slot))
    {
        removeParticle(particle);
        return -1;
    }
    FluidParticle& p = fluid.mParticles->mParticles[size_t(slot)];
    p.temperature = old.temperature;
    p.density = old.density;
    p.nearDensity = old.nearDensity;
    p.lifetime = 0.0f;
    p.cellIndex = old.cellIndex;
    // The cell list is mended on the spot, old entry out and new handle in, so that code reading
    // the list before the next filing finds the particle under its new type.
    GameKit::removeFromCellList(mCellParticles, old.cellIndex, particle.mFluidType, particle.mParticleIndex);
    if (old.cellIndex >= 0 && old.cellIndex < mCellParticles.size())
    {
        mCellParticles[old.cellIndex].push_back(makeHandle(newType, slot));
    }
    else
    {
        p.cellIndex = -1;
    }
    oldPool.mParticles[size_t(particle.mParticleIndex)].cellIndex = -1;
    oldPool.removeParticle(particle.mParticleIndex);
    return slot;
}

void Fluids::update(float dt)
{
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0.0f))
    {
        return;
    }
    _checkTweaks();
    FluidParticleSet* sets[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        sets[t] = mFluids[size_t(t)].mParticles.get();
    }
    GameKit::fileParticlesInCells(mGrid, mCellParticles, sets, NUM_FLUID_TYPES,
                                  [this](int type, int slot) { return makeHandle(type, slot); });
    // Needs the cells just filed, and must come before the pressure pass and the ageing below,
    // which work from its densities.
    _densityPass();
    _pressureAndViscosity(dt);
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        // The callback goes through removeParticle, so that a stray particle leaves its cell's
        // list as well as its pool.
        GameKit::ageOrphans(*sets[t], desc.orphanDensity, desc.orphanSpeedSqr, desc.orphanLifetime, dt,
                            [&](int slot) { removeParticle(makeHandle(t, slot)); });
    }
    GameKit::dispatchCollisionBehaviors(mBehaviors);
    _integrate(dt);
    // Particles noted for damping may have been removed since, so the first function drops stale
    // handles before the second looks up the record.
    GameKit::applyDampedParticles(
        mDampedParticles, [this](const ParticleDescription& p) { return isParticleCurrent(p); },
        [this](const ParticleDescription& p) -> FluidParticle& {
            return mFluids[size_t(p.mFluidType)].mParticles->mParticles[size_t(p.mParticleIndex)];
        });
}

void Fluids::_integrate(float dt)
{
    const float densityRange = mSizeDensityMax - mSizeDensityMin;
    for (FluidInfo& fluid : mFluids)
    {
        const float sizeMin = fluid.mDescription.sizeMin;
        const float sizeRange = fluid.mDescription.sizeMax - sizeMin;
        // Eased into the range, and a fifth of the way there each step.
        GameKit::stepAndSizeByDensity(
            *fluid.mParticles, dt, mSizeDensityMin, densityRange, [&](FluidParticle& p, float t) {
                // Half a sine wave turns t into a smooth 0 to 1: t of 0.25 gives about 0.15, 0.5
                // gives 0.5, and 1 or more gives 1.
                const float s =
                    t <= 0.0f ? 0.0f : 0.5f + 0.5f * std::sin(std::min(t, 1.0f) * Kestovar::kPi - Kestovar::kPi / 2.0f);
                const float target = sizeMin + sizeRange * s;
                // Size trails density instead of jumping: with a target of 15, a size of 10
                // becomes 11 in this step and 11.8 in the next.
                p.size.x += (target - p.size.x) * 0.2f;
                p.size.y += (target - p.size.y) * 0.2f;
            });
    }
}

// Copies positions and masses into the flat arrays that the pair keys index, lets the pairs push
// one another apart there, and copies the positions back. The pairs are those of the last density
// pass and are not searched for again.
void Fluids::applyParticleConstraints()
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidParticleSet& pool = *mFluids[size_t(t)].mParticles;
        for (size_t i = 0; i < pool.mParticles.size(); ++i)
        {
            const FluidParticle& p = pool.mParticles[i];
            const size_t key = size_t(t) * size_t(mCapacity) + i;
            // A particle gone since the pairs were found stands nowhere, so
            // no pair with it pushes.
            mWorkPosition[key] = p.alive ? p.position : Vector2(notANumber, notANumber);
            mWorkMass[key] = p.mass;
        }
    }
    GameKit::applyPairConstraints(mPairKeyA.data(), mPairKeyB.data(), unsigned(mPairCount), mWorkMass.data(),
                                  mWorkPosition.data(), mConstraintDistance, mConstraintDistanceSqr,
                                  CONSTRAINT_RESOLUTION_FACTOR);
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        FluidParticleSet& pool = *mFluids[size_t(t)].mParticles;
        for (size_t i = 0; i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            // Dead slots are skipped, so the NaN placed in the working copy never gets into a
            // pool.
            if (p.alive)
            {
                p.position = mWorkPosition[size_t(t) * size_t(mCapacity) + i];
            }
        }
    }
}

void Fluids::updatePerFrame(float dt)
{
    for (FluidInfo& fluid : mFluids)
    {
        if (fluid.mParticles->mLiveCount > 0)
        {
            GameKit::shiftHistory(*fluid.mParticles, HISTORY_LENGTH);
        }
    }
    _bubbleForces();
    // The counter runs from 0 to 21 and back to 0, so ambient bubbles get their turn once in 22
    // calls, starting whenever it stands at 0.
    if (mBubbleSpawnCounter == 0)
    {
        _ambientBubbles(dt);
    }
    mBubbleSpawnCounter = mBubbleSpawnCounter > 20 ? 0 : mBubbleSpawnCounter + 1;
    // Only the bubbles' movement depends on a positive time step; history and the spawn counter
    // advance on every call.
    if (dt > 0.0f)
    {
        mBubbles.updateParticles(dt);
    }
}

} // namespace Zorrit
