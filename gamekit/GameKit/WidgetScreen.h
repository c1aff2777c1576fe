#pragma once

// The base both games' screens stand on: the engine's screen joined with the
// widget event interface. It owns the screen's widget manager (the whole
// screen in points) and sprite batch, hands touches to the widgets, plays
// the push buttons' sounds (groups 140 and 141), and keeps the answers of
// layout loads, curve requests and callbacks from reaching a screen that has
// gone. Each game's screen base adds its own messages and dialogue.

#include "GameKit/RequestTokens.h"

#include "Containers/GuardedMemberCallback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/WidgetManagerEventHandler.h"
#include "Graphics/SpriteBatch.h"
#include "Math/Curve.h"
#include "Math/CurveManager.h"
#include "Messages/Message.h"
#include "Screens/GameScreen.h"

#include <string>
#include <vector>

namespace GameKit
{

class WidgetScreen : public Kestovar::GameScreen, public Kestovar::WidgetManagerEventHandler
{
public:
    explicit WidgetScreen(unsigned int screenId);
    ~WidgetScreen() override;

    // No button stays pressed under a screen pushed over this one.
    void beingStacked() override;
    void touchDown(int touchId, Kestovar::Vector2 position) override;
    void touchMoved(int touchId, Kestovar::Vector2 position, Kestovar::Vector2 lastPosition) override;
    void touchUp(int touchId, Kestovar::Vector2 position) override;
    // Interface sounds: an enabled push button that does not react on the
    // finger down plays group 140 when it takes a finger and 141 when the
    // finger leaves it or is lifted on it.
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;

    Kestovar::WidgetManager* getWidgetManager() const { return mWidgetMgr; }
    const RequestTokens& getRequests() const { return mRequests; }

    // The projection widgets are drawn in: screen points with y down, near
    // 0.1, far 1.0, the model view moved to z = -0.11 (just in front of the
    // near plane).
    static void loadScreenMatrices();

protected:
    // Starts the batch, loads the screen matrices, draws every widget
    // (premultiplied) and flushes.
    void renderWidgets();
    // Pops the top screen (not forced) and commits, so it leaves at the start
    // of the next screen-manager update.
    static void closeScreen();

    // Loads a layout into the widget manager; `method` receives the loader's
    // record (the address of its success flag), and only while this screen
    // exists.
    template <class T>
    void loadLayout(const std::string& path, void (T::*method)(void*))
    {
        Kestovar::WidgetHelper::loadWidgetsXML(path, mWidgetMgr, guarded(method));
    }

    // Asks the curve manager for a curve into `target` (a member of the
    // screen); `method` receives the manager's record, and only while this
    // screen exists. A request still pending when the screen goes is
    // cancelled.
    template <class T>
    void requestCurve(Kestovar::SharedPtr<Kestovar::Curve>* target, const std::string& path, void (T::*method)(void*))
    {
        mCurveTargets.push_back(target);
        Kestovar::CurveManager::getManager()->getCurve(target, path, guarded(method));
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

    // Whether the message answers a request of this screen; each request is
    // answered once.
    bool claimAnswer(const Kestovar::Message& message) { return mRequests.claim(message); }

    Kestovar::SpriteBatch mSpriteBatch;
    Kestovar::WidgetManager* mWidgetMgr;
    RequestTokens mRequests;

private:
    Kestovar::SharedPtr<bool> mAlive;
    std::vector<Kestovar::SharedPtr<Kestovar::Curve>*> mCurveTargets;
};

} // namespace GameKit
