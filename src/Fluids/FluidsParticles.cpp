/*
 * Adds, removes and converts particles in the per-type pools while keeping the cell lists of
 * handles in step with them. A conversion copies the particle into a slot of the target pool and
 * then removes the old one, so both slots exist for a moment. During the density pass the cell
 * lists are left alone: changes are queued in mCellListChanges and _applyCellListChanges replays
 * them in order afterwards. Handles carry a serial, which tells a particle from a later one in the
 * same slot.
 */
#include "Fluids/Fluids.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::FluidParticleSet;
using Kestovar::Logger;
using Kestovar::Vector2;

namespace
{

bool validType(int type)
{
    return type >= 0 && type < NUM_FLUID_TYPES;
}

} // namespace

// Passing the position as the previous position too starts the particle without displacement, and
// its dryness is 0.
int Fluids::addParticle(int type, float mass, const Vector2& position, float temperature)
{
    return addParticle(type, mass, position, position, temperature, 0.0f);
}

int Fluids::addParticle(int type, float mass, const Vector2& position, const Vector2& previousPosition,
                        float temperature, float dryness)
{
    if (!validType(type))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids::addParticle: unknown fluid type %d\n", type);
        return -1;
    }
    Fluid& fluid = mFluids[size_t(type)];
    // Set before the pool is asked for a slot, so the type counts as used even if the add fails
    // and -1 is returned.
    fluid.mUsed = true;
    const float size = fluid.mDescription.mSizeMin;
    int slot = -1;
    if (!fluid.mParticles->addParticle(mass, position, previousPosition, Vector2(size, size), Vector2::Zero,
                                       Vector2::Zero, slot))
    {
        return -1;
    }
    FluidParticle& p = fluid.mParticles->mParticles[size_t(slot)];
    p.temperature = temperature;
    p.mixAmount = dryness;
    p.lifetime = 0.0f;
    p.subType = 0;
    return slot;
}

void Fluids::removeParticle(const ParticleDescription& particle)
{
    if (!_validHandle(particle))
    {
        return;
    }
    FluidParticleSet& pool = *mFluids[size_t(particle.mFluidType)].mParticles;
    // A handle with serial 0 skips this test and removes whatever particle the slot holds.
    if (particle.mSerial != 0 && particle.mSerial != pool.getSerial(particle.mParticleIndex))
    {
        // The slot already holds a later particle; the named one is gone.
        return;
    }
    FluidParticle& p = pool.mParticles[size_t(particle.mParticleIndex)];
    // p is still read after this call: the slot's cellIndex has to survive the pool's removal, or
    // the wrong list would be changed below.
    pool.removeParticle(particle.mParticleIndex);
    if (mInDensityPass)
    {
        ++mRemovalsInPass;
        if (p.cellIndex >= 0)
        {
            mCellListChanges.push_back({particle, p.cellIndex, false});
        }
        // Out of the rest of the pass.
        const size_t key = size_t(particle.mFluidType * mMaxParticles + particle.mParticleIndex);
        // mPackedOf is indexed by type * mMaxParticles + slot. With 1000 particles per type, slot
        // 5 of type 2 is entry 2005; -1 there means not packed.
        const int packed = mPackedOf[key];
        if (packed >= 0)
        {
            // Real keys are 0 or more, so the smallest int can match none of them.
            mPackedKey[size_t(packed)] = std::numeric_limits<int>::min();
            mPackedOf[key] = -1;
        }
    }
    else
    {
        GameKit::removeFromCellList(mCellParticles, p.cellIndex, particle.mFluidType, particle.mParticleIndex);
    }
    // Also makes _applyCellListChanges drop an insertion still queued for this particle, since its
    // cell no longer agrees.
    p.cellIndex = -1;
}

int Fluids::changeParticleToFluidType(int newType, const ParticleDescription& particle)
{
    return _convert(newType, particle, mInDensityPass);
}

// Returns the new slot, or -1. When the target pool takes no particle, the old one is removed all
// the same, so a valid call always ends the old handle.
int Fluids::_convert(int newType, const ParticleDescription& particle, bool deferLists)
{
    if (!validType(newType) || !isParticleCurrent(particle))
    {
        return -1;
    }
    Fluid& target = mFluids[size_t(newType)];
    target.mUsed = true;
    FluidParticle& old = _particle(particle);

    // During the density pass the particle's force does not hold its
    // gravity yet (the pass adds it with the pair forces); one whose turn has
    // come had it added at its turn.
    Vector2 force = old.force;
    const int oldKey = particle.mFluidType * mMaxParticles + particle.mParticleIndex;
    // With 1000 particles per type and mTurnKey 2005, a particle with key 1007 has had its turn
    // and loses its gravity here. If its new key is 3004 it is noted in mLateGravity below, so
    // that gravity is not counted twice.
    if (mInDensityPass && oldKey <= mTurnKey)
    {
        force -= _gravityForce(particle.mFluidType, old.mass);
    }
    int slot = -1;
    if (target.mParticles->addParticle(target.mDescription.mMass, old.position, old.previousPosition, old.size,
                                       old.velocity, force, slot))
    {
        FluidParticle& p = target.mParticles->mParticles[size_t(slot)];
        p.temperature = old.temperature;
        p.density = old.density;
        p.nearDensity = old.nearDensity;
        // A particle that is not packed keeps the densities copied above.
        const int packed = mPackedOf[size_t(oldKey)];
        if (mInDensityPass && packed >= 0)
        {
            // The sums so far.
            _partialDensity(packed, p.density, p.nearDensity);
        }
        if (mInDensityPass && newType * mMaxParticles + slot > mTurnKey)
        {
            // Its turn would still come: it gets its gravity then.
            mLateGravity.push_back(makeHandle(newType, slot));
        }
        p.cellIndex = old.cellIndex;
        // Dryness carries over only into a fluid that dries; in others it starts at 0.
        p.mixAmount = target.mDescription.mDryingRate > 0.0f ? old.mixAmount : 0.0f;
        p.subType = 0;
        const ParticleDescription moved = makeHandle(newType, slot);
        if (old.cellIndex >= 0)
        {
            if (deferLists)
            {
                mCellListChanges.push_back({particle, old.cellIndex, false});
                mCellListChanges.push_back({moved, old.cellIndex, true});
            }
            else
            {
                GameKit::removeFromCellList(mCellParticles, old.cellIndex, particle.mFluidType,
                                            particle.mParticleIndex);
                mCellParticles[old.cellIndex].push_back(moved);
            }
            // The list entries are taken care of; the removal below leaves
            // the lists alone.
            old.cellIndex = -1;
        }
    }
    // Comes last because the fields of old are read until here. If no slot was found,
    // old.cellIndex is still set and this call takes care of the list entry as well.
    removeParticle(particle);
    return slot;
}

