#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"

#include <cstdint>

namespace Kestovar
{

class Widget_ScrollableSet;

// A handle dragged along a track, giving a value between mMinValue and
// mMaxValue cut to whole mSlideStep steps. Reports the value (valFloat1) at
// every update in which the handle moved, and drives a linked paged set.
class Widget_Slider : public Widget
{
public:
    // Most step marks a slider draws.
    static constexpr int32_t MAX_STEP_MARKS = 1000;

    Widget_Slider(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_Slider& operator=(const Widget_Slider& other) = default;
    ~Widget_Slider() override;

    void init();
    void setHandleSize(Vector2 size);
    void setStepSize(Vector2 size) { mStepSize = size; }
    float getValue() const;
    // The handle jumps to the value; no event follows.
    void setValue(float value);
    // Where the handle is drawn: the value mapped back onto the track.
    float getDisplayedFraction() const;
    void linkScrollSet(Widget_ScrollableSet* set) { mLinkedSet = set; }
    // Highlights one step (a page of a linked set) with a tinted mark; -1
    // for none.
    void setMarker(int32_t index, const Color& colour)
    {
        mMarkerIndex = index;
        mMarkerColor = colour;
    }
    // Recounts the step marks after the range or the step changed.
    void _updateStepCount();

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
    void widgetDestroyed(Widget* widget) override;

    FingerInfo* mFinger = nullptr;
    SharedPtr<Texture> mBGTexture;
    SharedPtr<Texture> mHandleTexture;
    SharedPtr<Texture> mStepTexture;
    SharedPtr<Texture> mLineTexture;
    Vector2 mHandleSize;
    Vector2 mTrackSize;
    Vector2 mStepSize{1.0f, 1.0f};
    Vector2 mGrabOffset;
    float mMinValue = 0.0f;
    float mMaxValue = 1.0f;
    float mSlideStep = 0.001f;
    float mFraction = 0.0f;
    bool mChanged = false;
    float mHandleAngle = 0.0f;
    bool mShowSteps = false;
    int32_t mStepCount = 0;
    Widget_ScrollableSet* mLinkedSet = nullptr;
    // The highlighted step and its tint; drawn when the index is a step
    // (0 to mStepCount).
    int32_t mMarkerIndex = -1;
    Color mMarkerColor = Color::White;

private:
    void _setValue();
    Vector2 _handleCentre() const;
};

} // namespace Kestovar
