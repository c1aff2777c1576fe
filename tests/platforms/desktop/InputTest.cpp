/*
 * Follows input from its sources to the game: SDL events become touches, tilts and keys in view
 * points, touches and tilts travel on to the screens, and window events pause, resume or quit.
 * Script lines become the same InputEvents and are written back as text. The expected events are
 * built by the small helpers below, so a test reads as pairs of raw event and result. The screen
 * manager, the screen size and SDL's event queue are shared by the whole process, so the tests
 * that use them reset, restore or close them.
 */
#include "CommandLine.h"
#include "EAGLView.h"
#include "InputDriver.h"
#include "InputMapper.h"
#include "InputScript.h"
#include "ShellTestSupport.h"

#include "support/engine/ScreenFixtures.h"
#include "support/host/TempFolder.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Ondrel::Testing
{
namespace
{

using namespace Kestovar;
using Kestovar::Testing::Journal;

// Sets position and finger only; the frame keeps its default, and a test that expects another
// frame sets it on the result.
InputEvent touch(InputEvent::Kind kind, int finger, float x, float y)
{
    InputEvent event;
    event.kind = kind;
    event.finger = finger;
    event.x = x;
    event.y = y;
    return event;
}

// The empty braces zero the whole event, so fields not named here are 0. which tells a real mouse
// from SDL_TOUCH_MOUSEID, the id SDL gives to mouse events it makes from touches.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The state claims a held left button every time, even for the motion after a release. The mapper
// must therefore go by the button events it has seen to report nothing there.
SDL_Event mouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = SDL_BUTTON_LMASK;
    return event;
}

// Only the key code is filled in. The event's modifier field stays 0, so for Ctrl the mapper has
// just the key's own down and up to go by.
SDL_Event key(Uint32 type, SDL_Keycode code)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    return event;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels: 0.25, 0.75 is
// point 80, 360 in a view of 320 x 480.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// A 320 x 480 point view in a window of twice as many pixels.
class InputMapperTest : public ::testing::Test
{
protected:
    // The window size must be set before any mouse event is mapped: pixel 330, 500 becomes point
    // 330 * 320 / 640 = 165 and 500 * 480 / 960 = 250.
    void SetUp() override { mMapper.setWindowSize(640, 960); }
    InputMapper mMapper{320.0f, 480.0f};
};

TEST_F(InputMapperTest, TheMouseIsOneFingerInViewPoints)
{
    EXPECT_EQ(mMapper.map(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 480)),
              std::vector<InputEvent>{touch(InputEvent::Down, 1, 160, 240)});
    EXPECT_EQ(mMapper.map(mouseMotion(330, 500)), std::vector<InputEvent>{touch(InputEvent::Move, 1, 165, 250)});
    EXPECT_EQ(mMapper.map(mouseButton(SDL_MOUSEBUTTONUP, 0, 0)),
              std::vector<InputEvent>{touch(InputEvent::Up, 1, 0, 0)});
    EXPECT_TRUE(mMapper.map(mouseMotion(10, 10)).empty()) << "no finger while the button is up";
    EXPECT_TRUE(mMapper.map(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID)).empty())
        << "mouse events made from touches are not a second finger";
}

