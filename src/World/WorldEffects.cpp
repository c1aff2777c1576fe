// Consequences around a point: what an explosion kills or sets off, the push
// it gives the fluid, the mystery levels' poof and splash, and the sparkle of
// fluid leaving a converter.

#include "World/World.h"

#include "Interactive/IcyHot.h"
#include "Interactive/InteractiveObject.h"
#include "World/WorldEffectParticles.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::Vector2;
using WorldEffects::addEffect;
using WorldEffects::between;
using WorldEffects::coin;
using WorldEffects::randomDegree;

// Distances run between the given point and each object's position, ignoring the object's size,
// and an object exactly at the radius is spared. With killRadius 5 and bombRadius 8, a bomb at
// distance 6 is set off while a star seed there survives.
void World::_doKillRadius(const Vector2& position, float killRadius, float bombRadius, InteractiveObject* except)
{
    // Killing or setting off one object may remove others; walk a copy.
    mKillRadiusScratch = mObjects;
    for (InteractiveObject* object : mKillRadiusScratch)
    {
        // The search compares pointers only and comes before any read through object, because an
        // earlier step of this loop may have removed it.
        if (object == except || std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end())
        {
            continue;
        }
        const float distance = (object->getWorldPosition() - position).length();
        switch (object->mType)
        {
            case IOT_STAR_SEED:
                // The mRemoveMe test keeps an object already marked for removal from being killed
                // twice.
                if (distance < killRadius && !object->mRemoveMe)
                {
                    object->killMe();
                }
                break;
            case IOT_BOMB:
                if (distance < bombRadius)
                {
                    object->setToExplode(true);
                }
                break;
            case IOT_ICY_HOT:
                if (distance < killRadius && !object->mRemoveMe)
                {
                    // The device is only marked here and stays in mObjects, but it leaves mIcyHots
                    // at once, so _runEmitters no longer emits frost for it.
                    object->mRemoveMe = true;
                    mIcyHots.erase(std::remove(mIcyHots.begin(), mIcyHots.end(), static_cast<IcyHot*>(object)),
                                   mIcyHots.end());
                }
                break;
            case IOT_WATER_BALLOON:
                if (distance < killRadius && !object->mRemoveMe)
                {
                    object->doPop(WBCR_KILL_RADIUS);
                }
                break;
            default: break;
        }
    }
}

// Adds a push of constant strength, directed away from the point, to each live particle strictly
// inside the radius; it does not weaken with distance. With radius 5 and force 10 around (0, 0), a
// particle at (3, 0) gains (10, 0), and one at (3, 4) gains nothing because 25 is not below 25.
void World::_applyBombForce(const Vector2& position, float radius, float force)
{
    if (!mFluids)
    {
        return;
    }
    const float radiusSqr = radius * radius;
    for (int type = 0; type < NUM_FLUID_TYPES; ++type)
    {
        Kestovar::FluidParticleSet& pool = *mFluids->getParticlesForFluid(type);
        // mHighestIndex is inclusive, so for an empty pool it alone would still admit index 0; the
        // size test prevents that read.
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            Kestovar::FluidParticle& p = pool.mParticles[i];
            const Vector2 away = p.position - position;
            const float distanceSqr = away.lengthSquared();
            // Written as a negated less-than so that a position that is not a number is skipped
            // too.
            if (!p.alive || !(distanceSqr < radiusSqr))
            {
                continue;
            }
            const float distance = std::sqrt(distanceSqr);
            // A particle practically at the centre has no direction; using away as it is avoids
            // dividing by zero and gives almost no push.
            const Vector2 direction = distance > 1e-8f ? away * (1.0f / distance) : away;
            p.force += direction * force;
        }
    }
}

