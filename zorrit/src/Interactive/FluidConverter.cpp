// The fluid converter: its output list, the tap that cycles it, the handle's
// swing and the signs.

#include "Interactive/FluidConverter.h"

#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorrit
{

using Kestovar::Vector2;

namespace
{

// The handle swings down to -90 degrees; at -75 the sign plays out.
constexpr float kHandleLowest = -1.5707964f;
constexpr float kHandleSignAngle = -1.3089969f;

} // namespace

FluidConverter::FluidConverter(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_FLUID_CONVERTER;
    // The signs are handed this same shared callback in _initFinished(), so it may outlive the
    // converter; the destructor detaches it so that a late sprite event does not reach a destroyed
    // object.
    mAnimationCallback = Kestovar::SharedPtr<GameKit::DetachableCallback<FluidConverter>>(
        new GameKit::DetachableCallback<FluidConverter>(this, &FluidConverter::_animationEvent));
}

FluidConverter::~FluidConverter()
{
    mAnimationCallback->detach();
}

// An index outside the sprite list, such as the -1 that marks a fluid without a sign, gives null,
// and callers test for that instead of checking the range themselves.
Kestovar::Sprite* FluidConverter::_sprite(int index) const
{
    return index >= 0 && size_t(index) < mForegroundSprites.size() ? mForegroundSprites[size_t(index)].mSprite
                                                                   : nullptr;
}

void FluidConverter::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName);
    std::string text;
    if (in.read("ConverterType", text))
    {
        const std::string lower = Kestovar::StringHelper::toLower(text);
        if (lower == "static")
        {
            mConverterType = CONVERTER_STATIC;
        }
        else if (lower == "dynamic")
        {
            mConverterType = CONVERTER_DYNAMIC;
            mInteractive = true;
        }
    }
    if (in.read("FluidType", text))
    {
        // The plain key replaces the whole list with a single entry.
        mFluidTypes.assign(1, ZC::stringToFluidType(text));
    }
    // A numbered list beats the plain key.
    if (in.has("FluidType0"))
    {
        mFluidTypes.clear();
        // Reading stops at the first missing number: with FluidType0, FluidType1 and FluidType3
        // given, the list has two entries.
        for (int i = 0; in.read("FluidType" + std::to_string(i), text); ++i)
        {
            mFluidTypes.push_back(ZC::stringToFluidType(text));
        }
        // The merged store holds exactly the new list.
        for (int i = 0; mProperties.keyExists("FluidType" + std::to_string(i)); ++i)
        {
            // Old keys are removed before the new ones are written. If a list of three were
            // replaced by one of two, FluidType2 would otherwise stay behind in the store.
            mProperties.removeValueForKey("FluidType" + std::to_string(i));
        }
        // Indexed by the fluid type itself, so the order of the names has to follow the values of
        // the ZC fluid types.
        static const char* const kNames[ZC::NUM_FLUID_TYPES] = {"steam", "water", "blackooze"};
        for (size_t i = 0; i < mFluidTypes.size(); ++i)
        {
            mProperties.setValueForKey("FluidType" + std::to_string(i), std::string(kNames[mFluidTypes[i]]));
        }
    }
    in.read("SpriteIndexWater", mFluidSpriteIndices[ZC::FT_WATER]);
    in.read("SpriteIndexSteam", mFluidSpriteIndices[ZC::FT_STEAM]);
    in.read("SpriteIndexBlackOoze", mFluidSpriteIndices[ZC::FT_BLACK_OOZE]);
    in.read("HandleSpriteIndex", mHandleSpriteIndex);
    // Each call starts again from the first entry. A starting fluid that is in the list moves the
    // index to it, so steam in a list of water and steam gives 1; one that is not in the list
    // leaves 0.
    mCurrentFluidIndex = 0;
    if (in.read("StartingFluidType", text))
    {
        const int start = ZC::stringToFluidType(text);
        const auto found = std::find(mFluidTypes.begin(), mFluidTypes.end(), start);
        if (found != mFluidTypes.end())
        {
            mCurrentFluidIndex = int(found - mFluidTypes.begin());
        }
    }
    // Guarantees at least one entry after the properties are read, and index 0 from above is then
    // valid for it.
    if (mFluidTypes.empty())
    {
        mFluidTypes.push_back(ZC::FT_WATER);
    }
}

int FluidConverter::currentFluidType() const
{
    if (mFluidTypes.empty())
    {
        return ZC::FT_WATER;
    }
    return mFluidTypes[size_t(std::clamp(mCurrentFluidIndex, 0, int(mFluidTypes.size()) - 1))];
}

void FluidConverter::handleTouchDown(const Vector2&)
{
    // Taps count only while idle. During the swing and both sign animations they are ignored,
    // until the end of "IN" makes the converter idle again.
    if (mConverterType == CONVERTER_DYNAMIC && mConverterState == STATE_IDLE)
    {
        mConverterState = STATE_TURNING_DOWN;
    }
}

