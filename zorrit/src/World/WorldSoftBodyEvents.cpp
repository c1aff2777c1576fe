// The soft kinds in the world: floaters, water balloons, temperature balls
// and icy-hot devices made by the loader with the world's callbacks, the
// balloon hung on its spout, what the world does when a balloon reports
// (pop sounds and splash, the content released, the rules told), and what
// an explosion does to balloons and icy-hots.

#include "World/World.h"

#include "Interactive/Floater.h"
#include "Interactive/IcyHot.h"
#include "Interactive/Spout.h"
#include "Interactive/TemperatureBall.h"
#include "Interactive/WaterBalloon.h"
#include "World/GameState.h"

#include "Math/MathConstants.h"
#include "Sound/SoundManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Random;
using Kestovar::Vector2;

namespace
{

// Creates the callback on first use and hands out the same one afterwards. The handler counts only
// on that first call, so a slot must stay tied to one handler.
Kestovar::SharedPtr<Kestovar::Callback> softCallback(Kestovar::SharedPtr<DetachableCallback<World>>& slot, World* world,
                                                     void (World::*handler)(void*))
{
    if (!slot)
    {
        slot = Kestovar::SharedPtr<DetachableCallback<World>>(new DetachableCallback<World>(world, handler));
    }
    return Kestovar::static_pointer_cast<Kestovar::Callback>(slot);
}

// The pop sound's variant by how many particles: below 11, below 26, more.
int sizeVariant(size_t count)
{
    return count < 11 ? 0 : (count < 26 ? 1 : 2);
}

} // namespace

InteractiveObject* World::_createSoftBodyObject(const ObjectEntry& entry, const Vector2& size)
{
    const Vector2& at = entry.mPosition;
    switch (entry.mKind)
    {
        case KIND_FLOATER: return new Floater(at, entry.mAngle, size);
        case KIND_TEMPERATURE_BALL: return new TemperatureBall(at, entry.mAngle, size);
        case KIND_WATER_BALLOON: {
            auto* balloon = new WaterBalloon(at, entry.mAngle, size);
            balloon->mStateChangeCallback = softCallback(mBalloonCallback, this, &World::_waterBalloonCallback);
            return balloon;
        }
        case KIND_ICY_HOT: {
            auto* device = new IcyHot(at, entry.mAngle, size, mFluids.get());
            device->mStateChangeCallback = softCallback(mIcyHotCallback, this, &World::_icyHotStateChangeCallback);
            // mIcyHots holds a second plain pointer to the device, so whoever removes the device
            // must also take it out of this list, as _explosionHitsSoftBodies does.
            mIcyHots.push_back(device);
            return device;
        }
        default: return nullptr;
    }
}

// Adds one puff at the reported position for event 1; other events, or a missing particle system,
// do nothing.
void World::_icyHotStateChangeCallback(void* params)
{
    const auto* record = static_cast<const IcyHotCallbackParameters*>(params);
    if (record->mEvent != 1 || !mTopEffectParticles)
    {
        return;
    }
    Random& random = Random::global();
    const Vector2 at = record->mPosition;
    // The start is shifted sideways by -0.5 to 0.5. The previous position shares that x and
    // differs only in y, by 0.02 to 0.04.
    const Vector2 position(at.x + (-0.5f + float(random.next() % 10001) * 0.0001f), at.y);
    const Vector2 previous(position.x, at.y + 0.02f + float(random.next() % 10001) * 0.000002f);
    const float angle = float(random.next() % 360) * Kestovar::kPi / 180.0f;
    const float s = 3.0f + float(random.next() % 10001) * 0.0001f;
    const float life = 0.65f + float(random.next() % 10001) * 0.00001f;
    // Between 90 and 179 degrees, turned into radians, with the sign flipped half of the time.
    float spin = float(90 + random.next() % 90) * Kestovar::kPi / 180.0f;
    if (random.next() % 2 == 0)
    {
        spin = -spin;
    }
    const int texture = 73 + int(random.next() % 3);
    int slot = -1;
    // slot is used as an index only after addParticle succeeds; it starts at -1, which would be
    // out of range.
    if (mTopEffectParticles->addParticle(1.0f, position, previous, angle, Vector2(s, s), Vector2::Zero, Vector2::Zero,
                                         life, spin, texture, slot))
    {
        Kestovar::Particle& puff = mTopEffectParticles->mParticles[size_t(slot)];
        puff.useGravity = false;
        puff.fadeOutTime = 1.5f * life;
    }
}

// Counts the balls of one temperature, leaving out those already marked for removal but still in
// mObjects.
int World::temperatureBallCount(bool cold) const
{
    int n = 0;
    for (const InteractiveObject* o : mObjects)
    {
        if (o->mType == IOT_TEMPERATURE_BALL && !o->mMarkedForRemoval)
        {
            n += (static_cast<const TemperatureBall*>(o)->mCold != 0) == cold ? 1 : 0;
        }
    }
    return n;
}

// The return value says whether the link kind belongs here, not whether anything was attached: a
// balloon link between the wrong object types still returns true. Both objects must be non-null.
bool World::_applySoftBodyLink(const ObjectLink& link, InteractiveObject* from, InteractiveObject* to)
{
    if (link.mKind != LINK_BALLOON)
    {
        return false;
    }
    if (from->mType == IOT_WATER_BALLOON && to->mType == IOT_SPOUT)
    {
        static_cast<WaterBalloon*>(from)->attachToSpout(static_cast<Spout*>(to));
    }
    return true;
}

void World::_playSoundVariant(int group, int variant)
{
    Kestovar::SoundManager::getInstancePtr()->playSoundSpecific(group, variant, 1.0f);
}

