/*
 * Runs a sprite batch through frames of start(), draw calls and flush(), and checks the GL draws
 * that come out. A recorder restarted before a frame captures its draws with their vertices and GL
 * state. The batch mode given to start() decides whether layers count and how quads are grouped;
 * sections with different blend modes become separate draws within a strip. Other tests read back
 * pixels, compare the GL state with the cached one, count allocations and call the batch out of
 * turn. A new test has to pair each start() with a flush().
 */
#include "BatchTestSupport.h"

#include "Graphics/SpriteBatch.h"
#include "Utilities/Logger.h"
#include "support/allocation/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// A marker lying well away from the layers in the tables, which run from 0 to 9. It chooses the
// overload and is not passed to the batch.
constexpr int kNoLayer = -1000;
constexpr float kHalfPi = 1.5707963267948966f;

// One quad to submit, as a row in the table of modes.
struct Op
{
    char texture; // 'A', 'B' or 'C'
    int layer;    // kNoLayer: the call without a layer
    VertexColorBlendMode blend;
};

// One expected GL draw. `first` and `count` are in vertices, six to a quad, and `first` is above 0
// when the draw continues a strip begun by the draw before it. `envMode` also tells the blend
// mode: GL_MODULATE for multiply, GL_COMBINE for add.
struct Draw
{
    char texture;
    int first;
    int count;
    GLint envMode;
};

class SpriteBatchTest : public BatchGLTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since creating the textures below needs a current GL context.
        BatchGLTest::SetUp();
        mTextures['A'] = solidTexture(255, 0, 0, 255);
        mTextures['B'] = solidTexture(0, 255, 0, 255);
        mTextures['C'] = solidTexture(0, 0, 255, 255);
    }

    // Turns the texture name found at draw time back into its table letter. An unknown name gives
    // '?', which no table row expects, so the comparison fails instead of matching by chance.
    char textureLetter(GLint name)
    {
        for (auto& entry : mTextures)
        {
            if (GLint(entry.second->name_) == name)
            {
                return entry.first;
            }
        }
        return '?';
    }

    std::map<char, SharedPtr<Texture>> mTextures;
    SpriteBatch mBatch;
};

