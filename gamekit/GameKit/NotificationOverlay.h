#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Vector2.h"

#include <map>
#include <queue>
#include <string>
#include <vector>

namespace GameKit
{

class Notification;

// What both games' notification overlays do alike: notification templates
// registered by kind, a queue of messages served by priority (the largest
// number first) and shown one at a time, a message of smaller priority
// number cutting the shown one short, touches that land on the shown panel,
// and the spinning busy indicator in the top-right corner.
class NotificationOverlay : public Kestovar::WidgetManagerEventHandler
{
public:
    struct NotificationData
    {
        std::string text;
        // Seconds of the template's clock; negative: until dismissed.
        float duration = 0.0f;
        int priority = 0;
        std::string kind;
    };

    // The largest priority leaves the queue first.
    struct NotificationCompare
    {
        bool operator()(const NotificationData& a, const NotificationData& b) const { return a.priority < b.priority; }
    };

    // The current priority while nothing shows.
    static constexpr int NO_PRIORITY = 100000000;
    // Seconds after which a busy indicator nobody switched off goes by itself.
    static constexpr float BUSY_GIVE_UP = 60.0f;

    NotificationOverlay();
    virtual ~NotificationOverlay();

    NotificationOverlay(const NotificationOverlay&) = delete;
    NotificationOverlay& operator=(const NotificationOverlay&) = delete;

    // Queues a message; one of smaller priority than the one showing makes
    // that one leave at once.
    void notify(const std::string& text, const std::string& kind, float duration, int priority);
    // Takes ownership; false, taking nothing, when the kind is registered.
    bool addNotification(const std::string& kind, Notification* notification);
    Notification* getNotification(const std::string& kind) const;
    // Deletes the registered templates (forgetting the one on screen) and
    // drops the queue.
    void clearNotifications();
    void setBusyTexture(const std::string& path);
    // Switches the busy indicator on or off and restarts its clock.
    void setBusy(bool on)
    {
        mShowBusy = on;
        mBusyTimer = 0.0f;
    }

    // The screen manager's touch first responder (a TouchEventDetails*): a
    // touch down on the shown panel is its alone; moves and ups reach both.
    void touchFirstResponder(void* touch);

    bool hasActiveNotification() const { return mCurrentNotification != nullptr || !mQueue.empty(); }

    std::priority_queue<NotificationData, std::vector<NotificationData>, NotificationCompare> mQueue;
    std::map<std::string, Notification*> mNotifications;
    Notification* mCurrentNotification = nullptr;
    std::string mCurrentKind;
    int mCurrentPriority = NO_PRIORITY;

    Kestovar::SpriteBatch mSpriteBatch;
    Kestovar::SharedPtr<Kestovar::Texture> mBusyTexture;
    Kestovar::Vector2 mBusyShownPos;
    Kestovar::Vector2 mBusyHiddenPos;
    Kestovar::Vector2 mBusyPos;
    Kestovar::Vector2 mBusySize;
    float mBusyAngle = 0.0f;
    bool mShowBusy = false;
    float mBusyTimer = 1.0f;

protected:
    // The frame's step of the shown panel and the queue: the shown one
    // updates and is forgotten when idle; then, with none shown, the next
    // message starts (a kind without a template is dropped).
    void _updateNotifications(float elapsed);
    void _startNextNotification();
    void _updateBusyIndicator(float elapsed);
    // Into a started batch: the shown panel, and the busy indicator while it
    // is on or less than 2 s after it went off.
    void _drawNotificationAndBusy();
};

} // namespace GameKit
