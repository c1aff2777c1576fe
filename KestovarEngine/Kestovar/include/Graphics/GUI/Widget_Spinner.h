#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

namespace Kestovar
{

// A round knob turned by a finger's motion around its centre. While a finger
// holds it, every update reports the total angle turned (valFloat1, degrees)
// and the speed (valFloat2, degrees per second); it coasts silently after.
class Widget_Spinner : public Widget
{
public:
    Widget_Spinner(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_Spinner& operator=(const Widget_Spinner& other) = default;
    ~Widget_Spinner() override;

    void setTexture(SharedPtr<Texture> texture);
    void _updateFinger();

    void draw(SpriteBatch* batch) override;
    void reset() override { mFinger = nullptr; }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    Color mCircleColor{127, 114, 38, 127};
    SharedPtr<Texture> mTexture;
    Rect mTexRect;
    float mVelocity = 0.0f;
    float mDamping = 0.95f;
    float mTotalAngle = 0.0f;
    float mLastDelta = 0.0f;
    FingerInfo* mFinger = nullptr;

private:
    bool _take(FingerInfo* finger);
    void _release(FingerInfo* finger);
};

// A strip of texture scrolled along the widget's vertical axis, drawn flat or
// bent like a turning cylinder. Reports its offset (valFloat1) and speed
// (valFloat2) while a finger holds it.
class Widget_SlideWheel : public Widget
{
public:
    Widget_SlideWheel(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_SlideWheel& operator=(const Widget_SlideWheel& other) = default;
    ~Widget_SlideWheel() override;

    // Paddings in points.
    void setPadding(float left, float right, float top, float bottom);
    void _updateFinger();

    void draw(SpriteBatch* batch) override;
    void reset() override { mFinger = nullptr; }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    SharedPtr<Texture> mTexture;
    bool mWarp = true;
    float mVelocity = 0.0f;
    float mDamping = 0.95f;
    float mOffset = 0.0f;
    float mFingerDelta = 0.0f;
    float mUVPerUnit = 1.0f;
    Vector2 mUVScale{1.0f, 1.0f};
    Vector2 mPaddingTotal;
    Vector2 mPaddingCentre;
    FingerInfo* mFinger = nullptr;
};

} // namespace Kestovar
