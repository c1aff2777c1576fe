// The sibling settings backdrop, profile and reset pages on their shipped
// layouts: the backdrop's two blends, the profile rows that follow the
// shell's replies and close up on a log-out, the reset order with a wrong
// press, the reset on a copied database through the shell's 528 with the
// device's memory class kept, a foreign yes ignored, and the way back.

#include "ZorritMenuFixture.h"

#include "Screens/Screen_Dialogue.h"
#include "Screens/Screen_SettingsPages.h"

#include "Graphics/GUI/Widget_PushButton.h"
#include "Messages/BroadcastManager.h"
#include "Messages/MessageReceiver.h"
#include "Sound/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Kestovar;
using Zorrit::Screen_SettingsProfile;
using Zorrit::Screen_SettingsReset;

namespace ZorritSettingsPagesTest
{
namespace
{

// What the standalone shell does on 528: the sibling progress starts again
// from the shipped database.
class ResetShell : public MessageReceiver
{
public:
    ResetShell(std::string user, std::string shipped)
        : MessageReceiver(16), mUser(std::move(user)), mShipped(std::move(shipped))
    {
    }
    bool messageRx(const Message& message) override
    {
        if (message.getId() != 528)
        {
            return false;
        }
        ++resets;
        DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        std::filesystem::copy_file(mShipped, mUser, std::filesystem::copy_options::overwrite_existing);
        DatabaseManager::openDatabase(mUser, DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        return true;
    }
    int resets = 0;

private:
    std::string mUser;
    std::string mShipped;
};

class SettingsPages : public ZorritTest::ZorritMenus
{
protected:
    static void send(int id, PropertyList properties)
    {
        Message message(16, id);
        message.mProperties = properties;
        BroadcastManager::getInstancePtr()->messageTx(message);
    }
    static PropertyList with(const char* key, int value)
    {
        PropertyList list;
        list.setValueForKey(key, Property(value));
        return list;
    }
    void press(Screen_SettingsReset* page, int index)
    {
        page->handleEvent(Screen_SettingsReset::W_FIRST_CODE + index, Widget::WidgetActionRet(), nullptr);
    }
    std::string progressRows() const
    {
        return mDb.scalar("SELECT group_concat(Name || Stars || Unlocked || TimesPlayed) FROM LevelInfo") + "|" +
               mDb.scalar("SELECT group_concat(EventName || EventValue) FROM PlayerData");
    }
};

TEST_F(SettingsPages, TheBackdropMultipliesItsShadeAndScrolls)
{
    auto* backdrop = open<Zorrit::Screen_SettingsBackground>(Zorrit::SID_SettingsBackground);
    ASSERT_NE(backdrop, nullptr);
    const auto* tiles = labelOf(Zorrit::Screen_SettingsBackground::W_TILES);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->mTileAnimation, Vector2(0.001f, -0.0005f));

