/*
 * Collects quads, circles, teardrops and vertex strips between start and flush, then sends them to
 * OpenGL ES as triangle strips. A draw chooses a layer, obtains a DrawAction for its texture and
 * appends vertices to it. The immediate modes open a new action per draw and so keep the call
 * order within a layer, while the optimal modes gather a layer's draws by texture. Flush walks the
 * layers, joins neighbouring actions where it can and resets the batch for the next start. The
 * actions are pooled and reused from frame to frame.
 */
#include "Graphics/SpriteBatch.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/Texture.h"
#include "Math/MathConstants.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace Kestovar
{

namespace
{

constexpr float kSqrtHalf = 0.70710677f;
constexpr size_t kMaxKeptLayers = 16384;

Rect textureRect(const Texture& texture)
{
    return Rect(texture.minU_, texture.minV_, texture.maxU_ - texture.minU_, texture.maxV_ - texture.minV_);
}

// Records count vertices as drawn with one blend mode, extending the last section if its mode is
// the same: 6 and 6 of one mode, then 6 of another, give sections of 12 and 6. The counts must add
// up to the number of vertices, because _flushToGL finds each section's start by summing them.
void countSection(SpriteBatch::DrawAction* action, VertexColorBlendMode mode, int32_t count)
{
    std::vector<SpriteBatch::BlendSection>& sections = action->blendSections;
    if (sections.empty() || sections.back().mode != mode)
    {
        sections.push_back({mode, 0});
    }
    sections.back().count += count;
}

// Room for `count` more vertices at the end of the action's strip.
PositionTextureColorVert* appendVertices(SpriteBatch::DrawAction* action, size_t count)
{
    std::vector<PositionTextureColorVert>& vertices = action->vertices;
    const size_t old = vertices.size();
    // May move the whole array, so the pointer returned is good only until the next append to this
    // action.
    vertices.resize(old + count);
    return vertices.data() + old;
}

inline void setVertex(PositionTextureColorVert& v, float x, float y, float u, float tv, const Color& c)
{
    v.x = x;
    v.y = y;
    v.u = u;
    v.v = tv;
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = c.a;
}

void angleCosSin(float angle, float& c, float& s)
{
    // An unrotated quad skips the trigonometry and gets exact values.
    if (angle == 0.0f)
    {
        c = 1.0f;
        s = 0.0f;
        return;
    }
    c = std::cos(angle);
    s = std::sin(angle);
}

// Whether a strip's two last (or first) vertices are one point.
bool repeatsPoint(const std::vector<PositionTextureColorVert>& v, bool atEnd)
{
    if (v.size() < 2)
    {
        return false;
    }
    // Exact comparison is enough, because the repeated vertices are plain copies. Only the
    // position matters for a triangle to have no area.
    const PositionTextureColorVert& a = atEnd ? v[v.size() - 2] : v[0];
    const PositionTextureColorVert& b = atEnd ? v[v.size() - 1] : v[1];
    return a.x == b.x && a.y == b.y;
}

void reportNotStarted()
{
    Logger::printf("Kestovar", Logger::Error, "ERROR: draw has been called before a call to start\n");
    // Pushes the message out before an assertion that may follow can stop the program.
    std::fflush(stdout);
}

} // namespace

// Eight rim points by angle from the +y axis, counter-clockwise positive. They zigzag from the tip
// in left and right pairs to the opposite point, as a strip needs to fill the outline. The two
// tables below use the same order.
const float SpriteBatch::mTeardropAngles[8] = {0.0f,        kPi / 4.0f,        -kPi / 4.0f,        kPi / 2.0f,
                                               -kPi / 2.0f, 3.0f * kPi / 4.0f, -3.0f * kPi / 4.0f, kPi};

// The same points on a unit circle. The teardrop code counts on the first three being the tip and
// its two neighbours, so the order cannot be changed alone.
const Vector2 SpriteBatch::mTeardropOffsets[8] = {
    {0.0f, 1.0f}, {-kSqrtHalf, kSqrtHalf},  {kSqrtHalf, kSqrtHalf},  {-1.0f, 0.0f},
    {1.0f, 0.0f}, {-kSqrtHalf, -kSqrtHalf}, {kSqrtHalf, -kSqrtHalf}, {0.0f, -1.0f},
};

// Each offset halved and moved by 0.5 into the 0-1 range: -0.7071 becomes 0.1464.
const Vector2 SpriteBatch::mTeardropUVs[8] = {
    {0.5f, 1.0f}, {0.14644662f, 0.85355335f}, {0.85355335f, 0.85355335f}, {0.0f, 0.5f},
    {1.0f, 0.5f}, {0.14644662f, 0.14644662f}, {0.85355335f, 0.14644662f}, {0.5f, 0.0f},
};

SpriteBatch::SpriteBatch() = default;

SpriteBatch::~SpriteBatch()
{
    // mActions owns the actions; the layers and mLastAction only point to them.
    for (DrawAction* action : mActions)
    {
        delete action;
    }
}

void SpriteBatch::start(BatchMode mode)
{
    if (mMode != BATCH_MODE_NONE)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "ERROR: start has been called before calling flush after the last call to start\n");
        std::fflush(stdout);
        KESTOVAR_ASSERT(false, "SpriteBatch::start called twice without flush");
    }
    // The check relies on the enumerators lying in one run from BATCH_MODE_IMMEDIATE to
    // BATCH_MODE_OPTIMAL.
    KESTOVAR_ASSERT(mode >= BATCH_MODE_IMMEDIATE && mode <= BATCH_MODE_OPTIMAL, "unknown batch mode");
    mMode = mode;
    mNextLayer = 0;
}