// A quad is written as a strip of four corners with the first and the last repeated. Around (10,
// 10) a size of 2 by 4 spans x 9 to 11 and y 8 to 12, starting with low x and high y. A quarter
// turn maps the offset (-1, 2) to (-2, -1).
TEST_F(SpriteBatchTest, QuadVerticesFormOneStripPiece)
{
    const SharedPtr<Texture> texture = solidTexture(255, 255, 255, 255, Rect(0.1f, 0.2f, 0.4f, 0.7f));
    struct Case
    {
        const char* what;
        Vector2 position;
        float angle;
        Vector2 size;
        std::vector<Vector2> corners; // V1 V1 V2 V3 V4 V4
    };
    const Case cases[] = {
        {"upright", {10, 10}, 0.0f, {2, 4}, {{9, 12}, {9, 12}, {11, 12}, {9, 8}, {11, 8}, {11, 8}}},
        {"quarter turn", {0, 0}, kHalfPi, {2, 4}, {{-2, -1}, {-2, -1}, {-2, 1}, {2, -1}, {2, 1}, {2, 1}}},
        {"negative width mirrors", {10, 10}, 0.0f, {-2, 4}, {{11, 12}, {11, 12}, {9, 12}, {11, 8}, {9, 8}, {9, 8}}},
    };
    // The texture's rectangle is x, y, width and height, so u runs from 0.1 to 0.1 + 0.4 = 0.5 and
    // v from 0.2 to 0.2 + 0.7 = 0.9. The coordinates stay the same in all cases; a negative width
    // swaps the positions beneath them, and that is what mirrors the image.
    const Vector2 uvs[6] = {{0.1f, 0.9f}, {0.1f, 0.9f}, {0.5f, 0.9f}, {0.1f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Restarted in each pass, so that the single draw expected below belongs to this case
        // alone.
        GLDrawRecorder::start();
        mBatch.start();
        mBatch.drawQuad(texture, c.position, c.angle, c.size, Color(10, 20, 30, 40), VertexColorBlendMultiply);
        mBatch.flush();
        ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
        const RecordedDraw& draw = GLDrawRecorder::draws()[0];
        EXPECT_EQ(draw.mode, GLenum(GL_TRIANGLE_STRIP));
        ASSERT_EQ(draw.vertices.size(), 6u);
        for (int i = 0; i < 6; ++i)
        {
            const PositionTextureColorVert& v = draw.vertices[i];
            EXPECT_NEAR(v.x, c.corners[i].x, 1e-5f) << i;
            EXPECT_NEAR(v.y, c.corners[i].y, 1e-5f) << i;
            EXPECT_FLOAT_EQ(v.u, uvs[i].x) << i;
            EXPECT_FLOAT_EQ(v.v, uvs[i].y) << i;
            EXPECT_EQ(Color(v.r, v.g, v.b, v.a), Color(10, 20, 30, 40));
        }
    }

    // A rectangle of its own, and one colour per corner.
    const Color corners[4] = {Color::Red, Color::Green, Color::Blue, Color::White};
    // The rectangle passed here takes the place of the texture's own: u runs from 0 to 0.25 and v
    // from 0.5 to 1.
    GLDrawRecorder::start();
    mBatch.start();
    mBatch.drawQuad(texture, Vector2(10, 10), 0.0f, Vector2(2, 4), Rect(0.0f, 0.5f, 0.25f, 0.5f), corners,
                    VertexColorBlendMultiply);
    mBatch.flush();
    const std::vector<PositionTextureColorVert> v = GLDrawRecorder::allVertices();
    ASSERT_EQ(v.size(), 6u);
    // The four colours follow the corner order of the strip, so the repeated end vertices also
    // repeat the first and the last colour.
    const Color expected[6] = {Color::Red, Color::Red, Color::Green, Color::Blue, Color::White, Color::White};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(Color(v[i].r, v[i].g, v[i].b, v[i].a), expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[2].u, 0.25f);
    EXPECT_FLOAT_EQ(v[3].v, 0.5f);
}

// Submits each list of quads and compares the GL draws in number, order, texture, vertex range and
// blend state.
TEST_F(SpriteBatchTest, ModesDecideLayersAndGLDraws)
{
    const VertexColorBlendMode M = VertexColorBlendMultiply;
    const VertexColorBlendMode Add = VertexColorBlendAdd;
    const GLint Mod = GL_MODULATE;
    const GLint Comb = GL_COMBINE;
    struct Case
    {
        const char* what;
        SpriteBatch::BatchMode mode;
        std::vector<Op> ops;
        std::vector<Draw> draws;
    };
    // The modes differ in two ways. The layered ones sort by layer and give a call without a layer
    // a new one; the others ignore layers. The optimal ones collect a texture's quads within a
    // layer, and can also join neighbouring layers; mode 2 keeps two layers of one texture as two
    // draws. In the case with given layers, B follows layer 5 and so opens layer 6, which puts it
    // last, after C on 2 and A on 5.
    const Case cases[] = {
        {"mode 3: unlayered draws open layers 0, 1, 2",
         SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED,
         {{'A', kNoLayer, M}, {'B', kNoLayer, M}, {'A', kNoLayer, M}},
         {{'A', 0, 6, Mod}, {'B', 0, 6, Mod}, {'A', 0, 6, Mod}}},
        {"mode 4: one layer, one action per texture in first-use order",
         SpriteBatch::BATCH_MODE_OPTIMAL,
         {{'A', kNoLayer, M}, {'B', kNoLayer, M}, {'A', 3, M}},
         {{'A', 0, 12, Mod}, {'B', 0, 6, Mod}}},
        {"mode 3: neighbouring layers of one texture join into one strip, sections kept",
         SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED,
         {{'A', kNoLayer, M}, {'A', kNoLayer, Add}, {'B', kNoLayer, M}, {'A', kNoLayer, M}},
         {{'A', 0, 6, Mod}, {'A', 6, 6, Comb}, {'B', 0, 6, Mod}, {'A', 0, 6, Mod}}},
        {"mode 3: given layers group textures and sort",
         SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED,
         {{'A', 5, M}, {'B', kNoLayer, M}, {'C', 2, M}, {'A', 5, M}, {'C', 2, M}},
         {{'C', 0, 12, Mod}, {'A', 0, 12, Mod}, {'B', 0, 6, Mod}}},
        {"mode 1: layers ignored, submission order kept",
         SpriteBatch::BATCH_MODE_IMMEDIATE,
         {{'A', 9, M}, {'B', 1, M}, {'A', kNoLayer, M}},
         {{'A', 0, 6, Mod}, {'B', 0, 6, Mod}, {'A', 0, 6, Mod}}},
        {"mode 1: neighbours of one texture share a draw",
         SpriteBatch::BATCH_MODE_IMMEDIATE,
         {{'A', kNoLayer, M}, {'A', kNoLayer, M}},
         {{'A', 0, 12, Mod}}},
        {"mode 1: blend sections inside one strip",
         SpriteBatch::BATCH_MODE_IMMEDIATE,
         {{'A', kNoLayer, M}, {'A', kNoLayer, Add}, {'A', kNoLayer, Add}},
         {{'A', 0, 6, Mod}, {'A', 6, 12, Comb}}},
        {"mode 2: unlayered draws open layers",
         SpriteBatch::BATCH_MODE_IMMEDIATE_LAYERED,
         {{'A', kNoLayer, M}, {'A', kNoLayer, M}},
         {{'A', 0, 6, Mod}, {'A', 0, 6, Mod}}},
        {"mode 3: blend sections of one action",
         SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED,
         {{'A', 0, Add}, {'A', 0, M}, {'A', 0, M}},
         {{'A', 0, 6, Comb}, {'A', 6, 12, Mod}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GLDrawRecorder::start();
        mBatch.start(c.mode);
        float x = 5.0f;
        for (const Op& op : c.ops)
        {
            const SharedPtr<Texture>& texture = mTextures[op.texture];
            // The overload without a layer is what lets the batch pick one itself, so the marker
            // must be caught here.
            if (op.layer == kNoLayer)
                mBatch.drawQuad(texture, Vector2(x, 5), 0.0f, Vector2(4, 4), Color::White, op.blend);
            else
                mBatch.drawQuad(op.layer, texture, Vector2(x, 5), 0.0f, Vector2(4, 4), Color::White, op.blend);
            x += 1.0f;
        }
        mBatch.flush();
        const std::vector<RecordedDraw>& draws = GLDrawRecorder::draws();
        // Stops the test when the counts differ, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(draws.size(), c.draws.size());
        for (size_t i = 0; i < draws.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(textureLetter(draws[i].boundTexture), c.draws[i].texture);
            EXPECT_EQ(draws[i].first, c.draws[i].first);
            EXPECT_EQ(draws[i].count, c.draws[i].count);
            EXPECT_EQ(draws[i].textureEnvMode, c.draws[i].envMode);
            EXPECT_TRUE(draws[i].textured);
            EXPECT_TRUE(draws[i].blending);
            // Add sections blend with straight alpha, the others with the factors set before.
            EXPECT_EQ(draws[i].blendSource, c.draws[i].envMode == Comb ? GL_SRC_ALPHA : GL_ONE);
            EXPECT_EQ(draws[i].blendDestination, GL_ONE_MINUS_SRC_ALPHA);
        }
        // The flush leaves blending on with the factors it found, and multiply mode.
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_ONE);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);
    }
}

// A call with a layer makes that layer current, and the next free layer is one above the highest
// used so far. After 5 the next is 6; a call without a layer takes 6 and moves it to 7; going back
// to 2 changes the current layer but leaves 7 in place.
TEST_F(SpriteBatchTest, LayerCountersFollowTheMode)
{
    mBatch.start();
    EXPECT_EQ(mBatch.getMode(), SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mBatch.drawQuadColored(5, Vector2(1, 1), 0.0f, Vector2(1, 1), Color::White);
    EXPECT_EQ(mBatch.getCurrentLayer(), 5);
    EXPECT_EQ(mBatch.getNextLayer(), 6);
    mBatch.drawQuadColored(Vector2(1, 1), 0.0f, Vector2(1, 1), Color::White);
    EXPECT_EQ(mBatch.getCurrentLayer(), 6);
    EXPECT_EQ(mBatch.getNextLayer(), 7);
    mBatch.drawQuadColored(2, Vector2(1, 1), 0.0f, Vector2(1, 1), Color::White);
    EXPECT_EQ(mBatch.getCurrentLayer(), 2);
    EXPECT_EQ(mBatch.getNextLayer(), 7);
    mBatch.flush();
    // The flush returns the batch to its unstarted state, so the counters begin at 0 again in the
    // next frame.
    EXPECT_EQ(mBatch.getMode(), SpriteBatch::BATCH_MODE_NONE);
    EXPECT_EQ(mBatch.getCurrentLayer(), 0);
    EXPECT_EQ(mBatch.getNextLayer(), 0);

    // Flushed layers are gone: the next frame draws only its own geometry.
    GLDrawRecorder::start();
    mBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL);
    mBatch.drawQuadColored(9, Vector2(1, 1), 0.0f, Vector2(1, 1), Color::White);
    // This mode works with a single layer, so the requested 9 is ignored and the current layer
    // stays 0.
    EXPECT_EQ(mBatch.getCurrentLayer(), 0);
    mBatch.flush();
    ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
    // Six vertices are one quad. The three quads of the frame before would have added 18 more had
    // their layers been kept.
    EXPECT_EQ(GLDrawRecorder::draws()[0].count, 6);
    EXPECT_FALSE(GLDrawRecorder::draws()[0].textured);
}

TEST_F(SpriteBatchTest, StripsCirclesAndTeardrops)
{
    const Vector2 positions[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Color colours[4] = {Color::Red, Color::Green, Color::Blue, Color::Black};
    struct StripCase
    {
        bool join;
        const Color* colours;
        std::vector<int> order; // source index of each written vertex
        Color first;
    };
    // Joining repeats the first and the last vertex, turning 4 into 6, while without it the
    // vertices go through unchanged. Passing no colours gives white.
    for (const StripCase& c :
         {StripCase{true, colours, {0, 0, 1, 2, 3, 3}, Color::Red}, StripCase{false, colours, {0, 1, 2, 3}, Color::Red},
          StripCase{false, nullptr, {0, 1, 2, 3}, Color::White}})
    {
        SCOPED_TRACE(c.join);
        GLDrawRecorder::start();
        mBatch.start();
        mBatch.drawVerts(mTextures['A'], 4, c.join, positions, uvs, c.colours, VertexColorBlendMultiply);
        mBatch.flush();
        const std::vector<PositionTextureColorVert> v = GLDrawRecorder::allVertices();
        ASSERT_EQ(v.size(), c.order.size());
        for (size_t i = 0; i < v.size(); ++i)
        {
            // `order` leads from a written vertex back to its source, so positions and texture
            // coordinates are checked for having been repeated together.
            EXPECT_EQ(Vector2(v[i].x, v[i].y), positions[c.order[i]]);
            EXPECT_EQ(Vector2(v[i].u, v[i].v), uvs[c.order[i]]);
        }
        EXPECT_EQ(Color(v[0].r, v[0].g, v[0].b, v[0].a), c.first);
    }

    // A disc: eight rim points, first and last doubled, untextured.
    GLDrawRecorder::start();
    mBatch.start();
    mBatch.drawCircleColored(Vector2(20, 30), 4.0f, Color::Green);
    mBatch.flush();
    ASSERT_EQ(GLDrawRecorder::draws().size(), 1u);
    EXPECT_FALSE(GLDrawRecorder::draws()[0].textured);
    std::vector<PositionTextureColorVert> v = GLDrawRecorder::allVertices();
    ASSERT_EQ(v.size(), 10u);
    for (int i = 0; i < 8; ++i)
    {
        // The rim comes from the shared offset table scaled by the radius. Index i + 1 skips the
        // repeated first vertex.
        const Vector2 expected = Vector2(20, 30) + SpriteBatch::mTeardropOffsets[i] * 4.0f;
        EXPECT_NEAR(v[i + 1].x, expected.x, 1e-5f);
        EXPECT_NEAR(v[i + 1].y, expected.y, 1e-5f);
    }
    EXPECT_EQ(v[0].x, v[1].x);
    EXPECT_EQ(v[9].y, v[8].y);

    // Teardrops: a tail within the radius is a plain disc, never faded; a far
    // tail pulls the first three points to it, faded when asked.
    struct TearCase
    {
        Vector2 tail;
        bool fade;
        bool stretched;
    };
    // With radius 2, a tail at distance 1 lies inside the disc: the shape stays round and opaque
    // although a fade is asked for. At distance 10 the shape stretches, and fading is then up to
    // the flag.
    for (const TearCase& c :
         {TearCase{{0, 1}, true, false}, TearCase{{0, 10}, true, true}, TearCase{{0, 10}, false, true}})
    {
        GLDrawRecorder::start();
        mBatch.start();
        mBatch.drawTeardropColored(3, Vector2(0, 0), c.tail, 2.0f, Color(200, 100, 50, 255), VertexColorBlendMultiply,
                                   c.fade);
        mBatch.flush();
        v = GLDrawRecorder::allVertices();
        ASSERT_EQ(v.size(), 10u);
        for (int i = 0; i < 8; ++i)
        {
            const Vector2 o = SpriteBatch::mTeardropOffsets[i] * 2.0f; // the tail points straight up: no turn
            const bool atTail = c.stretched && i < 3;
            // The offset already includes the radius, so the tail end is a small copy of the rim
            // at 0.3 times its size, here 0.6 units around the tail point.
            const Vector2 expected = atTail ? c.tail + o * 0.3f : o;
            EXPECT_NEAR(v[i + 1].x, expected.x, 1e-5f) << i;
            EXPECT_NEAR(v[i + 1].y, expected.y, 1e-5f) << i;
            // The fade runs along the shape: the three tail vertices get alpha 0, the rest keep
            // 255, and the drawing hardware blends between them.
            EXPECT_EQ(v[i + 1].a, (atTail && c.fade) ? 0 : 255) << i;
        }
    }
}

TEST_F(SpriteBatchTest, OnlyStripsWithRepeatedEndsJoinAcrossLayers)
{
    // A strip without its repeated end points would draw triangles into the
    // next one: such strips keep their own draw.
    const Vector2 first[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Vector2 second[4] = {{5, 0}, {6, 0}, {5, 1}, {6, 1}};
    struct Case
    {
        bool joinFirst;
        bool joinSecond;
        std::vector<int> counts;
    };
    // Both neighbours need repeated ends before they can share a draw. Two joined strips make 6 +
    // 6 = 12 vertices in one call; if either one lacks them, the calls stay apart with 4 and 6 or
    // 6 and 4.
    for (const Case& c : {Case{true, true, {12}}, Case{false, true, {4, 6}}, Case{true, false, {6, 4}}})
    {
        SCOPED_TRACE(std::to_string(c.joinFirst) + std::to_string(c.joinSecond));
        GLDrawRecorder::start();
        mBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        // No layer is given, so the two strips land on neighbouring layers of one texture, the
        // situation in which joining is possible. The positions double as texture coordinates,
        // which are not checked here.
        mBatch.drawVerts(mTextures['A'], 4, c.joinFirst, first, first, nullptr, VertexColorBlendMultiply);
        mBatch.drawVerts(mTextures['A'], 4, c.joinSecond, second, second, nullptr, VertexColorBlendMultiply);
        mBatch.flush();
        std::vector<int> counts;
        for (const RecordedDraw& draw : GLDrawRecorder::draws())
        {
            counts.push_back(draw.count);
        }
        EXPECT_EQ(counts, c.counts);
        // Either way the vertices go in drawing order.
        const std::vector<PositionTextureColorVert> v = GLDrawRecorder::allVertices();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(Vector2(v.front().x, v.front().y), first[0]);
        EXPECT_EQ(Vector2(v.back().x, v.back().y), second[3]);
    }
}

// The width is split evenly across the line: a width of 2 at y = 10 covers 9 to 11. The ends are
// not lengthened, so the box stops exactly at the two given points, and a vertical line behaves
// the same way with the axes exchanged.
TEST_F(SpriteBatchTest, LinesAreThinQuads)
{
    GLDrawRecorder::start();
    mBatch.start();
    mBatch.drawLineColored(Vector2(10, 10), Vector2(20, 10), 2.0f, Color::Red);
    mBatch.drawLineColored(Vector2(5, 0), Vector2(5, 8), 2.0f, Color::Red);
    mBatch.flush();
    const std::vector<QuadBox> boxes = quadBoxes(GLDrawRecorder::allVertices());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].left, 10.0f, 1e-4f);
    EXPECT_NEAR(boxes[0].right, 20.0f, 1e-4f);
    EXPECT_NEAR(boxes[0].top, 9.0f, 1e-4f);
    EXPECT_NEAR(boxes[0].bottom, 11.0f, 1e-4f);
    EXPECT_NEAR(boxes[1].left, 4.0f, 1e-4f);
    EXPECT_NEAR(boxes[1].right, 6.0f, 1e-4f);
    EXPECT_NEAR(boxes[1].top, 0.0f, 1e-4f);
    EXPECT_NEAR(boxes[1].bottom, 8.0f, 1e-4f);
}

// Checks real pixels, counted from the top left. A size of 8 around 16 covers pixels 12 to 19, so
// 12 is red and 11 is still background. The blue quad covers x 35 to 44 and y 37 to 42.
TEST_F(SpriteBatchTest, QuadsLandWhereTheyAreDrawn)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    mBatch.start();
    mBatch.drawQuad(0, mTextures['A'], Vector2(16, 16), 0.0f, Vector2(8, 8), Color::White, VertexColorBlendMultiply);
    mBatch.drawQuadColored(1, Vector2(40, 40), 0.0f, Vector2(10, 6), Color::Blue);
    mBatch.flush();
    const PixelImage image = readSurface();
    EXPECT_EQ(image.atFromTop(16, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(12, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(11, 16), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.atFromTop(40, 38), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(image.atFromTop(40, 36), (Rgba{0, 0, 0, 255}));
    // The totals, 8 * 8 = 64 and 10 * 6 = 60, also catch stray pixels that the single probes above
    // would miss.
    EXPECT_EQ(image.count(Rgba{255, 0, 0, 255}), 64);
    EXPECT_EQ(image.count(Rgba{0, 0, 255, 255}), 60);
}

// Mixes textured and plain draws, both blend modes and a strip without repeated ends, then asks GL
// for each value that the cache claims to know. Code that changes such state directly, without
// updating the cache, would make the two drift apart.
TEST_F(SpriteBatchTest, TheStateCacheAgreesWithGLAfterAFlush)
{
    const Vector2 positions[3] = {{0, 0}, {4, 0}, {0, 4}};
    mBatch.start();
    mBatch.drawQuad(0, mTextures['A'], Vector2(8, 8), 0.0f, Vector2(4, 4), Color::White, VertexColorBlendAdd);
    mBatch.drawQuadColored(1, Vector2(20, 8), 0.3f, Vector2(4, 4), Color::Red);
    mBatch.drawVerts(2, mTextures['B'], 3, false, positions, positions, nullptr, VertexColorBlendMultiply);
    // The highest layer, so it is drawn last. It leaves GL in add mode without a texture, which
    // means the multiply mode expected at the end has to be restored by the flush.
    mBatch.drawTeardropColored(3, Vector2(30, 30), Vector2(30, 40), 3.0f, Color::Blue, VertexColorBlendAdd, true);
    mBatch.flush();

    const GraphicsGL::State& cache = GraphicsGL::getState();
    GLint value = 0;
    EXPECT_EQ(cache.blending, bool(glIsEnabled(GL_BLEND)));
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(GLenum(value), cache.blendSource);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(GLenum(value), cache.blendDestination);
    EXPECT_EQ(cache.vertexArray, bool(glIsEnabled(GL_VERTEX_ARRAY)));
    EXPECT_EQ(cache.colorArray, bool(glIsEnabled(GL_COLOR_ARRAY)));
    EXPECT_EQ(cache.units[0].coordArray, bool(glIsEnabled(GL_TEXTURE_COORD_ARRAY)));
    EXPECT_EQ(cache.units[0].enabled, bool(glIsEnabled(GL_TEXTURE_2D)));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(GLuint(value), cache.units[0].boundTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    EXPECT_EQ(cache.units[0].environmentMode, VertexColorBlendMultiply);
}

TEST_F(SpriteBatchTest, ASteadyFrameFillsWithoutAllocating)
{
    // Without counting, the check at the end would say nothing about the batch, so the test is
    // skipped instead of passed.
    if (!Kestovar::Testing::countsAllocations())
    {
        GTEST_SKIP() << "allocations are not counted in this build";
    }
    const Vector2 positions[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Starts and fills a frame but leaves the flush to the caller, so that the counted stretch
    // below covers the filling alone.
    auto frame = [&]() {
        mBatch.start();
        for (int i = 0; i < 50; ++i)
        {
            // The three letters were put into the map by SetUp, so operator[] finds them and does
            // not insert, which would count as an allocation.
            mBatch.drawQuad(i % 3, mTextures[char('A' + i % 3)], Vector2(i, i), 0.1f * i, Vector2(3, 3), Color::White,
                            VertexColorBlendMultiply);
            // Having no layer, this quad opens a new one in each of the 50 passes, so the pools
            // have to supply at least that many layers besides the fixed ones from 0 to 5.
            mBatch.drawQuadColored(Vector2(i, 2), 0.0f, Vector2(1, 1), Color::Red);
            mBatch.drawCircleColored(Vector2(i, 3), 2.0f, Color::Green);
            mBatch.drawTeardropColored(4, Vector2(i, 4), Vector2(i, 20), 2.0f, Color::Blue, VertexColorBlendAdd, true);
            mBatch.drawVerts(5, mTextures['A'], 4, true, positions, positions, nullptr, VertexColorBlendMultiply);
        }
    };
    for (SpriteBatch::BatchMode mode : {SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED, SpriteBatch::BATCH_MODE_IMMEDIATE})
    {
        SCOPED_TRACE(int(mode));
        // The first frames fill the pools.
        for (int warm = 0; warm < 2; ++warm)
        {
            mBatch.start(mode);
            mBatch.flush();
            frame();
            mBatch.flush();
        }
        // Read immediately before and after the filling. The flush and the test's own messages
        // come later, so whatever they allocate is not counted.
        const long before = Kestovar::Testing::allocationCount();
        frame();
        const long allocations = Kestovar::Testing::allocationCount() - before;
        mBatch.flush();
        EXPECT_EQ(allocations, 0);
    }
}

// Each statement runs in a child process, so a stopped program does not end the test run. Every
// batch is created inside its statement and begins unstarted. The empty pattern accepts any
// output, so only the stop itself is checked.
TEST(SpriteBatchDeathTest, StartAndFlushOutOfTurnStopTheProgram)
{
    // A second start without a flush in between.
    EXPECT_DEATH(
        {
            SpriteBatch batch;
            batch.start();
            batch.start();
        },
        "");
    // A flush with no frame open.
    EXPECT_DEATH(
        {
            SpriteBatch batch;
            batch.flush();
        },
        "");
    // A quad with no frame open stops the program, whereas the teardrop in the next test returns.
    EXPECT_DEATH(
        {
            SpriteBatch batch;
            batch.drawQuadColored(Vector2(0, 0), 0.0f, Vector2(1, 1), Color::White);
        },
        "");
}

// An early teardrop returns to the caller and does not open a frame: the mode is still NONE. A
// caller therefore gets no sign that the shape was lost.
TEST(SpriteBatchNotStarted, ATeardropBeforeStartIsDropped)
{
    SpriteBatch batch;
    batch.drawTeardropColored(0, Vector2(0, 0), Vector2(0, 5), 1.0f, Color::White, VertexColorBlendMultiply, false);
    EXPECT_EQ(batch.getMode(), SpriteBatch::BATCH_MODE_NONE);
}

} // namespace
