#pragma once

// What both games' play screens do alike with their level and camera: the
// world's grid width for the screen's aspect, the fixed physics step, the
// conversions between screen points and world units, the camera widened to
// a wide level, the focus box kept inside the level and the pull-back of a
// camera that left the level.

#include "Utilities/AABB.h"
#include "Utilities/Vector2.h"

#include <cmath>

namespace GameKit
{

// Physics runs in steps of exactly 1/60 s at 1.5 times real time.
inline constexpr float PLAY_STEP = 1.0f / 60.0f;
inline constexpr float PLAY_SPEED = 1.5f;

// At most n grid columns of 0.8 units for a screen of that size: n = 120 W / H
// rounded half up, kept within 80..90.
inline int playColumns(const Kestovar::Vector2& screen)
{
    int columns = screen.y > 0.0f ? static_cast<int>(screen.x / (screen.y * 0.008333334f) + 0.5f) : 80;
    if (columns < 81)
    {
        columns = 80;
    }
    else if (columns >= 90)
    {
        columns = 90;
    }
    return columns;
}

// Adds `speed` x dt to the accumulator and calls step() once for every whole
// `step` it holds, taking each away; the rest carries over. Returns the number
// of steps run.
template <class Step>
int runFixedSteps(float& accumulator, float dt, Step&& step, float speed = PLAY_SPEED, float size = PLAY_STEP)
{
    accumulator += speed * dt;
    int steps = 0;
    while (accumulator >= size)
    {
        step();
        accumulator -= size;
        ++steps;
    }
    return steps;
}

// A point on the screen (points, y down) in the world (units, y up) under a
// camera centred at `position` showing `size`.
inline Kestovar::Vector2 screenToWorld(const Kestovar::Vector2& point, const Kestovar::Vector2& position,
                                       const Kestovar::Vector2& size, const Kestovar::Vector2& screen)
{
    return Kestovar::Vector2(position.x - size.x * 0.5f + point.x / screen.x * size.x,
                             position.y + size.y * 0.5f - point.y / screen.y * size.y);
}

// The reverse of screenToWorld.
inline Kestovar::Vector2 worldToScreen(const Kestovar::Vector2& world, const Kestovar::Vector2& position,
                                       const Kestovar::Vector2& size, const Kestovar::Vector2& screen)
{
    return Kestovar::Vector2((world.x - (position.x - size.x * 0.5f)) / size.x * screen.x,
                             (position.y + size.y * 0.5f - world.y) / size.y * screen.y);
}

// A camera size scaled on both axes to the level's width when the level is
// wider; the size as it is otherwise.
inline Kestovar::Vector2 widenToLevel(const Kestovar::Vector2& size, float levelWidth)
{
    if (levelWidth > size.x && size.x > 0.0f)
    {
        return size * (levelWidth / size.x);
    }
    return size;
}

// The centre of a view of `size` around `centre` moved so that the view lies
// inside the level: one side per axis, the left (bottom) edge first.
inline Kestovar::Vector2 keepViewInLevel(Kestovar::Vector2 centre, const Kestovar::Vector2& size,
                                         const Kestovar::AABB& level)
{
    if (centre.x - size.x * 0.5f < level.mMin.x)
    {
        centre.x += level.mMin.x - (centre.x - size.x * 0.5f);
    }
    else if (centre.x + size.x * 0.5f > level.mMax.x)
    {
        centre.x -= centre.x + size.x * 0.5f - level.mMax.x;
    }
    if (centre.y - size.y * 0.5f < level.mMin.y)
    {
        centre.y += level.mMin.y - (centre.y - size.y * 0.5f);
    }
    else if (centre.y + size.y * 0.5f > level.mMax.y)
    {
        centre.y -= centre.y + size.y * 0.5f - level.mMax.y;
    }
    return centre;
}

// How far a camera whose view is `gap` units outside the level (vertically)
// moves back this frame: half the gap, or the whole gap once half of it is
// under 0.25. `halfway` tells which.
inline float pullBackMove(float gap, bool& halfway)
{
    halfway = std::fabs(gap * 0.5f) >= 0.25f;
    return halfway ? gap * 0.5f : gap;
}

} // namespace GameKit
