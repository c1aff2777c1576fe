// The sibling cut-scene screen on its shipped layout: the title's fade, the
// three-finger skip, the show at 1% speed while the incoming transition runs,
// and where the screen goes at the end, on the back key, without a file and
// with a file that is not a show.

#include "ZorritMenuFixture.h"

#include "Screens/ScreenSettings.h"
#include "Screens/Screen_PuppetShow.h"

#include "GameKit/ModalKit.h"

#include "Graphics/GUI/Widget_Label.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/PngWriter.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using Zorrit::Screen_PuppetShow;

namespace ZorritPuppetShowScreenTest
{
namespace
{

// A main camera over one red square, ending at `duration` (none when 0).
std::string showFile(float duration)
{
    std::string scene = "<Camera pos=\"0 0\" height=\"480\" isMainCamera=\"\"/>";
    if (duration > 0.0f)
    {
        scene += "<Duration value=\"" + std::to_string(duration) + "\"/>";
    }
    return "<?xml version=\"1.0\"?>\n<PuppetShow>\n<Scene>" + scene +
           "</Scene>\n<Elements><Element type=\"sprite\" name=\"a\" spriteImage=\"/T/red.png\" size=\"40 -40\"/>"
           "</Elements>\n</PuppetShow>\n";
}

class PuppetShowScreen : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mFiles.setFile("/T/red.png", Testing::encodePNG(Testing::solidRGBA(4, 4, 255, 0, 0, 255), 4, 4));
        mFiles.setFile("/T/short.ps", showFile(2.0f));
        mFiles.setFile("/T/endless.ps", showFile(0.0f));
        mFiles.setFile("/T/broken.ps", "<?xml version=\"1.0\"?>\n<Comic><Scene/></Comic>\n");
        // The level select and the world select are other issues' screens:
        // stand-ins take their place.
        mStandIns = SharedPtr<Callback>(
            new Testing::RecordingScreenLoader(mJournal, {Zorrit::SID_LevelSelect, Zorrit::SID_WorldSelect}));
        // Asked before the sibling loader, which builds both now.
        ScreenManager::addScreenLoader(mStandIns, Zorrit::ScreenLoader::ORDER_KEY - 1);
    }
    void TearDown() override
    {
        restart();
        ZorritMenus::TearDown();
    }

    PropertyList showProperties(const std::string& file) const
    {
        PropertyList properties;
        properties.setValueForKey("PuppetShowFile", Property(file));
        return properties;
    }
    Screen_PuppetShow* openShow(const PropertyList& properties) { return open<Screen_PuppetShow>(523, properties); }
    // The ids on the stack, bottom first.
    static std::vector<unsigned int> stack()
    {
        std::vector<unsigned int> ids;
        for (std::size_t i = 0; i < ScreenManager::mScreenStack.size(); ++i)
        {
            ids.push_back(ScreenManager::getScreenAt(static_cast<int>(i))->mName);
        }
        return ids;
    }
    // Times that screen was entered.
    int pushesOf(unsigned int id) const
    {
        int count = 0;
        for (const std::string& line : mJournal)
        {
            if (line == std::to_string(id) + ":enter")
            {
                ++count;
            }
        }
        return count;
    }
    void fingers(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ScreenManager::touchDown(i, Vector2(0.3f + 0.1f * static_cast<float>(i), 0.5f));
        }
    }
    void lift(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ScreenManager::touchUp(i, Vector2(0.3f + 0.1f * static_cast<float>(i), 0.5f));
        }
    }

    Testing::MemoryFileHandler mFiles;
    Testing::Journal mJournal;
    SharedPtr<Callback> mStandIns;
};

