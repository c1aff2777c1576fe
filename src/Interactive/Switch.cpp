// The switch: properties, turning on and off, buttons and their sliding.

#include "Interactive/Switch.h"
#include "Interactive/PropertyReader.h"

#include "Fluids/Fluids.h"

#include "Containers/MemberCallback.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Sound/SoundManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::SharedPtr;
using Kestovar::SoundManager;
using Kestovar::Vector2;

namespace
{

// Turns a switch on and off and passes the change on to linked motors, animations, sounds and the
// world's callback. Fluid, a floating body, the timeout and the "StartOn" property all go through
// _setState, so the motors and mOn change together. A press is kept in mButtonPressed, which runs
// parallel to mButtons, and renews the timeout; update only slides the plates towards what those
// flags say. Main sprite 0 carries the animation callback that brings all the sprites back to
// idle.
constexpr int kPressSoundGroup = 100;
constexpr int kReleaseSoundGroup = 101;
constexpr float kButtonSpeed = 4.0f;     // units per second
constexpr float kGearSpeed = 1.5707963f; // radians per second

} // namespace

Switch::Switch(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_SWITCH;
}

Switch::~Switch()
{
    // The sprite's callback was made with this switch's address in _initFinished; an empty pointer
    // takes its place so that no later event reaches a destroyed switch.
    if (!mSprites.empty())
    {
        mSprites[0].mSprite->setEventCallback(SharedPtr<Kestovar::Callback>());
    }
}

void Switch::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (switch \"" + getName() + "\")");
    std::string text;
    // The case of the letters does not matter, and an unknown word leaves the type as it was.
    if (in.read("SwitchType", text))
    {
        const std::string lower = Kestovar::StringHelper::toLower(text);
        if (lower == "flip")
        {
            mSwitchType = SWITCH_FLIP;
        }
        else if (lower == "momentary")
        {
            mSwitchType = SWITCH_MOMENTARY;
        }
    }
    in.read("MomentaryTimeout", mMomentaryTimeout);
    int startOn = 0;
    // Read after "SwitchType", because _setState acts on the type. Only the value 1 turns the
    // switch on.
    if (in.read("StartOn", startOn))
    {
        _setState(startOn == 1);
    }
    // A list given again (the level over the definition file) replaces the
    // earlier one rather than adding the same buttons twice.
    if (properties.keyExists("Button0"))
    {
        mButtons.clear();
    }
    // The numbering must have no gaps: with "Button0", "Button1" and "Button3" only the first two
    // are read. A value that cannot be read ends the list too.
    for (int n = 0; properties.keyExists("Button" + std::to_string(n)); ++n)
    {
        int button = -1;
        if (!in.read("Button" + std::to_string(n), button))
        {
            break;
        }
        mButtons.push_back(button);
    }
    in.read("ButtonIn", mButtonIn);
    in.read("ButtonOut", mButtonOut);
    in.read("SpoutCollisionIndex", mTriggerShape);
    // One flag per button, all released. The two lists must keep the same length, since an index
    // into one is used on the other.
    mButtonPressed.assign(mButtons.size(), false);
}

void Switch::_initFinished()
{
    if (mSprites.empty())
    {
        return;
    }
    Kestovar::Sprite* sprite = mSprites[0].mSprite;
    // Goes straight to the idle animation, so a switch that starts on does not show itself turning
    // on.
    sprite->playAnimation(mOn ? "IDLE_ON" : "IDLE");
    sprite->setEventCallback(
        SharedPtr<Kestovar::Callback>(new Kestovar::MemberCallback<Switch>(this, &Switch::_animationEvent)));
}

// When a turning animation ends, the idle one is picked by mOn as it is now, not by the name that
// ended, so a switch turned round halfway still settles in the right state.
void Switch::_animationEvent(void* params)
{
    const auto* event = static_cast<const Kestovar::Sprite::EventParameters*>(params);
    if (event == nullptr || event->eventType != Kestovar::SpriteAnimation::EVENT_STOPPED || !event->animation)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    if (name == "TURN_ON" || name == "TURN_OFF")
    {
        _playOnMainSprites(mOn ? "IDLE_ON" : "IDLE");
    }
}

void Switch::_setState(bool on)
{
    // Reported before mOn changes, so a listener still sees the old state. A momentary switch
    // reports its engagement for each button in _triggerMomentary instead.
    if (!mOn && mSwitchType == SWITCH_FLIP)
    {
        _report(SWITCH_ENGAGED);
    }
    mOn = on;
    _playOnMainSprites(on ? "TURN_ON" : "TURN_OFF");
    // Copied: a motor that stops may make the world change the links.
    const std::vector<InteractiveObject*> connected(mConnectedObjects.begin(), mConnectedObjects.end());
    for (InteractiveObject* object : connected)
    {
        object->setMotorOn(on);
    }
    // Turning off lets go of every pressed button, with one sound for each, but sends a single
    // release report.
    if (!on)
    {
        for (size_t i = 0; i < mButtonPressed.size(); ++i)
        {
            if (mButtonPressed[i])
            {
                SoundManager::getInstancePtr()->playSoundFromGroup(kReleaseSoundGroup, 1.0f, 1.0f);
                mButtonPressed[i] = false;
            }
        }
        _report(SWITCH_RELEASED);
    }
}

