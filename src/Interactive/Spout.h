#pragma once

#include "Interactive/InteractiveObject.h"

#include <cmath>

namespace Ondrel
{

// A spout: pours fluid, or takes it in and passes it on. The world asks each
// spout for the particles it takes at its end (pickFinalParticles) and keeps
// those that feed the goal in mSpouts.
class Spout : public InteractiveObject
{
public:
    Spout() { mType = IOT_SPOUT; }

    // Where fluid leaves the spout: the mouth offset (object space) placed by
    // the world transform, then `extra` further along the offset's direction.
    Kestovar::Vector2 getWorldMouthPosition(float extra) const
    {
        const Kestovar::Vector2 scale = getWorldScale();
        const float angle = getWorldAngle();
        const Kestovar::Vector2 scaled(mMouthOffset.x * scale.x, mMouthOffset.y * scale.y);
        const Kestovar::Vector2 v(scaled.x * std::cos(angle) - scaled.y * std::sin(angle),
                                  scaled.x * std::sin(angle) + scaled.y * std::cos(angle));
        const float length = v.length();
        const Kestovar::Vector2 unit = length > 1e-8f ? v / length : v;
        return getWorldPosition() + v + unit * extra;
    }

    // "OffsetToMouth", in object space.
    Kestovar::Vector2 mMouthOffset;
    // A water balloon hanging on the mouth (set by the balloon).
    InteractiveObject* mBalloon = nullptr;
};

} // namespace Ondrel
