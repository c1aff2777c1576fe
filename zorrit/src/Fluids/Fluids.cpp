#include "Fluids/Fluids.h"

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
constexpr size_t kCellListReserve = 48;
constexpr float kPi = 3.14159265358979f;

bool validType(int type)
{
    return type >= 0 && type < NUM_FLUID_TYPES;
}

bool positiveFinite(float value)
{
    return value > 0.0f && std::isfinite(value);
}

// The bubble kind of each texture, in texture order.
constexpr int kBubbleTextureKinds[Fluids::NUM_BUBBLE_TEXTURES] = {1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2,
                                                                  2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4};

} // namespace

const char* const Fluids::BubbleTexturePaths[NUM_BUBBLE_TEXTURES] = {
    "/Zorrit/Textures/part_water_bubble_1.png",  "/Zorrit/Textures/part_water_bubble_2.png",
    "/Zorrit/Textures/part_water_bubble_3.png",  "/Zorrit/Textures/part_steam_1.png",
    "/Zorrit/Textures/part_steam_2.png",         "/Zorrit/Textures/part_steam_3.png",
    "/Zorrit/Textures/part_steam_4.png",         "/Zorrit/Textures/part_sludge_bubble_1.png",
    "/Zorrit/Textures/part_sludge_bubble_2.png", "/Zorrit/Textures/part_sludge_bubble_4.png",
    "/Zorrit/Textures/part_sludge_bubble_5.png", "/Zorrit/Textures/part_sludge_bubble_6.png",
    "/Zorrit/Textures/part_cold_bubble_1.png",   "/Zorrit/Textures/part_cold_bubble_2.png",
    "/Zorrit/Textures/part_cold_bubble_3.png",   "/Zorrit/Textures/part_cold_bubble_4.png",
    "/Zorrit/Textures/part_cold_bubble_5.png",   "/Zorrit/Textures/part_hot_bubble_1.png",
    "/Zorrit/Textures/part_hot_bubble_2.png",    "/Zorrit/Textures/part_hot_bubble_3.png",
    "/Zorrit/Textures/part_hot_bubble_4.png",    "/Zorrit/Textures/part_hot_bubble_5.png",
};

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
        mTextureKind[n] = kBubbleTextureKinds[n];
        mBubbleKindTextures[kBubbleTextureKinds[n]].push_back(n);
    }
}

Fluids::~Fluids()
{
    ValueTweaker::removeMappingsForOwner(this);
}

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

int Fluids::bubbleKindOf(int type, float temperature)
{
    if (type != FT_BLACK_OOZE)
    {
        return type;
    }
    if (temperature < 0.0f)
    {
        return 3;
    }
    return temperature > 0.0f ? 4 : 2;
}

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
            p.cellIndex = -1;
        }
    }
}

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
    low = {std::min(a.mX, b.mX), std::min(a.mY, b.mY)};
    high = {std::max(a.mX, b.mX), std::max(a.mY, b.mY)};
}

int Fluids::addParticle(int type, float mass, const Vector2& position, float temperature)
{
    return addParticle(type, mass, position, position, temperature);
}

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
    mBehaviors.emplace_back(behavior);
    if (!validType(typeA) || !validType(typeB))
    {
        Logger::printf("ZQJ", Logger::Error, "Fluids::addCollisionBehavior: unknown fluid types %d, %d\n", typeA,
                       typeB);
        return;
    }
    mBehaviorTable[typeA][typeB] = behavior;
    mBehaviorTable[typeB][typeA] = behavior;
}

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
    _densityPass();
    _pressureAndViscosity(dt);
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        GameKit::ageOrphans(*sets[t], desc.orphanDensity, desc.orphanSpeedSqr, desc.orphanLifetime, dt,
                            [&](int slot) { removeParticle(makeHandle(t, slot)); });
    }
    GameKit::dispatchCollisionBehaviors(mBehaviors);
    _integrate(dt);
    GameKit::applyDampedParticles(
        mDampedParticles, [this](const ParticleDescription& p) { return isParticleCurrent(p); },
        [this](const ParticleDescription& p) -> FluidParticle& {
            return mFluids[size_t(p.mFluidType)].mParticles->mParticles[size_t(p.mParticleIndex)];
        });
}

