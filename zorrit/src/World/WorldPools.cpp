// Whole bodies of fluid: finding a pool, heating, cooling, converting,
// killing and exploding it; ice areas melting back into water; the two
// ooze reactions; and explosions that dig and push.

#include "World/World.h"

#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"
#include "World/GameState.h"

#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::FluidParticle;
using Kestovar::Logger;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

// a + (b - a) x a draw of 0-1 in steps of 0.0001.
float drawBetween(Random& random, float a, float b)
{
    // The remainder runs from 0 to 10000, so both ends can be drawn. Between 0.6 and 0.8, a draw
    // of 5000 gives 0.7.
    return a + (b - a) * float(random.next() % 10001) * 0.0001f;
}

Vector2 randomUnit(Random& random)
{
    // Picks a point in the square from -1 to 1 on both axes and stretches it to length 1. A point
    // almost at the origin has no usable direction and is returned as it is, so callers can get a
    // vector near zero.
    Vector2 u(float(random.next() % 10001) * 0.0002f - 1.0f, float(random.next() % 10001) * 0.0002f - 1.0f);
    if (u.lengthSquared() > 1e-12f)
    {
        u.normalise();
    }
    return u;
}

Vector2 turned(const Vector2& v, float degrees)
{
    // Positive degrees turn from the x axis towards the y axis: (1, 0) turned by 120 becomes about
    // (-0.5, 0.866).
    const float a = degrees * Kestovar::kPi / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
}

void playGroup(int group)
{
    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

} // namespace

// --- Pools ------------------------------------------------------------------------

template <World::PoolRule Rule>
void World::_addParticleAndNeighbors(const ParticleDescription& start, float hScale, Pool& pool,
                                     Kestovar::FluidParticleSet* particles)
{
    // Collects every particle linked to the start by a chain of neighbours within reach. The walk
    // is depth first with its own stack, so a large pool cannot exhaust the call stack. Each stack
    // entry holds a particle and the index at which its scan goes on, and the particles are only
    // read, so references to them stay valid throughout.
    const float h = FluidDescriptions[start.mFluidType].hDistance * hScale;
    const float maxSq = h * h;
    // Pairs nearer than two cells are joined without asking the material grid; the wall test
    // further down applies only beyond this distance.
    const float minSq = (2.0f * mCellSize) * (2.0f * mCellSize);
    // Two swept segments whose boxes lie this far apart cannot be in reach
    // (the margin keeps rounding on the side of the exact test).
    const float farSq = maxSq * 1.0001f + 1e-6f;
    const int highest = int(particles->mHighestIndex);
    // Members are marked, so a particle already in the pool costs no
    // distance test; the visiting order is the plain scan's.
    mPoolMarks.assign(particles->mParticles.size(), 0);
    // The caller may pass a pool that already has members. They are marked so they are not visited
    // again, and indexes beyond the set are passed over.
    for (unsigned member : pool)
    {
        if (member < mPoolMarks.size())
        {
            mPoolMarks[member] = 1;
        }
    }
    mPoolStack.clear();
    // The start belongs to the pool whatever its temperature; the freezing and boiling rules are
    // applied only to the neighbours.
    pool.insert(unsigned(start.mParticleIndex));
    mPoolMarks[size_t(start.mParticleIndex)] = 1;
    mPoolStack.emplace_back(unsigned(start.mParticleIndex), 0u);
    while (!mPoolStack.empty())
    {
        const unsigned from = mPoolStack.back().first;
        const FluidParticle& p = particles->mParticles[from];
        // The boxes span the path from previous to present position, so fast particles whose paths
        // came close count as neighbours even if their end points are far apart.
        const Vector2 pMin(std::min(p.position.x, p.previousPosition.x), std::min(p.position.y, p.previousPosition.y));
        const Vector2 pMax(std::max(p.position.x, p.previousPosition.x), std::max(p.position.y, p.previousPosition.y));
        // Takes up the scan where this particle left it when the walk went down to a neighbour; a
        // new stack entry starts at 0.
        unsigned i = mPoolStack.back().second;
        bool descended = false;
        for (; int(i) <= highest; ++i)
        {
            const FluidParticle& q = particles->mParticles[i];
            // The mark also keeps a particle from finding itself, as each member is marked before
            // its scan starts.
            if (mPoolMarks[i] != 0 || !q.alive)
            {
                continue;
            }
            // The gap along an axis is zero when the boxes overlap there. If p covers x from 0 to
            // 1 and q from 3 to 4, gapX is 2. The gap is never more than the true distance, so
            // this cheap test drops only pairs the exact one would drop too.
            const float gapX = std::max({0.0f, std::min(q.position.x, q.previousPosition.x) - pMax.x,
                                         pMin.x - std::max(q.position.x, q.previousPosition.x)});
            const float gapY = std::max({0.0f, std::min(q.position.y, q.previousPosition.y) - pMax.y,
                                         pMin.y - std::max(q.position.y, q.previousPosition.y)});
            if (gapX * gapX + gapY * gapY > farSq)
            {
                continue;
            }
            const float d2 = Kestovar::VectorTools::distanceBetweenLineSegmentsSquared(p.position, p.previousPosition,
                                                                                       q.position, q.previousPosition);
            // Written as a negated comparison so that a distance that is not a number also fails,
            // as it does in the temperature tests below.
            if (!(d2 < maxSq))
            {
                continue;
            }
            if (d2 > minSq)
            {
                // Looks at the cell halfway between the two, so fluid on either side of a wall is
                // not joined directly. Both can still end up in one pool through other particles
                // that lead round the wall.
                const GridCell middle = mGrid->getCellForPos((p.position + q.position) * 0.5f);
                if (mMaterialGrid->at(middle.mX, middle.mY).mMaterial != MT_EMPTY)
                {
                    continue;
                }
            }
            // The rule is a template argument, so the unused tests are left out when compiling and
            // the inner loop does not check the rule for each pair.
            if constexpr (Rule == ConsiderPoolFreezing)
            {
                if (!(q.temperature <= -TEMP_THRESHOLD))
                {
                    continue;
                }
            }
            else if constexpr (Rule == ConsiderPoolBoiling)
            {
                if (!(q.temperature >= TEMP_THRESHOLD))
                {
                    continue;
                }
            }
            pool.insert(i);
            mPoolMarks[i] = 1;
            // The place to resume has to be saved before the new entry is pushed, because back()
            // then means the neighbour and no longer this particle.
            mPoolStack.back().second = i + 1;
            mPoolStack.emplace_back(i, 0u);
            descended = true;
            break;
        }
        if (!descended)
        {
            // The scan reached the highest index without a new member, so this particle is
            // finished and the walk returns to the one that found it.
            mPoolStack.pop_back();
        }
    }
}

