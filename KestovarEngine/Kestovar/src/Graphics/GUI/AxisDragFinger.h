#pragma once

#include "Graphics/GUI/FingerInfo.h"
#include "Utilities/Vector2.h"

#include <cmath>

// The finger handling of the widgets that one finger drags along their own
// vertical axis (the number spinner and the slide wheel). The widget `W`
// holds the finger in mFinger, the finger's last motion along the axis in
// mFingerDelta and its scroll position in mOffset; its _updateFinger calls
// follow.
namespace Kestovar::AxisDragFinger
{

// Adds the held finger's motion since its last position, measured along the
// widget's turned vertical axis, to the offset, and keeps it as the delta.
template <class W>
void follow(W& w)
{
    if (w.mFinger == nullptr)
    {
        return;
    }
    const float a = w._getAngle();
    w.mFingerDelta = Vector2(-std::sin(a), std::cos(a)).dot(w.mFinger->curPos - w.mFinger->lastPos);
    w.mOffset += w.mFingerDelta;
}

// Takes a finger that came down on the widget when none is held; it starts
// with no motion.
template <class W>
bool acceptDown(W& w, FingerInfo* finger)
{
    if (w.mFinger != nullptr)
    {
        return false;
    }
    w.mFinger = finger;
    w.mFingerDelta = 0.0f;
    return true;
}

// Takes a finger that slid onto the widget when none is held.
template <class W>
bool acceptEntered(W& w, FingerInfo* finger)
{
    if (w.mFinger != nullptr)
    {
        return false;
    }
    w.mFinger = finger;
    return true;
}

// The held finger moved or stayed: follow it and keep it.
template <class W>
bool moved(W& w, FingerInfo* finger)
{
    if (finger == w.mFinger)
    {
        w._updateFinger();
    }
    return false;
}

// The held finger lifted or was lost: let it go.
template <class W>
void release(W& w, FingerInfo* finger)
{
    if (finger == w.mFinger)
    {
        w.mFinger = nullptr;
    }
}

// The held finger left the widget: follow its last motion, then let it go.
template <class W>
bool left(W& w, FingerInfo* finger)
{
    if (finger == w.mFinger)
    {
        w._updateFinger();
        w.mFinger = nullptr;
    }
    return true;
}

} // namespace Kestovar::AxisDragFinger
