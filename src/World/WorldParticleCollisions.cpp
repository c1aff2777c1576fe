// What the fluid particles touched after a step: particles leaving the level,
// coal and algae reacting with them, drying mud settling as terrain, the
// push back out of solid cells along the terrain outline, lava burning soil,
// the particles inside objects, and freezing.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "World/WorldEffectParticles.h"

#include "GameKit/EdgePush.h"
#include "GameKit/ObjectParticles.h"

#include <algorithm>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::FluidParticle;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::between;
using WorldEffects::betweenVector;
using WorldEffects::randomDegree;
using WorldEffects::randomSpin;

namespace
{

// A random texture from first to last.
int textureBetween(int first, int last)
{
    // Both ends are included: textureBetween(17, 22) adds 0 to 5 to 17. The range must not be
    // empty, since last one below first would make the divisor zero.
    return first + int(Kestovar::Random::global().next() % (last - first + 1));
}

} // namespace

// Marks a particle leaving the level with a small puff near the exit point. The offset given by
// the caller points back into the level, so the puff stays near the border on its inner side.
void World::_emitExitSplash(const Vector2& position, const Vector2& offset)
{
    // A third of the calls pass by chance, and all of them once mWaterExitTimer is above 1. Water
    // leaving sideways zeroes that timer just before calling, so its own splash has only the one
    // in three chance.
    if (!mEffectParticles || !(Kestovar::Random::global().next() % 3 == 0 || mWaterExitTimer > 1.0f))
    {
        return;
    }
    const Vector2 at = position + offset + betweenVector(-3.0f, 3.0f, -3.0f, 3.0f);
    const float angle = between(150.0f, 190.0f);
    const float lifetime = between(0.4f, 0.6f);
    // The same point is given as position and previous position, so the puff starts at rest; with
    // gravity off it does not begin to fall either. The result may be null, hence the test.
    if (Kestovar::Particle* p = addEffect(*mEffectParticles, at, at, angle, Vector2(5.0f, 5.0f), lifetime, 0.0f, 31))
    {
        p->useGravity = false;
    }
}

void World::_emitTerrainEffect(TerrainEffect effect, const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    Kestovar::ParticleSet& set = *mEffectParticles;
    // One particle moving by at - previous per step: size from low to high,
    // a random whole degree, lifetime from lifeLow to lifeHigh, a spin of
    // spinLow + (0 .. spinSpread - 1) degrees a second with a random sign.
    const auto add = [&](int texture, const Vector2& previous, float low, float high, float lifeLow, float lifeHigh,
                         int spinLow, int spinSpread) {
        // Each random value is drawn into a local in a fixed order. Written as arguments of one
        // call, C++ would leave the order of the draws open.
        const float s = between(low, high);
        const float angle = randomDegree();
        const float lifetime = between(lifeLow, lifeHigh);
        const float spin = randomSpin(spinLow, spinSpread);
        addEffect(set, at, previous, angle, Vector2(s, s), lifetime, spin, texture);
    };
    // Passes the position as its own previous one, so at - previous is zero and the particle
    // starts without motion.
    const auto still = [&](int texture, float low, float high, int spinLow, int spinSpread) {
        add(texture, at, low, high, 0.6f, 0.7f, spinLow, spinSpread);
    };
    // Rising by about 0.2 per step.
    const auto rising = [&](int texture, float low, float high, int spinLow, int spinSpread) {
        // The previous point lies 0.15 to 0.225 below the current one, and that difference is the
        // upward step; the lifetime range is the same as for still particles.
        const Vector2 previous(at.x, at.y - 0.225f + between(0.0f, 0.075f));
        add(texture, previous, low, high, 0.6f, 0.7f, spinLow, spinSpread);
    };
    switch (effect)
    {
        case TerrainEffect::CoalBurns:
            still(textureBetween(17, 22), 2.0f, 4.0f, 30, 30);
            rising(textureBetween(25, 27), 2.0f, 4.0f, 30, 30);
            break;
        case TerrainEffect::SteamHiss: {
            const int texture = textureBetween(25, 27);
            // Rises 0.2 per step and drifts sideways by up to 0.15 either way, so a run of hisses
            // fans out.
            const Vector2 previous(at.x + between(-0.15f, 0.15f), at.y - 0.2f);
            // Spins much faster than the other effects: 210 plus 0 to 44, so 210 to 254 degrees a
            // second in either direction.
            add(texture, previous, 3.0f, 6.0f, 0.75f, 1.0f, 210, 45);
            break;
        }
        case TerrainEffect::AlgaeBurns:
            still(24, 2.0f, 4.0f, 30, 30);
            rising(textureBetween(25, 27), 3.0f, 5.0f, 90, 90);
            rising(textureBetween(25, 27), 3.0f, 5.0f, 90, 90);
            break;
        case TerrainEffect::AlgaeDies:
            still(23, 2.0f, 4.0f, 30, 30);
            rising(textureBetween(25, 27), 2.0f, 4.0f, 30, 30);
            break;
        case TerrainEffect::AlgaeFeeds:
            // The previous point is scattered around the current one, giving a slow drift of at
            // most 0.1 per axis in a random direction.
            add(30, at + betweenVector(-0.1f, 0.1f, -0.1f, 0.1f), 0.5f, 1.0f, 0.9f, 1.1f, 30, 30);
            break;
        case TerrainEffect::SoilBurns:
            for (int i = 0; i < 3; ++i)
            {
                still(textureBetween(0, 16), 2.0f, 2.5f, 30, 30);
            }
            break;
    }
}