// The template's body is in this source file, so code in another one can link only to the rules
// instantiated here. A new rule needs a line here and a case in _fillPool.
template void World::_addParticleAndNeighbors<World::ConsiderPoolAny>(const ParticleDescription&, float, Pool&,
                                                                      Kestovar::FluidParticleSet*);
template void World::_addParticleAndNeighbors<World::ConsiderPoolFreezing>(const ParticleDescription&, float, Pool&,
                                                                           Kestovar::FluidParticleSet*);
template void World::_addParticleAndNeighbors<World::ConsiderPoolBoiling>(const ParticleDescription&, float, Pool&,
                                                                          Kestovar::FluidParticleSet*);

// Turns the rule known at run time into the matching template. On a missing set or grid, or an
// index out of range, the pool is left as it was passed in.
void World::_fillPool(PoolRule rule, const ParticleDescription& start, float hScale, Pool& pool)
{
    Kestovar::FluidParticleSet* set = mFluids ? mFluids->getParticlesForFluid(start.mFluidType) : nullptr;
    if (set == nullptr || !mGrid || start.mParticleIndex < 0 || size_t(start.mParticleIndex) >= set->mParticles.size())
    {
        return;
    }
    switch (rule)
    {
        case ConsiderPoolFreezing: _addParticleAndNeighbors<ConsiderPoolFreezing>(start, hScale, pool, set); break;
        case ConsiderPoolBoiling: _addParticleAndNeighbors<ConsiderPoolBoiling>(start, hScale, pool, set); break;
        default: _addParticleAndNeighbors<ConsiderPoolAny>(start, hScale, pool, set); break;
    }
}

// Moves the pool's live particles to another fluid. After this the pool's indexes no longer
// describe the old fluid, so whatever reads them, such as the effects, has to run first.
void World::_convertPoolToFluidType(const ParticleDescription& p, const Pool& pool, int type)
{
    Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(p.mFluidType);
    for (unsigned index : pool)
    {
        FluidParticle& particle = set->mParticles[index];
        if (!particle.alive)
        {
            continue;
        }
        // The temperature is cleared while the index still names this particle in the old set,
        // before the change takes it away.
        particle.temperature = 0.0f;
        mFluids->changeParticleToFluidType(type, mFluids->makeHandle(p.mFluidType, int(index)));
    }
}

