// The collectible: how far it is uncovered, the ghost check against the
// player database, the report when it is found and its fade.

#include "Interactive/Collectible.h"

#include "Interactive/PropertyReader.h"
#include "Math/MathConstants.h"
#include "Progress/PlayerDatabase.h"

#include "GameKit/ObjectSpin.h"

#include "Graphics/Sprite.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::Vector2;

namespace
{

using Kestovar::kDegreesToRadians;

} // namespace

Collectible::Collectible(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, true)
{
    mType = IOT_COLLECTIBLE;
    // Replaces the default rate with a random one, so items do not all turn in step.
    mSpinSpeed = GameKit::randomSpinRate(Kestovar::Random::global());
}

void Collectible::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    // Must be read before the ID, because _ghostCheck picks the table to query by this flag.
    in.readFlagOne("VexleyMode", mVexleyMode);
    if (in.read("CollectibleID", mCollectibleID))
    {
        _ghostCheck();
    }
}

void Collectible::_ghostCheck()
{
    // The table name comes from one of two constants; the ID is bound as a parameter instead of
    // being joined into the text.
    const std::string sql = std::string("SELECT Unlocked FROM ") +
                            (mVexleyMode ? PlayerDatabase::FOOD_INFO : PlayerDatabase::COLLECTIBLE_INFO) +
                            " WHERE ID = ?";
    Kestovar::DatabaseIterator row = PlayerDatabase::rows(sql, {Kestovar::SQLValue(mCollectibleID)});
    // An item with no row, or with a row not marked unlocked, stays a normal item.
    if (!row.next() || !row.getBoolAtIndex(0))
    {
        return;
    }
    for (size_t i = 0; i < 2; ++i)
    {
        if (Kestovar::Sprite* sprite = _backgroundSprite(i))
        {
            sprite->setColor(Color(127, 127, 127, 127));
        }
    }
    // Matches the half-strength colour set above, so a ghost's fade starts from half and does not
    // jump to full brightness first.
    mAlphaBase = 0.5f;
    mGhost = true;
}

Kestovar::Sprite* Collectible::_backgroundSprite(size_t index) const
{
    return index < mBackgroundSprites.size() ? mBackgroundSprites[index].mSprite : nullptr;
}

void Collectible::_initFinished()
{
    if (Kestovar::Sprite* item = _backgroundSprite(1))
    {
        // The pulse scales from this stored value, not from the current scale, so its factor does
        // not build up from update to update.
        mItemBaseScale = item->getLocalScale();
    }
}

void Collectible::setExposed(int state)
{
    // Repeating the current state must not restart mStateTime, or the wiggle would be stuck near
    // its start, nor raise mJustExposed again.
    if (state == mExposed)
    {
        return;
    }
    mExposed = state;
    mStateTime = 0.0f;
    if (state == EXPOSED_FULLY)
    {
        // Only a flag is set here; the report and the start of the fade wait for the next update.
        mJustExposed = true;
    }
}

Vector2 Collectible::getSpriteWorldSize() const
{
    const Kestovar::Sprite* item = _backgroundSprite(1);
    // Uses the world scale, so the result follows any scaling applied to the sprite at the moment.
    return item != nullptr ? item->getCurrentSize() * item->getWorldScale() : Vector2::Zero;
}

void Collectible::particleHasCollided(Fluids*, const ParticleDescription&, int, bool& consume)
{
    // Fluid flows through the item.
    consume = false;
}

void Collectible::update(float dt)
{
    InteractiveObject::update(dt);
    mStateTime += dt;
    Kestovar::Sprite* spinner = _backgroundSprite(0);
    Kestovar::Sprite* item = _backgroundSprite(1);

    // Comes before the step that starts the fade, so progress first advances in the update after
    // the report. The item vanishes at once, while the spinner fades over one second.
    if (mCollectProgress >= 0.0f && !mCollectDone)
    {
        mCollectProgress += dt;
        if (mCollectProgress >= 1.0f)
        {
            if (item != nullptr)
            {
                item->setColor(Color(0, 0, 0, 0));
            }
            mCollectDone = true;
            mRemoveMe = true;
        }
        else
        {
            if (item != nullptr)
            {
                item->setColor(Color(0, 0, 0, 0));
            }
            if (spinner != nullptr)
            {
                // Colour and alpha shrink together. A ghost (base 0.5) at progress 0.25 gets 0.75
                // * 0.5 = 0.375.
                const float c = (1.0f - mCollectProgress) * mAlphaBase;
                spinner->setColor(Color(c, c, c, c));
            }
        }
    }

    if (mJustExposed)
    {
        mJustExposed = false;
        // If the state has changed again since the flag was set, the item is neither reported nor
        // collected.
        if (mExposed == EXPOSED_FULLY)
        {
            if (mStateChangeCallback)
            {
                CollectibleCallbackParameters record;
                record.mObject = this;
                mStateChangeCallback->invoke(&record);
            }
            mCollectProgress = 0.0f;
        }
    }

    // Collecting above works without sprites; the motion below needs both of them.
    if (spinner == nullptr || item == nullptr)
    {
        return;
    }
    if (mCollectProgress < 0.0f)
    {
        if (mExposed == EXPOSED_PARTLY)
        {
            // Swings 8 degrees to either side. At 0.196 seconds the sine's argument is about 1.57,
            // so the item is at its full tilt of about 0.14 radians.
            item->setLocalAngle(8.0f * std::sin(8.0f * mStateTime) * kDegreesToRadians);
        }
        else if (mExposed == EXPOSED_FULLY)
        {
            item->setLocalAngle(0.0f);
            item->setLocalPosition(Vector2::Zero);
            item->setLocalScale(mItemBaseScale * (1.0f + std::max(0.0f, 0.1f * std::sin(8.0f * mStateTime))));
        }
        else
        {
            spinner->setLocalPosition(Vector2::Zero);
            item->setLocalPosition(Vector2::Zero);
        }
    }
    // Outside the branch above, so the spinner keeps turning while it fades.
    spinner->setLocalAngle(spinner->getLocalAngle() + mSpinSpeed);
}

} // namespace Ondrel
