// The sibling game's bubbles: the splash bubbles of fast contacts, the
// ambient bubbles of resting fluid, and the forces that carry them with the
// fluid around them.

#include "Fluids/Fluids.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::FluidParticle;
using Kestovar::Particle;
using Kestovar::Vector2;

// A place in this table is the texture index a bubble carries: _renderer loads mBubbleTextures by
// it and _bubbleForces looks up mTextureKind with it, so reordering the paths means changing the
// kind tables too.
const char* const Fluids::BubbleTexturePaths[NUM_BUBBLE_TEXTURES] = {
    "/Zorrit/Textures/part_water_bubble_1.png",  "/Zorrit/Textures/part_water_bubble_2.png",
    "/Zorrit/Textures/part_water_bubble_3.png",  "/Zorrit/Textures/part_steam_1.png",
    "/Zorrit/Textures/part_steam_2.png",         "/Zorrit/Textures/part_steam_3.png",
    "/Zorrit/Textures/part_steam_4.png",         "/Zorrit/Textures/part_sludge_bubble_1.png",
    "/Zorrit/Textures/part_sludge_bubble_2.png", "/Zorrit/Textures/part_sludge_bubble_4.png",
    "/Zorrit/Textures/part_sludge_bubble_5.png", "/Zorrit/Textures/part_sludge_bubble_6.png",
    "/Zorrit/Textures/part_cold_bubble_1.png",   "/Zorrit/Textures/part_cold_bubble_2.png",
    "/Zorrit/Textures/part_cold_bubble_3.png",   "/Zorrit/Textures/part_cold_bubble_4.png",
    "/Zorrit/Textures/part_cold_bubble_5.png",   "/Zorrit/Textures/part_hot_bubble_1.png",
    "/Zorrit/Textures/part_hot_bubble_2.png",    "/Zorrit/Textures/part_hot_bubble_3.png",
    "/Zorrit/Textures/part_hot_bubble_4.png",    "/Zorrit/Textures/part_hot_bubble_5.png",
};

// The result serves as an index into mBubbleKindTextures and as a bit number in _bubbleForces.
// Only exactly zero is neutral for ooze: -0.2 gives 3, 0 gives 2, 0.2 gives 4.
int Fluids::bubbleKindOf(int type, float temperature)
{
    if (type != FT_BLACK_OOZE)
    {
        return type;
    }
    if (temperature < 0.0f)
    {
        return 3;
    }
    return temperature > 0.0f ? 4 : 2;
}

// Makes at most one bubble per call. Chance, texture, size and lifetime are drawn in that order,
// and a seeded run repeats only while it stays so.
void Fluids::_splashBubble(const FluidParticle& a, const FluidParticle& b, int kindOfA, int typeA)
{
    const FluidDescription& desc = mFluids[size_t(typeA)].mDescription;
    const float threshold = desc.bubbleSpeedThreshold;
    const float speedA = a.velocity.lengthSquared();
    const float speedB = b.velocity.lengthSquared();
    // Speeds are compared squared, which saves the roots. One fast particle is enough, but the two
    // must not be heading the same way: with threshold 2, (3, 0) against (-1, 0) passes (9 > 4,
    // dot -3), while (3, 0) against (1, 0) does not (dot 3).
    if (!(speedA > threshold * threshold || speedB > threshold * threshold) || a.velocity.dot(b.velocity) > 0.0f)
    {
        return;
    }
    if (!(mRandom->unit() <= desc.bubbleChance))
    {
        return;
    }
    // The faster particle gives place and motion, b on a tie; texture and chances still come from
    // A's kind.
    const FluidParticle& source = speedA > speedB ? a : b;
    const int texture = _bubbleTexture(kindOfA, desc.bubbleTextureFirst, desc.bubbleTextureLast);
    const float s = 1.0f + mRandom->unit();
    // From 0.4 up to 1.5 for draws of 0 to 10000.
    const float lifetime = 0.4f + float(mRandom->below(10001)) * 0.00011f;
    const int slot = _addBubble(texture, source.position, source.previousPosition, s, lifetime);
    if (slot >= 0)
    {
        mBubbles.mParticles[size_t(slot)].endSize = Vector2::Zero;
    }
}

// A texture from the kind's list, between places first and last of it.
int Fluids::_bubbleTexture(int kind, int first, int last)
{
    const std::vector<int>& textures = mBubbleKindTextures[kind];
    // At least 1, so a last below first still leaves a range to draw from.
    const int span = std::max(1, last - first + 1);
    // Needs a non-empty list. Places past its end fall on the last texture: first 1 and last 3 in
    // a list of three give 1, 2 or 2.
    const int pick = std::clamp(mRandom->below(span) + first, 0, int(textures.size()) - 1);
    return textures[size_t(pick)];
}

// Adds a bubble of mass 1, angle 0, size (s, -s), at rest apart from
// position - previousPosition, without spin; -1 when the set is full (a
// full set is common in busy water and not worth a log line each frame).
int Fluids::_addBubble(int texture, const Vector2& position, const Vector2& previousPosition, float s, float lifetime)
{
    int slot = -1;
    if (mBubbles.mFreeIndices.empty() ||
        !mBubbles.addParticle(1.0f, position, previousPosition, 0.0f, Vector2(s, -s), Vector2::Zero, Vector2::Zero,
                              lifetime, 0.0f, texture, slot))
    {
        return -1;
    }
    Particle& p = mBubbles.mParticles[size_t(slot)];
    p.startSize = Vector2(s, -s);
    p.apexStartTime = 0.0f;
    p.apexEndTime = 0.0f;
    p.easeGrowth = false;
    p.easeShrink = false;
    p.fadeInTime = 0.0f;
    // Slots are reused, so the flag of an earlier wobbling bubble must not carry over;
    // _ambientBubbles sets it again after this call.
    mBubbleWobbles[size_t(slot)] = 0;
    return slot;
}

