#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/Notification.h"
#include "Screens/RequestTokens.h"
#include "Utilities/Color.h"

namespace Ondrel
{

// The offer of high-resolution content, shown by the notification overlay
// under the kind "hd_assets". Its download button tests the connection
// (32 -> 33) and asks the shell to start the download (49); on 50 the panel
// cross-fades from the offer to a progress view, 51 moves the bar, and 52
// (every download returned) closes it 2 s later and has the overlay reload
// the characters and the current menu screen.
//
// Widgets: 1 offer text, 2 download button, 3 close button, 4 progress bar,
// 5 caption of the progress view.
class HDAssetsNotification : public Notification, public Kestovar::MessageReceiver
{
public:
    enum DownloadState
    {
        DS_OFFER = 0,
        DS_HIDING_OFFER = 1,
        DS_SHOWING_PROGRESS = 2,
        DS_DOWNLOADING = 3,
        DS_FINISHED = 4,
        DS_CLOSED = 5,
    };

    // Seconds of each half of the cross-fade, and of the finished view.
    static constexpr float FADE_LENGTH = 0.5f;
    static constexpr float FINISHED_LENGTH = 2.0f;

    HDAssetsNotification();
    ~HDAssetsNotification() override;

    void widgetsLoaded() override;
    void goNotify(const std::string& text, float duration) override;
    int update(float elapsed) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    Kestovar::Color mButtonTextColor = Kestovar::Color::White;
    Kestovar::Color mLabelTextColor = Kestovar::Color::Black;
    int mDownloadState = DS_OFFER;
    float mDownloadTimer = 0.0f;
    bool mAwaitingConnection = false;
    bool mWidgetsReady = false;

private:
    // Widgets of the layout.
    static constexpr int W_TEXT = 1;
    static constexpr int W_DOWNLOAD = 2;
    static constexpr int W_CLOSE = 3;
    static constexpr int W_PROGRESS = 4;
    static constexpr int W_CAPTION = 5;
    // Sound group of the network error.
    static constexpr int SOUND_ERROR = 11;

    void _restoreOffer();
    void _onConnectionStatus(const Kestovar::Message& message);

    RequestTokens mRequests;
    int mConnectionToken = 0;
};

} // namespace Ondrel
