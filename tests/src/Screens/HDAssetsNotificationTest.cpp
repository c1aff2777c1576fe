// The offer of high-resolution content: the connection test, the download's
// cross-fade to a progress bar, and its end.

#include "support/game/GameScreenFixtures.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Screens/DialogueIds.h"
#include "Screens/HDAssetsNotification.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// The fixture works on the one NotificationSingleton that all its tests share, so SetUp puts that
// object into a known state and TearDown clears its notifications before the base fixture is torn
// down. Messages sent with broadcast drive the offer, mLog records what goes out, and run or frame
// advances the clock.
class HDAssetsTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
        overlay->installCallbacks();
        overlay->registerStandardNotifications();
        // The singleton outlives a single test. Two tests expect mReloadGraphics to turn true,
        // which would prove nothing if an earlier test had left it set.
        overlay->mCurrentKind.clear();
        overlay->mCurrentPriority = NotificationSingleton::NO_PRIORITY;
        overlay->mReloadGraphics = false;
        mOffer = dynamic_cast<HDAssetsNotification*>(overlay->getNotification("hd_assets"));
        ASSERT_NE(mOffer, nullptr);
        ASSERT_TRUE(mOffer->mWidgetsReady);
        // The shell: answers the connection test at once, echoing the token.
        mLog.respond = [this](const Message& message) {
            // The reply goes out while the query is still being handled, so the offer has its
            // answer before its own broadcast returns. mConnected is read at that moment, so a
            // test may change it after SetUp.
            if (message.getId() == MID_ConnectionQuery)
            {
                PropertyList status;
                status.setValueForKey("IsConnected", Property(mConnected ? 1 : 0));
                status.setValueForKey(RequestTokens::KEY, message.mProperties[RequestTokens::KEY]);
                broadcast(MID_ConnectionStatus, status);
                return true;
            }
            return false;
        };
    }

    void TearDown() override
    {
        NotificationSingleton::getInstancePtr()->clearNotifications();
        GameScreenTest::TearDown();
    }

    // Brings the offer fully on screen: one second is enough for it to slide in. The log is
    // emptied last, so that entries[0] is the first message a test itself causes.
    void showOffer()
    {
        PropertyList available;
        available.setValueForKey("isDownloadAvailable", Property(1));
        broadcast(MID_DownloadAvailable, available);
        run(1.0f);
        ASSERT_EQ(NotificationSingleton::getInstancePtr()->mCurrentNotification, mOffer);
        ASSERT_EQ(mOffer->getState(), Notification::NS_SHOWING);
        mLog.clear();
    }

    // Ids used here: 1 is the offer's label, 2 the download button, 3 the close button, 4 the
    // progress bar and 5 a widget that appears together with the bar.
    Widget* widgetOf(int id) const { return mOffer->mWidgetManager.getWidget(id); }
    Widget_ProgressBar* bar() const { return dynamic_cast<Widget_ProgressBar*>(widgetOf(4)); }

    HDAssetsNotification* mOffer = nullptr;
    bool mConnected = true;
};

TEST_F(HDAssetsTest, DownloadsWithAProgressBarAndClosesTwoSecondsAfterTheEnd)
{
    showOffer();
    EXPECT_TRUE(widgetOf(2)->mVisible);
    EXPECT_FALSE(bar()->mVisible);

    tap(widgetOf(2));
    EXPECT_FALSE(mOffer->mAwaitingConnection) << "answered inside the broadcast";
    // The status stands between query and prompt because it is sent from inside the query's
    // broadcast; the prompt follows only once the connection is confirmed.
    EXPECT_EQ(mLog.ids(), (std::vector<int>{MID_ConnectionQuery, MID_ConnectionStatus, MID_PromptDownload}));
    EXPECT_NE(RequestTokens::tokenOf(mLog.entries[0].properties), 0);

    broadcast(MID_DownloadPromptAnswer); // the player confirmed
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_HIDING_OFFER);
    // At 0.25 s the fade-out is under way, so the label's alpha lies strictly between 0 and 255.
    // The next 0.3 s bring the total to 0.55 s, when the offer is hidden and the bar takes over.
    run(0.25f);
    const Color fading = dynamic_cast<Widget_Label*>(widgetOf(1))->mTextColor;
    EXPECT_GT(fading.a, 0);
    EXPECT_LT(fading.a, 255);
    run(0.3f);
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_SHOWING_PROGRESS);
    EXPECT_FALSE(widgetOf(1)->mVisible);
    EXPECT_FALSE(widgetOf(2)->mVisible);
    EXPECT_TRUE(bar()->mVisible);
    EXPECT_TRUE(widgetOf(5)->mVisible);
    run(0.55f);
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_DOWNLOADING);
    // Faded in from the clock before each update's step: nearly opaque.
    EXPECT_GT(bar()->mColor.a, 240);

    PropertyList progress;
    progress.setValueForKey("downloadProgress", Property(0.5f));
    broadcast(MID_DownloadProgress, progress);
    EXPECT_FLOAT_EQ(bar()->mValue, 0.5f);

    broadcast(MID_DownloadsFinished);
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_FINISHED);
    EXPECT_TRUE(NotificationSingleton::getInstancePtr()->mReloadGraphics);
    // 1.95 s after the end the notice still stands; another 0.1 s makes 2.05 s, just past the two
    // seconds, and it starts to leave.
    run(1.95f);
    EXPECT_EQ(mOffer->getState(), Notification::NS_SHOWING);
    run(0.1f);
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_CLOSED);
    EXPECT_EQ(mOffer->getState(), Notification::NS_EXITING);
    run(1.0f);
    EXPECT_FALSE(NotificationSingleton::getInstancePtr()->hasActiveNotification());
}

