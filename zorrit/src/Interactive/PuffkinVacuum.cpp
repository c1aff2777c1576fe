// The vacuum tube: fluid into the trigger is used up, bodies on it are
// reported.

#include "Interactive/PuffkinVacuum.h"

#include "GameKit/PropertyReader.h"

#include "Utilities/Logger.h"

namespace Zorrit
{

PuffkinVacuum::PuffkinVacuum(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_PUFFKIN_VACUUM;
}

void PuffkinVacuum::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    in.read("TriggerShapeIndex", mTriggerShapeIndex);
}

void PuffkinVacuum::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // The trigger returns before _handleCollision, so fluid vanishes there without bouncing. With
    // the default index of -1 no real shape matches, and the whole tube acts as a wall.
    if (shape == mTriggerShapeIndex)
    {
        consume = true;
        return;
    }
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void PuffkinVacuum::objectHasCollided(int shape, InteractiveObject* other)
{
    if (shape != mTriggerShapeIndex)
    {
        return;
    }
    Kestovar::Logger::printf("QJX", Kestovar::Logger::Debug, "PuffkinVacuum -> object hit trigger!\n");
    if (mTriggerCallback)
    {
        // The record lives on the stack and is gone after invoke, so a handler must copy the two
        // pointers if it needs them later. Without a callback the contact is only logged.
        PuffkinVacuumCallbackParameters record{this, other};
        mTriggerCallback->invoke(&record);
    }
}

} // namespace Zorrit
