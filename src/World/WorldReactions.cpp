// What happens where two fluids meet: the world registers one reaction per
// pair of fluid types with the simulation, which hands each reaction the
// contacts of a step. Water and mud take on contaminated water, contaminated
// water turns into mud (or cement), mud shares its dryness, water and steam
// wet mud, water and mud against lava hiss, and contaminated water against
// lava explodes.

#include "World/World.h"

#include "World/GameState.h"
#include "World/WorldEffectParticles.h"

#include "Containers/MemberCallback.h"

#include <utility>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::between;
using WorldEffects::coin;
using WorldEffects::randomDegree;
using WorldEffects::randomSpin;

namespace
{

// Gives the untyped callback argument its type back; each handler registered below must therefore
// be called with these parameters. The result is a reference, so changes to the records reach the
// caller's list.
FluidCollisionCallbackParameters& recordsOf(void* params)
{
    return *static_cast<FluidCollisionCallbackParameters*>(params);
}

} // namespace

// Registers the handlers with the simulation. The particle pools must already exist, because their
// sizes decide how much room is reserved. The order within a pair matters: the handlers treat mA
// as the first fluid named and mB as the second.
void World::_setupFluidCollisions()
{
    using Method = void (World::*)(void*);
    const auto add = [this](int a, int b, int kind, Method method) {
        const Kestovar::SharedPtr<Kestovar::Callback> callback(new Kestovar::MemberCallback<World>(this, method));
        auto* behavior = new CollisionBehavior(kind, callback);
        // Each particle's turn gives at most one record of a pair of two
        // fluids: room for both pools keeps a busy step from growing the
        // lists (mud against mud may still grow them once).
        const size_t room =
            mFluids->getParticlesForFluid(a)->mParticles.size() + mFluids->getParticlesForFluid(b)->mParticles.size();
        // The behavior holds two record lists, and both get the same room.
        behavior->mRecords.reserve(room);
        behavior->mDispatch.mRecords.reserve(room);
        mFluids->addCollisionBehavior(a, b, behavior);
    };
    // Water is A here and takes on B's type. The mud and contaminated pair names mud first, so it
    // goes through the swapping handler to make the contaminated particle the one that changes.
    add(FT_WATER, FT_CONTAMINATED, 1, &World::_fluidCollisionCallback_AtoB);
    add(FT_WATER, FT_LAVA, 0, &World::_fluidCollisionCallbackWaterVsLava);
    add(FT_CONTAMINATED, FT_LAVA, 4, &World::_fluidCollisionCallbackContaminatedVsLava);
    add(FT_MUD, FT_CONTAMINATED, 2, &World::_fluidCollisionCallback_BtoA);
    add(FT_MUD, FT_LAVA, 0, &World::_fluidCollisionCallbackWaterVsLava);
    add(FT_MUD, FT_MUD, 0, &World::_fluidCollisionCallbackMudVsMud);
    // The kind is fixed when this runs, while the handler reads mWaterTurnsIntoMud again on every
    // call. Changing the flag afterwards would leave the two out of step.
    add(FT_WATER, FT_MUD, mWaterTurnsIntoMud ? 1 : 0, &World::_fluidCollisionCallbackWaterVsMud);
    add(FT_STEAM, FT_MUD, 0, &World::_fluidCollisionCallbackMoisten);
}

// Turns a handle into a particle, or null when the handle no longer refers to the particle it was
// made for. The pointer leads into the pool's own storage, so use it at once and don't keep it.
Kestovar::FluidParticle* World::_currentParticle(const ParticleDescription& handle)
{
    if (!mFluids->isParticleCurrent(handle))
    {
        return nullptr;
    }
    return &mFluids->getParticlesForFluid(handle.mFluidType)->mParticles[size_t(handle.mParticleIndex)];
}

