#pragma once

// The spring-and-mass soft bodies of both games (floating bodies, water
// balloons, temperature balls): the step that pulls their point masses
// together and toward the rigid shape, the angle read back from the points,
// and the contact between a moving point and an edge of a body, with the
// limits that keep extreme inputs finite.

#include "Graphics/Particles/BaseParticle.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Utilities/Vector2.h"

#include <vector>

namespace GameKit
{

// One spring between two point masses of a body.
struct InternalSpring
{
    int mPointA = 0;
    int mPointB = 0;
    // The first rest length computed; -1 until then.
    float mInitialLength = -1.0f;
    // Rest length at the current world scale; -1 until computed.
    float mRestLength = -1.0f;
    float mSpringK = 0.0f;
    float mSpringDamping = 0.0f;
};

namespace SoftBody
{

// A point moves at most this far in one step (world units): a body driven
// by extreme stiffness, masses or impacts stays finite.
inline constexpr float MAX_POINT_STEP = 4.0f;
// A single contact changes a point's motion by at most this many times the
// motion it met.
inline constexpr float MAX_IMPULSE_RATIO = 2.0f;

// v / |v|, or v itself when it is not longer than 1e-8.
Kestovar::Vector2 unitOr(const Kestovar::Vector2& v);

// The springs' forces (a spring naming a point outside the set, or one
// point twice, is left out) and the pull of every point toward its target
// with stiffness `shapeK`, added to the points' forces.
void addSpringAndShapeForces(Kestovar::ParticleSet& points, const std::vector<InternalSpring>& springs,
                             const std::vector<Kestovar::Vector2>& targets, float shapeK);

// Rest lengths of the springs between points of `rest` scaled per axis;
// springs naming points outside `rest` keep theirs. A first rest length
// still negative takes the value too.
void measureSprings(std::vector<InternalSpring>& springs, const std::vector<Kestovar::Vector2>& rest,
                    const Kestovar::Vector2& scale);

// Puts a point whose state is not finite back on `home` at rest, and limits
// every point's step to MAX_POINT_STEP.
void keepPointInReach(Kestovar::BaseParticle& p, const Kestovar::Vector2& home);

// Limits an impulse to MAX_IMPULSE_RATIO times the motion it answers; an
// impulse that is not finite becomes zero.
Kestovar::Vector2 limitImpulse(const Kestovar::Vector2& impulse, const Kestovar::Vector2& motion);

// The body's angle from its points: the mean of each point's turn from its
// rest direction (rest[i] against position i - centre), the turns brought
// to the first point's side when they differ from it by more than pi.
float meanTurn(const std::vector<Kestovar::Vector2>& rest, const Kestovar::ParticleSet& points,
               const Kestovar::Vector2& centre);

// What separates a point from an edge it entered.
struct EdgeContact
{
    // Outward unit normal of the edge, position along it (0 at e0) and the
    // depth of the point behind it.
    Kestovar::Vector2 mNormal;
    float mT = 0.0f;
    float mDepth = 0.0f;
    float mElasticity = 0.2f;
    float mFriction = 0.5f;
};

// A moving point p inside a body, behind the edge e0-e1 (null for an edge
// without point masses): the depth is shared by the masses (all of it, plus
// 0.001, to the only side that has mass), and when they approach or rest
// (relative normal motion <= 0.0001) they exchange an impulse, limited by
// limitImpulse. Returns the relative motion's normal part.
float pushPointFromEdge(Kestovar::BaseParticle& p, Kestovar::BaseParticle* e0, Kestovar::BaseParticle* e1,
                        const EdgeContact& contact);

// The new motion of a point that entered a rigid object, from its motion
// `relative` to the object: mirrored on the surface of unit normal n and
// scaled by elasticity x (its normal part) + friction x (its tangential
// part). That factor grows with the speed, so the result is limited to the
// length of `relative`; a result that is not finite is zero.
Kestovar::Vector2 objectResponse(const Kestovar::Vector2& relative, const Kestovar::Vector2& n, float elasticity,
                                 float friction);

// The collision segment an algae cell shows a soft body whose centre is at
// `body`: half a cell long, across the outward normal that the cell's
// outline edges (1 up, 2 right, 4 down, 8 left) give, `halfCell` out from
// the cell's centre. Two opposite edges face the side the body is on; three
// or four edges face the body itself when it lies on their side.
void algaeSegment(int outlineEdges, const Kestovar::Vector2& centre, float halfCell, const Kestovar::Vector2& body,
                  Kestovar::Vector2& start, Kestovar::Vector2& end);

} // namespace SoftBody
} // namespace GameKit
