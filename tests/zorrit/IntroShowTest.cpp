// The sibling game's shipped intro show ("/Zorrit/PuppetShows/intro_01.ps"):
// it loads whole from the content folder, plays to its end, and its window
// shows the pond camera's fish the right way up inside the window's corners.

#include "Screens/Screen_PuppetShow.h"

#include "GameKit/ParallaxPuppetShow.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "support/host/HeadlessGLTest.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"

#include <GLES/gl.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestovar;
using namespace Kestovar::Testing;
using GameKit::ParallaxPuppetShow;

namespace
{

// Show time moves in sixtieths of a second, so 300 updates make 5 s and the 60 * 25 limit below
// stands for 25 s.
constexpr float STEP = 1.0f / 60.0f;

class IntroShow : public HeadlessGLTest
{
protected:
    IntroShow() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this check keeps
        // the GL calls below from running after a failed setup.
        if (HasFatalFailure())
            return;
        GraphicsGL::resetState();
        GraphicsGL::setViewport(0, 0, 320, 480);
        // The screen has the same 320 x 480 size as the surface and viewport, so one point is one
        // pixel when the picture is read back.
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        FileManager::getInstancePtr()->addFileHandler(40, &mContent);
    }
    void TearDown() override
    {
        TextureManager::getManager()->memoryWarning(true);
        // The file manager was given the address of a member of this fixture, so the handler has
        // to come out before the fixture is destroyed.
        FileManager::getInstancePtr()->removeFileHandler(&mContent);
        HeadlessGLTest::TearDown();
    }

    // Options go in before init(), and start() is called while the show may still be loading. The
    // loop stops at the first update that finds it loaded, or after 100. Nothing is reported on
    // failure, so callers assert isLoaded() themselves. The tests count show time from the return
    // of this function, so the updates spent here must not move it: one extra step of 0.017 s
    // would already break the 0.01 s tolerance at 5 s.
    void load(ParallaxPuppetShow& show)
    {
        show.setOptions(Zorrit::Screen_PuppetShow::showOptions());
        show.init(Zorrit::Screen_PuppetShow::showPath(Zorrit::Screen_PuppetShow::RESTART_SHOW));
        show.start();
        for (int i = 0; i < 100 && !show.isLoaded(); ++i)
            show.update(STEP);
    }

    FileManager::FH_StandardFileSystem mContent;
};

TEST_F(IntroShow, LoadsEveryPartAndPlaysToItsEnd)
{
    ParallaxPuppetShow show;
    load(show);
    ASSERT_TRUE(show.isLoaded());
    EXPECT_FALSE(show.hasFailed());
    EXPECT_TRUE(show.isPlaying());
    EXPECT_EQ(show.getSceneCameras().size(), 2u);
    ASSERT_NE(show.getMainCamera(), nullptr);
    EXPECT_TRUE(show.hasCameraCurves());
    EXPECT_FALSE(show.getRenderBuffer().isNull());
    EXPECT_EQ(show.getDuration(), 20.0f);
    // The element type is used directly as the index, so a further type would need a larger array.
    int kinds[3] = {0, 0, 0};
    for (const auto& [name, element] : show.getElements())
    {
        ++kinds[element.type];
        if (element.type != ParallaxPuppetShow::ET_CameraQuad)
        {
            EXPECT_NE(element.node, nullptr) << name;
        }
    }
    EXPECT_EQ(kinds[ParallaxPuppetShow::ET_Skeleton], 1);
    EXPECT_EQ(kinds[ParallaxPuppetShow::ET_CameraQuad], 1);
    EXPECT_GE(kinds[ParallaxPuppetShow::ET_Sprite], 4);
    EXPECT_FALSE(show.getCameraMoves().empty());
    EXPECT_FALSE(show.getTransitions().empty());
    EXPECT_FALSE(show.getAnimationCues().empty());
    EXPECT_FALSE(show.getColorCues().empty());
    EXPECT_FALSE(show.getVisibilityCues().empty());

    // The update that returns false is not counted. A 20 s show gives about 1200 updates, and the
    // tolerance of 0.05 s allows three steps either way. A show that never ends stops at 1500,
    // which is 25 s and fails the check.
    int updates = 0;
    while (show.update(STEP) && updates < 60 * 25)
        ++updates;
    EXPECT_NEAR(static_cast<float>(updates) * STEP, 20.0f, 0.05f);
}