// Sends everything collected since start and ends the batch. Another start is needed before the
// next draw.
void SpriteBatch::flush()
{
    if (mMode == BATCH_MODE_NONE)
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR: flush has been called before a call to start\n");
        std::fflush(stdout);
        KESTOVAR_ASSERT(false, "SpriteBatch::flush called before start");
    }
    if (isImmediate())
    {
        _flushImmediate();
    }
    else
    {
        _flushOptimal();
    }
    // Must come after the sending, since it empties the layers, and it puts the mode back to none,
    // which start insists on.
    _reset();
}

bool SpriteBatch::checkStarted()
{
    if (mMode == BATCH_MODE_NONE)
    {
        reportNotStarted();
        KESTOVAR_ASSERT(false, "SpriteBatch draw called before start");
    }
    return true;
}

// In the layered modes each draw without a layer number gets the next one, so such draws stack in
// call order. In the other modes mCurrentLayer is left alone and all draws share a layer.
void SpriteBatch::chooseLayer()
{
    if (mMode == BATCH_MODE_IMMEDIATE_LAYERED || mMode == BATCH_MODE_OPTIMAL_LAYERED)
    {
        mCurrentLayer = mNextLayer;
        ++mNextLayer;
    }
}

// An explicit layer counts only in the layered modes. It also moves the counter past itself: after
// a draw on layer 5 the next unnumbered draw gets 6, while a lower number does not pull the
// counter back.
void SpriteBatch::chooseLayer(int32_t layer)
{
    if (mMode == BATCH_MODE_IMMEDIATE_LAYERED || mMode == BATCH_MODE_OPTIMAL_LAYERED)
    {
        mCurrentLayer = layer;
        if (layer >= mNextLayer)
        {
            mNextLayer = layer + 1;
        }
    }
}

// Hands out the next pooled action, or grows the pool when all are in use. The pool holds
// pointers, so growing it does not move actions that are already on a layer.
SpriteBatch::DrawAction* SpriteBatch::_getDrawAction()
{
    DrawAction* action;
    if (mActionsInUse < mActions.size())
    {
        action = mActions[mActionsInUse];
        // Clearing keeps the capacity, so a reused action usually has room for its vertices
        // without allocating.
        action->vertices.clear();
        action->blendSections.clear();
    }
    else
    {
        action = new DrawAction();
        mActions.push_back(action);
    }
    ++mActionsInUse;
    action->textureName = 0;
    return action;
}

