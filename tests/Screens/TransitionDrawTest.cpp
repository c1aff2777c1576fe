/*
 * Draws the fade, wipe and block transitions over a red 80 by 120 surface and checks the pixels
 * read back. Each test sets up a transition lasting 1 s, moves it on with a single update and
 * hands it to drawOverRed, which clears, draws and returns the image. The expected values rest on
 * the first half of the duration being the covering half: 0.25 s is half covered, 0.5 s fully. The
 * fixture saves the logger threshold and the screen size, which are static, and puts them back
 * after each test.
 */
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/Transition_Block.h"
#include "Screens/Transition_Fade.h"
#include "Screens/Transition_Wipe.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// The simple transitions drawn over a red screen and read back.
class TransitionDrawTest : public HeadlessGLTest
{
protected:
    TransitionDrawTest() : HeadlessGLTest(80, 120) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before GL is used.
        if (HasFatalFailure())
        {
            return;
        }
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        GraphicsGL::resetState();
        mSavedScreen = ScreenCoord::sScreenSize;
        ScreenCoord::setScreen(Vector2(80, 120), Vector2());
    }

    void TearDown() override
    {
        ScreenCoord::sScreenSize = mSavedScreen;
        Logger::mMinimalSeverityToLog = mSavedSeverity;
        HeadlessGLTest::TearDown();
    }

    PixelImage drawOverRed(Transition& transition)
    {
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        // Without this reset the translation below would add up over the four draws of the fade
        // test.
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.5f);
        // As the screens leave it: the wipe sets no blend state of its own.
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        transition.draw();
        return readSurface();
    }

    Vector2 mSavedScreen;
    int mSavedSeverity = 0;
};

const Rgba kRedPixel{255, 0, 0, 255};
const Rgba kBlackPixel{0, 0, 0, 255};

TEST_F(TransitionDrawTest, FadeBlendsItsColourOverTheScreen)
{
    struct Case
    {
        const char* colour;
        float elapsed;
        Rgba expected;
    } cases[] = {
        {nullptr, 0.25f, {128, 0, 0, 255}},               // half way to black
        {nullptr, 0.5f, {0, 0, 0, 255}},                  // covered
        {"255 255 255 255", 0.25f, {255, 127, 127, 255}}, // half way to white
        {"255 255 255 255", 0.5f, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        Transition_Fade fade;
        PropertyList properties;
        if (c.colour)
        {
            properties.setValueForKey("color", c.colour);
        }
        fade.setup(1.0f, properties);
        fade.update(c.elapsed);
        const Rgba got = drawOverRed(fade).atFromTop(40, 60);
        // Half way gives 127.5, which may round either way, hence the tolerance of 1.
        EXPECT_NEAR(c.expected.r, got.r, 1) << (c.colour ? c.colour : "black") << " " << c.elapsed;
        EXPECT_NEAR(c.expected.g, got.g, 1) << (c.colour ? c.colour : "black") << " " << c.elapsed;
        EXPECT_NEAR(c.expected.b, got.b, 1) << (c.colour ? c.colour : "black") << " " << c.elapsed;
    }
}

TEST_F(TransitionDrawTest, WipePanelCoversFromItsSide)
{
    Transition_Wipe wipe;
    PropertyList properties;
    properties.setValueForKey("wipeDirection", 0);
    wipe.setup(1.0f, properties);
    wipe.update(0.25f);
    PixelImage frame = drawOverRed(wipe);
    // The panel's edge is at x = 40, and the two probes stand 2 pixels to either side of it.
    EXPECT_EQ(kRedPixel, frame.atFromTop(38, 60));
    EXPECT_EQ(kBlackPixel, frame.atFromTop(42, 60));
    EXPECT_EQ(80 * 60, frame.count(kBlackPixel));
}

TEST_F(TransitionDrawTest, BlocksAreDrawnWhereTheyAreShown)
{
    Kestovar::Random::global().setSeed(7);
    Transition_Block block;
    PropertyList properties;
    properties.setValueForKey("blockDimensions", Vector2(4, 3));
    block.setup(1.0f, properties);
    block.update(0.25f);
    // Half of the covering time shows half of the 4 x 3 = 12 blocks.
    ASSERT_EQ(6, block.shownBlockCount());
    PixelImage frame = drawOverRed(block);
    for (int i = 0; i < 12; ++i)
    {
        const Vector2 centre = block.blockCentre(i);
        EXPECT_EQ(block.mBlockStates[i] ? kBlackPixel : kRedPixel, frame.atFromTop(int(centre.x), int(centre.y))) << i;
    }
    // A block is 80 / 4 = 20 wide and 120 / 3 = 40 high, so the exact count also rules out gaps
    // and overlaps.
    EXPECT_EQ(6 * 20 * 40, frame.count(kBlackPixel));
}

} // namespace
