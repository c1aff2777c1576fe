// The sibling level select (517) on its shipped layout and the fixture
// database's pack P_A, with a fixed clock: the first level always open,
// dated levels opening once as gifts, one gift after another, the date
// alert of a level past its end, the share buttons' age gate and the share
// sequence, and the tube and door it hangs in.

#include "ZorritMenuFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/Screen_FullScreenAlert.h"
#include "Screens/Screen_LevelSelect.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Messages/BroadcastManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Kestovar;
using Zorrit::GameSettings;
using Zorrit::Screen_LevelSelect;
using Zorrit::Screen_TubeScreen;

namespace ZorritLevelSelectTest
{
namespace
{

// 2026-03-10 12:00:00 UTC.
constexpr long long NOW = 1773144000LL;
// A plain function, because sClock is a bare function pointer and could not hold a lambda with
// captures.
long long fixedNow()
{
    return NOW;
}

// Shared ground for the tests below. Each runs against pack P_A at a frozen time; the helpers feed
// the screen the events it would otherwise wait for, and the tests judge it by its getters, its
// widgets, the database and the recorded messages.
class LevelSelect : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        // Must be in place before a screen opens, since entering the screen is when start and end
        // dates are compared with the clock.
        Screen_LevelSelect::sClock = fixedNow;
        GameSettings::currentLevelPackName = "P_A";
        GameSettings::currentLevelPackIndex = 0;
        GameSettings::currentStoryline = 1000;
    }
    void TearDown() override
    {
        // sClock is static and outlives the test. Left on fixedNow, it would also be what the next
        // fixture object saves as the real clock.
        Screen_LevelSelect::sClock = mRealClock;
        // The sharing test raises this global flag, and a failed ASSERT can leave that test
        // halfway through a share, so it is lowered here instead of in the test body.
        GameSettings::isTakingScreenShot = 0;
        ZorritMenus::TearDown();
    }
    // Opens the screen on a fresh start with an emptied message log. The log is cleared before
    // opening, so the messages sent on entry are counted and those of an earlier visit are not.
    // Tests that call this twice must go on with the newly returned pointer.
    Screen_LevelSelect* openSelect()
    {
        restart();
        mMessages->sent.clear();
        return open<Screen_LevelSelect>(Zorrit::SID_LevelSelect);
    }
    bool exec(const std::string& sql) const { return mDb.exec(sql); }
    std::string scalar(const std::string& sql) const { return mDb.scalar(sql); }
    // Plays the part of a service by broadcasting its reply, so the screen gets it through its
    // normal message route. A token of 0 means the Token property is left out altogether, which is
    // how the sharing test makes a reply that belongs to nobody.
    static void answer(int id, const char* key, int value, int token = 0)
    {
        Message message(16, id);
        message.mProperties.setValueForKey(key, Property(value));
        if (token != 0)
        {
            message.mProperties.setValueForKey("Token", Property(token));
        }
        BroadcastManager::getInstancePtr()->messageTx(message);
    }
    // The token of the last connection check the screen sent.
    int lastCheckToken() const
    {
        const auto checks = mMessages->withId(530);
        // With no check on record this yields 0, and answer() then sends a reply without a token.
        // Tests that rely on the token should first make sure a check went out.
        return checks.empty() ? 0 : checks.back().properties["Token"].asInt();
    }
    // Reports a gift sprite's animation event without running frames. The animation passed on is a
    // new object that carries only the name, so the handler has to recognise it by name and not by
    // identity.
    static void spriteEvent(Screen_LevelSelect* screen, Sprite* sprite, const char* animation, int type)
    {
        SharedPtr<SpriteAnimation> named(new SpriteAnimation());
        named->setName(animation);
        // The record lives on the stack and is valid only for the length of the callback.
        Sprite::EventParameters event{sprite, named, type, 0};
        screen->_spriteAnimationEventCallback(&event);
    }
    static void doorEvent(Screen_TubeScreen* screen, Sprite* sprite, const char* animation, int type)
    {
        SharedPtr<SpriteAnimation> named(new SpriteAnimation());
        named->setName(animation);
        Sprite::EventParameters event{sprite, named, type, 0};
        // The qualified name switches off virtual dispatch: the tube screen's own handler runs
        // directly, whatever the level select does with sprite events itself.
        screen->Screen_TubeScreen::_spriteAnimationEventCallback(&event);
    }