TEST_F(InputMapperTest, CtrlWithTheMouseMirrorsASecondFingerThroughTheCentre)
{
    // Ctrl alone touches nothing; it matters only together with the mouse button.
    EXPECT_TRUE(mMapper.map(key(SDL_KEYDOWN, SDLK_LCTRL)).empty());
    // The mouse lands on 100, 150 and the second finger opposite it: 320 - 100 = 220 and 480 - 150
    // = 330. Finger 1 comes first in the list.
    EXPECT_EQ(mMapper.map(mouseButton(SDL_MOUSEBUTTONDOWN, 200, 300)),
              (std::vector<InputEvent>{touch(InputEvent::Down, 1, 100, 150), touch(InputEvent::Down, 2, 220, 330)}));
    EXPECT_EQ(mMapper.map(mouseMotion(100, 100)),
              (std::vector<InputEvent>{touch(InputEvent::Move, 1, 50, 50), touch(InputEvent::Move, 2, 270, 430)}));
    EXPECT_EQ(mMapper.map(key(SDL_KEYUP, SDLK_LCTRL)), std::vector<InputEvent>{touch(InputEvent::Up, 2, 270, 430)})
        << "releasing Ctrl lifts the mirrored finger, the mouse stays down";
    // A key event carries no position, so the mapper has to remember the mouse at 50, 50 to put
    // the second finger back at 270, 430. Either Ctrl key will do.
    EXPECT_EQ(mMapper.map(key(SDL_KEYDOWN, SDLK_RCTRL)), std::vector<InputEvent>{touch(InputEvent::Down, 2, 270, 430)});
    // Ctrl is still held here, so one button release must lift both fingers; otherwise finger 2
    // would stay down for good.
    EXPECT_EQ(mMapper.map(mouseButton(SDL_MOUSEBUTTONUP, 100, 100)),
              (std::vector<InputEvent>{touch(InputEvent::Up, 1, 50, 50), touch(InputEvent::Up, 2, 270, 430)}));
}

TEST_F(InputMapperTest, TouchFingersGetSmallIdsKeptFromDownToUp)
{
    // SDL's finger ids are large and arbitrary.
    const SDL_FingerID a = 0x7f001234, b = 42, c = -9;
    EXPECT_EQ(mMapper.map(finger(SDL_FINGERDOWN, a, 0.5f, 0.5f)),
              std::vector<InputEvent>{touch(InputEvent::Down, 1, 160, 240)});
    EXPECT_EQ(mMapper.map(finger(SDL_FINGERDOWN, b, 0.25f, 0.75f)),
              std::vector<InputEvent>{touch(InputEvent::Down, 2, 80, 360)});
    EXPECT_EQ(mMapper.map(finger(SDL_FINGERMOTION, a, 0.0f, 1.0f)),
              std::vector<InputEvent>{touch(InputEvent::Move, 1, 0, 480)});
    EXPECT_EQ(mMapper.map(finger(SDL_FINGERUP, a, 0.0f, 1.0f)),
              std::vector<InputEvent>{touch(InputEvent::Up, 1, 0, 480)});
    // c gets 1, the lowest number free, while b, still down, keeps 2.
    EXPECT_EQ(mMapper.map(finger(SDL_FINGERDOWN, c, 1.0f, 0.0f)),
              std::vector<InputEvent>{touch(InputEvent::Down, 1, 320, 0)})
        << "a lifted finger's id is free again";
    EXPECT_EQ(mMapper.map(finger(SDL_FINGERMOTION, b, 0.5f, 0.5f)),
              std::vector<InputEvent>{touch(InputEvent::Move, 2, 160, 240)});
    // a was lifted above and its number 1 now belongs to c. Answering this stray event with an up
    // for 1 would lift the wrong finger.
    EXPECT_TRUE(mMapper.map(finger(SDL_FINGERUP, a, 0.0f, 0.0f)).empty()) << "an unknown finger is ignored";
}

