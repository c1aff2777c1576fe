/*
 * Simulates a hanging cloth as a grid of particles joined by links, and draws it as one textured
 * strip. The particles are stored row by row from the top, so column c of row r is at c + r *
 * columns, and the first row is the pinned one; the methods here rely on that order. init builds
 * the grid and the vertex buffer and has to come before the rest has an effect. Each update step
 * corrects the links, then integrates, while touches only alter previous positions that the next
 * update picks up.
 */
#include "Drawing/ShowerCurtain.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/ValueTweaker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::PositionTextureColorVert;
using Kestovar::Vector2;
namespace GraphicsGL = Kestovar::GraphicsGL;

namespace
{

// The share of a link's excess that each free end moves. At 0.5 two free ends remove it all:
// length 12 against rest 10 moves both by 1. Beside a pinned end only half goes in one visit.
constexpr float kStretchStiffness = 0.5f;
// Much weaker than the stretch links, so the cells can skew and the cloth drapes instead of
// behaving like a stiff sheet.
constexpr float kShearStiffness = 0.05f;
constexpr float kMinimumLength = 1e-8f;

// The share a finger gives a point at relative distance t of its reach.
float pushShare(float t)
{
    // Falls linearly with distance but not below 0.3: t = 0 gives 1, t = 0.5 gives 0.5 and t = 0.9
    // gives 0.3.
    const float s = 1.0f - t;
    return s > 0.3f ? std::min(1.0f, s) : 0.3f;
}

} // namespace

ShowerCurtain::ShowerCurtain() : mParticles(0u) {}

ShowerCurtain::~ShowerCurtain()
{
    delete[] mVertices;
    Kestovar::ValueTweaker::removeMappingsForOwner(this);
}

void ShowerCurtain::init(float width, float height, int columns, int rows, const Vector2& topLeft, float mass,
                         float xSpacing)
{
    mGravity *= Kestovar::ScreenCoord::sResConvert.y;
    mWidth = width;
    mHeight = height;
    // At least one cell each way keeps the divisions by columns and rows here, and by the point
    // counts less one in draw, away from zero.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    mPointColumns = columns + 1;
    mPointRows = rows + 1;
    mCellWidth = width / float(columns);
    mCellHeight = height / float(rows);

    mParticles.initParticles(unsigned(mPointRows * mPointColumns));
    for (int r = 0; r < mPointRows; ++r)
    {
        for (int c = 0; c < mPointColumns; ++c)
        {
            int index = -1;
            // xSpacing changes only the starting positions, not the rest length. With cells 20
            // wide and a spacing of 0.5 the points start 10 apart on links of 20, so the curtain
            // hangs bunched and can still be drawn out.
            const Vector2 position(topLeft.x + float(c) * mCellWidth * xSpacing, topLeft.y + float(r) * mCellHeight);
            mParticles.addParticle(r == 0 ? 0.0f : mass, position, 0.0f, Vector2(5.0f, 5.0f), index);
        }
    }
    // Each band between two rows takes two vertices per column plus one repeated at either end: 4
    // point columns and 3 rows give (8 + 2) * 2 = 20. This must match what draw writes, as the
    // buffer has exactly this size.
    mVertexCount = (2 * mPointColumns + 2) * (mPointRows - 1);
    delete[] mVertices;
    mVertices = new PositionTextureColorVert[size_t(mVertexCount)];
}

void ShowerCurtain::setTexture(Kestovar::SharedPtr<Kestovar::Texture> texture)
{
    mTexture = texture;
}

void ShowerCurtain::setTopLeftPosition(const Vector2& position, float xSpacing)
{
    if (mParticles.mParticles.size() < size_t(mPointColumns))
    {
        return;
    }
    for (int c = 0; c < mPointColumns; ++c)
    {
        Kestovar::Particle& p = mParticles.mParticles[size_t(c)];
        p.position = Vector2(position.x + float(c) * mCellWidth * xSpacing, position.y);
        // Moving the previous position along leaves no gap between the two, so the jump is not
        // taken for speed. The lower rows follow through their links in later updates.
        p.previousPosition = p.position;
    }
}

