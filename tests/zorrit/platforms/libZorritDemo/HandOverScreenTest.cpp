// The sibling hand-over screen (533): it unloads the sibling game on the
// third update counted outside a transition and says so (605) once.

#include "Screens/ScreenIds.h"
#include "Screens/ScreenLoader.h"
#include "Screens/Screen_GameTransition.h"

#include "ZorritDemoManager.h"

#include "Containers/MemberCallback.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Messages/MessageReceiver.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ZorritDemoTest
{
namespace
{

using namespace Kestovar;

// Counts the 605 broadcasts while it is alive. It returns false so that the message stays
// unhandled and its presence does not change what other receivers get.
class HandOverRecorder : public MessageReceiver
{
public:
    HandOverRecorder() : MessageReceiver(16) {}
    bool messageRx(const Message& message) override
    {
        if (message.mId == 605)
            ++handOvers;
        return false;
    }
    int handOvers = 0;
};

// Runs the real screen on an off-screen 320 by 480 surface with the game's own content, because
// the tests read pixels and look for loaded atlases.
class HandOverScreen : public Testing::HeadlessGLTest
{
protected:
    HandOverScreen() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base set-up returns from that function but not from this one.
        // Without the check the lines below would go on to use graphics that were never set up.
        if (HasFatalFailure())
            return;
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Fatal;
        GraphicsGL::resetState();
        WidgetHelper::_clearPrototypes();
        // Matches the surface size given to the constructor, so that the layout's centre falls on
        // the pixel the drawing test reads.
        ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        // The file manager is given the address of a member, so TearDown has to remove it again
        // before the fixture is destroyed.
        FileManager::getInstancePtr()->addFileHandler(40, &mContent);
        FontManager* fonts = FontManager::getInstancePtr();
        fonts->mTextureFolder = "/Fonts/";
        fonts->addFont("normal", "/Fonts/Bleeker-42.fnt");
        Testing::resetScreenManager();
        ScreenManager::mLayerCount = 2;
        mLoaderCallback = SharedPtr<Callback>(
            new MemberCallback<Zorrit::ScreenLoader>(&mLoader, &Zorrit::ScreenLoader::screenFromName));
        ScreenManager::addScreenLoader(mLoaderCallback, Zorrit::ScreenLoader::ORDER_KEY);
    }
    void TearDown() override
    {
        // Screens go before the fonts and textures they were drawn with, and the base class comes
        // last because the clean-up above it may still need its graphics.
        Testing::resetScreenManager();
        SoundManager::teardown();
        FontManager::getInstancePtr()->removeAllFonts();
        TextureManager::getManager()->memoryWarning(true);
        FileManager::getInstancePtr()->removeFileHandler(&mContent);
        Logger::mMinimalSeverityToLog = mSavedSeverity;
        HeadlessGLTest::TearDown();
    }

    // One frame: update, then draw every layer.
    static void frame()
    {
        // A fixed step makes the frame counts repeatable: 60 frames are one second whatever the
        // machine's speed. Updating before drawing also means that a change made in an update
        // shows in the same frame.
        ScreenManager::update(1.0f / 60.0f);
        ScreenManager::draw(15);
    }

    static Zorrit::Screen_GameTransition* handOver()
    {
        // Gives null while a screen of another type is on top, so callers check it before use.
        return dynamic_cast<Zorrit::Screen_GameTransition*>(ScreenManager::peekTop());
    }

    FileManager::FH_StandardFileSystem mContent;
    Zorrit::ScreenLoader mLoader;
    SharedPtr<Callback> mLoaderCallback;
    int mSavedSeverity = 0;
};

// Leaves through the launcher, as the game does, and samples 90 frames, or 1.5 seconds. The
// expectations are placed relative to the frame where the fade ends, so they do not depend on its
// exact length.
TEST_F(HandOverScreen, UnloadsOnTheThirdUpdateAfterTheFadeAndSaysSoOnce)
{
    HandOverRecorder recorder;
    Ondrel::ZorritDemoManager launcher("ondrel-Lite.db", {});
    launcher.messageRx(Message(16, 598));

    // Per frame: whether the fade still runs after it, the screen's count,
    // and the 605s so far.
    std::vector<bool> fading;
    std::vector<int> counts;
    std::vector<int> handOvers;
    for (int i = 0; i < 90; ++i)
    {
        frame();
        Zorrit::Screen_GameTransition* screen = handOver();
        fading.push_back(ScreenManager::isTransitioning());
        counts.push_back(screen ? screen->getUpdateCount() : -1);
        handOvers.push_back(recorder.handOvers);
    }
    // The index of the first frame after which no transition runs. If the fade never ended this
    // would be 90, the vector's size, and the assertion below would stop the test. The lower bound
    // fits 0.5 s plus 0.1 s: 0.6 s is 36 frames, the last of which has index 35.
    const size_t fadeEnd = static_cast<size_t>(std::find(fading.begin(), fading.end(), false) - fading.begin());
    // 0.5 s of fade with a 0.1 s pause inside, at 60 frames a second.
    EXPECT_GE(fadeEnd, 35u);
    // The checks below read up to three frames past the end of the fade, so this keeps their
    // indexes inside the vectors.
    ASSERT_LT(fadeEnd + 4, fading.size());
    // Zero and -1 both pass, since -1 only means that the hand-over screen is not yet on top.
    for (size_t i = 0; i < fadeEnd; ++i)
        EXPECT_LE(counts[i], 0) << "frame " << i << ": no update is counted during the fade";
    // The frame in which the fade ends is not counted itself; counting starts with the one after
    // it.
    EXPECT_EQ(counts[fadeEnd + 1], 1);
    EXPECT_EQ(counts[fadeEnd + 2], 2);
    EXPECT_EQ(handOvers[fadeEnd + 2], 0);
    EXPECT_EQ(counts[fadeEnd + 3], 3) << "the third counted update unloads";
    EXPECT_EQ(handOvers[fadeEnd + 3], 1);
    EXPECT_EQ(recorder.handOvers, 1) << "once";
    // The count stops at three for the rest of the 90 frames, which is why the unload cannot come
    // round a second time.
    EXPECT_EQ(counts.back(), 3);
    ASSERT_NE(handOver(), nullptr);
    EXPECT_FALSE(handOver()->unloadRequested());
    EXPECT_FALSE(handOver()->isUnloading());
    // The main game's atlases are loaded again (an unload finds them).
    EXPECT_TRUE(TextureManager::getManager()->unloadTextureAtlas("/Textures/objects.imagelist"));
    EXPECT_TRUE(TextureManager::getManager()->unloadTextureAtlas("/Textures/particles.imagelist"));
}

// Pushes the screen directly, with and without the unload property, and watches the centre pixel
// for five frames. Both cases stop drawing at the same frame; they differ in whether 605 is sent.
TEST_F(HandOverScreen, DrawsUntilTheUnloadAndTheBackKeyDoesNothing)
{
    const struct
    {
        const char* label;
        bool unload;
        int handOvers;
    } cases[] = {{"unload", true, 1}, {"no unload asked", false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        HandOverRecorder recorder;
        PropertyList properties;
        if (c.unload)
            properties.setValueForKey("UnloadCharacters", Property(1));
        // The second case would otherwise start on top of the first one's screen and break the
        // stack count at the end.
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(Zorrit::SID_GameTransition, properties);
        ScreenManager::commitScreenChanges();
        std::vector<bool> drawn;
        for (int i = 0; i < 5; ++i)
        {
            // Cleared to black before each frame, so that a coloured centre proves this frame drew
            // something and is not left over from the one before.
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            frame();
            const Testing::PixelImage image = readSurface();
            const Testing::Rgba centre = image.at(160, 240);
            drawn.push_back(centre.r != 0 || centre.g != 0 || centre.b != 0);
            // Pressed after each frame, before and after the unload. The stack check at the end
            // would fail if any press closed the screen.
            if (handOver())
                handOver()->backKeyPressed();
        }
        // Without a transition the third update after the push unloads; the
        // layout is drawn until then, and never afterwards.
        EXPECT_EQ(drawn, (std::vector<bool>{true, true, false, false, false}));
        // Frame three is already dark because the update that unloads comes before that frame's
        // draw. Without the property no 605 goes out, although the drawing ends just the same.
        EXPECT_EQ(recorder.handOvers, c.handOvers);
        ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
        EXPECT_EQ(ScreenManager::peekTop()->mName, static_cast<unsigned int>(Zorrit::SID_GameTransition));
    }
}

} // namespace
} // namespace ZorritDemoTest