// Takes each live particle through the tests in a fixed order: level bounds, coal, algae, then
// solid terrain. The first that applies ends its turn. The bounds come first because the grid
// lookup below them then gets only positions inside the level.
void World::_resolveParticleCollisions()
{
    if (!mFluids || !mGrid)
    {
        return;
    }
    const Kestovar::AABB& bounds = mLevelBounds;
    // In such a level particles of each type may leave through the top, and steam is also removed
    // below the bottom, where it is otherwise left alone.
    const bool bonusExit = mBonusLevel && !mMysteryLevel;
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet& pool = *mFluids->getParticlesForFluid(type);
        const FluidDescription& fluid = mFluids->mFluids[size_t(type)].mDescription;
        // The highest slot may fall as particles go; it is read again each time.
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            const ParticleDescription handle = mFluids->makeHandle(type, int(i));
            // A copy, not a reference: the splashes and effects below still need the position
            // after the particle has been removed or changed to another type.
            const Vector2 at = p.position;

            // Leaving the level.
            if (at.x > bounds.mMax.x || at.x < bounds.mMin.x)
            {
                const bool right = at.x > bounds.mMax.x;
                mFluids->removeParticle(handle);
                if (type == FT_WATER)
                {
                    mWaterExitTimer = 0.0f;
                    (right ? mWaterExitsRight : mWaterExitsLeft) += 1;
                    mWaterLost = true;
                }
                // Moves the puff 3.5 inward from whichever side was crossed, and 1.5 up.
                _emitExitSplash(at, Vector2(right ? -3.5f : 3.5f, 1.5f));
                continue;
            }
            if (at.y < bounds.mMin.y)
            {
                // Steam under the bottom stays alive but skips the grid tests for this step, as it
                // has no cell to be looked up in.
                if (type == FT_STEAM && !bonusExit)
                {
                    continue;
                }
                if (type == FT_WATER)
                {
                    mWaterLost = true;
                }
                mFluids->removeParticle(handle);
                _emitExitSplash(at, Vector2(0.0f, 3.5f));
                continue;
            }
            if (at.y > bounds.mMax.y)
            {
                // Above the top, only steam, or any type when bonusExit is set, can be removed,
                // and only if the ceiling is open or the particle has passed mCeilingHeight. The
                // others stay alive and skip the grid tests until they are back inside.
                if ((type == FT_STEAM || bonusExit) && (mCeilingOpen || at.y > mCeilingHeight))
                {
                    mFluids->removeParticle(handle);
                    _emitExitSplash(at, Vector2(0.0f, -3.5f));
                }
                continue;
            }

            const GridCell cell = mGrid->getCellForPos(at);
            MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
            // Coal ends the turn for every type, so this pass never pushes a particle out of a
            // coal cell. Steam goes through unchanged, lava is used up together with the cell, and
            // the rest turn to steam while the coal remains.
            if (info.mMaterial == MT_COAL)
            {
                if (type == FT_LAVA)
                {
                    mFluids->removeParticle(handle);
                    _clearCell(cell);
                    _emitTerrainEffect(TerrainEffect::CoalBurns, at);
                }
                else if (type != FT_STEAM)
                {
                    mFluids->changeParticleToFluidTypeWithDamping(FT_STEAM, handle, 0.01f);
                    mSteamHissTimer = 0.3f;
                    _emitTerrainEffect(TerrainEffect::SteamHiss, at);
                }
                continue;
            }
            // Algae reacts only with fluids whose layers lack CL_ALGAE. A fluid that has the bit
            // falls through to the terrain test and can meet algae as an ordinary obstacle.
            if (info.mMaterial == MT_ALGAE && (fluid.mCollisionLayers & CL_ALGAE) == 0)
            {
                _algaeContact(type, handle, cell, at);
                continue;
            }
            // Terrain holds a fluid only when the two layer masks share a bit; otherwise the
            // particle passes through the cell.
            if ((info.mCollisionStatus == CS_EDGE || info.mCollisionStatus == CS_SOLID) &&
                (info.mCollisionLayers & fluid.mCollisionLayers) != 0)
            {
                _collideWithTerrain(type, handle, p, cell);
                if (type == FT_LAVA)
                {
                    // The particle may have settled and been removed by the call above, so only
                    // the cell is used from here on.
                    _heatSoil(cell);
                }
            }
        }
    }
}

