// The icy-hot device: steam absorbed into a queue of drips released as water
// at the device's rate from its spawn points, the icicle's shine and the
// pulsing glow, and its two-pass drawing.

#include "Interactive/IcyHot.h"

#include "Fluids/Fluids.h"

#include "GameKit/IcyHotParts.h"
#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"
#include "GameKit/SpoutEmission.h"

#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

#include <cmath>

namespace Zorrit
{

using Kestovar::Color;
using Kestovar::Vector2;

namespace
{

} // namespace

IcyHot::IcyHot(const Vector2& position, float angle, const Vector2& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, false, false), mFluids(fluids)
{
    mType = IOT_ICY_HOT;
}

Kestovar::Sprite* IcyHot::_sprite(size_t index) const
{
    return index < mForegroundSprites.size() ? mForegroundSprites[index].mSprite : nullptr;
}

void IcyHot::_playDeviceAnimation(const std::string& name)
{
    // Sprite 1 is the device's body and sprite 0 its glow, here and in update() and draw(). A
    // missing sprite is skipped.
    if (Kestovar::Sprite* device = _sprite(1))
    {
        device->playAnimation(name);
    }
}

void IcyHot::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("TemperatureType", text))
    {
        text = Kestovar::StringHelper::toLower(text);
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
        // Any value other than "icicle" selects the other kind, while an unknown TemperatureType
        // above leaves the type as it was.
        mObjectType = Kestovar::StringHelper::toLower(text) == "icicle" ? OBJECT_ICICLE : OBJECT_OTHER;
    }
    in.read("ParticleSpeed", mParticleSpeed, GameKit::PARTICLE_SPEED_RANGE);
    in.read("ParticlesPerSecond", mParticlesPerSecond, GameKit::LEVEL_PARTICLE_COUNT_RANGE);
    in.read("OffsetVariation", mOffsetVariation);
    // The loop goes by the presence of the key, not by whether it can be read: an unreadable
    // offset is skipped and the numbering goes on, but the first missing number ends the list.
    for (int n = 0; in.has("SpawnOffset" + std::to_string(n)); ++n)
    {
        Vector2 offset;
        if (!in.read("SpawnOffset" + std::to_string(n), offset))
        {
            continue;
        }
        float probability = 1.0f;
        in.read("SpawnOffsetProbability" + std::to_string(n), probability);
        addOffsetToMouthWithProbability(offset, probability);
    }
    in.readFlag("ShowGlow", mShowGlow);
    if (mShowGlow)
    {
        // A random start phase between 0 and 5 in steps of 0.0005, so that glows set up together
        // do not pulse in step.
        mGlow.phase = float(Kestovar::Random::global().next() % 10001) * 0.0005f;
    }
    else if (Kestovar::Sprite* glow = _sprite(0))
    {
        glow->setColor(Color::White);
    }
}

void IcyHot::_initFinished()
{
    if (isColdIcicle())
    {
        _playDeviceAnimation("ICICLE_IDLE");
    }
}

// Steam is used up and queued as one water drip, which _emitDrips() releases later. Any other
// fluid just bounces off and stays in play.
void IcyHot::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    if (particle.mFluidType != ZC::FT_STEAM)
    {
        consume = false;
        _handleCollision(fluids, particle, shape);
        return;
    }
    consume = true;
    mPendingDrips.push_back(ZC::FT_WATER);
    // Mirrors the length of the queue: every push adds one here and every pop in _emitDrips()
    // takes one off, so both must change together.
    mPendingCount += 1;
    if (mStateChangeCallback)
    {
        IcyHotCallbackParameters record;
        record.mEvent = 1;
        // The position is filled in only while the particle is still current; otherwise the record
        // keeps its default.
        if (fluids != nullptr && fluids->isParticleCurrent(particle))
        {
            record.mPosition =
                fluids->getParticlesForFluid(ZC::FT_STEAM)->mParticles[size_t(particle.mParticleIndex)].position;
        }
        // The record lives on the stack, so the callback must not keep the pointer after it
        // returns.
        mStateChangeCallback->invoke(&record);
    }
}

void IcyHot::update(float dt)
{
    InteractiveObject::update(dt);

    mShineTimer += dt;
    if (mShineTimer >= SHINE_PERIOD)
    {
        // The timer restarts for every kind of device, but only a cold icicle shines.
        mShineTimer = 0.0f;
        if (isColdIcicle())
        {
            _playDeviceAnimation("ICICLE_SHINE");
        }
    }

    if (mShowGlow)
    {
        const int c = mGlow.step(dt);
        if (Kestovar::Sprite* glow = _sprite(0))
        {
            // One level for all four channels, so the glow's alpha pulses along with its
            // brightness.
            glow->setColor(Color(c, c, c, c));
        }
    }

    _emitDrips(dt);
}

void IcyHot::_emitDrips(float dt)
{
    // Takes this frame's share even when no drip is waiting, so a long dry spell is not followed
    // by a burst.
    const int owed = GameKit::takeWholeParticles(mEmitAccumulator, float(mParticlesPerSecond), dt);
    Kestovar::Random& random = Kestovar::Random::global();
    for (int made = 0; made < owed && !mPendingDrips.empty(); ++made)
    {
        const int type = mPendingDrips.front();
        // Draws a number from 0 to 99 and looks up the band it falls in. Bands and offsets share
        // their index, and a negative result means no band was hit, so the drip starts at the
        // device's own position.
        const int band = GameKit::pickPercentBand(mSpawnBands, int(random.next() % 100));
        const Vector2 offset = band >= 0 ? mSpawnOffsets[size_t(band)] : Vector2::Zero;
        const Vector2 scale = getWorldScale();
        const Vector2 r = Kestovar::Node::rotate(Vector2(offset.x * scale.x, offset.y * scale.y), getWorldAngle());
        const float s = GameKit::dripJitter(random, mOffsetVariation);
        // The jitter is added after the rotation, so it spreads drips along the world's x axis
        // however the device is turned.
        const Vector2 p = getWorldPosition() + r + Vector2(s, 0.0f);
        if (mFluids != nullptr && type >= 0 && type < ZC::NUM_FLUID_TYPES)
        {
            const ZC::FluidDescription& fluid = ZC::FluidDescriptions[type];
            // The spawn point has to be cleared before the new drip is added, or the drip itself
            // would be among the particles close to it.
            GameKit::clearDripSpawn(*mFluids, mRecentDrips, p, fluid.neighbourDistanceSqr, fluid.hDistance);
            // The second position is shifted along the world's y axis alone by one frame's travel,
            // so the device's angle does not affect it.
            const int slot = mFluids->addParticle(type, fluid.mass, p, p + Vector2(0.0f, mParticleSpeed * dt), 0.0f);
            // A drip with no free slot is lost and never becomes recent.
            if (slot >= 0)
            {
                mRecentDrips.push(mFluids->makeHandle(type, slot));
            }
        }
        // The drip leaves the queue even if it could not be placed, so the queue does not back up
        // while the fluid has no free slot.
        mPendingCount -= 1;
        mPendingDrips.pop_front();
    }
}

void IcyHot::draw(Kestovar::SpriteBatch* batch, DrawLayer, bool, float)
{
    // Replaces the base's drawing entirely: layer, debug flag and width are ignored, and only
    // sprites 0 and 1 are passed on.
    GameKit::drawGlowThenBody(batch, _sprite(0), _sprite(1));
}

} // namespace Zorrit
