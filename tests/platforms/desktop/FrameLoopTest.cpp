/*
 * Runs the shell's controller and application delegate frame by frame on a headless GL surface and
 * checks what each frame does, when frames run, and how control passes between menus, play, the
 * sibling game and ads. The fixture wraps the GL context, gives it to a view and builds a shell on
 * that view; a tick of the run loop then stands for one display refresh. Probe screens, the
 * present wrapper and the sound callback write into one shared journal, so comparing it with a
 * list checks the order of steps across all of them. The screen stack, settings and language are
 * static state that outlives a shell, which is why the fixture resets the screen manager before
 * each new shell.
 */
#include "AdZoneSettings.h"
#include "EAGLView.h"
#include "ShellTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"

#include "support/engine/ScreenFixtures.h"
#include "support/host/HeadlessGLTest.h"

#include "Containers/Callback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Messages/MessageReceiver.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <filesystem>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
using Kestovar::Testing::Journal;
using Kestovar::Testing::Rgba;

// Passes everything to the test's context and notes each present.
class PresentRecorder : public Host::GLContext
{
public:
    // Keeps references only, so both the wrapped context and the journal must outlive the
    // recorder.
    PresentRecorder(Host::GLContext& inner, Journal& journal) : mInner(inner), mJournal(journal) {}
    bool makeCurrent() override { return mInner.makeCurrent(); }
    bool present() override
    {
        // Noted before the call is passed on, so the journal shows the attempt whatever the inner
        // context returns.
        mJournal.push_back("present");
        return mInner.present();
    }
    int pixelWidth() const override { return mInner.pixelWidth(); }
    int pixelHeight() const override { return mInner.pixelHeight(); }
    const char* backendName() const override { return "recorder"; }

private:
    Host::GLContext& mInner;
    Journal& mJournal;
};

// A screen that notes its updates (with the step) and draws, and paints the
// top half of the screen red at depth 0 with the screen projection.
class ProbeScreen : public GameScreen
{
public:
    // The screen writes to the journal by reference and therefore must not outlive the fixture
    // that owns it.
    ProbeScreen(unsigned int name, Journal& journal) : GameScreen(name), mJournal(journal) {}
    void enter() override {}
    void exit() override {}
    // Kept whole so that a test can check which properties the shell passed along with the push.
    void loadPropertyList(const PropertyList& properties) override { mProperties = properties; }
    void update(float seconds, bool) override
    {
        mSteps.push_back(seconds);
        mJournal.push_back("update");
    }
    void draw(int layer) override
    {
        // Other layers are ignored, which keeps the journal at one draw entry for a frame however
        // many layers are drawn.
        if (layer != 0)
            return;
        GLubyte centre[4] = {};
        // GL counts rows from the bottom, so this reads the bottom left corner. The quad below
        // covers only the top half, so the corner still holds whatever was there before this draw:
        // black after a clear, or the colour a test painted.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        // Alpha is left out of the comparison. A blue corner (0, 0, 255) gives "draw", a black one
        // "draw(cleared)".
        mJournal.push_back(centre[0] == 0 && centre[1] == 0 && centre[2] == 0 ? "draw(cleared)" : "draw");
        SpriteBatch::setDefaultProjectionMatrix();
        const float w = ScreenCoord::sScreenSize.x;
        const float h = ScreenCoord::sScreenSize.y / 2.0f;
        // Four x, y, z corners in strip order. On a 320 by 480 screen h is 240, so the quad spans
        // x 0 to 320 and y 0 to 240, and y grows downwards in this projection.
        const GLfloat quad[] = {0.0f, 0.0f, 0.0f, w, 0.0f, 0.0f, 0.0f, h, 0.0f, w, h, 0.0f};
        // With texture and blending off the pixels come out as exactly 255, 0, 0, which the tests
        // compare without tolerance.
        GraphicsGL::setTextureEnabled(false);
        GraphicsGL::setBlending(false);
        GraphicsGL::enableVertexClientState();
        // With the colour array disabled, GL takes the current colour set by glColor4f for every
        // vertex.
        GraphicsGL::disableColorClientState();
        GraphicsGL::disableTextureClientState();
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        // GL reads this client memory when glDrawArrays runs, so the local array has to stay in
        // scope until then.
        glVertexPointer(3, GL_FLOAT, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    Journal& mJournal;
    // One entry for each update, including the one made during start-up, so index 0 is not the
    // first frame.
    std::vector<float> mSteps;
    PropertyList mProperties;
};

// Supplies the screens the tests push. A name it doesn't know leaves the request's screen
// untouched.
class ProbeLoader : public Callback
{
public:
    explicit ProbeLoader(Journal& journal) : mJournal(journal) {}
    void invoke(void* data) override
    {
        // The callback's argument is untyped; the cast holds only while this loader is registered
        // for screen load requests.
        auto* request = static_cast<ScreenLoadRequest*>(data);
        if (request->name == 1 || request->name == 2 || request->name == 3 || request->name == 15)
            request->screen = new ProbeScreen(request->name, mJournal);
        else if (request->name == 6)
            request->screen = new Kestovar::Testing::RecordingScreen(request->name, mPauseJournal);
    }
    Journal& mJournal;
    // The pause overlay, screen 6, gets a journal of its own so that its entries don't mix with
    // the frame order in the shared one.
    Journal mPauseJournal;
};

// Owns the chain from GL context to view to shell, where each link is handed the one before as a
// raw pointer. Construction and destruction order therefore matter.
class FrameLoopTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    // The same size as the view made in SetUp; the pixel positions in the tests rely on it.
    FrameLoopTest() : HeadlessGLTest(320, 480) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the rest would go on with no usable context.
        if (HasFatalFailure())
            return;
        GraphicsGL::resetState();
        Kestovar::Testing::resetScreenManager();
        // The wrapper sits between the view and the real context, so the view's presents pass
        // through the journal.
        mContext = std::make_unique<PresentRecorder>(context(), mJournal);
        mView = std::make_unique<EAGLView>(320.0f, 480.0f, 1.0f);
        mView->setContext(mContext.get());
        makeShell("phone");
    }