TEST(TitleFade, RisesFallsAndEndsAtTheTitlesLength)
{
    const struct
    {
        float t, d, level;
    } cases[] = {
        {0.0f, 3.0f, 0.0f},
        {0.25f, 3.0f, 0.5f},
        {0.49f, 3.0f, 0.98f},
        {0.5f, 3.0f, 1.0f},
        {1.5f, 3.0f, 1.0f},
        {2.5f, 3.0f, 1.0f},
        {2.75f, 3.0f, 0.5f},
        {2.99f, 3.0f, 0.02f},
        {3.0f, 3.0f, -1.0f},
        {4.0f, 3.0f, -1.0f},
        // A short title: the rise runs up to 0.5, the fall from there.
        {0.45f, 0.8f, 0.9f},
        {0.5f, 0.8f, 0.6f},
        {0.7f, 0.8f, 0.2f},
        {0.8f, 0.8f, -1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(GameKit::titleFade(c.t, c.d), c.level, 1e-4f) << c.t << " of " << c.d;
    }
}

TEST_F(PuppetShowScreen, TheTitleFadesWithTheShowAndHides)
{
    PropertyList properties = showProperties("/T/endless.ps");
    properties.setValueForKey("TitleText", Property("Morning"));
    properties.setValueForKey("TitleDuration", Property(0.8f));
    Screen_PuppetShow* screen = openShow(properties);
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->getTitleDuration(), 0.8f);
    ASSERT_NE(labelOf(Screen_PuppetShow::W_TITLE), nullptr);
    EXPECT_EQ(labelOf(Screen_PuppetShow::W_TITLE)->getText(), "Morning");
    EXPECT_TRUE(shown(Screen_PuppetShow::W_TITLE));
    while (screen->getShowTime() < 0.55f)
    {
        frame();
    }
    // Past 0.5 the fall 2(0.8 - t) rules: about 0.5 of full.
    const float t = screen->getShowTime();
    const int expected = static_cast<int>(2.0f * (0.8f - t) * 255.0f);
    EXPECT_NEAR(labelOf(Screen_PuppetShow::W_TITLE)->mTextColor.a, expected, 2);
    EXPECT_NEAR(labelOf(Screen_PuppetShow::W_TITLE)->mTextColor.r, expected, 2);
    run(0.3f);
    EXPECT_FALSE(shown(Screen_PuppetShow::W_TITLE));

    // Without a duration the title lasts three seconds.
    restart();
    properties.removeValueForKey("TitleDuration");
    screen = openShow(properties);
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->getTitleDuration(), 3.0f);
    run(2.0f);
    EXPECT_TRUE(shown(Screen_PuppetShow::W_TITLE));
    EXPECT_EQ(labelOf(Screen_PuppetShow::W_TITLE)->mTextColor.a, 255);
    run(1.2f);
    EXPECT_FALSE(shown(Screen_PuppetShow::W_TITLE));
}

TEST_F(PuppetShowScreen, ThreeFingersArmTheSkipAndThreeMoreLeaveForTheLevelSelect)
{
    Screen_PuppetShow* screen = openShow(showProperties("/T/endless.ps"));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(shown(Screen_PuppetShow::W_SKIP_HINT));

    // Two fingers do nothing.
    fingers(2);
    frame();
    frame();
    lift(2);
    frame();
    EXPECT_LT(screen->getSkipHintTime(), 0.0f);

    // A frame of three arms the skip for two seconds; lifted, it runs out.
    fingers(3);
    frame();
    EXPECT_TRUE(shown(Screen_PuppetShow::W_SKIP_HINT));
    EXPECT_NEAR(screen->getSkipHintTime(), 2.0f, 0.02f);
    lift(3);
    run(2.1f);
    EXPECT_FALSE(shown(Screen_PuppetShow::W_SKIP_HINT));
    EXPECT_EQ(pushesOf(Zorrit::SID_LevelSelect), 0);

    // Armed again, a second frame of three fingers leaves, once.
    fingers(3);
    frame();
    EXPECT_TRUE(shown(Screen_PuppetShow::W_SKIP_HINT));
    frame();
    frame();
    run(1.5f);
    lift(3);
    EXPECT_EQ(pushesOf(Zorrit::SID_LevelSelect), 1);
    EXPECT_EQ(stack(), (std::vector<unsigned int>{Zorrit::SID_MenuBackground, Zorrit::SID_LevelSelect}));
}

