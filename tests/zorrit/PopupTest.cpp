// The sibling level-result popup on its shipped layouts and the fixture
// database: a win pushing it, the stars, the counting numbers and the button
// row by the clock, the message line, replay and next through a stand-in play
// screen, the back key, the social posts through a stand-in shell, the hero's
// tube, and the drawn popup read back.

#include "Screens/ZorritPlatformMessages.h"
#include "ZorritScreenFixture.h"

#include "Progress/GameSettings.h"
#include "Screens/LevelResultHost.h"
#include "Screens/OndrelScreen.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_Popup.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/ScreenFixtures.h"
#include "support/engine/TempDatabase.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Zorrit;

namespace
{

// The step runTo() gives each frame. The tests state their time limits in multiples of it, so a
// change here moves every such limit along.
constexpr float kStep = 1.0f / 60.0f;

// The play screen under the popup: fills the frame with green and records
// what the popup asks of it.
class StandInPlayScreen : public OndrelScreen, public LevelResultHost
{
public:
    StandInPlayScreen() : OndrelScreen(SID_Game) {}
    void enter() override {}
    void exit() override {}
    void update(float, bool) override {}
    // Only layer 0 clears the frame, so drawing the other layers cannot wipe what is already
    // there. The green 160/255 is read back as (0, 160, 0), the value the drawn popup test
    // compares against exactly.
    void draw(int layer) override
    {
        if (layer == 0)
        {
            glClearColor(0.0f, 160.0f / 255.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    void handleEvent(int, const Widget::WidgetActionRet&, Widget*) override {}

    // The slow flag goes into the recorded text, so a slow reload fails the tests' exact
    // comparison with "replay" or "next". The second argument of nextLevel() is not recorded.
    void replayLevel(bool slow) override { calls.push_back(slow ? "replay(slow)" : "replay"); }
    void nextLevel(bool slow, bool) override { calls.push_back(slow ? "next(slow)" : "next"); }
    // A test that sets `loaded` to false keeps the popup waiting after a reload, and decides
    // itself when the level counts as ready.
    bool finishedLoading() const override { return loaded; }
    void setIsDrawPause(bool pause) override { calls.push_back(pause ? "pause" : "resume"); }

    std::vector<std::string> calls;
    bool loaded = true;
};

// The shell's social services: answers the connection and login questions
// as told and reports every post published.
class StandInShell : public MessageReceiver
{
public:
    StandInShell() : MessageReceiver(16) {}
    bool messageRx(const Message& message) override
    {
        // Each question is answered from inside its own handler, with no frame in between. The
        // social test can therefore check a whole exchange of question, login and posts right
        // after open().
        switch (message.getId())
        {
            case MID_QueryReachability: answer(MID_Reachability, "IsConnected", connected); break;
            case MID_SocialLogin: answer(MID_SocialLoginStatus, "isLoggedIn", loggedIn); break;
            case MID_PublishFacebookAction:
                // The post is stored before it is answered. If the answer sets off the next post,
                // that one still lands behind this one and the order in `posts` holds.
                posts.push_back(message.mProperties);
                answer(MID_ActionPublished, nullptr, 0);
                break;
            default: break;
        }
        return false;
    }
    static void answer(int id, const char* key, int value)
    {
        Message reply(16, id);
        // With a null key the reply carries no properties at all, which is how a published post is
        // acknowledged.
        if (key != nullptr)
        {
            reply.mProperties.setValueForKey(key, Property(value));
        }
        BroadcastManager::getInstancePtr()->messageTx(reply);
    }

    int connected = 1;
    int loggedIn = 1;
    std::vector<PropertyList> posts;
};

// Builds the properties a finished level hands to the popup, with a plain story level as the
// default: no bonus time, high score or collectible. Tests set a key again to replace its value.
// The total is not in the list; the popup is expected to add the three parts itself.
PropertyList result(int stars, int scoreTime, int scoreStars, int scoreOverflow)
{
    PropertyList list;
    list.setValueForKey("ScoreTime", Property(scoreTime));
    list.setValueForKey("ScoreStars", Property(scoreStars));
    list.setValueForKey("ScoreOverflow", Property(scoreOverflow));
    list.setValueForKey("Stars", Property(stars));
    list.setValueForKey("BonusTime", Property(-1));
    list.setValueForKey("IsHighScore", Property(0));
    list.setValueForKey("IsBonus", Property(0));
    list.setValueForKey("IsSecret", Property(0));
    list.setValueForKey("LocationTag", Property("cave"));
    list.setValueForKey("ZorritHeadUp", Property(1));
    return list;
}

class PopupScreens : public ZorritTest::ZorritScreens
{
protected:
    void SetUp() override
    {
        ZorritScreens::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so the failure
        // has to be checked here before going on with a half-built fixture.
        if (HasFatalFailure())
        {
            return;
        }
        ZorritTest::resetSiblingState();
        TextManager::mCurrentLanguage = ENGLISH_NTSC;
        // Columns are separated by tabs and the first row is the header. The captions, messages
        // and post titles in the tests are compared with these exact words, so both sides must
        // change together.
        const std::string table = "TEXT_ID\tENGLISH\nZERO_STAR_WIN\tLevel complete\nTWO_STAR_WIN\tGreat!\n"
                                  "THREE_STAR_WIN\tPerfect!\nBONUS_TIME\tTime bonus\nHI_SCORE\tNew high score!\n"
                                  "FIRST_COLLECTIBLE\tYou found a secret file!\nWHOOPS\tWhoops!\n"
                                  "ERROR_OCCURED\tSomething went wrong.\nNAME_C2_1\tThe map\nA1\tFirst steps\n";
        TextManager::parseScriptTable(table.data(), table.size());
        // The tests open a copy, so whatever the screens write goes to the temporary file and the
        // fixture database stays as it was for the next test.
        std::filesystem::copy_file(ZORRIT_FIXTURE_DB, mDb.path(), std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), DatabaseManager::SIBLING_GAME_DATABASE_KEY));
        ASSERT_TRUE(DatabaseManager::openDatabase(mShared.path(), DatabaseManager::MAIN_GAME_DATABASE_KEY));
        mMenus = SharedPtr<Callback>(new Testing::RecordingScreenLoader(
            mJournal, {SID_LevelSelect, SID_MainMenu, SID_WorldSelect, SID_ScrollGroup, SID_Collectibles}));
        ScreenManager::addScreenLoader(mMenus, ScreenLoader::ORDER_KEY + 1);
        // The current level is A1, the first of its pack. The social test expects its title "First
        // steps" and the pack's "Album A" in the level's post; the test without a next level moves
        // on to A2.
        GameSettings::currentLevelPackName = "P_A";
        GameSettings::currentLevelPackIndex = 0;
        GameSettings::currentLevelPackFacebookName = "Album A";
        GameSettings::currentLevelName = "A1";
        GameSettings::currentLevelIndex = 0;
        // Put straight on the stack, so it is already the screen below when a popup opens. The
        // fixture keeps mPlay only to look at it and does not delete it.
        mPlay = new StandInPlayScreen();
        ScreenManager::mScreenStack.push_back(mPlay);
    }
    void TearDown() override
    {
        // The screens go first, while the databases they may read are still open; the base fixture
        // is taken down last.
        Testing::resetScreenManager();
        CharacterManager::getInstancePtr()->removeSkeletonActorWithID(1000);
        DatabaseManager::closeDatabase(DatabaseManager::SIBLING_GAME_DATABASE_KEY);
        DatabaseManager::closeDatabase(DatabaseManager::MAIN_GAME_DATABASE_KEY);
        ZorritTest::resetSiblingState();
        ZorritScreens::TearDown();
    }

    // Pushes the popup as the play screen does (through the navigation, with
    // the iris) or straight onto the stack.
    Screen_Popup* open(const PropertyList& properties, bool navigate = false)
    {
        // Times passed to runTo() count from this opening, so a test that opens several popups
        // starts each one at zero.
        mClock = 0.0f;
        if (navigate)
            ScreenSettings::goLevelResults(properties);
        else
            push(SID_Popup, properties);
        // A frame of no length lets the queued push take effect while every animation of the popup
        // is still at its start.
        frame(0.0f);
        // The cast gives null when another screen, or none, has that name. ASSERT_NE cannot be
        // used in a function that returns a value, so this only notes the failure and callers must
        // check the pointer before using it.
        auto* popup = dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(SID_Popup));
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    // Runs whole frames until `seconds` have passed since the popup opened.
    void runTo(float seconds)
    {
        // A frame runs only if it ends by the requested time, and 1e-4 absorbs the rounding of
        // many added steps: runTo(0.25f) gives 15 frames, not 14. A time already passed runs
        // nothing. Frames run by other means do not move mClock, so a test that does so must add
        // them itself.
        while (mClock + kStep <= seconds + 1e-4f)
        {
            frame(kStep);
            mClock += kStep;
        }
    }
    std::string text(int id) const
    {
        if (auto* label = labelOf(id))
            return label->mText;
        if (auto* button = dynamic_cast<Widget_PushButton*>(widgetOf(id)))
            return button->mText;
        return "<none>";
    }
    int number(int id) const { return std::stoi(text(id)); }

    Testing::TempDatabase mDb;
    // The main game's database holds nothing but an empty Settings table.
    Testing::TempDatabase mShared{"CREATE TABLE Settings (Name TEXT PRIMARY KEY NOT NULL, Value INTEGER);"};
    Testing::Journal mJournal;
    SharedPtr<Callback> mMenus;
    StandInPlayScreen* mPlay = nullptr;
    float mClock = 0.0f;
};

TEST_F(PopupScreens, ATwoStarWinShowsItsStarsAndCountsItsScoresByTheClock)
{
    // 30 s on a par of 40 with 2 stars and an overflow of 3.
    Screen_Popup* popup = open(result(2, 200, 1000, 60), true);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(shown(130));
    EXPECT_TRUE(shown(131));
    EXPECT_FALSE(shown(132));
    EXPECT_EQ(text(110), "Great!");

    // Each number counts from the end of its 1.25 s slide: the parts at 1000
    // a second, the total (1260) at 1750; one frame of slack.
    struct Count
    {
        int id;
        int target;
        int rate;
    };
    // The last target is the sum of the three parts: 200 + 1000 + 60 = 1260.
    const Count counts[] = {{150, 200, 1000}, {151, 1000, 1000}, {152, 60, 1000}, {153, 1260, 1750}};
    for (float t : {1.4f, 1.7f, 2.0f, 2.5f, 3.0f})
    {
        runTo(t);
        for (const Count& c : counts)
        {
            // At 1.4 s counting has run for 0.15 s: widget 150 should show about 150 of its 200,
            // 152 is held at its target of 60, and the total is near 262. All sample times lie
            // after 1.25 s, so the expected value is not negative.
            const float expected = std::min(static_cast<float>(c.target), c.rate * (t - 1.25f));
            // The tolerance is two steps of counting plus one for showing whole numbers: about 34
            // for the parts and 59 for the total.
            EXPECT_NEAR(number(c.id), expected, c.rate * 2.0f * kStep + 1.0f) << "widget " << c.id << " at " << t;
        }
    }
    // By 3.0 s the slowest count is long over, since 1000 at 1000 a second ends at 2.25 s. From
    // here the numbers must match exactly.
    EXPECT_EQ(number(150), 200);
    EXPECT_EQ(number(151), 1000);
    EXPECT_EQ(number(152), 60);
    EXPECT_EQ(number(153), 1260);
}

TEST_F(PopupScreens, StarsAndButtonsComeInByTheStarCount)
{
    struct Case
    {
        int stars;
        float buttonsAt;
        std::vector<bool> starsShown;
        const char* caption;
    };
    // Each star holds the buttons back by another 0.025 s: none gives 1.25 s, two give 1.25 + 0.05
    // = 1.3 s and three give 1.325 s.
    const Case cases[] = {{0, 1.25f, {false, false, false}, "Level complete"},
                          {2, 1.3f, {true, true, false}, "Great!"},
                          {3, 1.325f, {true, true, true}, "Perfect!"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stars);
        mClock = 0.0f;
        Screen_Popup* popup = open(result(c.stars, 0, 0, 0));
        ASSERT_NE(popup, nullptr);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(shown(130 + k), c.starsShown[static_cast<std::size_t>(k)]) << "star " << k + 1;
        }
        EXPECT_EQ(text(110), c.caption);

        // The replay button waits off screen to its left, then slides in
        // over 0.75 s.
        Widget* replay = widgetOf(300);
        // The resting place comes from the animation, because the widget itself is still at its
        // starting place off screen.
        const float home = popup->animationOf(300)->mBasePosition.x;
        const float away = home - 160.0f;
        // The checks bracket the start of the slide: one step before it the button has not moved,
        // three steps after it the button must have. The last one, at 0.76 s, falls just past the
        // end of the slide.
        runTo(c.buttonsAt - kStep);
        EXPECT_NEAR(replay->getLocalPosition().x, away, 0.01f);
        runTo(c.buttonsAt + 3 * kStep);
        EXPECT_GT(replay->getLocalPosition().x, away + 0.01f);
        runTo(c.buttonsAt + 0.76f);
        EXPECT_NEAR(replay->getLocalPosition().x, home, 0.01f);
        // A part of 0 shows "0" once its slide is over.
        EXPECT_EQ(text(150), "0");

        // The popup must really be gone before the next case opens another one, so the pop is
        // committed and a frame is run. The assertion then stops the test if the play screen is
        // not on top again.
        ScreenManager::popScreen(true);
        ScreenManager::commitScreenChanges();
        frame(0.0f);
        ASSERT_EQ(top(), mPlay);
    }
}

TEST_F(PopupScreens, MessagesNameTheBonusTimeTheHighScoreAndTheFoundFile)
{
    // Seconds are padded to two digits and minutes are not: 65 gives 1:05 and 600 gives 10:00.
    // Zero and negative times give an empty text, and in the cases below they add no message.
    EXPECT_EQ(Screen_Popup::bonusTimeText(65), "Time bonus 1:05");
    EXPECT_EQ(Screen_Popup::bonusTimeText(600), "Time bonus 10:00");
    EXPECT_EQ(Screen_Popup::bonusTimeText(9), "Time bonus 0:09");
    EXPECT_EQ(Screen_Popup::bonusTimeText(0), "");
    EXPECT_EQ(Screen_Popup::bonusTimeText(-1), "");

    struct Case
    {
        int bonusTime;
        int highScore;
        int bonus;
        const char* collectible;
        std::vector<std::string> messages;
    };
    // The third case shows that a high score is not announced on a bonus level. The last one fixes
    // the order: bonus time, high score, found file.
    const Case cases[] = {
        {65, 0, 0, "", {"Time bonus 1:05"}},
        {0, 1, 0, "", {"New high score!"}},
        {-1, 1, 1, "", {}},
        {12, 1, 0, "C2_1", {"Time bonus 0:12", "New high score!", "You found a secret file!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bonusTime);
        // The level's kind is set both here and in the result list, so the two agree whichever one
        // the popup reads.
        GameSettings::currentLevelIsBonus = c.bonus != 0;
        PropertyList list = result(1, 0, 0, 0);
        list.setValueForKey("BonusTime", Property(c.bonusTime));
        list.setValueForKey("IsHighScore", Property(c.highScore));
        list.setValueForKey("IsBonus", Property(c.bonus));
        // Without a collectible the key is left out altogether, rather than sent with an empty
        // value.
        if (*c.collectible != '\0')
        {
            list.setValueForKey("CollectibleID", Property(c.collectible));
        }
        Screen_Popup* popup = open(list);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getMessages(), c.messages);
        EXPECT_EQ(text(170), c.messages.empty() ? "" : c.messages.front());
        ScreenManager::popScreen(true);
        ScreenManager::commitScreenChanges();
        frame(0.0f);
    }
}

TEST_F(PopupScreens, ThreeMessagesDwellShorterWhileOthersWaitAndTheLastStays)
{
    PropertyList list = result(1, 0, 0, 0);
    list.setValueForKey("BonusTime", Property(20));
    list.setValueForKey("IsHighScore", Property(1));
    list.setValueForKey("CollectibleID", Property("C2_1"));
    Screen_Popup* popup = open(list);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getMessages().size(), 3u);
    // The layout's white.
    const Color base(255, 255, 255, 255);

    // With three to show, the first one's timer falls three times as fast.
    runTo(0.25f);
    EXPECT_EQ(labelOf(170)->mTextColor.a, 0) << "still hidden before it fades in";
    runTo(0.5f);
    EXPECT_EQ(popup->getMessageIndex(), 0u);
    // Half a second at three times the speed takes 1.5 off the 5 s timer and leaves 3.5.
    EXPECT_NEAR(popup->getMessageTimer(), 5.0f - 3.0f * 0.5f, 1e-3f);

    // 5 s at three times the speed; then the second at twice.
    runTo(1.7f);
    // At triple speed the first message lasts 5 / 3, about 1.67 s, so at 1.7 s the second has just
    // taken over.
    EXPECT_EQ(popup->getMessageIndex(), 1u);
    EXPECT_EQ(text(170), "New high score!");
    const float secondStart = popup->getMessageTimer();
    runTo(2.2f);
    // Only the difference over 0.5 s is checked, so the test depends on the speed, which is twice
    // normal with two messages left, and not on where the second timer began.
    EXPECT_NEAR(secondStart - popup->getMessageTimer(), 2.0f * 0.5f, 1e-3f);

    // The last one runs at its own pace and, kept, never fades out.
    runTo(3.6f);
    EXPECT_EQ(popup->getMessageIndex(), 2u);
    EXPECT_EQ(text(170), "You found a secret file!");
    runTo(8.0f);
    // An index equal to the number of messages means that no more will come. The label
    // nevertheless keeps the last text at full opacity.
    EXPECT_EQ(popup->getMessageIndex(), 3u);
    EXPECT_EQ(text(170), "You found a secret file!");
    EXPECT_EQ(labelOf(170)->mTextColor.a, base.a);
    EXPECT_EQ(labelOf(170)->mTextColor.r, base.r);
}

TEST_F(PopupScreens, ReplayAndNextReloadUnderTheCoverAndRevealThePlayScreenOnce)
{
    struct Case
    {
        int button;
        const char* call;
    };
    for (const Case& c : {Case{300, "replay"}, Case{301, "next"}})
    {
        SCOPED_TRACE(c.call);
        mPlay->calls.clear();
        // The level counts as not loaded from the start of each case, so the popup has to keep
        // covering the play screen after the reload.
        mPlay->loaded = false;
        mClock = 0.0f;
        Screen_Popup* popup = open(result(2, 200, 1000, 60));
        ASSERT_NE(popup, nullptr);
        runTo(0.6f);
        EXPECT_EQ(mPlay->calls, std::vector<std::string>{"pause"}) << "the play screen stops drawing at 0.5 s";

        runTo(2.5f);
        tap(widgetOf(c.button));
        // These frames ran inside tap() and not in runTo(), so the clock is moved on by hand;
        // without this the times below would be reached too late. The two taps further down add
        // four steps in the same way.
        mClock += 2 * kStep;
        EXPECT_TRUE(popup->isLeaving());
        // Pressed again, or another button, while it slides out: nothing.
        tap(widgetOf(c.button));
        // 300 + 301 minus the pressed id is the id of the other button. The only call recorded so
        // far is the "pause", so a second press that got through would show as an extra entry.
        tap(widgetOf(300 + 301 - c.button));
        mClock += 4 * kStep;
        EXPECT_EQ(mPlay->calls.size(), 1u);

        // 1.5 s after the press the play screen reloads, once.
        runTo(2.5f + 1.45f);
        // The reload is bracketed: nothing at 1.45 s after the press, exactly one call at 1.55 s.
        EXPECT_EQ(mPlay->calls.size(), 1u);
        runTo(2.5f + 1.55f);
        EXPECT_EQ(mPlay->calls, (std::vector<std::string>{"pause", c.call}));

        // The popup waits for the level...
        runTo(5.0f);
        EXPECT_EQ(top(), popup);
        // ...and then hands back with the iris.
        mPlay->loaded = true;
        // A single frame is enough for the popup to notice the loaded level. It lets the play
        // screen draw again before the iris opens, so that there is something to reveal.
        frame(kStep);
        EXPECT_EQ(mPlay->calls, (std::vector<std::string>{"pause", c.call, "resume"}));
        EXPECT_FALSE(popup->isLeaving());
        // The iris gets at most 120 frames, which is two seconds. If the play screen does not come
        // back, the check below fails instead of the loop running forever.
        for (int i = 0; i < 120 && top() != mPlay; ++i)
        {
            frame(kStep);
        }
        EXPECT_EQ(top(), mPlay);
        EXPECT_EQ(mPlay->calls.size(), 3u);
    }
}

TEST_F(PopupScreens, NextWithoutANextLevelGoesToTheLevelSelectAndStillSlidesOut)
{
    // A2's next level is dated: it cannot be unlocked from here.
    GameSettings::currentLevelName = "A2";
    GameSettings::currentLevelIndex = 1;
    // In deferred mode a push waits in mPrepList, where the test can read its target instead of
    // having the level select really open.
    ScreenManager::mFlushMethod = SCM_Deferred;
    Screen_Popup* popup = open(result(2, 200, 1000, 60));
    ASSERT_NE(popup, nullptr);
    runTo(2.5f);
    Widget::WidgetActionRet action;
    // The handler is called directly because tap() also runs frames, and those would carry out the
    // queued push before it could be inspected.
    popup->handleEvent(301, action, widgetOf(301));
    // Here the panel slides out while isLeaving() stays false, unlike after a replay, where a
    // reload of the play screen follows.
    EXPECT_FALSE(popup->isLeaving());
    EXPECT_FALSE(popup->animationOf(300)->mAnimateIn) << "the panel slides out";
    ASSERT_FALSE(ScreenManager::mPrepList.empty());
    EXPECT_EQ(ScreenManager::mPrepList.back().name, static_cast<unsigned>(SID_LevelSelect));
    // One call is allowed because the popup has already paused the play screen at 0.5 s.
    EXPECT_TRUE(mPlay->calls.size() <= 1u) << "the play screen is not asked for a level";
}

TEST_F(PopupScreens, TheBackKeyLeavesOnceForTheLevelsKind)
{
    struct Case
    {
        bool bonus;
        bool secret;
        std::vector<unsigned> pushed;
        int stopMessages;
    };
    // A story level goes back to the level select and a bonus level to the world select. A secret
    // level pushes no screen and sends one stop message instead.
    const Case cases[] = {
        {false, false, {SID_LevelSelect}, 0}, {true, false, {SID_WorldSelect}, 0}, {false, true, {}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bonus ? "bonus" : (c.secret ? "secret" : "story"));
        GameSettings::currentLevelIsBonus = c.bonus;
        GameSettings::currentLevelIsSecret = c.secret;
        ScreenManager::mFlushMethod = SCM_Immediate;
        Screen_Popup* popup = open(result(1, 0, 0, 0));
        ASSERT_NE(popup, nullptr);
        // The popup opens with immediate changes, but the back key's changes are kept in the list
        // so that they can be counted.
        ScreenManager::mFlushMethod = SCM_Deferred;
        mMessages->sent.clear();
        // The second press must add nothing; otherwise the target or the stop message would turn
        // up twice.
        popup->backKeyPressed();
        popup->backKeyPressed();
        std::vector<unsigned> pushed;
        for (const auto& op : ScreenManager::mPrepList)
        {
            // The menu background is skipped, so only the screen the player is sent to is
            // compared.
            if (op.operation == SO_Push && op.name != SID_MenuBackground)
                pushed.push_back(op.name);
        }
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(static_cast<int>(mMessages->withId(ScreenSettings::MESSAGE_STOP_GAME).size()), c.stopMessages);
        // The queued changes are thrown away by hand, along with any screens already built for
        // them. This has to come before the commit below, which would otherwise carry them out.
        for (auto& op : ScreenManager::mPrepList)
        {
            delete op.prebuilt;
        }
        ScreenManager::mPrepList.clear();
        ScreenManager::mFlushMethod = SCM_Immediate;
        ScreenManager::popScreen(true);
        ScreenManager::commitScreenChanges();
        frame(0.0f);
    }
}

TEST_F(PopupScreens, SocialPostsGoThroughTheShellOneAtATime)
{
    // Posting needs the player's consent. The next test leaves this out, and there even the
    // connection is not asked about.
    GameSettings::setAllowFacebookPublishing(1);
    struct Case
    {
        int connected;
        int loggedIn;
        std::vector<int> asked;
        std::size_t posts;
        bool notice;
    };
    // Id 530 asks about the connection, 564 about the login and 595 carries a post. Without a
    // connection the exchange ends after 530; without a login it ends after 564 and a notice
    // appears. When both answers are yes, they serve for two posts, so 595 follows twice.
    const Case cases[] = {{1, 1, {530, 564, 595, 595}, 2, false}, {0, 1, {530}, 0, false}, {1, 0, {530, 564}, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.connected) + std::to_string(c.loggedIn));
        StandInShell shell;
        shell.connected = c.connected;
        shell.loggedIn = c.loggedIn;
        mMessages->sent.clear();
        PropertyList list = result(3, 0, 0, 0);
        list.setValueForKey("CollectibleID", Property("C2_1"));
        Screen_Popup* popup = open(list);
        ASSERT_NE(popup, nullptr);
        std::vector<int> asked;
        // Opening the popup may send other messages too; only these three kinds are kept, in the
        // order they were sent.
        for (int id : sentIds())
        {
            if (id == 530 || id == 564 || id == 595)
                asked.push_back(id);
        }
        EXPECT_EQ(asked, c.asked);
        // A fatal check, because the posts are read by index below.
        ASSERT_EQ(shell.posts.size(), c.posts);
        if (c.posts == 2)
        {
            // The found file is posted first, titled from NAME_C2_1, and the level second, titled
            // from A1 with its pack's album name.
            EXPECT_EQ(shell.posts[0]["ActionType"].asString(), "find");
            EXPECT_EQ(shell.posts[0]["ObjectTitle"].asString(), "The map");
            EXPECT_EQ(shell.posts[0]["AlbumName"].asString(), "Secret Files");
            EXPECT_EQ(shell.posts[0]["PhotoCaption"].asInt(), 10);
            EXPECT_EQ(shell.posts[1]["ActionType"].asString(), "tri_gnome");
            EXPECT_EQ(shell.posts[1]["ObjectTitle"].asString(), "First steps");
            EXPECT_EQ(shell.posts[1]["AlbumName"].asString(), "Album A");
            EXPECT_EQ(shell.posts[1]["PhotoCaption"].asInt(), 1);
            EXPECT_TRUE(popup->getSocialQueue().empty());
        }
        if (c.connected == 0)
        {
            EXPECT_TRUE(popup->getSocialQueue().empty()) << "no connection empties the queue";
        }
        frame(0.0f);
        if (c.notice)
        {
            ASSERT_NE(top(), popup);
            EXPECT_EQ(top()->mName, static_cast<unsigned>(SID_Dialogue));
            EXPECT_EQ(text(100), "Whoops!");
            // The notice lies over the popup and has to be closed before the popup can be on top
            // again.
            ScreenManager::popScreen(true);
            ScreenManager::commitScreenChanges();
            frame(0.0f);
        }
        ASSERT_EQ(top(), popup);

        // Answers nobody asked for change nothing.
        mMessages->sent.clear();
        // The popup is still open and listening but has no question pending. None of these answers
        // may start a login or a post.
        StandInShell::answer(MID_Reachability, "IsConnected", 1);
        StandInShell::answer(MID_SocialLoginStatus, "isLoggedIn", 1);
        StandInShell::answer(MID_ActionPublished, nullptr, 0);
        EXPECT_TRUE(mMessages->withId(595).empty());
        EXPECT_TRUE(mMessages->withId(564).empty());
        ScreenManager::popScreen(true);
        ScreenManager::commitScreenChanges();
        frame(0.0f);
    }
}