// Changes particle A into B's fluid type. It serves water turning contaminated, contaminated water
// turning into mud (after the swap) and, if enabled, water turning into mud.
void World::_fluidCollisionCallback_AtoB(void* params)
{
    for (const FluidCollisionRecord& record : recordsOf(params).mRecords)
    {
        // A particle that already reacted, or whose slot holds another
        // particle now, is left alone.
        if (!mFluids->isParticleCurrent(record.mA))
        {
            continue;
        }
        // Only a change into contaminated water counts as lost water and gets the sound and burst;
        // changes into mud skip this.
        if (record.mB.mFluidType == FT_CONTAMINATED)
        {
            mWaterLost = true;
            mReactionSoundTimers[FT_CONTAMINATED] = 0.75f;
            _emitMixingBurst(record.mContact);
        }
        // The result is the particle's index in its new pool; a negative one must not be used as
        // an index, hence the test below.
        const int slot = mFluids->changeParticleToFluidType(record.mB.mFluidType, record.mA);
        // With cement enabled, mud made from contaminated water is marked with subType 1. Mud made
        // from clean water is not, since A must have been contaminated.
        if (mCementEnabled && slot >= 0 && record.mA.mFluidType == FT_CONTAMINATED && record.mB.mFluidType == FT_MUD)
        {
            mFluids->getParticlesForFluid(FT_MUD)->mParticles[size_t(slot)].subType = 1;
        }
    }
}

// Swaps the two sides in place, then reuses the A to B change. The caller's records stay swapped
// afterwards.
void World::_fluidCollisionCallback_BtoA(void* params)
{
    for (FluidCollisionRecord& record : recordsOf(params).mRecords)
    {
        std::swap(record.mA, record.mB);
    }
    _fluidCollisionCallback_AtoB(params);
}

// Also registered for mud against lava. It only reports the contact, through the lost water flag,
// the sound and the steam; no particle is changed or removed here.
void World::_fluidCollisionCallbackWaterVsLava(void* params)
{
    for (const FluidCollisionRecord& record : recordsOf(params).mRecords)
    {
        if (record.mB.mFluidType != FT_LAVA)
        {
            continue;
        }
        mWaterLost = true;
        // The timer is set, not added to, so many contacts in a step keep the hiss going no longer
        // than one does. _updateSounds runs it down.
        mReactionSoundTimers[FT_LAVA] = 0.75f;
        _emitSteamBurst(record.mContact);
    }
}

// Evens out dryness between touching mud particles and spreads the cement mark. Records are
// handled in order, so a particle with several contacts carries the result of one into the next.
void World::_fluidCollisionCallbackMudVsMud(void* params)
{
    for (const FluidCollisionRecord& record : recordsOf(params).mRecords)
    {
        Kestovar::FluidParticle* a = _currentParticle(record.mA);
        Kestovar::FluidParticle* b = _currentParticle(record.mB);
        if (a == nullptr || b == nullptr)
        {
            continue;
        }
        const float rate = mFluids->mFluids[size_t(record.mA.mFluidType)].mDescription.mDrynessShare;
        // Only the drier particle, the one with the higher mixAmount, moves; the wetter keeps its
        // value. With 0.2 against 0.8 and a share of 0.5, the drier one becomes 0.8 + 0.5 * (0.2 -
        // 0.8) = 0.5.
        if (a->mixAmount < b->mixAmount)
        {
            b->mixAmount += rate * (a->mixAmount - b->mixAmount);
        }
        else if (a->mixAmount > b->mixAmount)
        {
            a->mixAmount += rate * (b->mixAmount - a->mixAmount);
        }
        // The mark passes from either side to the other and is not taken away here, so it can
        // travel through a whole body of mud.
        if (a->subType == 1)
        {
            b->subType = 1;
        }
        else if (b->subType == 1)
        {
            a->subType = 1;
        }
    }
}

void World::_fluidCollisionCallbackWaterVsMud(void* params)
{
    if (mWaterTurnsIntoMud)
    {
        // Two passes over the same records: the first wets the mud on side B, the second turns the
        // water on side A into mud.
        _fluidCollisionCallbackMoisten(params);
        _fluidCollisionCallback_AtoB(params);
    }
    else
    {
        // Here the water stays water and only the mud is wetted.
        for (const FluidCollisionRecord& record : recordsOf(params).mRecords)
        {
            if (Kestovar::FluidParticle* mud = _currentParticle(record.mB))
            {
                mud->mixAmount = 0.0f;
            }
        }
    }
    mReactionSoundTimers[FT_MUD] = 0.75f;
}

