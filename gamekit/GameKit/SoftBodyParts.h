#pragma once

// What a floating soft body of either game holds beside its object base: the
// point masses on the first shape's outline, the springs between them, the
// targets they are pulled toward, the textured mesh laid over them and the
// contact and buoyancy settings, with the steps that read, build, move and
// draw them. Each game's floater derives from its own object base and from
// this; the object base keeps the shapes, so the steps take them as
// arguments.

#include "GameKit/SoftBody.h"

#include "Graphics/Particles/ParticleSet.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{
class ContentReader;
} // namespace Kestovar

namespace GameKit
{

class PropertyReader;

class SoftBodyParts
{
public:
    SoftBodyParts();
    ~SoftBodyParts();
    SoftBodyParts(const SoftBodyParts&) = delete;
    SoftBodyParts& operator=(const SoftBodyParts&) = delete;

    // Live point masses (0 until the body is built).
    int pointCount() const { return mPointMasses ? int(mPointMasses->mLiveCount) : 0; }
    Kestovar::Particle& point(int index) { return mPointMasses->mParticles[size_t(index)]; }
    const Kestovar::Particle& point(int index) const { return mPointMasses->mParticles[size_t(index)]; }

    // The settings of a property list. The internal springs ("InternalSpring0",
    // "InternalSpring1", ..., each "a b k damping") are read from `springs`,
    // every key given so far (the definition's overlaid by the level's), so
    // applying a list again does not add its springs twice; they are only
    // read when `in` names "InternalSpring0". Returns whether they were.
    bool readSoftBodyProperties(PropertyReader& in, PropertyReader& springs, const std::string& where);
    // The mesh of a definition file: "UVs"/"UV" "pos" and "VertIndices"/"Vert"
    // "index", a triangle strip over the points (a number past the points
    // stands for the body's centre).
    void readSoftBodyMesh(const Kestovar::ContentReader& root);
    // One point mass of mPointMass on each point of `outline` (the first
    // shape placed in the world) and an edge spring between neighbours;
    // then the checks below.
    void buildSoftBody(const std::vector<Kestovar::Vector2>& outline, const std::string& where);
    // Whether the point masses mirror the first shape.
    bool softBodyMatches(const std::vector<std::vector<Kestovar::Vector2>>& restShapes,
                         const std::vector<std::vector<Kestovar::Vector2>>& worldShapes) const;

    // Springs naming a point the body does not have, or one point twice, are
    // dropped with a log line.
    void dropBadSprings(const std::string& where);
    // A mesh naming a texture coordinate the file does not give is dropped
    // with a log line (nothing is drawn).
    void dropUnmappedMesh(const std::string& where);
    // Rest lengths of the springs between the points of `rest` at `scale`.
    void measureSoftBodySprings(const std::vector<Kestovar::Vector2>& rest, const Kestovar::Vector2& scale);

    // One step of the points: gravity, the buoyancy the fluid contacts of
    // the last step gathered, the springs and the pull toward the targets;
    // then every point is kept in reach (a point that is not finite goes
    // back to its target, or `centre`, or `fallback` when that is not
    // finite either).
    void stepSoftBody(float dt, const Kestovar::Vector2& gravity, const Kestovar::Vector2& centre,
                      const Kestovar::Vector2& fallback);
    void keepPointsInReach(const Kestovar::Vector2& centre, const Kestovar::Vector2& fallback);
    // Puts the points on `outline` at rest.
    void placePointsOn(const std::vector<Kestovar::Vector2>& outline);
    // Copies the points into `outline`, widening `bounds` around them.
    template <class Bounds>
    void readPointsInto(std::vector<Kestovar::Vector2>& outline, Bounds& bounds) const
    {
        const size_t n = size_t(pointCount());
        outline.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            outline[i] = point(int(i)).position;
            bounds.expandToInclude(outline[i]);
        }
    }
    // The body's pose read back from its points: the mean point, the mean
    // motion and the mean turn from the rest outline.
    void readPose(const std::vector<Kestovar::Vector2>& rest, Kestovar::Vector2& centre, Kestovar::Vector2& velocity,
                  float& angle) const;

    // How many points lie at least `threshold` times `radius` from their
    // targets.
    int countStretchedPoints(float radius, float threshold) const;

    // A fluid particle p behind edge `edge` of shape `shape` (normal n, at t
    // along it, `depth` deep): gathers buoyancy (more from below) and moves
    // p and, on the first shape of a built body, the edge's two points apart.
    void pushFluidParticle(Kestovar::BaseParticle& p, int shape, int edge, const Kestovar::Vector2& n, float t,
                           float depth, bool bodyBuilt);

    // Fills mDrawPositions and mDrawTexCoords for the mesh over the frame
    // `frame` of the texture; false when there is no mesh.
    bool layMesh(const Kestovar::Rect& frame, const Kestovar::Vector2& centre);

    std::unique_ptr<Kestovar::ParticleSet> mPointMasses;
    float mPointMass = 1.0f;
    // The internal springs (the first mInternalSpringCount entries) followed
    // by the edge springs.
    std::vector<InternalSpring> mSprings;
    int mInternalSpringCount = 0;
    std::vector<Kestovar::Vector2> mShapeTargets;
    std::vector<Kestovar::Vector2> mUVs;
    std::vector<unsigned> mVertIndices;
    float mEdgeSpringK = 1000.0f;
    float mEdgeSpringDamping = 1.0f;
    float mShapeMatchingK = 1000.0f;
    // Read and kept; the pull toward the shape has no damping term.
    float mShapeMatchingDamping = 1.0f;
    std::vector<Kestovar::Vector2> mDrawPositions;
    std::vector<Kestovar::Vector2> mDrawTexCoords;
    // The buoyancy weight the fluid contacts gathered since the last step.
    float mBuoyancyContact = 0.0f;
    float mBuoyancyScalar = 80.0f;
    float mBuoyancyFactorMin = 1.3f;
    float mCollisionFrictionFluid = 0.5f;
    float mCollisionElasticityFluid = 0.2f;
    float mCollisionFrictionWorld = 0.5f;
    float mCollisionElasticityWorld = 0.2f;
};

} // namespace GameKit