TEST_F(PopupScreens, NothingIsPostedWithoutThePlayersConsent)
{
    StandInShell shell;
    // A three-star win would lead to a post if consent were given, so the empty lists below are
    // due to the missing consent alone.
    PropertyList list = result(3, 0, 0, 0);
    Screen_Popup* popup = open(list);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(mMessages->withId(530).empty());
    EXPECT_TRUE(shell.posts.empty());
}

TEST_F(PopupScreens, TheHerosTubeFlipsWhenTappedAndIgnoresTapsMeanwhile)
{
    Screen_Popup* popup = open(result(2, 0, 0, 0));
    ASSERT_NE(popup, nullptr);
    SkeletonActor* hero = popup->getHero();
    ASSERT_NE(hero, nullptr);
    // The result list says ZorritHeadUp is 1, which decides the animation the hero starts with.
    EXPECT_EQ(hero->getCurrentAnimationName(), "TubeFallHeadUp");
    runTo(2.0f);

    Widget::WidgetActionRet action;
    // Calling the handler directly runs no frame, so mClock stays right and the times below can be
    // read as 0.2, 0.5 and 0.8 s after this tap.
    popup->handleEvent(Screen_Popup::W_HERO_TUBE, action, widgetOf(30));
    EXPECT_TRUE(popup->isTapBusy());
    EXPECT_EQ(hero->getCurrentAnimationName(), "tube_tap_flipover");
    runTo(2.2f);
    popup->handleEvent(Screen_Popup::W_HERO_TUBE, action, widgetOf(30));
    EXPECT_EQ(hero->getCurrentAnimationName(), "tube_tap_flipover") << "a tap while one plays does nothing";
    runTo(2.5f);
    EXPECT_FALSE(popup->isHeadUp()) << "the marker turned the hero head down";

    runTo(2.8f);
    // The head turns partway through the flip, but taps are taken again only once the animation
    // has ended and the hero falls head down. The next tap therefore plays the way back.
    EXPECT_FALSE(popup->isTapBusy());
    EXPECT_EQ(hero->getCurrentAnimationName(), "TubeFallHeadDown");
    popup->handleEvent(Screen_Popup::W_HERO_TUBE, action, widgetOf(30));
    EXPECT_EQ(hero->getCurrentAnimationName(), "tube_tap_flipback");
    runTo(3.6f);
    EXPECT_TRUE(popup->isHeadUp());
    EXPECT_EQ(hero->getCurrentAnimationName(), "TubeFallHeadUp");
}

