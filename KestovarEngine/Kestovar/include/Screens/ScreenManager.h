#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Screens/TouchKind.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <map>
#include <vector>

namespace Kestovar
{

class GameScreen;
class Transition;

// When queued screen changes are applied.
enum ScreenChangeMethod
{
    SCM_Immediate = 0, // at the start of the next update
    SCM_Deferred = 1,  // after a commit, or once a transition has covered the screen
};

// What ScreenManager::draw draws (bits).
enum DrawMode
{
    DM_Screens = 1,
    DM_PreDrawCallback = 2,
    DM_PostDrawCallback = 4,
    DM_Transitions = 8,
    DM_All = 15,
};

enum ScreenOperation
{
    SO_Push = 0,
    SO_Swap = 1,
    SO_Pop = 2,
    SO_ForcedPop = 3,
};

// What a screen loader receives: a loader that knows `name` stores a new
// screen in `screen` (the screen manager owns it from then on). With `probe`
// set the manager only asks whether the screen can be built: a loader that
// could build it sets `buildable` and builds nothing (a loader that builds
// anyway is fine too: the manager keeps that screen for the change).
struct ScreenLoadRequest
{
    unsigned int name = 0;
    GameScreen* screen = nullptr;
    bool probe = false;
    bool buildable = false;
};

// What the touch first-responder callback receives; it sets `handled` to
// keep the event from the screens.
struct TouchEventDetails
{
    TouchKind type = TOUCH_DOWN;
    Vector2 position;
    Vector2 lastPosition; // moves only
    int touchId = 0;
    bool handled = false;
};

// The process-wide screen stack (static members only). Push, swap and pop
// requests are queued and applied together at the start of a later update:
// at the next update after a plain commit, or, with a transition, at the
// update after the first transition has reported that the screen is covered.
class ScreenManager
{
public:
    struct ScreenOperationDetails
    {
        // A pop count that stands for every screen on the stack when the
        // operation is applied.
        static constexpr int kAllScreens = -1;

        int operation = SO_Push;
        int count = 1;
        unsigned int name = 0;
        PropertyList properties;
        // A screen built before the queue was applied (owned until used).
        GameScreen* prebuilt = nullptr;
    };

    // Loaders are Callbacks invoked with a ScreenLoadRequest*; asked in
    // ascending key order (equal keys in the order added), the first that
    // fills the request wins.
    static void addScreenLoader(const SharedPtr<Callback>& loader, unsigned int key);
    // Removes the first entry (in key order) holding this very callback.
    static void removeScreenLoader(const SharedPtr<Callback>& loader);

    // Queueing. Pushes and swaps are dropped when no loader is registered.
    static void pushScreen(unsigned int name);
    static void pushScreen(unsigned int name, const PropertyList& properties);
    static void swapScreen(unsigned int name, const PropertyList& properties);
    static void popScreen(bool force);
    // A forced pop of every screen that is on the stack when it is applied
    // (screens pushed earlier in the same queue included).
    static void popAllScreens();

    static void beginScreenChanges(ScreenChangeMethod method);
    // Applies the queue at the next update.
    static void commitScreenChanges();
    // Starts the transitions (unknown numbers are skipped); the queue waits
    // for the first one's covered phase.
    static void commitScreenChanges(unsigned int transitionName, float duration);
    static void commitScreenChanges(unsigned int transitionName, float duration, const PropertyList& properties);
    static void commitScreenChanges(const std::vector<unsigned int>& transitionNames, float duration);
    static void commitScreenChanges(const std::vector<unsigned int>& transitionNames, float duration,
                                    const PropertyList& properties);

    static void update(float elapsedSeconds);
    static void draw(int mode);

    // Positions normalised to the view (0 to 1 on each axis).
    static void touchDown(int touchId, Vector2 position);
    static void touchMoved(int touchId, Vector2 position, Vector2 lastPosition);
    static void touchUp(int touchId, Vector2 position);
    static void accelerometerChanged(float x, float y, float z);

