// The fluid converter: its conversions, the tap cycle and the icon drum.

#include "Interactive/FluidConverter.h"
#include "Interactive/PropertyReader.h"

#include "Drawing/DrawHelpers.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::SharedPtr;
using Kestovar::Vector2;

namespace
{

constexpr float HALF_PI = 1.570796f;
// The 75 degrees down take 0.5 s at this speed, and the way back up takes 0.25 s.
constexpr float kHandleDownSpeed = 2.6179938f; // 150 degrees per second
constexpr float kHandleUpSpeed = 5.2359877f;   // 300 degrees per second
constexpr float kHandleDown = -1.3089969f;     // -75 degrees
constexpr int kTapSoundGroup = 170;
constexpr int kRollSoundGroup = 171;

// The order is fixed by _fluidTypeAndDrynessToTexturePtr(), which picks a slot by number. Mud has
// two entries, wet before dry, so the fluids after it sit one slot higher than their type.
constexpr const char* kIconFiles[] = {
    "/Textures/Convert_Icon_Standalone_Steam.png",  "/Textures/Convert_Icon_Standalone_Water.png",
    "/Textures/Convert_Icon_Standalone_MudWet.png", "/Textures/Convert_Icon_Standalone_MudDry.png",
    "/Textures/Convert_Icon_Standalone_Poison.png", "/Textures/Convert_Icon_Standalone_Ooze.png",
};

// sin(w t - pi/2), the shape of every phase of the roll.
float wave(float omega, float t)
{
    // Starts at -1 for t = 0 and reaches 1 at t = pi / omega. Each phase picks omega so that this
    // falls on its end or, put the other way, lasts pi / omega seconds.
    return std::sin(omega * t - HALF_PI);
}

} // namespace

FluidConverter::FluidConverter(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, false, false)
{
    mType = IOT_FLUID_CONVERTER;
    Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
    for (size_t i = 0; i < mFluidIcons.size(); ++i)
    {
        mFluidIcons[i] = textures->getTexture(kIconFiles[i], SharedPtr<Kestovar::Callback>(),
                                              Kestovar::FileManager::PLATFORM_TAGGED, false);
    }
}

// Defined here, where the texture type held by the icon pointers is complete; the header only
// declares it.
FluidConverter::~FluidConverter() = default;

void FluidConverter::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (fluid converter \"" + getName() + "\")");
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
        // A single type replaces the list with one entry. If numbered keys are present too, they
        // win, since they are read afterwards.
        mConversions.assign(1, ConverterConversion{int(stringToFluidType(text)), stringToDryness(text)});
    }
    if (properties.keyExists("FluidType0"))
    {
        // A numbered list replaces the whole earlier list, also in the
        // properties kept for the editor.
        for (int n = 0; mProperties.keyExists("FluidType" + std::to_string(n)); ++n)
        {
            // Old keys must go first: if a list of four were replaced by one of two, numbers 2 and
            // 3 would otherwise stay behind in mProperties.
            mProperties.removeValueForKey("FluidType" + std::to_string(n));
        }
        mConversions.clear();
        // Numbering has to run on from 0 without a gap, because reading ends at the first missing
        // key.
        for (int n = 0; properties.keyExists("FluidType" + std::to_string(n)); ++n)
        {
            const std::string key = "FluidType" + std::to_string(n);
            in.read(key, text);
            mConversions.push_back(ConverterConversion{int(stringToFluidType(text)), stringToDryness(text)});
            mProperties.setValueForKey(key, Kestovar::Property(text));
        }
    }
    in.read("HandleSpriteIndex", mHandleSpriteIndex);
    in.read("MaskSpriteIndex", mMaskSpriteIndex);
    in.read("OutlineSpriteIndex", mOutlineSpriteIndex);
    mCurrentConversion = 0;
    if (in.read("StartingFluidType", text))
    {
        const int type = int(stringToFluidType(text));
        const float dryness = stringToDryness(text);
        for (size_t i = 0; i < mConversions.size(); ++i)
        {
            // Comparing floats exactly works here because both values come from stringToDryness().
            // The first match counts, and with no match the converter starts at entry 0.
            if (mConversions[i].mFluidType == type && mConversions[i].mDryness == dryness)
            {
                mCurrentConversion = int(i);
                break;
            }
        }
    }
    if (mConversions.empty())
    {
        // Guarantees at least one entry, the default water one, for the code that follows.
        mConversions.push_back(ConverterConversion{});
    }
    // At rest the icon position equals the current index, which draw() shows as an icon in the
    // centre of the mask.
    mIconPosition = float(mCurrentConversion);
}

