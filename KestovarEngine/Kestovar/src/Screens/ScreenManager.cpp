/*
 * Runs a stack of game screens, with the last entry on top. Pushes, pops and swaps are only
 * queued; update applies them together at the start of a frame, when mFlushMethod permits it.
 * Transitions can delay that moment until they report that the view is covered. Updates and input
 * go from the top screen downwards until a screen stops them, while drawing goes from the bottom
 * up. Loader callbacks create the screens, which the manager then owns and deletes.
 */
#include "Screens/ScreenManager.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/GameScreen.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace Kestovar
{

std::vector<GameScreen*> ScreenManager::mScreenStack;
// Holds the queued operations in request order until _goFlush applies them.
std::vector<ScreenManager::ScreenOperationDetails> ScreenManager::mPrepList;
// Acts as a gate: update applies the queue while this is SCM_Immediate and then sets it to
// SCM_Deferred. It starts open, so the first queued screens need no commit.
ScreenChangeMethod ScreenManager::mFlushMethod = SCM_Immediate;
bool ScreenManager::mBackKeyPressed = false;
SharedPtr<Callback> ScreenManager::mPreUpdateCallback;
SharedPtr<Callback> ScreenManager::mPostUpdateCallback;
SharedPtr<Callback> ScreenManager::mPreDrawCallback;
SharedPtr<Callback> ScreenManager::mPostDrawCallback;
SharedPtr<Callback> ScreenManager::mTouchFirstResponderCallback;
std::multimap<unsigned int, SharedPtr<Callback>> ScreenManager::mLoaderFunctions;
std::vector<Transition*> ScreenManager::mTransitions;
int ScreenManager::mLayerCount = 1;
unsigned int ScreenManager::mCurrentTransitionPhase = TP_None;
// Gives each screen on the stack a number that tells it apart from an earlier screen at the same
// address.
std::map<const GameScreen*, unsigned int> ScreenManager::mScreenSerials;
unsigned int ScreenManager::mLastScreenSerial = 0;
GameScreen* ScreenManager::mEnteringScreen = nullptr;
unsigned int ScreenManager::mHomeScreen = 0;
PropertyList ScreenManager::mHomeProperties;

namespace
{

// Invokes a callback through a copy of its holder, so a callback that
// replaces or clears its own static while it runs is not freed under itself.
void invokeHeld(const SharedPtr<Callback>& callback, void* data)
{
    SharedPtr<Callback> held = callback;
    if (held)
    {
        held->invoke(data);
    }
}

// Names the screen whose enter runs for as long as it runs (nested enters
// restore the outer one).
class EnteringScope
{
public:
    // The outer value is saved before the slot is overwritten, since member initialisers run ahead
    // of the body.
    EnteringScope(GameScreen*& slot, GameScreen* screen) : mSlot(slot), mOuter(slot) { mSlot = screen; }
    ~EnteringScope() { mSlot = mOuter; }
    EnteringScope(const EnteringScope&) = delete;
    EnteringScope& operator=(const EnteringScope&) = delete;

private:
    GameScreen*& mSlot;
    GameScreen* mOuter;
};

} // namespace

void ScreenManager::addScreenLoader(const SharedPtr<Callback>& loader, unsigned int key)
{
    // A multimap keeps equal keys in insertion order.
    mLoaderFunctions.insert(std::make_pair(key, loader));
}

// Compares by pointer and removes the first match only, so a loader added under two keys has to be
// removed twice.
void ScreenManager::removeScreenLoader(const SharedPtr<Callback>& loader)
{
    for (auto it = mLoaderFunctions.begin(); it != mLoaderFunctions.end(); ++it)
    {
        if (it->second.get() == loader.get())
        {
            mLoaderFunctions.erase(it);
            return;
        }
    }
}

void ScreenManager::pushScreen(unsigned int name)
{
    pushScreen(name, PropertyList());
}

void ScreenManager::pushScreen(unsigned int name, const PropertyList& properties)
{
    _queueScreen(SO_Push, name, properties);
}

void ScreenManager::swapScreen(unsigned int name, const PropertyList& properties)
{
    _queueScreen(SO_Swap, name, properties);
}

void ScreenManager::_queueScreen(int operation, unsigned int name, const PropertyList& properties)
{
    // With no loader registered nothing could build the screen, so the request is dropped here
    // without a log entry.
    if (mLoaderFunctions.empty())
    {
        return;
    }
    ScreenOperationDetails details;
    details.operation = operation;
    details.count = 1;
    details.name = name;
    details.properties = properties;
    mPrepList.push_back(details);
}

// A forced pop removes the top screen even when its mPoppable is false.
void ScreenManager::popScreen(bool force)
{
    ScreenOperationDetails details;
    details.operation = force ? SO_ForcedPop : SO_Pop;
    details.count = 1;
    mPrepList.push_back(details);
}

void ScreenManager::popAllScreens()
{
    // Counted when applied: pushes queued before it are on the stack by then
    // and leave with the rest.
    ScreenOperationDetails details;
    details.operation = SO_ForcedPop;
    details.count = ScreenOperationDetails::kAllScreens;
    mPrepList.push_back(details);
}

// SCM_Deferred holds queued changes back until a commit, so several of them can take effect in one
// flush.
void ScreenManager::beginScreenChanges(ScreenChangeMethod method)
{
    mFlushMethod = method;
}

// Just opens the gate; the queue is applied by the next update, not inside this call.
void ScreenManager::commitScreenChanges()
{
    mFlushMethod = SCM_Immediate;
}

void ScreenManager::commitScreenChanges(unsigned int transitionName, float duration)
{
    commitScreenChanges(std::vector<unsigned int>{transitionName}, duration);
}

void ScreenManager::commitScreenChanges(unsigned int transitionName, float duration, const PropertyList& properties)
{
    commitScreenChanges(std::vector<unsigned int>{transitionName}, duration, properties);
}

// Starts the transitions without opening the gate. That happens in _updateTransitions once the
// first transition reports TP_Covered, so the screens change while they are hidden. Names for
// which no transition is created are skipped.
void ScreenManager::commitScreenChanges(const std::vector<unsigned int>& transitionNames, float duration)
{
    for (unsigned int name : transitionNames)
    {
        Transition* transition = TransitionLoader::createTransition(name);
        if (transition)
        {
            mTransitions.push_back(transition);
            transition->setup(duration);
        }
    }
}

void ScreenManager::commitScreenChanges(const std::vector<unsigned int>& transitionNames, float duration,
                                        const PropertyList& properties)
{
    for (unsigned int name : transitionNames)
    {
        Transition* transition = TransitionLoader::createTransition(name);
        if (transition)
        {
            mTransitions.push_back(transition);
            transition->setup(duration, properties);
        }
    }
}

// Runs one frame in a fixed order: queued changes, pre-update callback, back key, screens,
// post-update callback, transitions. Changes queued by later steps wait for a later update.
void ScreenManager::update(float elapsedSeconds)
{
    if (!mPrepList.empty() && mFlushMethod == SCM_Immediate)
    {
        _goFlush();
        // Shuts the gate after the flush, so screens queued from now on wait for a commit or a
        // covered transition.
        mFlushMethod = SCM_Deferred;
    }

    invokeHeld(mPreUpdateCallback, &elapsedSeconds);

    GameScreen* top = peekTop();
    if (mBackKeyPressed)
    {
        // Cleared before the handler runs, so a press recorded during the handler is kept for the
        // next frame.
        mBackKeyPressed = false;
        if (top)
        {
            top->backKeyPressed();
        }
    }

    // Screens cannot leave the stack outside a flush, but the index is
    // checked against the size anyway so that no update ever reads past it.
    const int topIndex = static_cast<int>(mScreenStack.size()) - 1;
    for (int i = topIndex; i >= 0; --i)
    {
        if (i >= static_cast<int>(mScreenStack.size()))
        {
            continue;
        }
        GameScreen* screen = mScreenStack[i];
        // The second argument is true for the top screen only.
        screen->update(elapsedSeconds, i == topIndex);
        if (!screen->mUpdateScreensBelow)
        {
            break;
        }
    }

    invokeHeld(mPostUpdateCallback, &elapsedSeconds);

    // A top screen that sets mHoldsTransition freezes the transitions until it sets
    // mReadyForTransition, for example while it is still preparing. They stay in the list and do
    // not advance.
    if (!mTransitions.empty() && (!top || !top->mHoldsTransition || top->mReadyForTransition))
    {
        _updateTransitions(elapsedSeconds, top);
    }
}

void ScreenManager::_updateTransitions(float elapsedSeconds, GameScreen* top)
{
    (void)top;
    // The first transition decides the phase for the whole group; the results of the others are
    // ignored.
    unsigned int phase = mTransitions.front()->update(elapsedSeconds);
    for (size_t i = 1; i < mTransitions.size(); ++i)
    {
        mTransitions[i]->update(elapsedSeconds);
    }

    // Screens are told of a phase once, when it changes, and not on every frame it lasts.
    if (phase != mCurrentTransitionPhase)
    {
        for (int i = static_cast<int>(mScreenStack.size()) - 1; i >= 0; --i)
        {
            if (i < static_cast<int>(mScreenStack.size()))
            {
                mScreenStack[i]->notifyTransitionPhaseChange(phase);
            }
        }
    }

    if (phase == TP_Finished)
    {
        // Taken off the list before they are deleted, so nothing reached from
        // a destructor sees a half-emptied list.
        std::vector<Transition*> finished;
        finished.swap(mTransitions);
        for (auto it = finished.rbegin(); it != finished.rend(); ++it)
        {
            delete *it;
        }
    }
    else if (phase == TP_Covered)
    {
        // Opens the gate, so the next update applies the queue while the transition covers the
        // view.
        mFlushMethod = SCM_Immediate;
    }
    mCurrentTransitionPhase = phase;
}

// Each bit of the mode enables one stage, so a caller can draw the stages in separate calls.
void ScreenManager::draw(int mode)
{
    if (mode & DM_PreDrawCallback)
    {
        invokeHeld(mPreDrawCallback, nullptr);
    }
    if (mode & DM_Screens)
    {
        // The layer loop is the outer one, so a higher layer of a lower screen lies over a lower
        // layer of the top screen. With screens A and B and two layers the order is A0, B0, A1,
        // B1.
        for (int layer = 0; layer < mLayerCount; ++layer)
        {
            for (size_t i = 0; i < mScreenStack.size(); ++i)
            {
                mScreenStack[i]->draw(layer);
            }
        }
    }
    if (mode & DM_Transitions)
    {
        // Drawn from last to first, which puts the leading transition on top.
        for (int i = static_cast<int>(mTransitions.size()) - 1; i >= 0; --i)
        {
            if (i < static_cast<int>(mTransitions.size()))
            {
                mTransitions[i]->draw();
            }
        }
    }
    if (mode & DM_PostDrawCallback)
    {
        invokeHeld(mPostDrawCallback, nullptr);
    }
}

// Sends one touch through three stages: the first-responder callback, a block while transitions
// run, then the screens from the top down until one consumes input. Positions are multiplied by
// the screen size first, so 0.5 on an 800 wide screen becomes 400.
void ScreenManager::_routeTouch(TouchEventDetails& details)
{
    details.position *= ScreenCoord::sScreenSize;
    // Only a move carries a last position, so only then is it scaled.
    if (details.type == TOUCH_MOVED)
    {
        details.lastPosition *= ScreenCoord::sScreenSize;
    }
    if (mTouchFirstResponderCallback)
    {
        details.handled = false;
        // The callback gets the details by address, so any change it makes to the position also
        // reaches the screens.
        invokeHeld(mTouchFirstResponderCallback, &details);
        if (details.handled)
        {
            return;
        }
    }
    // While any transition exists, touches the callback did not handle are dropped.
    if (!mTransitions.empty())
    {
        return;
    }
    const int count = static_cast<int>(mScreenStack.size());
    for (int i = count - 1; i >= 0; --i)
    {
        // The size is read again for each screen, because a touch handler might have shortened the
        // stack.
        if (i >= static_cast<int>(mScreenStack.size()))
        {
            continue;
        }
        GameScreen* screen = mScreenStack[i];
        switch (details.type)
        {
            case TOUCH_DOWN: screen->touchDown(details.touchId, details.position); break;
            case TOUCH_MOVED: screen->touchMoved(details.touchId, details.position, details.lastPosition); break;
            default: screen->touchUp(details.touchId, details.position); break;
        }
        if (screen->consumesInput())
        {
            return;
        }
    }
}

void ScreenManager::touchDown(int touchId, Vector2 position)
{
    TouchEventDetails details;
    details.type = TOUCH_DOWN;
    details.position = position;
    details.touchId = touchId;
    _routeTouch(details);
}

void ScreenManager::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    TouchEventDetails details;
    details.type = TOUCH_MOVED;
    details.position = position;
    details.lastPosition = lastPosition;
    details.touchId = touchId;
    _routeTouch(details);
}

