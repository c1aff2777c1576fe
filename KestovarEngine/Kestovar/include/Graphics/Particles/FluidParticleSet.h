#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Particles/FluidParticle.h"
#include "Graphics/Particles/ParticleSlots.h"
#include "Graphics/Particles/VerletIntegrator.h"
#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Color.h"

#include <cstdint>
#include <vector>

namespace Kestovar
{

// A fixed pool of fluid particles of one kind (slots as ParticleSlots keeps
// them). A particle keeps its slot while it lives, so owners may remember slot
// indices, checked through the slot's serial.
//
// The writers turn the live particles of one sub-type into teardrop-shaped
// triangle-strip geometry, 10 vertices (200 bytes) per particle, all particles
// of one call forming one continuous strip.
class FluidParticleSet : public ParticleSlots<FluidParticle, uint32_t>
{
public:
    static constexpr int VertsPerParticle = 10;
    static constexpr unsigned BytesPerParticle = VertsPerParticle * sizeof(PositionTextureColorVert);

    FluidParticleSet() = default;
    ~FluidParticleSet() = default;
    FluidParticleSet(const FluidParticleSet&) = delete;
    FluidParticleSet& operator=(const FluidParticleSet&) = delete;

    // Gives an empty set `count` default slots, all free, handed out in
    // ascending order. Called once, right after construction.
    void initParticles(unsigned count);

    // Takes the next free slot for a particle at rest at `position`. With no
    // free slot, logs "No more free particles!!!", sets index to -1 and
    // returns false.
    bool addParticle(float mass, const Vector2& position, const Vector2& size, int& index);
    // The same with an initial previous position, velocity and force; the
    // first step then moves the particle by about position - previousPosition.
    bool addParticle(float mass, const Vector2& position, const Vector2& previousPosition, const Vector2& size,
                     const Vector2& velocity, const Vector2& force, int& index);

    // Frees a live slot (no effect on a dead one). The slot is the next one
    // handed out.
    void removeParticle(int index);

    // One integration step of every live particle (force x inverse mass is
    // the acceleration, the force is cleared afterwards), then the update
    // callback with a ParticleSetCallbackParameters naming this set.
    void updateParticles(float timeStep);

    // Counts up each time the slot is handed out, so an owner that kept a slot
    // index can tell its particle from a later one in the same slot.
    uint32_t getSerial(int index) const { return mSerials[static_cast<size_t>(index)]; }
    // Counts up on every removal of a live particle, so an owner can tell
    // cheaply whether any particle it remembers may have gone since it last
    // looked.
    uint32_t getRemoveCount() const { return mRemoveCount; }

    // Density-coloured teardrops, radius from size.x / 2, appended at
    // vertices[vertexCount]. Selection: live, subType equal, and slot % modulo
    // == 0 (selectMultiples) or != 0 (otherwise). historyIndex (clamped to
    // 0-7) names the tail point; its half names the middle point.
    void drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount, const Color& lowColor,
                            const Color& highColor, float minDensity, float maxDensity, int modulo,
                            bool selectMultiples, int historyIndex, float extraRadius, const Color& mixColor,
                            int subType) const;
    // The same with the radius interpolated by density between minRadius and
    // maxRadius.
    void drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount, const Color& lowColor,
                            const Color& highColor, float minDensity, float maxDensity, float minRadius,
                            float maxRadius, int modulo, bool selectMultiples, int historyIndex, float extraRadius,
                            const Color& mixColor, int subType) const;
    // The same geometry, each particle in one of three colours by the sign of
    // its temperature.
    void drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount, const Color& negativeColor,
                            const Color& zeroColor, const Color& positiveColor, int modulo, bool selectMultiples,
                            int historyIndex, float extraRadius, int subType) const;

    // One teardrop of 10 vertices: head circle of radius r + e at `head`,
    // narrowing through `middle` toward `tail` as the tail grows longer.
    static void _drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount, unsigned packedColor,
                                    const Vector2& head, const Vector2& middle, const Vector2& tail, float radius,
                                    float extraRadius);

    // Simplified teardrops written from the start of `buffer` (20-byte
    // vertices, 10 per particle); returns the number of bytes written.
    unsigned writeIntoBuffer(void* buffer, const Color& lowColor, const Color& highColor, float minDensity,
                             float maxDensity, int modulo, bool selectMultiples, int historyIndex,
                             const Color& mixColor, int subType) const;
    unsigned writeIntoBuffer(void* buffer, const Color& lowColor, const Color& highColor, float minDensity,
                             float maxDensity, float minRadius, float maxRadius, int modulo, bool selectMultiples,
                             int historyIndex, const Color& mixColor, int subType) const;

    // The colour of a particle at `density` with blend `mixAmount`, packed as
    // the bytes red, green, blue, alpha in memory order, and the density
    // fraction used for it (also the radius fraction of the range forms).
    static unsigned densityColor(const Color& lowColor, const Color& highColor, float minDensity, float maxDensity,
                                 float density, float mixAmount, const Color& mixColor, float& fraction);
    static unsigned packColor(const Color& color);

    // Unit directions of the eight teardrop points, in strip order, and their
    // texture coordinates (0.5 + 0.5 x offset).
    static const Vector2 mTeardropOffsets[8];
    static const Vector2 mTeardropUVs[8];

    VerletIntegrator mIntegrator;
    SharedPtr<Callback> mUpdateCallback;

private:
    template <typename Shade>
    void drawSelected(PositionTextureColorVert* vertices, unsigned& vertexCount, int modulo, bool selectMultiples,
                      int historyIndex, float extraRadius, int subType, Shade shade) const;
    template <typename Shade>
    unsigned writeSelected(void* buffer, int modulo, bool selectMultiples, int historyIndex, int subType,
                           Shade shade) const;

    std::vector<uint32_t> mSerials;
    uint32_t mRemoveCount = 0;
};

} // namespace Kestovar