TEST_F(InputMapperTest, ArrowsAndTheStickTiltAroundTheRestingReading)
{
    // At rest gravity points straight down the screen: x 0, y -1, z 0.
    EXPECT_EQ(mMapper.tilt(), (Tilt{0.0f, -1.0f, 0.0f}));
    std::vector<InputEvent> right = mMapper.map(key(SDL_KEYDOWN, SDLK_RIGHT));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].kind, InputEvent::Tilt);
    // One arrow turns gravity by 30 degrees: x is sin 30 = 0.5 and y is -cos 30 = -0.866. z takes
    // no part.
    EXPECT_NEAR(right[0].x, 0.5f, 1e-6f);
    EXPECT_NEAR(right[0].y, -0.8660254f, 1e-6f);
    EXPECT_EQ(right[0].z, 0.0f);
    std::vector<InputEvent> both = mMapper.map(key(SDL_KEYDOWN, SDLK_LEFT));
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(mMapper.tilt(), (Tilt{0.0f, -1.0f, 0.0f})) << "left and right together cancel";
    // The left key is already down, as with a key that repeats while held, so the reading stays
    // the same.
    EXPECT_TRUE(mMapper.map(key(SDL_KEYDOWN, SDLK_LEFT)).empty()) << "no change, no event";
    // Both arrows are let go so that the stick readings below start from rest.
    mMapper.map(key(SDL_KEYUP, SDLK_LEFT));
    mMapper.map(key(SDL_KEYUP, SDLK_RIGHT));

    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // Full left: x is -sin 60 = -0.866, twice the angle of an arrow key.
    stick.caxis.value = -32767;
    ASSERT_EQ(mMapper.map(stick).size(), 1u);
    EXPECT_NEAR(mMapper.tilt().x, -0.8660254f, 1e-6f) << "a full stick turns gravity 60 degrees";
    // About 9 percent of the full 32767. The comparison after it is exact, so the dead zone must
    // give the resting reading itself and not a tiny tilt.
    stick.caxis.value = 3000;
    mMapper.map(stick);
    EXPECT_EQ(mMapper.tilt(), (Tilt{0.0f, -1.0f, 0.0f})) << "inside the dead zone the device rests";

    std::vector<InputEvent> back = mMapper.map(key(SDL_KEYDOWN, SDLK_ESCAPE));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].kind, InputEvent::BackKey);
}

// Touches reach the screens in screen points, through the screen manager.
TEST(EAGLViewTest, TouchesReachTheScreensInScreenPoints)
{
    Kestovar::Testing::resetScreenManager();
    Journal journal;
    auto* loader = new Kestovar::Testing::RecordingScreenLoader(journal, {1});
    // Set before the screen is pushed, so that the screen notes touch positions from its creation
    // on.
    loader->onCreate = [](Kestovar::Testing::RecordingScreen& screen) { screen.mRecordTouchPositions = true; };
    ScreenManager::addScreenLoader(SharedPtr<Callback>(loader), 50);
    ScreenManager::pushScreen(1);
    ScreenManager::update(0.0f);
    // The screen size is a static that other tests read too, so it is kept here and put back at
    // the end. For this test it equals the view's size, which makes view points and screen points
    // the same numbers.
    const Vector2 savedScreen = ScreenCoord::sScreenSize;
    ScreenCoord::sScreenSize = Vector2(320.0f, 480.0f);
    // Drops what pushing the screen wrote, so the journal compared below holds touches only.
    journal.clear();

    EAGLView view(320.0f, 480.0f, 2.0f);
    EAGLView::Touch centre;
    centre.id = 7;
    centre.x = 160.0f;
    centre.y = 240.0f;
    view.touchesBegan({centre});
    EAGLView::Touch moved = centre;
    moved.x = 32.0f;
    moved.y = 48.0f;
    moved.previousX = 160.0f;
    moved.previousY = 240.0f;
    view.touchesMoved({moved});
    view.touchesCancelled({moved});
    // An empty list must add nothing: the journal has three entries for four calls. The id 7 goes
    // through unchanged.
    view.touchesEnded({});
    EXPECT_EQ(journal, (Journal{"A:down7@160,240", "A:moved7@32,48<160,240", "A:up7@32,48"}))
        << "a cancelled touch ends like a lifted one";

    ScreenCoord::sScreenSize = savedScreen;
    Kestovar::Testing::resetScreenManager();
}