    void TearDown() override
    {
        // Reverse order of construction: the shell holds a pointer to the view and the view one to
        // the recorder. The GL context behind them goes last, in the base class.
        mShell.reset();
        mView.reset();
        mContext.reset();
        HeadlessGLTest::TearDown();
    }

    // SetUp has already built a plain phone shell. A test that needs another device or a changed
    // context calls this again, and the new shell replaces the old one.
    void makeShell(const char* device, const std::function<void(ShellContext&)>& configure = {})
    {
        // Plain assignment would build the new shell before destroying the old one, leaving two
        // alive at once. Resetting first also lets the old shell go before the screen manager it
        // uses is reset.
        mShell.reset();
        Kestovar::Testing::resetScreenManager();
        mShell = std::make_unique<ShellHarness>(device, mView.get(), configure);
        mLoader = new ProbeLoader(mJournal);
        // The shared pointer takes ownership. The loader has to be registered before start(),
        // because start-up already pushes the title screen and needs someone to make it.
        ScreenManager::addScreenLoader(SharedPtr<Callback>(mLoader), 50);
        mShell->controller->soundUpdate = [this](float seconds) {
            mJournal.push_back("sound");
            mSoundSteps.push_back(seconds);
        };
        mShell->start();
        // One above the highest severity named here, so even fatal messages fall below the
        // threshold.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
    }

    // The cast is unchecked, so call this only while a probe screen is on top. With the pause
    // overlay there, use peekTop() instead. An empty stack gives null.
    ProbeScreen* top() { return static_cast<ProbeScreen*>(ScreenManager::peekTop()); }

    // Shared by the recorder, the probes and the sound callback; tests clear it to drop what
    // start-up wrote.
    Journal mJournal;
    std::vector<float> mSoundSteps;
    std::unique_ptr<PresentRecorder> mContext;
    std::unique_ptr<EAGLView> mView;
    std::unique_ptr<ShellHarness> mShell;
    // Observes only; the pointer registered with the screen manager owns the loader.
    ProbeLoader* mLoader = nullptr;
};