TEST_F(PuppetShowScreen, TheShowCreepsWhileTheIncomingTransitionRunsAndReleasesItOnceLoaded)
{
    ScreenManager::pushScreen(523, showProperties("/T/endless.ps"));
    PropertyList fade;
    ScreenManager::commitScreenChanges(Zorrit::ScreenSettings::TRANSITION_FADE, 0.5f, fade);
    frame();
    auto* screen = dynamic_cast<Screen_PuppetShow*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mHoldsTransition);
    int frames = 0;
    while (ScreenManager::isTransitioning() && frames < 600)
    {
        frame();
        ++frames;
    }
    EXPECT_FALSE(ScreenManager::isTransitioning());
    EXPECT_TRUE(screen->mReadyForTransition);
    EXPECT_TRUE(screen->getShow().isPlaying());
    // Every frame of the transition moved the show by a hundredth.
    EXPECT_LT(screen->getShowTime(), 0.01f * STEP * static_cast<float>(frames + 2));
    const float before = screen->getShowTime();
    frame();
    EXPECT_NEAR(screen->getShowTime() - before, STEP, 1e-5f);
}

TEST_F(PuppetShowScreen, WhereTheScreenGoes)
{
    const struct
    {
        const char* name;
        const char* file;
        float seconds;
        bool backKeys;
        unsigned int goesTo;
    } cases[] = {
        {"the end of the show", "/T/short.ps", 2.5f, false, Zorrit::SID_LevelSelect},
        {"the back key, pressed twice", "/T/endless.ps", 0.5f, true, Zorrit::SID_LevelSelect},
        {"a file that is not a show", "/T/broken.ps", 0.5f, false, Zorrit::SID_LevelSelect},
        {"no file", "/T/missing.ps", 0.5f, false, Zorrit::SID_WorldSelect},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restart();
        // Asked before the sibling loader, which builds both now.
        ScreenManager::addScreenLoader(mStandIns, Zorrit::ScreenLoader::ORDER_KEY - 1);
        mJournal.clear();
        push(523, showProperties(c.file));
        frame();
        if (c.backKeys)
        {
            backKey();
            backKey();
        }
        run(c.seconds);
        run(1.5f);
        EXPECT_EQ(pushesOf(c.goesTo), 1);
        ASSERT_FALSE(stack().empty());
        EXPECT_EQ(stack().back(), c.goesTo);
    }
}

TEST_F(PuppetShowScreen, RestartPlaysTheIntroFromTheSiblingsShowFolder)
{
    EXPECT_EQ(Screen_PuppetShow::showPath("/PuppetShows/intro_01.ps"), "/Zorrit/PuppetShows/intro_01.ps");
    EXPECT_EQ(Screen_PuppetShow::showPath("/T/short.ps"), "/T/short.ps");
    // (A stand-in for the shipped intro.)
    mFiles.setFile("/Zorrit/PuppetShows/intro_01.ps", showFile(0.0f));
    Screen_PuppetShow* screen = openShow(showProperties("/T/endless.ps"));
    ASSERT_NE(screen, nullptr);
    Widget::WidgetActionRet pressed;
    screen->handleEvent(Screen_PuppetShow::W_RESTART, pressed, widgetOf(Screen_PuppetShow::W_RESTART));
    run(1.5f);
    auto* again = dynamic_cast<Screen_PuppetShow*>(top());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPath(), "/Zorrit/PuppetShows/intro_01.ps");
    EXPECT_TRUE(again->getShow().isPlaying());
    EXPECT_EQ(ScreenManager::mScreenStack.size(), 1u);
}

} // namespace
} // namespace ZorritPuppetShowScreenTest
