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

// An on/off switch that flips when a finger goes down on it and reports the
// new state (valBool) at the next update. Writing mOn directly changes the
// look without a report.
class Widget_Toggle : public Widget
{
public:
    Widget_Toggle(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_Toggle& operator=(const Widget_Toggle& other) = default;
    ~Widget_Toggle() override;

    void setTextureOn(SharedPtr<Texture> texture);
    void setTextureOff(SharedPtr<Texture> texture);

    void draw(SpriteBatch* batch) override;
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    SharedPtr<Texture> mTextureOn;
    SharedPtr<Texture> mTextureOff;
    Rect mTexRectOn;
    Rect mTexRectOff;
    std::string mTextOn;
    std::string mTextOff;
    float mTextScale = 1.0f;
    Color mTextColor{0, 0, 0, 255};
    // Where the captions go; a value that is neither draws none.
    enum TextLayout : int32_t
    {
        TL_EITHER_SIDE = 0, // on caption right of the switch, off caption left of it
        TL_STACKED = 1,     // both to the right, on at the top edge, off at the bottom edge
    };
    int32_t mTextLayout = TL_STACKED;
    bool mOn = false;
    bool mChanged = false;
};

} // namespace Kestovar
