#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <vector>

// The vacuum cone both games' objects can carry: a fan-shaped polygon from a
// centre point A (or a centre segment A-B) out to an arc, inside which
// particles are pulled towards the centre line or blown away from it.
namespace GameKit
{

// The cone an object carries, its settings from the object's properties and
// what its last build, occlusion and drawing left; both games' objects hold
// it as a base. Angles are in degrees, distances in object-local units.
struct VacuumConeState
{
    // -1 without a cone, the game's "requested" mark while a cone is asked
    // for but not built yet, else the index of the cone among the object's
    // shapes.
    int mVacuumShape = -1;
    float mVacuumMinAngle = -45.0f;
    float mVacuumMaxAngle = 45.0f;
    float mVacuumMaxDistance = 8.0f;
    float mVacuumForce = 20.0f;
    float mVacuumMaxForce = 50.0f;
    float mVacuumBaseAngle = 0.0f;
    float mVacuumFriction = 0.005f;
    float mVacuumRaycastOffset = 0.0f;
    bool mVacuumOn = false;
    bool mVacuumBlows = false;
    Kestovar::Vector2 mVacuumCenterOffsetA;
    Kestovar::Vector2 mVacuumCenterOffsetB;
    // Steps until the cone's rays are cast again.
    int mVacuumOcclusionCountdown = 0;
    // The built cone: its arc points (rays) and its 1 or 2 centre points.
    int mVacuumRayCount = 0;
    int mVacuumCenterCount = 0;
    // Time since the cone was switched on, for its fade and wind.
    float mVacuumTime = 0.0f;

    // The drawn wind.
    std::vector<Kestovar::Vector2> mVacuumDrawPositions;
    std::vector<Kestovar::Vector2> mVacuumDrawUVs;
    std::vector<Kestovar::Color> mVacuumDrawColors;
    float mWindSpeedMin = 0.8f;
    float mWindSpeedMax = 2.0f;
    float mWindScaleU = 0.0325f;
    float mWindScaleV = 0.0325f;
    Kestovar::SharedPtr<Kestovar::Texture> mWindTexture;

    // Which objects the rays pass through.
    Kestovar::SharedPtr<Kestovar::Callback> mVacuumFilterCallback;
};

} // namespace GameKit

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
