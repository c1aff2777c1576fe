// The sibling intro comic on its shipped layout and pictures: the panel
// table, the strip's timeline under a fixed clock ending at the level select,
// taps, and the back key.

#include "ZorritMenuFixture.h"

#include "Screens/Screen_ComicStrip.h"

#include "GameKit/IntroComic.h"

#include "Graphics/Camera.h"
#include "Graphics/ComicStrip.h"
#include "Utilities/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestovar;
using Zorrit::Screen_ComicStrip;

namespace ZorritComicStripTest
{
namespace
{

class ComicStripScreen : public ZorritTest::ZorritMenus
{
protected:
    void SetUp() override
    {
        ZorritMenus::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        // The level select is another issue's screen: a stand-in takes its place.
        mStandIns = SharedPtr<Callback>(new Testing::RecordingScreenLoader(mJournal, {Zorrit::SID_LevelSelect}));
        ScreenManager::addScreenLoader(mStandIns, Zorrit::ScreenLoader::ORDER_KEY - 1);
    }
    void TearDown() override
    {
        restart();
        ZorritMenus::TearDown();
    }

    int levelSelectEntries() const
    {
        int count = 0;
        for (const std::string& line : mJournal)
        {
            count += line == "517:enter" ? 1 : 0;
        }
        return count;
    }
    void fingers(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            ScreenManager::touchDown(i, Vector2(0.2f + 0.1f * static_cast<float>(i), 0.5f));
        }
    }
    void lift(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            ScreenManager::touchUp(i, Vector2(0.2f + 0.1f * static_cast<float>(i), 0.5f));
        }
    }

    Testing::Journal mJournal;
    SharedPtr<Callback> mStandIns;
};

TEST(IntroComicPanels, TheTableOnA320By480Screen)
{
    const Vector2 screen(320.0f, 480.0f);
    EXPECT_EQ(GameKit::introComicPicture("/Zorrit/Textures/", 0), "/Zorrit/Textures/Cutscene-0.png");
    EXPECT_EQ(GameKit::introComicPicture("/Zorrit/Textures/", 4), "/Zorrit/Textures/Cutscene-4.png");
    EXPECT_EQ(GameKit::introComicPicture("/Zorrit/Textures/", 7), "/Zorrit/Textures/Cutscene-5.png");

    PropertyList first = GameKit::introComicSettings(0, screen);
    EXPECT_EQ(first["Size"].asVector2(), Vector2(320.0f, 960.0f));
    const Rect start = first["StartRect"].asRect();
    const Rect end = first["EndRect"].asRect();
    EXPECT_EQ(start.position, Vector2(0.0f, 240.0f));
    EXPECT_EQ(end.position, Vector2(0.0f, -240.0f));
    EXPECT_EQ(end.size, Vector2(320.0f, 480.0f));
    EXPECT_FLOAT_EQ(first["PrePause"].asFloat(), 4.0f);
    EXPECT_FLOAT_EQ(first["Duration"].asFloat(), 5.0f);
    EXPECT_FLOAT_EQ(first["PostPause"].asFloat(), 3.0f);
    EXPECT_EQ(first["Transition"].asInt(), 1);
    EXPECT_FLOAT_EQ(first["TransitionLength"].asFloat(), 1.5f);

    // Keys a panel does not give are left to the strip.
    const struct
    {
        int panel;
        float duration;
        bool transition, shake, startRect, endRect;
    } rows[] = {
        {1, 4.0f, true, false, true, true},    {2, 3.0f, false, false, false, false},
        {3, 2.0f, false, false, false, false}, {4, 3.0f, true, true, false, false},
        {5, 2.0f, false, false, true, true},   {6, 2.0f, false, false, true, true},
        {7, 4.0f, false, false, true, false},
    };
    for (const auto& r : rows)
    {
        PropertyList settings = GameKit::introComicSettings(r.panel, screen);
        EXPECT_FLOAT_EQ(settings["Duration"].asFloat(), r.duration) << r.panel;
        EXPECT_EQ(settings.keyExists("Transition"), r.transition) << r.panel;
        EXPECT_EQ(settings.keyExists("CameraShake"), r.shake) << r.panel;
        EXPECT_EQ(settings.keyExists("StartRect"), r.startRect) << r.panel;
        EXPECT_EQ(settings.keyExists("EndRect"), r.endRect) << r.panel;
        EXPECT_FALSE(settings.keyExists("Size")) << r.panel;
    }
    EXPECT_EQ(GameKit::introComicSettings(4, screen)["CameraShake"].asInt(), 2);
    EXPECT_EQ(GameKit::introComicSettings(7, screen)["StartRect"].asRect().size, Vector2(288.0f, 432.0f));
}