// Finds the layer's action for a texture or adds one at the end. Actions stand in order of first
// use, so draws with textures A, B, A on one layer come out as both A draws and then B. Use
// different layers where overlap matters.
SpriteBatch::DrawAction* SpriteBatch::_getDrawActionForTextureOnLayer(int32_t layer, uint32_t textureName)
{
    std::vector<DrawAction*>& actions = mLayers[layer];
    for (DrawAction* action : actions)
    {
        if (action->textureName == textureName)
        {
            return action;
        }
    }
    DrawAction* action = _getDrawAction();
    action->textureName = textureName;
    actions.push_back(action);
    return action;
}

SpriteBatch::DrawAction* SpriteBatch::optimalAction(uint32_t textureName)
{
    // Runs of draws with the same texture and layer skip the search. The texture is compared as a
    // 64-bit signed number, so the -1 set by _reset cannot equal a 32-bit name.
    if (mLastAction && mLastTexture == static_cast<int64_t>(textureName) && mLastLayer == mCurrentLayer)
    {
        return mLastAction;
    }
    mLastAction = _getDrawActionForTextureOnLayer(mCurrentLayer, textureName);
    mLastTexture = textureName;
    mLastLayer = mCurrentLayer;
    return mLastAction;
}

// A new action for every call, even for a repeated texture, which keeps the call order. Neighbours
// with one texture are merged later by _flushImmediate.
SpriteBatch::DrawAction* SpriteBatch::immediateAction(uint32_t textureName)
{
    DrawAction* action = _getDrawAction();
    action->textureName = textureName;
    mLayers[mCurrentLayer].push_back(action);
    return action;
}

// ---------------------------------------------------------------- geometry

void SpriteBatch::_addQuadToBatchUVRect(DrawAction* action, const Vector2& p, float c, float s, const Vector2& size,
                                        const Rect& r, const Color& colour, VertexColorBlendMode blendMode)
{
    // Four corners with the first and last doubled. The doubles make the triangles between two
    // quads of the same action collapse to nothing, so many quads fit in one strip.
    countSection(action, blendMode, 6);
    // For a centre of (10, 10), size (4, 2) and no rotation, the first corner is (8, 11) and the
    // last is (12, 9).
    const float hw = size.x * 0.5f;
    const float hh = size.y * 0.5f;
    // Corners (-hw, +hh), (+hw, +hh), (-hw, -hh), (+hw, -hh), rotated.
    const float x1 = p.x + (-hw * c - hh * s), y1 = p.y + (-hw * s + hh * c);
    const float x2 = p.x + (hw * c - hh * s), y2 = p.y + (hw * s + hh * c);
    const float x3 = p.x + (-hw * c + hh * s), y3 = p.y + (-hw * s - hh * c);
    const float x4 = p.x + (hw * c + hh * s), y4 = p.y + (hw * s - hh * c);
    const float u0 = r.position.x, u1 = r.position.x + r.size.x;
    const float v0 = r.position.y, v1 = r.position.y + r.size.y;
    // Fetched after the corners are computed and filled completely; the +hh corners take the
    // larger v.
    PositionTextureColorVert* v = appendVertices(action, 6);
    setVertex(v[0], x1, y1, u0, v1, colour);
    v[1] = v[0];
    setVertex(v[2], x2, y2, u1, v1, colour);
    setVertex(v[3], x3, y3, u0, v0, colour);
    setVertex(v[4], x4, y4, u1, v0, colour);
    v[5] = v[4];
}

void SpriteBatch::_addQuadToBatchUVRect(DrawAction* action, const Vector2& p, float c, float s, const Vector2& size,
                                        const Rect& r, const Color* colours, VertexColorBlendMode blendMode)
{
    // Builds the quad in the first colour and then recolours the six vertices just added, which
    // are the last ones in the action.
    _addQuadToBatchUVRect(action, p, c, s, size, r, colours[0], blendMode);
    PositionTextureColorVert* v = action->vertices.data() + action->vertices.size() - 6;
    // Colours are given in corner order (-x, +y), (+x, +y), (-x, -y), (+x, -y); the doubled ends
    // take the colour of their corner.
    const Color* corner[6] = {&colours[0], &colours[0], &colours[1], &colours[2], &colours[3], &colours[3]};
    for (int i = 0; i < 6; ++i)
    {
        v[i].r = corner[i]->r;
        v[i].g = corner[i]->g;
        v[i].b = corner[i]->b;
        v[i].a = corner[i]->a;
    }
}

