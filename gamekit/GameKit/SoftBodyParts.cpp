/*
 * Builds a floating body out of point masses joined by springs, steps it and lays a textured mesh
 * over it. Properties and mesh are read first; buildSoftBody then makes the points, appends the
 * edge springs and drops springs or a mesh that do not fit. Between steps pushFluidParticle
 * gathers weight in mBuoyancyContact, which stepSoftBody turns into lift and clears. mSprings
 * keeps the internal springs in front of the edge springs, with mInternalSpringCount marking the
 * border, and one index names the same point in the point masses, the targets and the outline.
 */
#include "GameKit/SoftBodyParts.h"

#include "GameKit/PropertyReader.h"

#include "IO/ContentReader.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace GameKit
{

using Kestovar::Particle;
using Kestovar::Vector2;

namespace
{

bool finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

SoftBodyParts::SoftBodyParts() = default;
SoftBodyParts::~SoftBodyParts() = default;

bool SoftBodyParts::readSoftBodyProperties(PropertyReader& in, PropertyReader& springs, const std::string& where)
{
    const bool readSprings = in.has("InternalSpring0");
    if (readSprings)
    {
        std::vector<InternalSpring> internal;
        // Numbering ends at the first missing key: with 0, 1 and 3 given, 3 is not read.
        for (int n = 0; springs.has("InternalSpring" + std::to_string(n)); ++n)
        {
            const std::string key = "InternalSpring" + std::to_string(n);
            std::string text;
            springs.read(key, text);
            InternalSpring spring;
            char rest = 0;
            // The trailing %c catches leftover text: "0 2 300 5" converts four fields and passes,
            // "0 2 300 5 x" converts five and is refused. %i also takes hex and octal, so "010" is
            // point 8. Upper bounds wait for dropBadSprings, as the points may not exist yet.
            if (std::sscanf(text.c_str(), "%i %i %f %f %c", &spring.mPointA, &spring.mPointB, &spring.mSpringK,
                            &spring.mSpringDamping, &rest) != 4 ||
                spring.mPointA < 0 || spring.mPointB < 0 || !std::isfinite(spring.mSpringK) ||
                !std::isfinite(spring.mSpringDamping))
            {
                Kestovar::Logger::printf(Kestovar::kGameChannel, Kestovar::Logger::Error,
                                         "%s: %s \"%s\" is not two point numbers and two numbers\n", where.c_str(),
                                         key.c_str(), text.c_str());
                continue;
            }
            internal.push_back(spring);
        }
        // Replaces just the internal block at the front, so edge springs already appended behind
        // it survive a second reading.
        mSprings.erase(mSprings.begin(), mSprings.begin() + mInternalSpringCount);
        mSprings.insert(mSprings.begin(), internal.begin(), internal.end());
        mInternalSpringCount = int(internal.size());
    }

    const Kestovar::FloatRange nonNegative = Kestovar::FloatRange::atLeast(0.0f);
    in.read("PointMass", mPointMass, nonNegative);
    in.read("EdgeSpringK", mEdgeSpringK, nonNegative);
    in.read("EdgeSpringDamping", mEdgeSpringDamping, nonNegative);
    in.read("ShapeMatchingK", mShapeMatchingK, nonNegative);
    in.read("ShapeMatchingDamping", mShapeMatchingDamping, nonNegative);
    in.read("BuoyancyFactorMin", mBuoyancyFactorMin);
    in.read("CollisionFrictionFluid", mCollisionFrictionFluid);
    in.read("CollisionElasticityFluid", mCollisionElasticityFluid);
    in.read("CollisionFrictionWorld", mCollisionFrictionWorld);
    in.read("CollisionElasticityWorld", mCollisionElasticityWorld);
    in.read("BuoyancyScalar", mBuoyancyScalar);
    return readSprings;
}

void SoftBodyParts::readSoftBodyMesh(const Kestovar::ContentReader& root)
{
    root.forEachChild("UVs", [&](Kestovar::ContentReader& uvs) {
        uvs.forEachChild("UV", [&](Kestovar::ContentReader& uv) {
            Vector2 at;
            uv.require("pos", at);
            mUVs.push_back(at);
        });
    });
    root.forEachChild("VertIndices", [&](Kestovar::ContentReader& verts) {
        verts.forEachChild("Vert", [&](Kestovar::ContentReader& vert) {
            int index = 0;
            if (vert.require("index", index, Kestovar::IntRange::atLeast(0)))
            {
                // Converted only after a successful read, so a negative number cannot turn into a
                // huge unsigned index.
                mVertIndices.push_back(unsigned(index));
            }
        });
    });
    mDrawPositions.assign(mVertIndices.size(), Vector2::Zero);
    mDrawTexCoords.assign(mVertIndices.size(), Vector2::Zero);
}

// Expects the point mass, spring settings and mesh to be read already, since it copies them into
// the new points and edge springs. The edge springs are appended to what mSprings holds, not put
// in place of earlier ones.
void SoftBodyParts::buildSoftBody(const std::vector<Vector2>& outline, const std::string& where)
{
    const size_t n = outline.size();
    mPointMasses = std::make_unique<Kestovar::ParticleSet>(unsigned(n));
    for (size_t i = 0; i < n; ++i)
    {
        int slot = -1;
        mPointMasses->addParticle(mPointMass, outline[i], 0.0f, Vector2::One, slot);
    }
    for (size_t i = 0; i < n; ++i)
    {
        InternalSpring edge;
        edge.mPointA = int(i);
        // The last point joins back to the first: with 4 points the edges are 0-1, 1-2, 2-3 and
        // 3-0. A single point would give 0-0, which dropBadSprings removes.
        edge.mPointB = int((i + 1) % n);
        edge.mSpringK = mEdgeSpringK;
        edge.mSpringDamping = mEdgeSpringDamping;
        mSprings.push_back(edge);
    }
    mShapeTargets.assign(n, Vector2::Zero);
    // The checks need the points in place: before that pointCount() is 0 and each spring would be
    // refused.
    dropBadSprings(where);
    dropUnmappedMesh(where);
}

bool SoftBodyParts::softBodyMatches(const std::vector<std::vector<Vector2>>& restShapes,
                                    const std::vector<std::vector<Vector2>>& worldShapes) const
{
    // The emptiness tests come first because restShapes[0] is read last. The size of the world
    // outline itself is not compared.
    return mPointMasses && !restShapes.empty() && !restShapes[0].empty() && !worldShapes.empty() &&
           size_t(mPointMasses->mLiveCount) == restShapes[0].size();
}

void SoftBodyParts::dropBadSprings(const std::string& where)
{
    const int count = pointCount();
    std::vector<InternalSpring> kept;
    int internal = 0;
    for (size_t i = 0; i < mSprings.size(); ++i)
    {
        const InternalSpring& s = mSprings[i];
        // Valid numbers run from 0 to count - 1, so in a body of 4 points a spring naming point 4
        // is dropped. Negative numbers were already refused on reading.
        if (s.mPointA >= count || s.mPointB >= count || s.mPointA == s.mPointB)
        {
            Kestovar::Logger::printf(Kestovar::kGameChannel, Kestovar::Logger::Error,
                                     "%s: a spring between points %d and %d is refused: the body has %d points\n",
                                     where.c_str(), s.mPointA, s.mPointB, count);
            continue;
        }
        // i is the place in the old list and mInternalSpringCount still the old border, so this
        // counts the internal springs that survive. The member may change only after the loop.
        internal += int(i) < mInternalSpringCount ? 1 : 0;
        kept.push_back(s);
    }
    mSprings = std::move(kept);
    mInternalSpringCount = internal;
}

void SoftBodyParts::dropUnmappedMesh(const std::string& where)
{
    for (unsigned v : mVertIndices)
    {
        if (v >= mUVs.size())
        {
            Kestovar::Logger::printf(Kestovar::kGameChannel, Kestovar::Logger::Error,
                                     "%s: mesh vertex %u has no texture coordinate (%zu given); the mesh is not "
                                     "drawn\n",
                                     where.c_str(), v, mUVs.size());
            // One bad index drops the whole strip, since leaving out a single vertex would change
            // the triangles after it. The loop runs over the vector cleared here, so it must be
            // left at once.
            mVertIndices.clear();
            mDrawPositions.clear();
            mDrawTexCoords.clear();
            return;
        }
    }
}

void SoftBodyParts::measureSoftBodySprings(const std::vector<Vector2>& rest, const Vector2& scale)
{
    SoftBody::measureSprings(mSprings, rest, scale);
}

// Needs a built body, as mPointMasses is dereferenced unchecked. Forces are gathered before
// updateParticles moves the points, and the reach check comes last so that it sees the new
// positions.
void SoftBodyParts::stepSoftBody(float dt, const Vector2& gravity, const Vector2& centre, const Vector2& fallback)
{
    Kestovar::ParticleSet& points = *mPointMasses;
    const int count = pointCount();
    // Contacts must outweigh mBuoyancyFactorMin before there is lift. With the defaults, four
    // contacts of 0.33 give 80 x (1.32 - 1.3) = 1.6, while three stay below zero and are ignored.
    // The cap keeps an infinite product finite, and a NaN fails the test in the loop.
    const float buoyancy = std::min(mBuoyancyScalar * (mBuoyancyContact - mBuoyancyFactorMin), 1e9f);
    for (int i = 0; i < count; ++i)
    {
        Particle& p = point(i);
        p.force += gravity;
        if (buoyancy > 0.0f)
        {
            p.force.y += buoyancy * p.mass;
        }
    }
    // Cleared after use, so that the next step counts just the contacts made from here on.
    mBuoyancyContact = 0.0f;
    SoftBody::addSpringAndShapeForces(points, mSprings, mShapeTargets, mShapeMatchingK);
    points.updateParticles(dt);
    keepPointsInReach(centre, fallback);
}

void SoftBodyParts::keepPointsInReach(const Vector2& centre, const Vector2& fallback)
{
    const int count = pointCount();
    for (int i = 0; i < count; ++i)
    {
        // A point without a target falls back to the centre. The fallback is not tested itself, so
        // the caller must pass a finite one.
        Vector2 home = size_t(i) < mShapeTargets.size() ? mShapeTargets[size_t(i)] : centre;
        if (!finite(home))
        {
            home = fallback;
        }
        SoftBody::keepPointInReach(point(i), home);
    }
}

void SoftBodyParts::placePointsOn(const std::vector<Vector2>& outline)
{
    const size_t n = std::min(outline.size(), size_t(pointCount()));
    for (size_t i = 0; i < n; ++i)
    {
        Particle& p = point(int(i));
        p.position = outline[i];
        // Moving the previous position along leaves no displacement between the two that could
        // count as motion.
        p.previousPosition = outline[i];
    }
}

void SoftBodyParts::readPose(const std::vector<Vector2>& rest, Vector2& centre, Vector2& velocity, float& angle) const
{
    const size_t n = std::min(rest.size(), size_t(pointCount()));
    // Without points the three outputs keep the caller's values. This also prevents the division
    // by zero and the use of a null mPointMasses below.
    if (n == 0)
    {
        return;
    }
    Vector2 sum;
    Vector2 motion;
    for (size_t i = 0; i < n; ++i)
    {
        sum += point(int(i)).position;
        motion += point(int(i)).velocity;
    }
    centre = sum / float(n);
    velocity = motion / float(n);
    // Measured about the mean point, so centre has to be set first.
    angle = SoftBody::meanTurn(rest, *mPointMasses, centre);
}

int SoftBodyParts::countStretchedPoints(float radius, float threshold) const
{
    int stretched = 0;
    for (int i = 0; i < pointCount() && size_t(i) < mShapeTargets.size(); ++i)
    {
        // The distance is taken in units of radius, which must not be zero: at radius 10 and
        // threshold 0.5, a point 5 or more away counts.
        if ((point(i).position - mShapeTargets[size_t(i)]).length() / radius >= threshold)
        {
            ++stretched;
        }
    }
    return stretched;
}

void SoftBodyParts::pushFluidParticle(Kestovar::BaseParticle& p, int shape, int edge, const Vector2& n, float t,
                                      float depth, bool bodyBuilt)
{
    const float up = -n.y;
    // An edge facing straight down (n.y = -1) adds 1, while a side or top edge adds the minimum of
    // 0.33. Edges of every shape count here, whether or not their points can move.
    mBuoyancyContact += up > 0.33f ? std::min(1.0f, up) : 0.33f;

    // Only the first shape has point masses; an edge of another shape stands
    // still and the particle alone moves out of it.
    const int count = pointCount();
    const bool movable = shape == 0 && bodyBuilt && edge < count;
    Particle* a = movable ? &point(edge) : nullptr;
    // The last edge ends at point 0, the same wrap buildSoftBody uses for its edge springs.
    Particle* b = movable ? &point(edge >= count - 1 ? 0 : edge + 1) : nullptr;
    SoftBody::EdgeContact contact;
    contact.mNormal = n;
    contact.mT = t;
    contact.mDepth = depth;
    contact.mElasticity = mCollisionElasticityFluid;
    contact.mFriction = mCollisionFrictionFluid;
    SoftBody::pushPointFromEdge(p, a, b, contact);
}

bool SoftBodyParts::layMesh(const Kestovar::Rect& frame, const Vector2& centre)
{
    if (mVertIndices.empty())
    {
        return false;
    }
    mDrawPositions.resize(mVertIndices.size());
    mDrawTexCoords.resize(mVertIndices.size());
    const int count = pointCount();
    for (size_t k = 0; k < mVertIndices.size(); ++k)
    {
        const unsigned v = mVertIndices[k];
        const Vector2 uv = v < mUVs.size() ? mUVs[v] : Vector2::Zero;
        // Maps a coordinate of 0 to 1 into the frame: u = 0.5 in a frame starting at 0.2 and 0.4
        // wide gives 0.2 + 0.4 x 0.5 = 0.4.
        mDrawTexCoords[k] = Vector2(frame.position.x + frame.size.x * uv.x, frame.position.y + frame.size.y * uv.y);
        // With 8 points, vertices 0 to 7 follow their points and vertex 8 sits at the centre, as
        // the hub of a fan can.
        mDrawPositions[k] = int(v) < count ? point(int(v)).position : centre;
    }
    return true;
}

} // namespace GameKit
