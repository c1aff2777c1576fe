#pragma once

#include "Screens/Transition.h"

namespace Kestovar
{

// Number 1: a full-screen quad fades from transparent to the colour ("color",
// default black), holds for the pause, and fades out again. A caption fades
// in and out with it.
class Transition_Fade : public Transition
{
public:
    Transition_Fade();

    void setup(float duration) override;
    void setup(float duration, const PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    float mQuadAngle = 0.0f;
    Vector2 mQuadSize;
    Vector2 mQuadPosition;
    Color mCurrentColor{0, 0, 0, 0};
    Color mStartColor{0, 0, 0, 0};
    Color mEndColor{0, 0, 0, 255};
};

} // namespace Kestovar
