#pragma once

// Screens, screen loaders and transitions for tests of the screen stack and
// of anything that runs on it. Every screen writes what happens to it into a
// shared journal ("A:enter", "B:update(top)", "A:draw0", ...), so a test can
// compare whole frames against a table.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Screens/GameScreen.h"
#include "Screens/Transition.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

using Journal = std::vector<std::string>;

// A screen that records every call. Its letter is the name the tests use
// ("A" for screen number 1, "B" for 2, ...). Actions let a test run code
// inside a life-cycle call (queue more changes, commit, flip flags).
class RecordingScreen : public GameScreen
{
public:
    RecordingScreen(unsigned int name, Journal& journal);
    ~RecordingScreen() override;

    void enter() override;
    void exit() override;
    void beingStacked() override;
    void regainedTop() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void loadPropertyList(const PropertyList& properties) override;
    void touchDown(int touchId, Vector2 position) override;
    void touchMoved(int touchId, Vector2 position, Vector2 lastPosition) override;
    void touchUp(int touchId, Vector2 position) override;
    void backKeyPressed() override;
    void accelerometerChanged(float x, float y, float z) override;
    bool consumesInput() override { return mConsumesInput; }
    void notifyTransitionPhaseChange(unsigned int phase) override;

    // "A" for 1, "B" for 2, ... ; the number itself beyond 26.
    static std::string letterFor(unsigned int name);

    std::string mLetter;
    Journal& mJournal;
    bool mConsumesInput = true;
    bool mRecordTouchPositions = false;
    PropertyList mProperties;
    // Run after the call is recorded.
    std::map<std::string, std::function<void(RecordingScreen&)>> mActions;

private:
    void record(const std::string& what);
};

// A screen loader for the numbers it is given; every screen it makes records
// into the journal. `onCreate` may adjust a screen before it is returned.
class RecordingScreenLoader : public Callback
{
public:
    RecordingScreenLoader(Journal& journal, std::vector<unsigned int> names);
    void invoke(void* data) override;

    Journal& mJournal;
    std::vector<unsigned int> mNames;
    std::function<void(RecordingScreen&)> onCreate;
};

// A transition that reports a scripted list of phases, one per update (the
// last one repeats), and records its updates, draws and deletion.
class ScriptedTransition : public Transition
{
public:
    ScriptedTransition(std::string label, Journal& journal, std::vector<unsigned int> phases);
    ~ScriptedTransition() override;

    void setup(float duration) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    std::string mLabel;
    Journal& mJournal;
    std::vector<unsigned int> mPhases;
    size_t mNext = 0;
};

// Registers itself with the transition loaders while it lives. Number n
// (from `first` on) creates a ScriptedTransition labelled "T<n>" with the
// phases stored for n (by default 1, 2, 3, 4).
class ScriptedTransitionLoader
{
public:
    ScriptedTransitionLoader(Journal& journal, unsigned int first, unsigned int count);
    ~ScriptedTransitionLoader();
    ScriptedTransitionLoader(const ScriptedTransitionLoader&) = delete;
    ScriptedTransitionLoader& operator=(const ScriptedTransitionLoader&) = delete;

    std::map<unsigned int, std::vector<unsigned int>> mPhases;

private:
    class Loader;
    SharedPtr<Callback> mCallback;
};

// Brings the screen manager back to its start-up state (screens, queue,
// transitions, callbacks, loaders of screens, layer count).
void resetScreenManager();

} // namespace Kestovar::Testing
