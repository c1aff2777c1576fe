// The dirty wall: what starts it dissolving, the water it turns to mud, the
// dirt it releases and its fade.

#include "Interactive/DirtyWall.h"

#include "Fluids/Fluids.h"
#include "Interactive/PropertyReader.h"
#include "Math/MathConstants.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Vector2;
using namespace OndrelConstants;

namespace
{

using Kestovar::kPi;
// Sound group of the wall starting to crumble.
constexpr int CRUMBLE_SOUND_GROUP = 302;
// Dirt releases per second when the wall starts dissolving.
constexpr float RELEASE_RATE = 150.0f;

} // namespace

DirtyWall::DirtyWall(const Vector2& position, float angle, const Vector2& scale, Fluids* fluids)
    : InteractiveObject(position, angle, scale, false, false), mFluids(fluids)
{
}

void DirtyWall::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    in.read("ParticleArea", mParticleArea);
}

void DirtyWall::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    const int type = particle.mFluidType;
    if (type == FT_WATER || type == FT_CONTAMINATED || type == FT_LAVA)
    {
        if (!mDissolving)
        {
            Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(CRUMBLE_SOUND_GROUP, 1.0f, 1.0f);
            mDissolving = true;
        }
        if (type == FT_WATER)
        {
            mParticlesToMud.push_back(particle);
        }
    }
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void DirtyWall::update(float dt)
{
    InteractiveObject::update(dt);

    if (mFluids != nullptr)
    {
        for (const ParticleDescription& handle : mParticlesToMud)
        {
            // A particle can be listed twice in one step (two shapes); the
            // second entry no longer names a water particle.
            if (!mFluids->isParticleCurrent(handle))
            {
                continue;
            }
            const int slot = mFluids->changeParticleToFluidType(FT_MUD, handle);
            if (slot >= 0)
            {
                mFluids->getParticlesForFluid(FT_MUD)->mParticles[size_t(slot)].mixAmount = 0.0f;
            }
        }
    }
    mParticlesToMud.clear();

    if (!mDissolving)
    {
        return;
    }
    if (mStateChangeCallback)
    {
        DirtyWallCallbackParameters record;
        record.mPosition = getWorldPosition();
        record.mAngle = getWorldAngle();
        record.mParticleArea = mParticleArea;
        if (mLife >= 0.5f)
        {
            mEmitAccumulator += (1.0f - std::cos(kPi / 2.0f - kPi * mLife)) * RELEASE_RATE * dt;
        }
        while (mEmitAccumulator >= 1.0f)
        {
            mEmitAccumulator -= 1.0f;
            mStateChangeCallback->invoke(&record);
        }
    }
    mLife -= 0.5f * dt;
    if (mLife <= 0.0f)
    {
        mRemoveMe = true;
    }
    else if (!mSprites.empty() && mSprites[0].mSprite != nullptr)
    {
        const float a = std::min(1.0f, mLife * 1.3333334f);
        mSprites[0].mSprite->setColor(Kestovar::Color(a, a, a, a));
    }
}

} // namespace Ondrel
