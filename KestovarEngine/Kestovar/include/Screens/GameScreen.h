#pragma once

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{

class WidgetManager;

// The base of every screen. Screens live on the screen manager's stack, which
// creates them through its loaders, drives their life cycle and deletes them.
//
// Life cycle, in the order the manager calls it: loadPropertyList, enter (the
// screen below then receives beingStacked), then update / draw / input every
// frame; beingStacked when another screen is pushed over it, regainedTop when
// it is the top again; exit, then deletion.
class GameScreen
{
public:
    explicit GameScreen(unsigned int name) : mName(name) {}
    virtual ~GameScreen() {}

    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    virtual void enter() = 0;
    virtual void exit() = 0;
    // A hook for the platform layer; the screen manager never calls it.
    virtual void recreateGraphicsContext() {}
    // Another screen was pushed over this one.
    virtual void beingStacked() {}
    // This screen is the top of the stack again.
    virtual void regainedTop() {}
    virtual void update(float elapsedSeconds, bool isTopScreen) = 0;
    virtual void draw(int layer) = 0;
    // The properties the screen was requested with; called before enter.
    virtual void loadPropertyList(const PropertyList& properties) { (void)properties; }

    // Touches in screen pixels, origin at the top left. The games' screen
    // bases forward them to their widget managers.
    virtual void touchDown(int touchId, Vector2 position)
    {
        (void)touchId;
        (void)position;
    }
    virtual void touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
    {
        (void)touchId;
        (void)position;
        (void)lastPosition;
    }
    virtual void touchUp(int touchId, Vector2 position)
    {
        (void)touchId;
        (void)position;
    }
    // A hook for the platform layer; the screen manager never calls it.
    virtual void touchLost(int touchId) { (void)touchId; }
    virtual void backKeyPressed() {}
    virtual void accelerometerChanged(float x, float y, float z)
    {
        (void)x;
        (void)y;
        (void)z;
    }
    // Whether input stops at this screen (true) or goes on to the one below.
    virtual bool consumesInput() { return true; }
    // A phase of the running transition (TransitionPhase) was reported.
    virtual void notifyTransitionPhaseChange(unsigned int phase) { (void)phase; }

    // The screen's number, as the loaders know it.
    unsigned int mName;
    // Set by the games while the screen is on its way out, so a second
    // request to leave is ignored.
    bool mLeaving = false;
    // A non-forced pop removes the screen only while this is set.
    bool mPoppable = true;
    // The screens below are updated only while this is set.
    bool mUpdateScreensBelow = true;
    // Set by a screen drawn over the screens below it that leaves them in
    // view (a question, a message, an overlay page): a screen that stops
    // drawing once another is pushed over it goes on drawing under such a
    // one (ScreenManager::isInView).
    bool mShowsScreensBelow = false;
    // The screen's widgets, for transitions that move them; not owned here.
    WidgetManager* mWidgetManager = nullptr;
    // While the top screen holds transitions and is not ready, no transition
    // advances (a screen that loads over several frames).
    bool mHoldsTransition = false;
    bool mReadyForTransition = false;
};

} // namespace Kestovar
