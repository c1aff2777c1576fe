// The temperature ball: its contacts wait for the next update, which cools
// or heats the touched pool (or melts the touched ice) through the world and
// uses the ball up.

#include "Interactive/TemperatureBall.h"

#include "World/World.h"

#include "GameKit/PropertyReader.h"

#include "Utilities/StringHelper.h"

namespace Zorrit
{

using Kestovar::Vector2;

// Records a contact with fluid or ice as it is reported and acts on it in the next update. The two
// collision methods filter out contacts the ball can't use and overwrite a shared pending record;
// update takes that record, asks the world to change the pool's temperature and marks the ball for
// removal, after which new contacts are ignored.
TemperatureBall::TemperatureBall(const Vector2& position, float angle, const Vector2& scale)
    : Floater(position, angle, scale)
{
    mType = IOT_TEMPERATURE_BALL;
}

void TemperatureBall::setProperties(const Kestovar::PropertyList& properties)
{
    Floater::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("TemperatureType", text))
    {
        // Text other than "cold" makes the ball hot; without the property it stays cold.
        mCold = Kestovar::StringHelper::toLower(text) == "cold" ? 1 : 0;
    }
    Vector2 scale;
    if (in.read("LocalScale", scale))
    {
        setLocalScale(scale);
        // The scale has just changed, so the world-space shape is worked out again.
        _updateGlobalShape(true);
    }
}

void TemperatureBall::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    if (mMarkedForRemoval)
    {
        return;
    }
    // Water suits both kinds of ball, steam only a cold one; other contacts leave an earlier
    // pending record untouched.
    if (particle.mFluidType == ZC::FT_WATER || (particle.mFluidType == ZC::FT_STEAM && mCold != 0))
    {
        mContactPending = true;
        mContactIsParticle = true;
        mParticle = particle;
    }
    _handleCollision(fluids, particle, shape);
}

void TemperatureBall::hasCollidedWithMaterial(const GridCell& cell, int material)
{
    if (material == ZC::MT_ICE && mCold == 0 && !mMarkedForRemoval)
    {
        mContactPending = true;
        mContactIsParticle = false;
        mCell = cell;
        mCellMaterial = material;
    }
}

void TemperatureBall::update(float dt)
{
    Floater::update(dt);
    if (!mContactPending)
    {
        return;
    }
    // Cleared before the checks below, so a contact whose particle is no longer current is
    // dropped, not retried, and the ball stays usable.
    mContactPending = false;
    auto* world = dynamic_cast<World*>(mWorld);
    if (world == nullptr)
    {
        return;
    }
    if (mContactIsParticle)
    {
        // The pool is found from the particle, which must still be the one
        // that touched the ball.
        if (!world->mFluids || !world->mFluids->isParticleCurrent(mParticle))
        {
            return;
        }
        if (mParticle.mFluidType == ZC::FT_STEAM && mCold != 0)
        {
            world->changePoolTemperature(mParticle, World::TC_COOL, ZC::POOL_H_SCALE_GENEROUS, false);
            mMarkedForRemoval = true;
        }
        else if (mParticle.mFluidType == ZC::FT_WATER)
        {
            world->changePoolTemperature(mParticle, mCold != 0 ? World::TC_COOL : World::TC_HEAT,
                                         ZC::POOL_H_SCALE_STANDARD, false);
            mMarkedForRemoval = true;
        }
    }
    else if (mCellMaterial == ZC::MT_ICE && mCold == 0)
    {
        world->changeMaterialPoolTemperature(mCell, World::TC_HEAT);
        mMarkedForRemoval = true;
    }
}

} // namespace Zorrit
