#include "Graphics/Particles/FluidParticleSet.h"

#include "Containers/Callback.h"
#include "Graphics/Particles/ParticleSetCallbackParameters.h"
#include "Utilities/Assert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Kestovar
{

namespace
{

constexpr float kDiagonal = 0.70710677f;

// Rotation of the teardrop table by atan2(d.y, d.x) - pi/2, so that the
// table's "up" points from the head along d. cos and sin of that angle are
// d.y / |d| and -d.x / |d|; a zero d gives atan2 = 0 and the fixed angle below.
struct Rotation
{
    float c;
    float s;
};

const Rotation kZeroLengthRotation = [] {
    const float theta = static_cast<float>(std::atan2(0.0, 0.0) - 1.57079633);
    return Rotation{std::cos(theta), std::sin(theta)};
}();

inline Rotation rotationAlong(const Vector2& d, float length)
{
    if (length > 0.0f)
    {
        return Rotation{d.y / length, -d.x / length};
    }
    return kZeroLengthRotation;
}

// Writes teardrop point k into `count` consecutive vertices (1, or 2 for the
// repeated first and last points), field by field: assembling a vertex in a
// temporary and copying it whole makes the copy wait for the stores.
inline void putVertex(PositionTextureColorVert* v, int count, int k, const Rotation& rot, const Vector2& centre,
                      float radius, unsigned packedColor)
{
    const Vector2& o = FluidParticleSet::mTeardropOffsets[k];
    const float x = centre.x + (o.x * rot.c - o.y * rot.s) * radius;
    const float y = centre.y + (o.x * rot.s + o.y * rot.c) * radius;
    for (int n = 0; n < count; ++n)
    {
        v[n].x = x;
        v[n].y = y;
        v[n].u = FluidParticleSet::mTeardropUVs[k].x;
        v[n].v = FluidParticleSet::mTeardropUVs[k].y;
        std::memcpy(&v[n].r, &packedColor, 4);
    }
}

// Clamps to [0, 1]; anything not above 0 (NaN included) gives 0.
inline float unitFraction(float s)
{
    return s > 0.0f ? std::min(s, 1.0f) : 0.0f;
}

// Four channels packed as the bytes red, green, blue, alpha in memory order,
// built in a register (four byte stores read back as one word would stall).
inline unsigned packChannels(unsigned r, unsigned g, unsigned b, unsigned a)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        return (r & 0xffu) | (g & 0xffu) << 8 | (b & 0xffu) << 16 | (a & 0xffu) << 24;
    }
    else
    {
        return (r & 0xffu) << 24 | (g & 0xffu) << 16 | (b & 0xffu) << 8 | (a & 0xffu);
    }
}

inline int lerpChannel(int from, int to, float t)
{
    return from + static_cast<int>(t * static_cast<float>(to - from));
}

// Walks slots 0..highest and calls `visit` with the live particles of the
// sub-type whose slot passes the modulo test.
template <typename Visit>
void forSelected(const std::vector<FluidParticle>& particles, uint32_t highest, int modulo, bool selectMultiples,
                 int subType, Visit visit)
{
    KESTOVAR_ASSERT(modulo != 0, "writer modulo must not be 0");
    if (particles.empty())
    {
        return;
    }
    const uint32_t last = std::min<uint32_t>(highest, static_cast<uint32_t>(particles.size() - 1));
    const int period = modulo < 0 ? -modulo : modulo;
    int remainder = 0; // slot % modulo, kept incrementally
    const FluidParticle* p = particles.data();
    for (uint32_t i = 0; i <= last; ++i)
    {
        const bool multiple = remainder == 0;
        if (++remainder == period)
        {
            remainder = 0;
        }
        const FluidParticle& fp = p[i];
        if (!fp.alive || fp.subType != subType || multiple != selectMultiples)
        {
            continue;
        }
        visit(fp);
    }
}

