/*
 * Fills in the style that the Notification constructor hands to the shared panel when it is built.
 */
#include "Screens/Notification.h"

namespace Zorrit
{

GameKit::Notification::NotificationStyle Notification::siblingStyle()
{
    NotificationStyle style;
    style.narrowLineHeight = 21.0f;
    style.wideLineHeight = 42.0f;
    style.scaleLabel = true;
    style.fadeColors = true;
    style.logChannel = "QJX";
    return style;
}

} // namespace Zorrit
