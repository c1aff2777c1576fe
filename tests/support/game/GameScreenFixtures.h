#pragma once

// Fixtures for tests of the main game's screens: a real GL context of a
// phone's 320 x 480 points, the shipped content folder, the game's two fonts,
// the screen stack with the game's screen loader, and a receiver that keeps
// every platform message the screens send (and can answer them as the shell
// would).

#include "Containers/SharedPtr.h"
#include "IO/FileManager.h"
#include "Messages/MessageReceiver.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenLoader.h"
#include "Screens/ScreenManager.h"
#include "Utilities/PropertyList.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/host/HeadlessGLTest.h"
#include "support/host/ScopedEnv.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestovar
{
class Widget;
}

namespace Kestovar::Testing
{

// Keeps every category-16 message it is offered. `respond` may answer one
// (send replies, report it handled); without it nothing is handled.
class MessageLog : public Kestovar::MessageReceiver
{
public:
    struct Entry
    {
        int id;
        Kestovar::PropertyList properties;
    };

    MessageLog();
    bool messageRx(const Kestovar::Message& message) override;

    std::vector<int> ids() const;
    int count(int id) const;
    // The last message of that id; fails the test when there is none.
    const Entry* last(int id) const;
    void clear() { entries.clear(); }

    std::vector<Entry> entries;
    std::function<bool(const Kestovar::Message&)> respond;
};

// Only fatal log lines while it lives (for tests that feed bad input).
class ScopedQuietLogs
{
public:
    ScopedQuietLogs();
    ~ScopedQuietLogs();
    ScopedQuietLogs(const ScopedQuietLogs&) = delete;
    ScopedQuietLogs& operator=(const ScopedQuietLogs&) = delete;

private:
    int mSaved;
};

// Sends a category-16 message.
void broadcast(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());

class GameScreenTest : public Kestovar::Testing::HeadlessGLTest
{
protected:
    static constexpr float STEP = 1.0f / 60.0f;

    GameScreenTest(int width = 320, int height = 480);

    void SetUp() override;
    void TearDown() override;

    // Deletes every screen and starts again with an empty stack.
    void clearScreens();
    // One screen-manager update of `dt` seconds.
    void frame(float dt = STEP);
    // Updates until `seconds` have passed, in steps of STEP.
    void run(float seconds);
    // Clears to opaque black and draws everything the screen manager draws.
    void drawFrame();

    // Pushes a screen and commits without a transition; the next frame
    // applies it.
    void push(unsigned int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());
    Kestovar::GameScreen* top() const { return Kestovar::ScreenManager::peekTop(); }
    template <class S>
    S* topAs() const
    {
        return dynamic_cast<S*>(top());
    }
    int stackSize() const { return static_cast<int>(Kestovar::ScreenManager::mScreenStack.size()); }

    // Touches in screen points, routed as the shell routes them.
    void touchDown(Kestovar::Vector2 point, int finger = 0);
    void touchMove(Kestovar::Vector2 point, Kestovar::Vector2 from, int finger = 0);
    void touchUp(Kestovar::Vector2 point, int finger = 0);
    // A tap on the centre of a widget: down, an update, up, an update (the
    // button fires in the second).
    void tap(const Kestovar::Widget* widget, int finger = 0);

    Kestovar::Vector2 screenSize() const;

    MessageLog mLog;
    Kestovar::FileManager::FH_StandardFileSystem mContent;
    Ondrel::ScreenLoader mLoader;
    Kestovar::SharedPtr<Kestovar::Callback> mLoaderCallback;
};

// A sound manager on the silent output whose button groups (140 pressed, 141
// released) are constant levels, so a test can tell which were heard.
class ButtonSounds
{
public:
    ButtonSounds();
    ~ButtonSounds();

    struct Heard
    {
        int pressed = 0;
        int released = 0;
        bool operator==(const Heard&) const = default;
    };
    // What started since the last call (and lets it finish).
    Heard heard();

private:
    Kestovar::Testing::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
    Kestovar::Testing::MemoryFileHandler mFiles{5};
};

} // namespace Kestovar::Testing
