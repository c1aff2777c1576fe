#include "Screens/Screen_AchievementsTest.h"

#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "Text/TextManager.h"

namespace Ondrel
{

using namespace Kestovar;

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
    : OndrelScreen(ST_AchievementsTest), mManager(AchievementManager::getInstancePtr()),
      mCurrentAchievement(mManager->getAchievementsByID().begin())
{
}

void Screen_AchievementsTest::enter()
{
    mCurrentAchievement = mManager->getAchievementsByID().begin();
    mAtFirst = true;
    loadLayout("/Data/SN_AchievementTest.xml", &Screen_AchievementsTest::_finishedLoadingWidgets);
    mManager->mNotificationDuration = BANNER_SECONDS_WHILE_TESTING;
}

void Screen_AchievementsTest::exit()
{
    mManager->resetAchievementProgress();
    mManager->mNotificationDuration = BANNER_SECONDS;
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

std::string Screen_AchievementsTest::currentAchievementId() const
{
    return mCurrentAchievement != mManager->getAchievementsByID().end() ? mCurrentAchievement->first : std::string();
}

void Screen_AchievementsTest::_step(bool forward)
{
    const auto& all = mManager->getAchievementsByID();
    if (all.empty())
    {
        return;
    }
    if (forward)
    {
        ++mCurrentAchievement;
        if (mCurrentAchievement == all.end())
        {
            mCurrentAchievement = all.begin();
        }
    }
    else if (mCurrentAchievement == all.begin())
    {
        mCurrentAchievement = std::prev(all.end());
    }
    else
    {
        --mCurrentAchievement;
    }
    mAtFirst = mCurrentAchievement == all.begin();
    _updateUIForCurrentAchievement();
}

void Screen_AchievementsTest::_showWrapped(Widget_Label* label, const std::string& text)
{
    if (label == nullptr)
    {
        return;
    }
    const float width = label->mBaseSize.x * label->getWorldScale().x;
    label->setText(label->mFont != nullptr ? label->mFont->wrapString(text, DESCRIPTION_TEXT_SCALE, width) : text);
    label->mTextScale = DESCRIPTION_TEXT_SCALE;
    label->mCurrentTextScale = DESCRIPTION_TEXT_SCALE;
    label->_setTextTopLeft();
}

void Screen_AchievementsTest::_updateUIForCurrentAchievement()
{
    if (mCurrentAchievement == mManager->getAchievementsByID().end())
    {
        return;
    }
    const Achievement& achievement = *mCurrentAchievement->second;
    if (mName != nullptr)
    {
        mName->setText(TextManager::getString(achievement.identifier));
    }
    if (mPicture != nullptr)
    {
        mPicture->setBGTexture(TextureManager::getManager()->getTexture(achievement.imagePath, SharedPtr<Callback>(),
                                                                        FileManager::PLATFORM_TAGGED, false));
    }
    _showWrapped(mBefore, TextManager::getString(achievement.preEarnedDescription));
    _showWrapped(mAfter, TextManager::getString(achievement.earnedDescription));
}

void Screen_AchievementsTest::update(float elapsedSeconds, bool isTop)
{
    (void)isTop;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_AchievementsTest::draw(int layer)
{
    if (layer != 0)
    {
        renderWidgets();
    }
}

void Screen_AchievementsTest::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_NEXT: _step(true); break;
        case W_PREVIOUS: _step(false); break;
        case W_BACK: backKeyPressed(); break;
        case W_REPLAY:
            if (mCurrentAchievement != mManager->getAchievementsByID().end())
            {
                mManager->reportAchievement(mCurrentAchievement->first, 100.0f, true);
                mManager->resetAchievementProgress();
            }
            break;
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

} // namespace Ondrel
