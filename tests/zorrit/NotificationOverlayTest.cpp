// The sibling game's notification overlay: achievements in turn, priority
// pre-emption, touches on and off the shown panel, the busy indicator that
// gives up by itself, the banner inset, refused templates and the voice-over
// download line.

#include "ZorritScreenFixture.h"

#include "Achievements/AchievementManager.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Math/CurveManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/Notification.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"

#include <gtest/gtest.h>

using namespace Kestovar;

namespace
{

// Drives the shared overlay frame by frame and checks what it shows, consumes and hides. The
// fixture puts the overlay back to a known state, registers one "standard" template and hooks the
// overlay into the callbacks of ScreenManager, which lets frame() and run() advance it. Tests
// queue texts through notify or achievement, then read the current notification, the queue and the
// busy indicator's timer and position. Because the overlay is reached through a single instance,
// whatever a test changes has to be undone in SetUp or TearDown.
const char* const kOverlayToast = "/Zorrit/Data/Notifications/Standard_Notification_lite.xml";

class SiblingOverlay : public ZorritTest::ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure())
        {
            return;
        }
        Zorrit::NotificationSingleton* overlay = overlayOf();
        // A kind that is already registered is refused, so the overlay has to be empty before
        // "standard" is added again.
        overlay->clearNotifications();
        overlay->setBusy(false);
        // Timer and position are written after setBusy(false), so whatever that call does to them
        // is overruled and each test starts with the indicator at its hidden place.
        overlay->mBusyTimer = 1.0f;
        overlay->mBusyPos = overlay->mBusyHiddenPos;
        overlay->setBusyTexture("/Zorrit/Textures/menu_bubbles.png");
        // Each test has fonts of its own: the voice-over line takes them.
        overlay->rebuildVODownloadUI();
        auto* toast = new Zorrit::Notification();
        toast->buildUI(kOverlayToast);
        CurveManager::getManager()->getCurve(&toast->mEnterBehavior.scaleYCurve, "/Zorrit/Curves/ease_in_out.xml",
                                             SharedPtr<Callback>());
        toast->mEnterBehavior.baseScale = Vector2(1.0f, 1.0f);
        toast->mEnterBehavior.startColor = Color::White;
        toast->mEnterBehavior.endColor = Color::White;
        // Takes the length from the curves, so it has to follow getCurve. With this curve the
        // entry is 1 long; without one it would be over at once.
        toast->mEnterBehavior.calcTransitionLength();
        // All phases run at twice the clock: an entry of 1 takes 0.5 s.
        toast->mSpeed = 2.0f;
        ASSERT_TRUE(overlay->addNotification("standard", toast));
        // Through these three callbacks ScreenManager updates and draws the overlay and offers it
        // touches before the screens.
        ScreenManager::mPostUpdateCallback = SharedPtr<Callback>(
            new MemberCallback<Zorrit::NotificationSingleton>(overlay, &Zorrit::NotificationSingleton::update));
        ScreenManager::mPostDrawCallback = SharedPtr<Callback>(
            new MemberCallback<Zorrit::NotificationSingleton>(overlay, &Zorrit::NotificationSingleton::draw));
        ScreenManager::mTouchFirstResponderCallback =
            SharedPtr<Callback>(new MemberCallback<Zorrit::NotificationSingleton>(
                overlay, &Zorrit::NotificationSingleton::touchFirstResponder));
    }
    void TearDown() override
    {
        // The notifications go first, while everything the base fixture set up for them still
        // stands.
        overlayOf()->clearNotifications();
        ZorritScreens::TearDown();
    }
    static Zorrit::NotificationSingleton* overlayOf() { return Zorrit::NotificationSingleton::getInstancePtr(); }
    GameKit::Notification* current() const { return overlayOf()->mCurrentNotification; }
    // Gives an empty text both when nothing is shown and when the panel has no label, so callers
    // that need a panel check current() as well.
    std::string shownText() const
    {
        return current() == nullptr || current()->mTextLabel == nullptr ? "" : current()->mTextLabel->getText();
    }
    // The parameters live only as long as this call, yet the text is shown in later frames: the
    // overlay has to copy what it needs.
    void achievement(const std::string& text, float seconds)
    {
        AchievementNotificationParameters params{text, seconds};
        overlayOf()->notifyAchievement(&params);
    }
};

