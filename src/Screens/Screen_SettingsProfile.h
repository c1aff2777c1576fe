#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/SettingsPage.h"

#include <map>

namespace Ondrel
{

// The second settings page (screen 26): a column of rows: the way to the
// reset page (always there), the cloud-sync switch, log-outs of the social
// network, the micro-blog and the development cloud folder, each shown while
// the platform reports that account logged in, and the switch that allows
// posts to the social network, shown with the social network's row. A row
// that goes fades out over 0.49 s, keeps its space 0.01 s more, then gives
// the space up over 0.5 s while the rows below move up. Besides the rows: a
// back button, and a button that wipes all progress after a confirmation.
//
// The page slides in on every entry; its slide moves the row column only.
class Screen_SettingsProfile : public SettingsPage, public Kestovar::MessageReceiver
{
public:
    // Row states: above 1 shown, from 1 down to 0 going away, 0 or less
    // hidden.
    static constexpr float ROW_SHOWN = 2.0f;
    static constexpr float ROW_LEAVING = 1.0f;

    Screen_SettingsProfile();
    ~Screen_SettingsProfile() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // Read access for tests.
    const std::map<int, float>& getRowStates() const { return mRowStates; }
    const Kestovar::Vector2& getListOrigin() const { return mListOrigin; }
    const Kestovar::Vector2& getRowStep() const { return mRowStep; }

private:
    // Widgets of the layout ("SN_SettingsProfile.xml").
    static constexpr int W_BACK = 10;
    static constexpr int W_RESET_PAGE = 20;
    static constexpr int W_CLOUD = 21;
    static constexpr int W_SOCIAL = 22;
    static constexpr int W_MICRO_BLOG = 23;
    static constexpr int W_DEV_FOLDER = 24;
    static constexpr int W_WIPE = 25;
    static constexpr int W_POSTING = 26;

    void _curveLoadCallback(void* data);
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _updateCloudButton();
    void _updateAllowFacebookPostsButton();
    void _placeRows(float dt);
    void _showRow(int id);
    void _askToWipeProgress();
    void _wipeProgress();

    std::map<int, float> mRowStates;
    Kestovar::Vector2 mListOrigin = Kestovar::Vector2::One;
    Kestovar::Vector2 mRowStep{0.0f, 20.0f};
    bool mCurveLoaded = false;
};

} // namespace Ondrel
