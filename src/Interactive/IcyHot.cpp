// The icy-hot object: condensing steam, the drip queue and its mouths, the
// glint and glow, and its two-pass drawing.

#include "Interactive/IcyHot.h"

#include "Fluids/Fluids.h"
#include "Interactive/PropertyReader.h"
#include "World/LevelLimits.h"
#include "World/TextCase.h"

#include "GameKit/IcyHotParts.h"
#include "GameKit/SpoutEmission.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Random.h"

#include <cmath>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::FloatRange;
using Kestovar::IntRange;
using Kestovar::Vector2;
using namespace OndrelConstants;

IcyHot::IcyHot(const Vector2& position, float angle, const Vector2& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, false, false), mFluids(fluids)
{
    mType = IOT_ICY_HOT;
}

// The base class goes first, then the keys of this kind. Text that names neither temperature
// leaves mTemperatureType as it was.
void IcyHot::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    std::string text;
    if (in.read("TemperatureType", text))
    {
        text = lower(text);
        if (text == "hot")
        {
            mTemperatureType = TEMPERATURE_HOT;
        }
        else if (text == "cold")
        {
            mTemperatureType = TEMPERATURE_COLD;
        }
    }
    if (in.read("ObjectType", text))
    {
        mObjectType = lower(text) == "icicle" ? OBJECT_ICICLE : OBJECT_OTHER;
    }
    in.read("ParticleSpeed", mParticleSpeed, PARTICLE_SPEED_RANGE);
    in.read("ParticlesPerSecond", mParticlesPerSecond, LEVEL_PARTICLE_COUNT_RANGE);
    in.read("OffsetVariation", mOffsetVariation, FloatRange::atLeast(0.0f));
    // Numbering must run from 0 without a gap: with keys 0, 1 and 3 the loop ends at 2 and 3 is
    // not read. A key that is present but cannot be read is skipped and the count goes on.
    for (int n = 0; in.has("SpawnOffset" + std::to_string(n)); ++n)
    {
        Vector2 offset;
        if (!in.read("SpawnOffset" + std::to_string(n), offset))
        {
            continue;
        }
        float probability = 1.0f;
        in.read("SpawnOffsetProbability" + std::to_string(n), probability, FloatRange::atLeast(0.0f));
        addOffsetToMouthWithProbability(offset, probability);
    }
    in.readFlag("ShowGlow", mShowGlow);

    if (mShowGlow)
    {
        // A random start keeps several glows from pulsing in step; a remainder of 4000 gives 2.0
        // and the largest, 10000, gives 5.0.
        mGlow.phase = float(Kestovar::Random::global().next() % 10001) * 0.0005f;
    }
    else if (Kestovar::Sprite* glow = _sprite(0))
    {
        // update leaves the colour alone while the glow is off, so the tint of an earlier pulse
        // would stay without this reset.
        glow->setColor(Color::White);
    }
}

Kestovar::Sprite* IcyHot::_sprite(size_t index) const
{
    return index < mSprites.size() ? mSprites[index].mSprite : nullptr;
}

void IcyHot::_initFinished()
{
    if (isColdIcicle())
    {
        if (Kestovar::Sprite* body = _sprite(1))
        {
            body->playAnimation("ICICLE_IDLE");
        }
    }
}

// Steam becomes one queue entry here, not a new particle; _emitDrips makes the water later at its
// own rate.
void IcyHot::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    if (particle.mFluidType != FT_STEAM)
    {
        consume = false;
        _handleCollision(fluids, particle, shape);
        return;
    }
    mPendingDrips.push_back(FT_WATER);
    mPendingCount += 1;
    if (mStateChangeCallback)
    {
        IcyHotCallbackParameters record;
        record.mState = 1;
        // The index is good only while the particle is current; otherwise the record keeps its
        // default position.
        if (fluids != nullptr && fluids->isParticleCurrent(particle))
        {
            record.mPosition =
                fluids->getParticlesForFluid(FT_STEAM)->mParticles[size_t(particle.mParticleIndex)].position;
        }
        mStateChangeCallback->invoke(&record);
    }
    consume = true;
}