TEST_F(SiblingOverlay, TwoAchievementsInOneFrameShowInTurn)
{
    achievement("First drop", 1.0f);
    achievement("Second drop", 1.0f);
    frame();
    ASSERT_NE(current(), nullptr);
    const std::string first = shownText();
    // Both have the same priority, so the test accepts either one as the first.
    EXPECT_TRUE(first == "First drop" || first == "Second drop") << first;
    EXPECT_EQ(overlayOf()->mQueue.size(), 1u);
    // Enter 1 + show 1 + exit 1 at speed 2: 1.5 s.
    int frames = 0;
    // Also ends when nothing is shown, which is why current() is asserted afterwards. The bound of
    // 600 frames keeps a stuck panel from hanging the test.
    while (shownText() == first && frames < 600)
    {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames * STEP, 1.5f, 0.1f);
    ASSERT_NE(current(), nullptr) << "the second starts in the frame the first is idle";
    EXPECT_NE(shownText(), first);
    EXPECT_EQ(current()->getState(), 0);
    EXPECT_TRUE(overlayOf()->mQueue.empty());
}

// The number works in two ways. A new number below the shown one's cuts that one short, but among
// the waiting ones the largest is taken first, so 3, 1 and 2 are shown as 3, 2, 1.
TEST_F(SiblingOverlay, ASmallerPriorityNumberCutsTheShownOneShortAndTheLargestNumberGoesFirst)
{
    overlayOf()->notify("shown", "standard", 5.0f, 3);
    frame();
    ASSERT_EQ(shownText(), "shown");
    // At speed 2 the entry takes 0.5 s and the 5 s of showing take 2.5 s, so after 1 s the panel
    // is in state 2, showing.
    run(1.0f);
    ASSERT_EQ(current()->getState(), 2);
    overlayOf()->notify("equal", "standard", 1.0f, 3);
    EXPECT_EQ(current()->getState(), 2) << "an equal number waits";
    overlayOf()->notify("low", "standard", 1.0f, 1);
    overlayOf()->notify("high", "standard", 1.0f, 2);
    // With 9 it would come first of all if it were queued, so its absence from the order proves
    // that it was dropped.
    overlayOf()->notify("lost", "nobody", 1.0f, 9);
    EXPECT_EQ(current()->getState(), 1) << "a smaller number makes it exit at once";
    std::vector<std::string> order;
    // The last text appears after about 3.5 s: 0.5 s for the exit and 1.5 s each for "equal" and
    // "high". The limit of 1200 frames leaves ample room.
    for (int f = 0; f < 1200 && order.size() < 4; ++f)
    {
        frame();
        if (current() != nullptr && (order.empty() || order.back() != shownText()))
        {
            order.push_back(shownText());
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "equal", "high", "low"}))
        << "a kind without a template is dropped";
}

TEST_F(SiblingOverlay, OnlyATouchDownOnTheShownPanelIsConsumed)
{
    // A negative duration keeps the panel up, so it cannot leave while the touches are tried.
    overlayOf()->notify("touch me", "standard", -1.0f, 0);
    frame();
    ASSERT_NE(current(), nullptr);
    const AABB area = current()->mWidgetManager.getBoundingArea();
    const Vector2 inside = (area.mMin + area.mMax) * 0.5f;
    const Vector2 outside(inside.x, area.mMax.y + 50.0f);
    ASSERT_FALSE(area.contains(outside));
    // A touch down beside the panel has to stay unhandled, or the screens beneath would not get
    // it. Moves and releases pass on even when they lie on the panel.
    const struct
    {
        TouchKind type;
        Vector2 at;
        bool consumed;
    } cases[] = {
        {TOUCH_DOWN, inside, true},
        {TOUCH_DOWN, outside, false},
        {TOUCH_MOVED, inside, false},
        {TOUCH_UP, inside, false},
    };
    for (const auto& c : cases)
    {
        TouchEventDetails touch;
        touch.type = c.type;
        touch.position = c.at;
        touch.lastPosition = c.at;
        touch.touchId = 3;
        touch.handled = false;
        // Called directly, so the result depends on the overlay alone and not on any screen.
        overlayOf()->touchFirstResponder(&touch);
        EXPECT_EQ(touch.handled, c.consumed) << c.type;
    }
}

