/*
 * Keeps a pool of fluid particles, moves them, and turns them into teardrop vertices for drawing.
 * Slots are created once by initParticles, then taken by addParticle and given back by
 * removeParticle; updateParticles integrates the live ones and then calls the update callback. The
 * vertex writers share one slot walk, forSelected, and differ in how they pick colour and radius:
 * drawIntoVertBuffer appends to a running vertex count, while writeIntoBuffer fills from the start
 * and returns bytes. The room in the output is not checked, so the caller must size it.
 */
#include "Graphics/Particles/FluidParticleSet.h"

#include "TeardropVertices.h"

#include "Containers/Callback.h"
#include "Graphics/Particles/ParticleSetCallbackParameters.h"
#include "Utilities/Assert.h"

#include <algorithm>

namespace Kestovar
{

using namespace TeardropVertices;

namespace
{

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
    // The empty case has returned above, so size() - 1 cannot wrap. A negative highest would
    // arrive here as a huge unsigned number and be capped at the last slot; the alive test then
    // skips the free ones.
    const uint32_t last = std::min<uint32_t>(highest, static_cast<uint32_t>(particles.size() - 1));
    // The sign of modulo is ignored. With a modulo of 3, selectMultiples true visits slots 0, 3, 6
    // and false visits 1, 2, 4, 5; with 1 every slot is a multiple, so false visits none.
    const int period = modulo < 0 ? -modulo : modulo;
    int remainder = 0; // slot % modulo, kept incrementally
    const FluidParticle* p = particles.data();
    for (uint32_t i = 0; i <= last; ++i)
    {
        const bool multiple = remainder == 0;
        // The counter must advance for dead and filtered slots too, hence before the continue: the
        // test is on slot numbers, so a particle stays in the same group when others die.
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

} // namespace

const Vector2 FluidParticleSet::mTeardropOffsets[8] = {
    kOffsets[0], kOffsets[1], kOffsets[2], kOffsets[3], kOffsets[4], kOffsets[5], kOffsets[6], kOffsets[7],
};

const Vector2 FluidParticleSet::mTeardropUVs[8] = {
    kUVs[0], kUVs[1], kUVs[2], kUVs[3], kUVs[4], kUVs[5], kUVs[6], kUVs[7],
};

void FluidParticleSet::initParticles(unsigned count)
{
    KESTOVAR_ASSERT(mParticles.empty(), "initParticles on a set that already has slots");
    resetSlots(count);
    // One counter per slot, which addParticle raises through the slot index, so this must have the
    // same length as the pool.
    mSerials.assign(count, 0u);
}

// Starts a particle at rest: the previous position equals the position, and velocity and force are
// zero.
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
    // Raised each time the slot is handed out, so a saved index and serial stop matching once the
    // slot holds another particle.
    ++mSerials[static_cast<size_t>(index)];
    p.start(mass, position, previousPosition, size, velocity, force);
    p.lifetime = -1.0f;
    p.density = 0.0f;
    p.nearDensity = 0.0f;
    p.temperature = 0.0f;
    p.cellIndex = -1;
    // Fills the whole trail with the start point; otherwise the teardrop could stretch back to
    // where the slot's former particle had been.
    for (Vector2& h : p.history)
    {
        h = position;
    }
    return true;
}

void FluidParticleSet::removeParticle(int index)
{
    if (releaseSlot(index))
    {
        ++mRemoveCount;
    }
}

// Moves live particles one step, without ageing or removing them here, and then runs the callback,
// even for a pool with no slots.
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
            // Turns force into acceleration before integrating: a force of 10 with inverse mass
            // 0.5 gives 5. It is cleared afterwards, so forces have to be applied anew for each
            // step.
            fp.force = fp.force * fp.inverseMass;
            mIntegrator.integrateParticle(fp.position, fp.previousPosition, fp.velocity, fp.force, timeStep);
            fp.force = Vector2::Zero;
        }
    }
    if (mUpdateCallback)
    {
        // Runs after the loop, so forces the callback adds are kept for the next step. params
        // lives in this stack frame and must not be held after invoke returns.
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
    return ColorRamp(lowColor, highColor, minDensity, maxDensity, mixColor).shade(density, mixAmount, fraction);
}

void FluidParticleSet::_drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                           unsigned packedColor, const Vector2& head, const Vector2& middle,
                                           const Vector2& tail, float radius, float extraRadius)
{
    // vertexCount is both the place to write and the running total, so repeated calls append.
    writeTeardrop(vertices + vertexCount, packedColor, head, middle, tail, radius, extraRadius);
    vertexCount += VertsPerParticle;
}