void ScreenManager::touchUp(int touchId, Vector2 position)
{
    TouchEventDetails details;
    details.type = TOUCH_UP;
    details.position = position;
    details.touchId = touchId;
    _routeTouch(details);
}

// Follows the same top-down rule as touches, but running transitions do not block it.
void ScreenManager::accelerometerChanged(float x, float y, float z)
{
    for (int i = static_cast<int>(mScreenStack.size()) - 1; i >= 0; --i)
    {
        if (i >= static_cast<int>(mScreenStack.size()))
        {
            continue;
        }
        GameScreen* screen = mScreenStack[i];
        screen->accelerometerChanged(x, y, z);
        if (screen->consumesInput())
        {
            return;
        }
    }
}

GameScreen* ScreenManager::peekTop()
{
    return mScreenStack.empty() ? nullptr : mScreenStack.back();
}

// Index 0 is the bottom screen. The index is not checked, so callers must keep it below the stack
// size and not negative.
GameScreen* ScreenManager::getScreenAt(int index)
{
    return mScreenStack[index];
}

// Searches from the bottom, so the lowest screen is returned when a name occurs twice.
GameScreen* ScreenManager::getScreenWithName(unsigned int name)
{
    for (GameScreen* screen : mScreenStack)
    {
        if (screen->mName == name)
        {
            return screen;
        }
    }
    return nullptr;
}

