#pragma once

#include "Interactive/InteractiveObject.h"

namespace Ondrel
{

// An object hidden under algae: the world fills its area with algae cells
// (addAlgae, getAlgaeCount) when the level loads.
class AlgaeHider : public InteractiveObject
{
public:
    AlgaeHider() { mType = IOT_ALGAE_HIDER; }
};

} // namespace Ondrel