// Hands each pool to GameKit::catchFastParticles with two callbacks: one describes the terrain at
// a point for the fluid's layers, the other removes a particle by its slot. Spacing is the smaller
// side of a cell, so cells that are not square are judged by their narrow direction.
void World::_catchFastParticles()
{
    if (!mFluids || !mGrid)
    {
        return;
    }
    const float spacing = std::min(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs);
    const GameKit::PlayLimits limits(mLevelBounds, spacing);
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet& pool = *mFluids->getParticlesForFluid(type);
        const uint8_t layers = mFluids->mFluids[size_t(type)].mDescription.mCollisionLayers;
        const auto cellAt = [this, layers](const Vector2& point) {
            GameKit::PathCell out;
            // Stays at its default for points outside the level and for cells that do not block
            // this fluid. The bounds test has to precede the grid lookup.
            if (!mLevelBounds.contains(point))
            {
                return out;
            }
            const GridCell cell = mGrid->getCellForPos(point);
            const MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
            if ((info.mCollisionLayers & layers) == 0)
            {
                return out;
            }
            if (info.mCollisionStatus == CS_EDGE)
            {
                out.mKind = GameKit::PathCell::EDGE;
                out.mSegmentStart = info.mSegmentStart;
                out.mSegmentEnd = info.mSegmentEnd;
            }
            else if (info.mCollisionStatus == CS_SOLID)
            {
                out.mKind = GameKit::PathCell::INSIDE;
            }
            return out;
        };
        // The callback receives only a slot number, so the type is captured to build a handle into
        // the right pool.
        GameKit::catchFastParticles(pool, spacing, PARTICLE_COLLISION_RADIUS, limits, cellAt, [this, type](int slot) {
            mFluids->removeParticle(mFluids->makeHandle(type, slot));
        });
    }
}

