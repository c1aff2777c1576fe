// The fluids against the terrain and the objects after each step: particles
// leaving the level, algae eating water and growing, particles buried by
// digging brought back out, the push off terrain edges, and particles inside
// objects handed to them.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"

#include "GameKit/EdgePush.h"
#include "GameKit/ObjectParticles.h"

#include "Utilities/Random.h"

#include <algorithm>

namespace Zorrit
{

using namespace ZC;
using Kestovar::FluidParticle;
using Kestovar::Random;
using Kestovar::Vector2;

// Settles fluid particles against the level. _resolveParticleCollisions takes live particles
// through a chain of tests: out of bounds, on algae, in open space, then at an edge or inside
// terrain, with _temperatureContact last so that ice and coal can change the pool.
// _catchFastParticles reads the same material grid to classify points for the path check, and
// _resolveObjectCollisions offers particles to objects and removes the ones they consume. Removals
// and pool changes work on handles built from fluid type and slot. _exitPuff needs
// mEffectParticles to be set, which its caller checks.
void World::_exitPuff(const Vector2& at, int side)
{
    // Indexed by side: 0 past max x, 1 past min x, 2 below min y, 3 above max y. Each shift points
    // back into the level, so a particle leaving past max x puffs 3.5 units to the inner side.
    static const Vector2 kShift[4] = {Vector2(-3.5f, 1.5f), Vector2(3.5f, 1.5f), Vector2(0.0f, 3.5f),
                                      Vector2(0.0f, -3.5f)};
    Random& random = Random::global();
    // The remainder runs from 0 to 10000, so each axis gets -3 to 3. The same scheme gives angles
    // of 150 to 190 and lives of 0.4 to 0.6.
    const Vector2 jitter(-3.0f + float(random.next() % 10001) * 0.0006f,
                         -3.0f + float(random.next() % 10001) * 0.0006f);
    const Vector2 p = at + kShift[side] + jitter;
    const float angle = 150.0f + float(random.next() % 10001) * 0.004f;
    const float life = 0.4f + float(random.next() % 10001) * 0.00002f;
    int slot = -1;
    if (mEffectParticles->addParticle(1.0f, p, p, angle, Vector2(5.0f, 5.0f), Vector2::Zero, Vector2::Zero, life, 0.0f,
                                      32, slot))
    {
        mEffectParticles->mParticles[size_t(slot)].useGravity = false;
    }
}

void World::_resolveParticleCollisions()
{
    if (!mFluids || !mGrid)
    {
        return;
    }
    Random& random = Random::global();
    const int columns = mGrid->mCellsX;
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
        {
            continue;
        }
        // The bound is inclusive because mHighestIndex is itself a slot; dead slots below it are
        // skipped.
        for (int i = 0; i <= int(set->mHighestIndex); ++i)
        {
            FluidParticle& p = set->mParticles[size_t(i)];
            if (!p.alive)
            {
                continue;
            }
            const ParticleDescription handle = mFluids->makeHandle(type, i);
            const Vector2 at = p.position;

            // Leaving the level.
            int side = -1;
            bool remove = false;
            if (at.x > mWorldBounds.mMax.x || at.x < mWorldBounds.mMin.x)
            {
                side = at.x > mWorldBounds.mMax.x ? 0 : 1;
                if (type == FT_WATER)
                {
                    // Reset before the puff test below, so water leaving sideways has only the one
                    // in three chance. Other exits puff for certain once the timer is above 1.
                    mTimeSinceWaterExit = 0.0f;
                }
                remove = true;
            }
            else if (at.y < mWorldBounds.mMin.y)
            {
                side = 2;
                // Outside bonus levels, steam below the floor stays alive.
                remove = type != FT_STEAM || mIsBonusLevel;
            }
            else if (at.y > mWorldBounds.mMax.y)
            {
                side = 3;
                // Above the top, other fluids stay alive outside bonus levels. Steam goes at once
                // if the top is open, otherwise only above mSteamCeiling.
                if (type == FT_STEAM || mIsBonusLevel)
                {
                    remove = mOpenTop || at.y > mSteamCeiling;
                }
            }
            if (side >= 0)
            {
                if (remove)
                {
                    mFluids->removeParticle(handle);
                    if ((random.next() % 3 == 0 || mTimeSinceWaterExit > 1.0f) && mEffectParticles)
                    {
                        _exitPuff(at, side);
                    }
                }
                // Particles kept outside the bounds skip the terrain too, so the cell lookup below
                // only gets positions within mWorldBounds.
                continue;
            }

            const GridCell cell = mGrid->getCellForPos(at);
            MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
            if (info.mMaterial == MT_ALGAE)
            {
                _flagCellForRedraw(cell);
                // Steam passes through algae unharmed; any other fluid is removed, but only water
                // counts towards growth.
                if (type == FT_STEAM)
                {
                    continue;
                }
                mFluids->removeParticle(handle);
                if (type == FT_WATER)
                {
                    info.mAbsorbCount = uint8_t(info.mAbsorbCount + 1);
                    // If ALGAE_GROW_COUNT were 3, the third water particle absorbed would turn the
                    // nearest empty cell into algae and restart this cell's count.
                    if (info.mAbsorbCount >= ALGAE_GROW_COUNT)
                    {
                        const GridCell grow = _getClosestGridCell(cell, GRID_NEAREST_SEARCH_MAX_RADIUS, MT_EMPTY);
                        mMaterialGrid->at(grow.mX, grow.mY).mMaterial = MT_ALGAE;
                        info.mAbsorbCount = 0;
                        _addAlgaeDot(grow);
                        _flagCellForRedraw(grow);
                    }
                    if (mEffectParticles)
                    {
                        int slot = -1;
                        mEffectParticles->addParticle(1.0f, at, at, 0.0f, Vector2(1.0f, 1.0f), Vector2::Zero,
                                                      Vector2::Zero, 0.5f, 0.0f, 36, slot);
                    }
                }
                continue;
            }
            if (info.mCollisionStatus == CS_OPEN)
            {
                continue;
            }

            const MaterialInfo* segment = &info;
            bool stopped = false;
            if (info.mCollisionStatus == CS_INSIDE)
            {
                // An inside cell is not pushed from directly. The history is searched from index 0
                // and the first open or edge cell found decides: open puts the particle back
                // there, edge supplies the segment to push from.
                segment = nullptr;
                for (int k = 0; k < 4; ++k)
                {
                    const GridCell earlier = mGrid->getCellForPos(p.history[k]);
                    const MaterialInfo& there = mMaterialGrid->at(earlier.mX, earlier.mY);
                    if (there.mCollisionStatus == CS_OPEN)
                    {
                        // Back to where it was last outside, at rest.
                        p.position = p.history[k];
                        p.previousPosition = p.history[k];
                        stopped = true;
                        break;
                    }
                    if (there.mCollisionStatus == CS_EDGE)
                    {
                        segment = &there;
                        break;
                    }
                }
                if (!stopped && segment == nullptr)
                {
                    if (info.mClosestEdgeIndex >= 0)
                    {
                        // The index is stored row by row: with 40 columns, 83 means x = 83 % 40 =
                        // 3 and y = 83 / 40 = 2.
                        segment =
                            &mMaterialGrid->at(info.mClosestEdgeIndex % columns, info.mClosestEdgeIndex / columns);
                    }
                    else
                    {
                        // Both positions move by the same shift, which keeps the step between
                        // them. From position (10,4) and previous (9,4) with history[3] at (7,5),
                        // they become (7,5) and (6,5), still one unit apart in x.
                        const Vector2 shift = p.history[3] - p.position;
                        p.position += shift;
                        p.previousPosition += shift;
                        segment = &info;
                    }
                }
            }
            if (!stopped)
            {
                GameKit::pushOutOfEdge(p.position, p.previousPosition, segment->mSegmentStart, segment->mSegmentEnd,
                                       PARTICLE_COLLISION_RADIUS, 0.2f);
            }
            // Uses the cell where the particle was found, not the one it was moved to, so a
            // particle put back outside still reacts to the ice or coal it entered.
            _temperatureContact(type, handle, p, cell, info);
        }
    }
}