void FluidConverter::update(float dt)
{
    InteractiveObject::update(dt);
    if (mConverterState == STATE_TURNING_DOWN || mConverterState == STATE_RETURNING)
    {
        const float k = mConverterState == STATE_TURNING_DOWN ? -1.0f : 2.0f;
        // The handle falls at 150 degrees a second and rises at 300. From rest it reaches the sign
        // angle of 75 degrees after 0.5 s, and the way back takes about 0.25 s.
        mHandleAngle += dt * 150.0f * k * Kestovar::kDegreesToRadians;
        if (mHandleAngle <= kHandleSignAngle)
        {
            if (Kestovar::Sprite* sign = _sprite(mFluidSpriteIndices[currentFluidType()]))
            {
                sign->playAnimation("OUT");
                mConverterState = STATE_RETURNING;
            }
        }
        // The lower bound catches a long frame that overshoots; the upper one holds the handle at
        // rest while "OUT" is still playing.
        mHandleAngle = std::clamp(mHandleAngle, kHandleLowest, 0.0f);
    }
    else
    {
        // Once "OUT" has finished the state is no longer returning, so a handle that is not back
        // yet goes to rest at once.
        mHandleAngle = 0.0f;
    }
    _updateHandleSprite();
}

void FluidConverter::_updateHandleSprite()
{
    Kestovar::Sprite* handle = _sprite(mHandleSpriteIndex);
    if (handle == nullptr)
    {
        return;
    }
    const float c = std::cos(mHandleAngle);
    const float s = std::sin(mHandleAngle);
    const Vector2& b = mHandleBaseOffset;
    // Turns the stored rest offset about the parent's origin, so the handle moves on an arc as
    // well as tilting. An offset of (0, 10) at -90 degrees becomes (10, 0). Starting from the rest
    // offset each time keeps rounding errors from adding up.
    handle->setLocalPosition(Vector2(b.x * c - b.y * s, b.x * s + b.y * c));
    handle->setLocalAngle(mHandleAngle);
}

// Moves the current index by delta and shows the sign that belongs to it. A delta of 0 only shows
// the current sign, which is how _initFinished() sets up the first one.
void FluidConverter::_updateFluidSprite(int delta)
{
    if (delta != 0 && !mFluidTypes.empty())
    {
        mCurrentFluidIndex += delta;
        // Passing an end lands on the other end, whatever the size of the step: in a list of
        // three, index 2 plus 1 gives 0, and index 0 minus 1 gives 2.
        if (mCurrentFluidIndex >= int(mFluidTypes.size()))
        {
            mCurrentFluidIndex = 0;
        }
        else if (mCurrentFluidIndex < 0)
        {
            mCurrentFluidIndex = int(mFluidTypes.size()) - 1;
        }
    }
    const int current = currentFluidType();
    for (int t = 0; t < ZC::NUM_FLUID_TYPES; ++t)
    {
        Kestovar::Sprite* sign = _sprite(mFluidSpriteIndices[t]);
        if (sign == nullptr)
        {
            continue;
        }
        if (t == current)
        {
            sign->setVisible(true);
            sign->playAnimation("IN");
        }
        else
        {
            sign->setVisible(false);
        }
        // Blocks taps until "IN" has finished. It is set only when a sign sprite is found, so a
        // converter without signs stays idle after loading.
        mConverterState = STATE_SHOWING;
    }
}

// Drives the second half of the cycle: the end of "OUT" advances to the next fluid and starts its
// "IN", and the end of that returns to idle. The params must point to Sprite::EventParameters, as
// the cast does not check it.
void FluidConverter::_animationEvent(void* params)
{
    auto* event = static_cast<Kestovar::Sprite::EventParameters*>(params);
    if (event->eventType != ANIMATION_FINISHED || !event->animation)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    if (name == "OUT")
    {
        _updateFluidSprite(1);
    }
    else if (name == "IN")
    {
        mConverterState = STATE_IDLE;
    }
}

void FluidConverter::_initFinished()
{
    for (int t = 0; t < ZC::NUM_FLUID_TYPES; ++t)
    {
        if (Kestovar::Sprite* sign = _sprite(mFluidSpriteIndices[t]))
        {
            sign->setEventCallback(Kestovar::static_pointer_cast<Kestovar::Callback>(mAnimationCallback));
        }
    }
    // Comes after the callbacks are set, because this starts the first "IN" and its end event is
    // what makes the converter idle.
    _updateFluidSprite(0);
    if (Kestovar::Sprite* handle = _sprite(mHandleSpriteIndex))
    {
        // The rest position is taken before any swing has moved the handle; _updateHandleSprite()
        // rotates from it in every frame.
        mHandleBaseOffset = handle->getLocalPosition();
    }
    mHandleAngle = 0.0f;
}

} // namespace Zorrit