// The puffkin is a skeleton actor from its animation list; its events play
// (0 s idle, 3 s tap, 4 s idle again), pause (9 s) and play paused at once
// (10 s), each fired once the show time has passed it.
TEST_F(IntroShow, TheSkeletonActorPlaysAndPausesOnItsEvents)
{
    ParallaxPuppetShow show;
    load(show);
    ASSERT_TRUE(show.isLoaded());
    const ParallaxPuppetShow::ShowElement* puffkin = show.findElement("e_puffkin");
    ASSERT_NE(puffkin, nullptr);
    ASSERT_NE(puffkin->actor, nullptr);
    ASSERT_NE(puffkin->actor->getSkeleton(), nullptr);
    EXPECT_EQ(puffkin->node, puffkin->actor->getSkeleton());
    // The rows must be in ascending time, because the show runs on from one row to the next and is
    // not restarted. Each event is sampled 0.1 s after it is due, about six updates later. The 9.9
    // s row checks that the pause holds, and the 10.1 s row that a play paused at once does not
    // leave the animation running.
    const struct
    {
        float until;
        const char* animation;
        int playing; // -1: either (the tap plays once, briefly)
    } steps[] = {
        {0.1f, "puffkin_idle", 1}, {3.1f, "puffkin_tap", -1}, {4.1f, "puffkin_idle", 1},
        {9.1f, "puffkin_idle", 0}, {9.9f, "puffkin_idle", 0}, {10.1f, "puffkin_idle", 0},
    };
    for (const auto& step : steps)
    {
        while (show.getShowTime() < step.until)
            show.update(STEP);
        EXPECT_EQ(puffkin->actor->getCurrentAnimationName(), step.animation) << step.until;
        const Animation* current = puffkin->actor->getSkeleton()->getAnimationManager().getCurrentAnimation();
        ASSERT_NE(current, nullptr) << step.until;
        if (step.playing >= 0)
        {
            EXPECT_EQ(current->isPlaying(), step.playing == 1) << step.until;
        }
    }
}

// At 5 s: the main camera at the curves' (-41.7, 15) with height 437.1, the
// window's corners (-140, 200) to (-20, 110), the fish swimming back at
// (630, -30) in the pond camera's 200 x 150 view around (600, 0): a little
// right of the window's middle and below it.
TEST_F(IntroShow, TheWindowShowsThePondCamerasFishTheRightWayUp)
{
    ParallaxPuppetShow show;
    load(show);
    ASSERT_TRUE(show.isLoaded());
    for (int i = 0; i < 300; ++i)
        show.update(STEP);
    // The expected positions below are worked out for 5 s, so at another time the pixel checks
    // would mean nothing.
    ASSERT_NEAR(show.getShowTime(), 5.0f, 0.01f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    show.draw();
    const PixelImage image = readPixels(0, 0, 320, 480);

    // Five seconds into a 6 s move to x = -50 and a 10 s move to y = 30, with the height 5/7 of
    // the way from 480 to 420.
    const Vector2 camera(-50.0f * 5.0f / 6.0f, 30.0f * 5.0f / 10.0f);
    const float height = 480.0f - 60.0f * 5.0f / 7.0f;
    const float width = height * 320.0f / 480.0f;
    // World y points up and pixel rows count down from the top, hence the subtraction from 240.
    // The window's corners come out near (52, 37) and (184, 136).
    auto toScreen = [&](float x, float y) {
        return Vector2((x - camera.x) / width * 320.0f + 160.0f, 240.0f - (y - camera.y) / height * 480.0f);
    };
    const Vector2 topLeft = toScreen(-140.0f, 200.0f);
    const Vector2 bottomRight = toScreen(-20.0f, 110.0f);
    // The fish is at (630 - 500) / 200 = 0.65 across the pond view and (-30 + 75) / 150 = 0.3 up
    // it. The same fractions of the 120 x 90 window give world (-62, 137), about pixel (138, 106).
    // Upside down it would be near row 67, far outside the tolerance of 6.
    const Vector2 fish = toScreen(-140.0f + 0.65f * 120.0f, 110.0f + 0.3f * 90.0f);

    // Orange: the fish, seen nowhere but through the window.
    float sumX = 0.0f, sumY = 0.0f;
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
    {
        for (int x = 0; x < 320; ++x)
        {
            const Rgba p = image.atFromTop(x, y);
            if (!(p.r > 200 && p.g > 90 && p.g < 180 && p.b < 90))
                continue;
            const bool inWindow = x >= topLeft.x && x <= bottomRight.x && y >= topLeft.y && y <= bottomRight.y;
            if (inWindow)
            {
                ++inside;
                sumX += static_cast<float>(x);
                sumY += static_cast<float>(y);
            }
            else
            {
                ++outside;
            }
        }
    }
    // This has to stop the test on failure, since the averages below divide by the count.
    ASSERT_GT(inside, 20);
    // An orange pixel out here would mean that the pond view spills over the window's edge or that
    // the main camera draws the fish too.
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(sumX / static_cast<float>(inside), fish.x, 6.0f);
    EXPECT_NEAR(sumY / static_cast<float>(inside), fish.y, 6.0f);
    EXPECT_GT(sumY / static_cast<float>(inside), (topLeft.y + bottomRight.y) / 2.0f) << "below the middle";
}

} // namespace
