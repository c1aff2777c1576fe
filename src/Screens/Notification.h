#pragma once

// The main game's notification panels are the shared ones
// (GameKit/Notification.h) in their default style.
#include "GameKit/Notification.h"

namespace Ondrel
{

using Notification = GameKit::Notification;

} // namespace Ondrel