void ShowerCurtain::update(float dt)
{
    // Written as a negation so that a NaN step is refused as well as zero and negative ones.
    if (!(dt > 0.0f))
    {
        return;
    }
    // The full dt is passed at every iteration, not a fraction of it, so changing mIterations
    // changes how far one call advances the cloth as well as its stiffness.
    for (int i = 0; i < mIterations; ++i)
    {
        _applySpringForces();
        mParticles.updateParticles(dt);
    }
}

void ShowerCurtain::_applySpringForces()
{
    std::vector<Kestovar::Particle>& points = mParticles.mParticles;
    if (points.size() < size_t(mPointColumns * mPointRows))
    {
        return;
    }
    for (Kestovar::Particle& p : points)
    {
        p.force.x += mGravity * mGravityXFactor;
        p.force.y += mGravity;
    }
    const float diagonal = std::sqrt(mCellWidth * mCellWidth + mCellHeight * mCellHeight);
    // A link pulls its ends together when it is longer than its rest length;
    // the pinned top row never moves.
    const auto relax = [&](int pc, int pr, int qc, int qr, float rest, float stiffness) {
        Kestovar::Particle& p = points[size_t(pc + pr * mPointColumns)];
        Kestovar::Particle& q = points[size_t(qc + qr * mPointColumns)];
        Vector2 direction = q.position - p.position;
        const float d = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // Points that almost coincide keep their raw difference, which avoids a division by zero.
        if (d > kMinimumLength)
        {
            direction = direction / d;
        }
        // Slack links do nothing, which is what lets the cloth fold and bunch up.
        if (!(d > rest))
        {
            return;
        }
        const float m = (d - rest) * stiffness;
        if (qr != 0)
        {
            q.position = q.position - direction * m;
        }
        if (pr != 0)
        {
            p.position = p.position + direction * m;
        }
    };
    // Corrections are applied in place, so later links already see the moved points and undo part
    // of earlier ones; more passes bring the links closer to their rest lengths.
    for (int pass = 0; pass < mConstraintIterations; ++pass)
    {
        for (int r = 0; r < mPointRows; ++r)
        {
            for (int c = 0; c < mPointColumns; ++c)
            {
                // Each point handles only its links to the right, down and along both downward
                // diagonals. The neighbour on the other end skips them, so a link is corrected
                // once per pass.
                const bool lastColumn = c >= mPointColumns - 1;
                const bool lastRow = r >= mPointRows - 1;
                if (!lastColumn)
                {
                    relax(c, r, c + 1, r, mCellWidth, kStretchStiffness);
                }
                if (!lastRow)
                {
                    relax(c, r, c, r + 1, mCellHeight, kStretchStiffness);
                }
                if (!lastRow && !lastColumn)
                {
                    relax(c, r, c + 1, r + 1, diagonal, kShearStiffness);
                }
                if (!lastRow && c >= 1)
                {
                    relax(c, r, c - 1, r + 1, diagonal, kShearStiffness);
                }
            }
        }
    }
    for (Kestovar::Particle& p : points)
    {
        // Runs after the links so that their corrections are damped too. With mDamping at 0.9 a
        // gap of 10 between the two positions shrinks to 9.
        p.previousPosition = p.position + (p.previousPosition - p.position) * mDamping;
    }
}

// Shades a point by how far its four neighbours are from it relative to rest, so bunched cloth
// turns darker. Each term is held between 0.6 and 1, and a neighbour beyond the edge counts as 1.
// Side neighbours at half distance and vertical ones at full give (0.6 + 0.6 + 1 + 1) / 4 = 0.8.
Color ShowerCurtain::_getLightingForVert(int c, int r) const
{
    const std::vector<Kestovar::Particle>& points = mParticles.mParticles;
    const Vector2 here = points[size_t(c + r * mPointColumns)].position;
    const auto term = [&](int nc, int nr, float rest) {
        if (nc < 0 || nr < 0 || nc >= mPointColumns || nr >= mPointRows)
        {
            return 1.0f;
        }
        const Vector2 d = points[size_t(nc + nr * mPointColumns)].position - here;
        const float t = std::sqrt(d.x * d.x + d.y * d.y) / rest;
        return t > 0.6f ? std::min(1.0f, t) : 0.6f;
    };
    const float b = (term(c + 1, r, mCellWidth) + term(c - 1, r, mCellWidth) + term(c, r - 1, mCellHeight) +
                     term(c, r + 1, mCellHeight)) /
                    4.0f;
    return Color(b, b, b, 1.0f);
}

