#pragma once

#include "GameKit/SeaweedStrand.h"

namespace Ondrel
{

// A decorative swaying strand for the level selection, standing up from its
// pinned base (y grows downward in screen coordinates) and lifted by a
// negative gravity; the ribbon spreads the texture's own v range over the
// strand.
class SeaweedStrand : public GameKit::SeaweedStrand
{
public:
    using GameKit::SeaweedStrand::init;
    void init(float width, float length, int segments, const Kestovar::Vector2& base, float mass, float phase)
    {
        GameKit::SeaweedStrand::init(width, length, segments, base, mass, phase, Kestovar::Vector2(0.0f, -1.0f));
    }
};

} // namespace Ondrel