    // Initialised when the fixture object is built, which is before SetUp replaces the clock.
    // Saving it after that point would save fixedNow.
    long long (*mRealClock)() = Screen_LevelSelect::sClock;
};

TEST_F(LevelSelect, TheFirstLevelIsOpenOnEveryEntryAndTheButtonsReadBack)
{
    // Locks the first level in the database, so the 1 read back below can only have been written
    // by opening the screen.
    ASSERT_TRUE(exec("UPDATE LevelInfo SET Unlocked=0 WHERE Name='A1'"));
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Name='A1'"), "1");

    // A1 open (3 stars), A2 locked, A3 a dated level without a start
    // date (its start counts as reached: it opens now), A4 locked.
    const auto& infos = screen->getButtonInfos();
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_TRUE(infos.at(0).unlocked);
    EXPECT_EQ(infos.at(0).fileName, "/L/a1");
    EXPECT_FALSE(infos.at(1).unlocked);
    EXPECT_FALSE(infos.at(3).unlocked);
    auto* first = dynamic_cast<Widget_PushButton*>(widgetOf(300));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mText, "1");
    ASSERT_FALSE(first->mNormalTexture.isNull());
    EXPECT_EQ(first->mNormalTexture->getFileName(), "/Zorrit/Textures/ui_lev_icon_3_gnomes.png");
    auto* locked = dynamic_cast<Widget_PushButton*>(widgetOf(301));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->mText, "");
    EXPECT_EQ(locked->mNormalTexture->getFileName(), "/Zorrit/Textures/ui_lev_locked.png");
    EXPECT_EQ(locked->mHilightColor, Color(150, 150, 150, 255));
    // The pack's four levels take buttons 300 to 303; the sixteen after them have no level and
    // must stay hidden.
    for (int id = 304; id <= 319; ++id)
    {
        EXPECT_FALSE(shown(id)) << id;
    }
    // 12 is four levels at three stars each. A1 brings 3 of the 5 earned, the rest of the pack the
    // other 2.
    EXPECT_EQ(labelOf(Screen_LevelSelect::W_STARS)->getText(), "5/12");
    // 533 names this screen.
    const auto ads = mMessages->withId(533);
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0].properties["ScreenName"].asInt(), 517);

    // Read back: the open level's green button shows on layer 1, nothing
    // of the screen on layer 0.
    const Vector2 at = first->getWorldPosition();
    // Cleared to black, so a colour sum of 0 after draw(0) means that nothing was painted at the
    // sampled point.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    screen->draw(0);
    Testing::Rgba pixel = readSurface().atFromTop(static_cast<int>(at.x) - 15, static_cast<int>(at.y) - 12);
    EXPECT_EQ(pixel.r + pixel.g + pixel.b, 0) << "layer 0 draws nothing";
    screen->draw(1);
    // The same point as before, so the change in colour comes from draw(1) alone.
    pixel = readSurface().atFromTop(static_cast<int>(at.x) - 15, static_cast<int>(at.y) - 12);
    EXPECT_GT(pixel.g, pixel.r) << "the open level's button is green";
}

