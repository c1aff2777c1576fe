/*
 * Builds screens and transitions that write the calls they get into one journal, and the loaders
 * that create them on request. A loader's invoke() gets an untyped request, checks its number, and
 * puts a new object into it only when the number is its own. Screen calls go through record(),
 * which appends the entry and then runs the action a test stored for it. Objects hold the journal
 * by reference and still write to it from their destructors, so the journal has to outlive them.
 */
#include "support/engine/ScreenFixtures.h"

#include "Screens/ScreenManager.h"
#include "Screens/TransitionLoader.h"

#include <algorithm>
#include <cstdio>

namespace Kestovar::Testing
{

RecordingScreen::RecordingScreen(unsigned int name, Journal& journal)
    : GameScreen(name), mLetter(letterFor(name)), mJournal(journal)
{
}

// The destructor body runs before the members go, so an action stored under "deleted" can still
// use this screen's own fields.
RecordingScreen::~RecordingScreen()
{
    record("deleted");
}

std::string RecordingScreen::letterFor(unsigned int name)
{
    // 1 gives "A" and 26 gives "Z"; 0 and 27 fall outside and give "0" and "27".
    if (name >= 1 && name <= 26)
    {
        return std::string(1, static_cast<char>('A' + name - 1));
    }
    return std::to_string(name);
}

// Actions are looked up by the exact text without the letter: "update(top)" and "update" are
// separate keys, and with mRecordTouchPositions on, a touch key includes its position, such as
// "down0@3,4.5". The entry is written first, so whatever the action causes comes after it in the
// journal.
void RecordingScreen::record(const std::string& what)
{
    mJournal.push_back(mLetter + ":" + what);
    auto it = mActions.find(what);
    if (it != mActions.end())
    {
        // Copied: the action may replace itself.
        auto action = it->second;
        action(*this);
    }
}

void RecordingScreen::enter()
{
    record("enter");
}

void RecordingScreen::exit()
{
    record("exit");
}

void RecordingScreen::beingStacked()
{
    record("beingStacked");
}

void RecordingScreen::regainedTop()
{
    record("regainedTop");
}

void RecordingScreen::update(float elapsedSeconds, bool isTopScreen)
{
    (void)elapsedSeconds;
    record(isTopScreen ? "update(top)" : "update");
}

void RecordingScreen::draw(int layer)
{
    record("draw" + std::to_string(layer));
}

void RecordingScreen::loadPropertyList(const PropertyList& properties)
{
    // Stored before recording, so an action on "load" can already read the new properties.
    mProperties = properties;
    record("load");
}

namespace
{

std::string point(const Vector2& p)
{
    char text[64];
    // %g drops trailing zeros, which keeps expected entries short: (3.0, 4.5) becomes "3,4.5".
    std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}

} // namespace

void RecordingScreen::touchDown(int touchId, Vector2 position)
{
    record("down" + std::to_string(touchId) + (mRecordTouchPositions ? "@" + point(position) : ""));
}

void RecordingScreen::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    // The new position comes first and the previous one after "<": a move from (3, 4) to (5, 6)
    // reads "moved1@5,6<3,4".
    record("moved" + std::to_string(touchId) +
           (mRecordTouchPositions ? "@" + point(position) + "<" + point(lastPosition) : ""));
}

void RecordingScreen::touchUp(int touchId, Vector2 position)
{
    record("up" + std::to_string(touchId) + (mRecordTouchPositions ? "@" + point(position) : ""));
}

void RecordingScreen::backKeyPressed()
{
    record("back");
}

void RecordingScreen::accelerometerChanged(float x, float y, float z)
{
    (void)x;
    (void)y;
    (void)z;
    record("accel");
}

void RecordingScreen::notifyTransitionPhaseChange(unsigned int phase)
{
    record("phase" + std::to_string(phase));
}

RecordingScreenLoader::RecordingScreenLoader(Journal& journal, std::vector<unsigned int> names)
    : mJournal(journal), mNames(std::move(names))
{
}

