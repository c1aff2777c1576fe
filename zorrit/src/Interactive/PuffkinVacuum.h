#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

namespace Zorrit
{

// The vacuum tube: its trigger shape swallows fluid and reports every
// floating body that touches it (the world's rules take the goal balloon
// arriving there as the win); its other shapes are walls.
class PuffkinVacuum : public InteractiveObject
{
public:
    // What the trigger callback receives.
    struct PuffkinVacuumCallbackParameters
    {
        PuffkinVacuum* mVacuum = nullptr;
        InteractiveObject* mObject = nullptr;
    };

    PuffkinVacuum(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void objectHasCollided(int shape, InteractiveObject* other) override;

    // Without "TriggerShapeIndex" no shape is the trigger.
    int mTriggerShapeIndex = -1;
    Kestovar::SharedPtr<Kestovar::Callback> mTriggerCallback;
};

} // namespace Zorrit