// A mixAmount of 0 is fully wet. Side B must be the mud, as in the water and steam pairs that use
// this; stale handles are skipped.
void World::_fluidCollisionCallbackMoisten(void* params)
{
    for (const FluidCollisionRecord& record : recordsOf(params).mRecords)
    {
        if (Kestovar::FluidParticle* mud = _currentParticle(record.mB))
        {
            mud->mixAmount = 0.0f;
        }
    }
}

void World::_fluidCollisionCallbackContaminatedVsLava(void* params)
{
    const FluidCollisionCallbackParameters& contacts = recordsOf(params);
    // Leaving early keeps the bomb callback from reporting an explosion when there are no
    // contacts.
    if (contacts.mRecords.empty())
    {
        return;
    }
    // Sent once per call, however many contacts explode below.
    if (mBombCallback)
    {
        BombNotificationParameters notice;
        notice.mFromObject = false;
        mBombCallback->invoke(&notice);
    }
    // The assignment replaces the list left from the previous call, so the rock types don't pile
    // up, and the diggable list itself stays without rock.
    mBlastMaterials = mDiggableMaterials;
    for (int rock : {MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW})
    {
        mBlastMaterials.push_back(rock);
    }
    // Particles die only within a share of the blast radius, while terrain clearing and force use
    // all of it. Squared distances are compared to avoid a square root per particle.
    const float killRadius = CONTAMINATED_VS_LAVA_BOMB_RADIUS * CONTAMINATED_VS_LAVA_BOMB_RADIUS_KILL_PERCENT;
    const float killRadiusSqr = killRadius * killRadius;
    // Every contact explodes on its own.
    for (const FluidCollisionRecord& record : contacts.mRecords)
    {
        const Vector2 at = record.mContact;
        // Both ends of the capsule are the same point, which makes it a circle.
        _clearMaterialInCapsule(at, at, CONTAMINATED_VS_LAVA_BOMB_RADIUS, mBlastMaterials, false, true, true);
        for (int type = 0; type < NUM_FLUID_TYPES; ++type)
        {
            Kestovar::FluidParticleSet& pool = *mFluids->getParticlesForFluid(type);
            // The size test matters for an empty pool, where an index of 0 would still pass the
            // first test. Both bounds are read again on each pass, as removals happen inside the
            // loop.
            for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
            {
                if (pool.mParticles[i].alive && (pool.mParticles[i].position - at).lengthSquared() < killRadiusSqr)
                {
                    mFluids->removeParticle(mFluids->makeHandle(type, int(i)));
                }
            }
        }
        mGameState->_notifyExplosion(at, nullptr);
        _applyBombForce(at, CONTAMINATED_VS_LAVA_BOMB_RADIUS, CONTAMINATED_VS_LAVA_BOMB_POWER);
        _emitExplosionBurst(at);
    }
}

// --- Bursts --------------------------------------------------------------------

namespace
{

// A range [low, high] drawn with between().
struct Range
{
    float low;
    float high;
};

// One burst particle at `from`, moving by -drift per step; the draws come in
// the order of the arguments: the drift (x, then y), the size, the lifetime.
Kestovar::Particle* puff(Kestovar::ParticleSet& set, const Vector2& from, Range driftX, Range driftY, Range size,
                         Range lifetime, int texture, float angle = 180.0f, float spin = 0.0f, float mass = 1.0f)
{
    // Each draw goes into a local of its own because C++ leaves the order in which function
    // arguments are evaluated open; drawing inside the call could reorder the random sequence.
    const Vector2 drift = WorldEffects::betweenVector(driftX.low, driftX.high, driftY.low, driftY.high);
    const float s = between(size.low, size.high);
    const float life = between(lifetime.low, lifetime.high);
    return addEffect(set, from, from + drift, angle, Vector2(s, s), life, spin, texture, mass);
}

// Somewhere on a short horizontal line through `at`.
Vector2 besides(const Vector2& at)
{
    return at + Vector2(between(-0.5f, 0.5f), 0.0f);
}

} // namespace