void RecordingScreenLoader::invoke(void* data)
{
    ScreenLoadRequest* request = static_cast<ScreenLoadRequest*>(data);
    // An unlisted number leaves the request untouched.
    if (std::find(mNames.begin(), mNames.end(), request->name) == mNames.end())
    {
        return;
    }
    RecordingScreen* screen = new RecordingScreen(request->name, mJournal);
    // Runs before the screen is handed over, so flags and actions set here are in place for its
    // first recorded call.
    if (onCreate)
    {
        onCreate(*screen);
    }
    request->screen = screen;
}

ScriptedTransition::ScriptedTransition(std::string label, Journal& journal, std::vector<unsigned int> phases)
    : mLabel(std::move(label)), mJournal(journal), mPhases(std::move(phases))
{
}

ScriptedTransition::~ScriptedTransition()
{
    mJournal.push_back(mLabel + ":deleted");
}

void ScriptedTransition::setup(float duration)
{
    mDuration = duration;
    mJournal.push_back(mLabel + ":setup");
}

unsigned int ScriptedTransition::update(float elapsedSeconds)
{
    mElapsed += elapsedSeconds;
    // The phase depends on the number of updates, not on elapsed time. With phases {1, 3} the
    // calls return 1, 3, 3 and so on, as the index is held at the last entry while mNext keeps
    // counting; an empty list finishes at once.
    const unsigned int phase = mPhases.empty() ? TP_Finished : mPhases[std::min(mNext, mPhases.size() - 1)];
    ++mNext;
    mJournal.push_back(mLabel + ":update" + std::to_string(phase));
    return phase;
}

void ScriptedTransition::draw()
{
    mJournal.push_back(mLabel + ":draw");
}

// Looks up the phases in its owner at each request, so a test may fill mPhases after the loader is
// registered. It refers to the owner directly, which is why the owner unregisters it on
// destruction.
class ScriptedTransitionLoader::Loader : public Callback
{
public:
    Loader(ScriptedTransitionLoader& owner, Journal& journal, unsigned int first, unsigned int count)
        : mOwner(owner), mJournal(journal), mFirst(first), mCount(count)
    {
    }

    void invoke(void* data) override
    {
        TransitionLoadRequest* request = static_cast<TransitionLoadRequest*>(data);
        // The range is half open: first 100 and count 3 accept 100, 101 and 102.
        if (request->name < mFirst || request->name >= mFirst + mCount)
        {
            return;
        }
        std::vector<unsigned int> phases{TP_In, TP_Covered, TP_Out, TP_Finished};
        auto it = mOwner.mPhases.find(request->name);
        if (it != mOwner.mPhases.end())
        {
            phases = it->second;
        }
        request->transition = new ScriptedTransition("T" + std::to_string(request->name), mJournal, phases);
    }

private:
    ScriptedTransitionLoader& mOwner;
    Journal& mJournal;
    unsigned int mFirst;
    unsigned int mCount;
};

ScriptedTransitionLoader::ScriptedTransitionLoader(Journal& journal, unsigned int first, unsigned int count)
    : mCallback(new Loader(*this, journal, first, count))
{
    TransitionLoader::mTransitionFunctions.push_back(mCallback);
}

ScriptedTransitionLoader::~ScriptedTransitionLoader()
{
    auto& loaders = TransitionLoader::mTransitionFunctions;
    for (auto it = loaders.begin(); it != loaders.end(); ++it)
    {
        // Matched by pointer, so other registered loaders stay. The loop must stop after erase,
        // which invalidates the iterator.
        if (it->get() == mCallback.get())
        {
            loaders.erase(it);
            break;
        }
    }
}

// These lines do not clear the list in TransitionLoader; a ScriptedTransitionLoader takes its own
// entry out when destroyed.
void resetScreenManager()
{
    ScreenManager::reset();
    ScreenManager::mLoaderFunctions.clear();
    ScreenManager::mPreUpdateCallback = SharedPtr<Callback>();
    ScreenManager::mPostUpdateCallback = SharedPtr<Callback>();
    ScreenManager::mPreDrawCallback = SharedPtr<Callback>();
    ScreenManager::mPostDrawCallback = SharedPtr<Callback>();
    ScreenManager::mTouchFirstResponderCallback = SharedPtr<Callback>();
    ScreenManager::mLayerCount = 1;
}

} // namespace Kestovar::Testing
