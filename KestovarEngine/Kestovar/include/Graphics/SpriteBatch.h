#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

class BitmapFont;
class Texture;

// The engine's 2-D renderer. Between start and flush, draws collect geometry
// into draw actions (one GL texture each, one triangle strip joined by
// degenerate vertices, with runs of vertex-colour blend modes) kept per layer;
// flush submits the layers in ascending order through the GL state cache and
// resets. Nothing reaches GL before the flush. Actions and their arrays are
// pooled, so a steady frame allocates nothing. Angles are in radians; a
// position is a shape's centre, or a string's pen start (the upper-left corner
// of its first line when left-aligned).
class SpriteBatch
{
public:
    enum BatchMode : int32_t
    {
        BATCH_MODE_NONE = 0,
        // A draw action per draw, in submission order; layer arguments are ignored.
        BATCH_MODE_IMMEDIATE = 1,
        // A draw action per draw; a draw without a layer opens a new layer.
        BATCH_MODE_IMMEDIATE_LAYERED = 2,
        // One action per texture and layer; a draw without a layer opens a new layer.
        BATCH_MODE_OPTIMAL_LAYERED = 3,
        // One action per texture and layer; layer arguments are ignored.
        BATCH_MODE_OPTIMAL = 4,
    };

    enum Justification : int32_t
    {
        JUSTIFY_CENTER = 0,
        JUSTIFY_RIGHT = 1,
        JUSTIFY_LEFT = 2, // and any other value
    };

    struct BlendSection
    {
        VertexColorBlendMode mode;
        int32_t count;
    };

    struct DrawAction
    {
        uint32_t textureName = 0; // 0: untextured
        std::vector<PositionTextureColorVert> vertices;
        std::vector<BlendSection> blendSections;
    };

    // Directions of the eight rim points of discs and teardrops, in an order
    // that zigzags across the disc so that they form one triangle strip.
    static const float mTeardropAngles[8];
    static const Vector2 mTeardropOffsets[8];
    static const Vector2 mTeardropUVs[8];

    SpriteBatch();
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    void start(BatchMode mode);
    void start() { start(BATCH_MODE_OPTIMAL_LAYERED); }
    void flush();

    BatchMode getMode() const { return mMode; }
    int32_t getCurrentLayer() const { return mCurrentLayer; }
    int32_t getNextLayer() const { return mNextLayer; }

    // Quads with the texture's own rectangle.
    void drawQuad(const SharedPtr<Texture>& texture, const Vector2& position, float angle, const Vector2& size,
                  const Color& colour, VertexColorBlendMode blendMode);
    void drawQuad(int32_t layer, const SharedPtr<Texture>& texture, const Vector2& position, float angle,
                  const Vector2& size, const Color& colour, VertexColorBlendMode blendMode);
    // Quads with a rectangle in the texture's coordinate space.
    void drawQuad(const SharedPtr<Texture>& texture, const Vector2& position, float angle, const Vector2& size,
                  const Rect& texRect, const Color& colour, VertexColorBlendMode blendMode);
    void drawQuad(int32_t layer, const SharedPtr<Texture>& texture, const Vector2& position, float angle,
                  const Vector2& size, const Rect& texRect, const Color& colour, VertexColorBlendMode blendMode);
    // A quad with one colour per corner: lower-left, lower-right, upper-left,
    // upper-right in the screen projection.
    void drawQuad(const SharedPtr<Texture>& texture, const Vector2& position, float angle, const Vector2& size,
                  const Rect& texRect, const Color* colours, VertexColorBlendMode blendMode);

    void drawQuadColored(const Vector2& position, float angle, const Vector2& size, const Color& colour);
    void drawQuadColored(int32_t layer, const Vector2& position, float angle, const Vector2& size, const Color& colour);
    void drawLineColored(const Vector2& start, const Vector2& end, float width, const Color& colour);
    void drawCircleColored(const Vector2& centre, float radius, const Color& colour);
    // A disc around the centre drawn out towards the tail point; a tail within
    // the radius gives a plain disc. With fadeTail the tail end is transparent.
    void drawTeardropColored(int32_t layer, const Vector2& centre, const Vector2& tail, float radius,
                             const Color& colour, VertexColorBlendMode blendMode, bool fadeTail);

    // A caller-made triangle strip. With join, the first and last vertices are
    // doubled so the strip joins others in one action. Null colours: white.
    void drawVerts(const SharedPtr<Texture>& texture, unsigned count, bool join, const Vector2* positions,
                   const Vector2* texCoords, const Color* colours, VertexColorBlendMode blendMode);
    void drawVerts(int32_t layer, const SharedPtr<Texture>& texture, unsigned count, bool join,
                   const Vector2* positions, const Vector2* texCoords, const Color* colours,
                   VertexColorBlendMode blendMode);

    void drawString(BitmapFont* font, const std::string& text, const Vector2& position, float angle, float scale,
                    const Color& colour, Justification justification);
    void drawString(int32_t layer, BitmapFont* font, const std::string& text, const Vector2& position, float angle,
                    float scale, const Color& colour, Justification justification);
    // Glyphs are cut at the clip rectangle's left and right edges.
    void drawStringClipped(int32_t layer, BitmapFont* font, const std::string& text, const Vector2& position,
                           const Rect& clip, float angle, float scale, const Color& colour,
                           Justification justification);