// Steam only causes a redraw; any other fluid is used up by the contact. Lava turns algae to rock,
// contaminated fluid clears the cell, and the remaining types feed growth.
void World::_algaeContact(int type, const ParticleDescription& handle, const GridCell& cell, const Vector2& at)
{
    _flagCellForRedraw(cell);
    if (type == FT_STEAM)
    {
        return;
    }
    mFluids->removeParticle(handle);
    // The timer-driven loop sounds of algae: 0 growing, 1 removed, 2 burning.
    const auto loopSound = [this](size_t slot, float pitchStep, float duration) {
        if (slot >= mLoopSoundTimers.size() || slot >= mLoopSoundPitches.size())
        {
            return;
        }
        // The pitch must be set before the timer is overwritten, because a timer still running
        // means the sound is continuing. Lava contacts in quick succession give 1.0, 1.05, 1.10;
        // after a pause the pitch starts again at 1.0.
        mLoopSoundPitches[slot] = mLoopSoundTimers[slot] > 0.0f ? mLoopSoundPitches[slot] + pitchStep : 1.0f;
        mLoopSoundTimers[slot] = duration;
    };
    // Algae turned to rock by lava.
    const auto petrify = [this](const GridCell& target, uint8_t material) {
        mMaterialInfo->at(target.mX, target.mY).mMaterial = material;
        _flagCellForRedraw(target);
        // mAlgaeDots follows the algae cells: growth adds an entry and petrifying erases it, so
        // the two must stay paired when a cell's material changes.
        mAlgaeDots.erase(target);
    };
    if (type == FT_LAVA)
    {
        // The touched cell changes first, and each found cell changes before the next search, so a
        // repeated search for algae moves on to cells not yet turned.
        petrify(cell, MT_ROCK_HILIGHT);
        for (int i = 0; i < ROCK_CELLS_PER_LAVA_VS_ALGAE; ++i)
        {
            const GridCell found = _getClosestGridCell(cell, 7, MT_ALGAE);
            const int dx = std::abs(found.mX - cell.mX);
            const int dy = std::abs(found.mY - cell.mY);
            // Checks the distance again, so a search result more than 7 cells away on either axis
            // is ignored.
            if (dx <= 7 && dy <= 7)
            {
                // Rock near the contact is highlighted: an offset of 2 by 2 gives MT_ROCK_HILIGHT,
                // 2 by 3 gives MT_ROCK.
                petrify(found, dx <= 2 && dy <= 2 ? MT_ROCK_HILIGHT : MT_ROCK);
            }
        }
        loopSound(2, 0.05f, 1.0f);
        mAlgaeOozed = true;
        _emitTerrainEffect(TerrainEffect::AlgaeBurns, at);
    }
    else if (type == FT_CONTAMINATED)
    {
        _clearCell(cell);
        loopSound(1, 0.001f, 0.25f);
        _emitTerrainEffect(TerrainEffect::AlgaeDies, at);
    }
    else
    {
        MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
        info.mContactCount += 1;
        // Growth takes ALGAE_GROW_COUNT contacts on one cell and then fills the nearest empty
        // cell, not necessarily a neighbour.
        if (info.mContactCount >= ALGAE_GROW_COUNT)
        {
            const GridCell grown = _getClosestGridCell(cell, GRID_NEAREST_SEARCH_MAX_RADIUS, MT_EMPTY);
            // If the search hands back the starting cell, nothing grows, yet the count still
            // restarts and the sound still plays.
            if (grown != cell)
            {
                mMaterialInfo->at(grown.mX, grown.mY).mMaterial = MT_ALGAE;
                _flagCellForRedraw(grown);
                _addAlgaeDot(grown);
            }
            info.mContactCount = 0;
            loopSound(0, 0.001f, 0.25f);
        }
        _emitTerrainEffect(TerrainEffect::AlgaeFeeds, at);
    }
}

// Finds the outline segment the particle should answer to, settles it if it is dry, and otherwise
// pushes it out of that segment. An edge cell supplies its own segment; a solid cell has to look
// back through the particle's history for one.
void World::_collideWithTerrain(int type, const ParticleDescription& handle, FluidParticle& p, const GridCell& cell)
{
    const FluidDescription& fluid = mFluids->mFluids[size_t(type)].mDescription;
    const MaterialInfo& info = mMaterialInfo->at(cell.mX, cell.mY);
    const int columns = mGrid->mCellsX;

    // a. The segment to answer to.
    const MaterialInfo* segment = &info;
    bool stopped = false;
    if (info.mCollisionStatus == CS_SOLID)
    {
        segment = nullptr;
        for (int k = 0; k < 4; ++k)
        {
            // Index 0 is tried first and the first open or edge cell wins, so the particle is set
            // back no further than needed.
            const GridCell earlier = mGrid->getCellForPos(p.history[k]);
            const MaterialInfo& there = mMaterialInfo->at(earlier.mX, earlier.mY);
            if (there.mCollisionStatus == CS_OPEN)
            {
                // Back to where the particle was last outside; it stops there.
                p.position = p.history[k];
                // With both positions equal, no motion is carried into the next step.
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
            const GridCell last = mGrid->getCellForPos(p.history[3]);
            const int edge = mMaterialInfo->at(last.mX, last.mY).mClosestEdgeIndex;
            // A negative index means there is no edge to use. The second test also skips the edge
            // when mixAmount is within mDryingRate * PhysicsUpdateRate of 1, the point where the
            // particle is about to settle.
            if (edge >= 0 && p.mixAmount < 1.0f - fluid.mDryingRate * PhysicsUpdateRate)
            {
                // The index counts cells row by row: with 100 columns, 205 is column 5 of row 2.
                segment = &mMaterialInfo->at(edge % columns, edge / columns);
            }
            else
            {
                const Vector2 back = p.history[3];
                p.previousPosition = back + (back - p.position);
                p.position = back;
                segment = &info;
            }
        }
    }

    // b. A fully dry particle settles as terrain.
    if (p.mixAmount >= 1.0f)
    {
        GridCell target = cell;
        // Empty, algae and coal cells can be settled on directly. Any other material is kept, and
        // an empty cell is sought on the way back towards the previous position, which the steps
        // above may already have moved.
        if (info.mMaterial != MT_EMPTY && info.mMaterial != MT_ALGAE && info.mMaterial != MT_COAL)
        {
            target = _getClosestGridCellAlongPath(cell, mGrid->getCellForPos(p.previousPosition), MT_EMPTY);
        }
        const int material = p.subType == 1 ? fluid.mCementSettleMaterial : fluid.mSettleMaterial;
        _plopOntoGrid3x3(MaterialType(material), target.mX, target.mY);
        mDriedParticleCount += 1;
        // Removed last, since the settling above still reads the particle's subType and
        // previousPosition.
        mFluids->removeParticle(handle);
        return;
    }
    // A stopped particle has no segment, so this return also keeps the null pointer from reaching
    // the push below. It follows the drying test so that a stopped particle can still settle.
    if (stopped)
    {
        return;
    }

    // c. Back out of the line, keeping the slide and a fifth of the approach.
    GameKit::pushOutOfEdge(p.position, p.previousPosition, segment->mSegmentStart, segment->mSegmentEnd,
                           PARTICLE_COLLISION_RADIUS, 0.2f);
}

// Spreads the heat of one lava contact over the 3 by 3 block around the cell. The heat is stored
// in mContactCount, so it builds up over many contacts.
void World::_heatSoil(const GridCell& cell)
{
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int x = cell.mX + dx;
            const int y = cell.mY + dy;
            if (!isInsideGrid(x, y))
            {
                continue;
            }
            MaterialInfo& info = mMaterialInfo->at(x, y);
            // The centre gains 3, the four side neighbours 2 and the four corners 1, so a contact
            // away from the border adds 15 in all. The count rises whatever the material; only
            // dirt is then tested.
            info.mContactCount = uint8_t(info.mContactCount + (dx == 0 && dy == 0 ? 3 : (dx == 0 || dy == 0 ? 2 : 1)));
            // Strictly greater: dirt whose count just equals DIRT_KILL_COUNT stays until the next
            // contact.
            if (info.mMaterial == MT_DIRT && info.mContactCount > DIRT_KILL_COUNT)
            {
                _clearCell(GridCell{x, y});
                _emitTerrainEffect(TerrainEffect::SoilBurns, mGrid->getCellPos(GridCell{x, y}));
            }
        }
    }
}

