/*
 * Advances a pool of particles and works out how each one looks at its age. addParticle takes a
 * slot and fills it, updateParticles counts lifetimes down, moves the living and releases the
 * slots of the expired. The size and colour functions derive the elapsed time from initialLifetime
 * minus lifetime. A lifetime of -1 marks a particle that does not age.
 */
#include "Graphics/Particles/ParticleSet.h"

#include "Graphics/Particles/ParticleSetCallbackParameters.h"
#include "Utilities/Assert.h"

#include <cmath>

namespace Kestovar
{

namespace ParticlePool
{

// Scales alpha along with the colours and cuts fractions off: 255 at factor 0.3 is 76.5 and gives
// 76. The bounds come before the integer cast, so 200 at factor 2 gives 255 and NaN gives 0.
Color scaleColor(const Color& color, float factor)
{
    auto channel = [factor](uint8_t c) {
        const float v = factor * static_cast<float>(c);
        if (!(v > 0.0f))
        {
            return 0;
        }
        return v >= 255.0f ? 255 : static_cast<int>(v);
    };
    return Color(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

} // namespace ParticlePool

ParticleSet::ParticleSet(unsigned capacity) : ParticleSlots(capacity) {}

ParticleSet::~ParticleSet() = default;

void ParticleSet::initParticles(unsigned count)
{
    resetSlots(count);
}

bool ParticleSet::addParticle(float mass, const Vector2& position, const Vector2& previousPosition, float angle,
                              const Vector2& size, const Vector2& velocity, const Vector2& force, float lifetime,
                              float omega, int textureIndex, int& index)
{
    Particle* taken = takeSlot(index);
    if (taken == nullptr)
    {
        return false;
    }
    startParticle(*taken, mass, position, previousPosition, angle, size, velocity, force, lifetime, omega,
                  textureIndex);
    return true;
}

void ParticleSet::startParticle(Particle& p, float mass, const Vector2& position, const Vector2& previousPosition,
                                float angle, const Vector2& size, const Vector2& velocity, const Vector2& force,
                                float lifetime, float omega, int textureIndex)
{
    p.start(mass, position, previousPosition, size, velocity, force);
    p.angle = angle;
    p.lifetime = lifetime;
    p.initialLifetime = lifetime;
    p.omega = omega;
    p.textureIndex = textureIndex;
    p.endSize = size;
    p.fadeOutTime = 0.5f;
}

bool ParticleSet::addParticle(float mass, const Vector2& position, float angle, const Vector2& size, int& index)
{
    return addParticle(mass, position, position, angle, size, Vector2(), Vector2(), -1.0f, 0.0f, 0, index);
}

void ParticleSet::removeParticle(int index)
{
    releaseSlot(index);
}

void ParticleSet::updateParticles(float timeStep)
{
    for (int32_t i = 0; i <= mHighestIndex; ++i)
    {
        Particle& p = mParticles[static_cast<size_t>(i)];
        if (!p.alive)
        {
            continue;
        }
        // Zero and -1 skip the countdown, so only a lifetime above zero can run out. With 0.05
        // left, a step of 0.1 removes the particle before it moves again.
        if (p.lifetime > 0.0f)
        {
            p.lifetime -= timeStep;
            if (p.lifetime <= 0.0f)
            {
                removeParticle(i);
                continue;
            }
        }
        // Omega is an angle per update, damped first: 10 with a damping of 0.9 turns the particle
        // by 9.
        if (p.omega != 0.0f)
        {
            p.omega *= mSpinDamping;
            p.angle += p.omega;
        }
        // Force times inverse mass gives the acceleration for the integrator. It is zeroed after
        // the step, so a lasting force must be set again before each update.
        p.force *= p.inverseMass;
        mIntegrator.integrateParticle(p.position, p.previousPosition, p.velocity, p.force, timeStep);
        p.force = Vector2();
    }
    if (mUpdateCallback)
    {
        ParticleSetCallbackParameters parameters;
        parameters.mSet = this;
        mUpdateCallback->invoke(&parameters);
    }
}

Vector2 ParticleSet::getParticleSize(int index) const
{
    KESTOVAR_ASSERT(index >= 0 && static_cast<size_t>(index) < mParticles.size(), "slot outside the pool");
    return getParticleSize(mParticles[static_cast<size_t>(index)]);
}

// Grows from startSize to size until apexStartTime, holds until apexEndTime, then moves to
// endSize. With a lifetime of 4, an apex from 1 to 3 and sizes 0, 10 and 0, an elapsed 0.5 gives
// 5, 2 gives 10 and 3.5 gives 5.
Vector2 ParticleSet::getParticleSize(const Particle& p)
{
    const float elapsed = p.initialLifetime - p.lifetime;
    if (elapsed < p.apexStartTime)
    {
        float s = elapsed / p.apexStartTime;
        if (p.easeGrowth)
        {
            s = static_cast<float>(std::sin(static_cast<double>(s * 1.5707964f)));
        }
        return p.startSize + (p.size - p.startSize) * s;
    }
    if (elapsed < p.apexEndTime)
    {
        return p.size;
    }
    // A shrink phase of no length is over at once.
    const float span = p.initialLifetime - p.apexEndTime;
    float s = span > 0.0f ? (elapsed - p.apexEndTime) / span : 1.0f;
    // Both easings are flat next to full size: at s = 0.5 growth has covered 0.71 of its way and
    // shrink only 0.29.
    if (p.easeShrink)
    {
        s = static_cast<float>(1.0 - std::cos(static_cast<double>(s * 1.5707964f)));
    }
    return p.size + (p.endSize - p.size) * s;
}

// Fade-out counts only once fade-in is complete: with a fadeInTime of 0.5 and 0.1 elapsed the
// factor is 0.2, however little lifetime is left.
Color ParticleSet::_getParticleColor(const Particle* particle, const Color& baseColor)
{
    const float elapsed = particle->initialLifetime - particle->lifetime;
    float k;
    if (particle->fadeInTime != 0.0f)
    {
        k = elapsed / particle->fadeInTime;
    }
    else
    {
        k = elapsed > 0.0f ? INFINITY : 0.0f;
    }
    float factor;
    if (!(k > 0.0f))
    {
        factor = 0.0f;
    }
    else if (k < 1.0f)
    {
        factor = k;
    }
    else if (particle->fadeOutTime == 0.0f)
    {
        return baseColor;
    }
    else
    {
        // Full colour until the last fadeOutTime seconds: never brighter
        // than the base colour.
        factor = std::fmin(particle->lifetime / particle->fadeOutTime, 1.0f);
    }
    return ParticlePool::scaleColor(baseColor, factor);
}

} // namespace Kestovar