void SpriteBatch::_addQuadToBatchImmediate(uint32_t textureName, const Vector2& position, float angle,
                                           const Vector2& size, const Rect& texRect, const Color& colour,
                                           VertexColorBlendMode blendMode)
{
    float c, s;
    angleCosSin(angle, c, s);
    _addQuadToBatchUVRect(immediateAction(textureName), position, c, s, size, texRect, colour, blendMode);
}

void SpriteBatch::_addQuadToBatchOptimal(uint32_t textureName, const Vector2& position, float angle,
                                         const Vector2& size, const Rect& texRect, const Color& colour,
                                         VertexColorBlendMode blendMode)
{
    float c, s;
    angleCosSin(angle, c, s);
    _addQuadToBatchUVRect(optimalAction(textureName), position, c, s, size, texRect, colour, blendMode);
}

// Draws the circle as an eight-sided shape: eight rim points, with the first and last doubled for
// joining, make ten vertices. With radius 10 the second rim point lies at about (-7.07, 7.07) from
// the centre.
void SpriteBatch::_addCircleToBatch(DrawAction* action, const Vector2& centre, float radius, const Color& colour,
                                    VertexColorBlendMode blendMode)
{
    countSection(action, blendMode, 10);
    PositionTextureColorVert* v = appendVertices(action, 10);
    for (int i = 0; i < 8; ++i)
    {
        const Vector2& d = mTeardropOffsets[i];
        setVertex(v[i + 1], centre.x + d.x * radius, centre.y + d.y * radius, d.x * 0.5f + 0.5f, d.y * 0.5f + 0.5f,
                  colour);
    }
    v[0] = v[1];
    v[9] = v[8];
}

void SpriteBatch::_addTeardropToBatch(DrawAction* action, const Vector2& centre, const Vector2& tail, float radius,
                                      const Color& colour, VertexColorBlendMode blendMode, bool fadeTail)
{
    countSection(action, blendMode, 10);
    const Vector2 toTail = tail - centre;
    // A tail inside the circle leaves nothing to stretch, so a plain disc is drawn. The negated
    // test also picks the disc when the length is NaN.
    const bool disc = !(toTail.lengthSquared() > radius * radius);
    float c = 1.0f, s = 0.0f;
    if (!disc)
    {
        // The tables have their tip at +y while atan2 measures from +x, hence the quarter turn
        // less. A tail straight above the centre gives a rotation of 0.
        const float angle = std::atan2(toTail.y, toTail.x) - 1.57079633f;
        c = std::cos(angle);
        s = std::sin(angle);
    }
    // The same colour with no alpha, so a fading tail is blended across the triangles between body
    // and tip.
    Color faded = colour;
    faded.a = 0;
    PositionTextureColorVert* v = appendVertices(action, 10);
    for (int i = 0; i < 8; ++i)
    {
        const Vector2& d = mTeardropOffsets[i];
        const Vector2 o((d.x * c - d.y * s) * radius, (d.x * s + d.y * c) * radius);
        // The tip and its two neighbours move to the tail and shrink to 0.3 of the radius, 3 for a
        // radius of 10. The other five points stay on the circle, and the strip between the groups
        // forms the taper.
        const bool atTail = !disc && i < 3;
        const Vector2 point = atTail ? tail + o * 0.3f : centre + o;
        setVertex(v[i + 1], point.x, point.y, mTeardropUVs[i].x, mTeardropUVs[i].y,
                  (atTail && fadeTail) ? faded : colour);
    }
    v[0] = v[1];
    v[9] = v[8];
}