// Starts one effect particle on each pool member that passes the chance. Sizes are multiples of
// the fluid particle's own width. The pool's particles must still be in place, since their
// positions are read here.
void World::_addParticlesOverPool(const ParticleDescription& p, const Pool& pool, int firstTexture, int lastTexture,
                                  float chance, PoolParticleMovement movement, float speed, float lifetimeMin,
                                  float lifetimeMax, float spinMin, float spinMax, float sizeMin, float sizeMax,
                                  float endSizeMin, float endSizeMax)
{
    if (!mEffectParticles || pool.empty())
    {
        return;
    }
    const Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(p.mFluidType);
    Random& random = Random::global();
    Vector2 centroid = Vector2::Zero;
    // Only the four movements that relate to the middle of the pool need the centroid. The range
    // test relies on the enum keeping PPM_AWAY to PPM_TURN_RIGHT next to each other.
    if (movement >= PPM_AWAY && movement <= PPM_TURN_RIGHT)
    {
        for (unsigned index : pool)
        {
            centroid += set->mParticles[index].position;
        }
        centroid = centroid * (1.0f / float(pool.size()));
    }
    for (unsigned index : pool)
    {
        const FluidParticle& fluid = set->mParticles[index];
        // A chance of 0.2 lets the draws 0 to about 2000 of 10001 through, roughly one member in
        // five.
        if (float(random.next() % 10001) * 0.0001f > chance)
        {
            continue;
        }
        const Vector2 position = fluid.position;
        Vector2 out = position - centroid;
        // In a pool of one the particle is its own centroid, so the direction stays zero and an
        // outward effect does not move.
        if (out.lengthSquared() > 1e-12f)
        {
            out.normalise();
        }
        Vector2 previous = position;
        // The previous position sets the motion, which runs from it towards the present one. So
        // subtracting the outward direction sends the effect away from the middle, and adding it
        // sends the effect inwards.
        switch (movement)
        {
            case PPM_RANDOM: previous = position - randomUnit(random) * speed; break;
            case PPM_AWAY: previous = position - out * speed; break;
            case PPM_TOWARD: previous = position + out * speed; break;
            // The start lies 120 degrees round from outwards, so the motion is 60 degrees off
            // outwards and the effect both spreads and swirls. With outwards (1, 0) it moves along
            // (0.5, -0.866), and the right turn mirrors this.
            case PPM_TURN_LEFT: previous = position + turned(out, 120.0f) * speed; break;
            case PPM_TURN_RIGHT: previous = position + turned(out, -120.0f) * speed; break;
            case PPM_FOLLOW: previous = fluid.previousPosition; break;
            default: break;
        }
        const float size = fluid.size.x * drawBetween(random, sizeMin, sizeMax);
        const float lifetime = drawBetween(random, lifetimeMin, lifetimeMax);
        const float spin = drawBetween(random, spinMin, spinMax);
        // Both ends are included: 53 to 57 takes the remainder by 5 and gives each of the five.
        // The last texture must not be below the first, or the remainder could be taken by zero.
        const int texture = firstTexture + int(random.next() % unsigned(lastTexture - firstTexture + 1));
        int slot = -1;
        if (mEffectParticles->addParticle(1.0f, position, previous, 0.0f, Vector2(size, size), Vector2::Zero,
                                          Vector2::Zero, lifetime, spin, texture, slot))
        {
            // The end size is not among the arguments of addParticle, so it is written afterwards,
            // and only when a slot was given.
            const float end = fluid.size.x * drawBetween(random, endSizeMin, endSizeMax);
            mEffectParticles->mParticles[size_t(slot)].endSize = Vector2(end, end);
        }
    }
}