// Times are in nanoseconds and the result in seconds. A previous time of 0 means no earlier frame.
// A gap of 200000000 ns is 0.2 s and is cut to 0.0667, while 16666667 ns passes through as 0.0167.
TEST(FrameSecondsTest, ElapsedTimeIsCappedAtAFifteenthAndTheFirstFrameGetsTheCap)
{
    struct Case
    {
        uint64_t now;
        uint64_t previous;
        float expected;
    };
    const Case cases[] = {
        {5000000000ull, 0, 0.06666667f},              // no frame before
        {1016666667ull, 1000000000ull, 0.016666667f}, // one refresh
        {1200000000ull, 1000000000ull, 0.06666667f},  // a stall
        {1000000000ull, 1000000000ull, 0.0f},         // the same instant
        {1066666670ull, 1000000000ull, 0.06666667f},  // just over the cap
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.now - c.previous);
        EXPECT_FLOAT_EQ(OndrelViewController::frameSeconds(c.now, c.previous), c.expected);
    }
}

// The sequence is checked over two frames, since the first has no frame before it and takes its
// step from another rule than the second.
TEST_F(FrameLoopTest, StartUpPushesTheTitleScreenThenFramesUpdateClearDrawSoundAndPresentInOrder)
{
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, 3u) << "start-up pushes the title screen";
    mJournal.clear();

    mShell->runLoop.tick();
    mShell->runLoop.tick();
    EXPECT_EQ(mJournal,
              (Journal{"update", "draw(cleared)", "sound", "present", "update", "draw(cleared)", "sound", "present"}));
    for (GLenum state : {GL_DITHER, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_FOG, GL_DEPTH_TEST, GL_CULL_FACE})
        EXPECT_FALSE(glIsEnabled(state)) << state;

    // Start-up's own update ran with 0; the first frame gets the cap, the
    // next one step of the clock.
    ASSERT_EQ(top()->mSteps.size(), 3u);
    EXPECT_FLOAT_EQ(top()->mSteps[0], 0.0f);
    EXPECT_FLOAT_EQ(top()->mSteps[1], 0.06666667f);
    // The clock counts whole nanoseconds, so its step is not exactly a sixtieth and needs a small
    // tolerance.
    EXPECT_NEAR(top()->mSteps[2], 1.0f / 60.0f, 1e-6f);
    // Sound gets the very steps the screens got. The start-up update has no sound step, so the
    // comparison begins at index 1.
    EXPECT_EQ(mSoundSteps, (std::vector<float>{top()->mSteps[1], top()->mSteps[2]}));
}

// The command line's screen waits for the title menu's boot (message 41),
// then comes over the menu with its properties, once.
TEST_F(FrameLoopTest, TheCommandLineScreenComesOverTheTitleOnceTheMenuHasLoaded)
{
    makeShell("phone", [](ShellContext& context) {
        context.startScreen = 15;
        context.startScreenProperties = {{"PuppetShowFile", "/PuppetShows/a.ps"}, {"PackIndex", "-1"}};
    });
    // Two frames without the boot message must leave the wish waiting.
    mShell->runLoop.tick();
    mShell->runLoop.tick();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->mName, 3u) << "the menu is still booting";

    // The probe in the title's place never sends this message, so the test broadcasts it. The next
    // frame then pushes the screen.
    BroadcastManager::getInstancePtr()->messageTx(Message(16, 41));
    mShell->runLoop.tick();
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 2u);
    EXPECT_EQ(top()->mName, 15u);
    EXPECT_EQ(top()->mProperties["PuppetShowFile"].asString(), "/PuppetShows/a.ps");
    EXPECT_EQ(top()->mProperties["PackIndex"].asInt(), -1) << "text values read as the screen's keys need";

    // With the screen gone, three more frames show that the wish was used up and isn't repeated.
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
    for (int i = 0; i < 3; ++i)
        mShell->runLoop.tick();
    EXPECT_EQ(top()->mName, 3u) << "pushed once in a run";
}

// The probe paints rows 0 to 239 red and leaves the rest to the black clear, so an upside-down
// capture would swap the expected colours.
TEST_F(FrameLoopTest, DrawingsAtDepthZeroShowAndTheCaptureRunsTopDown)
{
    mShell->runLoop.tick();
    const ScreenImage image = mShell->controller->getUIImageFromScreen();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 480);
    auto pixel = [&](int x, int y) {
        // Four bytes a pixel, rows without padding. Pixel (300, 200) starts at (200 * 320 + 300) *
        // 4 = 257200.
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(10, 0), (Rgba{255, 0, 0, 255})) << "the image's first row is the screen's top";
    EXPECT_EQ(pixel(300, 200), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(10, 479), (Rgba{0, 0, 0, 255}));

    mShell->controller->captureScreenShot();
    ASSERT_NE(mShell->controller->getCurScreenShot(), nullptr);
    mShell->controller->didReceiveMemoryWarning();
    EXPECT_EQ(mShell->controller->getCurScreenShot(), nullptr) << "a memory warning drops the capture";
}