// The listed particles are copied cell by cell, in list order, into packed
// arrays (position, velocity, key type * capacity + slot, temperature), so
// the search reads neighbours close together; densities are summed there and
// handed back at the end of the pass. Cells go column by column, the order in
// which a neighbour list visits them, so the three cells of a column lie
// side by side and are searched as one run.
void Fluids::_packParticles()
{
    const int columns = mCellParticles.mWidth;
    const int rows = mCellParticles.mHeight;
    int n = 0;
    for (int x = 0; x < columns; ++x)
    {
        for (int y = 0; y < rows; ++y)
        {
            const int c = x + y * columns;
            mCellStart[size_t(c)] = n;
            for (const ParticleDescription& h : mCellParticles[c])
            {
                const FluidParticle& p = mFluids[size_t(h.mFluidType)].mParticles->mParticles[size_t(h.mParticleIndex)];
                const size_t m = size_t(n);
                const int key = h.mFluidType * mCapacity + h.mParticleIndex;
                mPackedX[m] = p.position.x;
                mPackedY[m] = p.position.y;
                mPackedVX[m] = p.velocity.x;
                mPackedVY[m] = p.velocity.y;
                mPackedKey[m] = key;
                mPackedType[m] = h.mFluidType;
                mPackedTemperature[m] = p.temperature;
                mPackedDensity[m] = 0.0f;
                mPackedNearDensity[m] = 0.0f;
                mPackedOf[size_t(key)] = n;
                ++n;
            }
            mCellEnd[size_t(c)] = n;
        }
    }
    mPackedCount = n;
}

void Fluids::_densityPass()
{
    _packParticles();
    mPairCount = 0;
    bool full = false;
    for (int i = 0; i < NUM_FLUID_TYPES; ++i)
    {
        FluidInfo& fluid = mFluids[size_t(i)];
        FluidParticleSet& pool = *fluid.mParticles;
        const float gravityScale = fluid.mDescription.gravityScale;
        for (uint32_t j = 0; j <= pool.mHighestIndex && j < pool.mParticles.size(); ++j)
        {
            FluidParticle& p = pool.mParticles[j];
            if (!p.alive)
            {
                continue;
            }
            p.force.x -= mGravityDirection.x * mGravity.x * p.mass * gravityScale;
            p.force.y -= mGravityDirection.y * mGravity.y * p.mass * gravityScale;
            mRecorded[i][j] = 0;
            if (!full && !_pairsOf(i, int(j)))
            {
                // The pair list is full: no more densities, pairs, records
                // or splashes this step, but gravity still reaches every
                // particle.
                full = true;
                ++mListFullSteps;
            }
        }
    }
    // Densities back to the particles; a particle that is not listed has
    // none.
    for (FluidInfo& fluid : mFluids)
    {
        for (FluidParticle& p : fluid.mParticles->mParticles)
        {
            p.density = 0.0f;
            p.nearDensity = 0.0f;
        }
    }
    for (int m = 0; m < mPackedCount; ++m)
    {
        FluidParticle& p = _packedParticle(m);
        p.density = mPackedDensity[size_t(m)];
        p.nearDensity = mPackedNearDensity[size_t(m)];
    }
}