// Appends a caller's strip. With join set, the first and last vertices are doubled, so four
// vertices become six and can be linked to neighbours without visible triangles. Without it they
// go in as given, and any linking within the action is the caller's concern.
void SpriteBatch::addVerts(DrawAction* action, unsigned count, bool join, const Vector2* positions,
                           const Vector2* texCoords, const Color* colours, VertexColorBlendMode blendMode)
{
    // The doubling below reads the first and last vertex, so there must be at least one.
    if (count == 0)
    {
        return;
    }
    const size_t extra = join ? 2 : 0;
    countSection(action, blendMode, static_cast<int32_t>(count + extra));
    PositionTextureColorVert* v = appendVertices(action, count + extra);
    // Leaves the first slot free for the doubled vertex.
    PositionTextureColorVert* out = join ? v + 1 : v;
    for (unsigned i = 0; i < count; ++i)
    {
        // Colours are optional, and white stands in for them; positions and texture coordinates
        // must hold count entries.
        setVertex(out[i], positions[i].x, positions[i].y, texCoords[i].x, texCoords[i].y,
                  colours ? colours[i] : Color::White);
    }
    if (join)
    {
        v[0] = v[1];
        v[count + 1] = v[count];
    }
}

void SpriteBatch::_addVertsToBatchImmediate(uint32_t textureName, unsigned count, bool join, const Vector2* positions,
                                            const Vector2* texCoords, const Color* colours,
                                            VertexColorBlendMode blendMode)
{
    addVerts(immediateAction(textureName), count, join, positions, texCoords, colours, blendMode);
}

void SpriteBatch::_addVertsToBatchOptimal(uint32_t textureName, unsigned count, bool join, const Vector2* positions,
                                          const Vector2* texCoords, const Color* colours,
                                          VertexColorBlendMode blendMode)
{
    addVerts(optimalAction(textureName), count, join, positions, texCoords, colours, blendMode);
}

// ---------------------------------------------------------------- draw calls

void SpriteBatch::drawQuad(const SharedPtr<Texture>& texture, const Vector2& position, float angle, const Vector2& size,
                           const Color& colour, VertexColorBlendMode blendMode)
{
    checkStarted();
    chooseLayer();
    // Without a rectangle from the caller the texture's own region is used, so a picture inside an
    // atlas draws only its part.
    const Texture& t = *texture;
    if (isImmediate())
        _addQuadToBatchImmediate(t.name_, position, angle, size, textureRect(t), colour, blendMode);
    else
        _addQuadToBatchOptimal(t.name_, position, angle, size, textureRect(t), colour, blendMode);
}

void SpriteBatch::drawQuad(int32_t layer, const SharedPtr<Texture>& texture, const Vector2& position, float angle,
                           const Vector2& size, const Color& colour, VertexColorBlendMode blendMode)
{
    checkStarted();
    chooseLayer(layer);
    const Texture& t = *texture;
    if (isImmediate())
        _addQuadToBatchImmediate(t.name_, position, angle, size, textureRect(t), colour, blendMode);
    else
        _addQuadToBatchOptimal(t.name_, position, angle, size, textureRect(t), colour, blendMode);
}

// Here the rectangle is in the coordinates of the GL texture itself and is not mapped into the
// texture's own region. An atlas picture needs its region worked out by the caller, as
// projectCurrentFrame does.
void SpriteBatch::drawQuad(const SharedPtr<Texture>& texture, const Vector2& position, float angle, const Vector2& size,
                           const Rect& texRect, const Color& colour, VertexColorBlendMode blendMode)
{
    checkStarted();
    chooseLayer();
    const uint32_t name = texture->name_;
    if (isImmediate())
        _addQuadToBatchImmediate(name, position, angle, size, texRect, colour, blendMode);
    else
        _addQuadToBatchOptimal(name, position, angle, size, texRect, colour, blendMode);
}

void SpriteBatch::drawQuad(int32_t layer, const SharedPtr<Texture>& texture, const Vector2& position, float angle,
                           const Vector2& size, const Rect& texRect, const Color& colour,
                           VertexColorBlendMode blendMode)
{
    checkStarted();
    chooseLayer(layer);
    const uint32_t name = texture->name_;
    if (isImmediate())
        _addQuadToBatchImmediate(name, position, angle, size, texRect, colour, blendMode);
    else
        _addQuadToBatchOptimal(name, position, angle, size, texRect, colour, blendMode);
}

