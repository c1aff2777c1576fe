/*
 * Ties the game kit's shared screen code to the main game by wrapping outgoing messages in its
 * platform category and opening its own dialogue. The curve, fade and layout helpers forward to
 * the kit, so both give the same results.
 */
#include "Screens/OndrelScreen.h"

#include "GameKit/ModalKit.h"
#include "GameKit/ScreenKit.h"

#include "Graphics/GraphicsGL.h"
#include "Messages/BroadcastManager.h"
#include "Screens/PlatformMessages.h"
#include "Screens/Screen_Dialogue.h"

#include <GLES/gl.h>

#include <utility>

namespace Ondrel
{

using namespace Kestovar;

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

int OndrelScreen::pushDialogue(PropertyList properties)
{
    // The token comes from this screen's own mRequests, which lets claimAnswer tell its answers
    // from those to other screens.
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
    // Matrices and blending are set before drawAll, which relies on both.
    loadScreenMatrices();
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawAll(mSpriteBatch);
}

} // namespace Ondrel
