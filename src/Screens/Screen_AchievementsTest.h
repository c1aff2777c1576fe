#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AchievementBrowser.h"

#include <string>

namespace Kestovar
{
class Widget_Label;
} // namespace Kestovar

namespace Ondrel
{

// A developer screen (19) that steps through the achievements in id order
// and replays the unlock banner of the one on show (shown for 10 s while the
// screen is open). It leaves every achievement's progress at 0: a replay
// ends with a reset, and so does leaving.
//
// Widgets: 0 next, 1 previous (both wrap), 2 back, 3 replay the unlock; 4 the
// name, 5 the picture, 6 and 7 the descriptions before and after earning it.
class Screen_AchievementsTest : public OndrelScreen
{
public:
    static constexpr float BANNER_SECONDS_WHILE_TESTING = GameKit::AchievementBrowser::BANNER_SECONDS_WHILE_TESTING;
    static constexpr float BANNER_SECONDS = GameKit::AchievementBrowser::BANNER_SECONDS;
    static constexpr float DESCRIPTION_TEXT_SCALE = GameKit::AchievementBrowser::DESCRIPTION_TEXT_SCALE;

    Screen_AchievementsTest();

    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTop) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // The id on show; empty without achievements.
    std::string currentAchievementId() const { return mBrowser.currentId(); }

private:
    void _finishedLoadingWidgets(void* data);
    void _updateUIForCurrentAchievement();

    GameKit::AchievementBrowser mBrowser;
    Kestovar::Widget_Label* mName = nullptr;
    Kestovar::Widget_Label* mPicture = nullptr;
    Kestovar::Widget_Label* mBefore = nullptr;
    Kestovar::Widget_Label* mAfter = nullptr;
};

} // namespace Ondrel
