#pragma once

#include "Screens/Transition.h"

namespace Kestovar
{

// Number 0: an opaque black panel the size of the screen slides in from one
// side, covers the screen, and slides out at another ("wipeDirection",
// "wipeDirectionIn", "wipeDirectionOut": 0 right to left, 1 left to right,
// 2 bottom to top, 3 top to bottom).
class Transition_Wipe : public Transition
{
public:
    Transition_Wipe();

    void setup(float duration) override;
    void setup(float duration, const PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    // Screen-relative entry and exit centres of a side (0-3); false for
    // any other value.
    static bool sidePositions(int side, Vector2& entry, Vector2& exit);

    Vector2 mStartPosition;
    Vector2 mCoverPosition;
    Vector2 mEndPosition;
    Vector2 mCurrentPosition;
    float mQuadAngle = 0.0f;
    Vector2 mQuadSize;
    Color mQuadColor{0, 0, 0, 255};
};

} // namespace Kestovar
