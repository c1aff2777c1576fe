// The play screen's camera: the conversions between screen points and world
// units, the scroll slider, the pull-back into the level, the timed focus on
// a point or on the character, the character button and the tilt.

#include "Screens/Screen_WaterTest.h"

#include "GameKit/PlayView.h"

#include "Progress/GameSettings.h"
#include "World/World.h"

#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Slider.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace OndrelConstants;

// Uses the camera's position and size of this moment, as screenToWorld does. A stored result is
// out of date once the camera moves or zooms, so HUD parts tied to the world must be placed again.
Vector2 Screen_WaterTest::worldToScreen(const Vector2& world) const
{
    return GameKit::worldToScreen(world, mCamera->getPosition(), mCamera->getSize(), ScreenCoord::sScreenSize);
}

Vector2 Screen_WaterTest::screenToWorld(const Vector2& point) const
{
    return GameKit::screenToWorld(point, mCamera->getPosition(), mCamera->getSize(), ScreenCoord::sScreenSize);
}

// Works in two ways. With glideOnly the camera travels from where it is to the target within
// `duration` and stays there. Otherwise it jumps to the target, waits for `hold` and takes
// `duration` to return to mCameraPos and mCameraSize, so these two must already be the level's
// final view. `linear` does not apply to the return.
void Screen_WaterTest::_focusOnPosition(const Vector2& target, float zoom, float duration, float hold, bool glideOnly,
                                        bool linear)
{
    // The factor scales the visible area: 0.5 shows half the width and height, so things look
    // twice as large.
    const Vector2 size = mCameraSize * zoom;
    Vector2 centre = target;
    if (mWorld)
    {
        // One side only per axis: a view larger than the level keeps its
        // left (bottom) edge on the level's.
        centre = GameKit::keepViewInLevel(centre, size, mWorld->mLevelBounds);
    }
    mCameraController->clearQueue();
    if (glideOnly)
    {
        mCameraController->queueMovement(centre, size, duration, 0.0f, 0.0f, linear);
        // While this is set, _touchesToWorld does not let a finger cut the glide short.
        mFocusQueued = true;
        return;
    }
    mCameraController->setMovement(centre, size);
    if (hold > 0.0f)
    {
        // The wait is a movement to the place where the camera already is, so nothing moves while
        // it runs.
        mCameraController->queueMovement(centre, size, hold, 0.0f, 0.0f, linear);
    }
    mCameraController->queueMovement(mCameraPos, mCameraSize, duration, 0.0f, 0.0f, false);
}

void Screen_WaterTest::_focusOnTobbel(bool glideOnly)
{
    if (mTobbel == nullptr || GameSettings::currentLevelIsBonus || !mWorld)
    {
        return;
    }
    const Vector2 room = mWorld->mRoomPosition;
    if (glideOnly)
    {
        _focusOnPosition(room, TOBBEL_FOCUS_ZOOM_FACTOR, TOBBEL_FOCUS_ZOOM_DURATION, 0.0f, true, false);
        return;
    }
    const AABB& bounds = mWorld->mLevelBounds;
    // A level more than 5 units higher than the view doubles the wait: with a level of 30 and a
    // view of 20 the difference is 10, and the hold is 6 zoom durations instead of 3.
    const bool tall = bounds.mMax.y - bounds.mMin.y - mCameraSize.y > 5.0f;
    const float hold = TOBBEL_FOCUS_ZOOM_DURATION * (tall ? 6.0f : 3.0f);
    // Covers the hold and 4.5 of the 5 zoom durations of the return, 10.5 in a tall level and 7.5
    // otherwise. While it is above zero, taps on the character and attempts to hurry the camera
    // are ignored.
    mFocusHoldTimer = hold + 4.5f * TOBBEL_FOCUS_ZOOM_DURATION;
    _focusOnPosition(room, TOBBEL_FOCUS_ZOOM_FACTOR, 5.0f * TOBBEL_FOCUS_ZOOM_DURATION, hold, false, false);
}

// The inverse of _setSliderFromCamera: 0 is the lowest camera centre, 1 the highest. Both methods
// must compute `low` and `high` alike, or the knob and the view drift apart.
void Screen_WaterTest::_setCameraFromSlider()
{
    if (mCameraSlider == nullptr || !mWorld)
    {
        return;
    }
    const float v = mCameraSlider->getValue();
    // A running animation would otherwise go on moving the camera away from the position set
    // below.
    mCamera->clearAnimations();
    const AABB& bounds = mWorld->mLevelBounds;
    const float height = mCamera->getSize().y;
    // The limits are for the camera's centre. A buffer of 0.5 would stop the view's edge right on
    // the level's edge; a smaller one lets the view run past it by the missing part of its height.
    const float low = bounds.mMin.y + CAMERA_SCROLL_EXTRA_BUFFER * height;
    const float high = bounds.mMax.y - CAMERA_SCROLL_EXTRA_BUFFER * height;
    mCamera->setPosition(Vector2(mCameraPos.x, low + v * (high - low)));
    _updateTopEscapeLine();
}

