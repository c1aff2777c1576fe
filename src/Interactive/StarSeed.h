#pragma once

#include "Interactive/InteractiveObject.h"

namespace Ondrel
{

// A goal item. The world keeps those that take contaminated water in
// mContaminatedDucks (bubbles over them each step), kills those an explosion
// reaches (killMe) and lets them follow the tilt in bonus levels
// (followTilt).
class StarSeed : public InteractiveObject
{
public:
    StarSeed() { mType = IOT_STAR_SEED; }
};

} // namespace Ondrel
