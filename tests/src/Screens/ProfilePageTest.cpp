// The profile page: rows by the accounts the platform reports, the fade and
// collapse of a row that goes, taps during the slide, and the wipe of all
// progress behind its question.

#include "MenuTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_SettingsProfile.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_PushButton.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

// Runs the profile page against a scripted platform and checks which rows show, where they stand,
// and what taps and dialogue answers change. The accounts and settings go in first through
// answerAs and GameSettings. openProfile then builds the page, and the page's login queries are
// answered from those accounts. Tests that compare resting positions or tap rows call settle
// before they do so, because the rows are still moving during the slide-in.
class ProfilePageTest : public MenuTest
{
protected:
    // The accounts the shell reports logged in.
    struct Accounts
    {
        int social = 0;
        int microBlog = 0;
        int devFolder = 0;
        int cloud = 0;
    };

    void answerAs(const Accounts& accounts)
    {
        // The accounts are captured by value because callers pass temporaries such as {1, 0, 0,
        // 1}, which are gone by the time a query arrives.
        mLog.respond = [accounts](const Message& message) {
            // Each status message carries its value under its own key, so the key is passed
            // together with the id.
            auto reply = [](int id, const char* key, int value) {
                PropertyList properties;
                properties.setValueForKey(key, Property(value));
                broadcast(id, properties);
            };
            switch (message.getId())
            {
                case MID_SocialLoginQuery: reply(MID_SocialLoginStatus, "isLoggedIn", accounts.social); break;
                case MID_MicroBlogLoginQuery: reply(MID_MicroBlogLogin, "isLoggedInTwitter", accounts.microBlog); break;
                case MID_DevLoginStatusQuery: reply(MID_DevLoginStatus, "loggedIn", accounts.devFolder); break;
                case MID_CloudAvailableQuery: reply(MID_CloudAvailable, "iCloudAvailable", accounts.cloud); break;
                default: break;
            }
            return false;
        };
    }

    Screen_SettingsProfile* openProfile(const PropertyList& properties = PropertyList())
    {
        // Tests may open the page more than once. Clearing first means the new page sends its own
        // queries and no earlier one stays on the stack.
        clearScreens();
        open(ST_SettingsProfile, properties);
        return topAs<Screen_SettingsProfile>();
    }

    // Lets the slide-in end.
    void settle() { run(OndrelConstants::SETTINGS_INTRO_DURATION + 2 * STEP); }

    // The id must be a widget of the current page. The result is comparable with getListOrigin()
    // plus whole row steps.
    Vector2 place(int id) const { return widgetOf(id)->getLocalPosition(); }
};