// A frame left unfilled runs as any other, update, draw calls, sound and
// present, but neither its clear nor its drawing reaches a pixel.
TEST_F(FrameLoopTest, AnUnfilledFrameRunsWholeAndLeavesThePixelsAsTheyWere)
{
    std::vector<uint64_t> asked;
    // Asks for odd frames only. As the count starts even, the first tick is unfilled and the
    // second filled.
    mShell->controller->fillsFrame = [&](uint64_t frame) {
        asked.push_back(frame);
        return frame % 2 == 1;
    };
    const uint64_t first = mShell->controller->framesDrawn();
    ASSERT_EQ(first % 2, 0u);
    // Blue is neither the frame's clear colour nor the probe's red, so any write to the pixels
    // shows up.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mJournal.clear();

    auto pixel = [](int x, int y) {
        Rgba p;
        // Rows count from the bottom here, unlike in the captured image: y 470 lies in the red top
        // half, y 10 in the half only the clear touches. The four bytes go straight into the Rgba.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
        return p;
    };
    mShell->runLoop.tick();
    EXPECT_EQ(mJournal, (Journal{"update", "draw", "sound", "present"})) << "the probe found the blue, not a clear";
    EXPECT_EQ(pixel(10, 470), (Rgba{0, 0, 255, 255})) << "the red half is not drawn";
    EXPECT_EQ(pixel(10, 10), (Rgba{0, 0, 255, 255})) << "nor the clear";
    // A scissor left on would also cut the clear and drawing of the next filled frame.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    mShell->runLoop.tick();
    EXPECT_EQ(pixel(10, 470), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(10, 10), (Rgba{0, 0, 0, 255}));
    // The question comes once a frame, with the number of frames drawn before it.
    EXPECT_EQ(asked, (std::vector<uint64_t>{first, first + 1}));
}

// The link count tells a restart from a second link: two links would draw each frame twice.
TEST_F(FrameLoopTest, TheDisplayLinkRunsAtTheFrameIntervalAndOnlyAfterStartUp)
{
    OndrelViewController& controller = *mShell->controller;
    EXPECT_TRUE(controller.isAnimating());
    controller.startAnimation();
    EXPECT_EQ(mShell->runLoop.linkCount(), 1u) << "a second start changes nothing";

    // Values below 1 are not taken over, and the interval stays 1.
    controller.setAnimationFrameInterval(0);
    controller.setAnimationFrameInterval(-3);
    EXPECT_EQ(controller.animationFrameInterval(), 1);
    // Changing the interval while running must keep the animation going on a single link. At
    // interval 2, the six ticks below draw three frames.
    controller.setAnimationFrameInterval(2);
    EXPECT_TRUE(controller.isAnimating());
    EXPECT_EQ(mShell->runLoop.linkCount(), 1u);
    const uint64_t before = controller.framesDrawn();
    for (int i = 0; i < 6; ++i)
        mShell->runLoop.tick();
    EXPECT_EQ(controller.framesDrawn() - before, 3u);

    controller.stopAnimation();
    mShell->runLoop.tick();
    mShell->runLoop.tick();
    EXPECT_EQ(controller.framesDrawn() - before, 3u);
    EXPECT_EQ(mShell->runLoop.linkCount(), 0u);

    // A controller whose view has not appeared yet does not start.
    ShellContext context = mShell->controller->context();
    OndrelViewController fresh(context, nullptr);
    fresh.startAnimation();
    EXPECT_FALSE(fresh.isAnimating());
}

TEST_F(FrameLoopTest, LowMemoryDevicesRunAtEverySecondRefresh)
{
    struct Case
    {
        const char* device;
        int interval;
        int targetFramerate;
    };
    for (const Case& c : {Case{"player-2g", 2, 0}, Case{"phone", 1, 1}, Case{"phone-1g", 2, 0}})
    {
        SCOPED_TRACE(c.device);
        // Set afresh for each device, as the setting is static and a low memory device turns it to
        // 0.
        GameSettings::TargetFramerate = 1;
        makeShell(c.device);
        EXPECT_EQ(mShell->controller->animationFrameInterval(), c.interval);
        EXPECT_EQ(GameSettings::TargetFramerate, c.targetFramerate);
        const uint64_t before = mShell->controller->framesDrawn();
        for (int i = 0; i < 4; ++i)
            mShell->runLoop.tick();
        // Four refreshes give four frames at interval 1 and two at interval 2.
        EXPECT_EQ(mShell->controller->framesDrawn() - before, static_cast<uint64_t>(4 / c.interval));
    }
}

