#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/SwitchState.h"

#include "Containers/SharedPtr.h"

#include <set>
#include <vector>

namespace Ondrel
{

class Switch;

// What a switch tells its world (mStateChangeCallback); valid only during the
// call. The switch comes first: the rules object reads it as the object.
struct SwitchCallbackParameters
{
    Switch* mSwitch = nullptr;
    int mReason = 0; // Switch::CallbackReason
};

// A button plate that fluid or a floating body presses. Turning on switches
// on the motors of the objects linked to it, turning off switches them off.
// A flip switch stays on once triggered; a momentary switch stays on while
// its buttons keep being pressed and turns off when its timeout runs out.
// Only fluid that reaches its trigger shape ("SpoutCollisionIndex") counts;
// a switch without one is never pressed by fluid.
//
// Main sprites play "TURN_ON", "TURN_OFF", then "IDLE_ON" or "IDLE"; the
// button sprites ("Button0", ...) slide in and out along the line from the
// switch's origin.
class Switch : public InteractiveObject, public GameKit::SwitchState<InteractiveObject>
{
public:
    enum CallbackReason
    {
        SWITCH_ENGAGED = 0,
        SWITCH_RELEASED = 1
    };

    explicit Switch(const Kestovar::Vector2& position = Kestovar::Vector2::Zero, float angle = 0.0f,
                    const Kestovar::Vector2& scale = Kestovar::Vector2::One);
    ~Switch() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void _initFinished() override;

    // Links an object whose motor the switch drives.
    void connectObject(InteractiveObject* object) { mConnectedObjects.insert(object); }
    // A floating body touches the switch at that point: it turns on and the
    // nearest button is pressed.
    void triggerMomentary(const Kestovar::Vector2& position) override;

    // The one place that turns the switch on or off.
    void _setState(bool on);
    // Presses the button nearest to the point (renewing the timeout).
    void _triggerMomentary(const Kestovar::Vector2& position);
    void _animationEvent(void* params);

private:
    void _report(int reason);
    void _playOnMainSprites(const char* animation);
    Kestovar::Sprite* _mainSprite(int index) const;
};

} // namespace Ondrel