// The window's events as a frame table: only a window the player cannot see
// (hidden or minimised) sends the game to the background; the keyboard focus
// going elsewhere, or never coming, leaves it running.
TEST(InputDriverTest, OnlyAHiddenOrMinimisedWindowSendsTheGameToTheBackground)
{
    // Only SDL's event queue is needed; the window events are pushed by hand and no window is
    // opened.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EAGLView view(320.0f, 480.0f, 1.0f);
    InputDriver input(view);
    std::string calls;
    input.enterBackground = [&] { calls += "B"; };
    input.enterForeground = [&] { calls += "F"; };
    InputMapper mapper(320.0f, 480.0f);
    struct Step
    {
        SDL_WindowEventID event;
        bool background;   // afterwards
        const char* calls; // the life cycle's calls it makes
    };
    // Hidden and minimised are kept apart, and the game comes back only when neither holds. After
    // minimised and then hidden, shown clears just the second, so the game stays in the background
    // until restored sends the F. Becoming hidden while already minimised makes no second B.
    const Step steps[] = {
        {SDL_WINDOWEVENT_SHOWN, false, ""},        {SDL_WINDOWEVENT_FOCUS_LOST, false, ""},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false, ""}, {SDL_WINDOWEVENT_FOCUS_LOST, false, ""},
        {SDL_WINDOWEVENT_HIDDEN, true, "B"},       {SDL_WINDOWEVENT_FOCUS_GAINED, true, ""},
        {SDL_WINDOWEVENT_SHOWN, false, "F"},       {SDL_WINDOWEVENT_MINIMIZED, true, "B"},
        {SDL_WINDOWEVENT_HIDDEN, true, ""},        {SDL_WINDOWEVENT_SHOWN, true, ""},
        {SDL_WINDOWEVENT_RESTORED, false, "F"},    {SDL_WINDOWEVENT_EXPOSED, false, ""},
    };
    uint64_t frame = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE("window event " + std::to_string(step.event));
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(step.event);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        // Cleared before each poll, so that an extra call in one step cannot be taken for the next
        // step's.
        calls.clear();
        input.pollWindow(mapper, frame++);
        EXPECT_EQ(input.inBackground(), step.background);
        EXPECT_EQ(calls, step.calls);
        EXPECT_FALSE(input.quitRequested());
    }
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    input.pollWindow(mapper, frame);
    EXPECT_TRUE(input.quitRequested());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(TiltTest, UpsideDownTurnsTiltXAroundOnTabletsOnly)
{
    struct Case
    {
        const char* device;
        bool upsideDown;
        float x;
    };
    for (const Case& c : {Case{"tablet", true, -0.25f}, Case{"phone", false, 0.25f}})
    {
        SCOPED_TRACE(c.device);
        // Both rounds use the same static screen manager, so each starts by emptying what the one
        // before left there.
        Kestovar::Testing::resetScreenManager();
        Journal journal;
        ShellHarness shell(c.device);
        shell.start();
        struct TiltScreen : GameScreen
        {
            TiltScreen() : GameScreen(1) {}
            void enter() override {}
            void exit() override {}
            void update(float, bool) override {}
            void draw(int) override {}
            void accelerometerChanged(float x, float y, float z) override { reading = {x, y, z}; }
            std::vector<float> reading;
        };
        auto* screen = new TiltScreen;
        // Put straight on the stack, so that no loader has to know this screen.
        ScreenManager::mScreenStack.push_back(screen);

        shell.controller->setInterfaceOrientation(UIInterfaceOrientationPortraitUpsideDown);
        // The phone refuses the upside-down orientation and keeps its own, which is why its x
        // stays 0.25 below while the tablet's becomes -0.25.
        EXPECT_EQ(shell.controller->interfaceOrientation() == UIInterfaceOrientationPortraitUpsideDown, c.upsideDown);
        // These values are exact in a float as well as in a double, so the readings can be
        // compared without a tolerance. Only x changes sign; y and z pass as they are.
        shell.controller->accelerometerDidAccelerate(0.25, -0.5, 0.125);
        EXPECT_EQ(screen->reading, (std::vector<float>{c.x, -0.5f, 0.125f}));
        // The bits follow UIKit's orientation numbers, portrait 1 and upside down 2: the tablet
        // answers 2 | 4 = 6, the phone 2.
        EXPECT_EQ(shell.controller->supportedInterfaceOrientations(), c.upsideDown ? (1 << 1) | (1 << 2) : (1 << 1));
    }
}