void FluidConverter::getCurrentConversion(int& fluidType, float& dryness) const
{
    if (mConversions.empty())
    {
        fluidType = FT_WATER;
        dryness = 0.0f;
        return;
    }
    // The remainder keeps the index inside the list. While the drum is rolling this still returns
    // the old conversion, as the index moves on only when ANIM_SETTLE ends.
    const ConverterConversion& current = mConversions[size_t(mCurrentConversion) % mConversions.size()];
    fluidType = current.mFluidType;
    dryness = current.mDryness;
}

void FluidConverter::getConversionFluids(std::vector<int>& fluids) const
{
    fluids.clear();
    for (const ConverterConversion& conversion : mConversions)
    {
        // Lists the fluid of every entry in order, so a type that appears twice, such as wet and
        // dry mud, is given twice.
        fluids.push_back(conversion.mFluidType);
    }
    if (fluids.empty())
    {
        fluids.push_back(FT_WATER);
    }
}

void FluidConverter::_initFinished()
{
    if (const Kestovar::Sprite* handle = _mainSprite(mHandleSpriteIndex))
    {
        // The rest position is taken once, and _updateHandleSprite() turns it afresh each time, so
        // rounding errors do not build up.
        mHandleOffset = handle->getLocalPosition();
    }
    mHandleAngle = 0.0f;
}

void FluidConverter::handleTouchDown(const Vector2&)
{
    // Taps during the animation are ignored, so one roll always moves the drum by one place.
    if (mConverterType == CONVERTER_DYNAMIC && mAnimState == ANIM_IDLE)
    {
        mAnimState = ANIM_HANDLE_DOWN;
        Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(kTapSoundGroup, 1.0f, 1.0f);
    }
}

void FluidConverter::update(float dt)
{
    InteractiveObject::update(dt);
    // The index does not change until the last phase ends, so every icon position below is an
    // offset from this fixed value.
    const float current = float(mCurrentConversion);
    bool springBack = true;
    switch (mAnimState)
    {
        case ANIM_HANDLE_DOWN:
            mHandleAngle -= kHandleDownSpeed * dt;
            if (mHandleAngle <= kHandleDown)
            {
                // The handle starts to rise in this same update, because springBack is still true;
                // it returns while the drum wobbles.
                mAnimState = ANIM_WOBBLE;
                mAnimTime = 0.0f;
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(kRollSoundGroup, 1.0f, 1.0f);
            }
            else
            {
                springBack = false;
            }
            break;
        case ANIM_WOBBLE: {
            mAnimTime += dt;
            // Over 0.3 s the wave goes from -1 to 1. The icon thereby backs off from 0 to -0.075
            // places, and its scale goes from (1, 1) to (1.2, 0.83), which is where the roll takes
            // over.
            const float s = wave(10.471975f, mAnimTime);
            mIconPosition = current + (-0.0375f - 0.0375f * s);
            mIconScale = Vector2(1.1f + 0.1f * s, 0.915f - 0.085f * s);
            if (mAnimTime >= 0.3f)
            {
                // The time beyond the phase's end is carried into the next one, so the total
                // length does not depend on the frame rate.
                mAnimTime -= 0.3f;
                mAnimState = ANIM_ROLL;
            }
            break;
        }
        case ANIM_ROLL: {
            mAnimTime += dt;
            const float omega = 7.853982f;
            const float s = wave(omega, mAnimTime);
            // Runs from -0.075 to 1.1 places in 0.4 s, a little past the next icon.
            mIconPosition = current + 0.5125f + 0.5875f * s;
            // The first 0.2 s stretch the icon from (1.2, 0.83) to (0.29, 3.5), and the second 0.2
            // s squash it to (1.25, 0.8). Both formulas give (0.29, 3.5) at the middle, so there
            // is no jump.
            if (2.5f * mAnimTime <= 0.5f)
            {
                const float c = 1.0f - std::cos(omega * mAnimTime);
                mIconScale = Vector2(1.2f - 0.91f * c, 0.83f + 2.67f * c);
            }
            else
            {
                const float r = wave(omega, mAnimTime);
                mIconScale = Vector2(0.29f + 0.96f * r, 3.5f - 2.7f * r);
            }
            if (mAnimTime >= 0.4f)
            {
                mAnimTime -= 0.4f;
                mAnimState = ANIM_SETTLE;
            }
            break;
        }
        case ANIM_SETTLE: {
            mAnimTime += dt;
            const float s = wave(20.94395f, mAnimTime);
            // Comes back from 1.1 to exactly 1 place in 0.15 s, while the scale returns from
            // (1.25, 0.8) to (1, 1).
            mIconPosition = current + 1.05f - 0.05f * s;
            mIconScale = Vector2(1.125f - 0.125f * s, 0.9f + 0.1f * s);
            if (mAnimTime >= 0.15f)
            {
                mIconScale = Vector2::One;
                mAnimTime = 0.0f;
                mAnimState = ANIM_IDLE;
                const int count = std::max(1, int(mConversions.size()));
                mCurrentConversion = (mCurrentConversion + 1) % count;
                // The index and the position must change together. With three entries, going from
                // 2 to 0 takes the position from about 3 to 0, yet the offset that draw() uses
                // stays near 0 and the picture does not jump.
                mIconPosition = float(mCurrentConversion);
            }
            break;
        }
        default: break;
    }
    if (springBack && mHandleAngle < 0.0f)
    {
        mHandleAngle += kHandleUpSpeed * dt;
    }
    // Cuts off the overshoot of a long step at both ends; in particular the handle stops at
    // exactly 0 after springing back.
    mHandleAngle = std::clamp(mHandleAngle, -HALF_PI, 0.0f);
    _updateHandleSprite();
}

