// What the world does for temperature rays, mirrors and mirror stoppers:
// makes them, keeps the beam loops' counts as rays switch on and off, and
// runs the rays' crossing test after the steps.

#include "World/World.h"

#include "Interactive/Mirror.h"
#include "Interactive/TemperatureRay.h"

namespace Zorrit
{

using Kestovar::Vector2;

// Returns a new object, or null for a kind that isn't handled here.
InteractiveObject* World::_createRayObject(const ObjectEntry& entry, const Vector2& size)
{
    switch (entry.mKind)
    {
        case KIND_TEMPERATURE_RAY: {
            auto* ray = new TemperatureRay(entry.mPosition, entry.mAngle, size, mFluids.get());
            // One callback, made with the first ray, serves every later ray as well; the record
            // passed to it tells the temperature types apart.
            if (!mRayStateCallback)
            {
                mRayStateCallback = Kestovar::SharedPtr<DetachableCallback<World>>(
                    new DetachableCallback<World>(this, &World::_temperatureRayStateChangeCallback));
            }
            ray->mStateChangeCallback = Kestovar::static_pointer_cast<Kestovar::Callback>(mRayStateCallback);
            return ray;
        }
        case KIND_MIRROR: return new Mirror(entry.mPosition, entry.mAngle, size);
        case KIND_MIRROR_STOPPER: return new MirrorStopper(entry.mPosition, entry.mAngle, size);
        default: return nullptr;
    }
}

void World::_temperatureRayStateChangeCallback(void* params)
{
    const auto* record = static_cast<const TemperatureRay::TemperatureRayCallbackParameters*>(params);
    const int type = record->mTemperatureType;
    // A type without a counter is ignored, which keeps the indexing below in range.
    if (type < 0 || size_t(type) >= mRayCounts.size())
    {
        return;
    }
    if (record->mActive)
    {
        ++mRayCounts[size_t(type)];
        return;
    }
    // The count stops at zero, so an off report without an earlier on report can't make it
    // negative and swallow the next ray's start.
    if (mRayCounts[size_t(type)] > 0)
    {
        --mRayCounts[size_t(type)];
    }
    // Checks every loop, not just this ray's type, and pauses those with no active ray. Switching
    // on only raises the count; no loop is started here.
    for (size_t j = 0; j < mRaySounds.size() && j < mRayCounts.size(); ++j)
    {
        if (mRayCounts[j] < 1 && mRaySounds[j])
        {
            mRaySounds[j]->pause();
        }
    }
}

void World::_checkRayCrossings()
{
    for (InteractiveObject* object : mObjects)
    {
        // The type tag is what makes the static_cast valid.
        if (object->mType == IOT_TEMPERATURE_RAY)
        {
            static_cast<TemperatureRay*>(object)->rayIntersectCheck();
        }
    }
}

} // namespace Zorrit