// A screen is in view when every screen above it has mShowsScreensBelow set. In the stack A, B, C,
// where just B hides what lies below, B and C are in view and A is not.
bool ScreenManager::isInView(const GameScreen* screen)
{
    for (auto it = mScreenStack.rbegin(); it != mScreenStack.rend(); ++it)
    {
        if (*it == screen)
        {
            return true;
        }
        if (!(*it)->mShowsScreensBelow)
        {
            return false;
        }
    }
    return false;
}

// Asks the loaders in ascending key order until one supplies a screen or marks the request as
// buildable.
void ScreenManager::_askLoaders(ScreenLoadRequest& request)
{
    // Asked from a copy, so a loader may add or remove loaders while it runs.
    std::vector<SharedPtr<Callback>> loaders;
    loaders.reserve(mLoaderFunctions.size());
    for (const auto& entry : mLoaderFunctions)
    {
        loaders.push_back(entry.second);
    }
    for (const SharedPtr<Callback>& loader : loaders)
    {
        if (loader)
        {
            loader->invoke(&request);
        }
        if (request.screen || request.buildable)
        {
            return;
        }
    }
}

GameScreen* ScreenManager::_loadScreen(unsigned int name)
{
    ScreenLoadRequest request;
    request.name = name;
    _askLoaders(request);
    return request.screen;
}