void FluidConverter::_updateHandleSprite()
{
    Kestovar::Sprite* handle = _mainSprite(mHandleSpriteIndex);
    if (handle == nullptr)
    {
        return;
    }
    const float c = std::cos(mHandleAngle);
    const float s = std::sin(mHandleAngle);
    // Turns the handle about the object's origin, not about its own centre: an offset of (2, 0) at
    // -75 degrees becomes about (0.52, -1.93).
    handle->setLocalPosition(
        Vector2(mHandleOffset.x * c - mHandleOffset.y * s, mHandleOffset.x * s + mHandleOffset.y * c));
    handle->setLocalAngle(mHandleAngle);
}

SharedPtr<Kestovar::Texture> FluidConverter::_fluidTypeAndDrynessToTexturePtr(int type, float dryness) const
{
    // Slot 1, water, is also the icon for a type outside the known range.
    size_t slot = 1;
    if (type == FT_STEAM || type == FT_WATER)
    {
        slot = size_t(type);
    }
    else if (type == FT_MUD)
    {
        // Only a dryness of exactly 0 counts as wet; 0.01 already shows the dry icon.
        slot = dryness == 0.0f ? 2 : 3;
    }
    else if (type > FT_MUD && type < NUM_FLUID_TYPES)
    {
        slot = size_t(type) + 1;
    }
    return mFluidIcons[slot];
}

void FluidConverter::draw(Kestovar::SpriteBatch* batch, bool, float)
{
    if (mConverterType != CONVERTER_DYNAMIC)
    {
        InteractiveObject::draw(batch, false, 0.2f);
        return;
    }
    if (Kestovar::Sprite* handle = _mainSprite(mHandleSpriteIndex))
    {
        handle->draw(batch);
    }
    batch->flush();
    batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    const int count = std::max(1, int(mConversions.size()));
    const float current = float(mCurrentConversion);
    const float f = mIconPosition - current;
    // Only one icon is drawn at a time, and it is swapped half way. With three entries, index 2
    // and an offset of 0.7, k is 1 and entry 0 is shown.
    const int k = f < 0.5f ? 0 : 1;
    const int shown = (mCurrentConversion + k) % count;
    int type = FT_WATER;
    float dryness = 0.0f;
    if (!mConversions.empty())
    {
        type = mConversions[size_t(shown)].mFluidType;
        dryness = mConversions[size_t(shown)].mDryness;
    }
    // The rectangle is centred on 0.5 and shrinks as the scale grows. The vertical shift is -0.725
    // at an offset of 0.4 and about 0.54 at 0.7; at the swap it goes from -0.906 to 0.906, so the
    // next icon enters from the side opposite to the one the old icon left by.
    const Kestovar::Rect rect(0.5f - 0.453125f / mIconScale.x,
                              0.5f - 0.453125f / mIconScale.y + (current - mIconPosition + float(k)) * 1.8125f,
                              0.90625f / mIconScale.x, 0.90625f / mIconScale.y);
    if (Kestovar::Sprite* mask = _mainSprite(mMaskSpriteIndex))
    {
        drawMasked(mask, _fluidTypeAndDrynessToTexturePtr(type, dryness), rect, Kestovar::Color::White);
    }
    if (Kestovar::Sprite* outline = _mainSprite(mOutlineSpriteIndex))
    {
        // Drawn after the masked icon, so that the frame covers its edge.
        outline->draw(batch);
    }
}

Kestovar::Sprite* FluidConverter::_mainSprite(int index) const
{
    // An index that names no sprite gives null, which the callers take to mean that the part is
    // absent.
    return index >= 0 && size_t(index) < mSprites.size() ? mSprites[size_t(index)].mSprite : nullptr;
}

} // namespace Ondrel
