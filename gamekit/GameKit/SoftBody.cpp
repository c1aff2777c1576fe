/*
 * Works on point masses whose motion over a step is position minus previousPosition, so contacts
 * change motion by shifting previousPosition. Spring rest lengths have to be measured before
 * spring forces are added, because they start at -1. Forces accumulate on the points, and a
 * separate clamp bounds how far a point has moved in the step. Contact handling separates
 * positions first and then alters motion, with the response limited by the motion that met the
 * surface. Degenerate vectors and non-finite results are caught along the way so that they do not
 * spread through a body.
 */
#include "GameKit/SoftBody.h"

#include "Math/MathConstants.h"
#include "Utilities/VectorTools.h"

#include <algorithm>
#include <cmath>

namespace GameKit::SoftBody
{

using Kestovar::BaseParticle;
using Kestovar::kPi;
using Kestovar::Vector2;

namespace
{

bool finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

Vector2 unitOr(const Vector2& v)
{
    const float length = v.length();
    // Skipping the division keeps a zero vector zero, so a point exactly on its target gets no
    // pull.
    return length > 1e-8f ? v / length : v;
}

void addSpringAndShapeForces(Kestovar::ParticleSet& points, const std::vector<InternalSpring>& springs,
                             const std::vector<Vector2>& targets, float shapeK)
{
    const int count = int(points.mLiveCount);
    for (const InternalSpring& spring : springs)
    {
        if (spring.mPointA < 0 || spring.mPointB < 0 || spring.mPointA >= count || spring.mPointB >= count ||
            spring.mPointA == spring.mPointB)
        {
            continue;
        }
        Kestovar::Particle& a = points.mParticles[size_t(spring.mPointA)];
        Kestovar::Particle& b = points.mParticles[size_t(spring.mPointB)];
        const Vector2 force = Kestovar::VectorTools::calculateSpringForce(
            a.position, a.velocity, b.position, b.velocity, spring.mRestLength, spring.mSpringK, spring.mSpringDamping);
        // Equal and opposite forces leave the body's total momentum unchanged by its springs.
        a.force += force;
        b.force -= force;
    }
    for (int i = 0; i < count && size_t(i) < targets.size(); ++i)
    {
        Kestovar::Particle& p = points.mParticles[size_t(i)];
        const Vector2 d = p.position - targets[size_t(i)];
        const float distance = d.length();
        // This amounts to -shapeK * d: with d = (3, 4) and shapeK 2, the direction (0.6, 0.8)
        // times -10 gives (-6, -8).
        p.force += unitOr(d) * (shapeK * (0.0f - distance));
    }
}

void measureSprings(std::vector<InternalSpring>& springs, const std::vector<Vector2>& rest, const Vector2& scale)
{
    for (InternalSpring& spring : springs)
    {
        if (spring.mPointA < 0 || spring.mPointB < 0 || size_t(spring.mPointA) >= rest.size() ||
            size_t(spring.mPointB) >= rest.size())
        {
            continue;
        }
        const Vector2 d = rest[size_t(spring.mPointA)] - rest[size_t(spring.mPointB)];
        // Each axis is scaled before the length is taken, so an uneven scale works: d = (3, 4)
        // with scale (2, 1) gives sqrt(36 + 16), about 7.21.
        spring.mRestLength = std::sqrt((d.x * scale.x) * (d.x * scale.x) + (d.y * scale.y) * (d.y * scale.y));
        // Set once only; later calls at another scale change mRestLength but keep this first
        // length.
        if (spring.mInitialLength < 0.0f)
        {
            spring.mInitialLength = spring.mRestLength;
        }
    }
}

void keepPointInReach(BaseParticle& p, const Vector2& home)
{
    // This comes before the length test because a NaN length compares false and would pass it.
    if (!finite(p.position) || !finite(p.previousPosition))
    {
        p.position = home;
        p.previousPosition = home;
        p.velocity = Vector2::Zero;
        return;
    }
    const Vector2 step = p.position - p.previousPosition;
    const float length = step.length();
    if (length > MAX_POINT_STEP)
    {
        // The position stays and the previous one is drawn closer: a step of 10 is scaled by 0.4,
        // leaving 4.
        p.previousPosition = p.position - step * (MAX_POINT_STEP / length);
    }
}

Vector2 limitImpulse(const Vector2& impulse, const Vector2& motion)
{
    const float limit = MAX_IMPULSE_RATIO * motion.length();
    const float length = impulse.length();
    if (!std::isfinite(length))
    {
        return Vector2::Zero;
    }
    // For a motion of 3 the limit is 6, so an impulse of 10 is scaled by 0.6. With no motion the
    // limit is 0 and the impulse vanishes; a zero impulse skips the division.
    return length > limit ? impulse * (limit / length) : impulse;
}

float meanTurn(const std::vector<Vector2>& rest, const Kestovar::ParticleSet& points, const Vector2& centre)
{
    const size_t n = std::min(rest.size(), size_t(points.mLiveCount));
    if (n == 0)
    {
        return 0.0f;
    }
    float first = 0.0f;
    float firstSign = 1.0f;
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2 a = unitOr(rest[i]);
        const Vector2 b = unitOr(points.mParticles[i].position - centre);
        // Rounding can take the dot product of two unit vectors just past 1, where acos would
        // return NaN. acos gives no direction, so the cross product below supplies the sign.
        float angle = std::acos(std::clamp(a.dot(b), -1.0f, 1.0f));
        if (a.x * b.y - a.y * b.x < 0.0f)
        {
            angle = -angle;
        }
        // The first turn is the reference for the rest. Near half a turn, one point may read 3.1
        // and another -3.1, and their plain mean would be 0; adding 2 pi to the second gives about
        // 3.18, so the mean stays near pi.
        if (i == 0)
        {
            first = angle;
            firstSign = angle >= 0.0f ? 1.0f : -1.0f;
        }
        else if (std::fabs(angle - first) > kPi && (angle >= 0.0f ? 1.0f : -1.0f) != firstSign)
        {
            angle = angle < 0.0f ? angle + 2.0f * kPi : (kPi - angle) - kPi;
        }
        sum += angle;
    }
    return sum / float(n);
}

float pushPointFromEdge(BaseParticle& p, BaseParticle* e0, BaseParticle* e1, const EdgeContact& contact)
{
    const Vector2 n = contact.mNormal;
    const float t = contact.mT;
    const float depth = contact.mDepth;
    // Mass 0 means immovable, and a missing edge point counts as such.
    const float massA = e0 ? e0->mass : 0.0f;
    const float massB = e1 ? e1->mass : 0.0f;

    Vector2 edgeMotion;
    if (e0 && e1)
    {
        edgeMotion = ((e0->position - e0->previousPosition) + (e1->position - e1->previousPosition)) * 0.5f;
    }
    // Taken before the positions are corrected, since moving them would change the motion read
    // here.
    const Vector2 r = (p.position - p.previousPosition) - edgeMotion;
    const float vn = r.dot(n);

    const float massEdge = massA != 0.0f && massB != 0.0f ? massA + massB : 0.0f;
    const float massParticle = p.mass;
    float particleShare = 0.0f;
    float edgeShare = 0.0f;
    if (massParticle == 0.0f)
    {
        edgeShare = depth + 0.001f;
    }
    else if (massEdge == 0.0f)
    {
        particleShare = depth + 0.001f;
    }
    else
    {
        // The lighter side moves further: depth 0.3 with edge mass 2 and point mass 1 moves the
        // point 0.2 and the edge 0.1.
        particleShare = depth * massEdge / (massEdge + massParticle);
        edgeShare = depth * massParticle / (massEdge + massParticle);
    }
    if (massParticle != 0.0f)
    {
        p.position += n * particleShare;
    }
    if (massA != 0.0f)
    {
        // The end nearer the contact takes more: at t = 0.25, e0 gets three quarters of the edge's
        // share and e1 one quarter.
        e0->position -= n * (edgeShare * (1.0f - t));
    }
    if (massB != 0.0f)
    {
        e1->position -= n * (edgeShare * t);
    }

    // The two are already separating, so the position correction is enough and no impulse follows.
    if (vn > 1e-4f)
    {
        return vn;
    }
    const float inverseParticle = massParticle != 0.0f ? 1.0f / massParticle : 0.0f;
    const float inverseEdge = massEdge != 0.0f ? 1.0f / massEdge : 0.0f;
    // Neither side can move, and the divisions below would be by zero.
    if (inverseParticle + inverseEdge <= 0.0f)
    {
        return vn;
    }
    // For vn -0.5, elasticity 0.2 and inverse masses adding to 1.5, jn is 0.6 / 1.5 = 0.4,
    // directed along the outward normal.
    const float jn = -(1.0f + contact.mElasticity) * vn / (inverseParticle + inverseEdge);
    // The bracket is the negated sliding motion along the tangent below, so friction acts against
    // the slide.
    const float jt = contact.mFriction * (r.y * n.x - r.x * n.y) / (inverseParticle + inverseEdge);
    const Vector2 tangent(n.y, -n.x);
    const Vector2 impulse = limitImpulse(n * jn + tangent * jt, r);
    if (massParticle != 0.0f)
    {
        // Moving previousPosition back adds the impulse to the point's motion; the edge's points
        // are shifted the other way.
        p.previousPosition -= impulse;
    }
    if (massEdge != 0.0f)
    {
        e0->previousPosition += impulse;
        e1->previousPosition += impulse;
    }
    return vn;
}

Vector2 objectResponse(const Vector2& relative, const Vector2& n, float elasticity, float friction)
{
    const Vector2 mirrored = relative - n * (2.0f * relative.dot(n));
    const float vn = mirrored.dot(n);
    const float vt = mirrored.dot(Vector2(-n.y, n.x));
    // The factor itself contains speed. Head-on with elasticity 0.2, a speed of 2 gives 2 * 0.4 =
    // 0.8, but a speed of 10 gives 20, which the limit below cuts to 10.
    Vector2 motion = mirrored * (elasticity * vn + friction * vt);
    const float limit = relative.length();
    const float length = motion.length();
    if (!std::isfinite(length))
    {
        return Vector2::Zero;
    }
    if (length > limit)
    {
        motion = motion * (limit / length);
    }
    return motion;
}

void algaeSegment(int outlineEdges, const Vector2& centre, float halfCell, const Vector2& body, Vector2& start,
                  Vector2& end)
{
    constexpr float D = 0.7071f;
    Vector2 m;
    bool facesBody = false;
    switch (outlineEdges)
    {
        case 1: m = Vector2(0.0f, 1.0f); break;
        case 2: m = Vector2(1.0f, 0.0f); break;
        case 3: m = Vector2(D, D); break;
        case 4: m = Vector2(0.0f, -1.0f); break;
        // Up and down edges together leave the normal ambiguous, so the body's side decides; a
        // body level with the centre gets the downward one.
        case 5: m = body.y <= centre.y ? Vector2(0.0f, -1.0f) : Vector2(0.0f, 1.0f); break;
        case 6: m = Vector2(D, -D); break;
        case 8: m = Vector2(-1.0f, 0.0f); break;
        case 9: m = Vector2(-D, D); break;
        case 10: m = body.x >= centre.x ? Vector2(1.0f, 0.0f) : Vector2(-1.0f, 0.0f); break;
        case 12: m = Vector2(-D, -D); break;
        case 7:
            m = Vector2(1.0f, 0.0f);
            facesBody = true;
            break;
        case 13:
            m = Vector2(-1.0f, 0.0f);
            facesBody = true;
            break;
        case 14:
            m = Vector2(0.0f, -1.0f);
            facesBody = true;
            break;
        default:
            m = Vector2(0.0f, 1.0f);
            facesBody = true;
            break;
    }
    if (facesBody)
    {
        const Vector2 u = unitOr(body - centre);
        // The body's direction replaces the fixed normal only on the same side; a body exactly at
        // the centre gives a dot product of 0 and keeps the fixed one.
        if (u.dot(m) > 0.0f)
        {
            m = u;
        }
    }
    // A quarter cell to each side of the middle. With m = (0, 1), halfCell 1 and the centre at the
    // origin, the segment runs from (-0.5, 1) to (0.5, 1), so the normal lies to the left of
    // start-to-end.
    const Vector2 side = Vector2(-m.y, m.x) * (0.5f * halfCell);
    start = centre + m * halfCell + side;
    end = centre + m * halfCell - side;
}

} // namespace GameKit::SoftBody
