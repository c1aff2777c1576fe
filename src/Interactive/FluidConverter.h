#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/SharedPtr.h"

#include <array>
#include <vector>

namespace Kestovar
{
class Texture;
}

namespace Ondrel
{

// Decides what fluid the spouts linked to it give. A static converter holds
// one conversion; a dynamic one holds a list, shown as a drum of fluid icons
// behind a mask: a tap swings its handle down, the drum rolls one place and
// the next conversion is in force (1.35 s after the tap).
class FluidConverter : public InteractiveObject
{
public:
    using InteractiveObject::draw;

    struct ConverterConversion
    {
        int mFluidType = OndrelConstants::FT_WATER;
        float mDryness = 0.0f;
    };

    enum ConverterType
    {
        CONVERTER_STATIC = 0,
        CONVERTER_DYNAMIC = 1
    };

    enum AnimState
    {
        ANIM_IDLE = 0,
        ANIM_HANDLE_DOWN = 1,
        ANIM_WOBBLE = 2,
        ANIM_ROLL = 3,
        ANIM_SETTLE = 4
    };

    FluidConverter(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~FluidConverter() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, bool debug, float width) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void _initFinished() override;

    void getCurrentConversion(int& fluidType, float& dryness) const override;
    void getConversionFluids(std::vector<int>& fluids) const override;

    // The icon of a fluid (mud by dryness: only 0 is wet).
    Kestovar::SharedPtr<Kestovar::Texture> _fluidTypeAndDrynessToTexturePtr(int type, float dryness) const;
    void _updateHandleSprite();

    int mConverterType = CONVERTER_STATIC;
    std::vector<ConverterConversion> mConversions;
    int mCurrentConversion = 0;
    std::array<Kestovar::SharedPtr<Kestovar::Texture>, 6> mFluidIcons;
    int mMaskSpriteIndex = 0;
    int mOutlineSpriteIndex = 0;
    int mAnimState = ANIM_IDLE;
    int mHandleSpriteIndex = 0;
    Kestovar::Vector2 mHandleOffset;
    float mHandleAngle = 0.0f;
    float mIconPosition = 0.0f;
    Kestovar::Vector2 mIconScale = Kestovar::Vector2::One;
    float mAnimTime = 0.0f;

private:
    Kestovar::Sprite* _mainSprite(int index) const;
};

} // namespace Ondrel
