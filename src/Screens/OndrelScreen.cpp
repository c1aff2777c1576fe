#include "Screens/OndrelScreen.h"

#include "GameKit/ModalKit.h"
#include "GameKit/ScreenKit.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Messages/BroadcastManager.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenManager.h"
#include "Screens/Screen_Dialogue.h"

#include <GLES/gl.h>

#include <utility>

namespace Ondrel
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
    cancelLayoutLoads(mWidgetMgr);
    mWidgetManager = nullptr;
    mWidgetMgr->clearAndDestroyAllWidgets();
    delete mWidgetMgr;
    mWidgetMgr = nullptr;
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

void OndrelScreen::sendMessage(int id, const PropertyList& properties)
{
    Message message(PLATFORM_MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void OndrelScreen::drawWidgets(int layer)
{
    if (layer == 1)
    {
        renderWidgets();
    }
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

void OndrelScreen::loadScreenMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

void OndrelScreen::closeScreen()
{
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
}

int OndrelScreen::pushDialogue(PropertyList properties)
{
    return Screen_Dialogue::push(mRequests, std::move(properties));
}

void cancelLayoutLoads(const WidgetManager* manager)
{
    GameKit::cancelLayoutLoads(manager);
}

float evaluateOr(const SharedPtr<Curve>& curve, float time)
{
    return GameKit::evaluateOr(curve, time);
}

int fadeLevel(float p)
{
    return GameKit::fadeLevel(p);
}

void OndrelScreen::drawWidgetsInScreenPoints()
{
    const Kestovar::Vector2 screen = Kestovar::ScreenCoord::sScreenSize;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0.0f, screen.x, screen.y, 0.0f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawAll(mSpriteBatch);
}

} // namespace Ondrel
