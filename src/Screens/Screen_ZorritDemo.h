#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

namespace Ondrel
{

// A sibling-content download is running (set when one starts, cleared when
// one fails; leaving the screen keeps it).
extern bool downloading;

// The sibling game's content download (screen 31): its logo (a localised one
// when the language has it), a text, a download button and a close button.
// The download button asks for a connection (32, 33), then starts the
// download (57) and shows a progress bar and a turning spinner; a progress
// of exactly 1 (58) hands over to the sibling game through screen 32; a
// failure (60) puts the button back. Close or back stops the download (59)
// and returns to the pack selection.
class Screen_ZorritDemo : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    enum WidgetIds
    {
        W_LOGO = 1,
        W_TEXT = 2,
        W_DOWNLOAD = 4,
        W_CLOSE = 5,
        W_PROGRESS = 6,
        W_SPINNER = 7,
    };
    // The spinner's turn per update (2 degrees).
    static constexpr float SPINNER_STEP = 0.034906585f;

    Screen_ZorritDemo();
    ~Screen_ZorritDemo() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    bool downloadPressed() const { return mDownloadPressed; }
    bool closePressed() const { return mClosePressed; }
    bool entered() const { return mEntered; }

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _localizedLogoExistsCallback(void* data);
    void _downloadButtonPressed();
    void _closeButtonPressed();
    void _show(int id, bool visible);

    bool mDownloadPressed = false;
    bool mClosePressed = false;
    bool mEntered = false;
};

} // namespace Ondrel