TEST(InputScriptTest, ScriptsReadBackWhatIsWrittenAndScaleToTheScreen)
{
    // Twenty lines make 17 events: the comment, the blank line and the points line, which gives
    // the size the positions are meant for, are not events. Several events may share a frame.
    const char* text = "# comment\n"
                       "points 160 240\n"
                       "\n"
                       "0 tilt 0.5 -0.75 0.25   # tilted\n"
                       "3 down 1 10 20\n"
                       "3 move 1 11.5 20\n"
                       "4 cancel 1 11.5 20\n"
                       "9 key back\n"
                       "9 background\n"
                       "9 foreground\n"
                       "10 screenshot shots/x.png\n"
                       "11 wait screen 5\n"
                       "11 wait level one_02\n"
                       "11 texts\n"
                       "11 captions\n"
                       "11 fit\n"
                       "11 covered\n"
                       "11 screens\n"
                       "11 pictures\n"
                       "12 quit\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(parseInputScript(text, script, error)) << error;
    ASSERT_EQ(script.events.size(), 17u);
    std::string written;
    // Writing gives each event in its plain form, without comments or the points line. The events
    // alone therefore do not tell the size their positions were written for.
    for (const InputEvent& event : script.events)
        written += formatInputEvent(event) + "\n";
    EXPECT_EQ(
        written,
        "0 tilt 0.5 -0.75 0.25\n3 down 1 10 20\n3 move 1 11.5 20\n4 cancel 1 11.5 20\n9 key back\n"
        "9 background\n9 foreground\n10 screenshot shots/x.png\n11 wait screen 5\n11 wait level one_02\n11 texts\n"
        "11 captions\n11 fit\n11 covered\n11 screens\n11 pictures\n12 quit\n");
    EXPECT_EQ(script.events[8].kind, InputEvent::WaitScreen);
    EXPECT_EQ(script.events[8].screen, 5u);
    EXPECT_EQ(script.events[9].kind, InputEvent::WaitLevel);
    EXPECT_EQ(script.events[9].file, "one_02");
    EXPECT_EQ(script.events[10].kind, InputEvent::Texts);
    EXPECT_EQ(script.events[11].kind, InputEvent::Captions);
    EXPECT_EQ(script.events[12].kind, InputEvent::Fit);
    EXPECT_EQ(script.events[13].kind, InputEvent::Covered);
    EXPECT_EQ(script.events[14].kind, InputEvent::Screens);
    EXPECT_EQ(script.events[15].kind, InputEvent::Pictures);

    // From 160 x 240 to 320 x 480 is a factor of 2 each way, so 10, 20 becomes 20, 40. The frame
    // stays 3.
    const std::vector<InputEvent> scaled = script.scaledTo(320.0f, 480.0f);
    EXPECT_EQ(scaled[1], ([] {
                  InputEvent down = touch(InputEvent::Down, 1, 20, 40);
                  down.frame = 3;
                  return down;
              }()));
    EXPECT_EQ(scaled[0].x, 0.5f) << "tilt is not a position";
}

