// The switch: its properties, turning on and off, the trigger shape, the
// momentary buttons and their travel.

#include "Interactive/Switch.h"

#include "Fluids/Fluids.h"

#include "GameKit/ButtonTravel.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Sound/SoundManager.h"
#include "Utilities/StringHelper.h"

#include <string>

namespace Zorrit
{

using Kestovar::Vector2;

// Turns an on/off state into animations, motor commands, button movement and reports to the state
// callback. Fluid arrives through particleHasCollided and a floater through triggerMomentary; both
// switch on through _setState, and a momentary switch then goes through _triggerMomentary, which
// presses a button and restarts the timer. Update switches off through the same _setState once the
// timer has run out, then slides the button sprites. setProperties fills mButtons and sizes
// mButtonPressed to match, and the later steps index the two together.
Switch::Switch(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_SWITCH;
    mAnimationCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<Switch>>(
        new GameKit::DetachableCallback<Switch>(this, &Switch::_animationEvent));
}

Switch::~Switch()
{
    // The first sprite was handed this shared callback, which refers to the switch, so the link is
    // cut before the switch goes away.
    mAnimationCallback->detach();
}

Kestovar::Sprite* Switch::_sprite(int index) const
{
    // Indices come from the level's properties: only real sprites count.
    return index >= 0 && size_t(index) < mForegroundSprites.size() ? mForegroundSprites[size_t(index)].mSprite
                                                                   : nullptr;
}

void Switch::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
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
    if (in.read("StartOn", startOn))
    {
        // SwitchType has to be read before this, because _setState reports a press only for a flip
        // switch.
        _setState(startOn == 1);
    }
    // Keys count up from Button0 and the first missing key ends the list: with Button0 and Button2
    // but no Button1, only Button0 is used.
    for (int i = 0;; ++i)
    {
        int button = 0;
        const std::string key = "Button" + std::to_string(i);
        if (!in.has(key))
        {
            break;
        }
        if (in.read(key, button))
        {
            mButtons.push_back(button);
        }
    }
    in.read("ButtonIn", mButtonIn);
    in.read("ButtonOut", mButtonOut);
    in.read("SpoutCollisionIndex", mTriggerShape);
    // One flag per entry of mButtons, so this has to follow the loop that fills the list.
    mButtonPressed.assign(mButtons.size(), false);
}

void Switch::_initFinished()
{
    if (Kestovar::Sprite* first = _sprite(0))
    {
        first->playAnimation(mOn ? "IDLE_ON" : "IDLE");
        // Only the first sprite reports its events, so the end of its animation stands for the
        // whole switch in _animationEvent.
        first->setEventCallback(Kestovar::static_pointer_cast<Kestovar::Callback>(mAnimationCallback));
    }
}

void Switch::_playSound(int group)
{
    Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
}

void Switch::_report(int code)
{
    if (mStateChangeCallback)
    {
        SwitchCallbackParameters record{this, code};
        // The local copy keeps the callback alive during the call even if the receiver replaces
        // mStateChangeCallback.
        const Kestovar::SharedPtr<Kestovar::Callback> callback = mStateChangeCallback;
        callback->invoke(&record);
    }
}

void Switch::_playOnAll(const char* animation)
{
    for (SpriteInfo& info : mForegroundSprites)
    {
        info.mSprite->playAnimation(animation);
    }
}

void Switch::connectObject(InteractiveObject* object)
{
    if (object != nullptr)
    {
        mConnectedObjects.insert(object);
    }
}

void Switch::notifyObjectDestroyed(InteractiveObject* object)
{
    mConnectedObjects.erase(object);
}

