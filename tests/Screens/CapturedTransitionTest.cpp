#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/QuadHelper.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition_Iris.h"
#include "Screens/Transition_Slide.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

constexpr int kWidth = 80;
constexpr int kHeight = 120;

// A screen that fills the whole surface with its colour, with matrices of its
// own (saved and restored), as any screen that draws must set them.
class ColourScreen : public RecordingScreen
{
public:
    ColourScreen(unsigned int name, Journal& journal, Color colour) : RecordingScreen(name, journal), mColour(colour) {}

    void draw(int layer) override
    {
        (void)layer;
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrthof(0.0f, float(kWidth), float(kHeight), 0.0f, -1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        QuadHelper::drawQuadColored(Vector2(kWidth * 0.5f, kHeight * 0.5f), 0.0f, Vector2(kWidth, kHeight), mColour);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }

    Color mColour;
};

class ColourScreenLoader : public Callback
{
public:
    ColourScreenLoader(Journal& journal, std::map<unsigned int, Color> colours)
        : mJournal(journal), mColours(std::move(colours))
    {
    }
    void invoke(void* data) override
    {
        auto* request = static_cast<ScreenLoadRequest*>(data);
        auto it = mColours.find(request->name);
        if (it != mColours.end())
        {
            request->screen = new ColourScreen(request->name, mJournal, it->second);
        }
    }
    Journal& mJournal;
    std::map<unsigned int, Color> mColours;
};

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kYellow{255, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 255};

class CapturedTransitionTest : public HeadlessGLTest
{
protected:
    CapturedTransitionTest() : HeadlessGLTest(kWidth, kHeight) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        GraphicsGL::resetState();
        mSavedScreen = ScreenCoord::sScreenSize;
        mSavedScale = PlatformManager::getInstancePtr()->getScreenScale();
        ScreenCoord::setScreen(Vector2(kWidth, kHeight), Vector2());
        PlatformManager::getInstancePtr()->setScreenScale(1.0f);
        resetScreenManager();
        ScreenManager::addScreenLoader(
            SharedPtr<Callback>(new ColourScreenLoader(mJournal, {{1, Color::Red}, {2, Color::Yellow}})), 50);
        ScreenManager::pushScreen(1);
        ScreenManager::update(0.0f);
        mJournal.clear();
    }

    void TearDown() override
    {
        resetScreenManager();
        ScreenCoord::sScreenSize = mSavedScreen;
        PlatformManager::getInstancePtr()->setScreenScale(mSavedScale);
        Logger::mMinimalSeverityToLog = mSavedSeverity;
        HeadlessGLTest::TearDown();
    }

    // One frame as the shell draws it: clear, then everything. The model-view
    // puts the screen projection's drawings inside its depth range.
    PixelImage drawFrame()
    {
        GraphicsGL::setViewport(0, 0, kWidth, kHeight);
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.5f);
        ScreenManager::draw(DM_All);
        return readSurface();
    }

    ColourScreen& top() { return *static_cast<ColourScreen*>(ScreenManager::peekTop()); }

    Journal mJournal;
    Vector2 mSavedScreen;
    float mSavedScale = 1.0f;
    int mSavedSeverity = 0;
};

TEST_F(CapturedTransitionTest, SlideMovesTheCapturedScreensAndTheMask)
{
    ScreenManager::pushScreen(2);
    ScreenManager::commitScreenChanges(3, 1.0f);
    ASSERT_EQ(1u, ScreenManager::mTransitions.size());
    auto* slide = static_cast<Transition_Slide*>(ScreenManager::mTransitions.front());
    ASSERT_TRUE(slide->canCapture());
    EXPECT_EQ(2, slide->mDirection); // upwards unless told
    const GLuint captureName = slide->mCapture->name_;

    // What was captured at the commit is what slides, not the live screen.
    top().mColour = Color::Green;

    // A quarter in: the old picture has moved up by half the screen, the
    // mask has come up from below to cover the lower half.
    ScreenManager::update(0.25f);
    EXPECT_EQ(Vector2(40, 60), slide->mScreenStart);
    EXPECT_EQ(Vector2(40, -60), slide->mScreenEnd);
    EXPECT_EQ(Vector2(40, 180), slide->mMaskStart);
    PixelImage frame = drawFrame();
    EXPECT_EQ(kRed, frame.atFromTop(40, 20));
    EXPECT_EQ(kRed, frame.atFromTop(5, 55));
    EXPECT_EQ(kBlack, frame.atFromTop(40, 65));
    EXPECT_EQ(kBlack, frame.atFromTop(75, 115));

    // Covered, then the change: the new screen is captured and comes up
    // from below while the mask moves on upwards.
    ScreenManager::update(0.25f); // reports covered
    ScreenManager::update(0.0f);  // applies the push, captures the new screens
    EXPECT_EQ(2u, ScreenManager::mScreenStack.size());
    top().mColour = Color::Green;
    ScreenManager::update(0.25f);
    frame = drawFrame();
    EXPECT_EQ(kBlack, frame.atFromTop(40, 20));
    EXPECT_EQ(kYellow, frame.atFromTop(40, 65));
    EXPECT_EQ(kYellow, frame.atFromTop(75, 115));

    ScreenManager::update(0.25f); // finished: deleted with its capture
    EXPECT_FALSE(ScreenManager::isTransitioning());
    EXPECT_FALSE(glIsTexture(captureName));
    frame = drawFrame();
    EXPECT_EQ(kGreen, frame.atFromTop(40, 60));
}

