// The fan: gears, blades, the shaking vacuum body, and its running state
// and wind reports, which follow a tied drain when there is one.

#include "Interactive/Fan.h"

#include "Interactive/Spout.h"

#include "GameKit/FanMotion.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Math/MathConstants.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace Zorrit
{

using Kestovar::Vector2;

namespace
{

// Indices separated by spaces, each read as C reads "%i" (decimal, octal
// with a leading 0, hexadecimal with 0x); a piece that is no number counts
// as 0.
void appendIndices(const std::string& text, std::vector<int>& out)
{
    std::istringstream words(text);
    std::string word;
    // Any run of white space separates pieces, and each piece adds exactly one entry: "1 x 0x3"
    // gives 1, 0 and 3. Nothing is range-checked here, so users of the lists must do it.
    while (words >> word)
    {
        int index = 0;
        if (std::sscanf(word.c_str(), "%i", &index) != 1)
        {
            index = 0;
        }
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
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("Gears", text))
    {
        appendIndices(text, mGearIndices);
    }
    if (in.read("FanType", text))
    {
        // Upper and lower case are treated alike. Any other type, or none, leaves a fan with
        // blades instead of a shaking body.
        mIsVacuum = Kestovar::StringHelper::toLower(text) == "vacuum";
    }
    if (in.read("Fans", text))
    {
        appendIndices(text, mFanIndices);
    }
}

void Fan::_initFinished()
{
    // Both lists are emptied first so that entry i still belongs to foreground sprite i if this
    // runs again.
    mRestPositions.clear();
    mRestAngles.clear();
    for (const SpriteInfo& info : mForegroundSprites)
    {
        mRestPositions.push_back(info.mSprite->getLocalPosition());
        mRestAngles.push_back(info.mSprite->getLocalAngle());
    }
    for (int index : mFanIndices)
    {
        // The indices come from level data and may point past the sprites; such entries are
        // skipped here and in update().
        if (index < 0 || size_t(index) >= mBackgroundSprites.size())
        {
            continue;
        }
        const Kestovar::SharedPtr<Kestovar::SpriteAnimation> on =
            mBackgroundSprites[size_t(index)].mSprite->playAnimation("On", 0.01f);
        if (on)
        {
            // The animation is started only so that update() finds a current one to control. At
            // speed 0 it stands still until update() sets the blade speed.
            on->setSpeed(0.0f);
        }
    }
    // A fan that starts running shows its blades at full speed at once.
    mVacuumTime = ZC::FAN_ACTIVATE_LENGTH;
}

void Fan::connectDrain(Spout* drain)
{
    // The pointer is borrowed, not owned. It stays usable only because notifyObjectDestroyed()
    // clears it when the drain goes.
    mDrain = drain;
}

void Fan::notifyObjectDestroyed(InteractiveObject* object)
{
    if (object != nullptr && object == static_cast<InteractiveObject*>(mDrain))
    {
        // From here on _source() returns the fan itself, so the next update follows the fan's own
        // vacuum and reports a change if the two differ.
        mDrain = nullptr;
    }
}

InteractiveObject* Fan::_source()
{
    return mDrain != nullptr ? static_cast<InteractiveObject*>(mDrain) : this;
}

void Fan::_setState(bool on)
{
    // Only a change is reported, and mOn still holds the old state while the callback runs.
    // Without a callback the state is stored all the same.
    if (on != mOn && mStateCallback)
    {
        VacuumCallbackParameters record;
        record.mObject = _source();
        record.mValue = mDrain != nullptr ? 1 : 0;
        record.mOn = on;
        mStateCallback->invoke(&record);
    }
    mOn = on;
}

void Fan::particleHasCollided(Fluids* fluids, const ParticleDescription& particle, int shape, bool& consume)
{
    // The fan never uses up the fluid that hits it; the collision itself is passed on to
    // _handleCollision().
    consume = false;
    _handleCollision(fluids, particle, shape);
}

void Fan::update(float dt)
{
    InteractiveObject::update(dt);
    const float t = mVacuumTime;
    // mOn was set at the end of the previous update, so gears and shaking begin and stop one
    // update after the source's vacuum does.
    if (mOn)
    {
        const float turn = GameKit::fanGearDegreesPerSecond(mVacuumForce) * dt * Kestovar::kDegreesToRadians;
        for (int index : mGearIndices)
        {
            if (index >= 0 && size_t(index) < mForegroundSprites.size())
            {
                Kestovar::Sprite* gear = mForegroundSprites[size_t(index)].mSprite;
                gear->setLocalAngle(gear->getLocalAngle() + turn);
            }
        }
        if (mIsVacuum)
        {
            const Vector2 offset = GameKit::fanShakeOffset(t);
            for (size_t i = 0; i < mForegroundSprites.size() && i < mRestPositions.size(); ++i)
            {
                Kestovar::Sprite* sprite = mForegroundSprites[i].mSprite;
                // The offset is added to the stored rest position, not to the current one;
                // otherwise the shakes would add up and the body would drift away.
                sprite->setLocalPosition(mRestPositions[i] + offset);
                // Gears move with the body but keep their own angle, since setting it from the
                // rest angle would undo the turning done above.
                if (std::find(mGearIndices.begin(), mGearIndices.end(), int(i)) == mGearIndices.end())
                {
                    sprite->setLocalAngle(mRestAngles[i] + GameKit::fanShakeAngle(t));
                }
            }
        }
    }
    if (!mIsVacuum)
    {
        // This runs outside the mOn check so that blades can slow down after the vacuum stops. It
        // reads the fan's own mVacuumOn, not the drain's.
        const float speed = GameKit::fanBladeSpeed(t, mVacuumOn, ZC::FAN_ACTIVATE_LENGTH);
        for (int index : mFanIndices)
        {
            if (index < 0 || size_t(index) >= mBackgroundSprites.size())
            {
                continue;
            }
            const auto& animation = mBackgroundSprites[size_t(index)].mSprite->getCurrentAnimation();
            if (animation)
            {
                animation->setSpeed(speed);
            }
        }
    }

    InteractiveObject* source = _source();
    // Comparing against the source's state in each update also catches a drain being tied or lost
    // while either one is running.
    if (source->mVacuumOn != mOn)
    {
        _setState(source->mVacuumOn);
    }
    // Unlike the state report, this one is sent in each update while the source's vacuum is on. It
    // follows the state change, so a listener hears of the start first.
    if (source->mVacuumOn && mParticleCallback)
    {
        VacuumCallbackParameters record;
        record.mObject = source;
        record.mValue = mDrain != nullptr ? 1 : 0;
        mParticleCallback->invoke(&record);
    }
}

} // namespace Zorrit
