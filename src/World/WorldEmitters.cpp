// The effect particles the world's step emits on its own: embers over coal,
// frost around heat/cold devices, the collectible burst, sparks over bombs
// and switches, switch pulses and the bubbles of contaminated goal items.

#include "World/World.h"

#include "Interactive/Bomb.h"
#include "Interactive/IcyHot.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "World/WorldEffectParticles.h"

#include "Utilities/Random.h"

#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::ParticleSet;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

using WorldEffects::randomSpin;

// Whole values from 0 to 10000, so a factor f adds at most 10000 * f: in 0.5f + r() * 2.5e-5f the
// result runs from 0.5 to 0.75.
float r()
{
    return WorldEffects::r10001();
}

// Two fresh draws, x first: (r * ax + bx, r * ay + by).
Vector2 drawPair(float ax, float bx, float ay, float by)
{
    const float x = r() * ax + bx;
    const float y = r() * ay + by;
    return Vector2(x, y);
}

// A point spread over a device's sprite: its size times the drawn pair.
Vector2 spread(const Vector2& at, const Vector2& size, const Vector2& pair)
{
    return at + Vector2(size.x * pair.x, size.y * pair.y);
}

// Adds one effect particle that moves by -drift per step.
Kestovar::Particle* emit(ParticleSet& set, const Vector2& position, const Vector2& drift, float angle,
                         const Vector2& size, float lifetime, float spin, int texture)
{
    return WorldEffects::addEffect(set, position, position + drift, angle, size, lifetime, spin, texture);
}

} // namespace

// Gives the dot a 1 in 400 chance per call of an ember, with a haze particle that follows the same
// path. The haze is added even if the ember found no free slot.
void World::_emitEmber(const CoalDot& dot)
{
    Random& random = Random::global();
    // The draw comes before the test of the set, so the random sequence advances by one even when
    // there are no effect particles.
    if (random.next() % 400 != 0 || !mEffectParticles)
    {
        return;
    }
    // The sideways drift runs from -0.015 to 0.015. Since emit moves a particle by -drift, the
    // ember travels 0.025 per step towards positive y.
    const Vector2 drift(r() * 3e-6f - 0.015f, -0.025f);
    const float s = 0.5f + r() * 2.5e-5f;
    const float life = 3.0f + r() * 0.0001f;
    const int texture = 44 + random.next() % 2;
    const float angle = float(random.next() % 360);
    const float signedSpin = randomSpin(90, 90);
    if (Kestovar::Particle* p =
            emit(*mEffectParticles, dot.mPosition, drift, angle, Vector2(s, s), life, signedSpin, texture))
    {
        p->useGravity = false;
    }
    if (mRefractionParticles)
    {
        // The haze starts 15 times as wide as the ember, ends at 6 times, and lives 0.25 less. For
        // s = 0.6 it goes from 9 to 3.6.
        if (Kestovar::Particle* p = emit(*mRefractionParticles, dot.mPosition, drift, float(random.next() % 360),
                                         Vector2(15.0f * s, 15.0f * s), life - 0.25f, 0.0f, 0))
        {
            p->endSize = Vector2(6.0f * s, 6.0f * s);
        }
    }
}

