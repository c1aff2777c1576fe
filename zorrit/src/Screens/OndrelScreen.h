#pragma once

#include "Containers/GuardedMemberCallback.h"
#include "Containers/SharedPtr.h"
#include "GameKit/RequestTokens.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "Graphics/SpriteBatch.h"
#include "Math/CurveManager.h"
#include "Screens/GameScreen.h"

#include <string>
#include <vector>

namespace Zorrit
{

// The base of every screen of the sibling game: the engine's screen joined
// with the widget event interface. It owns the screen's widget manager (the
// whole screen in points) and sprite batch, hands touches to the widgets and
// plays the push buttons' sounds (groups 140 and 141, the main game's rule).
// Each screen passes its own id (ScreenIds.h) as its name.
class OndrelScreen : public Kestovar::GameScreen, public Kestovar::WidgetManagerEventHandler
{
public:
    explicit OndrelScreen(unsigned int screenId);
    ~OndrelScreen() override;

    // No button stays pressed under a screen pushed over this one.
    void beingStacked() override;
    void touchDown(int touchId, Kestovar::Vector2 position) override;
    void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition) override;
    void touchUp(int touchId, Kestovar::Vector2 position) override;
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;

    Kestovar::WidgetManager* getWidgetManager() const { return mWidgetMgr; }

    // The projection widgets are drawn in: screen points with y down, near
    // 0.1, far 1.0, the model view moved to z = -0.11.
    static void loadScreenMatrices();

protected:
    // Starts the batch, loads the screen matrices, draws every widget and
    // flushes.
    void renderWidgets();

    // Loads a layout into the widget manager; `method` receives the loader's
    // record (the address of its success flag), and only while this screen
    // exists.
    template <class T>
    void loadLayout(const std::string& path, void (T::*method)(void*))
    {
        Kestovar::WidgetHelper::loadWidgetsXML(
            path, mWidgetMgr,
            Kestovar::SharedPtr<Kestovar::Callback>(
                new Kestovar::GuardedMemberCallback<T>(static_cast<T*>(this), method, mAlive)));
    }

    // Asks the curve manager for a curve into `target` (a member of the
    // screen); `method` receives the manager's record, and only while this
    // screen exists. A request still pending when the screen goes is
    // cancelled.
    template <class T>
    void requestCurve(Kestovar::SharedPtr<Kestovar::Curve>* target, const std::string& path, void (T::*method)(void*))
    {
        mCurveTargets.push_back(target);
        Kestovar::CurveManager::getManager()->getCurve(
            target, path,
            Kestovar::SharedPtr<Kestovar::Callback>(
                new Kestovar::GuardedMemberCallback<T>(static_cast<T*>(this), method, mAlive)));
    }

    // A callback to `method` that runs only while this screen exists.
    template <class T>
    Kestovar::SharedPtr<Kestovar::Callback> guarded(void (T::*method)(void*))
    {
        return Kestovar::SharedPtr<Kestovar::Callback>(
            new Kestovar::GuardedMemberCallback<T>(static_cast<T*>(this), method, mAlive));
    }
    // The same; `onDead` receives an answer that comes after the screen went
    // (to release what the answer hands over).
    template <class T>
    Kestovar::SharedPtr<Kestovar::Callback> guarded(void (T::*method)(void*), Kestovar::Callback::Function onDead)
    {
        return Kestovar::SharedPtr<Kestovar::Callback>(
            new Kestovar::GuardedMemberCallback<T>(static_cast<T*>(this), method, mAlive, onDead));
    }

    // The widget of that layout id when it exists and is of that class.
    template <class W>
    W* widgetAs(int id) const
    {
        return dynamic_cast<W*>(mWidgetMgr->getWidget(id));
    }
    Kestovar::Widget* widget(int id) const { return mWidgetMgr->getWidget(id); }

    // Pops this screen (not forced) and commits.
    static void closeScreen();

    // Pushes the dialogue (506) with these properties and a request token of
    // this screen, and commits. Returns the token its answer carries.
    int pushDialogue(Kestovar::PropertyList properties);
    // Whether the message answers a request of this screen; each request is
    // answered once.
    bool claimAnswer(const Kestovar::Message& message) { return mRequests.claim(message); }

    GameKit::RequestTokens mRequests;

    // The screen's once-only flag of its leaving handlers.
    bool mLeaving = false;
    Kestovar::SpriteBatch mSpriteBatch;
    Kestovar::WidgetManager* mWidgetMgr;

private:
    Kestovar::SharedPtr<bool> mAlive;
    std::vector<Kestovar::SharedPtr<Kestovar::Curve>*> mCurveTargets;
};

} // namespace Zorrit