TEST_F(LevelSelect, TheTubeReachesTheScreenBottomAndTheDoorSitsUnderIt)
{
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    // Content ends above the screen's bottom: the tube is still as long as
    // the screen, 480 / 48 = 10 segments, the first 5 turned.
    for (int i = 0; i < 12; ++i)
    {
        // The loop runs two past the expected ten, so a tube that is too long fails as well as one
        // that is too short.
        Widget* copy = widgetOf(Screen_TubeScreen::W_FIRST_COPY + i);
        if (i >= 10)
        {
            EXPECT_EQ(copy, nullptr) << i;
            continue;
        }
        ASSERT_NE(copy, nullptr) << i;
        EXPECT_NEAR(copy->getLocalAngle(), i < 5 ? 3.14159274f : 0.0f, 1e-6f) << i;
        // Segments are placed by their centres: the first at 24, the last at 24 + 48 * 9 = 456,
        // which covers 432 to 480 and so ends exactly at the screen's bottom.
        EXPECT_NEAR(copy->getWorldPosition().y, 24.0f + 48.0f * static_cast<float>(i), 0.01f) << i;
    }
    for (int id : {10, 11, 30, 31})
    {
        EXPECT_FALSE(shown(id)) << id;
    }
    ASSERT_NE(screen->getDoor(), nullptr);
    ASSERT_NE(screen->getDoorFrame(), nullptr);
    // Frame: half the width, the content's bottom (480) + a quarter of its
    // height (57.6) - 50.
    EXPECT_NEAR(widgetOf(31)->getLocalPosition().x, 160.0f, 0.01f);
    // 57.6 / 4 = 14.4, so the frame sits at 480 + 14.4 - 50 = 444.4.
    EXPECT_NEAR(widgetOf(31)->getLocalPosition().y, 480.0f + 14.4f - 50.0f, 0.01f);
    // Scale times sprite size is the width as drawn, so this holds the door to 96 whatever the
    // size of its picture.
    EXPECT_NEAR(screen->getDoor()->getLocalScale().x * screen->getDoor()->getCurrentSize().x, 96.0f, 0.01f);

    // Segment counts: truncated, at most 12, none when the spacing is
    // larger than the content.
    const struct
    {
        float height, spacing;
        int count;
    } counts[] = {
        {480.0f, 48.0f, 10}, {479.0f, 48.0f, 9}, {5000.0f, 48.0f, 12}, {480.0f, 500.0f, 0}, {480.0f, 0.0f, 0}};
    for (const auto& c : counts)
    {
        // 479 / 48 is 9.98 and gives 9, 5000 / 48 is 104 and is capped at 12, and 480 / 500 gives
        // 0. A spacing of 0 must give 0 too instead of dividing by it.
        EXPECT_EQ(Zorrit::tubeSegmentCount(c.height, c.spacing), c.count) << c.height << " / " << c.spacing;
    }
}

TEST_F(LevelSelect, OnlyTheEndOfOpenLeavesAndTheTappedLevelPlays)
{
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    // The tap only starts the door and remembers the file; leaving waits for the animation's end.
    tap(widgetOf(300));
    EXPECT_TRUE(screen->isDoorOpening());
    EXPECT_EQ(screen->getChosenFile(), "/L/a1");
    // Another tap while the door opens is ignored.
    tap(widgetOf(301));
    // A2 is locked and would normally squash when tapped, so a jiggle of 0 shows the tap was
    // dropped.
    EXPECT_EQ(screen->getJiggle(widgetOf(301)), 0.0f);

    // The rows share one screen, so the order matters: the row that leaves has to come last. The
    // first two each get one half wrong, the right animation with the wrong event and the right
    // event with the wrong animation.
    const struct
    {
        const char* name;
        bool frame;
        const char* animation;
        int type;
        bool leaves;
    } events[] = {
        {"OPEN loops", false, "OPEN", SpriteAnimation::EVENT_LOOPED, false},
        {"CLOSED ends", false, "CLOSED", SpriteAnimation::EVENT_STOPPED, false},
        {"OPEN ends on the frame", true, "OPEN", SpriteAnimation::EVENT_STOPPED, true},
    };
    for (const auto& e : events)
    {
        mMessages->sent.clear();
        doorEvent(screen, e.frame ? screen->getDoorFrame() : screen->getDoor(), e.animation, e.type);
        // The analytics event stands for leaving here, as it is sent when the level starts.
        const auto starts = mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT);
        EXPECT_EQ(starts.size(), e.leaves ? 1u : 0u) << e.name;
        if (!starts.empty())
        {
            EXPECT_EQ(starts[0].properties["action"].asString(), "game_start");
            EXPECT_EQ(starts[0].properties["type"].asString(), "P_A");
            EXPECT_EQ(starts[0].properties["level"].asInt(), 1);
        }
    }

    // The door's own animation, run by the frames, reaches the level too.
    screen = openSelect();
    tap(widgetOf(300));
    mMessages->sent.clear();
    run(1.0f);
    // Exactly one, so a door that started the level twice would fail as well.
    EXPECT_EQ(mMessages->withId(GameSettings::MESSAGE_ANALYTICS_EVENT).size(), 1u);
}