// Inlined into the writers' loops so that the per-call values stay put.
[[gnu::always_inline]] inline unsigned shadeByDensity(const Color& lowColor, const Color& highColor, float minDensity,
                                                     float maxDensity, float density, float mixAmount,
                                                     const Color& mixColor, float& fraction)
{
    const float t = unitFraction((density - minDensity) / (maxDensity - minDensity));
    int channels[4] = {
        lerpChannel(lowColor.r, highColor.r, t),
        lerpChannel(lowColor.g, highColor.g, t),
        lerpChannel(lowColor.b, highColor.b, t),
        lerpChannel(lowColor.a, highColor.a, t),
    };
    const float m = unitFraction(mixAmount);
    if (m > 0.0f)
    {
        const int mix[4] = {mixColor.r, mixColor.g, mixColor.b, mixColor.a};
        for (int c = 0; c < 4; ++c)
        {
            channels[c] = lerpChannel(channels[c], mix[c], m);
        }
    }
    fraction = t;
    return packChannels(unsigned(channels[0]), unsigned(channels[1]), unsigned(channels[2]), unsigned(channels[3]));
}

} // namespace

const Vector2 FluidParticleSet::mTeardropOffsets[8] = {
    {0.0f, 1.0f},  {-kDiagonal, kDiagonal},  {kDiagonal, kDiagonal},  {-1.0f, 0.0f},
    {1.0f, 0.0f},  {-kDiagonal, -kDiagonal}, {kDiagonal, -kDiagonal}, {0.0f, -1.0f},
};

const Vector2 FluidParticleSet::mTeardropUVs[8] = {
    {0.5f, 1.0f},         {0.14644662f, 0.85355335f}, {0.85355335f, 0.85355335f}, {0.0f, 0.5f},
    {1.0f, 0.5f},         {0.14644662f, 0.14644662f}, {0.85355335f, 0.14644662f}, {0.5f, 0.0f},
};

void FluidParticleSet::initParticles(unsigned count)
{
    KESTOVAR_ASSERT(mParticles.empty(), "initParticles on a set that already has slots");
    resetSlots(count);
    mSerials.assign(count, 0u);
}

bool FluidParticleSet::addParticle(float mass, const Vector2& position, const Vector2& size, int& index)
{
    return addParticle(mass, position, position, size, Vector2::Zero, Vector2::Zero, index);
}

bool FluidParticleSet::addParticle(float mass, const Vector2& position, const Vector2& previousPosition,
                                   const Vector2& size, const Vector2& velocity, const Vector2& force, int& index)
{
    FluidParticle* taken = takeSlot(index);
    if (taken == nullptr)
    {
        return false;
    }
    FluidParticle& p = *taken;
    ++mSerials[static_cast<size_t>(index)];
    p.mass = mass;
    p.inverseMass = BaseParticle::inverseOf(mass);
    p.position = position;
    p.previousPosition = previousPosition;
    p.velocity = velocity;
    p.force = force;
    p.size = size;
    p.lifetime = -1.0f;
    p.density = 0.0f;
    p.nearDensity = 0.0f;
    p.temperature = 0.0f;
    p.cellIndex = -1;
    for (Vector2& h : p.history)
    {
        h = position;
    }
    p.alive = true;
    p.useGravity = true;
    return true;
}

void FluidParticleSet::removeParticle(int index)
{
    if (releaseSlot(index))
    {
        ++mRemoveCount;
    }
}

void FluidParticleSet::updateParticles(float timeStep)
{
    if (!mParticles.empty())
    {
        FluidParticle* p = mParticles.data();
        const uint32_t last = std::min<uint32_t>(mHighestIndex, static_cast<uint32_t>(mParticles.size() - 1));
        for (uint32_t i = 0; i <= last; ++i)
        {
            FluidParticle& fp = p[i];
            if (!fp.alive)
            {
                continue;
            }
            fp.force = fp.force * fp.inverseMass;
            mIntegrator.integrateParticle(fp.position, fp.previousPosition, fp.velocity, fp.force, timeStep);
            fp.force = Vector2::Zero;
        }
    }
    if (mUpdateCallback)
    {
        ParticleSetCallbackParameters params;
        params.mSet = this;
        mUpdateCallback->invoke(&params);
    }
}