void SpriteBatch::drawQuad(const SharedPtr<Texture>& texture, const Vector2& position, float angle, const Vector2& size,
                           const Rect& texRect, const Color* colours, VertexColorBlendMode blendMode)
{
    checkStarted();
    chooseLayer();
    const uint32_t name = texture->name_;
    // Looks the action up directly instead of through optimalAction. Both routes find the same
    // action, so the remembered one stays valid.
    DrawAction* action = isImmediate() ? immediateAction(name) : _getDrawActionForTextureOnLayer(mCurrentLayer, name);
    float c, s;
    angleCosSin(angle, c, s);
    _addQuadToBatchUVRect(action, position, c, s, size, texRect, colours, blendMode);
}

void SpriteBatch::drawQuadColored(const Vector2& position, float angle, const Vector2& size, const Color& colour)
{
    checkStarted();
    chooseLayer();
    // Texture name 0 stands for no texture: _flushToGL then turns texturing off, and the
    // coordinates from the unit rectangle are not used.
    DrawAction* action = isImmediate() ? immediateAction(0) : _getDrawActionForTextureOnLayer(mCurrentLayer, 0);
    float c, s;
    angleCosSin(angle, c, s);
    _addQuadToBatchUVRect(action, position, c, s, size, Rect::UnitRect, colour, VertexColorBlendMultiply);
}

void SpriteBatch::drawQuadColored(int32_t layer, const Vector2& position, float angle, const Vector2& size,
                                  const Color& colour)
{
    checkStarted();
    chooseLayer(layer);
    DrawAction* action = isImmediate() ? immediateAction(0) : _getDrawActionForTextureOnLayer(mCurrentLayer, 0);
    float c, s;
    angleCosSin(angle, c, s);
    _addQuadToBatchUVRect(action, position, c, s, size, Rect::UnitRect, colour, VertexColorBlendMultiply);
}

// Draws the line as a thin rotated quad centred between its ends. From (0, 0) to (3, 4) with width
// 2 it is centred on (1.5, 2), measures 5 by 2 and is turned by atan2(4, 3).
void SpriteBatch::drawLineColored(const Vector2& start, const Vector2& end, float width, const Color& colour)
{
    const Vector2 d = end - start;
    drawQuadColored((start + end) * 0.5f, std::atan2(d.y, d.x), Vector2(d.length(), width), colour);
}

void SpriteBatch::drawCircleColored(const Vector2& centre, float radius, const Color& colour)
{
    checkStarted();
    chooseLayer();
    DrawAction* action = isImmediate() ? immediateAction(0) : _getDrawActionForTextureOnLayer(mCurrentLayer, 0);
    _addCircleToBatch(action, centre, radius, colour, VertexColorBlendMultiply);
}

void SpriteBatch::drawTeardropColored(int32_t layer, const Vector2& centre, const Vector2& tail, float radius,
                                      const Color& colour, VertexColorBlendMode blendMode, bool fadeTail)
{
    // Drops the draw after logging, where the draws that use checkStarted also assert.
    if (mMode == BATCH_MODE_NONE)
    {
        reportNotStarted();
        return;
    }
    chooseLayer(layer);
    DrawAction* action = isImmediate() ? immediateAction(0) : optimalAction(0);
    _addTeardropToBatch(action, centre, tail, radius, colour, blendMode, fadeTail);
}

void SpriteBatch::drawVerts(const SharedPtr<Texture>& texture, unsigned count, bool join, const Vector2* positions,
                            const Vector2* texCoords, const Color* colours, VertexColorBlendMode blendMode)
{
    // The checks and the layer choice come before the action is fetched, because the action is
    // filed under mCurrentLayer.
    checkStarted();
    chooseLayer();
    const uint32_t name = texture->name_;
    if (isImmediate())
        _addVertsToBatchImmediate(name, count, join, positions, texCoords, colours, blendMode);
    else
        _addVertsToBatchOptimal(name, count, join, positions, texCoords, colours, blendMode);
}