    // Layer 0 of the screens draws nothing; on layer 1 the water shows, and
    // the shade (black at 0.55 opacity) multiplies it down to 0.45 of itself.
    // The blending left behind (here the drawing state's start, which blends
    // to nothing) must not matter: the backdrop is drawn first in a frame.
    GraphicsGL::setAlphaBlending(true, GL_ZERO, GL_ZERO);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    backdrop->draw(0);
    EXPECT_EQ(readSurface().atFromTop(160, 240), (Testing::Rgba{0, 0, 0, 255}));
    backdrop->draw(1);
    const Testing::Rgba shaded = readSurface().atFromTop(160, 240);
    widgetOf(11)->mVisible = false;
    glClear(GL_COLOR_BUFFER_BIT);
    backdrop->draw(1);
    const Testing::Rgba plain = readSurface().atFromTop(160, 240);
    EXPECT_GT(plain.g, 40) << plain;
    const int expected[3] = {plain.r, plain.g, plain.b};
    const int got[3] = {shaded.r, shaded.g, shaded.b};
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(got[channel], 0.45 * expected[channel], 2.0) << plain << shaded;
    }
}

TEST_F(SettingsPages, ProfileRowsFollowTheRepliesAndCloseUpOnALogOut)
{
    Screen_SettingsProfile* page = open<Screen_SettingsProfile>(Zorrit::SID_SettingsProfile);
    ASSERT_NE(page, nullptr);
    for (int id : {584, 507, 562, 555})
    {
        EXPECT_EQ(mMessages->withId(id).size(), 1u) << id;
    }
    // Without replies only the reset row shows.
    for (int id : {120, 125, 129, 139})
    {
        EXPECT_FALSE(shown(id)) << id;
    }
    EXPECT_TRUE(shown(110));
    EXPECT_FALSE(shown(1001));

    // Replies that do not say 1 change nothing.
    send(563, with("isLoggedIn", 0));
    send(563, PropertyList());
    EXPECT_FALSE(shown(120));

    ASSERT_TRUE(mShared.exec("INSERT OR REPLACE INTO Settings (Name, Value) VALUES ('AllowFacebookPublishing', 1)"));
    send(563, with("isLoggedIn", 1));
    send(556, with("isLoggedInTwitter", 1));
    send(585, with("iCloudAvailable", 1));
    for (int id : {120, 125, 129, 139})
    {
        EXPECT_TRUE(shown(id)) << id;
    }
    // The column runs down in order, each row below the one above it: the
    // first row after the reset button lay over its lower half.
    const float y125 = widgetOf(125)->getLocalPosition().y;
    float bottom = 0.0f;
    for (int id : {110, 120, 125, 129, 139})
    {
        const Widget* row = widgetOf(id);
        const float half = 0.5f * row->getSize().y;
        EXPECT_GE(row->getWorldPosition().y - half, bottom - 0.01f) << id;
        bottom = row->getWorldPosition().y + half;
    }
    const float cloudBefore = widgetOf(129)->getLocalPosition().y;
    const float toggleBefore = widgetOf(130)->getLocalPosition().y;

    // Log out of the social network: rows 120 and 139 fade, shrink and go;
    // the rows below close up, the group carrying its members.
    page->handleEvent(Screen_SettingsProfile::W_SOCIAL, Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ(mMessages->withId(565).size(), 1u);
    EXPECT_EQ(setting("AllowFacebookPublishing"), "-1");
    frame();
    EXPECT_FALSE(widgetOf(120)->mEnabled);
    run(0.25f);
    const auto* social = dynamic_cast<Widget_PushButton*>(widgetOf(120));
    ASSERT_NE(social, nullptr);
    EXPECT_LT(social->mNormalColor.a, 255);
    EXPECT_NEAR(social->getLocalScale().x, 1.0f, 1e-3f) << "fading first, at full size";
    run(1.0f);
    EXPECT_LT(page->rowTimer(120), 0.0f);
    EXPECT_NEAR(widgetOf(120)->getLocalScale().y, 0.0f, 1e-3f);
    EXPECT_LT(widgetOf(125)->getLocalPosition().y, y125);
    const float moved = widgetOf(129)->getLocalPosition().y - cloudBefore;
    EXPECT_LT(moved, 0.0f);
    EXPECT_NEAR(widgetOf(130)->getLocalPosition().y - toggleBefore, moved, 1e-3f);

    const struct
    {
        float timer;
        int fade;
        float scale;
    } removal[] = {{1.0f, 255, 1.0f}, {0.75f, 127, 1.0f}, {0.5f, 0, 1.0f}, {0.25f, 0, 0.5f}, {0.0f, 0, 0.0f}};
    for (const auto& r : removal)
    {
        EXPECT_EQ(Screen_SettingsProfile::removalFade(r.timer), r.fade) << r.timer;
        EXPECT_NEAR(Screen_SettingsProfile::removalScale(r.timer), r.scale, 1e-5f) << r.timer;
    }
}

TEST_F(SettingsPages, TheResetOrderTheQuestionAndTheResetOnACopiedDatabase)
{
    ResetShell shell(mDb.path(), ZORRIT_FIXTURE_DB);
    const std::string shipped = progressRows();
    ASSERT_TRUE(mDb.exec("UPDATE LevelInfo SET Stars=0, Unlocked=1, TimesPlayed=9"));
    ASSERT_TRUE(mDb.exec("UPDATE PlayerData SET EventValue=77"));
    ASSERT_NE(progressRows(), shipped);
    const int tier = PlatformManager::getInstancePtr()->getMemoryTier();

    Screen_SettingsReset* page = open<Screen_SettingsReset>(Zorrit::SID_SettingsReset);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(mMessages->withId(533).back().properties["ScreenName"].asInt(), 528);
    // 4, 7, then a wrong button: back to the start, no question.
    const struct
    {
        int index;
        int progress;
    } presses[] = {{4, 1}, {7, 2}, {2, 0}, {1, 0}, {4, 1}, {4, 0}, {4, 1}, {7, 2}};
    for (const auto& p : presses)
    {
        press(page, p.index);
        EXPECT_EQ(page->getProgress(), p.progress) << p.index;
    }
    frame();
    EXPECT_EQ(top(), page);
    press(page, 1);
    EXPECT_EQ(page->getProgress(), 0);
    frame();
    auto* question = dynamic_cast<Zorrit::Screen_Dialogue*>(top());
    ASSERT_NE(question, nullptr);

    // Yes from anyone else, or a yes that names no dialogue, resets nothing.
    send(514, with("ID", 0));
    send(514, PropertyList());
    EXPECT_EQ(shell.resets, 0);
    EXPECT_NE(progressRows(), shipped);

    // The player's yes.
    question->handleEvent(300, Widget::WidgetActionRet(), nullptr);
    run(1.0f);
    EXPECT_EQ(shell.resets, 1);
    EXPECT_EQ(progressRows(), shipped);
    EXPECT_EQ(PlatformManager::getInstancePtr()->getMemoryTier(), tier) << "the device's class is kept";
    auto* result = dynamic_cast<Zorrit::Screen_Dialogue*>(top());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getDialogueType(), Zorrit::Screen_Dialogue::DT_MESSAGE) << "the result, not the question";

    // OK: the language is stored and the page leaves three frames later,
    // the back key waiting meanwhile.
    result->handleEvent(320, Widget::WidgetActionRet(), nullptr);
    int waited = 0;
    while (page->getLeaveCountdown() < 0 && waited < 120)
    {
        frame();
        ++waited;
    }
    ASSERT_GE(page->getLeaveCountdown(), 1);
    EXPECT_FALSE(mDb.scalar("SELECT EventValue FROM PlayerData WHERE EventName='PreferredLanguage'").empty());
    // The frame that delivered the OK counts as the first of the three.
    int frames = 1;
    auto profileQueued = [] {
        for (const auto& op : ScreenManager::mPrepList)
        {
            if (op.name == Zorrit::SID_SettingsProfile)
            {
                return true;
            }
        }
        return ScreenManager::getScreenWithName(Zorrit::SID_SettingsProfile) != nullptr;
    };
    page->backKeyPressed();
    EXPECT_FALSE(profileQueued()) << "back waits";
    while (!profileQueued() && frames < 10)
    {
        frame();
        ++frames;
    }
    EXPECT_TRUE(profileQueued());
    EXPECT_EQ(frames, Screen_SettingsReset::LEAVE_FRAMES);
}

} // namespace
} // namespace ZorritSettingsPagesTest
