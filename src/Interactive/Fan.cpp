// The fan: its gears, blades, pumps and vacuum wobble, the on/off state that
// follows its own or its drain's vacuum, and the reports the world turns
// into sounds and wind ribbons.

#include "Interactive/Fan.h"

#include "Interactive/PropertyReader.h"
#include "Interactive/Spout.h"
#include "Math/MathConstants.h"
#include "World/TextCase.h"

#include "GameKit/FanMotion.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Ondrel
{

using Kestovar::Vector2;
using namespace OndrelConstants;

namespace
{

using Kestovar::kDegreesToRadians;
using Kestovar::kPi;

// Takes whole numbers separated by white space and appends them to out, stopping at the first word
// that is not a number: "0 2 x 5" gives 0 and 2.
void readIndices(const std::string& text, std::vector<int>& out)
{
    std::istringstream words(text);
    int index = 0;
    while (words >> index)
    {
        out.push_back(index);
    }
}

} // namespace

Fan::Fan(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_FAN;
}

void Fan::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    std::string text;
    if (in.read("Gears", text))
    {
        readIndices(text, mGearIndices);
    }
    if (in.read("FanType", text))
    {
        // The case of the word does not matter, and a value other than "vacuum" makes the object a
        // plain fan.
        mIsVacuum = lower(text) == "vacuum";
    }
    if (in.read("Fans", text))
    {
        readIndices(text, mBladeIndices);
    }
}

void Fan::_initFinished()
{
    // Indexes that name no sprite are dropped here, once, so that a bad
    // definition costs one log line rather than a crash.
    const auto keepValid = [this](std::vector<int>& indices, size_t count, const char* key) {
        // remove_if moves the valid indexes to the front in their old order; the erase below then
        // cuts off the rest.
        const auto bad =
            std::remove_if(indices.begin(), indices.end(), [count](int i) { return i < 0 || size_t(i) >= count; });
        if (bad != indices.end())
        {
            Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                     "%s: \"%s\" names a sprite the object does not have; ignored\n", mFileName.c_str(),
                                     key);
            indices.erase(bad, indices.end());
        }
    };
    // Gears index the main sprites and blades the background sprites, so each list is checked
    // against its own count. update() indexes both without a test and relies on this.
    keepValid(mGearIndices, mSprites.size(), "Gears");
    keepValid(mBladeIndices, mBackgroundSprites.size(), "Fans");

    // The rest pose is kept because update() adds the shake to it. Adding the shake to the current
    // pose instead would let the sprites drift a little further with each step.
    mSpriteRestPositions.clear();
    mSpriteRestAngles.clear();
    for (const SpriteInfo& info : mSprites)
    {
        mSpriteRestPositions.push_back(info.mSprite->getLocalPosition());
        mSpriteRestAngles.push_back(info.mSprite->getLocalAngle());
    }
    for (int index : mBladeIndices)
    {
        Kestovar::SharedPtr<Kestovar::SpriteAnimation> on =
            mBackgroundSprites[size_t(index)].mSprite->playAnimation("On", 0.01f);
        if (on)
        {
            // The blades start in their "On" animation but stand still; update() gives them their
            // speed from then on.
            on->setSpeed(0.0f);
        }
    }
    mVacuumTime = 2.0f;
}

void Fan::connectDrain(Spout* spout)
{
    mDrain = spout;
}

// Links a pump by recording how it sits relative to the fan. The pump's properties, position,
// angle and scale must be final by now, since later changes to them are not picked up. A null pump
// is ignored.
void Fan::connectPump(InteractiveObject* pump)
{
    if (pump == nullptr)
    {
        return;
    }
    PumpInfo info;
    info.mPump = pump;
    PropertyReader in(pump->mProperties, pump->mFileName + " (object \"" + pump->getName() + "\")");
    in.read("PumpRootPosition", info.mRootPosition);
    // The root point goes from the pump's space to the world and from there into the fan's frame,
    // so the anchor follows when the fan moves or turns.
    info.mAnchor = inverseTransformPoint(pump->transformPoint(info.mRootPosition));
    // update() adds this difference back to the fan's angle: a pump at 0.8 on a fan at 0.5 keeps
    // 0.3, and stands at 1.3 once the fan is at 1.0.
    info.mAngleOffset = pump->getWorldAngle() - getWorldAngle();
    info.mBaseScale = pump->getLocalScale();
    mPumps.push_back(info);
}

