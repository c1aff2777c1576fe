#pragma once

#include "Interactive/InteractiveObject.h"

#include <vector>

namespace Ondrel
{

// A switch. The world keeps them in mSwitches (sparks over them each step)
// and pulses a switch and the objects it drives when it flips (mSwitchAnims).
class Switch : public InteractiveObject
{
public:
    Switch() { mType = IOT_SWITCH; }

    // The objects the switch drives.
    std::vector<InteractiveObject*> mConnectedObjects;
};

} // namespace Ondrel
