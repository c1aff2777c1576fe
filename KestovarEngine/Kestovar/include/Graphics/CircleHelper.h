#pragma once
// Draws a filled circle or pie slice at once, outside the sprite batch,
// placed by the GL model-view matrix. Angles are in degrees.

#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{

class CircleHelper
{
public:
    static constexpr int kSegments = 32;

    // Degrees of one segment.
    static float mSegStep;
    // kSegments triangles of three vertices, rebuilt by _resetVerts.
    static Vector2 mVerts[kSegments * 3];
    static Color mVertColors[kSegments * 3];

    // A pie slice of the given radius that starts at the local direction
    // (0, 1) and turns by sweep degrees (0 to 360; values outside are taken
    // as the nearer end); 360 is the full disc. upright false mirrors the
    // slice across the local x axis.
    static void drawFilledCircleSegment(const Vector2& centre, float angle, float radius, float sweep, bool upright,
                                        const Color& color);

    // Rebuilds the full segments and colours all vertices.
    static void _resetVerts(const Color& color);
};

} // namespace Kestovar