    static GameScreen* peekTop();
    // 0 is the bottom; the index must lie within the stack.
    static GameScreen* getScreenAt(int index);
    // The first screen from the bottom with this number, or null.
    static GameScreen* getScreenWithName(unsigned int name);
    // Whether the player sees the screen: it is on the stack and every
    // screen above it leaves the screens below in view
    // (GameScreen::mShowsScreensBelow). A screen that stops drawing once it
    // is covered goes on drawing while this holds, so a question never
    // stands over an empty frame.
    static bool isInView(const GameScreen* screen);
    static bool isTransitioning() { return !mTransitions.empty(); }
    // The screen whose enter is running (it joins the stack right after), or
    // null: what it asks for during its enter is meant for it, not for the
    // screen still on top.
    static GameScreen* getEnteringScreen() { return mEnteringScreen; }
    // A number given to each screen when it joins the stack, never reused:
    // whoever keeps a screen pointer can tell whether it is still that
    // screen on the stack. 0 for a screen that is not on the stack.
    static unsigned int getScreenSerial(const GameScreen* screen);

    // The screen a change that would leave the stack empty brings instead
    // (the game's title or main menu), pushed with `properties` by the same
    // change, so that no frame is drawn without a screen and the player
    // always has a way on. 0, the start-up value, brings none.
    static void setHomeScreen(unsigned int name, const PropertyList& properties = PropertyList());
    static unsigned int getHomeScreen() { return mHomeScreen; }

    // Deletes every screen (top first, each after its exit) and transition,
    // drops the queue and restores the start-up state (no home screen).
    // Loaders, callbacks and the layer count stay. For shutdown and tests.
    static void reset();

    // Bottom first; owned.
    static std::vector<GameScreen*> mScreenStack;
    static std::vector<ScreenOperationDetails> mPrepList;
    static ScreenChangeMethod mFlushMethod;
    static bool mBackKeyPressed;
    static SharedPtr<Callback> mPreUpdateCallback;
    static SharedPtr<Callback> mPostUpdateCallback;
    static SharedPtr<Callback> mPreDrawCallback;
    static SharedPtr<Callback> mPostDrawCallback;
    static SharedPtr<Callback> mTouchFirstResponderCallback;
    static std::multimap<unsigned int, SharedPtr<Callback>> mLoaderFunctions;
    // Running transitions in creation order; owned.
    static std::vector<Transition*> mTransitions;
    static int mLayerCount;
    static unsigned int mCurrentTransitionPhase;

private:
    static void _addToStack(GameScreen* screen);
    static std::map<const GameScreen*, unsigned int> mScreenSerials;
    static unsigned int mLastScreenSerial;
    static GameScreen* mEnteringScreen;
    static unsigned int mHomeScreen;
    static PropertyList mHomeProperties;

    // Queues a push or swap of the named screen; nothing without loaders.
    static void _queueScreen(int operation, unsigned int name, const PropertyList& properties);
    static void _goFlush();
    // After a change that left the stack empty: the home screen, when one is
    // set and a loader builds it.
    static void _pushHomeScreen();
    // A queue that pops every screen must be able to build each screen it
    // pushes after that, or the player would be left with an empty stack:
    // such a queue is dropped whole (logged) before anything is popped.
    static bool _queueLeavesAScreen();
    static bool _canLoadScreen(unsigned int name, GameScreen*& built);
    static void _pushScreen(GameScreen* screen);
    static void _popScreen(bool force);
    static void _swapScreen(GameScreen* screen);

    static GameScreen* _loadScreen(unsigned int name);
    // Asks each loader in turn until one builds the screen or, when probing,
    // says it could.
    static void _askLoaders(ScreenLoadRequest& request);
    static void _deleteScreen(GameScreen* screen);
    // After a screen left: the texture manager and the sound manager let go
    // of what no screen holds any more.
    static void _releaseMemory();
    static void _updateTransitions(float elapsedSeconds, GameScreen* top);
    static void _routeTouch(TouchEventDetails& details);
};

} // namespace Kestovar