unsigned FluidParticleSet::packColor(const Color& color)
{
    return packChannels(color.r, color.g, color.b, color.a);
}

unsigned FluidParticleSet::densityColor(const Color& lowColor, const Color& highColor, float minDensity,
                                        float maxDensity, float density, float mixAmount, const Color& mixColor,
                                        float& fraction)
{
    return shadeByDensity(lowColor, highColor, minDensity, maxDensity, density, mixAmount, mixColor, fraction);
}

void FluidParticleSet::_drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                           unsigned packedColor, const Vector2& head, const Vector2& middle,
                                           const Vector2& tail, float radius, float extraRadius)
{
    const Vector2 d = tail - head;
    const float length = std::sqrt(d.lengthSquared());
    const float t = unitFraction(length / (3.0f * radius));
    const float headRadius = radius + extraRadius;
    const float middleRadius = radius * (1.0f - 0.5f * t) + extraRadius;
    const float tailRadius = radius * (1.0f - 0.7f * t) + extraRadius;
    const Rotation rot = rotationAlong(d, length);

    // Points 0 and 7 are written twice: the degenerate joins of the strip.
    PositionTextureColorVert* out = vertices + vertexCount;
    putVertex(out, 2, 0, rot, tail, tailRadius, packedColor);
    putVertex(out + 2, 1, 1, rot, middle, middleRadius, packedColor);
    putVertex(out + 3, 1, 2, rot, middle, middleRadius, packedColor);
    for (int k = 3; k < 7; ++k)
    {
        putVertex(out + k + 1, 1, k, rot, head, headRadius, packedColor);
    }
    putVertex(out + 8, 2, 7, rot, head, headRadius, packedColor);
    vertexCount += VertsPerParticle;
}

template <typename Shade>
void FluidParticleSet::drawSelected(PositionTextureColorVert* vertices, unsigned& vertexCount, int modulo,
                                    bool selectMultiples, int historyIndex, float extraRadius, int subType,
                                    Shade shade) const
{
    const int h = std::clamp(historyIndex, 0, FluidParticle::HistoryLength - 1);
    const int mid = h / 2;
    forSelected(mParticles, mHighestIndex, modulo, selectMultiples, subType, [&](const FluidParticle& p) {
        float radius = 0.0f;
        const unsigned color = shade(p, radius);
        _drawIntoVertBuffer(vertices, vertexCount, color, p.position, p.history[mid], p.history[h], radius,
                            extraRadius);
    });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                          const Color& lowColor, const Color& highColor, float minDensity,
                                          float maxDensity, int modulo, bool selectMultiples, int historyIndex,
                                          float extraRadius, const Color& mixColor, int subType) const
{
    drawSelected(vertices, vertexCount, modulo, selectMultiples, historyIndex, extraRadius, subType,
                 [&](const FluidParticle& p, float& radius) {
                     float t = 0.0f;
                     radius = p.size.x * 0.5f;
                     return shadeByDensity(lowColor, highColor, minDensity, maxDensity, p.density, p.mixAmount,
                                         mixColor, t);
                 });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                          const Color& lowColor, const Color& highColor, float minDensity,
                                          float maxDensity, float minRadius, float maxRadius, int modulo,
                                          bool selectMultiples, int historyIndex, float extraRadius,
                                          const Color& mixColor, int subType) const
{
    drawSelected(vertices, vertexCount, modulo, selectMultiples, historyIndex, extraRadius, subType,
                 [&](const FluidParticle& p, float& radius) {
                     float t = 0.0f;
                     const unsigned color = shadeByDensity(lowColor, highColor, minDensity, maxDensity, p.density,
                                                         p.mixAmount, mixColor, t);
                     radius = minRadius + t * (maxRadius - minRadius);
                     return color;
                 });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                          const Color& negativeColor, const Color& zeroColor,
                                          const Color& positiveColor, int modulo, bool selectMultiples,
                                          int historyIndex, float extraRadius, int subType) const
{
    const unsigned negative = packColor(negativeColor);
    const unsigned zero = packColor(zeroColor);
    const unsigned positive = packColor(positiveColor);
    drawSelected(vertices, vertexCount, modulo, selectMultiples, historyIndex, extraRadius, subType,
                 [&](const FluidParticle& p, float& radius) {
                     radius = p.size.x * 0.5f;
                     if (p.temperature < 0.0f)
                     {
                         return negative;
                     }
                     return p.temperature > 0.0f ? positive : zero;
                 });
}

