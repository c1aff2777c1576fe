// The launcher's bridge: the sibling game's platform requests, while it runs
// inside the main game, served through the host's services: the requests both
// shells serve alike (ZorritSharedRequests), then the launcher's own steps.

#include "ZorritDemoManager.h"
#include "ZorritSharedRequests.h"

#include "Screens/ZorritPlatformMessages.h"

#include "Messages/Message.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;
using namespace Zorrit;

bool ZorritDemoManager::messageRx(const Message& message)
{
    ZorritDemoAppDelegate* host = mDelegate;
    bool handled = false;
    if (serveSharedPlatformRequest(message, host, handled))
        return handled;
    switch (message.getId())
    {
        case MID_UnregisterForPush:
            if (host)
                host->unregisterForRemoteNotifications();
            return true;
        case MID_ResetDatabase:
            // The reset page tells the player the game is reset: it is.
            if (!host || !host->resetSiblingDatabase())
                Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Error,
                                         "[ZorritDemoManager] the sibling database could not be reset\n");
            return false;
        case MID_ReloadLocalisation: loadLocalizationScript(); return true;
        case MID_StopZorritDemo:
            Kestovar::Logger::printf("ZorritDemo", Kestovar::Logger::Debug, "[ZorritDemoManager] MID_StopZorritDemo\n");
            pushEmptyScreen();
            return true;
        case MID_SoundConfig: initMusic(message.mProperties["SoundConfigPath"].asString()); return true;
        case MID_MusicReady: finishStartingGame(); return true;
        case MID_HandOverDone: stopGame(); return true;
        default: return false;
    }
}

} // namespace Ondrel
