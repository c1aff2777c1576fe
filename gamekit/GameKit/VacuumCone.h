#pragma once

#include "Utilities/Vector2.h"

#include <vector>

// The vacuum cone both games' objects can carry: a fan-shaped polygon from a
// centre point A (or a centre segment A-B) out to an arc, inside which
// particles are pulled towards the centre line or blown away from it.
namespace GameKit::VacuumCone
{

// What shapes a cone, in object-local units; angles in degrees.
struct ConeShape
{
    Kestovar::Vector2 mCentreA;
    Kestovar::Vector2 mCentreB;
    float mBaseAngle = 0.0f;
    float mMinAngle = -45.0f;
    float mMaxAngle = 45.0f;
    float mReach = 8.0f;
    // At least this many steps between arc points (the arc has n + 2 points).
    int mMinimumSteps = 10;
    // The arc runs from the maximum angle (centred on B) to the minimum
    // (centred on A); otherwise from the minimum (centred on B) to the
    // maximum (centred on A).
    bool mArcFromMaxAngle = false;
};

// Whether the centre is a segment (A and B further apart than 0.01).
bool hasCentreSegment(const ConeShape& shape);

// n: the whole part of 0.2 x the cone's spread in degrees, at least the
// shape's minimum; the arc has n + 2 points.
int arcSteps(const ConeShape& shape);

// The cone polygon: A rotated by the base angle, then B when the centre is a
// segment, then the n + 2 arc points.
std::vector<Kestovar::Vector2> buildPolygon(const ConeShape& shape);

// How strongly a particle `distance` from the centre line is pulled: with r
// the distance raised to `nearest` below it and capped at the reach,
// (1 / (r / reach)^2 - 1) x force, capped at maxForce. Zero at the reach.
// A raw value at or below 0 gives 0 unless `keepNonPositive`.
float strength(float distance, float reach, float force, float maxForce, float nearest, bool keepNonPositive);

// Takes away `friction` of a particle's motion across the pull direction
// `pull` (a unit vector), by moving its previous position.
void applyFriction(const Kestovar::Vector2& position, Kestovar::Vector2& previousPosition,
                   const Kestovar::Vector2& pull, float friction);

// The first occlusion countdown of the next cone built: the counter's
// value; the counter then moves on, back to 0 after `lastPhase`, so cones
// built together recompute on different steps.
int takePhase(int& counter, int lastPhase);

} // namespace GameKit::VacuumCone
