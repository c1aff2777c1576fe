/*
 * Draws the living particles of a set as sprite quads, each centred on its position plus its
 * turned offset. One overload picks a texture per particle, the other gives them all one texture
 * with a size factor and optional fading. Both walk the slots up to mHighestIndex and leave the
 * set unchanged.
 */
#include "Graphics/Particles/ParticleSet.h"

#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"

#include <cmath>

namespace Kestovar
{

namespace
{

constexpr float DegreesToRadians = 0.017453292f;

// The quad centre: the position plus the offset turned with the particle.
Vector2 drawCentre(const Particle& p)
{
    // An offset of (1, 0) at 90 degrees becomes (0, 1).
    const double a = static_cast<double>(p.angle * DegreesToRadians);
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    return p.position + Vector2(p.offset.x * c - p.offset.y * s, p.offset.x * s + p.offset.y * c);
}

} // namespace

void ParticleSet::drawParticles(SpriteBatch& batch, std::vector<SharedPtr<Texture>> textures, const Color& color,
                                int layer) const
{
    for (int32_t i = 0; i <= mHighestIndex; ++i)
    {
        const Particle& p = mParticles[static_cast<size_t>(i)];
        // An index outside the list skips the particle, so an empty list draws nothing.
        if (!p.alive || p.textureIndex < 0 || static_cast<size_t>(p.textureIndex) >= textures.size())
        {
            continue;
        }
        // A particle started with -1 keeps an elapsed time of 0, for which _getParticleColor gives
        // factor 0, so it takes its full size and the base colour directly.
        const bool immortal = p.lifetime == -1.0f;
        batch.drawQuad(layer, textures[static_cast<size_t>(p.textureIndex)], drawCentre(p), p.angle * DegreesToRadians,
                       immortal ? p.size : getParticleSize(p), immortal ? color : _getParticleColor(&p, color),
                       VertexColorBlendMultiply);
    }
}

void ParticleSet::drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, const Color& color, int layer,
                                float sizeScale, bool fade) const
{
    for (int32_t i = 0; i <= mHighestIndex; ++i)
    {
        const Particle& p = mParticles[static_cast<size_t>(i)];
        if (!p.alive)
        {
            continue;
        }
        const bool immortal = p.lifetime == -1.0f;
        const Vector2 size = (immortal ? p.size : getParticleSize(p)) * sizeScale;
        const Color tint = !immortal && fade ? _getParticleColor(&p, color) : color;
        batch.drawQuad(layer, texture, drawCentre(p), p.angle * DegreesToRadians, size, tint, VertexColorBlendMultiply);
    }
}

} // namespace Kestovar
