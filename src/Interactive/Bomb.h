#pragma once

#include "Interactive/InteractiveObject.h"

namespace Ondrel
{

// A bomb: soaks up fluid, is lit and explodes. The world keeps its bombs in
// mBombs (sparks over them each step) and sets them off through
// setToExplode.
class Bomb : public InteractiveObject
{
public:
    Bomb() { mType = IOT_BOMB; }
};

} // namespace Ondrel
