/*
 * Releases particles at a random rate, and moves and draws them through its own particle set.
 * update saves up time, calls emitOnce for each full interval, steps the set and then adds
 * gravity. One emission picks a random zone and direction and sends out a ring of particles there,
 * each with values drawn from the configured ranges, after which a new interval is drawn.
 */
#include "Graphics/Particles/ParticleEmitter.h"

#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Random.h"

#include <cmath>

namespace Kestovar
{

// A negative count becomes 0; cast directly it would ask for a huge pool.
ParticleEmitter::ParticleEmitter(int maxParticles)
    : mParticles(maxParticles > 0 ? static_cast<unsigned>(maxParticles) : 0u)
{
}

ParticleEmitter::~ParticleEmitter()
{
    detachPendingRead();
    if (mParent != nullptr)
    {
        mParent->removeChild(this);
    }
}

float ParticleEmitter::randomUnit()
{
    // Remainders go up to 10000, so both 0 and 1 can come out; 2500 gives 0.25.
    return static_cast<float>(Random::global().next() % 10001) * 0.0001f;
}

void ParticleEmitter::setParticlesPerSecond(float minPPS, float maxPPS)
{
    storeRange(mParticlesPerSecondMin, mParticlesPerSecondMax, minPPS, maxPPS, "minPPS <= maxPPS");
    const float rate = randomIn(minPPS, maxPPS);
    // A rate of 20 gives 0.05 seconds. An interval of 0 stands for no emission, which update
    // checks before dividing by it.
    mEmitInterval = rate != 0.0f ? 1.0f / rate : 0.0f;
}

void ParticleEmitter::setScreenSpace(bool screenSpace)
{
    // The flip is relative, so it may only happen on a real change; a repeated call would turn it
    // back.
    if (screenSpace != mScreenSpace)
    {
        mScreenSpace = screenSpace;
        mVerticalDirection = -mVerticalDirection;
    }
}

void ParticleEmitter::update(float dt)
{
    if (mActive && mEmissionsLeft != 0 && mEmitInterval != 0.0f)
    {
        mEmitTimer += dt;
        const float n = mEmitTimer / mEmitInterval;
        if (n >= 1.0f)
        {
            const int k = static_cast<int>(n);
            // Keeps the remainder: 0.35 saved up with an interval of 0.1 gives three emissions and
            // leaves 0.05. This must come before the loop, as emitOnce draws a new mEmitInterval.
            mEmitTimer -= mEmitInterval * static_cast<float>(k);
            for (int i = 0; i < k && mEmissionsLeft != 0; ++i)
            {
                emitOnce();
            }
        }
    }

    mParticles.updateParticles(dt);

    const Vector2 gravity = mGravity * mGravityScale;
    // Gravity goes in after the step, so it counts in the next update, and a particle emitted now
    // makes its first step without it.
    for (int32_t i = 0; i <= mParticles.mHighestIndex; ++i)
    {
        Particle& p = mParticles.mParticles[static_cast<size_t>(i)];
        if (p.alive && p.useGravity)
        {
            p.force += gravity;
        }
    }
}

void ParticleEmitter::emitOnce()
{
    const Vector2 worldPosition = getWorldPosition();
    const Vector2 worldScale = getWorldScale();

    Vector2 origin = worldPosition;
    EmitterZone zone;
    if (!mZones.empty())
    {
        zone = mZones[static_cast<size_t>(Random::global().next()) % mZones.size()];
        const float r = zone.radius * randomUnit();
        const float a = randomUnit() * 6.28319f;
        const Vector2 p = zone.position + Vector2(r * std::cos(a), r * std::sin(a));
        origin = worldPosition + worldScale * p;
        // The offset is centred on the zone position: a width of 10 and a random 0.2 give 2 - 5 =
        // -3.
        const float x = zone.rect.x * randomUnit() - zone.rect.x / 2.0f;
        const float y = zone.rect.y * randomUnit() - zone.rect.y / 2.0f;
        origin += worldScale * Vector2(x, y);
    }

    float baseAngle = 0.0f;
    if (!mDirections.empty())
    {
        const std::pair<float, float>& range =
            mDirections[static_cast<size_t>(Random::global().next()) % mDirections.size()];
        baseAngle = randomIn(range.first, range.second);
    }

    const int ring = zone.ringParticles;
    for (int j = 0; j < ring; ++j)
    {
        const float speed =
            mUseScreenSpeed ? randomIn(mScreenSpeedMin, mScreenSpeedMax) : randomIn(mSpeedMin, mSpeedMax);
        Vector2 size(randomIn(mSizeMin.x, mSizeMax.x), randomIn(mSizeMin.y, mSizeMax.y));
        size *= worldScale;
        Vector2 endSize(randomIn(mEndSizeMin.x, mEndSizeMax.x), randomIn(mEndSizeMin.y, mEndSizeMax.y));
        endSize *= worldScale;
        Vector2 startSize(randomIn(mStartSizeMin.x, mStartSizeMax.x), randomIn(mStartSizeMin.y, mStartSizeMax.y));
        startSize *= worldScale;
        const float mass = randomIn(mMassMin, mMassMax);
        const float angle = randomIn(mAngleMin, mAngleMax);
        const float omega = randomIn(mOmegaMin, mOmegaMax);
        const float lifetime = randomIn(mLifeTimeMin, mLifeTimeMax);
        const float fadeTime = randomIn(mFadeTimeMin, mFadeTimeMax);
        const int textureIndex =
            mTextures.empty() ? 0 : static_cast<int>(static_cast<size_t>(Random::global().next()) % mTextures.size());

        // Spreads the ring evenly: particle 1 of 4 is at a quarter turn, about 1.57. baseAngle
        // then turns the headings of the whole ring together.
        const float ringAngle = static_cast<float>(j) * 6.2831855f / static_cast<float>(ring);
        const float heading = baseAngle + ringAngle;
        Vector2 direction = transformVector(Vector2(std::cos(heading), std::sin(heading) * mVerticalDirection));
        direction.normalise();
        const Vector2 velocity = direction * speed;

        Vector2 position = origin;
        if (zone.ringRadius > 0.0f)
        {
            // One particle alone has no circle to spread over, so it is pushed out along its own
            // heading.
            if (ring >= 2)
            {
                position +=
                    worldScale * Vector2(zone.ringRadius * std::cos(ringAngle), zone.ringRadius * std::sin(ringAngle));
            }
            else
            {
                position += velocity.normalised() * zone.ringRadius;
            }
        }

        // A lifetime of 0 (or below, other than the never-expire mark -1)
        // never counts down, and such a particle would draw fully faded:
        // it would only fill the pool.
        const bool ages = lifetime > 0.0f || lifetime == -1.0f;
        int index = -1;
        // The speed is carried by the previous position, set one velocity behind. A failed add
        // drops this particle, but the emission still counts.
        if (ages && mParticles.addParticle(mass, position, position - velocity, angle, size, Vector2(), Vector2(),
                                           lifetime, omega, textureIndex, index))
        {
            Particle& p = mParticles.mParticles[static_cast<size_t>(index)];
            p.useGravity = mUseGravity;
            p.startSize = startSize;
            p.endSize = endSize;
            p.fadeOutTime = fadeTime;
            p.apexStartTime = mApexStartTime;
            p.apexEndTime = mApexEndTime;
            p.easeGrowth = mEaseGrowth;
            p.easeShrink = mEaseShrink;
        }
    }

    const float rate = randomIn(mParticlesPerSecondMin, mParticlesPerSecondMax);
    mEmitInterval = rate != 0.0f ? 1.0f / rate : 0.0f;
    // A negative count is never lowered, so it means unlimited emissions; 0 stops update from
    // emitting.
    if (mEmissionsLeft >= 1)
    {
        --mEmissionsLeft;
    }
}

void ParticleEmitter::draw(SpriteBatch* batch)
{
    // emitOnce stores texture index 0 even when the list is empty, so drawing must wait for a
    // texture.
    if (batch == nullptr || mTextures.empty())
    {
        return;
    }
    mParticles.drawParticles(*batch, mTextures, Color::White, 100);
}

} // namespace Kestovar
