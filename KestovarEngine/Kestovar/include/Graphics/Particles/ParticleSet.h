#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Particles/Particle.h"
#include "Graphics/Particles/ParticleSlots.h"
#include "Graphics/Particles/VerletIntegrator.h"
#include "Utilities/Color.h"

#include <cstdint>
#include <vector>

namespace Kestovar
{

class SpriteBatch;
class Texture;

// A fixed pool of effect particles (slots as ParticleSlots keeps them; the
// highest index is -1 until a slot is handed out). Owners read and write
// particle records in place by slot and add forces between updates.
class ParticleSet : public ParticleSlots<Particle, int32_t>
{
public:
    explicit ParticleSet(unsigned capacity);
    ~ParticleSet();
    ParticleSet(const ParticleSet&) = delete;
    ParticleSet& operator=(const ParticleSet&) = delete;

    // Replaces the pool with `count` default slots, all free, handed out in
    // ascending order. Any particle still alive is discarded.
    void initParticles(unsigned count);

    // Takes the next free slot. Start size, offset, fade-in time, apex times
    // and ease flags keep the slot's old values: owners that use them set them
    // right after. The end size is `size` and the fade-out time 0.5. With no
    // free slot, logs "No more free particles!!!", sets index to -1 and
    // returns false.
    bool addParticle(float mass, const Vector2& position, const Vector2& previousPosition, float angle,
                     const Vector2& size, const Vector2& velocity, const Vector2& force, float lifetime, float omega,
                     int textureIndex, int& index);
    // A particle at rest that never expires, texture 0, no spin.
    bool addParticle(float mass, const Vector2& position, float angle, const Vector2& size, int& index);
    // Fills a taken slot's record as the long addParticle describes.
    static void startParticle(Particle& p, float mass, const Vector2& position, const Vector2& previousPosition,
                              float angle, const Vector2& size, const Vector2& velocity, const Vector2& force,
                              float lifetime, float omega, int textureIndex);

    // Frees a live slot (no effect on a dead one).
    void removeParticle(int index);

    // Ages, spins and integrates every live particle, clears the forces, then
    // calls the update callback with a ParticleSetCallbackParameters.
    void updateParticles(float timeStep);

    // The particle's size at its current age.
    Vector2 getParticleSize(int index) const;
    static Vector2 getParticleSize(const Particle& particle);
    // `baseColor` faded by the particle's age: rising over the fade-in, full
    // in between, falling over the last fade-out seconds.
    static Color _getParticleColor(const Particle* particle, const Color& baseColor);

    // Each live particle as one quad, in slot order, with the texture of its
    // texture index (particles whose index is outside the list are skipped).
    void drawParticles(SpriteBatch& batch, std::vector<SharedPtr<Texture>> textures, const Color& color,
                       int layer) const;
    // Each live particle with one texture, its size times sizeScale, faded
    // only when `fade` is set.
    void drawParticles(SpriteBatch& batch, SharedPtr<Texture> texture, const Color& color, int layer, float sizeScale,
                       bool fade) const;

    float mSpinDamping = 1.0f;
    VerletIntegrator mIntegrator;
    SharedPtr<Callback> mUpdateCallback;
};

namespace ParticlePool
{

// The colour channels (alpha too) times factor, truncated and clamped.
Color scaleColor(const Color& color, float factor);

} // namespace ParticlePool

} // namespace Kestovar