TEST_F(HDAssetsTest, WithoutANetworkAnErrorNoticeOfItsOwnIsShown)
{
    mConnected = false;
    showOffer();
    tap(widgetOf(2));
    EXPECT_EQ(mLog.count(MID_PromptDownload), 0);
    // The dialogue is only queued by the tap; a frame is needed before it is the top screen.
    frame();
    auto* dialogue = topAs<Screen_Dialogue>();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(mOffer->getState(), Notification::NS_SHOWING) << "the offer stays";

    // Its answer carries an id of its own and the offer's token: nothing the
    // play screen's bonus-level question would take for its own.
    run(0.6f);
    // The back key stands for the dialogue's button A here, which is why the answer is looked up
    // under MID_DialogueButtonA.
    ScreenManager::mBackKeyPressed = true;
    run(0.6f);
    const MessageLog::Entry* answer = mLog.last(MID_DialogueButtonA);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->properties["ID"].asInt(), DialogueIds::NETWORK_ERROR);
    EXPECT_NE(answer->properties["ID"].asInt(), DialogueIds::BONUS_FAILURE);
    EXPECT_NE(RequestTokens::tokenOf(answer->properties), 0);
}

TEST_F(HDAssetsTest, AConnectionAnswerNobodyAskedForIsIgnored)
{
    showOffer();
    PropertyList status;
    // The list carries no token and the offer is not waiting, so even a positive status must not
    // lead to a prompt.
    status.setValueForKey("IsConnected", Property(1));
    broadcast(MID_ConnectionStatus, status);
    EXPECT_EQ(mLog.count(MID_PromptDownload), 0);

    // While awaiting, an answer naming another asker's query is not ours.
    mLog.respond = nullptr;
    // With no responder the query stays open, and it is the last message logged, so entries.back()
    // below yields its token.
    tap(widgetOf(2));
    ASSERT_TRUE(mOffer->mAwaitingConnection);
    // IsConnected is still 1 in this list; adding 77 makes the token the only thing wrong with the
    // answer.
    status.setValueForKey(RequestTokens::KEY, Property(RequestTokens::tokenOf(mLog.entries.back().properties) + 77));
    broadcast(MID_ConnectionStatus, status);
    EXPECT_TRUE(mOffer->mAwaitingConnection);
    EXPECT_EQ(mLog.count(MID_PromptDownload), 0);
}

TEST_F(HDAssetsTest, CloseWhileSlidingInStopsThereASecondCloseMakesItLeave)
{
    PropertyList available;
    available.setValueForKey("isDownloadAvailable", Property(1));
    broadcast(MID_DownloadAvailable, available);
    frame();
    frame();
    frame(); // under way, not yet in
    ASSERT_EQ(mOffer->getState(), Notification::NS_ENTERING);
    const Vector2 pose = mOffer->mWidgetManager.mGraph.getRoot()->getLocalPosition();
    // The event goes straight to the handler, so the test does not depend on hitting a button that
    // is still moving.
    mOffer->handleEvent(3, Widget::WidgetActionRet(), widgetOf(3));
    frame();
    EXPECT_EQ(mOffer->getState(), Notification::NS_SHOWING);
    EXPECT_EQ(mOffer->mWidgetManager.mGraph.getRoot()->getLocalPosition(), pose);
    mOffer->handleEvent(3, Widget::WidgetActionRet(), widgetOf(3));
    EXPECT_EQ(mOffer->getState(), Notification::NS_EXITING);
    // The slide-in was cut short, yet the exit starts with the clock at the full transition
    // length, not at the time reached when the first close stopped it.
    EXPECT_FLOAT_EQ(mOffer->mElapsed, mOffer->mEnterBehavior.transitionLength) << "from the fully entered pose";
}

TEST_F(HDAssetsTest, TheEndOfADownloadWhileNotShownIsTidiedUpByTheNextOffer)
{
    // No offer is on screen, but the state and the reload flag must change all the same. The next
    // offer then has to undo DS_FINISHED, bring back the button and empty the bar.
    broadcast(MID_DownloadsFinished);
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_FINISHED);
    EXPECT_TRUE(NotificationSingleton::getInstancePtr()->mReloadGraphics);
    showOffer();
    EXPECT_EQ(mOffer->mDownloadState, HDAssetsNotification::DS_OFFER);
    EXPECT_TRUE(widgetOf(2)->mVisible);
    EXPECT_FALSE(bar()->mVisible);
    EXPECT_EQ(bar()->mValue, 0.0f);
}

} // namespace