bool Fluids::_pairsOf(int i, int j)
{
    const FluidInfo& fluid = mFluids[size_t(i)];
    const FluidDescription& desc = fluid.mDescription;
    const FluidParticle& particleA = fluid.mParticles->mParticles[size_t(j)];
    if (particleA.cellIndex < 0 || particleA.cellIndex >= mNeighborGrid.size())
    {
        return true;
    }
    const int keyA = i * mCapacity + j;
    const size_t a = size_t(mPackedOf[size_t(keyA)]);
    const float ax = mPackedX[a];
    const float ay = mPackedY[a];
    const float neighbourDistanceSqr = desc.neighbourDistanceSqr;
    const bool steam = i == FT_STEAM;
    const float h = mH;
    const float collisionDistance = mCollisionDistance;
    CollisionBehavior* const* behaviors = mBehaviorTable[i];
    bool reactions = false;
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        reactions |= behaviors[t] != nullptr;
    }
    // A's own sums stay in registers through the turn (B is never A, so the
    // sums are added in the same order as one pair at a time).
    float densityA = mPackedDensity[a];
    float nearDensityA = mPackedNearDensity[a];
    const NeighborList& around = mNeighborGrid[particleA.cellIndex];
    // The candidates of a cell are screened without branches (a later key,
    // within reach, and not a partner steam skips) a run at a time, and the
    // pairs among them are then taken in list order.
    constexpr int kRun = 64;
    alignas(16) int found[kRun + 4];
    for (int c = 0; c < around.mCount;)
    {
        // Cells whose packed places follow one another are one run, read in
        // the same order as cell after cell.
        const int begin = mCellStart[size_t(around.mCells[c])];
        int end = mCellEnd[size_t(around.mCells[c])];
        for (++c; c < around.mCount && mCellStart[size_t(around.mCells[c])] == end; ++c)
        {
            end = mCellEnd[size_t(around.mCells[c])];
        }
        for (int m = begin; m < end;)
        {
            const int stop = std::min(end, m + kRun);
            int count = 0;
            // Four at a time (the packing has room past its end); lanes past
            // the stop are masked off, and the chosen places are packed to
            // the front of `found`.
            for (; m < stop; m += 4)
            {
                const size_t b = size_t(m);
                const Floats dx = loadFloats(&mPackedX[b]) - ax;
                const Floats dy = loadFloats(&mPackedY[b]) - ay;
                const Floats d2 = dx * dx + dy * dy;
                const Ints place = Ints{0, 1, 2, 3} + m;
                Ints ok = (loadInts(&mPackedKey[b]) > keyA) & (d2 < neighbourDistanceSqr) & (place < stop);
                if (steam)
                {
                    const Ints t = loadInts(&mPackedType[b]);
                    ok &= (t == int(FT_STEAM)) |
                          ((t == int(FT_BLACK_OOZE)) & (loadFloats(&mPackedTemperature[b]) < 0.0f));
                }
                const SetLanes& set = kSetLanes[laneMask(ok)];
                storeInts(found + count, loadInts(set.mLanes) + m);
                count += set.mCount;
            }
            m = stop;
            const int taken = std::min(count, MAX_PAIRS - mPairCount);
            const size_t first = size_t(mPairCount);
            // Distance, unit vector and q of the found pairs, four at a time
            // (the same operations lane by lane as one at a time), written
            // straight into the pair list (it has room for four past its
            // end).
            for (int n = 0; n < taken; n += 4)
            {
                Floats dx;
                Floats dy;
                Ints keysB;
                Ints placesB;
                for (int lane = 0; lane < 4; ++lane)
                {
                    const int place = found[std::min(n + lane, count - 1)];
                    const size_t b = size_t(place);
                    dx[lane] = mPackedX[b] - ax;
                    dy[lane] = mPackedY[b] - ay;
                    keysB[lane] = mPackedKey[b];
                    placesB[lane] = place;
                }
                const Floats r = GameKit::FluidsSimd::fastSqrt(dx * dx + dy * dy);
                // Particles on top of each other keep their (tiny) offset.
                const Ints apart = r > 1e-8f;
                Floats length;
                for (int lane = 0; lane < 4; ++lane)
                {
                    length[lane] = apart[lane] != 0 ? r[lane] : 1.0f;
                }
                const size_t at = first + size_t(n);
                storeFloats(&mPairDistance[at], r);
                storeFloats(&mPairQ[at], 1.0f - r / h);
                storeFloats(&mPairNormalX[at], dx / length);
                storeFloats(&mPairNormalY[at], dy / length);
                storeInts(&mPairKeyA[at], Ints{} + keyA);
                storeInts(&mPairKeyB[at], keysB);
                storeInts(&mPairPackedA[at], Ints{} + int(a));
                storeInts(&mPairPackedB[at], placesB);
            }
            mPairCount += taken;
            for (int n = 0; n < taken; ++n)
            {
                const size_t b = size_t(found[n]);
                const size_t at = first + size_t(n);
                const float q = mPairQ[at];
                const float q2 = q * q;
                const float q3 = q2 * q;
                densityA += q2;
                mPackedDensity[b] += q2;
                nearDensityA += q3;
                mPackedNearDensity[b] += q3;
                if (!reactions && !desc.collisionBubbles)
                {
                    continue;
                }
                const int t = mPackedType[b];
                const int k = mPairKeyB[at] - t * mCapacity;
                CollisionBehavior* behavior = behaviors[t];
                if (behavior != nullptr && mPairDistance[at] < collisionDistance && !mRecorded[i][size_t(j)])
                {
                    FluidCollisionRecord record;
                    record.mA = makeHandle(i, j);
                    record.mB = makeHandle(t, k);
                    record.mContact = (Vector2(ax, ay) + Vector2(mPackedX[b], mPackedY[b])) * 0.5f;
                    behavior->mRecords.push_back(record);
                    mRecorded[i][size_t(j)] = 1;
                }
                if (desc.collisionBubbles)
                {
                    const float threshold = desc.bubbleSpeedThreshold * desc.bubbleSpeedThreshold;
                    const Vector2 va(mPackedVX[a], mPackedVY[a]);
                    const Vector2 vb(mPackedVX[b], mPackedVY[b]);
                    if ((va.lengthSquared() > threshold || vb.lengthSquared() > threshold) && !(va.dot(vb) > 0.0f))
                    {
                        _splashBubble(particleA, mFluids[size_t(t)].mParticles->mParticles[size_t(k)],
                                      bubbleKindOf(i, mPackedTemperature[a]), i);
                    }
                }
            }
            if (taken < count)
            {
                mPackedDensity[a] = densityA;
                mPackedNearDensity[a] = nearDensityA;
                return false;
            }
        }
    }
    mPackedDensity[a] = densityA;
    mPackedNearDensity[a] = nearDensityA;
    return true;
}

