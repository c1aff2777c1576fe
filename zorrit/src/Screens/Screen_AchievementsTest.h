#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AchievementBrowser.h"

#include <string>

namespace Kestovar
{
class Widget_Label;
} // namespace Kestovar

namespace Zorrit
{

// A developer screen (501) that steps through the achievements in id order
// and replays the unlock banner of the one on show, for 10 s while the
// screen is open. The player's progress is kept on entry and put back on
// exit, so replays (which end with a reset) cost the player nothing.
//
// Widgets: 0 next, 1 previous (both wrap), 2 back, 3 replay the unlock; 4 the
// name, 5 the picture, 6 and 7 the descriptions before and after earning it.
class Screen_AchievementsTest : public OndrelScreen
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_AchievementTest.xml";

    Screen_AchievementsTest();

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    std::string currentAchievementId() const { return mBrowser.currentId(); }
    bool isAtFirst() const { return mBrowser.atFirst(); }

private:
    void _finishedLoadingWidgets(void* data);
    void _updateUIForCurrentAchievement();

    GameKit::AchievementBrowser mBrowser;
    Kestovar::Widget_Label* mName = nullptr;
    Kestovar::Widget_Label* mPicture = nullptr;
    Kestovar::Widget_Label* mBefore = nullptr;
    Kestovar::Widget_Label* mAfter = nullptr;
};

} // namespace Zorrit