    // The depths the engine's orthographic projections show: 0, where every
    // drawing is made unless it says otherwise, and the small negative depths
    // some screens move their drawings to.
    static constexpr float kProjectionNear = -1.0f;
    static constexpr float kProjectionFar = 1.0f;

    // Screen projection: origin upper-left, y down, screen points.
    static void setDefaultProjectionMatrix();
    // Camera projection: centred on a world point, y up.
    static void setCameraProjectionMatrix(const Vector2& centre, const Vector2& size);

private:
    bool checkStarted();
    void chooseLayer();
    void chooseLayer(int32_t layer);

    DrawAction* _getDrawAction();
    DrawAction* _getDrawActionForTextureOnLayer(int32_t layer, uint32_t textureName);
    // The action an optimal add writes to, through the last-action shortcut.
    DrawAction* optimalAction(uint32_t textureName);
    // A new action of the texture on the current layer (immediate modes).
    DrawAction* immediateAction(uint32_t textureName);
    bool isImmediate() const { return mMode == BATCH_MODE_IMMEDIATE || mMode == BATCH_MODE_IMMEDIATE_LAYERED; }

    void _addQuadToBatchImmediate(uint32_t textureName, const Vector2& position, float angle, const Vector2& size,
                                  const Rect& texRect, const Color& colour, VertexColorBlendMode blendMode);
    void _addQuadToBatchOptimal(uint32_t textureName, const Vector2& position, float angle, const Vector2& size,
                                const Rect& texRect, const Color& colour, VertexColorBlendMode blendMode);
    static void _addQuadToBatchUVRect(DrawAction* action, const Vector2& position, float cosA, float sinA,
                                      const Vector2& size, const Rect& texRect, const Color& colour,
                                      VertexColorBlendMode blendMode);
    static void _addQuadToBatchUVRect(DrawAction* action, const Vector2& position, float cosA, float sinA,
                                      const Vector2& size, const Rect& texRect, const Color* colours,
                                      VertexColorBlendMode blendMode);
    static void _addCircleToBatch(DrawAction* action, const Vector2& centre, float radius, const Color& colour,
                                  VertexColorBlendMode blendMode);
    static void _addTeardropToBatch(DrawAction* action, const Vector2& centre, const Vector2& tail, float radius,
                                    const Color& colour, VertexColorBlendMode blendMode, bool fadeTail);
    static void addVerts(DrawAction* action, unsigned count, bool join, const Vector2* positions,
                         const Vector2* texCoords, const Color* colours, VertexColorBlendMode blendMode);
    void _addVertsToBatchImmediate(uint32_t textureName, unsigned count, bool join, const Vector2* positions,
                                   const Vector2* texCoords, const Color* colours, VertexColorBlendMode blendMode);
    void _addVertsToBatchOptimal(uint32_t textureName, unsigned count, bool join, const Vector2* positions,
                                 const Vector2* texCoords, const Color* colours, VertexColorBlendMode blendMode);

    void _drawString(BitmapFont* font, const std::string& text, const Vector2& position, float angle, float scale,
                     const Color& colour, Justification justification);
    void _drawStringLeft(BitmapFont* font, const std::string& text, const Vector2& position, float angle, float scale,
                         const Color& colour);
    void _drawStringCenter(BitmapFont* font, const std::string& text, const Vector2& position, float angle, float scale,
                           const Color& colour);
    void _drawStringRight(BitmapFont* font, const std::string& text, const Vector2& position, float angle, float scale,
                          const Color& colour);
    void _drawStringClip(BitmapFont* font, const std::string& text, const Vector2& position, const Rect& clip,
                         float angle, float scale, const Color& colour, Justification justification);
    void _drawStringLeftClip(BitmapFont* font, const std::string& text, const Vector2& position, const Rect& clip,
                             float angle, float scale, const Color& colour);

    void _flushImmediate();
    void _flushOptimal();
    static void _flushToGL(uint32_t textureName, const std::vector<PositionTextureColorVert>& vertices,
                           const std::vector<BlendSection>& blendSections);
    void _reset();

    // Layers in ascending order. Entries are kept (emptied) across flushes so
    // a steady frame allocates no map nodes; empty ones are skipped.
    std::map<int32_t, std::vector<DrawAction*>> mLayers;
    BatchMode mMode = BATCH_MODE_NONE;
    int32_t mNextLayer = 0;
    int32_t mCurrentLayer = 0;
    int32_t mLastLayer = -1;
    int64_t mLastTexture = -1;
    DrawAction* mLastAction = nullptr;
    // Every action the batch owns, handed out in this order each frame
    // (mActionsInUse of them since the last flush), so a steady frame gets
    // back the same actions with the same array capacities.
    std::vector<DrawAction*> mActions;
    size_t mActionsInUse = 0;
    // Where neighbouring actions of one texture are joined at a flush; kept,
    // with its capacity, from frame to frame.
    DrawAction mJoined;
};

} // namespace Kestovar