ParticlePair Fluids::pairAt(int n) const
{
    const size_t at = size_t(n);
    ParticlePair pair;
    pair.mTypeA = mPairKeyA[at] / mCapacity;
    pair.mIndexA = mPairKeyA[at] % mCapacity;
    pair.mTypeB = mPairKeyB[at] / mCapacity;
    pair.mIndexB = mPairKeyB[at] % mCapacity;
    const FluidDescription& desc = mFluids[size_t(pair.mTypeA)].mDescription;
    pair.mPressureStiffness = desc.pressureStiffness;
    pair.mNearPressureStiffness = desc.nearPressureStiffness;
    pair.mRestDensity = desc.restDensity;
    pair.mDistance = mPairDistance[at];
    pair.mQ = mPairQ[at];
    pair.mNormal = Vector2(mPairNormalX[at], mPairNormalY[at]);
    return pair;
}

void Fluids::_splashBubble(const FluidParticle& a, const FluidParticle& b, int kindOfA, int typeA)
{
    const FluidDescription& desc = mFluids[size_t(typeA)].mDescription;
    const float threshold = desc.bubbleSpeedThreshold;
    const float speedA = a.velocity.lengthSquared();
    const float speedB = b.velocity.lengthSquared();
    if (!(speedA > threshold * threshold || speedB > threshold * threshold) || a.velocity.dot(b.velocity) > 0.0f)
    {
        return;
    }
    if (!(mRandom->unit() <= desc.bubbleChance))
    {
        return;
    }
    const FluidParticle& source = speedA > speedB ? a : b;
    const int texture = _bubbleTexture(kindOfA, desc.bubbleTextureFirst, desc.bubbleTextureLast);
    const float s = 1.0f + mRandom->unit();
    const float lifetime = 0.4f + float(mRandom->below(10001)) * 0.00011f;
    const int slot = _addBubble(texture, source.position, source.previousPosition, s, lifetime);
    if (slot >= 0)
    {
        mBubbles.mParticles[size_t(slot)].endSize = Vector2::Zero;
    }
}

// A texture from the kind's list, between places first and last of it.
int Fluids::_bubbleTexture(int kind, int first, int last)
{
    const std::vector<int>& textures = mBubbleKindTextures[kind];
    const int span = std::max(1, last - first + 1);
    const int pick = std::clamp(mRandom->below(span) + first, 0, int(textures.size()) - 1);
    return textures[size_t(pick)];
}

// Adds a bubble of mass 1, angle 0, size (s, -s), at rest apart from
// position - previousPosition, without spin; -1 when the set is full (a
// full set is common in busy water and not worth a log line each frame).
int Fluids::_addBubble(int texture, const Vector2& position, const Vector2& previousPosition, float s, float lifetime)
{
    int slot = -1;
    if (mBubbles.mFreeIndices.empty() ||
        !mBubbles.addParticle(1.0f, position, previousPosition, 0.0f, Vector2(s, -s), Vector2::Zero, Vector2::Zero,
                              lifetime, 0.0f, texture, slot))
    {
        return -1;
    }
    Particle& p = mBubbles.mParticles[size_t(slot)];
    p.startSize = Vector2(s, -s);
    p.apexStartTime = 0.0f;
    p.apexEndTime = 0.0f;
    p.easeGrowth = false;
    p.easeShrink = false;
    p.fadeInTime = 0.0f;
    mBubbleWobbles[size_t(slot)] = 0;
    return slot;
}