// The delegate calls follow the platform's order: resign active, enter background, enter
// foreground, become active.
TEST_F(FrameLoopTest, BackgroundPausesPlayStopsFramesAndForegroundBringsThemBack)
{
    OndrelAppDelegate& delegate = *mShell->delegate;
    OndrelViewController& controller = *mShell->controller;

    // On a menu, leaving pushes nothing.
    delegate.applicationWillResignActive();
    delegate.applicationDidEnterBackground();
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_TRUE(controller.headingToBG());
    // No frame runs in the background, so the test updates the manager itself; a screen pushed on
    // leaving would now show on the stack.
    ScreenManager::update(0.0f);
    EXPECT_EQ(ScreenManager::mScreenStack.size(), 1u);
    const uint64_t frames = controller.framesDrawn();
    mShell->runLoop.tick();
    EXPECT_EQ(controller.framesDrawn(), frames);
    delegate.applicationWillEnterForeground();
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(controller.isAnimating());
    EXPECT_FALSE(controller.headingToBG());
    mShell->runLoop.tick();
    EXPECT_EQ(controller.framesDrawn(), frames + 1);

    // During play, leaving pauses the game at once.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(1);
    ScreenManager::commitScreenChanges();
    mShell->runLoop.tick();
    ASSERT_EQ(ScreenManager::peekTop()->mName, 1u);
    delegate.applicationWillResignActive();
    // Brings the pushed overlay onto the stack without a frame. The overlay is not a probe, so the
    // checks use peekTop() rather than top().
    ScreenManager::update(0.0f);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 2u);
    EXPECT_EQ(ScreenManager::peekTop()->mName, 6u) << "the pause overlay";
}

// This shell's context is given no launcher factory, so the request has nothing to start and the
// controller returns to the title by itself.
TEST_F(FrameLoopTest, AHandOverToTheAbsentSiblingGameComesBackToTheTitleOnTheNextFrame)
{
    // The hand-over screen (a stand-in here) asks for the sibling game.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(1);
    ScreenManager::commitScreenChanges();
    mShell->runLoop.tick();
    ASSERT_EQ(ScreenManager::peekTop()->mName, 1u);
    Kestovar::Message request(16, MID_RequestZorritGame);
    // The message goes straight to the controller. It reports it as handled but leaves the screen
    // change to the next frame.
    EXPECT_TRUE(mShell->controller->messageRx(request));
    EXPECT_EQ(ScreenManager::peekTop()->mName, 1u) << "nothing changes during the frame that asked";

    mShell->runLoop.tick();
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
    EXPECT_EQ(ScreenManager::peekTop()->mName, 3u);
    EXPECT_EQ(top()->mProperties["ReturningFromZorritGame"].asInt(), 1);
    EXPECT_NE(mShell->controller->messageForwarder(), nullptr);
    EXPECT_FALSE(mShell->controller->zorritGameActive());
    mShell->runLoop.tick();
    EXPECT_EQ(ScreenManager::peekTop()->mName, 3u) << "and stays there";
}

// A stand-in for the sibling game's launcher: it notes the calls it gets,
// registers a forwarder of its own while the sibling game runs (which takes
// every message, as the sibling game's does) and, like the real one, calls
// the host back from inside its stop and goes on afterwards.
struct LauncherLog
{
    // The log lives outside the launcher so that the test can still read it after the launcher's
    // destruction.
    Journal calls;
    int made = 0;
    int released = 0;
};

// No call here registers or removes it, so making and destroying the object has to do that. It
// exists from load to stop.
class SiblingForwarder : public MessageReceiver
{
public:
    explicit SiblingForwarder(Journal& calls) : MessageReceiver(63), mCalls(calls) {}
    bool messageRx(const Message& message) override
    {
        mCalls.push_back("sibling got " + std::to_string(message.getId()));
        return true;
    }
    Journal& mCalls;
};