// The fan holds plain pointers to its drain and pumps, so this must run before such an object is
// destroyed. Without its drain, the fan follows its own vacuum again from the next update.
void Fan::forgetObject(const InteractiveObject* object)
{
    if (static_cast<const InteractiveObject*>(mDrain) == object)
    {
        mDrain = nullptr;
    }
    mPumps.erase(
        std::remove_if(mPumps.begin(), mPumps.end(), [object](const PumpInfo& pump) { return pump.mPump == object; }),
        mPumps.end());
}

float Fan::gearSpeed() const
{
    return GameKit::fanGearDegreesPerSecond(mVacuumForce) * kDegreesToRadians;
}

InteractiveObject* Fan::_source()
{
    return mDrain != nullptr ? static_cast<InteractiveObject*>(mDrain) : this;
}

void Fan::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // The fan never uses up a particle; it only lets the contact act on it.
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void Fan::update(float dt)
{
    InteractiveObject::update(dt);
    const float t = mVacuumTime;

    // mFanOn changes at the end of update(), so the gears, pumps and shake start and stop one
    // update after the reported switch.
    if (mFanOn)
    {
        const float turn = gearSpeed() * dt;
        for (int index : mGearIndices)
        {
            Kestovar::Sprite* gear = mSprites[size_t(index)].mSprite;
            gear->setLocalAngle(gear->getLocalAngle() + turn);
        }

        for (size_t i = 0; i < mPumps.size(); ++i)
        {
            const PumpInfo& pump = mPumps[i];
            // Each pump is a quarter cycle ahead of the one before it, so they do not pulse
            // together. At a sine of 1 the pump is 1.2 times as wide and 0.8 times as high as at
            // rest.
            const float s = 0.2f * std::sin(10.0f * t + float(i) * kPi / 2.0f);
            pump.mPump->setLocalScale(Vector2((1.0f + s) * pump.mBaseScale.x, (1.0f - s) * pump.mBaseScale.y));
            pump.mPump->setLocalAngle(getWorldAngle() + pump.mAngleOffset);
            // The position is set last because the root vector must be turned with the scale and
            // angle just given. Taking it away from the anchor's place keeps the root fixed while
            // the pump pulses around it.
            pump.mPump->setLocalPosition(transformPoint(pump.mAnchor) -
                                         pump.mPump->transformVector(pump.mRootPosition));
        }

        if (mIsVacuum)
        {
            const Vector2 wobble = GameKit::fanShakeOffset(t);
            for (size_t k = 0; k < mSprites.size() && k < mSpriteRestPositions.size(); ++k)
            {
                Kestovar::Sprite* sprite = mSprites[k].mSprite;
                sprite->setLocalPosition(mSpriteRestPositions[k] + wobble);
                // Gears take part in the shift but not in the tilt: setting their angle from the
                // rest angle would undo the turn made above.
                if (std::find(mGearIndices.begin(), mGearIndices.end(), int(k)) == mGearIndices.end())
                {
                    sprite->setLocalAngle(mSpriteRestAngles[k] + GameKit::fanShakeAngle(t));
                }
            }
        }
    }

    // This stands outside the mFanOn test so that the blades still receive a speed after the fan
    // has gone off, as they run down.
    if (!mIsVacuum)
    {
        const float speed = GameKit::fanBladeSpeed(t, mVacuumOn, FAN_ACTIVATE_LENGTH);
        for (int index : mBladeIndices)
        {
            const auto& animation = mBackgroundSprites[size_t(index)].mSprite->getCurrentAnimation();
            if (animation)
            {
                animation->setSpeed(speed);
            }
        }
    }

    InteractiveObject* source = _source();
    // Only a difference between the source and the fan leads to a report, so the world hears of
    // each switch once. It comes before the ribbon report below, which goes out in the same
    // update.
    if (source->mVacuumOn != mFanOn)
    {
        _setState(source->mVacuumOn);
    }
    if (source->mVacuumOn && mParticleCallback)
    {
        FanParticleCallbackParameters record;
        record.mSource = source;
        record.mIsDrain = mDrain != nullptr ? 1 : 0;
        mParticleCallback->invoke(&record);
    }
}

void Fan::_setState(bool on)
{
    if (on == mFanOn)
    {
        return;
    }
    if (mStateChangeCallback)
    {
        FanCallbackParameters record;
        record.mSource = _source();
        record.mIsDrain = mDrain != nullptr ? 1 : 0;
        record.mOn = on;
        // The callback runs before mFanOn changes, so a listener that looks at the fan still sees
        // the old state and must take the new one from mOn.
        mStateChangeCallback->invoke(&record);
    }
    mFanOn = on;
}

} // namespace Ondrel
