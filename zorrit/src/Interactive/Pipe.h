#pragma once

#include "Interactive/InteractiveObject.h"

#include "Containers/SharedPtr.h"
#include "Utilities/Vector2.h"

#include <map>
#include <string>
#include <vector>

namespace Kestovar
{
class Texture;
}

namespace Zorrit
{

// A pipe or track drawn and collided along a path of points in its own
// frame. A segmented pipe is one sprite per straight segment with elbow
// sprites at the corners; a smooth pipe is a textured strip along a chain of
// cubic curves (points 3b, 3b + 1, 3b + 2, 3b + 3 for curve b). Either way
// its first shape becomes one closed outline at half the width around the
// path.
//
// An explosion that reaches an end sets off a chain: one blast every 0.1 s
// walking from that end to the other, the pipe cut back behind it, and the
// pipe removed once the chain has run out.
//
// "PathPoints" rebuilds outline, visuals and lengths at its place in the
// key order of setProperties, so the keys read after it count from the next
// rebuild on.
class Pipe : public InteractiveObject
{
public:
    enum PipeType
    {
        PIPE_SEGMENTED = 0,
        PIPE_SMOOTH = 1
    };

    static constexpr float EXPLOSION_INTERVAL = 0.1f;
    static constexpr float EXPLOSION_FORCE = 1000.0f;
    // The channel the pipe logs on.
    static constexpr const char* LOG_CHANNEL = "ZQJ";

    Pipe(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void _initFinished() override;
    void _updateGlobalShape(bool force) override;

    // The first shape becomes the outline around `path` (by pipe type); a
    // segmented pipe that keeps no collision clears its shapes instead.
    void updateCollisionByPath(const std::vector<Kestovar::Vector2>& path);
    // Rebuilds the sprites (segmented) or the strip (smooth) along `path`.
    void updateVisualsByPath(const std::vector<Kestovar::Vector2>& path);
    void _recalcLength();
    // The point at fraction t of the length along the stored path, in the
    // pipe's frame.
    Kestovar::Vector2 _interpPosition(float t) const;
    // Starts (or extends) the chain of blasts from the end nearer the world
    // point.
    void explode(const Kestovar::Vector2& worldPoint);
    // Rebuilds visuals and outline for what is left once the fraction of
    // the length is cut away from the start (or the end).
    void _trimVisuals(float fraction, bool fromStart);

    // One blast of the chain; the world's explosion by default.
    virtual void _blast(const Kestovar::Vector2& worldPoint, float radius);

    // The outline of a path as one closed polygon (empty when the path is
    // too short), for both pipe types.
    std::vector<Kestovar::Vector2> outlineForPath(const std::vector<Kestovar::Vector2>& path) const;
    std::vector<Kestovar::Vector2> _segmentedOutline(const std::vector<Kestovar::Vector2>& path) const;
    std::vector<Kestovar::Vector2> _smoothOutline(const std::vector<Kestovar::Vector2>& path) const;
    // The corner sprite's base name for a corner angle in degrees: the
    // nearest entry, the lower angle on a tie; "" without one.
    std::string cornerSpriteFor(float cornerDegrees) const;
    void _buildSegmentedVisuals(const std::vector<Kestovar::Vector2>& path);
    void _buildStrip();
    void _drawRepeatingSegments(Kestovar::SpriteBatch* batch);

    // The curve point of the cubic with the four control points at t.
    static Kestovar::Vector2 bezier(const Kestovar::Vector2& a, const Kestovar::Vector2& b, const Kestovar::Vector2& c,
                                    const Kestovar::Vector2& d, float t);
    // The vector scaled to length one by the fast inverse square root;
    // vectors shorter than 1e-8 are returned unchanged.
    static Kestovar::Vector2 fastNormalise(const Kestovar::Vector2& v);

    std::vector<Kestovar::Vector2> mPathPoints;
    std::vector<float> mSegmentLengths;
    float mTotalLength = 0.0f;
    int mPipeType = PIPE_SEGMENTED;
    bool mGenerateCollision = true;
    float mPipeWidth = 1.8f;
    float mCornerAngleLimit = 45.0f; // degrees
    float mUprightMin = 0.7853982f;
    float mUprightMax = 3.9269908f;
    std::string mStraightTexture = "/Zorrit/Textures/pipes_texture.png";
    float mRepeatStep = 0.0f;
    std::map<float, std::string> mCornerSprites;
    float mAngleOffset = 0.0f; // radians
    bool mSpritesInFront = true;
    bool mAddEndcaps = false;
    float mCornerScaleFactor = 3.5f;
    float mEndSegmentMinimum = 0.0f;
    int mSegmentsPerCurve = 10;
    Kestovar::SharedPtr<Kestovar::Texture> mSmoothTexture;
    std::vector<Kestovar::Vector2> mStripLocal;
    std::vector<Kestovar::Vector2> mStripWorld;
    std::vector<Kestovar::Vector2> mStripUVs;
    int mStripVertexCount = 0;
    float mStripRepeatLength = 6.0f;

    bool mExploding = false;
    std::vector<Kestovar::Vector2> mExplosionPoints;
    int mExplosionTotal = 0;
    int mExplosionDirection = 0;
    float mExplosionTimer = 0.0f;
};

} // namespace Zorrit
