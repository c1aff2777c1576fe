#pragma once

#include "GameKit/Notification.h"

namespace Zorrit
{

// A notification panel of the sibling game's overlay: the shared panel
// (GameKit/Notification.h) with the sibling's look. Its text starts at 42
// points of line height (21 below 384 points of width), its scale curves
// size the label, its colour curve fades the label's colours, and its clock
// runs at `mSpeed` (the "standard" toast runs at 2).
class Notification : public GameKit::Notification
{
public:
    static GameKit::Notification::NotificationStyle siblingStyle();

    Notification() : GameKit::Notification(siblingStyle()) {}
};

} // namespace Zorrit