template <typename Shade>
unsigned FluidParticleSet::writeSelected(void* buffer, int modulo, bool selectMultiples, int historyIndex,
                                         int subType, Shade shade) const
{
    const int h = std::clamp(historyIndex, 0, FluidParticle::HistoryLength - 1);
    PositionTextureColorVert* out = static_cast<PositionTextureColorVert*>(buffer);
    forSelected(mParticles, mHighestIndex, modulo, selectMultiples, subType, [&](const FluidParticle& p) {
        float radius = 0.0f;
        float threshold = 0.0f;
        const unsigned color = shade(p, radius, threshold);
        const Vector2 d = p.history[h] - p.position;
        const float length = std::sqrt(d.lengthSquared());
        // The first three points sit at the tail when the particle moved
        // far enough, the rest (or all eight) around its position.
        const bool moving = length > threshold;
        const Rotation rot = moving ? rotationAlong(d, length) : Rotation{1.0f, 0.0f};
        const Vector2& near = moving ? p.history[h] : p.position;
        const float nearRadius = moving ? 0.3f * radius : radius;
        putVertex(out, 2, 0, rot, near, nearRadius, color);
        putVertex(out + 2, 1, 1, rot, near, nearRadius, color);
        putVertex(out + 3, 1, 2, rot, near, nearRadius, color);
        for (int k = 3; k < 7; ++k)
        {
            putVertex(out + k + 1, 1, k, rot, p.position, radius, color);
        }
        putVertex(out + 8, 2, 7, rot, p.position, radius, color);
        out += VertsPerParticle;
    });
    return static_cast<unsigned>(reinterpret_cast<char*>(out) - static_cast<char*>(buffer));
}

unsigned FluidParticleSet::writeIntoBuffer(void* buffer, const Color& lowColor, const Color& highColor,
                                           float minDensity, float maxDensity, int modulo, bool selectMultiples,
                                           int historyIndex, const Color& mixColor, int subType) const
{
    return writeSelected(buffer, modulo, selectMultiples, historyIndex, subType,
                         [&](const FluidParticle& p, float& radius, float& threshold) {
                             float t = 0.0f;
                             radius = p.size.x * 0.5f;
                             threshold = 0.35f * p.size.x;
                             return shadeByDensity(lowColor, highColor, minDensity, maxDensity, p.density,
                                                 p.mixAmount, mixColor, t);
                         });
}

unsigned FluidParticleSet::writeIntoBuffer(void* buffer, const Color& lowColor, const Color& highColor,
                                           float minDensity, float maxDensity, float minRadius, float maxRadius,
                                           int modulo, bool selectMultiples, int historyIndex,
                                           const Color& mixColor, int subType) const
{
    return writeSelected(buffer, modulo, selectMultiples, historyIndex, subType,
                         [&](const FluidParticle& p, float& radius, float& threshold) {
                             float t = 0.0f;
                             const unsigned color = shadeByDensity(lowColor, highColor, minDensity, maxDensity,
                                                                 p.density, p.mixAmount, mixColor, t);
                             radius = minRadius + t * (maxRadius - minRadius);
                             threshold = 0.7f * radius;
                             return color;
                         });
}

} // namespace Kestovar