void Fluids::_bubbleForces()
{
    for (int32_t n = 0; n <= mBubbles.mHighestIndex && n < int32_t(mBubbles.mParticles.size()); ++n)
    {
        Particle& bubble = mBubbles.mParticles[size_t(n)];
        if (!bubble.alive)
        {
            continue;
        }
        // The list lookup clamps the cell, so a bubble outside the grid follows the border cell.
        const GridCell cell = mGrid.getCellForPos(bubble.position);
        const std::vector<ParticleDescription>& list = getParticleListForFluidCell(cell);
        Vector2 velocitySum;
        int kindsPresent = 0;
        int firstType = FT_WATER;
        for (size_t m = 0; m < list.size(); ++m)
        {
            const FluidParticle& p =
                mFluids[size_t(list[m].mFluidType)].mParticles->mParticles[size_t(list[m].mParticleIndex)];
            velocitySum += p.velocity;
            // One bit per bubble kind: water and hot ooze together give 2 + 16 = 18.
            kindsPresent |= 1 << bubbleKindOf(list[m].mFluidType, p.temperature);
            if (m == 0)
            {
                firstType = list[m].mFluidType;
            }
        }
        const int texture = std::clamp(int(bubble.textureIndex), 0, NUM_BUBBLE_TEXTURES - 1);
        const int ownKind = mTextureKind[texture];
        // A bubble that has left its own kind of fluid fades out within 0.1. The lifetime test
        // keeps the cut from being applied again and the bubble from living on.
        if ((list.empty() || !(kindsPresent & (1 << ownKind))) && bubble.lifetime > 0.1f)
        {
            bubble.lifetime = 0.1f;
            bubble.fadeOutTime = 0.1f;
        }
        // A sum, not a mean, so crowded cells push harder: ten particles at speed 0.2 add a force
        // of 1.
        bubble.force += velocitySum * 0.5f;
        if (mBubbleWobbles[size_t(n)])
        {
            // The sway and rise are those of the first listed particle's kind, not the bubble's
            // own; an empty cell counts as water.
            const FluidDescription& desc = mFluids[size_t(firstType)].mDescription;
            bubble.force += Vector2(std::sin(2.0f * bubble.lifetime) * desc.bubbleWobble, desc.bubbleRise);
        }
    }
}

// Each cell yields at most one bubble per call. The chance is not scaled by dt, so the spawn rate
// follows how often this is called.
void Fluids::_ambientBubbles(float dt)
{
    const int columns = mCellParticles.mWidth;
    for (int y = 0; y < mCellParticles.mHeight; ++y)
    {
        for (int x = 0; x < columns; ++x)
        {
            const std::vector<ParticleDescription>& list = mCellParticles.at(x, y);
            if (list.empty())
            {
                continue;
            }
            int counts[NUM_FLUID_TYPES] = {};
            Vector2 velocitySum;
            float temperatureSum = 0.0f;
            for (const ParticleDescription& h : list)
            {
                const FluidParticle& p = mFluids[size_t(h.mFluidType)].mParticles->mParticles[size_t(h.mParticleIndex)];
                ++counts[h.mFluidType];
                velocitySum += p.velocity;
                temperatureSum += p.temperature;
            }
            int dominant = 0;
            for (int t = 1; t < NUM_FLUID_TYPES; ++t)
            {
                // Ties go to the higher type: three steam and three water count as water.
                if (counts[t] >= counts[dominant])
                {
                    dominant = t;
                }
            }
            const FluidDescription& desc = mFluids[size_t(dominant)].mDescription;
            // The count is tested first, so sparse cells use up no random number. Two water and
            // two ooze particles make no bubble.
            if (counts[dominant] < 3 || !(mRandom->unit() < desc.ambientBubbleChance))
            {
                continue;
            }
            const float total = float(list.size());
            // The same -1, 0 or 1 moves both axes, so bubbles start at the cell position or half a
            // cell away along one diagonal.
            const float step = float(mRandom->below(3) - 1);
            const Vector2 centre = mGrid.getCellPos({x, y});
            const Vector2 position(centre.x + step * mGrid.mCellWidthAbs * 0.5f,
                                   centre.y + step * mGrid.mCellHeightAbs * 0.5f);
            // The mean runs over the whole list, not just the dominant kind: temperatures -0.6,
            // 0.1 and 0.2 average -0.1, which makes ooze bubbles cold.
            const int kind = bubbleKindOf(dominant, temperatureSum / total);
            const int texture = _bubbleTexture(kind, desc.ambientBubbleTextureFirst, desc.ambientBubbleTextureLast);
            // The starting motion is given as a displacement, twice what the mean velocity covers
            // in dt: speed 3 at dt 1/60 puts the previous position 0.1 behind.
            const Vector2 previous = position - (velocitySum / total) * (2.0f * dt);
            const float size =
                desc.ambientBubbleSizeMin + (desc.ambientBubbleSizeMax - desc.ambientBubbleSizeMin) * mRandom->unit();
            const float lifetime = 2.0f + float(mRandom->below(10001)) * 0.0003f;
            const int slot = _addBubble(texture, position, previous, size, lifetime);
            if (slot >= 0)
            {
                Particle& p = mBubbles.mParticles[size_t(slot)];
                // Set after _addBubble, which zeroes the fade-in and clears the wobble flag.
                p.fadeOutTime = 0.5f;
                p.fadeInTime = 0.5f;
                mBubbleWobbles[size_t(slot)] = desc.ambientBubbleWobble ? 1 : 0;
            }
        }
    }
}

} // namespace Zorrit