// Finds the pool around p and applies the change by fluid type. Returns the number of particles in
// the pool, or 0 when p is no longer current. The size is returned even for a fluid that has no
// response, such as steam being heated.
unsigned World::changePoolTemperature(const ParticleDescription& p, TempChange change, float scale, bool eligibleOnly)
{
    if (!mFluids || !mFluids->isParticleCurrent(p))
    {
        return 0;
    }
    PoolRule rule = ConsiderPoolAny;
    // With eligibleOnly the pool grows only over particles already at the threshold: hot ones for
    // heating, cold ones for any other change.
    if (eligibleOnly)
    {
        rule = change == TC_HEAT ? ConsiderPoolBoiling : ConsiderPoolFreezing;
    }
    Pool pool;
    _fillPool(rule, p, scale, pool);
    // Taken before anything is changed; it decides the sound, and is the result after the
    // particles may have gone.
    const unsigned size = unsigned(pool.size());
    Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(p.mFluidType);
    const int type = p.mFluidType;
    if (change == TC_HEAT)
    {
        if (type == FT_BLACK_OOZE)
        {
            // Ooze stays ooze and only its temperature moves, so the indexes remain valid and the
            // effects can follow the change.
            for (unsigned index : pool)
            {
                set->mParticles[index].temperature = TEMP_THRESHOLD;
            }
            _addParticlesOverPool(p, pool, 62, 62, 0.2f, PPM_TURN_LEFT, 0.05f, 0.6f, 0.8f, -3.0f, 0.0f, 0.8f, 1.3f,
                                  0.0f, 0.3f);
            _addParticlesOverPool(p, pool, 63, 63, 0.6f, PPM_AWAY, 0.1f, 0.4f, 0.6f, -3.0f, 0.0f, 1.2f, 1.5f, 0.0f,
                                  0.1f);
        }
        else if (type == FT_WATER)
        {
            // The effects start where the water was.
            _addParticlesOverPool(p, pool, 36, 36, 0.2f, PPM_AWAY, 0.15f, 0.8f, 1.1f, -3.0f, 3.0f, 0.8f, 1.0f, 0.0f,
                                  0.5f);
            _convertPoolToFluidType(p, pool, FT_STEAM);
            // The sound is kept for pools of ten or more, here and in the other changes, so small
            // drops turn silently.
            if (size > 9)
            {
                playGroup(50);
            }
        }
    }
    else if (change == TC_COOL)
    {
        if (type == FT_BLACK_OOZE)
        {
            for (unsigned index : pool)
            {
                set->mParticles[index].temperature = -TEMP_THRESHOLD;
            }
            _addParticlesOverPool(p, pool, 60, 60, 0.2f, PPM_TURN_LEFT, 0.05f, 0.6f, 0.8f, -3.0f, 0.0f, 0.8f, 1.3f,
                                  0.0f, 0.3f);
            _addParticlesOverPool(p, pool, 61, 61, 0.6f, PPM_AWAY, 0.1f, 0.4f, 0.6f, -3.0f, 0.0f, 1.2f, 1.5f, 0.0f,
                                  0.1f);
        }
        else if (type == FT_WATER)
        {
            // Spawned before the loop below, which removes the water whose positions the effects
            // need.
            _addParticlesOverPool(p, pool, 53, 57, 0.3f, PPM_RANDOM, 0.02f, 1.2f, 1.4f, -1.0f, 1.0f, 1.0f, 1.3f, 0.0f,
                                  0.4f);
            for (unsigned index : pool)
            {
                const FluidParticle& particle = set->mParticles[index];
                if (!particle.alive)
                {
                    continue;
                }
                const GridCell cell = mGrid->getCellForPos(particle.position);
                // A frozen particle turns the empty cells of the three by three block around it to
                // ice, clipped to the grid. In cell (0, 5) that is x from 0 to 1 and y from 4 to
                // 6, so six cells. Cells that hold any other material are left alone.
                for (int y = std::max(0, cell.mY - 1); y <= std::min(mGrid->mCellsY - 1, cell.mY + 1); ++y)
                {
                    for (int x = std::max(0, cell.mX - 1); x <= std::min(mGrid->mCellsX - 1, cell.mX + 1); ++x)
                    {
                        MaterialInfo& info = mMaterialGrid->at(x, y);
                        if (info.mMaterial == MT_EMPTY)
                        {
                            info.mMaterial = MT_ICE;
                        }
                    }
                }
                _flagCellForRedraw(cell);
                mFluids->removeParticle(mFluids->makeHandle(type, int(index)));
                // Only the particle's own cell is counted, not its neighbours.
                // changeMaterialPoolTemperature uses this record to know which ice cells give
                // water back.
                ++mFrozenCells[cell];
            }
            if (size > 9)
            {
                playGroup(52);
            }
        }
        else if (type == FT_STEAM)
        {
            // The effects start from the steam, which keeps its motion as
            // water.
            _addParticlesOverPool(p, pool, 53, 57, 0.4f, PPM_FOLLOW, 0.1f, 0.4f, 0.6f, -3.0f, 3.0f, 1.8f, 2.1f, 0.0f,
                                  0.5f);
            _convertPoolToFluidType(p, pool, FT_WATER);
            if (size > 9)
            {
                playGroup(53);
            }
        }
    }
    else
    {
        // Any other change resets the temperature to zero, whatever the fluid.
        for (unsigned index : pool)
        {
            set->mParticles[index].temperature = 0.0f;
        }
    }
    return size;
}