void World::_catchFastParticles()
{
    if (!mFluids || !mGrid)
    {
        return;
    }
    // The smaller cell side is used, so cells of 4 by 3 give 3.
    const float spacing = std::min(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs);
    const auto cellAt = [this](const Vector2& point) {
        GameKit::PathCell out;
        // Tested before the grid lookup; a point outside the world returns a default PathCell.
        if (!mWorldBounds.contains(point))
        {
            return out;
        }
        const GridCell cell = mGrid->getCellForPos(point);
        const MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
        if (info.mCollisionStatus == CS_EDGE)
        {
            out.mKind = GameKit::PathCell::EDGE;
            out.mSegmentStart = info.mSegmentStart;
            out.mSegmentEnd = info.mSegmentEnd;
        }
        else if (info.mCollisionStatus == CS_INSIDE)
        {
            // No segment is filled in for inside cells, so only EDGE results carry usable segment
            // ends.
            out.mKind = GameKit::PathCell::INSIDE;
        }
        return out;
    };
    const GameKit::PlayLimits limits(mWorldBounds, spacing);
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        if (set == nullptr)
        {
            continue;
        }
        // The callback reports only a slot, so the captured type is needed to build the handle for
        // removal.
        GameKit::catchFastParticles(*set, spacing, PARTICLE_COLLISION_RADIUS, limits, cellAt, [this, type](int slot) {
            mFluids->removeParticle(mFluids->makeHandle(type, slot));
        });
    }
}

