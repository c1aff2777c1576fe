/*
 * Builds the cone's outline and does the per-particle arithmetic for its pull. The outline joins
 * the rotated centre points to an arc whose point count follows the spread. No state is kept here:
 * friction and phase change only what the caller passes by reference.
 */
#include "GameKit/VacuumCone.h"

#include "SceneGraph/Node.h"

#include <algorithm>
#include <cmath>

namespace GameKit::VacuumCone
{

using Kestovar::Vector2;

namespace
{

constexpr float DEGREES_TO_RADIANS = 0.017453292f;

} // namespace

bool hasCentreSegment(const ConeShape& shape)
{
    return (shape.mCentreB - shape.mCentreA).length() > 0.01f;
}

int arcSteps(const ConeShape& shape)
{
    // A 90 degree spread gives 18 steps; 30 degrees gives 6, which a minimum of 10 overrides.
    return std::max(shape.mMinimumSteps, int((shape.mMaxAngle - shape.mMinAngle) * 0.2f));
}

std::vector<Vector2> buildPolygon(const ConeShape& shape)
{
    const float base = shape.mBaseAngle * DEGREES_TO_RADIANS;
    const Vector2 a = Kestovar::Node::rotate(shape.mCentreA, base);
    const bool segment = hasCentreSegment(shape);
    const Vector2 b = segment ? Kestovar::Node::rotate(shape.mCentreB, base) : a;
    std::vector<Vector2> polygon{a};
    if (segment)
    {
        polygon.push_back(b);
    }
    const int n = arcSteps(shape);
    const float spread = shape.mMaxAngle - shape.mMinAngle;
    for (int i = 0; i <= n + 1; ++i)
    {
        const float t = float(i) / float(n + 1);
        const float degrees = shape.mArcFromMaxAngle
                                  ? shape.mBaseAngle + shape.mMaxAngle + t * (shape.mMinAngle - shape.mMaxAngle)
                                  : shape.mMinAngle + spread * t + shape.mBaseAngle;
        const float theta = degrees * DEGREES_TO_RADIANS;
        // The arc's centre slides from B at t = 0 to A at t = 1.
        polygon.push_back(b + (a - b) * t + Vector2(std::cos(theta), std::sin(theta)) * shape.mReach);
    }
    return polygon;
}

float strength(float distance, float reach, float force, float maxForce, float nearest, bool keepNonPositive)
{
    const float r = distance > nearest ? std::min(reach, distance) : nearest;
    const float f = r / reach;
    // With reach 8 and force 20, distance 4 gives f = 0.5 and raw = 60, which a maxForce of 50
    // cuts to 50.
    const float raw = (1.0f / (f * f) - 1.0f) * force;
    if (raw > 0.0f)
    {
        return std::min(raw, maxForce);
    }
    return keepNonPositive ? raw : 0.0f;
}

void applyFriction(const Vector2& position, Vector2& previousPosition, const Vector2& pull, float friction)
{
    const Vector2 across(-pull.y, pull.x);
    const float amount = (position - previousPosition).dot(across);
    // Shifting the previous point sideways shrinks the motion implied by the two positions,
    // leaving the part along the pull unchanged.
    previousPosition += across * (amount * friction);
}

int takePhase(int& counter, int lastPhase)
{
    const int phase = counter;
    counter = counter >= lastPhase ? 0 : counter + 1;
    return phase;
}

} // namespace GameKit::VacuumCone
