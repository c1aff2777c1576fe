#include "Screens/Screen_AchievementsTest.h"

#include "Screens/ScreenIds.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/Widget_Label.h"

namespace Zorrit
{

using namespace Kestovar;
using GameKit::AchievementBrowser;

namespace
{

constexpr int W_NEXT = 0;
constexpr int W_PREVIOUS = 1;
constexpr int W_BACK = 2;
constexpr int W_REPLAY = 3;
constexpr int W_NAME = 4;
constexpr int W_PICTURE = 5;
constexpr int W_BEFORE = 6;
constexpr int W_AFTER = 7;

} // namespace

Screen_AchievementsTest::Screen_AchievementsTest()
    : OndrelScreen(SID_AchievementsTest), mBrowser(AchievementManager::getInstancePtr())
{
}

void Screen_AchievementsTest::enter()
{
    mBrowser.toFirst();
    mBrowser.keepProgress();
    loadLayout(LAYOUT, &Screen_AchievementsTest::_finishedLoadingWidgets);
    mBrowser.manager()->mNotificationDuration = AchievementBrowser::BANNER_SECONDS_WHILE_TESTING;
}

void Screen_AchievementsTest::exit()
{
    mBrowser.restoreProgress();
    mBrowser.manager()->mNotificationDuration = AchievementBrowser::BANNER_SECONDS;
}

void Screen_AchievementsTest::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    mName = widgetAs<Widget_Label>(W_NAME);
    mPicture = widgetAs<Widget_Label>(W_PICTURE);
    mBefore = widgetAs<Widget_Label>(W_BEFORE);
    mAfter = widgetAs<Widget_Label>(W_AFTER);
    _updateUIForCurrentAchievement();
}

void Screen_AchievementsTest::_updateUIForCurrentAchievement()
{
    mBrowser.show(mName, mPicture, mBefore, mAfter);
}

void Screen_AchievementsTest::update(float elapsedSeconds, bool)
{
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_AchievementsTest::draw(int layer)
{
    if (layer != 0)
    {
        renderWidgets();
    }
}

void Screen_AchievementsTest::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    switch (widgetId)
    {
        case W_NEXT:
            mBrowser.step(true);
            _updateUIForCurrentAchievement();
            break;
        case W_PREVIOUS:
            mBrowser.step(false);
            _updateUIForCurrentAchievement();
            break;
        case W_BACK: backKeyPressed(); break;
        case W_REPLAY: mBrowser.replayUnlock(); break;
        default: break;
    }
}

void Screen_AchievementsTest::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    closeScreen();
}

} // namespace Zorrit
