#pragma once

#include "GameKit/SeaweedStrand.h"

namespace Zorrit
{

// The swaying strand that hangs from a water balloon and decorates the
// level-result popup: laid out from its root along the direction its owner
// gives, and drawn one whole texture unit down from the texture's maximum v
// (1 / count per link), also when the texture is a piece of an atlas.
class SeaweedStrand : public GameKit::SeaweedStrand
{
public:
    SeaweedStrand() { mWholeTextureUnit = true; }
    // Sets the root (position and previous position of point 0) for good.
    void setBottomPosition(const Kestovar::Vector2& bottom)
    {
        mBasePosition = bottom;
        if (!mParticles.mParticles.empty())
        {
            mParticles.mParticles[0].position = bottom;
            mParticles.mParticles[0].previousPosition = bottom;
        }
    }
};

} // namespace Zorrit
