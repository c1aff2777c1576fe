/*
 * Fills new algae and coal dots with values drawn from the shared global random source, and runs
 * the coal glow between 0 and its top. Seeding leaves a coal dot rising, the state stepCoalGlow
 * carries on from.
 */
#include "GameKit/TerrainDecorations.h"

#include "Math/MathConstants.h"
#include "Utilities/Random.h"

namespace GameKit
{

namespace
{

constexpr int kDefaultTextureCount = 5;

int spriteCount(int textureCount)
{
    // The fallback keeps the callers' modulo from dividing by zero when the count is zero.
    return textureCount > 0 ? textureCount : kDefaultTextureCount;
}

float dotSide(Kestovar::Random& random)
{
    // Remainders 0 to 99 give sides from 1.8 to 3.087.
    return 1.8f + 0.013f * float(random.next() % 100);
}

} // namespace

void seedAlgaeDot(AlgaeDot& dot, const Kestovar::Vector2& position, int textureCount)
{
    Kestovar::Random& random = Kestovar::Random::global();
    dot.mPosition = position;
    dot.mTextureIndex = random.next() % spriteCount(textureCount);
    dot.mBaseAngle = float(random.next() % 360) * Kestovar::kDegreesToRadians;
    dot.mAngle = dot.mBaseAngle;
    const float s = dotSide(random);
    dot.mBaseSize = Kestovar::Vector2(s, s);
    dot.mSize = dot.mBaseSize;
    dot.mAnimTime = 0.0f;
    dot.mAnimSpeed = 0.01f + 0.0001f * float(random.next() % 25);
}

void seedCoalDot(CoalDot& dot, const Kestovar::Vector2& position, int textureCount, std::size_t dotsBefore)
{
    Kestovar::Random& random = Kestovar::Random::global();
    dot.mPosition = position;
    dot.mTextureIndex = random.next() % spriteCount(textureCount);
    dot.mAngle = float(random.next() % 360) * Kestovar::kDegreesToRadians;
    const float s = dotSide(random);
    dot.mSize = Kestovar::Vector2(s, s);
    dot.mGlowColor = Kestovar::Color::White;
    // The start lies between 0 and 0.4 seconds, so dots seeded together need not pulse in step.
    dot.mGlowPhase = float(random.next() % 10001) * 0.00004f;
    dot.mGlowRising = true;
    dot.mSparkles = dotsBefore % 3 == 0;
}

void stepCoalGlow(CoalDot& dot, float dt)
{
    if (dot.mGlowRising)
    {
        dot.mGlowPhase += dt;
        if (dot.mGlowPhase >= COAL_GLOW_PERIOD)
        {
            // Overshoot is dropped: 2.48 plus a dt of 0.05 gives 2.53, which becomes 2.49.
            dot.mGlowPhase = COAL_GLOW_TOP;
            dot.mGlowRising = false;
        }
    }
    else
    {
        dot.mGlowPhase -= dt;
        if (dot.mGlowPhase <= 0.0f)
        {
            dot.mGlowPhase = 0.0f;
            dot.mGlowRising = true;
        }
    }
}

} // namespace GameKit
