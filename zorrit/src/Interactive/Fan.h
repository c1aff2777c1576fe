#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Zorrit
{

class Spout;

// The machine around a vacuum cone: gears that turn faster the stronger the
// vacuum, blades whose "On" animation spins up and down over the activation
// time, a vacuum kind whose body shakes while it runs, and the reports the
// world turns into the fan loops and the wind ribbons. A fan tied to a drain
// runs (and reports) with the drain's vacuum, while its blades follow its
// own.
//
// Both records are InteractiveObject::VacuumCallbackParameters: the drain
// (or the fan), 1 with a drain (0 without) and, for the state, on.
class Fan : public InteractiveObject
{
public:
    Fan(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;

    void connectDrain(Spout* drain);
    void _setState(bool on);
    // The drain when one is tied, else the fan.
    InteractiveObject* _source();

    bool mOn = false;
    bool mIsVacuum = false;
    std::vector<int> mGearIndices; // into the foreground sprites
    std::vector<int> mFanIndices;  // into the background sprites
    Kestovar::SharedPtr<Kestovar::Callback> mStateCallback;
    Kestovar::SharedPtr<Kestovar::Callback> mParticleCallback;
    Spout* mDrain = nullptr;
    std::vector<Kestovar::Vector2> mRestPositions;
    std::vector<float> mRestAngles;
};

} // namespace Zorrit
