// The cut-scene screen over small fixture shows: the caption, the end and
// the skip with their analytics message, the way on when the file is
// missing, the mystery chain, and the replay.

#include "Progress/GameSettings.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_PuppetShow.h"

#include "support/engine/ScreenFixtures.h"
#include "support/game/GameScreenFixtures.h"

#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_Label.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

constexpr float kScreenStep = 0.25f;

class PuppetShowScreenTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        // The screens a show leads to are stand-ins that note what they were given.
        mStandIns = SharedPtr<Callback>(
            new RecordingScreenLoader(mJournal, {ST_LevelSelect, ST_Popup, ST_Credits, ST_MysteryShow}));
        ScreenManager::addScreenLoader(mStandIns, 10);
        mFiles.setFile("/PuppetShows/short.ps", show(0.5f));
        mFiles.setFile("/PuppetShows/long.ps", show(10.0f));
        GameSettings::currentLevelPackName = "pond";
        GameSettings::currentLevelPackIndex = 3;
    }

    static std::string show(float duration)
    {
        return "<?xml version=\"1.0\"?><PuppetShow><Scene><Duration value=\"" + std::to_string(duration) +
               "\"/></Scene></PuppetShow>";
    }

    Screen_PuppetShow* start(PropertyList properties)
    {
        push(ST_PuppetShow, properties);
        frame(kScreenStep);
        return topAs<Screen_PuppetShow>();
    }

    static PropertyList playing(const char* file)
    {
        PropertyList properties;
        properties.setValueForKey("PuppetShowFile", Property(file));
        return properties;
    }

    static void tap(Screen_PuppetShow* screen)
    {
        Widget::WidgetActionRet tap;
        tap.valInt1 = Widget_Canvas::CE_TAP;
        screen->handleEvent(0, tap, nullptr);
    }

    // The screen ids on the stack, bottom first, once every change is done.
    std::vector<unsigned int> settledStack()
    {
        for (int i = 0; i < 120 && (ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty()); ++i)
            frame(1.0f / 30.0f);
        std::vector<unsigned int> ids;
        for (GameScreen* screen : ScreenManager::mScreenStack)
            ids.push_back(screen->mName);
        return ids;
    }

    Journal mJournal;
    SharedPtr<Callback> mStandIns;
    MemoryFileHandler mFiles;
};

TEST(PuppetShowCaption, FadesInHoldsWhiteFadesOutAndHides)
{
    struct Case
    {
        float t;
        float duration;
        int level; // -1 hidden
    };
    const Case cases[] = {
        {0.0f, 3.0f, 0},    {0.25f, 3.0f, 127}, {0.5f, 3.0f, 255}, {1.0f, 3.0f, 255},  {2.5f, 3.0f, 255},
        {2.75f, 3.0f, 127}, {3.0f, 3.0f, -1},   {4.0f, 3.0f, -1},  {0.25f, 0.6f, 127}, {0.5f, 0.6f, 51},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Screen_PuppetShow::captionLevel(c.t, c.duration), c.level) << c.t << " of " << c.duration;
}

TEST_F(PuppetShowScreenTest, TheTitleCaptionFollowsTheShowClock)
{
    PropertyList properties = playing("/PuppetShows/long.ps");
    properties.setValueForKey("TitleText", Property("By the pond"));
    Screen_PuppetShow* screen = start(properties);
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->getTitleDuration(), 3.0f) << "a title without a duration lasts 3 s";
    auto* caption = dynamic_cast<Widget_Label*>(screen->getWidgetManager()->getWidget(2));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getText(), "By the pond");
    EXPECT_TRUE(caption->mVisible);
    EXPECT_EQ(caption->mTextColor, Color(127, 127, 127, 127)) << "t = 0.25";
    for (int i = 0; i < 3; ++i)
        frame(kScreenStep);
    EXPECT_EQ(caption->mTextColor, Color::White) << "t = 1.0";
    for (int i = 0; i < 7; ++i)
        frame(kScreenStep);
    EXPECT_EQ(caption->mTextColor, Color(127, 127, 127, 127)) << "t = 2.75";
    EXPECT_TRUE(caption->mVisible);
    frame(kScreenStep);
    EXPECT_FALSE(caption->mVisible) << "t = 3.0";
}

// The end comes once: one analytics message, the stack replaced by the next
// screen, and a fade.
TEST_F(PuppetShowScreenTest, TheEndIsHandledOnceWithOneAnalyticsMessage)
{
    PropertyList properties = playing("/PuppetShows/short.ps");
    properties.setValueForKey("NextScreen", Property(16));
    properties.setValueForKey("PackIndex", Property(7));
    Screen_PuppetShow* screen = start(properties);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mLog.count(MID_HideAd), 1) << "entering sends 40";
    EXPECT_EQ(mLog.count(MID_AnalyticsEvent), 0);
    frame(kScreenStep);
    EXPECT_EQ(mLog.count(MID_AnalyticsEvent), 0) << "t = 0.5 is not past the end";
    frame(kScreenStep);
    EXPECT_FALSE(screen->isFinished()) << "the frame that passes the end still plays";
    frame(kScreenStep);
    EXPECT_TRUE(screen->isFinished());
    EXPECT_TRUE(ScreenManager::isTransitioning()) << "a fade";
    frame(kScreenStep / 10.0f);
    ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1);
    const PropertyList& event = mLog.last(MID_AnalyticsEvent)->properties;
    EXPECT_EQ(event["Event"].asString(), "game_action");
    EXPECT_EQ(event["context"].asString(), "pond");
    EXPECT_EQ(event["action"].asString(), "cinamatic_finished");
    EXPECT_EQ(event["level"].asInt(), 3);

    EXPECT_EQ(settledStack(), (std::vector<unsigned int>{ST_Credits}));
    EXPECT_EQ(mLog.count(MID_AnalyticsEvent), 1);
    auto* next = dynamic_cast<RecordingScreen*>(top());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->mProperties["PackIndex"].asInt(), 7) << "the caller's keys travel on";
}