void Screen_WaterTest::_setSliderFromCamera()
{
    // A slider held by a finger is left alone, so the knob is not pulled from under it.
    if (mCameraSlider == nullptr || mCameraSlider->mFinger != nullptr || !mWorld)
    {
        return;
    }
    const AABB& bounds = mWorld->mLevelBounds;
    const float height = mCamera->getSize().y;
    const float low = bounds.mMin.y + CAMERA_SCROLL_EXTRA_BUFFER * height;
    const float high = bounds.mMax.y - CAMERA_SCROLL_EXTRA_BUFFER * height;
    // With equal limits there is nothing to scroll, and the division would be by zero.
    if (high != low)
    {
        mCameraSlider->setValue((mCamera->getPosition().y - low) / (high - low));
    }
    _updateTopEscapeLine();
}

// Keeps the ceiling at the top of the view or of the level, whichever is higher, so it never lies
// inside the visible part. It has to follow every camera move. With a shown top edge the values
// set by _finalLoadStep stay.
void Screen_WaterTest::_updateTopEscapeLine()
{
    if (mShowTopEdge || !mWorld)
    {
        return;
    }
    const float viewTop = mCamera->getPosition().y + mCamera->getSize().y * 0.5f;
    mWorld->mCeilingOpen = false;
    mWorld->mCeilingHeight = std::max(viewTop, mWorld->mLevelBounds.mMax.y);
}

// Compares mViewMin and mViewMax with the level and nudges the camera back. The two are not
// refreshed here, so each call makes one step, and the approach relies on repeated calls with an
// updated view.
void Screen_WaterTest::_clipCameraToWorld()
{
    if (mCameraController->isAnimating() || !mWorld)
    {
        return;
    }
    const AABB& bounds = mWorld->mLevelBounds;
    // Each side gives back half its overshoot: a view starting at -4 in a level starting at 0
    // moves by 2. Both sides are checked separately, so a view that sticks out equally on the left
    // and right stays where it is.
    if (mViewMin.x < bounds.mMin.x)
    {
        mCamera->changePosition(Vector2((bounds.mMin.x - mViewMin.x) * 0.5f, 0.0f));
    }
    if (mViewMax.x > bounds.mMax.x)
    {
        mCamera->changePosition(Vector2(-(mViewMax.x - bounds.mMax.x) * 0.5f, 0.0f));
    }
    const bool sliderVisible = mCameraSlider != nullptr && mCameraSlider->mVisible;
    // Half the overshoot per frame; the last bit (under 0.25 of a half) at once.
    const auto pullBack = [&](float d) {
        bool halfway = false;
        const float move = GameKit::pullBackMove(d, halfway);
        // Only with a visible slider are the camera's animations dropped, so that they do not work
        // against the pull.
        if (halfway && sliderVisible)
        {
            mCamera->clearAnimations();
        }
        mCamera->changePosition(Vector2(0.0f, move));
        if (mWorld->mFluids)
        {
            mWorld->mFluids->mFadeTrails = false;
        }
        _setSliderFromCamera();
    };
    if (mViewMin.y < bounds.mMin.y)
    {
        // Positive here, which moves the view up; the distance at the top below is negative and
        // moves it down.
        pullBack(bounds.mMin.y - mViewMin.y);
    }
    // The allowance raises the upper limit for views that were widened to the level, see
    // _finalLoadStep.
    const float topLimit = bounds.mMax.y + mCameraAllowance.y;
    if (mViewMax.y > topLimit)
    {
        pullBack(topLimit - mViewMax.y);
    }
}

// Lays the button over the room in the level. As it is placed in screen units, it must be updated
// after each change of the camera. Bonus levels return early, which keeps the button where
// _finalLoadStep moved it, off the screen.
void Screen_WaterTest::_updateTobbelButtonPlacement()
{
    if (!mLoadFinished || mIsBonusLevel || !mWorld || !mWorld->mGrid)
    {
        return;
    }
    Widget* button = widget(HUD_CHARACTER_BUTTON);
    if (button == nullptr)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Vector2 camera = mCamera->getSize();
    button->setLocalPosition(worldToScreen(mWorld->mRoomPosition));
    // Cells become world units, then a share of the view, then screen units: 10 units in a view
    // 100 wide on a screen 800 wide give 80.
    button->setBaseSize(
        Vector2(PORTAL_TOUCH_SIZE_IN_GRID_CELLS.x * mWorld->mGrid->mCellWidthAbs / camera.x * screen.x,
                PORTAL_TOUCH_SIZE_IN_GRID_CELLS.y * mWorld->mGrid->mCellHeightAbs / camera.y * screen.y));
}

void Screen_WaterTest::accelerometerChanged(float x, float y, float z)
{
    (void)z;
    // Tilt steers only bonus levels that are not mystery levels, and only once the tilt prompt is
    // no longer waiting.
    if (!mWorld || !mIsBonusLevel || mIsMysteryLevel || mWaitingForTilt)
    {
        return;
    }
    if (GameSettings::CurrentDeviceOrientation == 1)
    {
        y = -y;
    }
    Vector2 tilt(x, y);
    // A device lying nearly flat gives no usable direction, so straight down is taken. It also
    // keeps a vector of almost zero length away from normalise().
    if (tilt.length() < 0.1f)
    {
        tilt = Vector2(0.0f, -1.0f);
    }
    // Only the direction counts, the strength is always TILT_FACTOR_BONUS: (0.3, -0.4) becomes
    // (0.6, -0.8) before the factor.
    tilt.normalise();
    mWorld->setAccelerometer(tilt * TILT_FACTOR_BONUS);
}

} // namespace Ondrel