// Over the packed copies: the particles' forces (with their gravity) are
// copied out, the pairs add to them, and they are written back.
void Fluids::_pressureAndViscosity(float dt)
{
    const float halfOverDt = 0.5f / dt;
    for (int m = 0; m < mPackedCount; ++m)
    {
        const FluidParticle& p = _packedParticle(m);
        mPackedForce[size_t(m)] = p.force;
        mPackedMass[size_t(m)] = p.mass;
    }
    float viscosity[NUM_FLUID_TYPES];
    float pressureStiffness[NUM_FLUID_TYPES];
    float nearPressureStiffness[NUM_FLUID_TYPES];
    float restDensity[NUM_FLUID_TYPES];
    for (int t = 0; t < NUM_FLUID_TYPES; ++t)
    {
        viscosity[t] = FluidDescriptions[t].viscosity;
        // A pair pushes with the terms of its first particle's kind.
        const FluidDescription& desc = mFluids[size_t(t)].mDescription;
        pressureStiffness[t] = desc.pressureStiffness;
        nearPressureStiffness[t] = desc.nearPressureStiffness;
        restDensity[t] = desc.restDensity;
    }
    for (int n = 0; n < mPairCount; ++n)
    {
        const size_t a = size_t(mPairPackedA[size_t(n)]);
        const size_t b = size_t(mPairPackedB[size_t(n)]);
        const int typeA = mPackedType[a];
        const int typeB = mPackedType[b];
        const float q = mPairQ[size_t(n)];
        const Vector2 normal(mPairNormalX[size_t(n)], mPairNormalY[size_t(n)]);
        const float d = 0.5f * GameKit::pairPressure(q, pressureStiffness[typeA], mPackedDensity[a] + mPackedDensity[b],
                                                     2.0f * restDensity[typeA], nearPressureStiffness[typeA],
                                                     mPackedNearDensity[a] + mPackedNearDensity[b]);
        Vector2& forceA = mPackedForce[a];
        Vector2& forceB = mPackedForce[b];
        forceA -= normal * d;
        forceB += normal * d;

        const Vector2 va(mPackedVX[a], mPackedVY[a]);
        const Vector2 vb(mPackedVX[b], mPackedVY[b]);
        if (va.dot(vb) > 0.0f)
        {
            const Vector2 average = (va + vb) / 2.0f;
            const float viscosityA = viscosity[typeA];
            const float viscosityB = viscosity[typeB];
            const float massA = mPackedMass[a];
            const float massB = mPackedMass[b];
            const Vector2 towardA = average - va;
            const Vector2 towardB = average - vb;
            forceA.x += GameKit::viscousPull(towardA.x, q, viscosityA, massA, halfOverDt);
            forceA.y += GameKit::viscousPull(towardA.y, q, viscosityA, massA, halfOverDt);
            forceB.x += GameKit::viscousPull(towardB.x, q, viscosityB, massB, halfOverDt);
            forceB.y += GameKit::viscousPull(towardB.y, q, viscosityB, massB, halfOverDt);
        }
    }
    for (int m = 0; m < mPackedCount; ++m)
    {
        _packedParticle(m).force = mPackedForce[size_t(m)];
    }
}

void Fluids::_integrate(float dt)
{
    const float densityRange = mSizeDensityMax - mSizeDensityMin;
    for (FluidInfo& fluid : mFluids)
    {
        FluidParticleSet& pool = *fluid.mParticles;
        if (pool.mLiveCount <= 0)
        {
            continue;
        }
        pool.updateParticles(dt);
        const float sizeMin = fluid.mDescription.sizeMin;
        const float sizeRange = fluid.mDescription.sizeMax - sizeMin;
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            FluidParticle& p = pool.mParticles[i];
            float t = (p.density - mSizeDensityMin) / densityRange;
            if (!(t == t))
            {
                // An empty density range: full size above it.
                t = p.density > mSizeDensityMin ? 1.0f : 0.0f;
            }
            const float s = t <= 0.0f ? 0.0f : 0.5f + 0.5f * std::sin(std::min(t, 1.0f) * kPi - kPi / 2.0f);
            const float target = sizeMin + sizeRange * s;
            p.size.x += (target - p.size.x) * 0.2f;
            p.size.y += (target - p.size.y) * 0.2f;
        }
    }
}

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
    if (mBubbleSpawnCounter == 0)
    {
        _ambientBubbles(dt);
    }
    mBubbleSpawnCounter = mBubbleSpawnCounter > 20 ? 0 : mBubbleSpawnCounter + 1;
    if (dt > 0.0f)
    {
        mBubbles.updateParticles(dt);
    }
}

