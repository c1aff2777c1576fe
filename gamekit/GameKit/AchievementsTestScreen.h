#pragma once

// Both games' achievements test screen: a developer screen that steps through
// the achievements in id order and replays the unlock banner of the one on
// show (shown for 10 s while the screen is open). Each game builds it on its
// own screen base (`Base`, which brings the widget manager, loadLayout,
// widgetAs, renderWidgets and closeScreen) and gives its id, its layout and
// what leaving does to the player's progress.
//
// Widgets: 0 next, 1 previous (both wrap), 2 back, 3 replay the unlock; 4 the
// name, 5 the picture, 6 and 7 the descriptions before and after earning it.

#include "GameKit/AchievementBrowser.h"

#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Utilities/PropertyList.h"

#include <string>

namespace GameKit
{

// What a game's achievements test screen differs in.
struct AchievementsTestSetup
{
    unsigned int screenId;
    const char* layout;
    // True: the player's progress is kept on entry and put back on exit, so
    // replays (which end with a reset) cost the player nothing. False: every
    // achievement's progress is left at 0, as after a replay.
    bool keepProgress;
};

template <class Base>
class AchievementsTestScreen : public Base
{
public:
    enum WidgetId
    {
        W_NEXT = 0,
        W_PREVIOUS = 1,
        W_BACK = 2,
        W_REPLAY = 3,
        W_NAME = 4,
        W_PICTURE = 5,
        W_BEFORE = 6,
        W_AFTER = 7
    };

    static constexpr float BANNER_SECONDS_WHILE_TESTING = AchievementBrowser::BANNER_SECONDS_WHILE_TESTING;
    static constexpr float BANNER_SECONDS = AchievementBrowser::BANNER_SECONDS;
    static constexpr float DESCRIPTION_TEXT_SCALE = AchievementBrowser::DESCRIPTION_TEXT_SCALE;

    AchievementsTestScreen(const AchievementsTestSetup& setup, Kestovar::AchievementManager* manager)
        : Base(setup.screenId), mSetup(setup), mBrowser(manager)
    {
    }

    void loadPropertyList(const Kestovar::PropertyList&) override {}

    void enter() override
    {
        mBrowser.toFirst();
        if (mSetup.keepProgress)
        {
            mBrowser.keepProgress();
        }
        this->loadLayout(mSetup.layout, &AchievementsTestScreen::_finishedLoadingWidgets);
        mBrowser.manager()->mNotificationDuration = BANNER_SECONDS_WHILE_TESTING;
    }

    void exit() override
    {
        if (mSetup.keepProgress)
        {
            mBrowser.restoreProgress();
        }
        else
        {
            mBrowser.manager()->resetAchievementProgress();
        }
        mBrowser.manager()->mNotificationDuration = BANNER_SECONDS;
    }

    void update(float elapsedSeconds, bool) override { this->mWidgetMgr->update(elapsedSeconds); }

    void draw(int layer) override
    {
        if (layer != 0)
        {
            this->renderWidgets();
        }
    }

    void backKeyPressed() override
    {
        if (this->mLeaving)
        {
            return;
        }
        this->mLeaving = true;
        this->closeScreen();
    }

    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet&, Kestovar::Widget*) override
    {
        switch (widgetId)
        {
            case W_NEXT:
                mBrowser.step(true);
                _showCurrent();
                break;
            case W_PREVIOUS:
                mBrowser.step(false);
                _showCurrent();
                break;
            case W_BACK: backKeyPressed(); break;
            case W_REPLAY: mBrowser.replayUnlock(); break;
            default: break;
        }
    }

    // The id on show; empty without achievements.
    std::string currentAchievementId() const { return mBrowser.currentId(); }
    bool isAtFirst() const { return mBrowser.atFirst(); }

private:
    void _finishedLoadingWidgets(void* data)
    {
        if (data == nullptr || !*static_cast<bool*>(data))
        {
            return;
        }
        mName = this->template widgetAs<Kestovar::Widget_Label>(W_NAME);
        mPicture = this->template widgetAs<Kestovar::Widget_Label>(W_PICTURE);
        mBefore = this->template widgetAs<Kestovar::Widget_Label>(W_BEFORE);
        mAfter = this->template widgetAs<Kestovar::Widget_Label>(W_AFTER);
        _showCurrent();
    }

    void _showCurrent() { mBrowser.show(mName, mPicture, mBefore, mAfter); }

    AchievementsTestSetup mSetup;
    AchievementBrowser mBrowser;
    Kestovar::Widget_Label* mName = nullptr;
    Kestovar::Widget_Label* mPicture = nullptr;
    Kestovar::Widget_Label* mBefore = nullptr;
    Kestovar::Widget_Label* mAfter = nullptr;
};

} // namespace GameKit
