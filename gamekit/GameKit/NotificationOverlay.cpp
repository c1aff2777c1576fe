/*
 * Shows queued messages one at a time through templates registered by kind, and runs a busy
 * indicator beside them. notify only queues a message and may send the shown one into its exit;
 * _updateNotifications steps the shown template and, once that is idle, lets
 * _startNextNotification take the next entry. The overlay owns its templates, and
 * mCurrentNotification merely points at one of them. The busy indicator shares no state with the
 * queue: mBusyTimer times both its stay and its departure.
 */
#include "GameKit/NotificationOverlay.h"

#include "GameKit/Notification.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Math/MathConstants.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/VectorTools.h"

#include <algorithm>

namespace GameKit
{

using namespace Kestovar;

// On a screen 1000 points wide the size is 50 and the corner distance 30, so the indicator rests
// at (970, 30) and hides at (1070, 30). The places are worked out only here, so the screen size
// must be known by now.
NotificationOverlay::NotificationOverlay()
{
    const float width = ScreenCoord::sScreenSize.x;
    const float size = 0.05f * width;
    const float corner = size / 2.0f + 5.0f;
    mBusyShownPos = Vector2(width - corner, corner);
    mBusyHiddenPos = Vector2(width - corner + 2.0f * size, corner);
    mBusyPos = mBusyHiddenPos;
    mBusySize = Vector2(size, size);
}

NotificationOverlay::~NotificationOverlay()
{
    clearNotifications();
}

void NotificationOverlay::notify(const std::string& text, const std::string& kind, float duration, int priority)
{
    // With nothing showing mCurrentPriority is normally NO_PRIORITY, which exceeds ordinary
    // priorities, so the null test is what guards the accesses below.
    if (mCurrentPriority > priority && mCurrentNotification != nullptr &&
        mCurrentNotification->mState != Notification::NS_IDLE)
    {
        Notification* current = mCurrentNotification;
        // Written directly because goToNextState would turn an entering panel to showing, not
        // exiting. The clock starts as goToNextState starts it for an exit.
        current->mState = Notification::NS_EXITING;
        current->mElapsed =
            current->mExitBehavior.transitionLength != 0.0f ? 0.0f : current->mEnterBehavior.transitionLength;
    }
    // std::priority_queue promises no order among equal priorities, so such messages may not
    // appear in the order they were sent.
    mQueue.push(NotificationData{text, duration, priority, kind});
}

bool NotificationOverlay::addNotification(const std::string& kind, Notification* notification)
{
    // A null template is refused as well; after false the caller still owns what it passed.
    if (notification == nullptr || mNotifications.count(kind) != 0)
    {
        return false;
    }
    mNotifications[kind] = notification;
    return true;
}

Notification* NotificationOverlay::getNotification(const std::string& kind) const
{
    auto it = mNotifications.find(kind);
    return it == mNotifications.end() ? nullptr : it->second;
}

void NotificationOverlay::clearNotifications()
{
    std::map<std::string, Notification*> registered;
    // The map is emptied before the deletes, so no lookup can find a template that is being
    // destroyed.
    registered.swap(mNotifications);
    // The shown template goes with the others: it is forgotten.
    mCurrentNotification = nullptr;
    for (auto& entry : registered)
    {
        delete entry.second;
    }
    while (!mQueue.empty())
    {
        mQueue.pop();
    }
}

void NotificationOverlay::setBusyTexture(const std::string& path)
{
    mBusyTexture =
        TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
}

void NotificationOverlay::_updateNotifications(float elapsed)
{
    if (mCurrentNotification != nullptr && mCurrentNotification->update(elapsed) == Notification::NS_IDLE)
    {
        mCurrentNotification = nullptr;
        mCurrentPriority = NO_PRIORITY;
        mCurrentKind.clear();
    }
    // Tested again after the update, so the next message starts in the same frame in which the
    // last one ends.
    if (mCurrentNotification == nullptr)
    {
        _startNextNotification();
    }
}

void NotificationOverlay::_startNextNotification()
{
    while (mCurrentNotification == nullptr && !mQueue.empty())
    {
        // A copy, since pop destroys the element that top refers to.
        const NotificationData entry = mQueue.top();
        mQueue.pop();
        Notification* notification = getNotification(entry.kind);
        if (notification == nullptr)
        {
            // Nothing can show it: dropped, so the queue does not stall.
            Logger::printf("QJX", Logger::Error, "Notification of unregistered kind '%s' dropped: %s\n",
                           entry.kind.c_str(), entry.text.c_str());
            continue;
        }
        mCurrentNotification = notification;
        mCurrentKind = entry.kind;
        mCurrentPriority = entry.priority;
        // A template without a label stays idle here; the next update then forgets it and its
        // message is not shown.
        notification->goNotify(entry.text, entry.duration);
    }
}

void NotificationOverlay::_updateBusyIndicator(float elapsed)
{
    if (elapsed > 0.0f)
    {
        // A long frame counts as 0.05 s at most, so a stall cannot use up the time: giving up
        // takes at least about 1200 frames.
        mBusyTimer += std::min(elapsed, 0.05f);
    }
    if (mShowBusy)
    {
        // Covers a fifth of the remaining way each frame, whatever its length; after ten frames
        // about 11% is left.
        mBusyPos += (mBusyShownPos - mBusyPos) * 0.2f;
        mBusyAngle += elapsed * 2.0f * kPi;
        mBusyAngle = Kestovar::VectorTools::wrapAngle(mBusyAngle);
        if (mBusyTimer > BUSY_GIVE_UP)
        {
            mShowBusy = false;
            // Restarts the clock as setBusy does, so the indicator leaves in the usual way.
            mBusyTimer = 0.0f;
        }
    }
    else if (mBusyTimer > 0.5f)
    {
        mBusyPos += (mBusyHiddenPos - mBusyPos) * 0.2f;
    }
}

void NotificationOverlay::_drawNotificationAndBusy()
{
    if (mCurrentNotification != nullptr)
    {
        mCurrentNotification->draw(mSpriteBatch);
    }
    if (mShowBusy || mBusyTimer < 2.0f)
    {
        mSpriteBatch.drawQuad(99, mBusyTexture, mBusyPos, mBusyAngle, mBusySize, Color::White,
                              VertexColorBlendMultiply);
    }
}

void NotificationOverlay::touchFirstResponder(void* touchRecord)
{
    auto* touch = static_cast<TouchEventDetails*>(touchRecord);
    if (touch == nullptr || mCurrentNotification == nullptr)
    {
        return;
    }
    switch (touch->type)
    {
        case Kestovar::TOUCH_DOWN:
            if (mCurrentNotification->mWidgetManager.getBoundingArea().contains(touch->position))
            {
                mCurrentNotification->touchDown(touch->touchId, touch->position);
                touch->handled = true;
            }
            break;
        // Moves and ups are passed on without an area test, so a touch that began on the panel can
        // still end outside it.
        case Kestovar::TOUCH_MOVED:
            mCurrentNotification->touchMoved(touch->touchId, touch->position, touch->lastPosition);
            break;
        case Kestovar::TOUCH_UP: mCurrentNotification->touchUp(touch->touchId, touch->position); break;
        default: break;
    }
}

} // namespace GameKit