// Without taps: panel 0 pauses 4 s, pans 5 s and pauses 3 s before its
// 1.5 s fade; the screen leaves for the level select once the last panel's
// 4 s zoom has ended.
TEST_F(ComicStripScreen, TheTimelineUnderAFixedClockEndsAtTheLevelSelect)
{
    auto* screen = open<Screen_ComicStrip>(Zorrit::SID_ComicStrip);
    ASSERT_NE(screen, nullptr);
    ComicStrip& strip = screen->getStrip();
    EXPECT_EQ(strip.getPanelCount(), 8);
    EXPECT_EQ(strip.getCurrentPanel(), 1) << "panel 0 showing";
    // The camera pans down the tall picture by a screen's height.
    const Vector2 panelTop = strip.getCamera().getPosition();

    float t = STEP; // the first frame ran in open()
    float fadeStart = -1.0f, fadeEnd = -1.0f, lastPanel = -1.0f, leave = -1.0f;
    while (t < 60.0f && leave < 0.0f)
    {
        frame();
        t += STEP;
        if (std::fabs(t - 10.0f) < 0.5f * STEP)
        {
            EXPECT_EQ(strip.getCamera().getPosition(), panelTop + Vector2(0.0f, -480.0f));
        }
        if (fadeStart < 0.0f && strip.isTransitionRunning())
        {
            fadeStart = t;
        }
        if (fadeStart > 0.0f && fadeEnd < 0.0f && !strip.isTransitionRunning())
        {
            fadeEnd = t;
        }
        if (lastPanel < 0.0f && strip.getCurrentPanel() == 8)
        {
            lastPanel = t;
        }
        if (screen->isLeaving())
        {
            leave = t;
        }
    }
    // The strip's camera and transition start a frame or two after the
    // frame that ends what comes before them.
    const float frameSlack = 4.0f * STEP;
    EXPECT_NEAR(fadeStart, 12.0f, frameSlack);
    EXPECT_NEAR(fadeEnd - fadeStart, 1.5f, frameSlack);
    ASSERT_GT(lastPanel, 0.0f);
    ASSERT_GT(leave, 0.0f);
    EXPECT_NEAR(leave - lastPanel, 4.0f, frameSlack);
    run(1.5f);
    EXPECT_EQ(levelSelectEntries(), 1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, Zorrit::SID_LevelSelect);
}

TEST_F(ComicStripScreen, TapsMoveOnAndATapDuringAFadeLeavesOnce)
{
    auto* screen = open<Screen_ComicStrip>(Zorrit::SID_ComicStrip);
    ASSERT_NE(screen, nullptr);
    ComicStrip& strip = screen->getStrip();

    // A finger held down counts in the frame it lands only: panel 0's tap
    // starts its fade, and nothing more while the finger stays.
    fingers(0, 1);
    run(0.2f);
    EXPECT_TRUE(strip.isTransitionRunning());
    EXPECT_FALSE(screen->isLeaving());
    lift(0, 1);
    frame();

    // Three fingers landing in one frame during the fade: the first finds
    // nothing to advance and leaves; the level select comes once.
    ASSERT_TRUE(strip.isTransitionRunning());
    fingers(0, 3);
    frame();
    EXPECT_TRUE(screen->isLeaving());
    lift(0, 3);
    run(2.0f);
    EXPECT_EQ(levelSelectEntries(), 1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, Zorrit::SID_LevelSelect);
}

TEST_F(ComicStripScreen, TheBackKeyPopsTheComicOnce)
{
    push(Zorrit::SID_MenuBackground, PropertyList());
    frame();
    ASSERT_NE(open<Screen_ComicStrip>(Zorrit::SID_ComicStrip), nullptr);
    backKey();
    backKey();
    run(0.5f);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
    EXPECT_EQ(top()->mName, Zorrit::SID_MenuBackground);
}

} // namespace
} // namespace ZorritComicStripTest