// Removes the whole pool around p, whatever the temperatures in it, and returns how many particles
// it had. A p that is no longer current gives 0, which callers rely on when two handles may lie in
// the same pool.
unsigned World::_killFluidPool(const ParticleDescription& p, float scale)
{
    if (!mFluids || !mFluids->isParticleCurrent(p))
    {
        return 0;
    }
    Pool pool;
    _fillPool(ConsiderPoolAny, p, scale, pool);
    Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(p.mFluidType);
    if (p.mFluidType == FT_BLACK_OOZE)
    {
        // The textures for the whole pool follow the temperature of the starting particle alone:
        // above zero, below zero or neutral. It is read before the particles are removed.
        const float t = set->mParticles[size_t(p.mParticleIndex)].temperature;
        const int first = t > 0.0f ? 66 : (t < 0.0f ? 64 : 51);
        const int second = t > 0.0f ? 67 : (t < 0.0f ? 65 : 52);
        _addParticlesOverPool(p, pool, first, first, 0.5f, PPM_TURN_LEFT, 0.08f, 0.6f, 0.8f, -3.0f, 0.0f, 1.4f, 1.7f,
                              0.0f, 0.3f);
        _addParticlesOverPool(p, pool, second, second, 0.3f, PPM_TURN_LEFT, 0.05f, 0.4f, 0.6f, -3.0f, 0.0f, 0.5f, 0.7f,
                              0.0f, 0.1f);
    }
    for (unsigned index : pool)
    {
        mFluids->removeParticle(mFluids->makeHandle(p.mFluidType, int(index)));
    }
    return unsigned(pool.size());
}

void World::mixExplosionSize(unsigned n, float& radius, float& power)
{
    // Both sides are converted to float before subtracting, since an unsigned count below the
    // minimum would wrap round to a huge number.
    float t = (float(n) - float(MIX_EXPLOSION_PARTICLES_MIN)) /
              float(MIX_EXPLOSION_PARTICLES_MAX - MIX_EXPLOSION_PARTICLES_MIN);
    // Limits t to 0 to 1, so radius and power stay between their bounds. If the bounds were 10 and
    // 50 particles, 30 would give t = 0.5 and the middle of both ranges, and 80 the same as 50.
    t = t > 0.0f ? std::min(1.0f, t) : 0.0f;
    radius = MIX_EXPLOSION_RADIUS_MIN + t * (MIX_EXPLOSION_RADIUS_MAX - MIX_EXPLOSION_RADIUS_MIN);
    power = MIX_EXPLOSION_POWER_MIN + t * (MIX_EXPLOSION_POWER_MAX - MIX_EXPLOSION_POWER_MIN);
}

// Replaces a pool with an explosion at its middle, sized by its number of particles. Returns that
// number, or 0 when p is no longer current.
unsigned World::explodePool(const ParticleDescription& p, float scale)
{
    if (!mFluids || !mFluids->isParticleCurrent(p))
    {
        return 0;
    }
    Pool pool;
    _fillPool(ConsiderPoolAny, p, scale, pool);
    const Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(p.mFluidType);
    Vector2 centroid = Vector2::Zero;
    // The middle is worked out before the removal below, while the positions still belong to the
    // pool.
    for (unsigned index : pool)
    {
        centroid += set->mParticles[index].position;
    }
    centroid = centroid * (1.0f / float(pool.size()));
    for (unsigned index : pool)
    {
        mFluids->removeParticle(mFluids->makeHandle(p.mFluidType, int(index)));
    }
    float radius = 0.0f;
    float power = 0.0f;
    mixExplosionSize(unsigned(pool.size()), radius, power);
    // A pool has no object to name as the source, and it asks for neither pipes nor spouts to be
    // affected.
    _goExplosion(centroid, radius, power, nullptr, false, false);
    return unsigned(pool.size());
}

// --- Ice --------------------------------------------------------------------------

void World::_findMaterialPool(const GridCell& start, int material, std::set<GridCell>& cells)
{
    // Depth first like the recursive walk: up, down, left, right.
    std::vector<GridCell> stack{start};
    while (!stack.empty())
    {
        const GridCell cell = stack.back();
        stack.pop_back();
        // A cell can be pushed by several neighbours before it is taken off the stack; the failed
        // insert drops the repeats.
        if (!cells.insert(cell).second)
        {
            continue;
        }
        const GridCell next[4] = {
            {cell.mX, cell.mY - 1}, {cell.mX, cell.mY + 1}, {cell.mX - 1, cell.mY}, {cell.mX + 1, cell.mY}};
        // Pushed in reverse because the stack gives back the last one first, so the cell above is
        // visited first. Only cells that share a side are joined, never ones that touch at a
        // corner.
        for (int k = 3; k >= 0; --k)
        {
            if (isInsideGrid(next[k].mX, next[k].mY) &&
                mMaterialGrid->at(next[k].mX, next[k].mY).mMaterial == material && cells.count(next[k]) == 0)
            {
                stack.push_back(next[k]);
            }
        }
    }
}

