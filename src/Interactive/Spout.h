#pragma once

#include "Interactive/InteractiveObject.h"

namespace Ondrel
{

// A spout: pours fluid, or takes it in and passes it on. The world asks each
// spout for the particles it takes at its end (pickFinalParticles) and keeps
// those that feed the goal in mSpouts.
class Spout : public InteractiveObject
{
public:
    Spout() { mType = IOT_SPOUT; }
};

} // namespace Ondrel