TEST_F(PopupScreens, TheTubeTilesScrollBySecondsWhateverTheFrameRate)
{
    for (float step : {1.0f / 60.0f, 1.0f / 30.0f})
    {
        SCOPED_TRACE(step);
        Screen_Popup* popup = open(result(1, 0, 0, 0));
        ASSERT_NE(popup, nullptr);
        const float start = widgetOf(21)->getLocalPosition().y;
        // Half a second is 30 frames at one rate and 15 at the other. frame() is called directly
        // because runTo() knows only the fixed step.
        const int frames = static_cast<int>(std::lround(0.5f / step));
        for (int i = 0; i < frames; ++i)
        {
            frame(step);
        }
        // 0.03125 of the height in each 60th of a second.
        EXPECT_NEAR(start - widgetOf(21)->getLocalPosition().y, 0.03125f * 480.0f * 30.0f, 0.5f);
        ScreenManager::popScreen(true);
        ScreenManager::commitScreenChanges();
        frame(0.0f);
    }
}

TEST_F(PopupScreens, TheDrawnPopupShowsItsPanelStarsAndTheHerosTube)
{
    const auto green = [](const Testing::Rgba& p) { return p.r == 0 && p.g == 160 && p.b == 0; };
    Screen_Popup* popup = open(result(2, 200, 1000, 60));
    ASSERT_NE(popup, nullptr);
    runTo(3.0f);
    // Clearing to black first makes sure that the pixels read back come from this draw and not
    // from an earlier frame.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ScreenManager::draw(DM_All);
    const Testing::PixelImage image = Testing::readPixels(0, 0, 320, 480);

    const auto pointOf = [&](int id) {
        const Vector2 p = widgetOf(id)->getWorldPosition();
        return image.atFromTop(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The panel's slate, inside it but away from its labels.
    const Testing::Rgba panel = image.atFromTop(120, 150);
    EXPECT_FALSE(green(panel));
    EXPECT_GT(panel.b, panel.r);
    // The two stars won are gold; the third is not drawn.
    for (int id : {130, 131})
    {
        const Testing::Rgba star = pointOf(id);
        EXPECT_GT(star.r, 200) << id;
        EXPECT_LT(star.b, 120) << id;
    }
    const Testing::Rgba third = pointOf(132);
    // The same two limits as for the gold stars, turned round: the third place may have any colour
    // but gold.
    EXPECT_FALSE(third.r > 200 && third.b < 120);
    // The hero's tube over the tube backdrop: not the play screen's green.
    int tubePixels = 0;
    const Vector2 tube = widgetOf(30)->getWorldPosition();
    // Nine points from 40 above the tube's centre to 40 below it. Each one that is not the play
    // screen's green counts, so 9 means that all are covered.
    for (int dy = -40; dy <= 40; dy += 10)
    {
        tubePixels += green(image.atFromTop(static_cast<int>(tube.x), static_cast<int>(tube.y) + dy)) ? 0 : 1;
    }
    EXPECT_EQ(tubePixels, 9);
    // The edge of the glass is brighter than the water beside the tube.
    const Testing::Rgba edge =
        image.atFromTop(static_cast<int>(tube.x - 0.1f * 320.0f + 1.0f), static_cast<int>(tube.y));
    const Testing::Rgba beside =
        image.atFromTop(static_cast<int>(tube.x - 0.1f * 320.0f - 20.0f), static_cast<int>(tube.y));
    // The tube reaches 0.1 x 320 = 32 points to either side of its centre. One sample lies a point
    // inside its left edge, the other 20 points outside it.
    EXPECT_GT(edge.r + edge.g + edge.b, beside.r + beside.g + beside.b);
}

} // namespace

namespace
{

class BonusPopup : public PopupScreens
{
protected:
    void SetUp() override
    {
        PopupScreens::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        // The platform manager is shared by all tests, so the scale is remembered here and put
        // back in TearDown().
        mScale = PlatformManager::getInstancePtr()->getScreenScale();
        GameSettings::currentLevelIsBonus = true;
    }
    void TearDown() override
    {
        PlatformManager::getInstancePtr()->setScreenScale(mScale);
        PopupScreens::TearDown();
    }
    PropertyList bonusResult()
    {
        PropertyList list = result(3, 0, 0, 0);
        list.setValueForKey("IsBonus", Property(1));
        return list;
    }

    float mScale = 1.0f;
};

TEST_F(BonusPopup, TheBonusCharactersComeWithTheirBalloonAndTheirOwnTarget)
{
    // The scale is set before the popup opens, so that the target is made for it.
    PlatformManager::getInstancePtr()->setScreenScale(2.0f);
    Screen_Popup* popup = open(bonusResult());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getHero(), nullptr) << "no hero on a bonus level";
    ASSERT_NE(popup->getPuffkin(), nullptr);
    EXPECT_NE(popup->getStrand(), nullptr) << "the balloon's string hangs from the bone";

    // Widget 190 is 0.6 x 0.3 of the 320 x 480 points, at twice the scale.
    Texture* target = popup->getRenderTarget().get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->size_.x, 384.0f);
    EXPECT_EQ(target->size_.y, 288.0f);
    // After a lost context the target is made again at the same size.
    popup->recreateGraphicsContext();
    // The target is fetched again through the popup, because the pointer taken above may no longer
    // be valid once the target has been remade.
    ASSERT_NE(popup->getRenderTarget().get(), nullptr);
    EXPECT_EQ(popup->getRenderTarget()->size_.x, 384.0f);
    EXPECT_EQ(popup->getRenderTarget()->size_.y, 288.0f);

    // A tap plays the small character's "Tap" and ignores taps until it ends.
    runTo(2.0f);
    Widget::WidgetActionRet action;
    // The tube sends the same event as on other levels. With no hero present, the tap goes to the
    // small character.
    popup->handleEvent(Screen_Popup::W_HERO_TUBE, action, widgetOf(30));
    EXPECT_TRUE(popup->isTapBusy());
    EXPECT_EQ(popup->getPuffkin()->getCurrentAnimationName(), "puffkin_tap");
    runTo(2.6f);
    EXPECT_FALSE(popup->isTapBusy());

    // The frame draws without a GL error, the target pass included.
    ScreenManager::draw(DM_All);
    // GL keeps an error until it is read, so this also catches one raised earlier in the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BonusPopup, WithoutTheBoneThereIsNoString)
{
    // The handler has to exist before the popup opens, so that the character loads from this
    // skeleton, which has only a root and a body bone.
    Testing::MemoryFileHandler files(10);
    files.setFile("/Zorrit/Skeletons/puffkin.skeleton",
                  "<?xml version=\"1.0\"?>\n<Skeleton name=\"puffkin\" "
                  "animations=\"/Zorrit/Skeletons/puffkin_animations.xml\">\n"
                  "  <Bone name=\"root\" localPos=\"0 0\"><Bone name=\"body\" localPos=\"0 0\"/></Bone>\n"
                  "</Skeleton>\n");
    Screen_Popup* popup = open(bonusResult());
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getPuffkin(), nullptr);
    // A loaded skeleton shows that the missing string comes from the missing bone and not from a
    // file that failed to load.
    ASSERT_NE(popup->getPuffkin()->getSkeleton(), nullptr);
    EXPECT_EQ(popup->getStrand(), nullptr);
    // Updating and drawing must both cope with the string being null.
    runTo(1.0f);
    ScreenManager::draw(DM_All);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PopupScreens, RibbonsComeOneFrameInTenAndFlakesKeepRising)
{
    Screen_Popup* popup = open(result(1, 0, 0, 0));
    ASSERT_NE(popup, nullptr);
    // A ribbon lives 1.85 / 0.055 frames, about 34: one every ten frames
    // keeps three or four alive, one every frame would keep over thirty.
    long sum = 0;
    int most = 0;
    // 1200 frames are 20 s, so the first few frames, before the usual number of ribbons is alive,
    // hardly touch the average. About 34 / 10 = 3.4 is expected, well inside the limits of 2 and
    // 6.
    const int frames = 1200;
    for (int i = 0; i < frames; ++i)
    {
        frame(kStep);
        sum += popup->liveRibbons();
        most = std::max(most, popup->liveRibbons());
    }
    const double average = static_cast<double>(sum) / frames;
    EXPECT_GT(average, 2.0);
    EXPECT_LT(average, 6.0);
    EXPECT_LE(most, Screen_Popup::RIBBON_COUNT);
    // A flake every 0.025 to 0.075 s living 2.5 to 3.5 s: about sixty.
    EXPECT_GT(popup->liveFlakes(), 30);
    EXPECT_LT(popup->liveFlakes(), 120);
}

} // namespace
