/*
 * Binds a screen's lifetime to its widget manager and to the answers it waits for. The constructor
 * creates the manager and a shared alive flag, which every callback made by guarded() holds. The
 * destructor clears that flag first, then withdraws curve and layout requests, and only then
 * destroys the widgets. In between, touches pass straight to the manager.
 */
#include "GameKit/WidgetScreen.h"

#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"

#include <GLES/gl.h>

namespace GameKit
{

using namespace Kestovar;

WidgetScreen::WidgetScreen(unsigned int screenId)
    : GameScreen(screenId), mWidgetMgr(new WidgetManager(this, ScreenCoord::sScreenSize)), mAlive(new bool(true))
{
    // The inherited pointer names the same manager, so the destructor has to null it as well
    // before the delete.
    mWidgetManager = mWidgetMgr;
}

WidgetScreen::~WidgetScreen()
{
    *mAlive = false;
    // Each requestCurve call adds an entry and none is removed when its curve arrives, so a target
    // may be cancelled after its answer, or twice.
    for (SharedPtr<Curve>* target : mCurveTargets)
    {
        CurveManager::getManager()->cancelCurveRequests(target);
    }
    cancelLayoutLoads(mWidgetMgr);
    mWidgetManager = nullptr;
    mWidgetMgr->clearAndDestroyAllWidgets();
    delete mWidgetMgr;
    mWidgetMgr = nullptr;
}

void WidgetScreen::beingStacked()
{
    mWidgetMgr->_clearFingers();
}

void WidgetScreen::touchDown(int touchId, Vector2 position)
{
    mWidgetMgr->touchDown(touchId, position);
}

void WidgetScreen::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    mWidgetMgr->touchMoved(touchId, position, lastPosition);
}

void WidgetScreen::touchUp(int touchId, Vector2 position)
{
    mWidgetMgr->touchUp(touchId, position);
}

void WidgetScreen::handleFocus(Widget* widget, FocusEvent event)
{
    playButtonFocusSound(widget, event);
}

void WidgetScreen::loadScreenMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

void WidgetScreen::renderWidgets()
{
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // Textures are premultiplied: a widget fades by scaling all four channels.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawAll(mSpriteBatch);
    // Flushed while the matrices and blending set above still apply, since batched sprites may not
    // be drawn before this.
    mSpriteBatch.flush();
}

void WidgetScreen::closeScreen()
{
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
}

} // namespace GameKit
