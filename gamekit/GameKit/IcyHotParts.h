#pragma once

// What both games' icy-hot devices do alike: the glow behind the device that
// pulses over a 5-second ramp up and down, the drip's sideways jitter, the
// two-pass drawing (glow multiplied onto the scene, then the body), and the
// state a device keeps between taking steam and dripping it back as water.

#include "GameKit/FluidTypes.h"

#include "Containers/RingBuffer.h"
#include "Utilities/Vector2.h"

#include <deque>
#include <utility>
#include <vector>

namespace Kestovar
{
class Random;
class Sprite;
class SpriteBatch;
} // namespace Kestovar

namespace GameKit
{

// The glow's phase runs 0 → 5 s and back; its grey level and alpha follow a
// sine between 128 and 192.
struct GlowPulse
{
    static constexpr float PHASE_LENGTH = 5.0f;

    float phase = 0.0f;
    bool rising = true;

    // Advances the phase by dt and gives the grey level for it.
    int step(float dt);
    // The grey level of a phase.
    static int level(float phase);
};

// A drip's sideways jitter: up to `variation` either way, none when 0.
float dripJitter(Kestovar::Random& random, float variation);

// Draws the glow with (destination colour, 1 − source alpha) blending, then
// the body over it with premultiplied alpha; either may be missing.
void drawGlowThenBody(Kestovar::SpriteBatch* batch, Kestovar::Sprite* glow, Kestovar::Sprite* body);

// The state and rules of an icy-hot device that both games' kinds carry
// beside their object base: its temperature and type, its drip mouths, the
// queue of drips owed for the steam it took, and its glint and glow.
struct IcyHotDevice
{
    enum TemperatureType
    {
        TEMPERATURE_COLD = 0,
        TEMPERATURE_HOT = 1
    };
    enum ObjectType
    {
        OBJECT_ICICLE = 0,
        // Any type a definition names that is not known: no glint, no idle
        // animation, not one of the world's icicles.
        OBJECT_OTHER = -1
    };
    // A cold icicle glints this often (seconds).
    static constexpr float SHINE_PERIOD = 10.0f;

    // Adds a drip mouth (object space, unscaled and unrotated) chosen with
    // the probability (0-1): the first mouth takes the percentages
    // [0, p - 1], each later one [h + 1, h + 1 + p] after the previous high
    // end h.
    void addOffsetToMouthWithProbability(const Kestovar::Vector2& offset, float probability);
    bool isColdIcicle() const { return mTemperatureType == TEMPERATURE_COLD && mObjectType == OBJECT_ICICLE; }

    std::vector<Kestovar::Vector2> mSpawnOffsets;
    std::vector<std::pair<int, int>> mSpawnBands; // inclusive percentages
    // The latest drips, moved out of the way of a new one.
    Kestovar::RingBuffer<ParticleDescription> mRecentDrips{5};
    float mOffsetVariation = 0.0f;
    float mParticleSpeed = 1.0f;
    // The fluid of every drip owed, oldest first, and their count.
    std::deque<int> mPendingDrips;
    int mPendingCount = 0;
    int mParticlesPerSecond = 1;
    float mEmitAccumulator = 0.0f;
    int mTemperatureType = TEMPERATURE_COLD;
    // An icicle until a definition says otherwise: the only kind there is.
    int mObjectType = OBJECT_ICICLE;
    float mShineTimer = 0.0f;
    bool mShowGlow = true;
    GlowPulse mGlow;
};

} // namespace GameKit
