#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

#include <functional>
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace Ondrel
{

class Notification;

// The main game's notification overlay: queues short messages (achievement
// toasts, the offer of high-resolution content) and shows them one at a time
// over every screen and transition, draws the busy indicator, counts the
// player's consecutive days of play, and re-creates the characters and the
// current menu screen after a content download.
//
// It is not a screen: installCallbacks hooks its update, draw and touch
// first responder into the screen manager, and its achievement toasts into
// the achievement manager. Notification objects are registered by kind.
class NotificationSingleton : public Kestovar::WidgetManagerEventHandler, public Kestovar::MessageReceiver
{
public:
    struct NotificationData
    {
        std::string text;
        // Seconds of showing; negative: until dismissed.
        float duration = 0.0f;
        int priority = 0;
        std::string kind;
    };

    // The largest priority leaves the queue first.
    struct NotificationCompare
    {
        bool operator()(const NotificationData& a, const NotificationData& b) const { return a.priority < b.priority; }
    };

    // Priorities in use.
    static constexpr int PRIORITY_ACHIEVEMENT = 0;
    static constexpr int PRIORITY_HD_ASSETS = 2;
    // The current priority while nothing shows.
    static constexpr int NO_PRIORITY = 100000000;
    static constexpr long SECONDS_PER_DAY = 86400;

    static NotificationSingleton* getInstancePtr();

    // Binds the screen manager's post-update, post-draw and touch
    // first-responder callbacks and the achievement manager's notification
    // callback to this overlay.
    void installCallbacks();

    // The start-up of the notifications (the title screen's boot step, the
    // main menu after the sibling game, the performance test's end): clears
    // the registered ones and registers the toast ("standard") and the
    // download offer ("hd_assets"), both sliding in from below the screen.
    void registerStandardNotifications();

    // Queues an entry; an entry of smaller priority than the one showing
    // makes that one leave.
    void notify(const std::string& text, const std::string& kind, float duration, int priority);
    // The achievement manager's callback (an AchievementNotificationParameters).
    void notifyAchievement(void* params);
    // Takes ownership; false, taking nothing, when the kind is registered.
    bool addNotification(const std::string& kind, Notification* notification);
    // Deletes the registered notifications and drops the queue.
    void clearNotifications();
    void reloadFont();
    void setBusyTexture(const std::string& path);

    // The screen manager's callbacks: elapsed seconds (float*), nothing, and
    // a Kestovar::TouchEventDetails*.
    void update(void* elapsed);
    void draw(void* unused);
    void touchFirstResponder(void* touch);

    // Message 48: queues the offer of high-resolution content when some is
    // waiting. Always handled.
    bool messageRx(const Kestovar::Message& message) override;

    bool hasActiveNotification() const { return mCurrentNotification != nullptr || !mQueue.empty(); }
    Notification* getNotification(const std::string& kind) const;

    std::priority_queue<NotificationData, std::vector<NotificationData>, NotificationCompare> mQueue;
    std::map<std::string, Notification*> mNotifications;
    Notification* mCurrentNotification = nullptr;
    std::string mCurrentKind;
    int mCurrentPriority = NO_PRIORITY;
    // Set when a content download has finished; consumed by draw.
    bool mReloadGraphics = false;

    Kestovar::SpriteBatch mSpriteBatch;
    Kestovar::SharedPtr<Kestovar::Texture> mBusyTexture;
    Kestovar::Vector2 mBusyShownPos;
    Kestovar::Vector2 mBusyHiddenPos;
    Kestovar::Vector2 mBusyPos;
    Kestovar::Vector2 mBusySize;
    float mBusyAngle = 0.0f;
    // Written by the shell's download handlers.
    bool mShowBusy = false;
    float mBusyTimer = 1.0f;

    // The local time in seconds; tests give it a clock of their own.
    std::function<long()> mClock;
    // Local time of the start of the last day the day check counted.
    static long sLastConsecutiveDayCheck;

private:
    NotificationSingleton();

    void _startNextNotification();
    void _updateBusyIndicator(float elapsed);
    void _handle10DaysAchievement();
    void _reloadGraphics();
};

} // namespace Ondrel