class FakeLauncher : public ZorritLauncher
{
public:
    FakeLauncher(LauncherLog& log, const std::string& database) : mLog(log)
    {
        ++mLog.made;
        // Only the file name is logged, as the folder differs from run to run.
        mLog.calls.push_back("create " + std::filesystem::path(database).filename().string());
    }
    ~FakeLauncher() override { ++mLog.released; }
    void setDelegate(ZorritDemoAppDelegate* delegate) override
    {
        mDelegate = delegate;
        mLog.calls.push_back("delegate");
    }
    void setKestovarLanguage(Language language) override
    {
        mLog.calls.push_back("language " + std::to_string(static_cast<int>(language)));
    }
    void updateAudioPreferences(bool soundOn, bool musicOn) override
    {
        // A bool prints as 1 or 0, so sound on and music off reads "audio 1 0".
        mLog.calls.push_back("audio " + std::to_string(soundOn) + " " + std::to_string(musicOn));
    }
    void loadZorritGame() override
    {
        mForwarder = std::make_unique<SiblingForwarder>(mLog.calls);
        // The sibling game has a language setting of its own.
        TextManager::mCurrentLanguage = GERMAN;
        mLog.calls.push_back("load");
    }
    // The forwarder goes before the host is called back, so the host can put its own in place
    // without both being registered. The last line still uses a member, so the host must not
    // destroy the launcher inside the callback; "0 released" proves that it didn't. A delegate
    // must have been set.
    void stopGame() override
    {
        mForwarder.reset();
        mLog.calls.push_back("stop");
        mDelegate->unloadZorritGame();
        // Still running after the host took over.
        mLog.calls.push_back("stopped, " + std::to_string(mLog.released) + " released");
    }
    void suspended() override { mLog.calls.push_back("suspended"); }

private:
    LauncherLog& mLog;
    ZorritDemoAppDelegate* mDelegate = nullptr;
    std::unique_ptr<SiblingForwarder> mForwarder;
};

