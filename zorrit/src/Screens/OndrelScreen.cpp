/*
 * Opens the dialogue, stamping the request token into the properties before the push so that they
 * carry it along.
 */
#include "Screens/OndrelScreen.h"

#include "Screens/ScreenIds.h"
#include "Screens/ScreenManager.h"

namespace Zorrit
{

using namespace Kestovar;

int OndrelScreen::pushDialogue(PropertyList properties)
{
    const int token = mRequests.stamp(properties);
    ScreenManager::pushScreen(SID_Dialogue, properties);
    ScreenManager::commitScreenChanges();
    return token;
}

} // namespace Zorrit
