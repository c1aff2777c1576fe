// The collectible: exposure, the ghost check against the sibling database,
// the report when it is found, the fade and the glow's motion.

#include "Interactive/Collectible.h"

#include "Progress/SiblingDatabase.h"

#include "GameKit/ObjectSpin.h"
#include "GameKit/PlayerRows.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using Kestovar::Color;
using Kestovar::Vector2;

// Both colours keep their four channels equal, so tinting a sprite scales its colour and its
// opacity together; the fade in update() builds its colours the same way.
const Color Collectible::NORMAL_COLOR(255, 255, 255, 255);
const Color Collectible::GHOST_COLOR(127, 127, 127, 127);

Collectible::Collectible(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, true)
{
    mType = IOT_COLLECTIBLE;
    mSpinRate = GameKit::randomSpinRate(Kestovar::Random::global());
}

Kestovar::Sprite* Collectible::_sprite(size_t index) const
{
    return index < mBackgroundSprites.size() ? mBackgroundSprites[index].mSprite : nullptr;
}

void Collectible::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    // The ghost check needs the id, so it runs only once the id has been read. An item without an
    // id is not looked up and stays normal.
    if (in.read("CollectibleID", mCollectibleID) && _foundBefore())
    {
        turnToGhost();
    }
}

bool Collectible::_foundBefore() const
{
    // The id comes from level data, which may be downloaded: it travels as
    // a bound value, never as SQL text.
    const std::string sql = std::string("SELECT ") + ZC::COLLECTIBLE_INFO_COLUMNS[1] + " FROM " +
                            SiblingDatabase::COLLECTIBLE_INFO + " WHERE " + ZC::COLLECTIBLE_INFO_COLUMNS[6] + "=?";
    // The query selects a single column, which is why the result is read at index 0 whatever that
    // column's place in COLLECTIBLE_INFO_COLUMNS.
    Kestovar::DatabaseIterator row =
        GameKit::PlayerRows::rows(SiblingDatabase::KEY, sql, {Kestovar::SQLValue(mCollectibleID)});
    // An item with no row in the database counts as not found before, the same as a row whose flag
    // is false.
    return row.next() && row.getBoolAtIndex(0);
}

void Collectible::turnToGhost()
{
    mColor = GHOST_COLOR;
    for (size_t i = 0; i < 2; ++i)
    {
        if (Kestovar::Sprite* sprite = _sprite(i))
        {
            sprite->setColor(GHOST_COLOR);
        }
    }
    // The fade multiplies by this value, so a collected ghost starts to fade from its own half
    // opacity instead of jumping to full brightness.
    mFadeAlpha = 0.5f;
    mGhost = true;
}

void Collectible::_initFinished()
{
    if (Kestovar::Sprite* glow = _sprite(1))
    {
        mGlowBaseScale = glow->getLocalScale();
    }
}

void Collectible::setExposed(int state)
{
    // Reporting the same state again must change nothing: it would otherwise restart mStateTime,
    // and with it the wobble, and ask for the collection again.
    if (state == mExposedState)
    {
        return;
    }
    mExposedState = state;
    mStateTime = 0.0f;
    if (state == EXPOSED_FULLY)
    {
        // Only a request is stored here. update() acts on it, so the callback runs from the item's
        // own step and not from inside the caller that changed the exposure.
        mRevealPending = true;
    }
}

Vector2 Collectible::getSpriteWorldSize() const
{
    const Kestovar::Sprite* glow = _sprite(1);
    return glow != nullptr ? glow->getCurrentSize() * glow->getWorldScale() : Vector2::Zero;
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
    Kestovar::Sprite* body = _sprite(0);
    Kestovar::Sprite* glow = _sprite(1);

    // A negative mCollectFade means not collected; from 0 upwards it is the seconds spent fading.
    // mCollectDone keeps the block from running again after the removal mark is set.
    if (mCollectFade >= 0.0f && !mCollectDone)
    {
        mCollectFade += dt;
        if (glow != nullptr)
        {
            glow->setColor(Color(0, 0, 0, 0));
        }
        if (mCollectFade >= 1.0f)
        {
            mCollectDone = true;
            mMarkedForRemoval = true;
        }
        else if (body != nullptr)
        {
            // Halfway through, at 0.5, a normal item gets int(0.5 * 1.0 * 255) = 127 in each
            // channel and a ghost int(0.5 * 0.5 * 255) = 63.
            const int a = std::clamp(int((1.0f - mCollectFade) * mFadeAlpha * 255.0f), 0, 255);
            body->setColor(Color(a, a, a, a));
        }
    }

    if (mRevealPending)
    {
        mRevealPending = false;
        // Covered again since it was uncovered: not collected.
        if (mExposedState == EXPOSED_FULLY)
        {
            if (mStateChangeCallback)
            {
                // The record lives on the stack, so a receiver may use the pointer only during the
                // call and must copy what it wants to keep.
                CollectedParameters record{this};
                mStateChangeCallback->invoke(&record);
            }
            // This comes after the fade block above, so the first dt is added in the next update
            // and the fade does not lose a step.
            mCollectFade = 0.0f;
        }
    }

    // The check stands below the collection code on purpose: an item lacking a sprite is still
    // reported and removed, and only its motion is skipped.
    if (body == nullptr || glow == nullptr)
    {
        return;
    }
    if (mCollectFade < 0.0f)
    {
        if (mExposedState == EXPOSED_PARTLY)
        {
            // The glow swings up to 8 degrees to either side, one full swing taking 2 * pi / 8,
            // about 0.79 seconds.
            glow->setLocalAngle(8.0f * std::sin(8.0f * mStateTime) * Kestovar::kDegreesToRadians);
        }
        else if (mExposedState == EXPOSED_FULLY)
        {
            glow->setLocalAngle(0.0f);
            glow->setLocalPosition(Vector2::Zero);
            glow->setLocalScale(mGlowBaseScale * (1.0f + std::clamp(0.1f * std::sin(8.0f * mStateTime), 0.0f, 1.0f)));
        }
        else
        {
            body->setLocalPosition(Vector2::Zero);
            glow->setLocalPosition(Vector2::Zero);
        }
    }
    body->setLocalAngle(body->getLocalAngle() + mSpinRate);
}

} // namespace Zorrit
