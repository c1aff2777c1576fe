/*
 * Plays comic strips in fixed steps of 0.1 s and checks which panel is current, where the strip's
 * camera looks and whether a transition runs. Panels are added first, each with a property list
 * that sets its views, duration, shake and transition. A strip then moves on either through
 * update, once a panel's time is over, or through a tap. Most tests pass null textures and need no
 * GL context, because they never draw. The drawing test at the end records the vertices sent to GL
 * and measures the quads.
 */
#include "Graphics/ComicStrip.h"
#include "Graphics/Camera.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/Texture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kestovar;

namespace
{

constexpr float Step = 0.1f;

// Panels are laid out one screen width apart, so with 480 by 320 pinned here their centres lie at
// x = 240, 720 and 1200. The static size is put back after each test.
class ComicStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSavedScreen = ScreenCoord::sScreenSize;
        ScreenCoord::sScreenSize = Vector2(480.0f, 320.0f);
    }
    void TearDown() override { ScreenCoord::sScreenSize = mSavedScreen; }

    // Builds a panel's properties from key and value pairs; keys left out keep the strip's
    // defaults.
    static PropertyList settings(std::initializer_list<std::pair<const char*, Property>> entries)
    {
        PropertyList list;
        for (const auto& entry : entries)
        {
            list.setValueForKey(entry.first, entry.second);
        }
        return list;
    }

    Vector2 mSavedScreen;
};

TEST_F(ComicStripTest, ThreeDefaultPanelsAdvanceByThemselvesAndFinish)
{
    ComicStrip strip;
    for (int i = 0; i < 3; ++i)
    {
        strip.addPanel(SharedPtr<Texture>(), PropertyList());
    }
    ASSERT_TRUE(strip.advancePanel());
    EXPECT_EQ(strip.getCamera().getPosition(), Vector2(240.0f, 0.0f)) << "the first panel's centre";

    float time = 0.0f;
    // Holds the time at which each panel became current. The strip counts panels from 1, so panel
    // n is stored at n - 1, and panel 1 is current from time 0 because advancePanel was called
    // before the loop.
    float changes[3] = {0.0f, -1.0f, -1.0f};
    bool finished = false;
    int lastPanel = 1;
    while (time < 30.0f && !finished)
    {
        finished = strip.update(Step);
        time += Step;
        if (strip.getCurrentPanel() != lastPanel)
        {
            lastPanel = strip.getCurrentPanel();
            changes[lastPanel - 1] = time;
        }
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(strip.getCurrentPanel(), 3);
    // Five seconds of move plus a frame at each step of the controller.
    EXPECT_NEAR(changes[1], 5.0f, 4 * Step);
    EXPECT_NEAR(changes[2] - changes[1], 5.0f, 4 * Step);
    EXPECT_NEAR(time - changes[2], 5.0f, 4 * Step);
    EXPECT_EQ(strip.getCamera().getPosition(), Vector2(1200.0f, 0.0f)) << "the third panel's centre";
    // With the last panel over there is nothing to advance to, and further updates go on reporting
    // the end.
    EXPECT_FALSE(strip.advancePanel());
    EXPECT_TRUE(strip.update(Step)) << "stays finished";
}

// A view rectangle gives an offset from the panel's centre and a size. The centre is x = 240, so
// the start offset 10 leads to 250 and the end offset -30 to 210. The end height of 50 is not
// used: width 120 on a 480 by 320 screen gives 120 * 320 / 480 = 80.
TEST_F(ComicStripTest, ViewsArePanelOffsetsAndTheEndViewKeepsTheScreenAspect)
{
    ComicStrip strip;
    strip.addPanel(SharedPtr<Texture>(), settings({{"StartRect", Property(Rect(10.0f, 20.0f, 240.0f, 160.0f))},
                                                   {"EndRect", Property(Rect(-30.0f, 0.0f, 120.0f, 50.0f))},
                                                   {"Duration", Property(1.0f)}}));
    strip.advancePanel();
    EXPECT_EQ(strip.getCamera().getPosition(), Vector2(250.0f, 20.0f));
    EXPECT_EQ(strip.getCamera().getSize(), Vector2(240.0f, 160.0f));
    // Thirty steps are 3 s, well past the 1 s move, so the end view has been reached.
    for (int i = 0; i < 30; ++i)
    {
        strip.update(Step);
    }
    EXPECT_EQ(strip.getCamera().getPosition(), Vector2(210.0f, 0.0f));
    EXPECT_EQ(strip.getCamera().getSize(), Vector2(120.0f, 80.0f));
}

TEST_F(ComicStripTest, ShakeFiresOnceWhenThePanelTimeReachesItsDelay)
{
    ComicStrip strip;
    strip.addPanel(SharedPtr<Texture>(),
                   settings({{"CameraShake", Property(1)}, {"CameraShakeDelay", Property(0.5f)}}));
    strip.advancePanel();
    int shakenAt = -1;
    for (int frame = 1; frame <= 20; ++frame)
    {
        strip.update(Step);
        // The default move keeps y at 0, so a y other than 0 can only come from the shake.
        if (shakenAt < 0 && strip.getCamera().getPosition().y != 0.0f)
        {
            shakenAt = frame;
        }
    }
    // The shake starts on the update whose panel time reaches 0.5 s and shows
    // from the next camera update on.
    EXPECT_GE(shakenAt, 5);
    EXPECT_LE(shakenAt, 6);
    // Three more seconds would reveal a shake that fires again or leaves the view displaced.
    for (int frame = 0; frame < 30; ++frame)
    {
        strip.update(Step);
    }
    EXPECT_NEAR(strip.getCamera().getPosition().y, 0.0f, 1e-3f) << "one half shake, back where it started";
}

TEST_F(ComicStripTest, TapDuringAMoveStartsThePanelTransitionAndTheNextPanelComesWhenCovered)
{
    ComicStrip strip;
    strip.addPanel(SharedPtr<Texture>(), settings({{"Transition", Property(1)}, {"TransitionLength", Property(0.5f)}}));
    strip.addPanel(SharedPtr<Texture>(), PropertyList());
    // With no panel shown yet, the first tap brings up panel 1.
    strip.handleTouch();
    EXPECT_EQ(strip.getCurrentPanel(), 1);
    strip.update(Step);

    // This tap interrupts the move. It starts panel 1's own transition, and the current panel
    // stays 1 until the transition has covered the screen.
    EXPECT_TRUE(strip.handleTouch());
    EXPECT_TRUE(strip.isTransitionRunning());
    EXPECT_FALSE(strip.handleTouch()) << "taps are ignored while a transition runs";
    EXPECT_EQ(strip.getCurrentPanel(), 1);

    int frames = 0;
    while (strip.getCurrentPanel() == 1 && frames < 100)
    {
        strip.update(Step);
        ++frames;
    }
    EXPECT_EQ(strip.getCurrentPanel(), 2);
    EXPECT_GE(frames, 2) << "the panel changes only once the screen is covered";
    // The frame count carries on from the loop above, so 200 bounds both loops together. The
    // transition outlasts the panel change, since it still has to uncover the new panel.
    while (strip.isTransitionRunning() && frames < 200)
    {
        strip.update(Step);
        ++frames;
    }
    EXPECT_FALSE(strip.isTransitionRunning());
}

// With no panel to go to, a tap must neither end the strip nor start a transition; update still
// returns false because the move is not over.
TEST_F(ComicStripTest, TapOnTheLastMovingPanelChangesNothing)
{
    ComicStrip strip;
    strip.addPanel(SharedPtr<Texture>(), PropertyList());
    strip.advancePanel();
    strip.update(Step);
    strip.update(Step);
    const Vector2 before = strip.getCamera().getPosition();
    strip.handleTouch();
    EXPECT_EQ(strip.getCurrentPanel(), 1);
    EXPECT_FALSE(strip.isTransitionRunning());
    strip.update(Step);
    EXPECT_FALSE(strip.update(Step)) << "the move goes on";
    (void)before;
}

// A transition leads to the next panel, so on the last panel it must be left out and the strip
// must simply finish. An id for which no transition can be made must not hold the strip up either.
TEST_F(ComicStripTest, ATransitionOnTheLastPanelDoesNotRepeatAndUnknownOnesAreSkipped)
{
    ComicStrip last;
    last.addPanel(SharedPtr<Texture>(), settings({{"Transition", Property(1)}, {"Duration", Property(0.5f)}}));
    last.advancePanel();
    bool finished = false;
    for (int i = 0; i < 50 && !finished; ++i)
    {
        finished = last.update(Step);
        EXPECT_FALSE(last.isTransitionRunning());
    }
    EXPECT_TRUE(finished);

    ComicStrip unknown;
    unknown.addPanel(SharedPtr<Texture>(), settings({{"Transition", Property(999)}, {"Duration", Property(0.5f)}}));
    unknown.addPanel(SharedPtr<Texture>(), PropertyList());
    unknown.advancePanel();
    // Twenty steps are 2 s, ample for a panel of 0.5 s, so a strip that is stuck fails the check
    // below instead of looping on.
    for (int i = 0; i < 20 && unknown.getCurrentPanel() == 1; ++i)
    {
        unknown.update(Step);
    }
    EXPECT_EQ(unknown.getCurrentPanel(), 2) << "moves on without a transition it cannot make";
}

} // namespace