void Fluids::changeParticleToFluidTypeWithDamping(int newType, const ParticleDescription& particle, float damping)
{
    if (!validType(newType) || !isParticleCurrent(particle))
    {
        return;
    }
    FluidParticle& p = _particle(particle);
    // Scales the step from the previous position. With position 10, previous position 6 and
    // damping 0.5, v is -4 and the previous position becomes about 8.
    const Vector2 v = p.previousPosition - p.position;
    const float lengthSq = v.lengthSquared();
    const float length = std::sqrt(lengthSq);
    const Vector2 direction = v * fastInvSqrt(lengthSq);
    p.previousPosition = p.position + direction * (length * damping);
    p.velocity = p.velocity * damping;
    // The damping has to be written first: _convert copies these fields and then removes the
    // particle.
    _convert(newType, particle, mInDensityPass);
}

// The list changes of a conversion are queued here even outside the density pass, so
// _applyCellListChanges must run afterwards. A negative mBoilInto means nothing is left of the
// particle.
void Fluids::_boil(const ParticleDescription& particle)
{
    const int into = mFluids[size_t(particle.mFluidType)].mDescription.mBoilInto;
    if (into >= 0)
    {
        _convert(into, particle, true);
    }
    else
    {
        removeParticle(particle);
    }
}

void Fluids::_applyCellListChanges()
{
    // Order matters: when a slot is freed and refilled, the removal of the old entry is queued
    // before the insertion of the new one. Removals go by type and slot without a serial, so the
    // reverse order would take out the new entry.
    for (const CellListChange& change : mCellListChanges)
    {
        if (change.mInsert)
        {
            // Only if the particle still lives there (it may have boiled again).
            const FluidParticle& p = _particle(change.mParticle);
            if (isParticleCurrent(change.mParticle) && p.cellIndex == change.mCell)
            {
                mCellParticles[change.mCell].push_back(change.mParticle);
            }
        }
        else
        {
            GameKit::removeFromCellList(mCellParticles, change.mCell, change.mParticle.mFluidType,
                                        change.mParticle.mParticleIndex);
        }
    }
    mCellListChanges.clear();
}

const std::vector<ParticleDescription>& Fluids::getParticleListForFluidCell(const GridCell& cell) const
{
    // Shared empty list, so that a cell outside the grid can still be answered with a reference.
    static const std::vector<ParticleDescription> kNone;
    if (cell.mX < 0 || cell.mY < 0 || cell.mX >= mGrid.mCellsX || cell.mY >= mGrid.mCellsY)
    {
        return kNone;
    }
    // Cells are stored row by row: with 10 cells across, cell (3, 2) is list 23.
    return mCellParticles[cell.mX + cell.mY * mGrid.mCellsX];
}

void Fluids::getBoundaryFluidCellsForAABB(const Kestovar::AABB& box, GridCell& outMin, GridCell& outMax) const
{
    const GridCell a = mGrid.getCellForPos(box.mMin);
    const GridCell b = mGrid.getCellForPos(box.mMax);
    // Sorted per axis, so outMin never exceeds outMax whichever way the corners map to cells.
    outMin.mX = std::min(a.mX, b.mX);
    outMin.mY = std::min(a.mY, b.mY);
    outMax.mX = std::max(a.mX, b.mX);
    outMax.mY = std::max(a.mY, b.mY);
}

// Takes ownership of the behavior, also when the types turn out to be unknown, so the caller must
// not delete it.
void Fluids::addCollisionBehavior(int typeA, int typeB, CollisionBehavior* behavior)
{
    if (!behavior)
    {
        return;
    }
    // One behavior may serve several pairs; a second unique_ptr to it would delete it twice.
    const bool owned =
        std::any_of(mBehaviors.begin(), mBehaviors.end(),
                    [behavior](const std::unique_ptr<CollisionBehavior>& b) { return b.get() == behavior; });
    if (!owned)
    {
        mBehaviors.emplace_back(behavior);
    }
    if (!validType(typeA) || !validType(typeB))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids::addCollisionBehavior: unknown fluid types %d, %d\n", typeA,
                       typeB);
        return;
    }
    // Stored both ways round, so a lookup need not order the types. A later call for the same pair
    // replaces the entry, but the earlier behavior stays owned.
    mBehaviorTable[typeA][typeB] = behavior;
    mBehaviorTable[typeB][typeA] = behavior;
}

} // namespace Ondrel