void SpriteBatch::drawVerts(int32_t layer, const SharedPtr<Texture>& texture, unsigned count, bool join,
                            const Vector2* positions, const Vector2* texCoords, const Color* colours,
                            VertexColorBlendMode blendMode)
{
    checkStarted();
    chooseLayer(layer);
    const uint32_t name = texture->name_;
    if (isImmediate())
        _addVertsToBatchImmediate(name, count, join, positions, texCoords, colours, blendMode);
    else
        _addVertsToBatchOptimal(name, count, join, positions, texCoords, colours, blendMode);
}

// ---------------------------------------------------------------- projection

void SpriteBatch::setDefaultProjectionMatrix()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts the origin at the top left with y growing downwards, one unit per unit of sScreenSize.
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, kProjectionNear, kProjectionFar);
    // Leaves the model-view matrix selected and reset, so the batch's vertices are taken as
    // finished coordinates.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SpriteBatch::setCameraProjectionMatrix(const Vector2& centre, const Vector2& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Shows the area of the given size around the centre, with y growing upwards. A centre of
    // (100, 50) and a size of (200, 100) cover 0 to 200 by 0 to 100.
    glOrthof(centre.x - size.x / 2.0f, centre.x + size.x / 2.0f, centre.y - size.y / 2.0f, centre.y + size.y / 2.0f,
             kProjectionNear, kProjectionFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// ---------------------------------------------------------------- flushing

void SpriteBatch::_flushOptimal()
{
    // Actions that follow one another with the same texture (layers of one
    // picture, such as lines drawn one by one) go to GL as one strip: the same
    // triangles in the same order, in one draw with no state change between
    // them. Only strips that end and start on a repeated point are joined, so
    // the triangles across a join have no area.
    const DrawAction* pending = nullptr;
    bool joined = false;
    // Sends the run collected so far: the pending action itself if it stands alone, or mJoined if
    // others were added to it. It does nothing before the first action.
    const auto send = [&] {
        if (pending == nullptr)
        {
            return;
        }
        const DrawAction& action = joined ? mJoined : *pending;
        Logger::printf("Kestovar", Logger::Verbose, "numVerts in DA: %d blends sections: %d\n",
                       static_cast<int>(action.vertices.size()), static_cast<int>(action.blendSections.size()));
        _flushToGL(action.textureName, action.vertices, action.blendSections);
    };
    for (auto& layer : mLayers)
    {
        for (DrawAction* action : layer.second)
        {
            // The end of the run so far is compared with the start of the next action. The run
            // carries on across layers, since pending is not reset between them.
            if (pending != nullptr && action->textureName == pending->textureName &&
                repeatsPoint(joined ? mJoined.vertices : pending->vertices, true) &&
                repeatsPoint(action->vertices, false))
            {
                if (!joined)
                {
                    // The run is copied only when a second action joins it, so single actions are
                    // sent without a copy. The pooled actions stay unchanged, and assign reuses
                    // the capacity mJoined already has.
                    mJoined.textureName = pending->textureName;
                    mJoined.vertices.assign(pending->vertices.begin(), pending->vertices.end());
                    mJoined.blendSections.assign(pending->blendSections.begin(), pending->blendSections.end());
                    joined = true;
                }
                mJoined.vertices.insert(mJoined.vertices.end(), action->vertices.begin(), action->vertices.end());
                for (const BlendSection& section : action->blendSections)
                {
                    // Goes through countSection so that equal modes on both sides of the join
                    // become one section and one draw call.
                    countSection(&mJoined, section.mode, section.count);
                }
                continue;
            }
            // The old run has to go out before pending and joined are changed, because send reads
            // both.
            send();
            pending = action;
            joined = false;
        }
    }
    // The last run is still waiting when the loops end.
    send();
}

// Sends each layer's actions in call order and merges only direct neighbours with the same
// texture: textures A, A, B, A take three sends. Nothing is merged across layers.
void SpriteBatch::_flushImmediate()
{
    for (auto& layer : mLayers)
    {
        std::vector<DrawAction*>& actions = layer.second;
        // _reset keeps emptied layers, so an entry may have no actions, and front needs at least
        // one.
        if (actions.empty())
        {
            continue;
        }
        DrawAction* accumulator = actions.front();
        for (size_t i = 1; i < actions.size(); ++i)
        {
            DrawAction* next = actions[i];
            if (next->textureName != accumulator->textureName)
            {
                _flushToGL(accumulator->textureName, accumulator->vertices, accumulator->blendSections);
                accumulator = next;
                continue;
            }
            // Grows the first action of the run in place. That is allowed because _getDrawAction
            // clears an action before it is used again.
            accumulator->vertices.insert(accumulator->vertices.end(), next->vertices.begin(), next->vertices.end());
            for (const BlendSection& section : next->blendSections)
            {
                countSection(accumulator, section.mode, section.count);
            }
        }
        // The last run of the layer has no successor to trigger its sending.
        _flushToGL(accumulator->textureName, accumulator->vertices, accumulator->blendSections);
    }
}

// Draws one vertex array with one texture, with a separate strip for each blend section. The blend
// factors found on entry are used for the ordinary sections and put back at the end.
void SpriteBatch::_flushToGL(uint32_t textureName, const std::vector<PositionTextureColorVert>& vertices,
                             const std::vector<BlendSection>& blendSections)
{
    Logger::printf("Kestovar", Logger::Verbose, "Drawing with texture name: %d\n", static_cast<int>(textureName));
    GraphicsGL::setBlending(true);
    const GraphicsGL::State& state = GraphicsGL::getState();
    // Copied by value, because state is a reference and the blending calls below may change what
    // it refers to.
    const GLenum source = state.blendSource;
    const GLenum destination = state.blendDestination;

    // GL reads straight from this memory during glDrawArrays, so the vector must not change or
    // move until the loop below is done.
    const char* base = reinterpret_cast<const char*>(vertices.data());
    const GLsizei stride = sizeof(PositionTextureColorVert);
    if (textureName != 0)
    {
        GraphicsGL::setTextureEnabled(true);
        GraphicsGL::bindTexture(textureName);
        glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(PositionTextureColorVert, u));
        GraphicsGL::enableTextureClientState();
    }
    else
    {
        GraphicsGL::setTextureEnabled(false);
        GraphicsGL::bindTexture(0);
        // The coordinate array may still be enabled with an older pointer, so it is switched off
        // when no texture is used.
        GraphicsGL::disableTextureClientState();
    }
    glVertexPointer(2, GL_FLOAT, stride, base + offsetof(PositionTextureColorVert, x));
    GraphicsGL::enableVertexClientState();
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(PositionTextureColorVert, r));
    GraphicsGL::enableColorClientState();

    GLint first = 0;
    for (const BlendSection& section : blendSections)
    {
        GraphicsGL::setTextureEnvironmentMode(section.mode);
        // Sections in this mode use fixed alpha factors; the others use the ones saved above,
        // which also undoes the change left by an earlier section.
        if (section.mode == VertexColorBlendAdd)
        {
            GraphicsGL::setAlphaBlending(true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        else
        {
            GraphicsGL::setAlphaBlending(true, source, destination);
        }
        glDrawArrays(GL_TRIANGLE_STRIP, first, section.count);
        // Sections lie one after another in the array, so counts of 12 and 6 are drawn from 0 and
        // from 12.
        first += section.count;
    }
    // The next call reads the blend factors again as its starting point, so without this it would
    // take over those of the last section.
    GraphicsGL::setTextureEnvironmentMode(VertexColorBlendMultiply);
    GraphicsGL::setAlphaBlending(true, source, destination);
}

void SpriteBatch::_reset()
{
    // Emptied layer entries are kept for the next frame, unless a frame used
    // so many layer numbers that keeping them would only cost.
    if (mLayers.size() > kMaxKeptLayers)
    {
        mLayers.clear();
    }
    for (auto& layer : mLayers)
    {
        layer.second.clear();
    }
    // Returns all actions to the pool without freeing them. The layer lists were emptied above, so
    // no layer still points to an action that is handed out again.
    mActionsInUse = 0;
    mMode = BATCH_MODE_NONE;
    mNextLayer = 0;
    mCurrentLayer = 0;
    // The remembered action must be forgotten along with the layers, or the next frame could add
    // vertices to an action that is on no layer.
    mLastLayer = -1;
    mLastTexture = -1;
    mLastAction = nullptr;
}

} // namespace Kestovar
