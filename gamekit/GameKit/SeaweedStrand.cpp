/*
 * Simulates a hanging or standing strand as a chain of points and draws it as one textured strip.
 * init lays out the points and allocates the vertices, update moves the points, and draw rebuilds
 * the vertices from their current positions. A point's motion is the gap between its position and
 * previousPosition, so damping, touches and the pinning of the base all work by rewriting
 * previousPosition. Touches therefore show only once a later update has run.
 */
#include "GameKit/SeaweedStrand.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace GameKit
{

using Kestovar::PositionTextureColorVert;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

// Shorter vectors are not normalised, which avoids dividing by zero when two points coincide.
constexpr float kMinimumLength = 1e-8f;
// 33 degrees: where the sway's two sines are shifted apart.
constexpr float kSwayShift = 0.57595867f;

float length(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

SeaweedStrand::SeaweedStrand() : mParticles(0u) {}

SeaweedStrand::~SeaweedStrand()
{
    delete[] mVertices;
}

void SeaweedStrand::init(float width, float lengthOfStrand, int segments, const Vector2& base, float mass, float phase,
                         const Vector2& direction)
{
    mSwayPhase = phase;
    // Scaled in place, so every run of init would multiply the gravity again.
    mGravity *= Kestovar::ScreenCoord::sResConvert.y;
    mWidth = width;
    mSegments = std::max(segments, 0);
    mSegmentLength = mSegments > 0 ? lengthOfStrand / float(mSegments) : 0.0f;
    mBasePosition = base;
    // A chain has one more point than links: points 0 to mSegments.
    mParticles.initParticles(unsigned(mSegments + 1));
    for (int i = 0; i <= mSegments; ++i)
    {
        int index = -1;
        const float along = float(i) * mSegmentLength;
        mParticles.addParticle(i == 0 ? 0.0f : mass,
                               Vector2(base.x + direction.x * along, base.y + direction.y * along), 0.0f,
                               Vector2(5.0f, 5.0f), index);
    }
    // Two vertices for each point plus a repeated one at either end: 5 segments have 6 points and
    // need 14 vertices. draw writes exactly this many, so both must change together.
    mVertexCount = 2 * mSegments + 4;
    delete[] mVertices;
    mVertices = new PositionTextureColorVert[size_t(mVertexCount)];
}

void SeaweedStrand::setTexture(Kestovar::SharedPtr<Kestovar::Texture> texture)
{
    mTexture = texture;
}

void SeaweedStrand::update(float dt)
{
    if (mParticles.mParticles.empty())
    {
        return;
    }
    mSwayPhase += dt;
    if (dt > 0.0f)
    {
        // Each pass advances by the whole dt, not a share of it, so mIterations alters how fast
        // the strand moves and not only how precisely.
        for (int i = 0; i < mIterations; ++i)
        {
            _applySpringForces();
            mParticles.updateParticles(dt);
            for (int k = 0; k < mConstraintIterations; ++k)
            {
                _applyPositionConstraints();
            }
        }
    }
    Kestovar::Particle& base = mParticles.mParticles[0];
    // The passes may have shifted the base. Making both positions equal puts it back and also
    // leaves it no motion to carry into the next frame.
    base.position = mBasePosition;
    base.previousPosition = mBasePosition;
}

void SeaweedStrand::_applySpringForces()
{
    std::vector<Kestovar::Particle>& points = mParticles.mParticles;
    for (Kestovar::Particle& p : points)
    {
        p.force.x += mGravity * mGravityXFactor;
        p.force.y += mGravity;
    }
    const float s = mSwayPhase;
    // The product of the two sines stays within -1 and 1, so the sway never exceeds mSwayForce
    // either way. The faster sine varies the slower one, which makes the swing uneven.
    const float sway = mSwayForce * std::sin(3.0f * (s + kSwayShift)) * std::sin(s);
    // Only points 1 and 2 are pushed; the points above them follow through the links.
    for (size_t i = 1; i <= 2 && i < points.size(); ++i)
    {
        points[i].force.x += sway;
    }
    for (Kestovar::Particle& p : points)
    {
        // Shrinks the gap to the previous position: with a damping of 0.92, a motion of 10 units
        // becomes 9.2. It applies once per pass, so mIterations also sets the damping per frame.
        p.previousPosition = p.position + (p.previousPosition - p.position) * mDamping;
    }
}

void SeaweedStrand::_applyPositionConstraints()
{
    std::vector<Kestovar::Particle>& points = mParticles.mParticles;
    if (mSegments == 0 || points.size() < size_t(mSegments + 1))
    {
        return;
    }
    for (int i = 0; i < mSegments; ++i)
    {
        Kestovar::Particle& a = points[size_t(i)];
        Kestovar::Particle& b = points[size_t(i + 1)];
        Vector2 direction = b.position - a.position;
        const float d = length(direction);
        if (d > kMinimumLength)
        {
            direction = direction / d;
        }
        // Positive when the link is too long, negative when too short. With stiffness 0.4, rest
        // length 10 and distance 14, m is 0.8: both ends move 0.8 and close 1.6 of the excess 4.
        const float m = mStiffness * (d - mSegmentLength) * 0.5f;
        if (i >= 1)
        {
            a.position = a.position + direction * m;
            b.position = b.position - direction * m;
        }
        else
        {
            // The base must not move, so point 1 takes both halves of the correction.
            b.position = b.position - direction * (2.0f * m);
        }
    }
}

void SeaweedStrand::draw(Kestovar::SpriteBatch*)
{
    if (mVertices == nullptr || mParticles.mParticles.size() < size_t(mSegments + 1) || !mTexture ||
        !mTexture->hasGLTexture())
    {
        return;
    }
    const std::vector<Kestovar::Particle>& points = mParticles.mParticles;
    const float minU = mTexture->minU_;
    const float maxU = mTexture->maxU_;
    const float minV = mTexture->minV_;
    const float maxV = mTexture->maxV_;
    const float h = mWidth / 2.0f;
    int n = 0;
    const auto put = [&](float x, float y, float u, float v) {
        PositionTextureColorVert& out = mVertices[n++];
        out.x = x;
        out.y = y;
        out.u = u;
        out.v = v;
        out.r = out.g = out.b = out.a = 255;
    };
    for (int j = 0; j <= mSegments; ++j)
    {
        const Vector2 p = points[size_t(j)].position;
        Vector2 t = j < mSegments ? points[size_t(j + 1)].position - p : p - points[size_t(j - 1)].position;
        const float l = length(t);
        if (l > kMinimumLength)
        {
            t = t / l;
        }
        const float fraction = float(j) / float(std::max(mSegments, 1));
        // Both ways start at the maximum v at the base. For a range of 0.2 to 0.6 and point 1 of
        // 4, the whole-unit way gives 0.6 - 0.25 = 0.35 and the other gives 0.2 + 0.4 * 0.75 =
        // 0.5.
        const float v = mWholeTextureUnit ? maxV - fraction : minV + (maxV - minV) * (1.0f - fraction);
        // (-t.y, t.x) is the link's direction turned by a quarter circle; going h to either side
        // of the point keeps the ribbon mWidth wide however it bends.
        const float lx = p.x - t.y * h;
        const float ly = p.y + t.x * h;
        // Repeating the first vertex, and the last one below, adds only triangles without area to
        // the strip.
        if (j == 0)
        {
            put(lx, ly, minU, v);
        }
        put(lx, ly, minU, v);
        put(p.x + t.y * h, p.y - t.x * h, maxU, v);
        if (j == mSegments)
        {
            put(p.x + t.y * h, p.y - t.x * h, maxU, v);
        }
    }

    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(mTexture->name_);
    const GLsizei stride = sizeof(PositionTextureColorVert);
    // The three pointers lead into the same array, and the stride steps over a whole vertex, so
    // they follow the layout of PositionTextureColorVert.
    glVertexPointer(2, GL_FLOAT, stride, &mVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, stride, &mVertices[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &mVertices[0].r);
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableTextureClientState();
    GraphicsGL::enableColorClientState();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
    GraphicsGL::disableVertexClientState();
    GraphicsGL::disableTextureClientState();
    GraphicsGL::disableColorClientState();
}

void SeaweedStrand::handleTouchMoved(const Vector2& position, const Vector2& previousPosition, float strength)
{
    if (mSegments < 1 || mParticles.mParticles.size() < size_t(mSegments + 1))
    {
        return;
    }
    const float reach = 2.0f * mSegmentLength;
    const Vector2 push = (position - previousPosition) * strength;
    for (int i = 1; i <= mSegments; ++i)
    {
        Kestovar::Particle& p = mParticles.mParticles[size_t(i)];
        const float d = length(p.position - position);
        // Written as a negation so that a distance that is not a number is skipped too; the second
        // test keeps a zero reach out of the division below.
        if (!(d <= reach) || !(reach > 0.0f))
        {
            continue;
        }
        const float s = 1.0f - d / reach;
        // Falls from 1 at the finger towards the edge of the reach but not below 0.3: at 0.9 of
        // the reach, s is 0.1 and w is 0.3.
        const float w = s > 0.3f ? std::min(1.0f, s) : 0.3f;
        // Points further from the base give way more: with 5 segments, point 1 gets 0.032 and
        // point 5 gets 0.12.
        const float g = 0.11f * float(i) / float(mSegments) + 0.01f;
        // Moving the previous position backwards adds motion along the finger's path without
        // making the point jump.
        p.previousPosition = p.previousPosition - push * (g * w);
    }
}

} // namespace GameKit
