#pragma once

#include "Graphics/GUI/Widget.h"

#include <cstdint>

namespace Kestovar
{

// An area that turns up to two fingers into events (valInt1): a finger down,
// drags, taps, releases, and two-finger pinches. valInt2 is the first
// finger's id; (valFloat1, valFloat2) a position or a drag step; a pinch puts
// the change of the fingers' distance in valFloat1.
class Widget_Canvas : public Widget
{
public:
    enum CanvasEvent : int32_t
    {
        CE_NONE = 0,
        CE_FINGER_DOWN = 1,
        CE_DRAG = 2,
        CE_TAP = 3,
        CE_FINGER_UP = 4,
        CE_PINCH = 5,
    };

    Widget_Canvas(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_Canvas& operator=(const Widget_Canvas& other) = default;
    ~Widget_Canvas() override;

    void reset() override;
    // Also advances the press timer of a held first finger.
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;
    bool _releaseFinger(int touchId, FingerInfo* finger);

    FingerInfo* mFirstFinger = nullptr;
    FingerInfo* mSecondFinger = nullptr;
    float mPressTime = 0.0f;
    Vector2 mSavedPosition;
    int32_t mFirstFingerId = 0;
    int32_t mSecondFingerId = 0;
    int32_t mPendingEvent = CE_NONE;
    bool mAcceptsEnteringFingers = true;
    float mTapDuration = 0.25f;
    float mTapDistance = 10.0f;

private:
    bool _takeSlot(int touchId, FingerInfo* finger);
};

// A steering pad: every update reports on which side of its centre the
// first finger is (valFloat1 -1 or 1, 0 without a finger) and how much two
// fingers spread (valFloat2).
class Widget_ClassicControls : public Widget
{
public:
    Widget_ClassicControls(int id, Vector2 position, Vector2 size);
    Widget_ClassicControls& operator=(const Widget_ClassicControls& other) = default;
    ~Widget_ClassicControls() override;

    void reset() override;
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    FingerInfo* mFirstFinger = nullptr;
    FingerInfo* mSecondFinger = nullptr;

private:
    bool _takeSlot(FingerInfo* finger);
    void _dropFinger(FingerInfo* finger);
};

} // namespace Kestovar