// Finds out whether a screen can be had. A loader may answer the probe with just the buildable
// flag or with a finished screen, which is handed back through built so that it need not be loaded
// again.
bool ScreenManager::_canLoadScreen(unsigned int name, GameScreen*& built)
{
    ScreenLoadRequest request;
    request.name = name;
    request.probe = true;
    _askLoaders(request);
    built = request.screen;
    return request.screen != nullptr || request.buildable;
}

// Checks a queue that removes all screens before anything is touched. Every push or swap after the
// pop-all must be loadable; otherwise the whole queue is refused, so the player is not left with
// an empty stack. For pop-all, push 5, push 7 with no loader for 7, screen 5 is not shown either.
// Queues without a pop-all pass unchecked.
bool ScreenManager::_queueLeavesAScreen()
{
    bool poppedAll = false;
    unsigned int missing = 0;
    bool refused = false;
    for (ScreenOperationDetails& details : mPrepList)
    {
        const bool pop = details.operation == SO_Pop || details.operation == SO_ForcedPop;
        if (pop && details.count == ScreenOperationDetails::kAllScreens)
        {
            poppedAll = true;
        }
        else if (poppedAll && !pop && !refused && details.prebuilt == nullptr)
        {
            // A screen built by the probe stays in the queue entry, and _goFlush uses it instead
            // of asking the loaders again.
            if (!_canLoadScreen(details.name, details.prebuilt))
            {
                missing = details.name;
                refused = true;
            }
        }
    }
    if (!refused)
    {
        return true;
    }
    Logger::printf("Kestovar", Logger::Error,
                   "Screen change refused: no loader builds screen [%u]; the screens stay as they are.\n", missing);
    for (ScreenOperationDetails& details : mPrepList)
    {
        // These screens were never entered or put on the stack, so they are deleted without an
        // exit call.
        delete details.prebuilt;
        details.prebuilt = nullptr;
    }
    return false;
}

