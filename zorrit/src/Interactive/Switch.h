#pragma once

#include "Interactive/InteractiveObject.h"

#include "GameKit/SwitchState.h"

#include <set>
#include <vector>

namespace Zorrit
{

// The object fluid switches on. Particles reaching its trigger shape turn it
// on; it drives the motors of its connected objects and reports every change
// to the world. A flip switch stays on. A momentary switch has buttons: each
// trigger presses the button nearest the fluid and restarts a timeout, and
// the switch turns off when the timeout runs out.
//
// Its look is its foreground sprites ("TURN_ON", "TURN_OFF", "IDLE",
// "IDLE_ON"); the buttons are foreground sprites too, moved by the switch.
class Switch : public InteractiveObject, public GameKit::SwitchState<InteractiveObject>
{
public:
    enum Code
    {
        CODE_PRESSED = 0,
        CODE_RELEASED = 1
    };

    static constexpr int SOUND_PRESS = 100;
    static constexpr int SOUND_RELEASE = 101;
    static constexpr int ANIMATION_FINISHED = 4;
    // Buttons move at this many units per second.
    static constexpr float BUTTON_SPEED = 4.0f;

    struct SwitchCallbackParameters
    {
        Switch* mSwitch = nullptr;
        int mCode = CODE_PRESSED;
    };

    Switch(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~Switch() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume) override;
    void notifyObjectDestroyed(InteractiveObject* object) override;
    void _initFinished() override;

    void connectObject(InteractiveObject* object);
    // A floater touching a momentary switch.
    void triggerMomentary(const Kestovar::Vector2& position);
    void _setState(bool on);
    void _triggerMomentary(const Kestovar::Vector2& position);
    void _animationEvent(void* params);
    virtual void _playSound(int group);

private:
    Kestovar::Sprite* _sprite(int index) const;
    void _report(int code);
    void _playOnAll(const char* animation);
    static Kestovar::Vector2 _particlePosition(Fluids* fluids, const ParticleDescription& particle);

    Kestovar::SharedPtr<GameKit::DetachableCallback<Switch>> mAnimationCallback;
};

} // namespace Zorrit
