#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>

namespace Kestovar
{

// A background with a fill that grows from the left with a value from 0 to
// 1. Display only; reports the value (valFloat1) at the update after a change.
class Widget_ProgressBar : public Widget
{
public:
    enum FillMode : int32_t
    {
        FM_STRETCH = 0, // the whole fill texture squeezed into the filled part
        FM_CUT = 1,     // the filled part shows the matching share of the texture
        FM_REPEAT = 2,  // the texture repeats once per mRepeatStep of value
    };

    Widget_ProgressBar(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_ProgressBar(int id, Vector2 position, Vector2 size, SharedPtr<Texture> background, SharedPtr<Texture> fill,
                       float padding, FillMode mode);
    Widget_ProgressBar& operator=(const Widget_ProgressBar& other) = default;
    ~Widget_ProgressBar() override;

    void setBGTexture(SharedPtr<Texture> texture);
    void setFillTexture(SharedPtr<Texture> texture);
    // Fractions of the size kept free around the fill.
    void setPadding(float left, float right, float top, float bottom);
    // Clamped to 0-1 (not-a-number gives 0).
    void updateValue(float value);

    void draw(SpriteBatch* batch) override;
    bool update(float elapsedSeconds, WidgetActionRet& result) override;

    SharedPtr<Texture> mBGTexture;
    SharedPtr<Texture> mFillTexture;
    Rect mBGTexRect;
    Rect mFillTexRect;
    Vector2 mPaddingOffset;
    Vector2 mValueOffset;
    Vector2 mFillFactor;
    float mValue = 0.0f;
    float mRepeatStep = 0.1f;
    FillMode mFillMode = FM_CUT;
    bool mChanged = false;
    Color mColor = Color::White;

private:
    void _updateValueOffset();
};

} // namespace Kestovar