void World::_temperatureContact(int type, const ParticleDescription& handle, FluidParticle& p, const GridCell& cell,
                                const MaterialInfo& info)
{
    // An edge cell can border ice or coal without being made of it, so its segment material counts
    // as well.
    const bool edge = info.mCollisionStatus == CS_EDGE;
    const bool ice = info.mMaterial == MT_ICE || (edge && info.mSegmentMaterial == MT_ICE);
    const bool coal = info.mMaterial == MT_COAL || (edge && info.mSegmentMaterial == MT_COAL);
    // Ooze is handled apart: speed is ignored, coal has no effect, and only ooze above zero
    // temperature reacts with ice.
    if (type == FT_BLACK_OOZE)
    {
        if (ice && p.temperature > 0.0f)
        {
            // On an edge cell the ice may be next door, so the nearest ice cell within 3 is looked
            // up as the pool to heat.
            const GridCell iceCell = info.mMaterial == MT_ICE ? cell : _getClosestGridCell(cell, 3, MT_ICE);
            changeMaterialPoolTemperature(iceCell, TC_HEAT);
            if (OOZE_TURN_INERT_AFTER_REACTION)
            {
                changePoolTemperature(handle, TC_NEUTRALISE, POOL_H_SCALE_GENEROUS, false);
            }
            else
            {
                _killFluidPool(handle, POOL_H_SCALE_GENEROUS);
            }
        }
        return;
    }
    const float speed = p.velocity.length();
    if (ice)
    {
        if (speed < VEL_THRESHOLD_COOLING)
        {
            // Slow contacts add up. With an increment of 1 and a threshold of 5, a particle
            // starting at 0 cools its pool on the fifth contact, then starts again from 0. Steam
            // does so on the first.
            p.temperature -= TEMP_INCREMENT;
            if (p.temperature <= -TEMP_THRESHOLD || type == FT_STEAM)
            {
                p.temperature = 0.0f;
                changePoolTemperature(handle, TC_COOL, POOL_H_SCALE_STANDARD, true);
            }
        }
    }
    else if (coal && speed < VEL_THRESHOLD_HEATING)
    {
        // Coal needs no build-up: one slow contact heats the pool. Ice is tested first, so it wins
        // where both apply.
        changePoolTemperature(handle, TC_HEAT, POOL_H_SCALE_STANDARD, true);
    }
}

void World::_resolveObjectCollisions()
{
    if (!mFluids)
    {
        return;
    }
    // Consumed particles are collected here and removed after the loop, so the fluid sets are not
    // changed by this list while objects are still being tested.
    mParticlesToRemove.clear();
    for (size_t o = 0; o < mObjects.size(); ++o)
    {
        InteractiveObject* object = mObjects[o];
        if (!object->mFluidsCollide || !object->mAABB.mValid)
        {
            continue;
        }
        GameKit::forParticlesInObject(*mFluids, *object, object->mAABB, mCellParticlesScratch,
                                      [&](const ParticleDescription& listed, int shape) {
                                          bool consume = false;
                                          object->particleHasCollided(mFluids.get(), listed, shape, consume);
                                          if (consume)
                                          {
                                              mParticlesToRemove.push_back(listed);
                                          }
                                      });
    }
    // Done before the soft bodies, so they are resolved without the consumed particles.
    GameKit::removeListedParticles(*mFluids, mParticlesToRemove);
    _resolveSoftBodyCollisions();
}

} // namespace Zorrit