#include "BatchTestSupport.h"

namespace
{

class ComicStripDrawTest : public Kestovar::Testing::BatchGLTest
{
protected:
    ComicStripDrawTest() : BatchGLTest(48, 32) {}
    SpriteBatch mBatch;
};

TEST_F(ComicStripDrawTest, DrawsTheShownPanelAndTheNextTwoUprightInTheWorldView)
{
    ComicStrip strip;
    for (int i = 0; i < 4; ++i)
    {
        strip.addPanel(solidTexture(255, 255, 255, 255), PropertyList());
    }
    // The order matters: recording begins before anything is drawn, and the batch is flushed
    // before the vertices are read, as it may hold quads back until then. The screen projection is
    // put back at the end so that each call begins from the same state.
    auto drawnBoxes = [&]() {
        mBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        Testing::GLDrawRecorder::start();
        strip.draw(mBatch);
        mBatch.flush();
        Camera::restoreViewport();
        return Testing::quadBoxes(Testing::GLDrawRecorder::allVertices());
    };
    EXPECT_EQ(drawnBoxes().size(), 2u) << "before the first panel: panels 0 and 1";

    strip.advancePanel();
    strip.advancePanel(); // panel 1 shown
    const std::vector<Testing::QuadBox> boxes = drawnBoxes();
    ASSERT_EQ(boxes.size(), 3u) << "panels 1, 2 and 3";
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const float centre = (boxes[i].left + boxes[i].right) / 2.0f;
        // Here the panels are 48 wide and box i belongs to panel i + 1, counted from 0. Its centre
        // is 48 * (i + 1.5), so 72, 120 and 168.
        EXPECT_NEAR(centre, 48.0f * (static_cast<float>(i) + 1.5f), 1e-3f);
        EXPECT_NEAR(boxes[i].right - boxes[i].left, 48.0f, 1e-3f);
        EXPECT_NEAR(boxes[i].bottom - boxes[i].top, 32.0f, 1e-3f);
    }
}

} // namespace