TEST_F(LevelSelect, ADatedLevelOpensWithItsGiftOnceOverTwoVisits)
{
    // A3 starts tomorrow: a wrapped gift, locked.
    ASSERT_TRUE(exec("UPDATE LevelInfo SET StartDate='2026-03-11 00:00:00' WHERE Name='A3'"));
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    // The clock stands at noon UTC on 10 March, so a start at midnight on the 11th is still ahead.
    // The gift is listed among the waiting ones, not the unlocking ones.
    EXPECT_EQ(screen->getGifts().size(), 1u);
    EXPECT_TRUE(screen->getUnlockingGifts().empty());
    EXPECT_FALSE(screen->getButtonInfos().at(2).unlocked);
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Name='A3'"), "0");

    // Its start came between two visits: it opens with its gift once.
    ASSERT_TRUE(exec("UPDATE LevelInfo SET StartDate='2026-03-10 00:00:00' WHERE Name='A3'"));
    screen = openSelect();
    EXPECT_TRUE(screen->getGifts().empty());
    ASSERT_EQ(screen->getUnlockingGifts().size(), 1u);
    EXPECT_TRUE(screen->getButtonInfos().at(2).unlocked);
    // Written on entry, not when the gift has finished opening. This stored flag is what keeps the
    // next visit from showing the gift again.
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Name='A3'"), "1");
    EXPECT_EQ(widgetOf(302)->mBaseSize, Vector2::Zero) << "the button pops in later";

    // The start date is the same as on the visit before; only the stored flag differs, and the
    // level now appears as an ordinary open button.
    screen = openSelect();
    EXPECT_TRUE(screen->getUnlockingGifts().empty());
    EXPECT_TRUE(screen->getGifts().empty());
    EXPECT_TRUE(screen->getButtonInfos().at(2).unlocked);
    EXPECT_EQ(dynamic_cast<Widget_PushButton*>(widgetOf(302))->mText, "3");
}

TEST_F(LevelSelect, ALevelPastItsEndShowsTheDateAlertWithItsStartDate)
{
    // %n and %s are there to prove that the template is not handed whole to a strftime-like call,
    // which would turn %n into a line break.
    addTexts("DO_NOT_OPEN\tOpens %d %B %Y %n%s\n");
    ASSERT_TRUE(exec("UPDATE LevelInfo SET Unlocked=1, StartDate='2026-01-02 09:00:00', "
                     "EndDate='2026-02-01 00:00:00' WHERE Name='A3'"));
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    // The end date wins over the stored flag, which the update above set to 1.
    EXPECT_FALSE(screen->getButtonInfos().at(2).unlocked);
    EXPECT_TRUE(screen->getGifts().empty()) << "neither artwork nor gift";
    EXPECT_EQ(dynamic_cast<Widget_PushButton*>(widgetOf(302))->mNormalTexture->getFileName(),
              "/Zorrit/Textures/clear.png");
    // The stored flag is kept.
    EXPECT_EQ(scalar("SELECT Unlocked FROM LevelInfo WHERE Name='A3'"), "1");

    tap(widgetOf(302));
    // The tap only queues the alert; it becomes the top screen in the next frame.
    frame();
    auto* alert = dynamic_cast<Zorrit::Screen_FullScreenAlert*>(top());
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->getLabel(), nullptr);
    // The template's date fields are filled; anything else stays text.
    // (the alert wraps its lines)
    std::string text = alert->getLabel()->getText();
    // Only the breaks go, not the spaces beside them. A %n wrongly filled in as a line break would
    // vanish here too, and the comparison would still fail because the literal %n is expected.
    std::erase(text, '\n');
    while (!text.empty() && text.back() == ' ')
    {
        text.pop_back();
    }
    EXPECT_EQ(text, "Opens 02 January 2026 %n%s");
    EXPECT_FALSE(screen->isDoorOpening());
}