TEST(InputScriptTest, MistakesAreReportedWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Lines count from 1. Frames may repeat but not go back, and a screen number must be above 0.
    // nan is refused although number readers commonly accept it. A screenshot path must name
    // something below the folder: "shots/.." and "." lead only to the folder itself.
    const Case cases[] = {
        {"1 down 1 10\n", "line 1: 'down' needs a position"},
        {"1 down 0 10 10\n", "line 1: 'down' needs a finger id"},
        {"5 up 1 1 1\n4 up 1 1 1\n", "line 2: frame 4 comes after frame 5"},
        {"x down 1 1 1\n", "line 1: expected a frame number"},
        {"1 jump\n", "line 1: unknown event 'jump'"},
        {"1 tilt 0 nan 0\n", "line 1: 'tilt' needs x y z"},
        {"1 key home\n", "line 1: the only key is 'back'"},
        {"1 quit now\n", "line 1: unexpected 'now'"},
        {"points 0 480\n", "line 1: 'points' needs a width and a height above 0"},
        {"1\n", "line 1: an event must follow"},
        {"1 wait\n", "line 1: 'wait' needs 'screen ID'"},
        {"1 wait screen title\n", "line 1: 'wait' needs 'screen ID'"},
        {"1 wait screen 0\n", "line 1: 'wait' needs 'screen ID'"},
        {"1 wait level\n", "line 1: 'wait' needs 'screen ID'"},
        {"1 wait level a b\n", "line 1: unexpected 'b'"},
        // A screenshot stays in the script's folder.
        {"1 screenshot\n", "line 1: 'screenshot' needs a file name"},
        {"1 screenshot /tmp/x.png\n", "line 1: 'screenshot' takes a path inside the script's folder"},
        {"1 screenshot ../x.png\n", "line 1: 'screenshot' takes a path inside the script's folder"},
        {"1 screenshot shots/../../x.png\n", "line 1: 'screenshot' takes a path inside the script's folder"},
        {"1 screenshot shots/..\n", "line 1: 'screenshot' takes a path inside the script's folder"},
        {"1 screenshot .\n", "line 1: 'screenshot' takes a path inside the script's folder"},
        {"1 texts all\n", "line 1: unexpected 'all'"},
        {"1 fit 3\n", "line 1: unexpected '3'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        InputScript script;
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, script, error));
        // rfind from position 0 tests for a beginning, so an expected text may leave out the end
        // of a longer message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// A script's screenshots land in its own folder, wherever the program runs.
TEST(InputScriptTest, ScreenshotsAreTakenFromTheScriptsFolder)
{
    const Kestovar::Testing::TempFolder folder;
    // The ".." in the third path is allowed because the path still ends inside the folder. It is
    // worked out on the text alone, c/../d.png to d.png, as this test makes no folder c.
    const std::string path =
        folder.write("scripts/run.txt", "1 screenshot a.png\n2 screenshot shots/b.png\n3 screenshot c/../d.png\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(loadInputScript(path, script, error)) << error;
    ASSERT_EQ(script.events.size(), 3u);
    EXPECT_EQ(script.events[0].file, folder.file("scripts/a.png"));
    EXPECT_EQ(script.events[1].file, folder.file("scripts/shots/b.png"));
    EXPECT_EQ(script.events[2].file, folder.file("scripts/d.png"));

    folder.write("scripts/escape.txt", "1 screenshot ../../escaped.png\n");
    EXPECT_FALSE(loadInputScript(folder.file("scripts/escape.txt"), script, error));
    // Loading from a file puts the file's name before the line number, so the message is searched
    // for inside the error, not at its start.
    EXPECT_NE(error.find("escape.txt: line 1: 'screenshot' takes a path inside"), std::string::npos) << error;
}

// --help lists every line a script may hold: each kind the reader knows, in
// the form it writes, is named there after a frame ("F down|move...",
// "F wait screen ID").
TEST(InputScriptTest, TheHelpNamesEveryLineOfAScript)
{
    const std::string help = Kestovar::Host::commandLineHelp("ondrel", "");
    // Walks the enum by number, so the kinds must stay consecutive from Down to LastKind; a kind
    // added between them is then checked here without further work.
    for (int kind = InputEvent::Down; kind <= InputEvent::LastKind; ++kind)
    {
        InputEvent event;
        event.frame = 7;
        event.kind = static_cast<InputEvent::Kind>(kind);
        std::istringstream words(formatInputEvent(event));
        std::string frame, name, what;
        words >> frame >> name;
        // Two kinds are written with the word wait, so the second word is joined on to tell "wait
        // screen" from "wait level".
        if (name == "wait" && words >> what)
            name += " " + what;
        SCOPED_TRACE(name);
        // The first name on a help line follows "F ", its alternatives follow a bar: in "F
        // down|move" down is found the first way and move the second.
        EXPECT_TRUE(help.find("F " + name) != std::string::npos || help.find("|" + name) != std::string::npos) << help;
    }
}

} // namespace
} // namespace Ondrel::Testing