// Melts the connected ice around the start. For any other material or change nothing is altered
// and only the size of the area is returned; a start outside the grid gives 0.
unsigned World::changeMaterialPoolTemperature(const GridCell& start, TempChange change)
{
    if (!mGrid || !isInsideGrid(start.mX, start.mY))
    {
        return 0;
    }
    const int material = mMaterialGrid->at(start.mX, start.mY).mMaterial;
    std::set<GridCell> cells;
    _findMaterialPool(start, material, cells);
    if (change != TC_HEAT || material != MT_ICE)
    {
        return unsigned(cells.size());
    }
    Random& random = Random::global();
    for (const GridCell& cell : cells)
    {
        const Vector2 centre = mGrid->getCellPos(cell);
        auto frozen = mFrozenCells.find(cell);
        // Only cells in which a particle froze have a record. The ice that spread to the cells
        // around them just disappears when it melts.
        if (frozen != mFrozenCells.end())
        {
            Logger::printf("Zorrit", Logger::Debug, "water count for cell [%d,%d] --> %d\n", cell.mX, cell.mY,
                           frozen->second);
            // Adds one water particle at the cell's centre, however high the count is.
            if (frozen->second > 0 && mFluids)
            {
                mFluids->addParticle(FT_WATER, FluidDescriptions[FT_WATER].mass, centre, 0.0f);
            }
            if (float(random.next() % 10001) * 0.0001f <= 0.3f && mEffectParticles)
            {
                const Vector2 previous = centre - randomUnit(random) * 0.1f;
                const float life = drawBetween(random, 0.5f, 1.0f);
                const float spin = drawBetween(random, -3.0f, 3.0f);
                const int texture = 58 + int(random.next() % 2);
                int slot = -1;
                if (mEffectParticles->addParticle(1.0f, centre, previous, 0.0f, Vector2(5.0f, 5.0f), Vector2::Zero,
                                                  Vector2::Zero, life, spin, texture, slot))
                {
                    auto& shard = mEffectParticles->mParticles[size_t(slot)];
                    // The draw times 0.036 covers 0 to 360, a full turn, so the pieces do not all
                    // face the same way.
                    shard.angle = float(random.next() % 10001) * 0.036f;
                    shard.endSize = Vector2::Zero;
                }
            }
            if (float(random.next() % 10001) * 0.0001f <= 0.4f && mEffectParticles)
            {
                // The angle lies within 0.1 radians of straight up and the speed between 0.13 and
                // 0.22 a step. The previous position is put below the centre, so the puff rises.
                const float a = float(random.next() % 10001) * 0.00002f - 0.1f;
                const float v = 0.13f + float(random.next() % 10001) * 0.000009f;
                const Vector2 previous = centre + Vector2(std::sin(a) * v, -std::cos(a) * v);
                const float life = drawBetween(random, 0.5f, 0.8f);
                const float spin = drawBetween(random, -3.0f, 3.0f);
                int slot = -1;
                if (mEffectParticles->addParticle(1.0f, centre, previous, 0.0f, Vector2(5.0f, 5.0f), Vector2::Zero,
                                                  Vector2::Zero, life, spin, 36, slot))
                {
                    auto& puff = mEffectParticles->mParticles[size_t(slot)];
                    puff.angle = float(random.next() % 10001) * 0.036f;
                    puff.endSize = Vector2::Zero;
                }
            }
            // Once the record is gone, water that freezes here later is counted from zero again.
            mFrozenCells.erase(frozen);
        }
        MaterialInfo& info = mMaterialGrid->at(cell.mX, cell.mY);
        // The collision status and edges belong to the ice, so they are cleared with it; otherwise
        // the empty cell would keep the state of a solid one.
        info.mMaterial = MT_EMPTY;
        info.mCollisionStatus = CS_OPEN;
        info.mSmoothEdges = 0;
        info.mOutlineEdges = 0;
        info.mCollisionEdges = 0;
        _flagCellForRedraw(cell);
    }
    if (cells.size() > 7)
    {
        playGroup(51);
    }
    return unsigned(cells.size());
}

