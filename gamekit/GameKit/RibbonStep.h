#pragma once

// The wind ribbons' step, as both games' worlds run it once a frame: the set
// moves, each ribbon's trail follows its head, and the head's motion turns a
// little. Ribbons that curl wave for the first half of their life and then
// roll up ever tighter; the others wave until they die.

#include "Graphics/Particles/RibbonParticleSet.h"
#include "Utilities/Random.h"
#include "Utilities/Vector2.h"

#include <cmath>
#include <cstdint>

namespace GameKit
{

// How a world steps one of its ribbon sets.
struct RibbonSteps
{
    // The ribbons roll up in the second half of their life.
    bool curl = false;
    // Every slot up to the highest in use is stepped, the slots of dead
    // ribbons too, and only while one ribbon lives; otherwise only the live
    // ribbons are.
    bool everySlot = false;
};

// The wave before a ribbon curls (and for ribbons that never do).
inline float ribbonWave(float remainingLife)
{
    return std::sin(15.0f * remainingLife) * 0.035f;
}

// A ribbon's curl rate when it starts to curl, by its curl mode: 2 turns
// left, 0 right, 1 not at all.
inline float drawCurlRate(int curlMode, Kestovar::Random& random)
{
    const float rate = 0.15f + float(random.next() % 10001) * 7.5e-6f;
    return curlMode == 1 ? 0.0f : (curlMode == 0 ? -rate : rate);
}

// Shifts the trail one point back (point 0 takes the head), then turns the
// head's motion by `turn` radians by moving its previous position.
template <int N>
void trailAndTurn(Kestovar::RibbonParticle<N>& p, float turn)
{
    for (int k = N - 1; k > 0; --k)
    {
        p.trail[k] = p.trail[k - 1];
    }
    p.trail[0] = p.position;
    const Kestovar::Vector2 motion = p.position - p.previousPosition;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const Kestovar::Vector2 turned(motion.x * c - motion.y * s, motion.x * s + motion.y * c);
    p.previousPosition = p.position - turned;
}

// The turn of one ribbon this frame. A curling ribbon that falls to half its
// life in this frame draws its curl rate; from then on the rate grows by
// 1.175 each frame and is the turn.
template <int N>
float ribbonTurn(Kestovar::RibbonParticle<N>& p, float dt, bool curl, Kestovar::Random& random)
{
    if (!curl)
    {
        return ribbonWave(p.lifetime);
    }
    const float half = p.initialLifetime * 0.5f;
    if (p.lifetime + dt > half && p.lifetime <= half)
    {
        p.curlAngle = drawCurlRate(p.curlMode, random);
    }
    if (p.lifetime > half)
    {
        return ribbonWave(p.lifetime);
    }
    p.curlAngle *= 1.175f;
    return p.curlAngle;
}

template <int N>
void stepRibbons(Kestovar::RibbonParticleSet<N>& set, float dt, const RibbonSteps& steps, Kestovar::Random& random)
{
    set.updateParticles(dt);
    const auto inUse = [&set](uint32_t i) { return i <= set.mHighestIndex && i < set.mParticles.size(); };
    if (steps.everySlot)
    {
        bool anyLive = false;
        for (uint32_t i = 0; inUse(i) && !anyLive; ++i)
        {
            anyLive = set.mParticles[i].alive;
        }
        if (!anyLive)
        {
            return;
        }
    }
    for (uint32_t i = 0; inUse(i); ++i)
    {
        Kestovar::RibbonParticle<N>& p = set.mParticles[i];
        if (steps.everySlot || p.alive)
        {
            trailAndTurn(p, ribbonTurn(p, dt, steps.curl, random));
        }
    }
}

} // namespace GameKit
