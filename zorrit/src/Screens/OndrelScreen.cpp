#include "Screens/OndrelScreen.h"

#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenManager.h"

#include <utility>

namespace Zorrit
{

using namespace Kestovar;

OndrelScreen::OndrelScreen(unsigned int screenId)
    : GameScreen(screenId), mWidgetMgr(new WidgetManager(this, ScreenCoord::sScreenSize)), mAlive(new bool(true))
{
    mWidgetManager = mWidgetMgr;
}

OndrelScreen::~OndrelScreen()
{
    *mAlive = false;
    for (SharedPtr<Curve>* target : mCurveTargets)
    {
        CurveManager::getManager()->cancelCurveRequests(target);
    }
    GameKit::cancelLayoutLoads(mWidgetMgr);
    mWidgetManager = nullptr;
    mWidgetMgr->clearAndDestroyAllWidgets();
    delete mWidgetMgr;
    mWidgetMgr = nullptr;
}

void OndrelScreen::closeScreen()
{
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
}

int OndrelScreen::pushDialogue(PropertyList properties)
{
    const int token = mRequests.stamp(properties);
    ScreenManager::pushScreen(SID_Dialogue, properties);
    ScreenManager::commitScreenChanges();
    return token;
}

void OndrelScreen::beingStacked()
{
    mWidgetMgr->_clearFingers();
}

void OndrelScreen::touchDown(int touchId, Vector2 position)
{
    mWidgetMgr->touchDown(touchId, position);
}

void OndrelScreen::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    mWidgetMgr->touchMoved(touchId, position, lastPosition);
}

void OndrelScreen::touchUp(int touchId, Vector2 position)
{
    mWidgetMgr->touchUp(touchId, position);
}

void OndrelScreen::handleFocus(Widget* widget, FocusEvent event)
{
    GameKit::playButtonFocusSound(widget, event);
}

void OndrelScreen::loadScreenMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

void OndrelScreen::renderWidgets()
{
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // Textures are premultiplied: a widget fades by scaling all four channels.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawAll(mSpriteBatch);
    mSpriteBatch.flush();
}

} // namespace Zorrit