// --- Reactions -----------------------------------------------------------------------

void World::_registerFluidReactions()
{
    if (!mFluids)
    {
        return;
    }
    using Method = void (World::*)(void*);
    // A step records at most one contact per particle of the first type, so
    // the lists never grow while the level runs.
    const auto behaviour = [this](Method method) {
        auto* made =
            new CollisionBehavior(Kestovar::SharedPtr<Kestovar::Callback>(new DetachableCallback<World>(this, method)));
        made->mRecords.reserve(size_t(NUM_PARTICLES));
        made->mDispatch.mRecords.reserve(size_t(NUM_PARTICLES));
        return made;
    };
    mFluids->addCollisionBehavior(FT_WATER, FT_BLACK_OOZE, behaviour(&World::_fluidCollisionCallback_WaterVsBlackOoze));
    // Steam shares the water handler, which works out which side is ooze and leaves the response
    // to the other side's fluid type.
    mFluids->addCollisionBehavior(FT_STEAM, FT_BLACK_OOZE, behaviour(&World::_fluidCollisionCallback_WaterVsBlackOoze));
    mFluids->addCollisionBehavior(FT_BLACK_OOZE, FT_BLACK_OOZE,
                                  behaviour(&World::_fluidCollisionCallback_BlackOozeVsBlackOoze));
}

// Hot ooze heats the pool it touches and cold ooze cools it; the ooze is then neutralised or
// killed. Neutral ooze does nothing.
void World::_fluidCollisionCallback_WaterVsBlackOoze(void* records)
{
    const auto* params = static_cast<const FluidCollisionCallbackParameters*>(records);
    for (const FluidCollisionRecord& record : params->mRecords)
    {
        const bool aIsOoze = record.mA.mFluidType == FT_BLACK_OOZE;
        const ParticleDescription ooze = aIsOoze ? record.mA : record.mB;
        const ParticleDescription other = aIsOoze ? record.mB : record.mA;
        // Every record needs this test, because handling an earlier one may have converted or
        // removed its particles. When two contacts involve the same water pool, the first boils it
        // away and the second is skipped.
        if (!mFluids->isParticleCurrent(ooze) || !mFluids->isParticleCurrent(other))
        {
            continue;
        }
        const float t =
            mFluids->getParticlesForFluid(FT_BLACK_OOZE)->mParticles[size_t(ooze.mParticleIndex)].temperature;
        // This also stops repeats when the ooze turns inert: after the first reaction its pool is
        // at zero, so further contacts in the list have no effect.
        if (t == 0.0f)
        {
            continue;
        }
        if (changePoolTemperature(other, t > 0.0f ? TC_HEAT : TC_COOL, POOL_H_SCALE_STANDARD, false) > 0)
        {
            if (OOZE_TURN_INERT_AFTER_REACTION)
            {
                changePoolTemperature(ooze, TC_NEUTRALISE, POOL_H_SCALE_STANDARD, false);
            }
            else
            {
                _killFluidPool(ooze, POOL_H_SCALE_GENEROUS);
            }
        }
    }
}

// Two reactions between ooze particles: a heated or cooled one passes its state to a neutral one,
// and a hot and a cold one destroy each other. Two neutral ones, or two on the same side of zero,
// are left alone.
void World::_fluidCollisionCallback_BlackOozeVsBlackOoze(void* records)
{
    const auto* params = static_cast<const FluidCollisionCallbackParameters*>(records);
    Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(FT_BLACK_OOZE);
    for (const FluidCollisionRecord& record : params->mRecords)
    {
        if (!mFluids->isParticleCurrent(record.mA) || !mFluids->isParticleCurrent(record.mB))
        {
            continue;
        }
        const float ta = set->mParticles[size_t(record.mA.mParticleIndex)].temperature;
        const float tb = set->mParticles[size_t(record.mB.mParticleIndex)].temperature;
        // True when exactly one of the two is neutral. With ta at 0 and tb above it, the pool
        // around mA is heated.
        if ((ta == 0.0f) != (tb == 0.0f))
        {
            const ParticleDescription& neutral = ta == 0.0f ? record.mA : record.mB;
            const float other = ta == 0.0f ? tb : ta;
            changePoolTemperature(neutral, other > 0.0f ? TC_HEAT : TC_COOL, POOL_H_SCALE_GENEROUS, false);
        }
        else if (ta != 0.0f && (ta > 0.0f) != (tb > 0.0f))
        {
            const Vector2 at = record.mContact;
            // Each pool is collected without regard to temperature, so killing one may take the
            // other particle along. The second call then finds its handle no longer current and
            // adds 0, so no particle is counted twice.
            const unsigned n =
                _killFluidPool(record.mA, POOL_H_SCALE_GENEROUS) + _killFluidPool(record.mB, POOL_H_SCALE_GENEROUS);
            float radius = 0.0f;
            float power = 0.0f;
            mixExplosionSize(n, radius, power);
            // The blast is placed at the contact point and not at the middle of the pools, which
            // are gone by now.
            _goExplosion(at, radius, power, nullptr, false, false);
        }
    }
}