// Three slow puffs, one faster and smaller, and on a coin toss a larger, longer lived one beside
// the contact. Without a particle set nothing is drawn from the random source.
void World::_emitMixingBurst(const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    Kestovar::ParticleSet& set = *mEffectParticles;
    for (int i = 0; i < 3; ++i)
    {
        puff(set, at, {-0.1f, 0.1f}, {-0.125f, -0.025f}, {2.0f, 3.0f}, {0.5f, 0.6f}, 23);
    }
    puff(set, at, {-0.15f, 0.15f}, {-0.25f, -0.125f}, {1.0f, 2.0f}, {0.5f, 0.6f}, 28);
    if (coin())
    {
        puff(set, besides(at), {0.0f, 0.0f}, {-0.275f, -0.25f}, {3.0f, 4.0f}, {1.15f, 1.25f}, 28);
    }
}

void World::_emitSteamBurst(const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    Kestovar::Random& random = Kestovar::Random::global();
    Kestovar::ParticleSet& set = *mEffectParticles;
    const float s1 = between(1.0f, 3.0f);
    // The remainder 0 to 19 gives a sideways drift from -0.1 to 0.09 in steps of 0.01.
    const float driftX = float(random.next() % 20) * 0.01f - 0.1f;
    // Five possible values, from -0.025 to -0.125.
    const float driftY = -0.025f * float(1 + random.next() % 5);
    const float life1 = between(0.5f, 0.6f);
    addEffect(set, at, at + Vector2(driftX, driftY), 180.0f, Vector2(s1, s1), life1, 0.0f, 24);
    puff(set, at, {-0.15f, 0.15f}, {-0.25f, -0.125f}, {1.0f, 2.0f}, {0.5f, 0.6f}, 30);
    const Vector2 from = besides(at);
    // Picks one of the three textures 25 to 27. Texture, angle and spin are drawn before puff
    // makes its own draws, so moving these lines changes the random sequence.
    const int texture = 25 + int(random.next() % 3);
    const float angle = randomDegree() * WorldEffects::kDegreesToRadians;
    const float spin = randomSpin(90, 90);
    puff(set, from, {0.0f, 0.0f}, {-0.25f, -0.15f}, {2.0f, 4.0f}, {0.65f, 0.75f}, texture, angle, spin);
}

// The largest of the three bursts, emitted once for every exploding contact, so its particle count
// grows with the number of contacts.
void World::_emitExplosionBurst(const Vector2& at)
{
    if (!mEffectParticles)
    {
        return;
    }
    Kestovar::Random& random = Kestovar::Random::global();
    Kestovar::ParticleSet& set = *mEffectParticles;
    for (int i = 0; i < 3; ++i)
    {
        // Drawn before the puff's own values, which keeps the sequence of random draws fixed.
        const int texture = coin() ? 23 : 24;
        puff(set, at, {-0.1f, 0.1f}, {-0.125f, -0.025f}, {2.0f, 3.0f}, {0.5f, 0.6f}, texture);
    }
    puff(set, at, {-0.15f, 0.15f}, {-0.25f, -0.125f}, {1.0f, 2.0f}, {0.5f, 0.6f}, 28);
    for (int i = 0; i < 2; ++i)
    {
        const int texture = 25 + int(random.next() % 3);
        const float spin = randomSpin(90, 90);
        puff(set, at, {-0.15f, 0.15f}, {-0.25f, -0.125f}, {3.0f, 4.0f}, {0.5f, 0.75f}, texture, 180.0f, spin);
    }
    if (coin())
    {
        puff(set, besides(at), {0.0f, 0.0f}, {-0.275f, -0.25f}, {3.0f, 4.0f}, {1.15f, 1.25f}, 28);
    }
    // Four small, light blast fragments.
    for (int i = 0; i < 4; ++i)
    {
        const float angle = randomDegree();
        puff(set, at, {-0.2f, 0.2f}, {-0.2f, 0.2f}, {0.75f, 1.5f}, {0.5f, 0.5f}, 32, angle, 0.0f, 0.1f);
    }
}

} // namespace Ondrel
