#pragma once

#include "Containers/SharedPtr.h"
#include "GameKit/NotificationOverlay.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

#include <functional>
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace GameKit
{
class Notification;
}

namespace Ondrel
{

using Notification = GameKit::Notification;

// The main game's notification overlay: queues short messages (achievement
// toasts, the offer of high-resolution content) and shows them one at a time
// over every screen and transition, draws the busy indicator, counts the
// player's consecutive days of play, and re-creates the characters and the
// current menu screen after a content download.
//
// It is not a screen: installCallbacks hooks its update, draw and touch
// first responder into the screen manager, and its achievement toasts into
// the achievement manager. Notification objects are registered by kind.
class NotificationSingleton : public GameKit::NotificationOverlay, public Kestovar::MessageReceiver
{
public:
    // Priorities in use.
    static constexpr int PRIORITY_ACHIEVEMENT = 0;
    static constexpr int PRIORITY_HD_ASSETS = 2;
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

    // The achievement manager's callback (an AchievementNotificationParameters).
    void notifyAchievement(void* params);
    void reloadFont();

    // The screen manager's callbacks: elapsed seconds (float*) and nothing;
    // the touch first responder is the shared one.
    void update(void* elapsed);
    void draw(void* unused);

    // Message 48: queues the offer of high-resolution content when some is
    // waiting. Always handled.
    bool messageRx(const Kestovar::Message& message) override;

    // Set when a content download has finished; consumed by draw.
    bool mReloadGraphics = false;

    // The local time in seconds; tests give it a clock of their own.
    std::function<long()> mClock;
    // Local time of the start of the last day the day check counted.
    static long sLastConsecutiveDayCheck;

private:
    NotificationSingleton();

    void _handle10DaysAchievement();
    void _reloadGraphics();
};

} // namespace Ondrel