void IcyHot::update(float dt)
{
    InteractiveObject::update(dt);

    mShineTimer += dt;
    if (mShineTimer >= SHINE_PERIOD)
    {
        // Set to zero, not reduced by the period, so a long frame gives one glint and its excess
        // is dropped.
        mShineTimer = 0.0f;
        if (isColdIcicle())
        {
            if (Kestovar::Sprite* body = _sprite(1))
            {
                body->playAnimation("ICICLE_SHINE");
            }
        }
    }

    if (mShowGlow)
    {
        const int c = mGlow.step(dt);
        if (Kestovar::Sprite* glow = _sprite(0))
        {
            glow->setColor(Color(c, c, c, c));
        }
    }

    _emitDrips(dt);
}

// Turns the rate into whole drips and carries the fraction over. At 20 per second and dt 0.016 a
// frame adds 0.32, so the fourth reaches 1.28: one drip, 0.28 kept. The whole part goes even when
// the queue is empty, so idle time stores up no burst.
void IcyHot::_emitDrips(float dt)
{
    mEmitAccumulator += float(mParticlesPerSecond) * dt;
    const int n = int(mEmitAccumulator);
    mEmitAccumulator -= float(n);
    Kestovar::Random& random = Kestovar::Random::global();
    // Without any mouths this stays zero and drips start around the object's own position.
    Vector2 offset = Vector2::Zero;
    for (int made = 0; made < n && !mPendingDrips.empty(); ++made)
    {
        const int type = mPendingDrips.front();
        const int r = random.next() % 100;
        for (size_t m = 0; m < mSpawnBands.size(); ++m)
        {
            // Both band ends count and the first match wins: with bands 0-49 and 50-99, r = 50
            // takes the second mouth.
            if (r >= mSpawnBands[m].first && r <= mSpawnBands[m].second)
            {
                offset = mSpawnOffsets[m];
                break;
            }
        }

        const Vector2 s = getWorldScale();
        const float theta = getWorldAngle();
        const float c = std::cos(theta);
        const float sn = std::sin(theta);
        const float v = GameKit::dripJitter(random, mOffsetVariation);
        // The offset is scaled, then rotated: (1, 0) at scale 2 and a quarter turn becomes (0, 2).
        // The jitter is added after the rotation, so it shifts the drip along world x at any
        // angle.
        const Vector2 at = getWorldPosition() + Vector2(s.x * offset.x * c - s.y * offset.y * sn + v,
                                                        s.x * offset.x * sn + s.y * offset.y * c);

        if (mFluids != nullptr && type >= 0 && type < NUM_FLUID_TYPES)
        {
            // Done before the new drip joins mRecentDrips, so the clearing does not act on the
            // drip itself.
            _makeRoom(type, at);
            const FluidDescription& fluid = FluidDescriptions[type];
            const int slot = mFluids->addParticle(type, fluid.mMass, at, at + Vector2(0.0f, mParticleSpeed * dt),
                                                  fluid.mStartTemperature, 0.0f);
            if (slot >= 0)
            {
                mRecentDrips.push(mFluids->makeHandle(type, slot));
            }
        }
        // The entry leaves the queue whether or not a particle was made, and the count drops with
        // it to stay in step.
        mPendingCount -= 1;
        mPendingDrips.pop_front();
    }
}

// The caller must have checked mFluids and the range of fluidType, as neither is tested here.
void IcyHot::_makeRoom(int fluidType, const Vector2& at)
{
    const FluidDescription& fluid = FluidDescriptions[fluidType];
    GameKit::clearDripSpawn(*mFluids, mRecentDrips, at, fluid.mInteractionRadiusSqr, fluid.mInteractionRadius);
}

void IcyHot::draw(Kestovar::SpriteBatch* batch, bool, float)
{
    GameKit::drawGlowThenBody(batch, _sprite(0), _sprite(1));
}

} // namespace Ondrel
