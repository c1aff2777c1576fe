#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>
#include <string>

namespace Kestovar
{

// A line (or block of lines) of text drawn with a bitmap font inside the
// widget's box, aligned with paddings and shrunk to fit, over an optional
// tinted, tiled and scrolling background. Never takes a finger.
//
// Settings are public: write them, then call _setTextTopLeft (and
// _setTextScale where the fit must be redone).
class Widget_Label : public Widget
{
public:
    enum VAlign : int32_t
    {
        VA_TOP = 0,
        VA_CENTER = 1,
        VA_BOTTOM = 2,
    };
    enum HAlign : int32_t
    {
        HA_LEFT = 0,
        HA_CENTER = 1,
        HA_RIGHT = 2,
    };

    // Uses the "normal" font directly (the font name stays empty).
    Widget_Label(int id, const Vector2& position, const Vector2& size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_Label(int id, const Vector2& position, const Vector2& size, SharedPtr<Texture> background);
    // Padding is a fraction of the size: left and right of the width, top and
    // bottom of the height.
    Widget_Label(int id, const Vector2& position, const Vector2& size, SharedPtr<Texture> background,
                 const std::string& text, const std::string& fontName, float padding, VAlign vAlign, HAlign hAlign);
    // Paddings in the order right, left, top, bottom (fractions).
    Widget_Label(int id, const Vector2& position, const Vector2& size, SharedPtr<Texture> background,
                 const std::string& text, const std::string& fontName, float paddingRight, float paddingLeft,
                 float paddingTop, float paddingBottom, VAlign vAlign, HAlign hAlign);
    Widget_Label(const Widget_Label& other) = default;
    Widget_Label& operator=(const Widget_Label& other) = default;
    ~Widget_Label() override;

    void init();
    void setText(const std::string& text);
    const std::string& getText() const { return mText; }

    void _setTextScale();
    void _setTextTopLeft();

    // Fractions of the size; refits and places the text.
    void setPadding(float left, float right, float top, float bottom);
    // Fractions of the base size times the world scale; no refit.
    void setTextEdgePaddingPercentSize(float fraction);
    void setTextEdgePaddingPercentSize(float left, float right, float top, float bottom);

    void setBGTexture(SharedPtr<Texture> texture);
    void _applyTile();
    void setTile(const Vector2& tiles);
    // The y count follows from the x count so that tiles keep the aspect.
    void setTile(const Vector2& tiles, float aspect);
    void setTileOffset(const Vector2& offset);
    void setTileAnimation(const Vector2& perUpdate) { mTileAnimation = perUpdate; }
    // Writes the background's rectangle and sizes to standard output.
    Vector2 getTileOffsetBySize();

    void draw(SpriteBatch* batch) override;
    void setBaseSize(Vector2 size) override;
    void reloadFont() override;
    bool update(float elapsedSeconds, WidgetActionRet& result) override;

    Vector2 mTextTopLeft;
    Vector2 mTextSize;
    SharedPtr<Texture> mBGTexture;
    Rect mBGTexRect;
    Vector2 mTile{1.0f, 1.0f};
    Vector2 mTileAnimation;
    Color mBGColor = Color::White;
    Color mTextColor = Color::Black;
    float mPaddingLeft = 0.0f;
    float mPaddingRight = 0.0f;
    float mPaddingTop = 0.0f;
    float mPaddingBottom = 0.0f;
    float mTextScale = 1.0f;
    float mCurrentTextScale = 1.0f;
    VAlign mVAlign = VA_CENTER;
    HAlign mHAlign = HA_CENTER;
    std::string mText;

private:
    void _measureAndPlace();
};

} // namespace Kestovar