// Names the screen that fills a stack left empty by a flush; 0 means that there is none.
void ScreenManager::setHomeScreen(unsigned int name, const PropertyList& properties)
{
    mHomeScreen = name;
    mHomeProperties = properties;
}

void ScreenManager::_pushHomeScreen()
{
    if (!mScreenStack.empty() || mHomeScreen == 0)
    {
        return;
    }
    GameScreen* home = _loadScreen(mHomeScreen);
    if (!home)
    {
        Logger::printf("Kestovar", Logger::Error, "The screen stack is empty and no loader builds home screen [%u].\n",
                       mHomeScreen);
        return;
    }
    Logger::printf("Kestovar", Logger::Info, "The screen stack would be empty: home screen [%u] comes instead.\n",
                   mHomeScreen);
    // Properties are loaded before the push, so they are in place when enter runs.
    home->loadPropertyList(mHomeProperties);
    _pushScreen(home);
}

void ScreenManager::_goFlush()
{
    if (!_queueLeavesAScreen())
    {
        mPrepList.clear();
        return;
    }
    // Operations queued while the flush runs (by enter, exit and the other
    // life-cycle calls) are applied by this same flush, after the others.
    for (size_t i = 0; i < mPrepList.size(); ++i)
    {
        // A copy, because life-cycle calls may append to the queue and move its storage. The loop
        // reads the size anew for the same reason.
        ScreenOperationDetails details = mPrepList[i];
        switch (details.operation)
        {
            case SO_Push:
            case SO_Swap: {
                GameScreen* screen = details.prebuilt ? details.prebuilt : _loadScreen(details.name);
                // The local pointer now owns the screen, so the queue entry must not keep a second
                // claim to it.
                mPrepList[i].prebuilt = nullptr;
                if (!screen)
                {
                    Logger::printf("Kestovar", Logger::Fatal,
                                   "ERROR loading screen with name [%d], loader returned NULL.\n",
                                   static_cast<int>(details.name));
                    // Skips just this operation; the ones after it still run.
                    break;
                }
                screen->loadPropertyList(details.properties);
                if (details.operation == SO_Push)
                {
                    _pushScreen(screen);
                }
                else
                {
                    _swapScreen(screen);
                }
                break;
            }
            case SO_Pop:
            case SO_ForcedPop: {
                const bool force = details.operation == SO_ForcedPop;
                // The stack size is read once up front, since each pop in the loop shrinks it.
                const int count = details.count == ScreenOperationDetails::kAllScreens
                                      ? static_cast<int>(mScreenStack.size())
                                      : details.count;
                for (int n = 0; n < count; ++n)
                {
                    _popScreen(force);
                }
                break;
            }
            default: break;
        }
    }
    mPrepList.clear();
    // Comes after the queue is cleared, so whatever the home screen queues on entering is kept for
    // a later flush.
    _pushHomeScreen();
}