// A particle counts if it hit the trigger shape itself or lies inside it while touching another
// shape. Only the particle that turns a flip switch on is consumed; a momentary switch leaves them
// all in the fluid. A trigger index outside the world shapes means no trigger, and the ordinary
// collision handling runs in every case.
void Switch::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    consume = false;
    const bool hasTrigger = mTriggerShape >= 0 && size_t(mTriggerShape) < mWorldShapes.size();
    Vector2 position;
    bool counts = false;
    if (hasTrigger && fluids != nullptr)
    {
        position =
            fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)].position;
        counts = shape == mTriggerShape || shapeContains(position, mTriggerShape);
    }
    if (counts)
    {
        if (!mOn)
        {
            _setState(true);
            if (mSwitchType == SWITCH_FLIP)
            {
                consume = true;
            }
        }
        if (mSwitchType == SWITCH_MOMENTARY)
        {
            _triggerMomentary(position);
        }
    }
    _handleCollision(fluids, particle, shape);
}

void Switch::triggerMomentary(const Vector2& position)
{
    if (!mOn)
    {
        _setState(true);
    }
    _triggerMomentary(position);
}

void Switch::_triggerMomentary(const Vector2& position)
{
    // The lambda gives the world position for a sprite index and returns false for a missing
    // sprite, so that button is left out of the search.
    const int nearest = nearestButton(position, [this](int index, Vector2& at) {
        const Kestovar::Sprite* button = _mainSprite(index);
        if (button == nullptr)
        {
            return false;
        }
        at = button->getWorldPosition();
        return true;
    });
    // With no button to press, the timeout is not renewed either.
    if (nearest < 0)
    {
        return;
    }
    // Fluid calls this for particle after particle; the sound and the report belong to the first
    // press only, and the later ones just renew the timeout.
    if (!mButtonPressed[size_t(nearest)])
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(kPressSoundGroup, 1.0f, 1.0f);
        _report(SWITCH_ENGAGED);
    }
    mButtonPressed[size_t(nearest)] = true;
    mMomentaryTimer = mMomentaryTimeout;
}

void Switch::update(float dt)
{
    InteractiveObject::update(dt);
    if (momentaryRunsOut(dt))
    {
        _setState(false);
    }
    if (mOn)
    {
        if (Kestovar::Sprite* gear = _mainSprite(mGearIndex))
        {
            gear->setLocalAngle(gear->getLocalAngle() + dt * kGearSpeed);
        }
    }
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        Kestovar::Sprite* button = _mainSprite(mButtons[i]);
        if (button == nullptr)
        {
            continue;
        }
        const Vector2 at = button->getLocalPosition();
        const float distance = at.length();
        // A plate on the origin has no direction to slide along, and the division by distance
        // below would fail.
        if (distance <= 0.0f)
        {
            continue;
        }
        // The plate moves towards its target and stops there: from 1.0 towards 0.5 with a dt of
        // 0.1 it gets to 0.6, and two steps later it is held at 0.5.
        const float target = mButtonPressed[i] ? mButtonIn : mButtonOut;
        float next = distance;
        if (distance < target)
        {
            next = std::min(target, distance + kButtonSpeed * dt);
        }
        else if (distance > target)
        {
            next = std::max(target, distance - kButtonSpeed * dt);
        }
        // Needs mButtonIn no greater than mButtonOut. A plate drawn outside that range is brought
        // into it on the first update.
        next = std::max(mButtonIn, std::min(mButtonOut, next));
        button->setLocalPosition(at * (next / distance));
    }
}

void Switch::_report(int reason)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    SwitchCallbackParameters record;
    record.mSwitch = this;
    record.mReason = reason;
    // The copy keeps the callback alive for the whole call, even if the listener replaces
    // mStateChangeCallback meanwhile.
    const SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
    callback->invoke(&record);
}

void Switch::_playOnMainSprites(const char* animation)
{
    for (SpriteInfo& info : mSprites)
    {
        info.mSprite->playAnimation(animation);
    }
}

Kestovar::Sprite* Switch::_mainSprite(int index) const
{
    return index >= 0 && size_t(index) < mSprites.size() ? mSprites[size_t(index)].mSprite : nullptr;
}

} // namespace Ondrel