// The first tap shows the hint for 2 s; a tap while it is armed skips; one
// after it has run out shows it again.
TEST_F(PuppetShowScreenTest, TwoTapsSkipAndALateSecondTapOnlyShowsTheHintAgain)
{
    Screen_PuppetShow* screen = start(playing("/PuppetShows/long.ps"));
    ASSERT_NE(screen, nullptr);
    Widget* hint = screen->getWidgetManager()->getWidget(3);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->mVisible);

    tap(screen);
    EXPECT_TRUE(hint->mVisible);
    EXPECT_FLOAT_EQ(screen->getSkipHintTime(), 2.0f);
    for (int i = 0; i < 6; ++i)
        frame(0.3f);
    EXPECT_TRUE(hint->mVisible) << "1.8 s later";
    frame(0.3f);
    EXPECT_FALSE(hint->mVisible) << "2.1 s later";
    EXPECT_LT(screen->getSkipHintTime(), 0.0f);
    tap(screen);
    EXPECT_TRUE(hint->mVisible) << "the hint again, no skip";
    EXPECT_FALSE(screen->isFinished());

    tap(screen);
    EXPECT_TRUE(screen->isFinished());
    tap(screen);
    screen->backKeyPressed();
    EXPECT_EQ(settledStack(), (std::vector<unsigned int>{ST_LevelSelect})) << "no next screen given: 2";
    ASSERT_EQ(mLog.count(MID_AnalyticsEvent), 1) << "skipped once";
    EXPECT_EQ(mLog.last(MID_AnalyticsEvent)->properties["action"].asString(), "cinamatic_skipped");
}

// Where the show leads: the next screen, or the failsafe one when the file is
// missing (the level select when the caller gave none), followed by the
// result popup and the mystery show when "IsMystery" is there at all.
TEST_F(PuppetShowScreenTest, TheNextScreensFollowTheShowOrItsMissingFile)
{
    struct Case
    {
        const char* label;
        const char* file;
        std::vector<std::pair<const char*, const char*>> keys;
        std::vector<unsigned int> stack;
    };
    const Case cases[] = {
        {"missing, failsafe", "/PuppetShows/none.ps", {{"NextScreenFailsafe", "16"}}, {ST_Credits}},
        {"missing, no failsafe", "/PuppetShows/none.ps", {{"NextScreen", "16"}}, {ST_LevelSelect}},
        {"missing mystery",
         "/PuppetShows/none.ps",
         {{"NextScreenFailsafe", "16"}, {"IsMystery", "0"}},
         {ST_Credits, ST_Popup, ST_MysteryShow}},
        {"played mystery",
         "/PuppetShows/short.ps",
         {{"NextScreen", "16"}, {"IsMystery", ""}},
         {ST_Credits, ST_Popup, ST_MysteryShow}},
        {"played", "/PuppetShows/short.ps", {}, {ST_LevelSelect}},
    };
    ScopedQuietLogs quiet;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        clearScreens();
        PropertyList properties = playing(c.file);
        properties.setValueForKey("PackIndex", Property(2));
        for (const auto& [key, value] : c.keys)
            properties.setValueForKey(key, Property(value));
        push(ST_PuppetShow, properties);
        run(1.0f);
        EXPECT_EQ(settledStack(), c.stack);
        for (GameScreen* screen : ScreenManager::mScreenStack)
        {
            if (auto* recorded = dynamic_cast<RecordingScreen*>(screen))
            {
                EXPECT_EQ(recorded->mProperties["PackIndex"].asInt(), 2) << screen->mName;
            }
        }
    }
}

TEST_F(PuppetShowScreenTest, ReplayPlaysTheIntroShowWithItsFileOnly)
{
    PropertyList properties = playing("/PuppetShows/long.ps");
    properties.setValueForKey("NextScreen", Property(16));
    Screen_PuppetShow* screen = start(properties);
    ASSERT_NE(screen, nullptr);
    screen->handleEvent(1, Widget::WidgetActionRet(), nullptr);
    EXPECT_EQ(settledStack(), (std::vector<unsigned int>{ST_PuppetShow}));
    auto* replay = topAs<Screen_PuppetShow>();
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->getNextScreen(), static_cast<int>(ST_LevelSelect));
    frame(kScreenStep);
    EXPECT_TRUE(replay->getShow().isLoaded()) << "the shipped intro show loads whole";
    EXPECT_TRUE(replay->getShow().isPlaying());
    EXPECT_EQ(replay->getShow().getElements().size(), 8u);
    for (const auto& [name, element] : replay->getShow().getElements())
        EXPECT_NE(element.node, nullptr) << name;
    EXPECT_EQ(mLog.count(MID_AnalyticsEvent), 0) << "a replay is no end";
}

} // namespace
