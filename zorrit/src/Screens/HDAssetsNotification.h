#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/Notification.h"
#include "Utilities/Color.h"

namespace Zorrit
{

// The sibling game's template for the offer of high-resolution content
// ("hd_assets"). Nothing in the sibling game queues its kind, so it never
// shows; as far as it goes, its close button (widget 3) ends the showing
// state, and it passes every category-16 message on unhandled.
class HDAssetsNotification : public Notification, public Kestovar::MessageReceiver
{
public:
    static constexpr int W_LABEL = 1;
    static constexpr int W_CLOSE = 3;

    HDAssetsNotification() : MessageReceiver(16) {}

    // The text as it stands, at the layout's text scale; no pose until the
    // next update.
    void goNotify(const std::string& text, float duration) override;
    void widgetsLoaded() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override
    {
        (void)message;
        return false;
    }

    // The layout's colours.
    Kestovar::Color mLabelTextColor = Kestovar::Color::Black;
};

} // namespace Zorrit