TEST_F(LevelSelect, GiftsOpenOneAfterAnotherAndGoWhenTheLastHasFaded)
{
    // All three start before the fixed clock and are still locked in the database, so each gets an
    // unlocking gift on this entry.
    ASSERT_TRUE(exec("UPDATE LevelInfo SET Type=2, StartDate='2026-03-01 00:00:00' WHERE Name IN ('A2','A3','A4')"));
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    // A reference, so the checks below see the gifts change. Once the list has been emptied it
    // must not be indexed any more.
    const auto& gifts = screen->getUnlockingGifts();
    ASSERT_EQ(gifts.size(), 3u);
    EXPECT_EQ(screen->getUnlockIndex(), -1);

    // Starts the 0.25 s wait: 0.2 s of frames is still too early, and 0.1 s more makes 0.3 s and
    // passes it.
    screen->notifyTransitionPhaseChange(4);
    run(0.2f);
    EXPECT_EQ(screen->getUnlockIndex(), -1) << "0.25 s after the transition";
    run(0.1f);
    ASSERT_EQ(screen->getUnlockIndex(), 0);
    EXPECT_EQ(gifts[0].sprite->getCurrentAnimation()->getName(), "open");
    EXPECT_GE(screen->liveBursts(), 6);
    EXPECT_LE(screen->liveBursts(), 8);
    EXPECT_NE(gifts[1].sprite->getCurrentAnimation()->getName(), "open");

    // The first gift's opening ends: it fades, the second opens.
    spriteEvent(screen, gifts[0].sprite.get(), "open", SpriteAnimation::EVENT_STOPPED);
    EXPECT_EQ(screen->getUnlockIndex(), 1);
    EXPECT_TRUE(gifts[0].fading);
    EXPECT_FALSE(gifts[1].fading);
    EXPECT_EQ(gifts[1].sprite->getCurrentAnimation()->getName(), "open");
    EXPECT_NE(gifts[2].sprite->getCurrentAnimation()->getName(), "open");

    // The first fades over a second and stays; the sprites go only when
    // the last one has faded.
    spriteEvent(screen, gifts[1].sprite.get(), "open", SpriteAnimation::EVENT_STOPPED);
    spriteEvent(screen, gifts[2].sprite.get(), "open", SpriteAnimation::EVENT_STOPPED);
    // One past the last gift, meaning that none is left to open.
    EXPECT_EQ(screen->getUnlockIndex(), 3);
    // No frame ran between the three events, so the fades run side by side; at half a second all
    // three sprites must still be there.
    run(0.5f);
    ASSERT_EQ(gifts.size(), 3u);
    EXPECT_GT(gifts[2].progress, 0.4f);
    // Brings the total to 1.1 s, just over the one second a fade takes.
    run(0.6f);
    EXPECT_TRUE(screen->getUnlockingGifts().empty());
    for (int id : {301, 302, 303})
    {
        EXPECT_GT(widgetOf(id)->mBaseSize.x, 0.0f) << id;
    }
}

