// What reaches the play screen from outside its frame: widget reports (the
// play field's fingers go to the world, the slider scrolls the camera) and
// broadcast messages.

#include "Screens/Screen_WaterTest.h"

#include "World.h"

#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"

#include <vector>

namespace Ondrel
{

using namespace Kestovar;

void Screen_WaterTest::handleEvent(int widgetId, const Widget::WidgetActionRet& action, Widget* source)
{
    (void)action;
    switch (widgetId)
    {
        case HUD_PLAY_FIELD:
            if (auto* field = dynamic_cast<Widget_FingerCatcher*>(source))
            {
                _touchesToWorld(*field);
            }
            break;
        case HUD_CAMERA_SLIDER:
            if (mSliderActive && !mCameraController->isAnimating())
            {
                _sliderMoved();
            }
            break;
        default: break;
    }
}

void Screen_WaterTest::_touchesToWorld(Widget_FingerCatcher& field)
{
    if (!mWorld)
    {
        return;
    }
    for (const auto& [touchId, caught] : field.mCaughtFingers)
    {
        if ((mCameraController->isAnimating() && mCameraSkippable) || mCameraSkipForced)
        {
            // A finger on a moving camera hurries it along instead of digging.
            if (!mFirstCutTutorial && mFocusHoldTimer <= 0.0f && !mFocusQueued)
            {
                mCamera->endAnimations(false);
            }
            continue;
        }
        if (mWaitingForTilt || caught.finger == nullptr)
        {
            continue;
        }
        const FingerInfo& finger = *caught.finger;
        if (caught.updatesHeld == 0)
        {
            mWorld->handleTouchDown(touchId, screenToWorld(finger.curPos));
        }
        else
        {
            mWorld->handleTouchMoved(touchId, screenToWorld(finger.curPos), screenToWorld(finger.lastPos));
        }
    }
    // A lifted finger always reaches the world.
    const std::vector<int> lost(field.mLostFingers.begin(), field.mLostFingers.end());
    for (int touchId : lost)
    {
        mWorld->handleTouchUp(touchId, screenToWorld(field.getLostFingerPosition(touchId)));
    }
    for (int touchId : lost)
    {
        field.lostFingerHandled(touchId);
    }
}

void Screen_WaterTest::_sliderMoved()
{
    _setCameraFromSlider();
    if (mWorld && mWorld->mFluids)
    {
        mWorld->mFluids->mFadeTrails = false;
    }
    _updateTobbelButtonPlacement();
    if (mHandHintActive && !mHandHintDone)
    {
        mHandHintDone = true;
        if (mHandHintTime >= 13.0f)
        {
            mHintTimer = 3.45f;
        }
        else
        {
            mHandHintTime = 13.0f;
            mHintTimer = 3.75f;
        }
    }
}

bool Screen_WaterTest::messageRx(const Message& message)
{
    (void)message;
    return false;
}

} // namespace Ondrel
