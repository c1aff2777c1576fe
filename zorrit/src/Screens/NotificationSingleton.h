#pragma once

#include "GameKit/NotificationOverlay.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Color.h"

#include <string>

namespace Kestovar
{
class WidgetManager;
class Widget_Label;
class Widget_ProgressBar;
} // namespace Kestovar

namespace Zorrit
{

// The sibling game's notification overlay: the shared queue of notification
// templates and the busy indicator (GameKit/NotificationOverlay.h), plus the
// voice-over download line with its progress bar, the bottom inset the
// platform's banner takes (message 607) and the subtitle look-up, which shows
// nothing. It is not a screen: the boot chain installs its update, draw and
// touch first responder as the screen manager's callbacks.
class NotificationSingleton : public GameKit::NotificationOverlay, public Kestovar::MessageReceiver
{
public:
    static constexpr int MID_BannerHeight = 607;

    static NotificationSingleton* getInstancePtr();

    // The achievement manager's callback (an AchievementNotificationParameters):
    // a "standard" message of priority 0.
    void notifyAchievement(void* params);
    // The screen manager's callbacks: elapsed seconds (float*) and nothing.
    void update(void* elapsed);
    void draw(void* unused);

    // 607 with "height" keeps the bottom inset. Never handled.
    bool messageRx(const Kestovar::Message& message) override;

    void reloadFont();
    void reloadWidgets();

    // Installs subtitleCallback as the sound manager's subtitle callback.
    void registerForSubtitles();
    // A SubtitlePlayedParameters: the text is looked up and kept; nothing is
    // shown.
    void subtitleCallback(void* params);
    void showSubtitle(const std::string& text, float duration, Kestovar::Color color);
    void hideSubtitle() { mSubtitleTime = 0.1f; }
    // The play screen marks the subtitle hidden while a screen covers it.
    void markSubtitleHidden() { mSubtitleHidden = true; }

    // The voice-over download line.
    void showVODownloadProgress();
    void notifyVODownloadSucceeded();
    void notifyVODownloadFailed();
    void adjustVONotificationTextSize();
    // After a language change: the line again in the new fonts and language.
    void rebuildVODownloadUI();

    int getBottomInset() const { return mBottomInset; }
    const std::string& getSubtitleText() const { return mSubtitleText; }
    bool isVODownloading() const { return mVODownloading; }
    Kestovar::Widget_Label* getVOLabel() const { return mVOLabel; }
    Kestovar::Widget_ProgressBar* getVOBar() const { return mVOBar; }
    Kestovar::Widget_Label* getSubtitleLabel() const;

private:
    NotificationSingleton();
    ~NotificationSingleton() override;

    void _buildVODownloadUI();
    void _setVOResult(const char* key);
    static std::string _downloadingText();

    Kestovar::WidgetManager* mSubtitleManager = nullptr;
    float mSubtitleTime = 0.0f;
    bool mSubtitleHidden = true;
    bool mVODownloading = false;
    float mVOTimer = 1.0f;
    float mVOProgress = 0.0f;
    Kestovar::Widget_ProgressBar* mVOBar = nullptr;
    Kestovar::Widget_Label* mVOLabel = nullptr;
    Kestovar::WidgetManager* mVOManager = nullptr;
    int mBottomInset = 0;
    std::string mSubtitleText;
};

} // namespace Zorrit
