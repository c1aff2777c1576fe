#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

// A ticker: moves one line of text at a time through its box in one of four
// directions and cycles through its lines. A press and release on the box is
// reported as one event (valBool true) at the next update.
class Widget_MovingTextBox : public Widget
{
public:
    enum TextMoveDirection : int32_t
    {
        TMD_LEFT = 0,
        TMD_RIGHT = 1,
        TMD_UP = 2,
        TMD_DOWN = 3,
    };

    struct MovingTextLine
    {
        std::string text;
        Vector2 size;
    };

    // Points per second of a box that is given no speed.
    static constexpr float DEFAULT_SPEED = 30.0f;

    Widget_MovingTextBox(int id, const Vector2& position, const Vector2& size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_MovingTextBox& operator=(const Widget_MovingTextBox& other);
    ~Widget_MovingTextBox() override;

    void setBGTexture(SharedPtr<Texture> texture) { mBGTexture = texture; }
    // Paddings in points.
    void setPadding(float left, float right, float top, float bottom);
    void _updateBorders();
    void _setTextStartingPos();
    void advanceToNextString();
    // Appends a line, measured with the box's font at its text scale (0 x 0
    // without a font); the first line becomes current at its starting place.
    void addLine(const std::string& text);
    void clearLines();
    const MovingTextLine* getCurrentLine() const;

    void draw(SpriteBatch* batch) override;
    void setBaseSize(Vector2 size) override;
    void reset() override { mFingerId = -1; }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    SharedPtr<Texture> mBGTexture;
    Color mBGColor{0, 0, 0, 255};
    Rect mClipRect;
    Vector2 mTextPos;
    std::vector<MovingTextLine> mLines;
    // Index into mLines of the line shown.
    std::size_t mCurrentLine = 0;
    Color mTextColor{0, 0, 0, 255};
    float mPaddingLeft = 0.0f;
    float mPaddingRight = 0.0f;
    float mPaddingTop = 0.0f;
    float mPaddingBottom = 0.0f;
    float mTextScale = 1.0f;
    TextMoveDirection mDirection = TMD_LEFT;
    float mSpeed = DEFAULT_SPEED;
    int32_t mFingerId = -1;
    bool mTouched = false;
};

} // namespace Kestovar