// The random chances apply per call and are not scaled by step, so the emission rates depend on
// how often this runs; only the switch pulses use step. The order of the blocks also fixes the
// order of the random draws, so moving one changes a reproducible run.
void World::_runEmitters(float step)
{
    Random& random = Random::global();

    // Heat/cold devices.
    for (IcyHot* device : mIcyHots)
    {
        const Vector2 at = device->getWorldPosition();
        const Vector2 size = device->getSpriteWorldSizeAt(0);
        // The set is tested first here, so without it no value is drawn, unlike in _emitEmber.
        if (mEffectParticles && random.next() % 50 == 0)
        {
            // The pair spans -0.45 to 0.45 of the sprite's width and -0.35 to 0.25 of its height,
            // so the area is not centred vertically.
            const Vector2 position = spread(at, size, drawPair(9e-5f, -0.45f, 6e-5f, -0.35f));
            const float s = 0.5f + r() * 2.5e-5f;
            if (Kestovar::Particle* p = emit(*mEffectParticles, position, Vector2(0.0f, 0.01f), 0.0f, Vector2(s, s),
                                             6.0f + r() * 0.0002f, 0.0f, 50))
            {
                p->useGravity = false;
            }
        }
        if (mSplashParticles && random.next() % 300 == 0)
        {
            const Vector2 position = spread(at, size, drawPair(7e-5f, -0.35f, 5e-5f, -0.35f));
            const float s = 2.5f + r() * 2.5e-5f;
            const float life = 1.0f + r() * 5e-5f;
            const float angle = float(random.next() % 360);
            if (Kestovar::Particle* p = emit(*mSplashParticles, position, Vector2::Zero, angle, Vector2(s, s), life,
                                             randomSpin(135, 45), 51))
            {
                p->useGravity = false;
            }
        }
        if (mSplashParticles && random.next() % 13 == 0)
        {
            const Vector2 position = spread(at, size, drawPair(7e-5f, -0.35f, 4e-5f, -0.3f));
            const float s = 3.0f + r() * 0.00015f;
            // One draw serves both the lifetime and the fade time, which keeps the fade at three
            // times the lifetime: a draw of 5000 gives 10 and 30.
            const float lifeRandom = r();
            if (Kestovar::Particle* p = emit(*mSplashParticles, position, Vector2(0.0f, 0.01f), 0.0f, Vector2(s, s),
                                             8.0f + lifeRandom * 0.0004f, 0.0f, 49))
            {
                p->fadeOutTime = 24.0f + lifeRandom * 0.0012f;
                p->useGravity = false;
            }
        }
    }

    // The collectible burst, a few steps after it was asked for.
    if (mCollectibleBurstDelay > 0 && mEffectParticles)
    {
        mCollectibleBurstDelay -= 1;
        if (mCollectibleBurstDelay == 0)
        {
            mCollectibleBurstDelay = -1;
            for (int k = 0; k < 10; ++k)
            {
                // Ten steps of 0.6283185 radians, 36 degrees each, make a full circle. The factor
                // -0.8 cancels the sign that emit reverses, so k = 0 moves by (0.8, 0) per step,
                // away from the centre.
                const float a = float(k) * 0.6283185f;
                emit(*mEffectParticles, mCollectibleBurstPos, Vector2(std::cos(a), std::sin(a)) * -0.8f, 180.0f,
                     Vector2(2.5f, 2.5f), 0.6f, 0.0f, 30);
            }
        }
    }

    if (mEffectParticles)
    {
        for (Bomb* bomb : mBombs)
        {
            if (random.next() % 3 != 0)
            {
                continue;
            }
            const int texture = 25 + random.next() % 3;
            // Sideways motion lies within 0.25 either way, with a steady 0.35 per step towards
            // positive y. Only x is random, so the expression holds a single draw.
            const Vector2 drift(r() * 5e-5f - 0.25f, -0.35f);
            const float s = 3.0f + r() * 0.0001f;
            const float life = 0.5f + r() * 1e-5f;
            const float angle = float(random.next() % 360);
            emit(*mEffectParticles, bomb->getWorldPosition(), drift, angle, Vector2(s, s), life, randomSpin(90, 90),
                 texture);
        }
        for (Switch* lever : mSwitches)
        {
            if (random.next() % 3 != 0)
            {
                continue;
            }
            const Vector2 drift = drawPair(2e-5f, -0.1f, 2e-5f, -0.1f);
            const float s = 0.75f + r() * 5e-5f;
            const float life = 0.75f + r() * 5e-5f;
            const float angle = float(random.next() % 360);
            emit(*mEffectParticles, lever->getWorldPosition(), drift, angle, Vector2(s, s), life, randomSpin(30, 30),
                 30);
        }
    }

    // Switch pulses: three rings a third of a second apart.
    mFinishedSwitchAnims.clear();
    // Each entry must refer to a switch that still exists, because its position and connections
    // are read through the key.
    for (auto& entry : mSwitchAnims)
    {
        SwitchAnimInfo& info = entry.second;
        if (info.mPulses > 2)
        {
            // Finished entries are only noted here, since erasing one inside this loop would
            // invalidate the iterator it stands on. They are erased at the end of the method.
            mFinishedSwitchAnims.push_back(entry.first);
            continue;
        }
        info.mTime += step;
        if (info.mTime > float(info.mPulses) / 3.0f)
        {
            // Starting from zero pulses and zero time, a step of 0.02 emits at once and sets the
            // count to 1. The next pulses follow once the time passes 1/3 and 2/3, giving 2 and 3,
            // and the call after that retires the entry. A single step to 0.7 sets the count
            // straight to 3 and emits one pulse, without making up for those passed over.
            info.mPulses = int(3.0f * info.mTime) + 1;
            _emitPulse(entry.first->getWorldPosition());
            for (InteractiveObject* connected : entry.first->mConnectedObjects)
            {
                // Connections may be null, and only those with mPulse set show a ring along with
                // the switch.
                if (connected != nullptr && connected->mPulse)
                {
                    _emitPulse(connected->getWorldPosition());
                }
            }
        }
    }

    if (mEffectParticles && mRefractionParticles)
    {
        for (StarSeed* duck : mContaminatedDucks)
        {
            if (random.next() % 10 != 0)
            {
                continue;
            }
            const int texture = 52 + random.next() % 2;
            // Both components are centred on zero, up to 0.03 sideways and 0.04 vertically, so the
            // bubbles spread in every direction.
            const Vector2 drift = drawPair(6e-6f, -0.03f, 8e-6f, -0.04f);
            const float s = 0.75f + r() * 5e-5f;
            if (Kestovar::Particle* p = emit(*mEffectParticles, duck->getWorldPosition(), drift, 0.0f, Vector2(s, s),
                                             1.5f + r() * 0.0001f, 0.0f, texture))
            {
                p->useGravity = false;
            }
        }
    }

    for (Switch* finished : mFinishedSwitchAnims)
    {
        mSwitchAnims.erase(finished);
    }
}

// Adds one ring that starts ten grid cells wide and grows to thirty: with cells of 0.5 it goes
// from 5 to 15. The grid is needed for the cell width, and no random value is drawn, so pulses
// leave the random sequence alone.
void World::_emitPulse(const Vector2& position)
{
    if (!mEffectParticles || !mGrid)
    {
        return;
    }
    const float s = 10.0f * mGrid->mCellWidthAbs;
    if (Kestovar::Particle* p = emit(*mEffectParticles, position, Vector2::Zero, 0.0f, Vector2(s, s), 1.25f, 0.0f, 33))
    {
        p->endSize = Vector2(3.0f * s, 3.0f * s);
        p->useGravity = false;
    }
}

} // namespace Ondrel
