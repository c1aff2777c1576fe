#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Particles/ParticleSetCallbackParameters.h"
#include "Graphics/Particles/ParticleSlots.h"
#include "Graphics/Particles/VerletIntegrator.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Color.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Kestovar
{

// A particle that keeps a trail of N points, newest at index 0, and is drawn
// as one textured strip along it.
template <int N>
struct RibbonParticle : Particle
{
    static_assert(N >= 2, "a ribbon needs at least two trail points");

    int32_t trailLength = N;
    Vector2 trail[N];
    // Owner-defined: the games curl a ribbon's path with these.
    float curlAngle = 0.0f;
    int32_t curlMode = 1;
};

// A fixed pool of ribbon particles (slots as ParticleSlots keeps them). Ribbons
// do not spin. The trail is the owner's: after each update it shifts the
// points itself (each point takes the one before it, point 0 the current
// position). Each ribbon's strip is built in three scratch arrays of 2N + 2
// vertices shared by the set, so drawing allocates nothing.
template <int N>
class RibbonParticleSet : public ParticleSlots<RibbonParticle<N>, uint32_t>
{
public:
    using Slots = ParticleSlots<RibbonParticle<N>, uint32_t>;
    static constexpr unsigned VertexCount = 2 * N + 2;

    explicit RibbonParticleSet(unsigned capacity)
        : Slots(capacity), mVertexPositions(new Vector2[VertexCount]), mVertexUVs(new Vector2[VertexCount]),
          mVertexColors(new Color[VertexCount])
    {
    }
    RibbonParticleSet(const RibbonParticleSet&) = delete;
    RibbonParticleSet& operator=(const RibbonParticleSet&) = delete;

    // As ParticleSet's long form; in addition every trail point starts at
    // the position and the curl angle at 0. A mass of 0 gives an inverse mass
    // of 0: the particle ignores forces.
    bool addParticle(float mass, const Vector2& position, const Vector2& previousPosition, float angle,
                     const Vector2& size, const Vector2& velocity, const Vector2& force, float lifetime, float omega,
                     int textureIndex, int& index)
    {
        RibbonParticle<N>* taken = this->takeSlot(index);
        if (taken == nullptr)
        {
            return false;
        }
        RibbonParticle<N>& p = *taken;
        ParticleSet::startParticle(p, mass, position, previousPosition, angle, size, velocity, force, lifetime, omega,
                                   textureIndex);
        for (Vector2& point : p.trail)
        {
            point = position;
        }
        p.curlAngle = 0.0f;
        return true;
    }

    // Frees a live slot (no effect on a dead one).
    void removeParticle(int index) { this->releaseSlot(index); }

    // Ages and integrates every live particle (no spin), then calls the
    // update callback.
    void updateParticles(float timeStep)
    {
        for (uint32_t i = 0; i <= mHighestIndex && i < mParticles.size(); ++i)
        {
            RibbonParticle<N>& p = mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            if (p.lifetime > 0.0f)
            {
                p.lifetime -= timeStep;
                if (p.lifetime <= 0.0f)
                {
                    removeParticle(static_cast<int>(i));
                    continue;
                }
            }
            const Vector2 acceleration = p.force * p.inverseMass;
            const Vector2 old = p.position;
            const Vector2 displacement =
                (p.position - p.previousPosition) * (1.0f - mIntegrator.mDamping) + acceleration * timeStep * timeStep;
            p.position += displacement;
            p.previousPosition = old;
            p.velocity = displacement * (1.0f / timeStep);
            p.force = Vector2();
        }
        if (mUpdateCallback)
        {
            ParticleSetCallbackParameters parameters;
            parameters.mSet = this;
            mUpdateCallback->invoke(&parameters);
        }
    }

    // A ribbon's colour: `color` scaled by lifetime / fadeOutTime, never
    // brighter than `color` itself.
    static Color ribbonColor(const RibbonParticle<N>& p, const Color& color)
    {
        if (!(p.fadeOutTime > 0.0f))
        {
            return color;
        }
        const float factor = p.lifetime / p.fadeOutTime;
        return ParticlePool::scaleColor(color, factor < 1.0f ? factor : 1.0f);
    }

    // Builds the strip of one ribbon into the scratch arrays.
    void buildRibbon(const RibbonParticle<N>& p, const Color& color)
    {
        const Color faded = ribbonColor(p, color);
        const Vector2 offset = rotateDegrees(p.offset, p.angle);
        const float halfWidth = 0.5f * p.size.x;
        const float halfHeight = 0.5f * p.size.y;
        for (int i = 0; i < N; ++i)
        {
            const Vector2 d = i < N - 1 ? p.trail[i] - p.trail[i + 1] : p.trail[i - 1] - p.trail[i];
            const Vector2 n = fastNormalise(d);
            Vector2 base = p.trail[i] + offset;
            if (i == 0)
            {
                base += n * halfHeight;
            }
            else if (i == N - 1)
            {
                base -= n * halfHeight;
            }
            const float v = static_cast<float>(i) / static_cast<float>(N - 1);
            mVertexPositions[2 * i + 1] = base + Vector2(-n.y, n.x) * halfWidth;
            mVertexPositions[2 * i + 2] = base + Vector2(n.y, -n.x) * halfWidth;
            mVertexUVs[2 * i + 1] = Vector2(1.0f, v);
            mVertexUVs[2 * i + 2] = Vector2(0.0f, v);
        }
        mVertexPositions[0] = mVertexPositions[1];
        mVertexUVs[0] = mVertexUVs[1];
        mVertexPositions[2 * N + 1] = mVertexPositions[2 * N];
        mVertexUVs[2 * N + 1] = mVertexUVs[2 * N];
        for (unsigned i = 0; i < VertexCount; ++i)
        {
            mVertexColors[i] = faded;
        }
    }

    // Every live particle in slot order: immortal ones as a single quad like
    // ParticleSet draws them, the others as ribbons.
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, const Color& color, int layer)
    {
        for (uint32_t i = 0; i <= mHighestIndex && i < mParticles.size(); ++i)
        {
            const RibbonParticle<N>& p = mParticles[i];
            if (!p.alive)
            {
                continue;
            }
            if (p.lifetime == -1.0f)
            {
                batch.drawQuad(layer, texture, p.position + rotateDegrees(p.offset, p.angle), p.angle * 0.017453292f,
                               p.size, color, VertexColorBlendMultiply);
                continue;
            }
            buildRibbon(p, color);
            batch.drawVerts(layer, texture, VertexCount, false, mVertexPositions.get(), mVertexUVs.get(),
                            mVertexColors.get(), VertexColorBlendMultiply);
        }
    }

    // d / |d| through the fast inverse square root; (0, 0) for d = (0, 0).
    static Vector2 fastNormalise(const Vector2& d)
    {
        const float lengthSquared = d.x * d.x + d.y * d.y;
        if (lengthSquared == 0.0f)
        {
            return Vector2();
        }
        int32_t bits;
        std::memcpy(&bits, &lengthSquared, sizeof bits);
        bits = 0x5f3759df - (bits >> 1);
        float y;
        std::memcpy(&y, &bits, sizeof y);
        y = y * (1.5f - 0.5f * lengthSquared * y * y);
        return d * y;
    }

    static Vector2 rotateDegrees(const Vector2& v, float degrees)
    {
        const double a = static_cast<double>(degrees * 0.017453292f);
        const float c = static_cast<float>(std::cos(a));
        const float s = static_cast<float>(std::sin(a));
        return Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
    }

    using Slots::mHighestIndex;
    using Slots::mParticles;

    float mSpinDamping = 0.0f;
    VerletIntegrator mIntegrator;
    uint32_t mVertexCount = VertexCount;
    std::unique_ptr<Vector2[]> mVertexPositions;
    std::unique_ptr<Vector2[]> mVertexUVs;
    std::unique_ptr<Color[]> mVertexColors;
    SharedPtr<Callback> mUpdateCallback;
};

} // namespace Kestovar
