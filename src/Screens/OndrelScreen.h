#pragma once

#include "GameKit/ScreenKit.h"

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
#include "Screens/RequestTokens.h"

#include <string>
#include <vector>

namespace Ondrel
{

// The base of every screen of the main game: the engine's screen joined with
// the widget event interface. It owns the screen's widget manager (the whole
// screen in points) and sprite batch, hands touches to the widgets and plays
// the push buttons' sounds.
//
// The conventions its subclasses follow: one layout "/Data/SN_<name>.xml"
// loaded with loadLayout, widgets bound by id (a widget the layout lacks is
// looked up as null and skipped), widgets drawn on layer 1 with drawWidgets,
// and a screen that leaves calls closeScreen. Questions to the player go
// through pushDialogue; the answer is acted on only when claimAnswer accepts
// it, so a screen never acts on a dialogue another screen or the shell asked.
class OndrelScreen : public Kestovar::GameScreen, public Kestovar::WidgetManagerEventHandler
{
public:
    // Sound groups of a push button that takes a finger, and lets it go.
    static constexpr int SOUND_BUTTON_PRESSED = GameKit::SOUND_BUTTON_PRESSED;
    static constexpr int SOUND_BUTTON_RELEASED = GameKit::SOUND_BUTTON_RELEASED;

    explicit OndrelScreen(unsigned int screenId);
    ~OndrelScreen() override;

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

    // Sends a platform message (category 16).
    static void sendMessage(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());
    // The projection widgets are drawn in: screen points with y down, the
    // model view just in front of the near plane.
    static void loadScreenMatrices();

protected:
    // The standard widget drawing on layer 1 (nothing on other layers).
    void drawWidgets(int layer);
    // The widget drawing itself: a screen projection in points with y down,
    // then every visible widget through the batch.
    void renderWidgets();
    // Pops this screen (not forced) and commits, so it leaves at the start of
    // the next screen-manager update.
    void closeScreen();

    // Loads a layout into the widget manager; `method` receives the loader's
    // record (the address of its success flag), and only while this screen
    // exists.
    template <class T>
    void loadLayout(const std::string& path, void (T::*method)(void*))
    {
        Kestovar::WidgetHelper::loadWidgetsXML(path, mWidgetMgr, guarded(method));
    }

    // Asks the curve manager for a curve into `target` (a member of the
    // screen); `method` receives the manager's record. A request still
    // pending when the screen goes is cancelled.
    template <class T>
    void requestCurve(Kestovar::SharedPtr<Kestovar::Curve>* target, const std::string& path, void (T::*method)(void*))
    {
        mCurveTargets.push_back(target);
        Kestovar::CurveManager::getManager()->getCurve(target, path, guarded(method));
    }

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

    // Pushes the modal dialogue with these properties and a request token of
    // this screen, and commits without a transition. Returns the token.
    int pushDialogue(Kestovar::PropertyList properties);
    // Whether the message answers a request of this screen; each request is
    // answered once.
    bool claimAnswer(const Kestovar::Message& message) { return mRequests.claim(message); }
    // Draws the screen's widgets in screen points (y down), premultiplied, on
    // a batch the caller has started.
    void drawWidgetsInScreenPoints();

    Kestovar::SpriteBatch mSpriteBatch;
    Kestovar::WidgetManager* mWidgetMgr;
    RequestTokens mRequests;

private:
    Kestovar::SharedPtr<bool> mAlive;
    std::vector<Kestovar::SharedPtr<Kestovar::Curve>*> mCurveTargets;
};

// Drops the layout loads still pending for a widget manager that is going
// away, so that a layout file answering later builds nothing into it.
void cancelLayoutLoads(const Kestovar::WidgetManager* manager);

// A curve's value at a time; the time itself (a straight line) while the
// curve is missing or has not loaded, so animations still run their course.
float evaluateOr(const Kestovar::SharedPtr<Kestovar::Curve>& curve, float time);

// The integer part of p x 255, 0 at or below 0 and 255 at or above 1: the
// fade level the screens give widget colours.
int fadeLevel(float p);

} // namespace Ondrel
