/*
 * Defines the shared play-state values, with notifications allowed from the start.
 */
#include "Screens/PlayStateStandIn.h"

namespace Ondrel::PlayStateStandIn
{

int currentStoryline = 0;
bool currentLevelIsMyst = false;
bool allowNotifications = true;

} // namespace Ondrel::PlayStateStandIn
