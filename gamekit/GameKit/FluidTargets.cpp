/*
 * Sizes the fluid renderers' off-screen targets and builds the wobbling refraction lattice. The
 * two functions share no state; the wobble moves only through the phase that the caller passes
 * back in.
 */
#include "GameKit/FluidTargets.h"

#include <cmath>

namespace GameKit
{

using Kestovar::PositionTextureColorVert;
using Kestovar::Vector2;

namespace
{

constexpr int kColumns = 16;
constexpr int kRows = 25;

} // namespace

FluidTargetSizes fluidTargetSizes(int memoryClass, const Vector2& screen)
{
    FluidTargetSizes sizes;
    sizes.mFull[0] = int(screen.x);
    sizes.mFull[1] = int(screen.y);
    sizes.mUseTargets = memoryClass >= 128;
    // Sizes are filled in even when mUseTargets is false. Division truncates: a width of 1025
    // becomes 512 here, then 256 in mHalf.
    if (memoryClass < 512)
    {
        sizes.mFull[0] /= 2;
        sizes.mFull[1] /= 2;
    }
    sizes.mHalf[0] = sizes.mFull[0] / 2;
    sizes.mHalf[1] = sizes.mFull[1] / 2;
    return sizes;
}

void buildRefractionStrip(std::vector<PositionTextureColorVert>& out, const Vector2& c, const Vector2& s,
                          const Vector2& maxUV, uint8_t grey, float& phase)
{
    out.clear();
    const float p = phase;
    const auto vertex = [&](int i, int j) {
        PositionTextureColorVert v;
        v.x = c.x - s.x / 2.0f + float(i) * s.x / float(kColumns - 1);
        v.y = c.y + s.y / 2.0f - float(j) * s.y / float(kRows - 1);
        // Offsets (du, dv) are (cos, sin) for k up to 3, (sin, sin) at 4, (sin, cos) from 5.
        const int k = (i + j) % 9;
        const float du = k > 3 ? std::sin(p) : std::cos(p);
        const float dv = k > 4 ? std::cos(p) : std::sin(p);
        v.u = float(i) * maxUV.x / float(kColumns - 1) + 0.005f * du;
        v.v = maxUV.y - float(j) * maxUV.y / float(kRows - 1) + 0.005f * dv;
        v.r = v.g = v.b = grey;
        v.a = 0;
        return v;
    };
    for (int j = 0; j + 1 < kRows; ++j)
    {
        // Repeating each row's end points makes zero-area triangles that hide the jump between
        // rows; 34 points per row, an even count, keeps the winding.
        out.push_back(vertex(0, j));
        for (int i = 0; i < kColumns; ++i)
        {
            out.push_back(vertex(i, j));
            out.push_back(vertex(i, j + 1));
        }
        out.push_back(vertex(kColumns - 1, j + 1));
    }
    phase += 0.1f;
}

} // namespace GameKit