TEST_F(ProfilePageTest, ShownRowsStandOneUnderTheOtherInIdOrder)
{
    struct Case
    {
        const char* name;
        Accounts accounts;
        // -1 is not chosen, 0 is off and 1 is allowed. Row 26 needs both a social login and a
        // choice: "nobody" lacks it despite 1, while "everything" has it with 0.
        int posting;
        std::vector<int> rows; // shown, top to bottom
    } cases[] = {
        {"nobody", {}, 1, {20}},
        {"social, posting not chosen", {1, 0, 0, 0}, -1, {20, 22}},
        {"social, posting allowed", {1, 0, 0, 0}, 1, {20, 22, 26}},
        {"everything", {1, 1, 1, 1}, 0, {20, 21, 22, 23, 24, 26}},
        {"folder and cloud", {0, 0, 1, 1}, 1, {20, 21, 24}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameSettings::setAllowFacebookPublishing(c.posting);
        answerAs(c.accounts);
        Screen_SettingsProfile* page = openProfile();
        ASSERT_NE(page, nullptr);
        settle();
        const Vector2 origin = page->getListOrigin();
        const Vector2 step = page->getRowStep();
        // With a step of zero every expected place would be the origin, and rows lying on top of
        // each other would pass.
        EXPECT_GT(step.y, 0.0f);
        for (int id : {20, 21, 22, 23, 24, 26})
        {
            SCOPED_TRACE(id);
            const auto at = std::find(c.rows.begin(), c.rows.end(), id);
            EXPECT_EQ(shown(id), at != c.rows.end());
            if (at != c.rows.end())
            {
                // The place depends on the position among the shown rows, not on the id. Row 24 is
                // at index 4 in "everything" but at index 2 in "folder and cloud", two steps below
                // the origin.
                const Vector2 expected = origin + step * static_cast<float>(at - c.rows.begin());
                EXPECT_NEAR(place(id).x, expected.x, 0.5f);
                EXPECT_NEAR(place(id).y, expected.y, 0.5f);
            }
        }
    }
}

TEST_F(ProfilePageTest, TheCaptionsFollowTheSettings)
{
    loadTexts("FB_POST_ON\tPosts on\nFB_POST_OFF\tPosts off\nCLOUD_SYNC_ON\tSync on\nCLOUD_SYNC_OFF\tSync off\n");
    GameSettings::setAllowFacebookPublishing(1);
    answerAs({1, 0, 0, 1});
    openProfile();
    settle();
    auto caption = [&](int id) { return dynamic_cast<Widget_PushButton*>(widgetOf(id))->mText; };
    EXPECT_EQ(caption(26), "Posts on");
    // Cloud sync is not set in this test, so it has to be off when the page opens.
    EXPECT_EQ(caption(21), "Sync off");
    // The tap goes from 1 to 0 and not back to -1, so the row stays and only its caption changes.
    tapWidget(26);
    EXPECT_EQ(GameSettings::getAllowFacebookPublishing(), 0);
    EXPECT_EQ(caption(26), "Posts off");
    tapWidget(21);
    EXPECT_TRUE(GameSettings::getCloudSyncSetting());
    EXPECT_EQ(caption(21), "Sync on");
}

TEST_F(ProfilePageTest, ALoggedOutRowFadesThenGivesUpItsSpace)
{
    GameSettings::setAllowFacebookPublishing(1);
    // The rows are 20, 22, 24 and 26, which puts row 24 two steps down. Once 22 has gone it
    // belongs one step down.
    answerAs({1, 0, 1, 0});
    Screen_SettingsProfile* page = openProfile();
    ASSERT_NE(page, nullptr);
    settle();
    const Vector2 origin = page->getListOrigin();
    const Vector2 step = page->getRowStep();
    ASSERT_NEAR(place(24).y, (origin + step * 2.0f).y, 0.5f);
    // Drops the messages from opening the page, so the count below covers the tap alone.
    mLog.clear();
    tapWidget(22);
    EXPECT_EQ(mLog.count(MID_SocialLogout), 1);
    // Logging out also returns the posting choice to -1, which is why row 26 is gone at the end
    // too.
    EXPECT_EQ(GameSettings::getAllowFacebookPublishing(), -1);
    // Fading: the space is kept.
    run(0.3f);
    EXPECT_TRUE(shown(22));
    EXPECT_LT(dynamic_cast<Widget_PushButton*>(widgetOf(22))->mNormalColor.a, 255);
    EXPECT_NEAR(place(24).y, (origin + step * 2.0f).y, 0.5f);
    // Collapsed after one second: row 24 moved up under row 20.
    run(0.8f);
    EXPECT_FALSE(shown(22));
    EXPECT_FALSE(shown(26));
    EXPECT_NEAR(place(24).y, (origin + step).y, 0.5f);
    // A collapsed row keeps its entry, at zero or below; at() would throw if it had been erased.
    EXPECT_LE(page->getRowStates().at(22), 0.0f);
}

TEST_F(ProfilePageTest, TapsDuringTheSlideAreIgnoredButNotTheBackKey)
{
    answerAs({});
    openProfile();
    // There is no settle() here on purpose: the tap must land while the slide timer is still
    // running.
    ASSERT_GT(topAs<Screen_SettingsProfile>()->getSlideTimer(), 0.0f);
    tap(widgetOf(20));
    EXPECT_FALSE(topAs<Screen_SettingsProfile>()->isSlidingOut());
    backKey();
    EXPECT_TRUE(topAs<Screen_SettingsProfile>()->isSlidingOut());
    // The slide-out has to finish before the change of screen is queued, so up to 20 frames are
    // allowed.
    for (int i = 0; i < 20 && queueSummary().empty(); ++i)
    {
        frame();
    }
    ASSERT_EQ(queueSummary(), (std::vector<std::string>{"popAll", "push 7"}));
    // The push is queued last, so back() holds its properties. The assertion above ensures the
    // list is not empty.
    const PropertyList& handed = ScreenManager::mPrepList.back().properties;
    EXPECT_EQ(handed["SkipIntro"].asInt(), 0);
    EXPECT_EQ(handed["ReverseIntro"].asInt(), 1);
}

TEST_F(ProfilePageTest, EnteredBackwardsTheRowsComeFromTheLeft)
{
    answerAs({});
    PropertyList backwards;
    backwards.setValueForKey("ReverseIntro", Property(1));
    Screen_SettingsProfile* page = openProfile(backwards);
    ASSERT_NE(page, nullptr);
    EXPECT_LT(place(20).x, page->getListOrigin().x - 0.5f * ScreenCoord::sScreenSize.x);
    settle();
    EXPECT_NEAR(place(20).x, page->getListOrigin().x, 0.5f);

    // Opened without the key, the rows start on the opposite side. The earlier page has been
    // cleared by now, so the new one is fetched again.
    openProfile();
    EXPECT_GT(place(20).x, topAs<Screen_SettingsProfile>()->getListOrigin().x + 0.5f * ScreenCoord::sScreenSize.x);
}

TEST_F(ProfilePageTest, WipingAllProgressAsksFirstAndKeepsTheAge)
{
    answerAs({});
    int resets = 0;
    // Keeps the account answers, so that the replacement below adds the reset and still passes
    // each message on.
    auto shell = mLog.respond;
    mLog.respond = [&](const Message& message) {
        if (message.getId() == MID_ResetDatabases)
        {
            ++resets;
            // Overwrites the stored age as part of the reset. Without this, the final check for 31
            // would pass even if nothing preserved the age.
            mDb->exec("UPDATE PlayerData SET EventValue=-1 WHERE EventName='PlayerAge'");
        }
        return shell(message);
    };
    GameSettings::setUserAge(31);
    openProfile();
    settle();

    // No: nothing happens.
    tapWidget(25);
    EXPECT_EQ(resets, 0) << "one tap wipes nothing";
    // The dialogue comes on top only after a frame has run.
    frame();
    auto* question = topAs<Screen_Dialogue>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getDialogueType(), 1);
    // Event 11 is the no and event 10, further down, the yes. They are handed straight to the
    // dialogue instead of tapping its buttons.
    question->handleEvent(11, Widget::WidgetActionRet(), nullptr);
    run(0.6f);
    EXPECT_NE(topAs<Screen_SettingsProfile>(), nullptr);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(mLog.count(MID_CloudClear), 0);

    // Yes: both databases and the cloud records are reset, the age stays.
    tapWidget(25);
    frame();
    ASSERT_NE(topAs<Screen_Dialogue>(), nullptr);
    topAs<Screen_Dialogue>()->handleEvent(10, Widget::WidgetActionRet(), nullptr);
    run(0.6f);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(mLog.count(MID_CloudClear), 1);
    EXPECT_EQ(GameSettings::getUserAge(), 31);

    // A yes to somebody else's question with the same number is not ours.
    PropertyList stranger;
    // The page's own question has already been answered here, so a matching ID alone must not
    // start a second reset.
    stranger.setValueForKey("ID", Property(DialogueIds::PROFILE_RESET_CONFIRM));
    broadcast(MID_DialogueButtonA, stranger);
    EXPECT_EQ(resets, 1);
}

} // namespace