// The writers keep the output position in a local and copy it back once;
// `shade` gives each particle's packed colour and radius.
template <typename Shade>
void FluidParticleSet::drawSelected(PositionTextureColorVert* vertices, unsigned& vertexCount, int modulo,
                                    bool selectMultiples, int historyIndex, float extraRadius, int subType,
                                    Shade shade) const
{
    // Out-of-range indexes are clamped, not rejected. The middle point uses half the index,
    // rounded down: where the history is long enough, 5 gives entries 2 and 5, while 0 or 1 puts
    // the middle at entry 0.
    const int h = std::clamp(historyIndex, 0, FluidParticle::HistoryLength - 1);
    const int mid = h / 2;
    PositionTextureColorVert* out = vertices + vertexCount;
    forSelected(mParticles, mHighestIndex, modulo, selectMultiples, subType, [&](const FluidParticle& p) {
        float radius = 0.0f;
        const unsigned color = shade(p, radius);
        writeTeardrop(out, color, p.position, p.history[mid], p.history[h], radius, extraRadius);
        out += VertsPerParticle;
    });
    // Counted from the start of the buffer, so vertices written by earlier calls stay included.
    vertexCount = static_cast<unsigned>(out - vertices);
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                          const Color& lowColor, const Color& highColor, float minDensity,
                                          float maxDensity, int modulo, bool selectMultiples, int historyIndex,
                                          float extraRadius, const Color& mixColor, int subType) const
{
    const ColorRamp ramp(lowColor, highColor, minDensity, maxDensity, mixColor);
    drawSelected(vertices, vertexCount, modulo, selectMultiples, historyIndex, extraRadius, subType,
                 [&ramp](const FluidParticle& p, float& radius) {
                     float t = 0.0f;
                     radius = p.size.x * 0.5f;
                     return ramp.shade(p.density, p.mixAmount, t);
                 });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                          const Color& lowColor, const Color& highColor, float minDensity,
                                          float maxDensity, float minRadius, float maxRadius, int modulo,
                                          bool selectMultiples, int historyIndex, float extraRadius,
                                          const Color& mixColor, int subType) const
{
    const ColorRamp ramp(lowColor, highColor, minDensity, maxDensity, mixColor);
    drawSelected(vertices, vertexCount, modulo, selectMultiples, historyIndex, extraRadius, subType,
                 [&ramp, minRadius, maxRadius](const FluidParticle& p, float& radius) {
                     float t = 0.0f;
                     const unsigned color = ramp.shade(p.density, p.mixAmount, t);
                     // shade has to run first because it sets t. With radii from 2 to 6 and t at
                     // 0.25 the radius is 3.
                     radius = minRadius + t * (maxRadius - minRadius);
                     return color;
                 });
}

void FluidParticleSet::drawIntoVertBuffer(PositionTextureColorVert* vertices, unsigned& vertexCount,
                                          const Color& negativeColor, const Color& zeroColor,
                                          const Color& positiveColor, int modulo, bool selectMultiples,
                                          int historyIndex, float extraRadius, int subType) const
{
    // The three colours are packed once here, since they do not vary by particle.
    const unsigned negative = packColor(negativeColor);
    const unsigned zero = packColor(zeroColor);
    const unsigned positive = packColor(positiveColor);
    drawSelected(vertices, vertexCount, modulo, selectMultiples, historyIndex, extraRadius, subType,
                 [negative, zero, positive](const FluidParticle& p, float& radius) {
                     radius = p.size.x * 0.5f;
                     if (p.temperature < 0.0f)
                     {
                         return negative;
                     }
                     // Exactly 0 takes the zero colour, and so does NaN, which fails both
                     // comparisons.
                     return p.temperature > 0.0f ? positive : zero;
                 });
}

template <typename Shade>
unsigned FluidParticleSet::writeSelected(void* buffer, int modulo, bool selectMultiples, int historyIndex, int subType,
                                         Shade shade) const
{
    // Unlike drawSelected, this takes no middle point and starts at the beginning of buffer,
    // overwriting what is there.
    const int h = std::clamp(historyIndex, 0, FluidParticle::HistoryLength - 1);
    PositionTextureColorVert* out = static_cast<PositionTextureColorVert*>(buffer);
    forSelected(mParticles, mHighestIndex, modulo, selectMultiples, subType, [&](const FluidParticle& p) {
        float radius = 0.0f;
        float threshold = 0.0f;
        const unsigned color = shade(p, radius, threshold);
        writeSimpleTeardrop(out, color, p.position, p.history[h], radius, threshold);
        out += VertsPerParticle;
    });
    // A byte count, not a vertex count: two selected particles give 2 * VertsPerParticle *
    // sizeof(PositionTextureColorVert), and none gives 0.
    return static_cast<unsigned>(reinterpret_cast<char*>(out) - static_cast<char*>(buffer));
}

unsigned FluidParticleSet::writeIntoBuffer(void* buffer, const Color& lowColor, const Color& highColor,
                                           float minDensity, float maxDensity, int modulo, bool selectMultiples,
                                           int historyIndex, const Color& mixColor, int subType) const
{
    const ColorRamp ramp(lowColor, highColor, minDensity, maxDensity, mixColor);
    return writeSelected(buffer, modulo, selectMultiples, historyIndex, subType,
                         [&ramp](const FluidParticle& p, float& radius, float& threshold) {
                             float t = 0.0f;
                             radius = p.size.x * 0.5f;
                             // Same proportion as the 0.7 * radius in the overload below: a size.x
                             // of 10 gives radius 5 and threshold 3.5.
                             threshold = 0.35f * p.size.x;
                             return ramp.shade(p.density, p.mixAmount, t);
                         });
}

unsigned FluidParticleSet::writeIntoBuffer(void* buffer, const Color& lowColor, const Color& highColor,
                                           float minDensity, float maxDensity, float minRadius, float maxRadius,
                                           int modulo, bool selectMultiples, int historyIndex, const Color& mixColor,
                                           int subType) const
{
    const ColorRamp ramp(lowColor, highColor, minDensity, maxDensity, mixColor);
    return writeSelected(buffer, modulo, selectMultiples, historyIndex, subType,
                         [&ramp, minRadius, maxRadius](const FluidParticle& p, float& radius, float& threshold) {
                             float t = 0.0f;
                             const unsigned color = ramp.shade(p.density, p.mixAmount, t);
                             radius = minRadius + t * (maxRadius - minRadius);
                             // Follows the interpolated radius: radii from 2 to 6 with t at 0.5
                             // give radius 4 and threshold 2.8.
                             threshold = 0.7f * radius;
                             return color;
                         });
}

} // namespace Kestovar