// Places eight particles on a circle, 45 degrees apart, moving outwards. The scale applies to
// radius, size and speed but not to the lifetime.
void World::makeMysteryPoof(const Vector2& position, float scale)
{
    if (!mSplashParticles)
    {
        return;
    }
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 45.0f * WorldEffects::kDegreesToRadians;
        const Vector2 u(std::cos(angle), std::sin(angle));
        const Vector2 at = position + u * (MYSTERY_POOF_STARTRADIUS * scale);
        const float size =
            (MYSTERY_POOF_MINSIZE + (MYSTERY_POOF_MAXSIZE - MYSTERY_POOF_MINSIZE) * between(0.0f, 1.0f)) * scale;
        const float angleDegrees = between(0.0f, 360.0f);
        // The previous position lies nearer the centre, so the motion, position minus previous,
        // points along u. For i = 2, u is about (0, 1) and the particle moves towards positive y.
        Kestovar::Particle* p = addEffect(*mSplashParticles, at, at - u * (MYSTERY_POOF_VELOCITY * scale), angleDegrees,
                                          Vector2(size, size), MYSTERY_POOF_LIFETIME, 0.0f, 56);
        if (p == nullptr)
        {
            continue;
        }
        p->useGravity = false;
        // Replaces the fixed size set by addEffect: zero at both ends, with the full size between
        // the two apex times.
        p->startSize = Vector2::Zero;
        p->endSize = Vector2::Zero;
        p->fadeOutTime = 0.0f;
        p->apexStartTime = MYSTERY_POOF_APEX;
        p->apexEndTime = MYSTERY_POOF_LIFETIME - MYSTERY_POOF_APEX;
        p->easeGrowth = true;
        p->easeShrink = true;
    }
}

void World::makeMysteryBabySplash(const Vector2& position)
{
    if (!mSplashParticles)
    {
        return;
    }
    const float twoPi = 6.2831853f;
    for (int i = 0; i < 40; ++i)
    {
        // These values are drawn in a fixed order before the particle is added, so a full set does
        // not change how many are used up to that point. The angle is in degrees, the spin in
        // radians.
        const float size = between(1.0f, 4.0f);
        const float direction = between(0.0f, twoPi);
        const float speed = between(0.04f, 0.12f);
        const float angle = randomDegree();
        const float lifetime = between(0.2f, 2.0f);
        const float spin = between(-twoPi, twoPi);
        const int texture = coin() ? 57 : 58;
        Kestovar::Particle* p =
            addEffect(*mSplashParticles, position, position - Vector2(std::cos(direction), std::sin(direction)) * speed,
                      angle, Vector2(size, size), lifetime, spin, texture);
        if (p == nullptr)
        {
            continue;
        }
        // Drawn only for a particle that was added, so a full set does alter the random sequence
        // from here on.
        const float apex = between(0.02f, 0.2f);
        p->useGravity = false;
        p->startSize = Vector2::Zero;
        p->endSize = Vector2::Zero;
        p->fadeOutTime = 0.0f;
        p->apexStartTime = apex;
        // Keeps the apex from ending before it starts. Lifetime 1 and apex 0.1 give 0.1 to 0.9;
        // lifetime 0.2 and apex 0.15 would end at 0.05, so the end is raised to 0.15.
        p->apexEndTime = std::max(apex, lifetime - apex);
        p->easeGrowth = true;
        p->easeShrink = true;
    }
}

void World::_spawnConverterParticle(InteractiveObject* converter)
{
    if (!mEffectParticles || converter == nullptr)
    {
        return;
    }
    int texture = -1;
    // Each fluid has two neighbouring textures and this picks the lower one; the coin below may
    // add 1, so water gets 34 or 35. Any other fluid returns before a random value is drawn.
    switch (converter->getConverterOutputFluid())
    {
        case FT_WATER: texture = 34; break;
        case FT_STEAM: texture = 40; break;
        case FT_MUD: texture = 42; break;
        case FT_CONTAMINATED: texture = 36; break;
        case FT_LAVA: texture = 38; break;
        default: return;
    }
    const Vector2 offset = WorldEffects::betweenVector(-0.1f, 0.1f, -0.1f, 0.1f);
    const float size = between(1.0f, 1.75f);
    // The previous position is at + offset, so the particle moves by -offset. For offset (0, 0.1)
    // the angle is 90 + 90 = 180 degrees and the motion is towards negative y.
    const float angle = std::atan2(offset.y, offset.x) / WorldEffects::kDegreesToRadians + 90.0f;
    const Vector2 at = converter->getWorldPosition();
    const float lifetime = between(1.0f, 1.5f);
    texture += coin() ? 1 : 0;
    if (Kestovar::Particle* p =
            addEffect(*mEffectParticles, at, at + offset, angle, Vector2(size, size), lifetime, 0.0f, texture))
    {
        p->useGravity = false;
    }
}

} // namespace Ondrel