TEST_F(SiblingOverlay, TheBusyIndicatorGivesUpAfterSixtySecondsSlidesOutAndIsGone)
{
    Zorrit::NotificationSingleton* overlay = overlayOf();
    overlay->setBusy(true);
    run(1.0f);
    EXPECT_NEAR(overlay->mBusyPos.x, overlay->mBusyShownPos.x, 0.01f);
    // 1 + 58.9 = 59.9 s, just short of the limit; the next 0.2 s cross it.
    run(58.9f);
    EXPECT_TRUE(overlay->mShowBusy);
    run(0.2f);
    EXPECT_FALSE(overlay->mShowBusy) << "off by itself after 60 s";
    // The timer starts again when the indicator switches off, so it now holds the time since then.
    // Taking it off the next run lands at 0.45 s whatever the exact frame was.
    const float offAt = overlay->mBusyTimer;
    run(0.45f - offAt);
    EXPECT_NEAR(overlay->mBusyPos.x, overlay->mBusyShownPos.x, 0.01f) << "still in place for 0.5 s";
    run(0.5f);
    // At 0.95 s at least nine tenths of the way must be done: from 100 to 200 it would have to be
    // past 190.
    EXPECT_GT(overlay->mBusyPos.x,
              overlay->mBusyShownPos.x + 0.9f * (overlay->mBusyHiddenPos.x - overlay->mBusyShownPos.x));
    EXPECT_LT(overlay->mBusyTimer, 2.0f) << "still drawn";
    run(1.1f);
    EXPECT_GE(overlay->mBusyTimer, 2.0f) << "no longer drawn 2 s after switching off";
}

TEST_F(SiblingOverlay, TheBannerHeightSetsTheInsetAndMessagesPassOnAndASecondTemplateIsRefused)
{
    // Registered after the overlay, so it gets a message only if the overlay leaves it unhandled.
    ZorritTest::MessageRecorder later;
    PropertyList banner;
    banner.setValueForKey("height", Property(50));
    Message withHeight(16, Zorrit::NotificationSingleton::MID_BannerHeight);
    withHeight.mProperties = banner;
    BroadcastManager::getInstancePtr()->messageTx(withHeight);
    EXPECT_EQ(overlayOf()->getBottomInset(), 50);
    BroadcastManager::getInstancePtr()->messageTx(Message(16, Zorrit::NotificationSingleton::MID_BannerHeight));
    EXPECT_EQ(overlayOf()->getBottomInset(), 50) << "no height: unchanged";
    EXPECT_EQ(later.withId(Zorrit::NotificationSingleton::MID_BannerHeight).size(), 2u) << "never handled";

    // A refused template stays with the caller, so the unique_ptr is right to delete it.
    auto second = std::make_unique<Zorrit::Notification>();
    EXPECT_FALSE(overlayOf()->addNotification("standard", second.get()));
    EXPECT_NE(overlayOf()->getNotification("standard"), second.get());
}

TEST_F(SiblingOverlay, AVoiceOverResultStaysOneSecondAndALanguageSwitchKeepsTheDownloadLine)
{
    // The %s is filled with LANGUAGE_NAME from the same column, so the whole line changes with the
    // language.
    const std::string table = "TEXT_ID\tENGLISH\tFRENCH_PAL\n"
                              "DOWNLOADING_VO\tDownloading %s voices\tTelechargement des voix %s\n"
                              "LANGUAGE_NAME\tEnglish\tFrancais\n"
                              "DOWNLOADING_SUCCEEDED\tDone\tFini\n";
    // The test switches to French without parsing again, so no earlier choice of languages may
    // keep that column out.
    TextManager::mLanguagesToLoad.clear();
    TextManager::parseScriptTable(table.data(), table.size());
    Zorrit::NotificationSingleton* overlay = overlayOf();
    overlay->showVODownloadProgress();
    frame();
    ASSERT_NE(overlay->getVOLabel(), nullptr);
    EXPECT_EQ(overlay->getVOLabel()->getText(), "Downloading English voices");
    EXPECT_TRUE(overlay->getVOLabel()->mVisible);
    EXPECT_TRUE(overlay->getVOBar()->mVisible);

    TextManager::mCurrentLanguage = FRENCH_PAL;
    overlay->reloadFont();
    // The rebuild makes the line anew in the middle of a download, so it has to restore the text
    // in the new language and the visibility too.
    overlay->rebuildVODownloadUI();
    EXPECT_EQ(overlay->getVOLabel()->getText(), "Telechargement des voix Francais");
    EXPECT_TRUE(overlay->getVOLabel()->mVisible);
    // Needed before the result is announced, since "Done" is the English text.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;

    overlay->notifyVODownloadSucceeded();
    EXPECT_FALSE(overlay->isVODownloading());
    // 0.9 s and then 0.2 s more bracket the one second that the result stays.
    run(0.9f);
    EXPECT_TRUE(overlay->getVOLabel()->mVisible);
    EXPECT_NE(overlay->getVOLabel()->getText().find("Done"), std::string::npos);
    run(0.2f);
    EXPECT_FALSE(overlay->getVOLabel()->mVisible) << "gone after one second";
    EXPECT_FALSE(overlay->getVOBar()->mVisible);
}

} // namespace