TEST_F(LevelSelect, ShareButtonsFollowTheServicesAndThePlayersAge)
{
    // Only a fully starred pack asks the services.
    ASSERT_TRUE(exec("UPDATE LevelInfo SET Stars=3 WHERE PackName='P_A'"));
    const struct
    {
        const char* name;
        int age;
        int available;
        bool shown;
    } cases[] = {
        {"under 13, services up", 12, 1, false},
        {"13, services up", 13, 1, true},
        {"13, services down", 13, 0, false},
        {"no age known", -100, 1, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts without a stored age. -100 is this table's mark for writing no row at
        // all, and an unknown age must hide the buttons just as one under 13 does.
        mShared.exec("DELETE FROM PlayerData");
        if (c.age != -100)
        {
            mShared.exec("INSERT INTO PlayerData (EventName, EventValue) VALUES ('PlayerAge', " +
                         std::to_string(c.age) + ")");
        }
        Screen_LevelSelect* screen = openSelect();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(mMessages->withId(553).size(), 1u) << c.name;
        EXPECT_EQ(mMessages->withId(560).size(), 1u) << c.name;
        // The buttons depend on both the reply and the age: 12 with services up stays hidden, 13
        // with services up shows, 13 with services down does not.
        answer(554, "isAvailable", c.available);
        answer(561, "isAvailable", c.available);
        EXPECT_EQ(shown(Screen_LevelSelect::W_SHARE_BLOG), c.shown) << c.name;
        EXPECT_EQ(shown(Screen_LevelSelect::W_SHARE_SOCIAL), c.shown) << c.name;
    }
}

TEST_F(LevelSelect, SharingHidesPostsAndShowsAgainWithNothingElseReacting)
{
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    // The pack is not fully starred here, so the button is shown by hand to make it tappable.
    widgetOf(Screen_LevelSelect::W_SHARE_BLOG)->mVisible = true;

    // Offline: the network error, the pending flag kept.
    tap(widgetOf(Screen_LevelSelect::W_SHARE_BLOG));
    // A tap first asks whether there is a connection; sharing begins only with the answer.
    ASSERT_EQ(mMessages->withId(530).size(), 1u);
    answer(531, "IsConnected", 0, lastCheckToken());
    EXPECT_TRUE(screen->isBlogPending());
    EXPECT_FALSE(screen->isSharing());
    frame();
    ASSERT_EQ(top()->mName, static_cast<unsigned int>(Zorrit::SID_Dialogue));
    restart();

    screen = openSelect();
    widgetOf(Screen_LevelSelect::W_SHARE_BLOG)->mVisible = true;
    tap(widgetOf(Screen_LevelSelect::W_SHARE_BLOG));
    // An answer without this screen's token does nothing.
    answer(531, "IsConnected", 1);
    EXPECT_FALSE(screen->isSharing());
    // Only a reply that carries the token of the screen's own check starts the share.
    answer(531, "IsConnected", 1, lastCheckToken());
    ASSERT_TRUE(screen->isSharing());
    EXPECT_EQ(screen->getShareState(), 1);
    EXPECT_EQ(GameSettings::isTakingScreenShot, 1);
    EXPECT_EQ(mMessages->withId(534).size(), 1u);
    EXPECT_FALSE(widgetOf(Screen_LevelSelect::W_BACK)->mEnabled);

    // Nothing reacts while sharing, not even back.
    tap(widgetOf(300));
    EXPECT_FALSE(screen->isDoorOpening());
    backKey();
    EXPECT_EQ(mMessages->withId(598).size(), 0u);

    // 1 (hiding, 1 s) → 3 (posting) → 2 (showing, 1 s) → idle.
    run(0.95f);
    // Stops just short of the one second, then goes on frame by frame: state 3 lasts a single
    // frame and a longer run would jump over it. The limit of 10 ends the loop if the state never
    // changes.
    EXPECT_EQ(screen->getShareState(), 1);
    int frames = 0;
    while (screen->getShareState() == 1 && frames < 10)
    {
        frame();
        ++frames;
    }
    EXPECT_EQ(screen->getShareState(), 3);
    // The post is not sent on entering state 3 but in the frame after it, once hiding is complete.
    EXPECT_EQ(mMessages->withId(559).size(), 0u);
    frame();
    EXPECT_EQ(screen->getShareState(), 2);
    const auto posts = mMessages->withId(559);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].properties["capture_screen"].asInt(), 1);
    run(1.05f);
    EXPECT_FALSE(screen->isSharing());
    EXPECT_TRUE(widgetOf(Screen_LevelSelect::W_BACK)->mEnabled);
    // One from entering the screen and one more when the share is over.
    EXPECT_EQ(mMessages->withId(533).size(), 2u);
    backKey();
    EXPECT_EQ(mMessages->withId(598).size(), 1u);
}

TEST_F(LevelSelect, ALockedLevelSquashesForHalfASecondAndAchievementsOpenInTheSiblingsMode)
{
    Screen_LevelSelect* screen = openSelect();
    ASSERT_NE(screen, nullptr);
    tap(widgetOf(301));
    // The squash counts down from about half a second, so right after the tap more than 0.4 is
    // left.
    EXPECT_GT(screen->getJiggle(widgetOf(301)), 0.4f);
    EXPECT_FALSE(screen->isDoorOpening());
    run(0.6f);
    EXPECT_EQ(screen->getJiggle(widgetOf(301)), 0.0f);
    // The scale must return to 1, or repeated taps would leave the button deformed.
    EXPECT_NEAR(widgetOf(301)->getLocalScale().x, 1.0f, 1e-4f);

    // The achievements gallery opens in the sibling's mode.
    Widget::WidgetActionRet result;
    screen->handleEvent(Screen_LevelSelect::W_ACHIEVEMENTS, result, nullptr);
    const PropertyList* gallery = nullptr;
    for (const auto& op : ScreenManager::mPrepList)
    {
        if (op.operation == SO_Push && op.name == Zorrit::SID_Achievements)
        {
            // Points into the queue itself, so no frame may run before the properties have been
            // checked.
            gallery = &op.properties;
        }
    }
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ((*gallery)["InZorritMode"].asInt(), 1);
    EXPECT_FLOAT_EQ((*gallery)["TextScale"].asFloat(), 1.7f);
}

} // namespace
} // namespace ZorritLevelSelectTest
