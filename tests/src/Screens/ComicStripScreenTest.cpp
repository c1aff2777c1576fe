// The intro comic: its panels, its single end through a white fade, the
// fingers that move it on, and the back key.

#include "Screens/ScreenTypes.h"
#include "Screens/Screen_ComicStrip.h"

#include "support/engine/ScreenFixtures.h"
#include "support/game/GameScreenFixtures.h"

#include "Graphics/Camera.h"
#include "Graphics/ComicStrip.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Screens/Transition.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

constexpr float kComicStep = 1.0f / 30.0f;

class ComicStripScreenTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        mStandIns = SharedPtr<Callback>(new RecordingScreenLoader(mJournal, {ST_LevelSelect, ST_Credits}));
        ScreenManager::addScreenLoader(mStandIns, 10);
    }

    Screen_ComicStrip* startComic()
    {
        push(ST_ComicStrip);
        frame(kComicStep);
        return topAs<Screen_ComicStrip>();
    }

    // A finger on the catcher: new (held for no update yet) or held longer.
    static void finger(Screen_ComicStrip* comic, int updatesHeld)
    {
        auto* catcher = dynamic_cast<Widget_FingerCatcher*>(comic->getWidgetManager()->getWidget(0));
        ASSERT_NE(catcher, nullptr);
        catcher->mCaughtFingers.clear();
        catcher->mCaughtFingers[1].updatesHeld = updatesHeld;
        Widget::WidgetActionRet caught;
        caught.valInt1 = 1;
        comic->handleEvent(0, caught, catcher);
        catcher->mCaughtFingers.clear();
    }

    std::vector<unsigned int> settledStack()
    {
        for (int i = 0; i < 200 && (ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty()); ++i)
            frame(kComicStep);
        std::vector<unsigned int> ids;
        for (GameScreen* screen : ScreenManager::mScreenStack)
            ids.push_back(screen->mName);
        return ids;
    }

    Journal mJournal;
    SharedPtr<Callback> mStandIns;
};

// Left alone, the comic plays its eight panels and ends once, fading
// through white to the level select.
TEST_F(ComicStripScreenTest, LeftAloneTheComicEndsOnceThroughAWhiteFade)
{
    Screen_ComicStrip* comic = startComic();
    ASSERT_NE(comic, nullptr);
    EXPECT_EQ(comic->getStrip().getPanelCount(), 8);
    EXPECT_EQ(comic->getStrip().getCurrentPanel(), 1) << "the first panel started at construction";

    float seconds = 0.0f;
    while (!comic->hasEnded() && seconds < 120.0f)
    {
        frame(kComicStep);
        seconds += kComicStep;
    }
    ASSERT_TRUE(comic->hasEnded());
    // Panel times add up to about 36 s with the pauses and transitions.
    EXPECT_GT(seconds, 30.0f);
    EXPECT_LT(seconds, 45.0f);
    ASSERT_EQ(ScreenManager::mTransitions.size(), 1u);
    const Transition& fade = *ScreenManager::mTransitions.front();
    EXPECT_FLOAT_EQ(fade.mDuration, 1.0f);
    EXPECT_EQ(fade.mColor, Color::White);

    // A finger in the same frame changes nothing more.
    const size_t queued = ScreenManager::mPrepList.size();
    finger(comic, 0);
    comic->endStrip();
    EXPECT_EQ(ScreenManager::mPrepList.size(), queued);
    EXPECT_EQ(ScreenManager::mTransitions.size(), 1u);
    EXPECT_EQ(settledStack(), (std::vector<unsigned int>{ST_LevelSelect}));
}

// A new finger moves on (here: into the first panel's transition); one that
// arrives while a transition plays ends the comic at once; a finger already
// held does nothing.
TEST_F(ComicStripScreenTest, ANewFingerMovesOnAndOneDuringATransitionEndsTheComic)
{
    Screen_ComicStrip* comic = startComic();
    ASSERT_NE(comic, nullptr);
    finger(comic, 3);
    EXPECT_FALSE(comic->getStrip().isTransitionRunning()) << "a held finger is no tap";

    finger(comic, 0);
    EXPECT_TRUE(comic->getStrip().isTransitionRunning());
    EXPECT_FALSE(comic->hasEnded());
    frame(kComicStep);
    finger(comic, 0);
    EXPECT_TRUE(comic->hasEnded());
    EXPECT_EQ(settledStack(), (std::vector<unsigned int>{ST_LevelSelect}));
}

TEST_F(ComicStripScreenTest, BackPopsOnlyTheComic)
{
    push(ST_Credits);
    frame(kComicStep);
    Screen_ComicStrip* comic = startComic();
    ASSERT_NE(comic, nullptr);
    comic->backKeyPressed();
    comic->backKeyPressed();
    EXPECT_EQ(settledStack(), (std::vector<unsigned int>{ST_Credits}));
}

TEST_F(ComicStripScreenTest, PanelsAreSizedFromTheScreen)
{
    // The first panel is twice the screen's height: its start view is the
    // upper half, centred half a screen above the panel's centre.
    Screen_ComicStrip* comic = startComic();
    ASSERT_NE(comic, nullptr);
    const Camera& camera = comic->getStrip().getCamera();
    EXPECT_EQ(camera.getSize(), screenSize());
    EXPECT_FLOAT_EQ(camera.getPosition().x, 0.5f * screenSize().x);
    EXPECT_FLOAT_EQ(camera.getPosition().y, 0.5f * screenSize().y);
}

} // namespace