TEST_F(FrameLoopTest, TheSiblingGameTakesOverAndHandsBackToTheTitleWithTheMainGameRestored)
{
    LauncherLog log;
    FakeLauncher* launcher = nullptr;
    // The factory keeps references to this test's log and pointer, so the shell has to be gone
    // before they are; the reset at the end of the test sees to it.
    makeShell("phone", [&](ShellContext& context) {
        context.launcherFactory = [&](const std::string& database) {
            auto made = std::make_unique<FakeLauncher>(log, database);
            launcher = made.get();
            return made;
        };
    });
    MessageRecorder recorder;
    // Differs from the German the launcher sets, so a language that wasn't restored would show.
    // Sound and music differ too, which would reveal swapped arguments.
    TextManager::mCurrentLanguage = FRENCH_NTSC;
    GameSettings::soundOn = true;
    GameSettings::musicOn = false;
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(1);
    ScreenManager::commitScreenChanges();
    mShell->runLoop.tick();
    // The sibling game is asked for from the title, whose boot has made the
    // notification overlay with its notifications.
    NotificationSingleton* overlay = NotificationSingleton::getInstancePtr();
    overlay->installCallbacks();
    overlay->registerStandardNotifications();
    // Counted after the overlay has registered its callbacks, so the later comparison sees only
    // what the hand-over changed.
    const size_t receivers = BroadcastManager::getInstancePtr()->getReceiverCount();

    // The hand-over screen's request, delivered as any broadcast: the main
    // game's forwarder leaves and the sibling game's joins during it.
    BroadcastManager::getInstancePtr()->messageTx(Message(16, MID_RequestZorritGame));
    EXPECT_EQ(log.calls, (Journal{"create ondrel-Lite.db", "delegate", "audio 1 0", "language 2", "load"}));
    EXPECT_TRUE(mShell->controller->zorritGameActive());
    EXPECT_EQ(mShell->controller->messageForwarder(), nullptr);
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(mShell->controller->zorritGameManager(), launcher);

    // No main-game dispatcher while the sibling game runs: the availability
    // question goes to the sibling game, and no answer comes.
    log.calls.clear();
    recorder.messages.clear();
    BroadcastManager::getInstancePtr()->messageTx(Message(16, MID_CloudAvailableQuery));
    EXPECT_EQ(log.calls, (Journal{"sibling got 93"}));
    EXPECT_EQ(recorder.count(MID_CloudAvailable), 0);

    // The controller's suspension reaches the launcher.
    log.calls.clear();
    mShell->delegate->applicationWillResignActive();
    // Becoming active again adds no entry; only the suspension is passed on.
    mShell->delegate->applicationDidBecomeActive();
    EXPECT_EQ(log.calls, (Journal{"suspended"}));

    // The sibling game ends: the launcher stops and the main game is back,
    // in the player's language, on the title alone.
    log.calls.clear();
    launcher->stopGame();
    EXPECT_EQ(log.calls, (Journal{"stop", "stopped, 0 released"}));
    EXPECT_FALSE(mShell->controller->zorritGameActive());
    EXPECT_NE(mShell->controller->messageForwarder(), nullptr);
    EXPECT_EQ(mShell->controller->zorritGameManager(), launcher) << "one launcher for the whole run";
    EXPECT_EQ(TextManager::mCurrentLanguage, FRENCH_NTSC);
    EXPECT_EQ(BroadcastManager::getInstancePtr()->getReceiverCount(), receivers) << "one main forwarder again";
    mShell->runLoop.tick();
    EXPECT_EQ(log.released, 0);
    ASSERT_EQ(ScreenManager::mScreenStack.size(), 1u);
    EXPECT_EQ(top()->mName, 3u);
    EXPECT_EQ(top()->mProperties["ReturningFromZorritGame"].asInt(), 1);

    recorder.messages.clear();
    BroadcastManager::getInstancePtr()->messageTx(Message(16, MID_CloudAvailableQuery));
    // Exactly one answer: none would mean the main dispatcher is missing, two that it was
    // registered twice.
    EXPECT_EQ(recorder.count(MID_CloudAvailable), 1);

    // The next visit uses the same launcher.
    log.calls.clear();
    BroadcastManager::getInstancePtr()->messageTx(Message(16, MID_RequestZorritGame));
    EXPECT_EQ(log.made, 1);
    // No "create" or "delegate" entry this time, but audio and language are sent again because
    // they may have changed since.
    EXPECT_EQ(log.calls, (Journal{"audio 1 0", "language 2", "load"}));
    EXPECT_TRUE(mShell->controller->zorritGameActive());
    launcher->stopGame();
    // The language is static and would otherwise carry over into later tests.
    TextManager::mCurrentLanguage = ENGLISH_NTSC;
    // The launchers note their release in this test's log.
    mShell.reset();
}

TEST_F(FrameLoopTest, AnAdWishWaitsUntilTheNotificationOverlayIsIdle)
{
    mShell->services->reachability.setStatus(Host::Reachability::ReachableViaLocalNetwork);
    int busyFrames = 2;
    // The count is compared before it drops: 2 and 1 answer busy, 0 answers idle. The request
    // therefore goes out on the third tick, and the fourth shows that it isn't repeated.
    mShell->controller->notificationOverlayIdle = [&] { return busyFrames-- <= 0; };
    const size_t before = mShell->services->ads.requests().size();
    mShell->controller->handleShowAdMsg(5);
    mShell->runLoop.tick();
    mShell->runLoop.tick();
    EXPECT_EQ(mShell->services->ads.requests().size(), before);
    mShell->runLoop.tick();
    mShell->runLoop.tick();
    ASSERT_EQ(mShell->services->ads.requests().size(), before + 1) << "shown once";
    EXPECT_EQ(mShell->services->ads.requests().back().zone, adZonesFromSettings(mShell->services->settings).fallback);
    // The ad client's answer: the banner is there.
    mShell->services->queue.drain();

    // Coming back on the play screen shows no ad; on a menu the ad client is
    // asked again only when the menu has a zone of its own.
    struct Case
    {
        unsigned int screen;
        bool ad;
    };
    for (const Case& c : {Case{1, false}, Case{3, false}, Case{2, true}})
    {
        SCOPED_TRACE(c.screen);
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(c.screen);
        ScreenManager::commitScreenChanges();
        ScreenManager::update(0.0f);
        // Taken after the screen change, so the difference comes from regainedForeground() alone.
        const size_t count = mShell->services->ads.requests().size();
        mShell->controller->regainedForeground();
        EXPECT_EQ(mShell->services->ads.requests().size(), count + (c.ad ? 1 : 0));
    }
}

} // namespace
} // namespace Ondrel::Testing
