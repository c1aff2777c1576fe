#pragma once

// The algae and coal decorations both worlds keep per terrain cell: a sprite
// that grows in and rocks (algae) or glows up and down (coal). Each world
// keeps its own curves and colours and draws them its own way; the records,
// how a new one is seeded and the coal glow's run are the same.

#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <cstddef>

namespace GameKit
{

struct AlgaeDot
{
    Kestovar::Vector2 mPosition;
    int mTextureIndex = 0;
    float mBaseAngle = 0.0f;
    float mAngle = 0.0f;
    Kestovar::Vector2 mBaseSize;
    Kestovar::Vector2 mSize;
    // Seconds since it was seeded while it grows in (the first half
    // second), then the rocking phase advanced by mAnimSpeed each step.
    float mAnimTime = 0.0f;
    float mAnimSpeed = 0.0f;
};

struct CoalDot
{
    Kestovar::Vector2 mPosition;
    int mTextureIndex = 0;
    float mAngle = 0.0f;
    Kestovar::Vector2 mSize;
    Kestovar::Color mGlowColor = Kestovar::Color::White;
    // 0 .. COAL_GLOW_PERIOD, up while mGlowRising and back down.
    float mGlowPhase = 0.0f;
    bool mGlowRising = true;
    // Every third coal dot seeded also sparkles.
    bool mSparkles = false;
};

// Seconds the coal glow takes to rise (and as many to fall).
constexpr float COAL_GLOW_PERIOD = 2.5f;
// Where a rising glow turns.
constexpr float COAL_GLOW_TOP = 2.49f;

// A new algae dot at the position: a random one of `textureCount` sprites
// (5 without textures), angle, size 1.8-3.1 and rocking speed, not yet
// grown. Draws four numbers from the global random source.
void seedAlgaeDot(AlgaeDot& dot, const Kestovar::Vector2& position, int textureCount);

// A new coal dot at the position: a random sprite, angle, size and glow
// phase, rising; it sparkles when `dotsBefore` (the level's coal dots before
// it) is a multiple of three. Draws four numbers from the global random
// source.
void seedCoalDot(CoalDot& dot, const Kestovar::Vector2& position, int textureCount, std::size_t dotsBefore);

// Moves the glow phase by dt, turning at the top (held just under it) and
// at 0.
void stepCoalGlow(CoalDot& dot, float dt);

} // namespace GameKit