// --- Explosions -----------------------------------------------------------------------

void World::goExplosion(const Vector2& position, float radius, float power, bool pipes, bool spouts)
{
    _goExplosion(position, radius, power, nullptr, pipes, spouts);
}

// Pushes each live particle inside the radius straight away from the centre. The push is equally
// strong at any distance: with power 5 and an offset of (3, 4), the force added is (3, 4).
void World::_applyBombForce(const Vector2& centre, float radius, float power)
{
    if (!mFluids)
    {
        return;
    }
    const float radiusSq = radius * radius;
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet* set = mFluids->getParticlesForFluid(type);
        for (int i = 0; i <= int(set->mHighestIndex); ++i)
        {
            FluidParticle& p = set->mParticles[size_t(i)];
            if (!p.alive)
            {
                continue;
            }
            Vector2 out = p.position - centre;
            if (!(out.lengthSquared() < radiusSq))
            {
                continue;
            }
            // A particle right at the centre has no direction to be pushed in and gets almost no
            // force.
            if (out.length() > 1e-8f)
            {
                out.normalise();
            }
            // Added to the force already there, so explosions that overlap build up.
            p.force += out * power;
        }
    }
}

// The shared path for all explosions here: report it, show the puffs, dig, push the fluid, then
// hit objects, devices and soft bodies. The game state is told last, when those effects have been
// applied.
void World::_goExplosion(const Vector2& position, float radius, float power, InteractiveObject* source, bool pipes,
                         bool spouts)
{
    GameSettings::didExplode = true;
    if (mExplosionCallback)
    {
        // The record lives on the stack, so a receiver may read it only during the call and must
        // not keep the pointer.
        unsigned char record[4] = {1, 0, 0, 0};
        mExplosionCallback->invoke(record);
    }
    Random& random = Random::global();
    for (int k = 0; k < 5; ++k)
    {
        if (!mEffectParticles)
        {
            break;
        }
        // Scatters the five puffs up to 5 units from the centre on each axis.
        const Vector2 at = position + Vector2(-5.0f + float(random.next() % 10001) * 0.001f,
                                              -5.0f + float(random.next() % 10001) * 0.001f);
        const float angle = float(random.next() % 360);
        const float s = 2.0f + float(random.next() % 10001) * 0.0004f;
        const int texture = 33 + int(random.next() % 2);
        int slot = -1;
        // The same point is passed for both positions, so the puffs stay in place. They only grow,
        // from a size of 2 to 6 up to 18 to 20.
        if (mEffectParticles->addParticle(0.1f, at, at, angle, Vector2(s, s), Vector2::Zero, Vector2::Zero, 0.5f, 0.0f,
                                          texture, slot))
        {
            auto& puff = mEffectParticles->mParticles[size_t(slot)];
            const float e = 18.0f + float(random.next() % 10001) * 0.0002f;
            puff.endSize = Vector2(e, e);
            // Between 0.15 and 0.5, so the fade is at most as long as the lifetime of 0.5 given
            // above.
            puff.fadeOutTime = 0.15f + float(random.next() % 10001) * 0.000035f;
        }
    }
    // Works on a copy, so the rock, coal and ice added for the explosion do not become diggable
    // elsewhere.
    std::vector<int> materials = mDiggableMaterials;
    materials.insert(materials.end(), {MT_ROCK, MT_COAL, MT_ICE});
    // A capsule whose two ends are the same point is a circle, so this clears a round hole.
    _clearMaterialInCapsule(position, position, radius, materials, false, true);
    _applyBombForce(position, radius, power);
    mRockNeedsRender = true;
    // Bombs and star seeds, pipes and spouts; icy-hots and water balloons
    // act here once they are built.
    _explosionHitsObjects(position, radius, source);
    _explosionHitsDevices(position, radius, source, pipes, spouts);
    _explosionHitsSoftBodies(position, radius, source);
    if (mGameState)
    {
        mGameState->_notifyExplosion(position, source);
    }
}

} // namespace Zorrit
