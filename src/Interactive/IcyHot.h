#pragma once

#include "Interactive/InteractiveObject.h"

namespace Ondrel
{

// A heat/cold device. The world keeps them in mIcyHots (frost particles
// around them each step) and removes one that an explosion reaches.
class IcyHot : public InteractiveObject
{
public:
    IcyHot() { mType = IOT_ICY_HOT; }
};

} // namespace Ondrel