// The new screen enters before it joins the stack, so during enter peekTop still returns the old
// top, and mEnteringScreen names the newcomer. Only then does the old top hear that it is being
// covered.
void ScreenManager::_pushScreen(GameScreen* screen)
{
    {
        EnteringScope entering(mEnteringScreen, screen);
        screen->enter();
    }
    if (!mScreenStack.empty())
    {
        mScreenStack.back()->beingStacked();
    }
    _addToStack(screen);
}

void ScreenManager::_deleteScreen(GameScreen* screen)
{
    // Off the stack before it is deleted, so its destructor never finds
    // itself there.
    auto it = std::find(mScreenStack.begin(), mScreenStack.end(), screen);
    if (it != mScreenStack.end())
    {
        mScreenStack.erase(it);
    }
    // Removed along with the screen, since a later screen may be allocated at the same address.
    mScreenSerials.erase(screen);
    delete screen;
    // Release what the screen no longer holds: textures not in use and
    // sounds not needed (the unforced forms keep always-resident ones).
    _releaseMemory();
}

void ScreenManager::_addToStack(GameScreen* screen)
{
    mScreenStack.push_back(screen);
    // Counting starts at 1, which leaves 0 free to mean that a screen is not on the stack.
    mScreenSerials[screen] = ++mLastScreenSerial;
}

unsigned int ScreenManager::getScreenSerial(const GameScreen* screen)
{
    auto it = mScreenSerials.find(screen);
    return it == mScreenSerials.end() ? 0 : it->second;
}

void ScreenManager::_releaseMemory()
{
    TextureManager::getManager()->memoryWarning(false);
    SoundManager::getInstancePtr()->optimize(false);
}

void ScreenManager::_popScreen(bool force)
{
    Logger::printf("Kestovar", Logger::Debug, "ScreenManager::_popScreen\n");
    if (mScreenStack.empty())
    {
        return;
    }
    GameScreen* top = mScreenStack.back();
    if (force || top->mPoppable)
    {
        // The screen is still on the stack during exit and is taken off just before it is deleted.
        top->exit();
        _deleteScreen(top);
    }
    if (!mScreenStack.empty())
    {
        mScreenStack.back()->regainedTop();
    }
}

// The new screen enters while the old top still exists; the old one then exits and is deleted. The
// screen underneath gets beingStacked rather than regainedTop, because it stays covered. On an
// empty stack this works like a push.
void ScreenManager::_swapScreen(GameScreen* screen)
{
    Logger::printf("Kestovar", Logger::Debug, "ScreenManager::_swapScreen - new screen: %d\n",
                   static_cast<int>(screen->mName));
    {
        EnteringScope entering(mEnteringScreen, screen);
        screen->enter();
    }
    if (!mScreenStack.empty())
    {
        GameScreen* top = mScreenStack.back();
        top->exit();
        _deleteScreen(top);
    }
    if (!mScreenStack.empty())
    {
        mScreenStack.back()->beingStacked();
    }
    _addToStack(screen);
}

// Returns to the starting state: transitions are deleted first, then the screens exit from the top
// down without any regainedTop calls. Loaders and callbacks stay registered, and the serial
// counter goes on, so old serials are not given out again.
void ScreenManager::reset()
{
    std::vector<Transition*> transitions;
    transitions.swap(mTransitions);
    for (auto it = transitions.rbegin(); it != transitions.rend(); ++it)
    {
        delete *it;
    }
    while (!mScreenStack.empty())
    {
        GameScreen* top = mScreenStack.back();
        top->exit();
        _deleteScreen(top);
    }
    // Cleared after the screens have gone, so requests queued by their exit calls are dropped as
    // well.
    mPrepList.clear();
    mFlushMethod = SCM_Immediate;
    mBackKeyPressed = false;
    mCurrentTransitionPhase = TP_None;
    mHomeScreen = 0;
    mHomeProperties = PropertyList();
}

} // namespace Kestovar