TEST_F(CapturedTransitionTest, SlideDirectionsAndMaskSize)
{
    struct Case
    {
        int direction;
        Vector2 maskSize;
        Vector2 screenEnd, maskStart;
    } cases[] = {
        {0, {80, 120}, {-40, 60}, {120, 60}},  {1, {80, 120}, {120, 60}, {-40, 60}},
        {2, {80, 120}, {40, -60}, {40, 180}},  {3, {80, 120}, {40, 180}, {40, -60}},
        {0, {100, 100}, {-50, 60}, {130, 60}}, // travel S.x / 2 + 50
    };
    for (const Case& c : cases)
    {
        PropertyList properties;
        properties.setValueForKey("slideDirection", c.direction);
        properties.setValueForKey("slideMaskSize", c.maskSize);
        Transition_Slide slide;
        slide.setup(1.0f, properties);
        EXPECT_EQ(Vector2(40, 60), slide.mScreenStart) << c.direction;
        EXPECT_EQ(c.screenEnd, slide.mScreenEnd) << c.direction;
        EXPECT_EQ(c.maskStart, slide.mMaskStart) << c.direction;
        EXPECT_EQ(Vector2(40, 60), slide.mMaskEnd) << c.direction;
    }
}

TEST_F(CapturedTransitionTest, SlideWithoutACaptureBufferIsAPlainMaskSlide)
{
    // No framebuffer can be this large: the capture is refused.
    PlatformManager::getInstancePtr()->setScreenScale(1000.0f);
    PropertyList properties;
    properties.setValueForKey("slideDirection", 0);
    ScreenManager::commitScreenChanges(3, 1.0f, properties);
    auto* slide = static_cast<Transition_Slide*>(ScreenManager::mTransitions.front());
    EXPECT_FALSE(slide->canCapture());
    while (glGetError() != GL_NO_ERROR)
    {
    }
    top().mColour = Color::Green;
    ScreenManager::update(0.25f);
    PixelImage frame = drawFrame();
    EXPECT_EQ(kGreen, frame.atFromTop(10, 60)); // the live screen, no stale picture
    EXPECT_EQ(kBlack, frame.atFromTop(70, 60)); // the mask half way in
}

TEST_F(CapturedTransitionTest, IrisClosesOverTheCentreAndOpensAgain)
{
    ScreenManager::commitScreenChanges(4, 1.0f);
    auto* iris = static_cast<Transition_Iris*>(ScreenManager::mTransitions.front());
    ASSERT_EQ(8u, iris->mBlades.size());
    const uint8_t greys[] = {128, 144, 160, 176, 192, 208, 224, 240};
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(greys[k], Transition_Iris::bladeGrey(k));
    }
    EXPECT_EQ(0, Transition_Iris::bladeGrey(8));

    // Open: the screen shows through the middle.
    ScreenManager::update(0.0f);
    PixelImage frame = drawFrame();
    EXPECT_EQ(kRed, frame.atFromTop(40, 60));

    // Long frames count 1/30 s each.
    ScreenManager::update(0.1f);
    EXPECT_FLOAT_EQ(0.033333335f, iris->mElapsed);

    // Closed: blades over the middle.
    for (int i = 0; i < 40 && ScreenManager::mCurrentTransitionPhase != TP_Covered; ++i)
    {
        ScreenManager::update(0.1f);
    }
    ASSERT_EQ(static_cast<unsigned int>(TP_Covered), ScreenManager::mCurrentTransitionPhase);
    const float elapsed = iris->mElapsed;
    EXPECT_NEAR(0.5333f, elapsed, 0.034f);
    EXPECT_FLOAT_EQ(90.0f, iris->mCurrentAngle);
    EXPECT_FLOAT_EQ(1.0f, iris->mCurrentScale);
    frame = drawFrame();
    const Rgba middle = frame.atFromTop(41, 61);
    EXPECT_EQ(middle.r, middle.g);
    EXPECT_EQ(middle.g, middle.b);
    EXPECT_TRUE(std::find(std::begin(greys), std::end(greys), middle.r) != std::end(greys)) << middle;

    // A frame of no or negative time does not move it.
    ScreenManager::update(-1.0f);
    ScreenManager::update(0.0f);
    EXPECT_EQ(elapsed, iris->mElapsed);
}

} // namespace