void Switch::_setState(bool on)
{
    // Only a flip switch going from off to on is a press: "StartOn" 0 on a
    // switch that is off reports nothing.
    const bool pressed = !mOn && on && mSwitchType == SWITCH_FLIP;
    const bool released = mOn && !on;
    // The new state is stored before either report, so a listener that reads the switch already
    // sees it.
    mOn = on;
    if (pressed)
    {
        _report(CODE_PRESSED);
    }
    _playOnAll(on ? "TURN_ON" : "TURN_OFF");
    for (InteractiveObject* object : mConnectedObjects)
    {
        object->setMotorOn(on);
    }
    if (on)
    {
        return;
    }
    // Switching off lets go of the held buttons, with one release sound for each, before the
    // release itself is reported.
    for (size_t i = 0; i < mButtonPressed.size(); ++i)
    {
        if (mButtonPressed[i])
        {
            _playSound(SOUND_RELEASE);
            mButtonPressed[i] = false;
        }
    }
    if (released)
    {
        _report(CODE_RELEASED);
    }
}

void Switch::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // A particle is consumed only when it turns a flip switch on; in the other cases it goes on.
    consume = false;
    // A missing trigger shape triggers nothing.
    const bool validTrigger = mTriggerShape >= 0 && size_t(mTriggerShape) < mGlobalShapes.size();
    bool triggers = false;
    const bool current = fluids != nullptr && fluids->isParticleCurrent(particle);
    const Vector2 at = current ? _particlePosition(fluids, particle) : Vector2::Zero;
    if (validTrigger)
    {
        // A particle reported against another shape still triggers if its position lies inside the
        // trigger shape.
        triggers = shape == mTriggerShape || (current && shapeContains(at, mTriggerShape));
    }
    if (triggers)
    {
        bool handled = false;
        if (!mOn)
        {
            _setState(true);
            if (mSwitchType == SWITCH_FLIP)
            {
                consume = true;
                handled = true;
            }
        }
        if (!handled && mSwitchType == SWITCH_MOMENTARY)
        {
            _triggerMomentary(at);
        }
    }
    _handleCollision(fluids, particle, shape);
}

Vector2 Switch::_particlePosition(Fluids* fluids, const ParticleDescription& particle)
{
    // Nothing is checked here, so the caller must first have found the particle to be current.
    return fluids->getParticlesForFluid(particle.mFluidType)->mParticles[size_t(particle.mParticleIndex)].position;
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
    if (mButtons.empty())
    {
        return;
    }
    // The lambda receives a sprite index and turns down buttons without a sprite; the result is a
    // place in the button list, or negative if none qualifies.
    const int nearest = nearestButton(position, [this](int index, Vector2& at) {
        const Kestovar::Sprite* button = _sprite(index);
        if (button == nullptr)
        {
            return false;
        }
        at = button->getWorldPosition();
        return true;
    });
    if (nearest < 0)
    {
        return;
    }
    // Sound and report come only with the first contact, while further contacts just restart the
    // timer below.
    if (!mButtonPressed[size_t(nearest)])
    {
        _playSound(SOUND_PRESS);
        _report(CODE_PRESSED);
    }
    mButtonPressed[size_t(nearest)] = true;
    mMomentaryTimer = mMomentaryTimeout;
}

void Switch::update(float dt)
{
    InteractiveObject::update(dt);
    // This runs before the buttons move, so buttons released by the timeout head outward in the
    // same frame.
    if (momentaryRunsOut(dt))
    {
        _setState(false);
    }
    for (size_t i = 0; i < mButtons.size(); ++i)
    {
        Kestovar::Sprite* button = _sprite(mButtons[i]);
        if (button == nullptr)
        {
            continue;
        }
        const float goal = mButtonPressed[i] ? mButtonIn : mButtonOut;
        button->setLocalPosition(
            GameKit::buttonTravel(button->getLocalPosition(), goal, mButtonIn, mButtonOut, BUTTON_SPEED * dt));
    }
}

void Switch::_animationEvent(void* params)
{
    auto* event = static_cast<Kestovar::Sprite::EventParameters*>(params);
    if (event->eventType != ANIMATION_FINISHED || !event->animation)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    if (name == "TURN_ON" || name == "TURN_OFF")
    {
        // The idle animation follows the current state and not the name of the finished animation,
        // so a late TURN_ON on a switch that is off leads to IDLE.
        _playOnAll(mOn ? "IDLE_ON" : "IDLE");
    }
}

} // namespace Zorrit