// Lets each object react to the particles inside it, then removes the consumed ones together.
// Removal waits until all objects have been visited, so no particle disappears while the objects
// are still being asked, and one particle can meet several of them.
void World::_resolveObjectCollisions()
{
    if (!mFluids)
    {
        return;
    }
    mParticlesToRemove.clear();
    for (size_t o = 0; o < mObjects.size(); ++o)
    {
        InteractiveObject* object = mObjects[o];
        if (!object->mFluidsCollide || !object->mBounds.mValid)
        {
            continue;
        }
        GameKit::forParticlesInObject(*mFluids, *object, object->mBounds, mCellParticlesScratch,
                                      [&](const ParticleDescription& listed, int shape) {
                                          // Starts false for each particle, so a particle is kept
                                          // unless the object asks for it.
                                          bool consume = false;
                                          const ParticleDescription handle =
                                              mFluids->makeHandle(listed.mFluidType, listed.mParticleIndex);
                                          object->particleHasCollided(mFluids.get(), handle, shape, consume);
                                          if (consume)
                                          {
                                              mParticlesToRemove.push_back(handle);
                                          }
                                      });
    }
    // Runs before the spouts choose, so they pick from the particles that are left.
    _removeListedParticles();

    // Spouts take the particles that reached their end.
    for (size_t o = 0; o < mObjects.size(); ++o)
    {
        if (mObjects[o]->mType == IOT_SPOUT)
        {
            mObjects[o]->pickFinalParticles(mParticlesToRemove);
        }
    }
    _removeListedParticles();

    // Floaters come last, after both rounds of removal.
    _resolveFloaterCollisions();
}

void World::_removeListedParticles()
{
    // Dereferences mFluids without a test, so callers must have checked it first.
    GameKit::removeListedParticles(*mFluids, mParticlesToRemove);
}

// Removes each live particle colder than its fluid's mFreezeTemperature. One exactly at that
// temperature stays, and no terrain is left in place of those removed.
void World::_freezeFluids()
{
    if (!mFluids)
    {
        return;
    }
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet& pool = *mFluids->getParticlesForFluid(type);
        const float freezing = mFluids->mFluids[size_t(type)].mDescription.mFreezeTemperature;
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            if (pool.mParticles[i].alive && pool.mParticles[i].temperature < freezing)
            {
                mFluids->removeParticle(mFluids->makeHandle(type, int(i)));
            }
        }
    }
}

} // namespace Ondrel