void ShowerCurtain::draw(Kestovar::SpriteBatch*)
{
    if (mVertices == nullptr || !mTexture || !mTexture->hasGLTexture())
    {
        return;
    }
    const std::vector<Kestovar::Particle>& points = mParticles.mParticles;
    const float minU = mTexture->minU_;
    const float maxU = mTexture->maxU_;
    const float minV = mTexture->minV_;
    const float maxV = mTexture->maxV_;
    const auto vertex = [&](int c, int r) {
        PositionTextureColorVert v;
        const Vector2& p = points[size_t(c + r * mPointColumns)].position;
        v.x = p.x;
        v.y = p.y;
        // The last column reaches mTextureRepeat times the texture's own u range, so a value above
        // 1 runs past maxU and depends on the texture's wrap mode.
        v.u = minU + (maxU - minU) * mTextureRepeat * float(c) / float(mPointColumns - 1);
        v.v = minV + (maxV - minV) * float(r) / float(mPointRows - 1);
        const Color colour = _getLightingForVert(c, r);
        v.r = colour.r;
        v.g = colour.g;
        v.b = colour.b;
        v.a = colour.a;
        return v;
    };
    int n = 0;
    for (int s = 0; s + 1 < mPointRows; ++s)
    {
        // The first vertex of a band and its last are written twice. The repeats make triangles
        // without area, which carry the single strip from the right end of one band to the left
        // end of the next without a visible join.
        mVertices[n++] = vertex(0, s);
        for (int c = 0; c < mPointColumns; ++c)
        {
            mVertices[n++] = vertex(c, s);
            mVertices[n++] = vertex(c, s + 1);
        }
        mVertices[n++] = vertex(mPointColumns - 1, s + 1);
    }

    GraphicsGL::setActiveTexture(0);
    GraphicsGL::setTextureEnabled(true);
    GraphicsGL::bindTexture(mTexture->name_);
    const GLsizei stride = sizeof(PositionTextureColorVert);
    glVertexPointer(2, GL_FLOAT, stride, &mVertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, stride, &mVertices[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, &mVertices[0].r);
    GraphicsGL::enableVertexClientState();
    GraphicsGL::enableTextureClientState();
    GraphicsGL::enableColorClientState();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, mVertexCount);
    // The arrays are switched off again because their pointers lead into mVertices, which init and
    // the destructor free.
    GraphicsGL::disableVertexClientState();
    GraphicsGL::disableTextureClientState();
    GraphicsGL::disableColorClientState();
}

void ShowerCurtain::handleTouchMoved(const Vector2& position, const Vector2& previousPosition)
{
    if (mPointRows < 2 || mParticles.mParticles.size() < size_t(mPointColumns * mPointRows))
    {
        return;
    }
    const float reach = 0.2f * mWidth;
    const Vector2 push = (position - previousPosition) * 0.8f;
    // Starts at the second row, leaving the pinned points out.
    for (size_t i = size_t(mPointColumns); i < size_t(mPointColumns * mPointRows); ++i)
    {
        Kestovar::Particle& p = mParticles.mParticles[i];
        const Vector2 d = p.position - position;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (distance <= reach && reach > 0.0f)
        {
            // Shifting the previous position backwards gives the point speed along the finger's
            // motion without moving it yet. A finger moving 10 to the right makes a push of 8; at
            // half the reach the previous position goes 4 to the left.
            p.previousPosition = p.previousPosition - push * pushShare(distance / reach);
        }
    }
}

} // namespace Ondrel