void Fluids::_bubbleForces()
{
    for (int32_t n = 0; n <= mBubbles.mHighestIndex && n < int32_t(mBubbles.mParticles.size()); ++n)
    {
        Particle& bubble = mBubbles.mParticles[size_t(n)];
        if (!bubble.alive)
        {
            continue;
        }
        const GridCell cell = mGrid.getCellForPos(bubble.position);
        const std::vector<ParticleDescription>& list = getParticleListForFluidCell(cell);
        Vector2 velocitySum;
        int kindsPresent = 0;
        int firstType = FT_WATER;
        for (size_t m = 0; m < list.size(); ++m)
        {
            const FluidParticle& p =
                mFluids[size_t(list[m].mFluidType)].mParticles->mParticles[size_t(list[m].mParticleIndex)];
            velocitySum += p.velocity;
            kindsPresent |= 1 << bubbleKindOf(list[m].mFluidType, p.temperature);
            if (m == 0)
            {
                firstType = list[m].mFluidType;
            }
        }
        const int texture = std::clamp(int(bubble.textureIndex), 0, NUM_BUBBLE_TEXTURES - 1);
        const int ownKind = mTextureKind[texture];
        if ((list.empty() || !(kindsPresent & (1 << ownKind))) && bubble.lifetime > 0.1f)
        {
            bubble.lifetime = 0.1f;
            bubble.fadeOutTime = 0.1f;
        }
        bubble.force += velocitySum * 0.5f;
        if (mBubbleWobbles[size_t(n)])
        {
            const FluidDescription& desc = mFluids[size_t(firstType)].mDescription;
            bubble.force += Vector2(std::sin(2.0f * bubble.lifetime) * desc.bubbleWobble, desc.bubbleRise);
        }
    }
}

void Fluids::_ambientBubbles(float dt)
{
    const int columns = mCellParticles.mWidth;
    for (int y = 0; y < mCellParticles.mHeight; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            const std::vector<ParticleDescription>& list = mCellParticles.at(x, y);
            if (list.empty())
            {
                continue;
            }
            int counts[NUM_FLUID_TYPES] = {};
            Vector2 velocitySum;
            float temperatureSum = 0.0f;
            for (const ParticleDescription& h : list)
            {
                const FluidParticle& p = mFluids[size_t(h.mFluidType)].mParticles->mParticles[size_t(h.mParticleIndex)];
                ++counts[h.mFluidType];
                velocitySum += p.velocity;
                temperatureSum += p.temperature;
            }
            int dominant = 0;
            for (int t = 1; t < NUM_FLUID_TYPES; ++t)
            {
                if (counts[t] >= counts[dominant])
                {
                    dominant = t;
                }
            }
            const FluidDescription& desc = mFluids[size_t(dominant)].mDescription;
            if (counts[dominant] < 3 || !(mRandom->unit() < desc.ambientBubbleChance))
            {
                continue;
            }
            const float total = float(list.size());
            const float step = float(mRandom->below(3) - 1);
            const Vector2 centre = mGrid.getCellPos({x, y});
            const Vector2 position(centre.x + step * mGrid.mCellWidthAbs * 0.5f,
                                   centre.y + step * mGrid.mCellHeightAbs * 0.5f);
            const int kind = bubbleKindOf(dominant, temperatureSum / total);
            const int texture = _bubbleTexture(kind, desc.ambientBubbleTextureFirst, desc.ambientBubbleTextureLast);
            const Vector2 previous = position - (velocitySum / total) * (2.0f * dt);
            const float size =
                desc.ambientBubbleSizeMin + (desc.ambientBubbleSizeMax - desc.ambientBubbleSizeMin) * mRandom->unit();
            const float lifetime = 2.0f + float(mRandom->below(10001)) * 0.0003f;
            const int slot = _addBubble(texture, position, previous, size, lifetime);
            if (slot >= 0)
            {
                Particle& p = mBubbles.mParticles[size_t(slot)];
                p.fadeOutTime = 0.5f;
                p.fadeInTime = 0.5f;
                mBubbleWobbles[size_t(slot)] = desc.ambientBubbleWobble ? 1 : 0;
            }
        }
    }
}

} // namespace Zorrit