// Handles a balloon's report in a fixed order: sounds, splash, content, rules, then the bonus
// pointer. The balloon is still used after its content is released, so it must stay alive until
// the end of the call.
void World::_waterBalloonCallback(void* params)
{
    const auto* record = static_cast<const WaterBalloonCallbackParameters*>(params);
    WaterBalloon* balloon = record->mBalloon;
    if (balloon == nullptr)
    {
        return;
    }
    Random& random = Random::global();
    // Filling is not a pop: at most one particle appears at the spout, about half of the time, and
    // the content stays in the balloon.
    if (record->mReason == WBCR_FILLED_ON_SPOUT)
    {
        if (random.next() % 2 == 0 && balloon->mSpout != nullptr && mEffectParticles)
        {
            const Vector2 at = balloon->mSpout->getWorldPosition();
            int slot = -1;
            mEffectParticles->addParticle(1.0f, at, at, 0.0f, Vector2(1.0f, 1.0f), Vector2::Zero, Vector2::Zero, 0.5f,
                                          0.0f, 36, slot);
        }
        return;
    }
    if (!isPoppingReason(record->mReason))
    {
        return;
    }

    const size_t n = record->mFluids.size();
    int variant = sizeVariant(n);
    _playSoundVariant(200, variant);
    const size_t steam = size_t(std::count(record->mFluids.begin(), record->mFluids.end(), int(FT_STEAM)));
    if (steam > 0)
    {
        // Steam replaces the variant chosen from the total, and so decides the spread too. With 30
        // particles of which 5 are steam, the first sound uses variant 2, the second variant 0,
        // and spread is 1.
        variant = sizeVariant(steam);
        _playSoundVariant(201, variant);
    }
    const float spread = variant == 2 ? 2.0f : 1.0f;

    if (mEffectParticles)
    {
        const Vector2 p = balloon->getWorldPosition();
        for (int i = 0; i < 10; ++i)
        {
            // Each offset runs from -0.2 to 0.2 before the spread is applied, so a spread of 2
            // widens it to 0.4 either way.
            const float dx = -0.2f + float(random.next() % 10001) * 0.00004f;
            const float dy = -0.2f + float(random.next() % 10001) * 0.00004f;
            const Vector2 previous = p + Vector2(dx, dy) * spread;
            const float angle = float(random.next() % 360);
            const float g = float(random.next() % 10001);
            float s = 2.0f + g * 0.0001f;
            // About one puff in five is small, 0.5 to 0.75 instead of 2 to 3, reusing the same
            // random draw g for both ranges.
            if (random.next() % 5 == 0)
            {
                s = 0.5f + g * 0.000025f;
            }
            const float life = 0.75f + float(random.next() % 10001) * 0.000025f;
            float spin = float(30 + random.next() % 30) * Kestovar::kPi / 180.0f;
            if (random.next() % 2 == 0)
            {
                spin = -spin;
            }
            int slot = -1;
            if (mEffectParticles->addParticle(1.0f, p, previous, angle, Vector2(s, s), Vector2::Zero, Vector2::Zero,
                                              life, spin, 36, slot))
            {
                mEffectParticles->mParticles[size_t(slot)].endSize = Vector2(s / 2.0f, s / 2.0f);
            }
        }
    }

    if (mFluids)
    {
        // A cold ray turns the content into water and then cools the pool around the last
        // particle; the other popping reasons simply release the content.
        if (record->mReason == WBCR_COLD_RAY)
        {
            const ParticleDescription last = balloon->convertToWater(mFluids.get());
            // Cooling needs a particle to start from, so it is skipped for a negative index, for a
            // particle mFluids no longer reports as current, or when the report listed no content.
            if (last.mParticleIndex >= 0 && mFluids->isParticleCurrent(last) && !record->mFluids.empty())
            {
                changePoolTemperature(last, TC_COOL, POOL_H_SCALE_STANDARD, true);
            }
        }
        else
        {
            balloon->pop(mFluids.get());
        }
    }
    // The rules are told after the fluids have been dealt with, so they see the world with the
    // content already released.
    if (mGameState)
    {
        GameState::BalloonParameters rules;
        rules.mBalloon = balloon;
        rules.mReason = record->mReason;
        mGameState->_notifyBalloonCallback(&rules);
    }
    // Cleared last, so mBonusBalloon still points to this balloon while the rules handle the
    // report.
    if (mBonusBalloon == balloon)
    {
        mBonusBalloon = nullptr;
    }
}

// Goes by the distance to each object's world position, not its box, and an object exactly at the
// radius is untouched: with radius 3, one at 2.9 is hit and one at 3.0 is not.
void World::_explosionHitsSoftBodies(const Vector2& position, float radius, InteractiveObject* source)
{
    // Indexing and rereading the size on each pass keeps the loop valid if popping a balloon
    // appends objects.
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* o = mObjects[i];
        // The exploding object never hits itself, and one already marked for removal isn't hit a
        // second time.
        if (o == source || o->mMarkedForRemoval)
        {
            continue;
        }
        const float d = (o->getWorldPosition() - position).length();
        if (d >= radius)
        {
            continue;
        }
        if (o->mType == IOT_WATER_BALLOON)
        {
            static_cast<WaterBalloon*>(o)->doPop(WBCR_EXPLOSION);
        }
        else if (o->mType == IOT_ICY_HOT)
        {
            // The device is only marked and stays in mObjects, so this loop's indices don't shift.
            // It leaves mIcyHots at once, so that list keeps no pointer to it.
            o->mMarkedForRemoval = true;
            mIcyHots.erase(std::remove(mIcyHots.begin(), mIcyHots.end(), o), mIcyHots.end());
        }
    }
}

} // namespace Zorrit
